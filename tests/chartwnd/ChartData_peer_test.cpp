// The chart view's service commands against the stand-in: each sends its
// exact call, a hostile symbol arrives unchanged as data, a refusal shows in
// the status bar, and the replies fill what they should (the active list of
// a pattern match, the volume-at-price levels, the CIK).
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/PromptedChartPeer.h"

#include "shell/KestroApp.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCore.h"
#include "data/KestroBlock.h"
#include "lists/ISList.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class ChartDataPeer : public chartwnd_test::PromptedChartPeer {
protected:
    void SetUp() override {
        PromptedChartPeer::SetUp();
        savedList = CISList::SetServer(&server);
        g_chartServices = ChartServices();
        g_chartServices.statusText = [this](const std::string& text) { status.push_back(text); };
        view.OnCreate();
        view.Resize(800, 500);
        ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
        ASSERT_EQ(doc.m_chart.m_securityId, 1);
        standin_->ClearLog();
    }
    void TearDown() override {
        g_chartServices = ChartServices();
        theApp.m_activeList.ReleaseInstance();
        CISList::SetServer(savedList);
        PromptedChartPeer::TearDown();
    }
    bool Sent(const std::string& call) const {
        const std::vector<std::string> calls = Calls();
        return std::find(calls.begin(), calls.end(), "wp_" + call) != calls.end();
    }

    CChartDoc doc;
    CChartViewCore view{&doc};
    CKestroServer* savedList = nullptr;
    std::vector<std::string> status;
};

TEST_F(ChartDataPeer, RequestFixSendsTheFixAndTheCacheCallOfTheTimeFrame) {
    view.SelectView(1, 0);  // weekly
    standin_->ClearLog();
    EXPECT_TRUE(RequestFix(view));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_bug_list_set_properties(-1,1,'ZEL','',1,'HIGH','KESTRO')",
                                                  "wp_quotes_clear_interval_cache(1)"}));
    EXPECT_TRUE(status.empty());

    // a 5-minute view resets the intraday cache by symbol and exchange
    view.m_layout.m_timeFrame = 4;
    doc.m_chart.m_record->m_exchangeCode = 2;
    standin_->ClearLog();
    EXPECT_TRUE(RequestFix(view));
    EXPECT_TRUE(Sent("reset_cache(fn_get_security_id('ZEL',2))"));
}

// Browsing forward on an intraday view readies the server's cache for the
// list's following symbol; browsing back, or on a daily, weekly or monthly
// view, asks nothing of the kind.
TEST_F(ChartDataPeer, BrowsingForwardOnAnIntradayViewWarmsTheCacheForTheNextSymbol) {
    g_chartServices.browse = [](bool, std::string& symbol, int& id) {
        symbol = "ZEL";
        id = 1;
        return true;
    };
    g_chartServices.browseCount = [] { return 2; };
    std::string following = "ZEL";
    g_chartServices.peekNext = [&] { return following; };
    struct Case {
        int timeFrame;
        bool next;
        bool warmed;
    };
    for (const Case& c : {Case{4, true, true}, Case{3, true, true}, Case{4, false, false}, Case{0, true, false},
                          Case{1, true, false}, Case{2, true, false}}) {
        view.SelectView(c.timeFrame, 0);
        ASSERT_EQ(view.m_layout.m_timeFrame, c.timeFrame);
        standin_->ClearLog();
        view.Browse(c.next);
        const std::vector<std::string> calls = Calls();
        const auto warm = std::count_if(calls.begin(), calls.end(),
                                        [](const std::string& t) { return t.rfind("wp_update_cache(", 0) == 0; });
        EXPECT_EQ(warm, c.warmed ? 1 : 0) << "frame " << c.timeFrame << (c.next ? " next" : " previous");
        if (c.warmed) {
            EXPECT_TRUE(Sent("update_cache(fn_get_security_id('ZEL',NULL))"));
        }
    }
    // The last symbol of the list: nothing follows, nothing is asked.
    following.clear();
    view.SelectView(4, 0);
    standin_->ClearLog();
    view.Browse(true);
    for (const std::string& t : Calls()) EXPECT_NE(t.rfind("wp_update_cache(", 0), 0u) << t;
}

