// Edit Price Data against the stand-in: a corrected daily bar is stored and
// the reloaded chart shows it; the cache call goes to the server of the
// bar's frame only after the correction was taken; a refused correction
// leaves the chart as it was, sends no cache call and says so.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"

#include "shell/KestroApp.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCommands.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/EditPrice.h"
#include "server/KestroServer.h"

#include <gtest/gtest.h>

namespace {

// SetUp fills the dialog from one daily bar and hands it pointers to the fixture's chart and the
// application's server. The member order matters: view keeps a pointer to doc, so doc has to be
// declared before it.
class EditPricePeer : public chart_test::ChartPeerSuite {
protected:
    void SetUp() override {
        ChartPeerSuite::SetUp();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        view.OnCreate();
        ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
        // The last bar but one is edited. With 100 bars, bar is 98 and m_lastBar below becomes 99,
        // so the shown range ends at the newest bar.
        bar = doc.m_chart.GetBarCount(0) - 2;
        ASSERT_GT(bar, 0);
        ASSERT_TRUE(FillEditPriceRecord(doc.m_chart, 0, bar, &request));
        dlg.Fill(request);
        dlg.m_chart = &doc.m_chart;
        dlg.m_server = &theApp.m_server;
        dlg.m_firstBar = 0;
        dlg.m_lastBar = bar + 1;
        // The counter lets a test tell whether SaveAndReload got as far as the reload.
        dlg.m_reload = [this] {
            ++reloads;
            ReloadChart(view);
        };
    }
    // Returns copies of the logged calls that start with prefix; rfind from position 0 matches
    // only at the start. Prefixes end in "(" so that a longer function name cannot match.
    std::vector<pv::test::StandinRequest> Calls(const std::string& prefix) const {
        std::vector<pv::test::StandinRequest> out;
        for (const auto& c : standin_->Calls())
            if (c.call.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    CChartDoc doc;
    CChartViewCore view{&doc};
    EDIT_PRICE_REQUEST request;
    CEditPrice dlg;
    int bar = 0;
    int reloads = 0;
};

} // namespace

TEST_F(EditPricePeer, ACorrectedDailyBarIsStoredAndShownAfterTheReload) {
    CHART_QUOTE_RECORD before{};
    // Read before the save, since the reload replaces the bars.
    ASSERT_TRUE(doc.m_chart.GetQuoteRecord(0, bar, &before));
    dlg.m_open = "41.25";
    dlg.m_high = "47.5";
    dlg.m_low = "40.125";
    dlg.m_last = "45";
    // The cast drops the decimals std::to_string would print for a float; Validate refuses a
    // volume with a decimal point.
    dlg.m_volume = std::to_string(static_cast<long long>(before.volume));
    // Clears what loading the symbol in SetUp logged, so the counts below cover the save and its
    // reload alone.
    standin_->ClearLog();
    std::string message;
    ASSERT_EQ(dlg.SaveAndReload(&message), CEditPrice::SaveResult::Saved) << message;
    EXPECT_TRUE(message.empty());
    EXPECT_EQ(reloads, 1);

    const auto fixes = Calls("wp_insert_quote_fix(");
    ASSERT_EQ(fixes.size(), 1u);
    // Prices go out as typed, after the bar's date and a time of six digits. The daily correction
    // looks the security up with fn_security_id, the cache call below with fn_get_security_id.
    EXPECT_EQ(fixes[0].call, "wp_insert_quote_fix(fn_security_id('ZEL',NULL)," + std::to_string(before.date) +
                                 "000000,41.25,47.5,40.125,45," + dlg.m_volume + ")");
    const auto caches = Calls("wp_quotes_clear_interval_cache(");
    ASSERT_EQ(caches.size(), 1u);
    EXPECT_EQ(caches[0].call, "wp_quotes_clear_interval_cache(fn_get_security_id('ZEL'))");
    // wp_reset_cache belongs to one-minute bars, so a daily save must not send it.
    EXPECT_TRUE(Calls("wp_reset_cache(").empty());

    CHART_QUOTE_RECORD after{};
    ASSERT_TRUE(doc.m_chart.GetQuoteRecord(0, bar, &after));
    EXPECT_EQ(after.date, before.date);
    EXPECT_FLOAT_EQ(after.high, 47.5f);
    EXPECT_FLOAT_EQ(after.low, 40.125f);
    EXPECT_FLOAT_EQ(after.close, 45.0f);
    EXPECT_FLOAT_EQ(after.volume, before.volume);  // the volume as shown comes back the same
}

TEST_F(EditPricePeer, ARefusedCorrectionKeepsTheChartAndSendsNoCacheCall) {
    CHART_QUOTE_RECORD before{};
    ASSERT_TRUE(doc.m_chart.GetQuoteRecord(0, bar, &before));
    dlg.m_symbol = "NOSUCH'X"; // the server knows no such security
    // A high of 999 stays above the other prices, so the entries pass Validate and the refusal
    // comes from the server.
    dlg.m_high = "999";
    standin_->ClearLog();
    std::string message;
    EXPECT_EQ(dlg.SaveAndReload(&message), CEditPrice::SaveResult::Refused)
        << dlg.m_open << "|" << dlg.m_low << "|" << dlg.m_last << "|" << dlg.m_volume << "|" << dlg.m_dateText;
    EXPECT_EQ(message, "The server did not take the correction of NOSUCH'X.");
    EXPECT_EQ(reloads, 0);
    // One logged correction shows that the request was sent; entries that fail Validate end as
    // Invalid instead.
    EXPECT_EQ(Calls("wp_insert_quote_fix(").size(), 1u);
    EXPECT_TRUE(Calls("wp_quotes_clear_interval_cache(").empty());
    CHART_QUOTE_RECORD after{};
    ASSERT_TRUE(doc.m_chart.GetQuoteRecord(0, bar, &after));
    EXPECT_EQ(after.high, before.high);
    // the dialog keeps what was typed
    EXPECT_EQ(dlg.m_high, "999");
}

TEST_F(EditPricePeer, AOneMinuteBarGoesToTheIntervalServer) {
    dlg.m_timeFrame = 3;
    // Exchange 0 is written as NULL in the lookup.
    dlg.m_exchange = 0;
    dlg.m_open = "41";
    dlg.m_high = "42";
    dlg.m_low = "40";
    dlg.m_last = "41.5";
    dlg.m_volume = "300";
    // The time is hours times 100 plus minutes: 945 is padded to 0945 and gets 00 seconds, which
    // gives 094500 in the call.
    dlg.m_time = 945;
    standin_->ClearLog();
    std::string message;
    ASSERT_EQ(dlg.Save(&theApp.m_server, &message), CEditPrice::SaveResult::Saved) << message;
    const auto fixes = Calls("wp_insert_quote_fix(");
    ASSERT_EQ(fixes.size(), 1u);
    EXPECT_EQ(fixes[0].call, "wp_insert_quote_fix(fn_get_security_id('ZEL',NULL)," + std::to_string(dlg.m_date) +
                                 "094500,41,42,40,41.5,300)");
    EXPECT_EQ(fixes[0].server, "interval");
    const auto resets = Calls("wp_reset_cache(");
    ASSERT_EQ(resets.size(), 1u);
    // The one-minute cache call repeats the correction's lookup, NULL included, where the daily
    // one passes the symbol alone.
    EXPECT_EQ(resets[0].call, "wp_reset_cache(fn_get_security_id('ZEL',NULL))");
    EXPECT_EQ(resets[0].server, "interval");
    EXPECT_TRUE(Calls("wp_quotes_clear_interval_cache(").empty());
}
