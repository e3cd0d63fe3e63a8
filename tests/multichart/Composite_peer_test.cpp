// The composite trend chart's document against the stand-in: the series
// catalogue, the directory of composite lists, a chosen list's chart with
// its prices and date axis, every series by its CT_LAST reply, overlays, and
// the browse list (a work-list instance of the session) as the members.
#include "multichart/CompositeDoc.h"

#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

namespace {

class CompositePeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        pv::test::PointSessionAt(server, *standin_);
        std::string message;
        ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1) << message;
        ASSERT_TRUE(pv::test::LoadCalendarFrom(server));
        doc.m_query = [this](std::string& call) {
            calls.push_back(call);
            return server.Query(call, kServerData);
        };
    }
    void TearDown() override { server.Logoff(); }
    CKestroServer server;
    CCompositeDoc doc;
    std::vector<std::string> calls;
};

TEST_F(CompositePeer, ChosenListEverySeriesAndOverlays) {
    SELECT_ITEM_CHOICE seen;
    ASSERT_TRUE(doc.OnNewDocument([&](SELECT_ITEM_CHOICE& c) {
        seen = c;
        c.currentBrowseList = 0;
        c.item = 1;  // "Technology Stocks"
        c.seriesIndex = 2;
        return true;
    }));
    ASSERT_GE(seen.lists.size(), 3u);
    EXPECT_EQ(seen.lists[1], "Technology Stocks");
    ASSERT_EQ(seen.series.size(), 5u);
    EXPECT_EQ(doc.m_title, "Composite Trends - Technology Stocks");
    EXPECT_EQ(calls.back(), "composite_trend_view(3,NULL,900001,NULL,'CT_OHLCV')");
    // ten years of days, the thin early years cut by the member filter
    EXPECT_GT(doc.m_barCount, 1300);
    EXPECT_LT(doc.m_barCount, 2600);
    EXPECT_EQ(doc.m_lastDate, 20261130);
    EXPECT_EQ(CKestroDay(doc.BarDate(doc.m_barCount - 1)).GetYmd(), 20261130);
    EXPECT_GT(doc.m_memberAverage, 25);
    EXPECT_FALSE(doc.m_monthBars.empty());
    EXPECT_GT(doc.GetPrice(0, doc.m_barCount - 1), 1.0f);
    ASSERT_TRUE(doc.SelectSeries(2));
    EXPECT_EQ(doc.GetPaneTitle(1), "Average Percent Change");
    EXPECT_EQ(doc.GetPaneTitle(0), "Technology Stocks - Close");
    // every other series from its own reply
    for (int s = 0; s < 5; ++s) {
        SCOPED_TRACE(s);
        ASSERT_TRUE(doc.SelectSeries(s));
        ASSERT_TRUE(doc.m_current->HasValues());
        EXPECT_LE(doc.GetPaneMin(1), doc.GetPaneMax(1));
    }
    // the up/down series reaches zero; the cumulative one sums
    EXPECT_LE(doc.m_series[1].minimum[0], 0.0f);
    EXPECT_EQ(doc.m_series[0].plot, 2);
    // an overlay of another list
    doc.SelectSeries(0);
    ASSERT_TRUE(doc.AddOverlay(1, 900002, 0));
    EXPECT_EQ(calls.back(), "composite_trend_view(1,NULL,900002,NULL,'CT_LAST')");
    EXPECT_EQ(doc.m_current->overlays.size(), 1u);
}

TEST_F(CompositePeer, BrowseListMembers) {
    // The session's instance 1 holds three stocks and a bulk security.
    std::string call = "work_list_add(1,'~','ZEL~OLBE~K00003')";
    std::unique_ptr<CResultSet> added(server.Query(call, kServerData));
    ASSERT_NE(added, nullptr);
    doc.m_activeListInstance = 1;
    // no directory answer: the browse list and the first series, no dialog
    doc.LoadSeriesLookup();
    doc.LoadComposite();
    doc.SetTitle();
    EXPECT_EQ(calls.back(), "composite_trend_view(1,1,fn_get_security_id('I:SPX'),NULL,'CT_OHLCV')");
    EXPECT_EQ(doc.m_title, "Composite Trends");
    ASSERT_GT(doc.m_barCount, 100);
    // the prices are the index's
    EXPECT_GT(doc.GetPrice(0, doc.m_barCount - 1), 1000.0f);
    // an empty instance: no rows, no overlay
    doc.m_activeListInstance = 2;
    EXPECT_FALSE(doc.AddOverlay(0, 0, 1));
}

} // namespace