TEST_F(ChartDataPeer, AHostileSymbolArrivesAsDataAndTheRefusalIsShown) {
    const std::string hostile = "ZEL'),reset_cache(1)--";
    doc.m_chart.m_symbol = hostile;
    doc.m_chart.m_securityId = -1;
    EXPECT_FALSE(RequestFix(view));
    // the fix request carries the symbol as a string; the cache call names
    // no known security and is refused
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "wp_bug_list_set_properties(-1,1,'ZEL\\'),reset_cache(1)--','',0,'HIGH','KESTRO')",
                           "wp_quotes_clear_interval_cache(fn_get_security_id('ZEL\\'),reset_cache(1)--'))"}));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Request Fix: the server did not take the request");
}

TEST_F(ChartDataPeer, AliasIsCheckedAsASymbolBeforeItIsSent) {
    EXPECT_FALSE(AliasSymbol(view, "ZL');x('"));
    EXPECT_TRUE(Calls().empty());
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_NE(prompt.shown[0].find("is not a symbol"), std::string::npos);

    EXPECT_TRUE(AliasSymbol(view, "ZELX"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_alias_ticker(1,'ZELX')"}));
    // without a security id, by symbol; an unknown one is refused and told
    doc.m_chart.m_symbol = "NOSUCH";
    doc.m_chart.m_securityId = -1;
    EXPECT_FALSE(AliasSymbol(view, "NS"));
    EXPECT_TRUE(Sent("alias_ticker(fn_get_security_id('NOSUCH'),'NS')"));
    ASSERT_EQ(status.size(), 1u);
    EXPECT_EQ(status[0], "Alias Symbol: the server did not take the request");
}

TEST_F(ChartDataPeer, PatternMatchMakesThePassingStocksTheActiveList) {
    int captions = 0;
    g_chartServices.updateListCaptions = [&] { ++captions; };
    const int count = PatternMatch(view, false);
    ASSERT_GT(count, 0);
    const std::vector<std::string> calls = Calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_TRUE(Sent("work_filter_clear(0)"));
    EXPECT_TRUE(Sent("filter_pattern_match(1, NULL)"));
    const int instance = theApp.m_activeList.m_instanceId;
    EXPECT_TRUE(Sent("work_filter_execute(NULL, 'N', NULL, " + std::to_string(instance) + ", 'N')"));
    EXPECT_EQ(theApp.m_activeList.m_count, count);
    EXPECT_EQ(captions, 1);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], count == 1 ? std::string("1 Stock passed the pattern filter")
                                          : std::to_string(count) + " Stocks passed the pattern filter");
    // the tight match passes fewer
    prompt.shown.clear();
    standin_->ClearLog();
    const int tight = PatternMatch(view, true);
    EXPECT_TRUE(Sent("filter_pattern_match(1, '_TIGHT')"));
    EXPECT_LE(tight, count);
}

TEST_F(ChartDataPeer, VolumeAtPriceAsksForTheBarsShownAndKeepsTheLevels) {
    view.SetTimeRange(1);
    ASSERT_TRUE(LoadVolumeAtPrice(view));
    const std::vector<std::string> calls = Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("wp_volume_at_price(1,0,", 0), 0u) << calls[0];
    EXPECT_FALSE(view.m_vap.prices.empty());
    EXPECT_EQ(view.m_vap.prices.size(), view.m_vap.volumes.size());
    EXPECT_GT(view.m_vap.largest, 1.0f);
    EXPECT_EQ(*std::max_element(view.m_vap.volumes.begin(), view.m_vap.volumes.end()), view.m_vap.largest);
    // the overlay draws in the strip right of the price labels
    g_chartSettings.showVolAtPrice = 1;
    view.RecalcLayout();
    view.Paint();
    EXPECT_GT(view.m_layout.m_vapHistogramWidth, 0);

    // not on a weekly view
    view.SelectView(1, 0);
    standin_->ClearLog();
    EXPECT_FALSE(LoadVolumeAtPrice(view));
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ChartDataPeer, SetupSecurityAsksForTheCikOnlyWhenTheChartHasNone) {
    std::string cik;
    doc.m_chart.GetCik(cik);
    EXPECT_EQ(SecurityCik(view), cik);
    doc.m_chart.m_record->m_cik.clear();
    standin_->ClearLog();
    EXPECT_EQ(SecurityCik(view), "0000001001");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"wp_view_variant_fundamentals(fn_get_cik('ZEL'))"}));
}

} // namespace
