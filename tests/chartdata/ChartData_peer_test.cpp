// A security loaded through the data-access object from the stand-in: all
// seven frames, the market and RS rank series, the built-in default macro's
// studies, and the chart events cached after the first load.
#include "shell/KestroConfig.h"
#include "data/ChartData.h"
#include "data/ChartEvents.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "tests/support/StandinSessionSuite.h"

#include <gtest/gtest.h>

#include <memory>

using pv::test::StandinServer;

namespace {

class ChartDataPeer : public pv::test::StandinSessionSuite {
protected:
    void SetUp() override {
        StandinSessionSuite::SetUp();
        if (HasFatalFailure()) return;
        local = std::make_unique<CKestroLocal>();
        local->m_viewBars.SetViewBars(3, 0, 1300);  // the settings' default daily lengths
        local->m_viewBars.Recompute();
        g_pLocalData = local.get();
        g_config.m_historyFromServer = 1;
        g_config.m_loadAll = 0;
        g_chartDataSettings = ChartDataSettings();
        g_chartDataSettings.rsSymbol = "$OLV";  // an index of the stand-in
        g_chartMacro.ResetContents();            // the built-in default
        std::string call = CallBuilder("view_security_info_by_id").Int(1).Text();
        std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
        ASSERT_NE(rs, nullptr);
        symbol = rs->GetField(0, "Ticker");
        ASSERT_FALSE(symbol.empty());
        standin_->ClearLog();
    }
    void TearDown() override {
        g_pLocalData = nullptr;
        local.reset();
        g_config.m_historyFromServer = 0;
        StandinSessionSuite::TearDown();
    }
    int CallsContaining(const std::string& part) const {
        int n = 0;
        for (const auto& r : standin_->Calls()) n += r.call.find(part) != std::string::npos;
        return n;
    }

    std::unique_ptr<CKestroLocal> local;
    std::string symbol;
};
TEST_F(ChartDataPeer, SecurityFillsEveryFrameAndTheDefaultStudies) {
    CKestroBlock block;
    ASSERT_EQ(g_pLocalData->LoadHistory(symbol.c_str(), &block, 1, 0), 1);
    CChartData cd;
    cd.m_symbol = symbol;
    cd.m_securityId = 1;
    for (int tf = 0; tf < 3; ++tf) cd.m_rsHistory[tf] = 1;
    cd.LoadDaily(&block, nullptr, 0);
    cd.LoadTimeFrame(TF_WEEKLY);
    cd.LoadTimeFrame(TF_MONTHLY);
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) cd.LoadIntraday(tf);
    cd.CalcAllBaseRanges();
    cd.RecalcAllStudies();
    cd.CalcAllStudyRanges();

    for (int tf = 0; tf < kTimeFrames; ++tf) {
        SCOPED_TRACE(TimeFrameName(tf));
        ASSERT_TRUE(cd.m_loaded[tf]);
        const int n = cd.GetBarCount(tf);
        float close = 0;
        ASSERT_TRUE(cd.GetValue(tf, SLOT_CLOSE, n - 1, &close));
        EXPECT_GT(close, 0.0f);
        EXPECT_LT(cd.GetFirstValidBar(tf, SLOT_CLOSE), n - 1);
        float hi = 0, lo = 0;
        EXPECT_TRUE(cd.GetRangeHigh(tf, SLOT_HIGH, 0, &hi));
        EXPECT_TRUE(cd.GetRangeLow(tf, SLOT_LOW, 0, &lo));
        EXPECT_LE(lo, hi);
        // the default macro's arrays of the frame, each a slot of the bar count
        const int m = g_chartMacro.GetArrayCount(tf);
        ASSERT_EQ(cd.GetStudyCount(tf), m);
        int computed = 0;
        for (int j = 0; j < m; ++j) {
            const PLOT_SLOT* s = cd.GetSlot(tf, kStudyKeyBase + j);
            ASSERT_NE(s, nullptr);
            ASSERT_EQ(static_cast<int>(s->values.size()), n);
            EXPECT_EQ(s->kind, g_chartMacro.GetArray(tf, j)->m_kind);
            bool any = false;
            for (float v : s->values) any |= v != 0;
            computed += any;
        }
        if (m > 0) {
            EXPECT_GT(computed, 0);
        }
    }
    EXPECT_EQ(block.m_closes.back(), cd.GetSeries(0, SLOT_CLOSE)[cd.GetBarCount(0) - 1]);
    // market series of the index, aligned with the newest bar
    for (int tf = 0; tf < 3; ++tf) EXPECT_GT(cd.m_market[tf].back(), 0.0f) << tf;
    EXPECT_EQ(cd.m_marketSymbol, "$OLV");
    // RS rank history of the daily, weekly and monthly frames
    for (int tf = 0; tf < 3; ++tf) {
        float rank = 0;
        cd.GetValue(tf, SLOT_RS_RANK, cd.GetBarCount(tf) - 1, &rank);
        EXPECT_GE(rank, 1.0f) << tf;
        EXPECT_LE(rank, 99.0f) << tf;
    }
    EXPECT_EQ(CallsContaining("wp_view_quant_rank_results(1,1,0,0,4," + std::to_string(cd.GetBarCount(0)) + ")"), 1);
    EXPECT_EQ(CallsContaining("wp_view_quant_rank_results(1,1,0,0,3,"), 1);
    EXPECT_EQ(CallsContaining("wp_view_quant_rank_results(1,1,0,0,2,"), 1);
}

TEST_F(ChartDataPeer, ChartEventsAreBuiltOncePerSymbol) {
    const CChartEventCache& cache = g_pLocalData->m_chartEvents;
    g_pLocalData->LoadChartEvents(symbol.c_str());
    ASSERT_EQ(cache.symbol, symbol);
    ASSERT_NE(cache.chart, nullptr);
    EXPECT_TRUE(cache.chart->m_climaxDone);
    EXPECT_EQ(cache.chart->m_daySerials.size(), static_cast<std::size_t>(cache.chart->GetBarCount(0)));
    for (std::size_t i = 1; i < cache.events.size(); ++i) EXPECT_GE(cache.events[i - 1]->m_date, cache.events[i]->m_date);
    const std::size_t calls = standin_->Calls().size();
    EXPECT_GT(calls, 0u);
    const int builds = cache.builds;
    g_pLocalData->LoadChartEvents(symbol.c_str());
    EXPECT_EQ(standin_->Calls().size(), calls);
    EXPECT_EQ(cache.builds, builds);
}

TEST_F(ChartDataPeer, FramesAndMarketUpToThePastLastDailyDate) {
    // A chart that ends well before the server's newest day: the weekly and
    // monthly frames and the market series (far from the index's newest
    // close) are asked up to the chart's last daily date.
    ASSERT_EQ(local->RefreshSecurity("$OLV"), 1);
    CKestroDay end(static_cast<int>(local->m_referenceDates[0]));
    for (int i = 0; i < 120; ++i) end.PrevTradingDay();
    CKestroBlock block;
    ASSERT_EQ(g_pLocalData->LoadHistoryTo(symbol.c_str(), &block, end.GetYmd(), 1, 0), 1);
    ASSERT_EQ(block.GetLastDateYmd(), end.GetYmd());
    standin_->ClearLog();
    CChartData cd;
    cd.m_symbol = symbol;
    cd.m_securityId = 1;
    cd.LoadDaily(&block, nullptr, 0);
    ASSERT_FALSE(cd.m_live);
    cd.LoadTimeFrame(TF_WEEKLY);
    cd.LoadTimeFrame(TF_MONTHLY);
    const std::string upTo = std::to_string(end.GetYmd());
    EXPECT_EQ(CallsContaining("wp_view_quotes(fn_security_id('$OLV',NULL),0,0," + upTo + ",4,"), 1);
    EXPECT_EQ(CallsContaining("wp_view_quotes(1,0,0," + upTo + ",3,"), 1);
    EXPECT_EQ(CallsContaining("wp_view_quotes(1,0,0," + upTo + ",2,"), 1);
    // The index's closes end on the chart's last day, not on the newest day.
    std::vector<HISTORY_BAR> bars(1);
    std::vector<uint32_t> dates;
    int date = end.GetYmd(), time = 0;
    ASSERT_EQ(LoadPriceHistory(server, "$OLV", -1, bars.data(), 1, &date, &time, &dates, 0), 1);
    EXPECT_EQ(cd.m_market[0].back(), bars[0].close);
}

}  // namespace
