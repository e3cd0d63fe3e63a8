// The comparison and group documents against the stand-in: a comparison of
// the active list asks one close history per symbol (weekly and monthly only
// once, on demand); the group document copies the active list and loads the
// market list, a breakdown compares them, and a group's members come back
// through list_sub_set.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "multichart/ComparisonDoc.h"
#include "multichart/GroupModel.h"
#include "server/KestroServer.h"
#include "tests/lists/support/ListSets.h"

namespace {

class MultiChartPeer : public pv::test::ListStandinSuite {
protected:
    void SetUp() override {
        pv::test::ListStandinSuite::SetUp();
        ASSERT_TRUE(pv::test::LoadCalendarFrom(server));
        std::vector<std::string> symbols{"ZEL", "OLBE", "KALF", "I:SPX"};
        ASSERT_TRUE(active.AddSymbols(&symbols, true));
        active.m_title = "Peer List";
        standin_->ClearLog();
    }
    // Matches only at position 0. A prefix with its arguments therefore pins down one call, while
    // the bare "wp_view_quotes(" counts the calls for all symbols and time frames.
    int CountSent(const std::string& prefix) const {
        int n = 0;
        for (const std::string& c : Sent())
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }
    // The result holds a pointer to the server and a lambda that captures this, so the fixture
    // must outlive the document. The title is read here, the symbols only when the document asks
    // for them.
    CCompareDoc::Sources Sources() {
        CCompareDoc::Sources s;
        s.server = &server;
        s.activeListSymbols = [this] {
            std::vector<std::string> v;
            server.GetWorkListSymbols(&v, active.m_instanceId);
            return v;
        };
        s.activeListTitle = active.m_title;
        s.dailyBars = [] { return 1300; };
        return s;
    }
    CISList active;
};

TEST_F(MultiChartPeer, ComparisonOfTheActiveListAsksEachHistoryOnce) {
    CCompareDoc doc(COMPARE_REQUEST{}, Sources(), {0, 0, 0});
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    EXPECT_EQ(doc.GetTitle(), "Comparison of Peer List");
    ASSERT_EQ(doc.m_symbolCount, 4);
    EXPECT_EQ(CountSent("wp_get_dates(1,NULL)"), 1);
    // The 1300 comes from dailyBars; the weekly and monthly calls further down ask for 520 and 240
    // bars instead.
    EXPECT_EQ(CountSent("wp_view_quotes(fn_security_id('ZEL',NULL),0,0,0,4,1300,2)"), 1);
    EXPECT_EQ(CountSent("wp_view_quotes("), 4);
    // Every line is 0% at its base bar and the last bar stands for the last date.
    for (int j = 0; j < 4; ++j) {
        const int f = doc.GetFirstValid(0, j);
        ASSERT_LT(f, 1300) << doc.m_symbols[static_cast<size_t>(j)];
        // A symbol whose first close lies after the compare bar is based on that first close,
        // hence the later of the two bars.
        EXPECT_NEAR(doc.GetSeries(0, j)[std::max(f, doc.m_compareBar[0])], 0.0f, 1e-3);
    }
    // g_tradeDates runs from newest to oldest, so its front belongs to the last bar, 1299.
    EXPECT_EQ(doc.BarToDate(0, 1299).GetYmd(), static_cast<int>(g_tradeDates.front()));
    standin_->ClearLog();
    ASSERT_TRUE(doc.LoadWeeklyMonthly());
    EXPECT_EQ(CountSent("wp_view_quotes(fn_security_id('OLBE',NULL),0,0,0,3,520,2)"), 1);
    EXPECT_EQ(CountSent("wp_view_quotes(fn_security_id('OLBE',NULL),0,0,0,2,240,2)"), 1);
    EXPECT_GT(doc.m_rangeMax[1][0], doc.m_rangeMin[1][0]);
    standin_->ClearLog();
    // Moving the base in either time frame works on closes already held, so no quote call may
    // follow.
    ASSERT_TRUE(doc.SetCompareBar(1, 500, nullptr));
    ASSERT_TRUE(doc.SetCompareBar(0, 1200, nullptr));
    EXPECT_EQ(CountSent("wp_view_quotes("), 0);
    EXPECT_NEAR(doc.GetSeries(0, 0)[1200], 0.0f, 1e-3);
}

TEST_F(MultiChartPeer, GroupDocumentBreakdownAndGroupMembers) {
    // Taken before the document is built, so that a copy made in its constructor counts too.
    const int copies = CountSent("wp_work_list_copy(");
    CGroupDoc doc(&server, active.m_instanceId, active);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(CountSent("wp_work_list_copy(") - copies, 1);
    EXPECT_EQ(doc.m_pieList.m_count, 4);
    EXPECT_EQ(doc.m_pieList.m_title, "Peer List");
    EXPECT_GT(doc.m_marketList.m_count, 100);
    // The instance id is known only once the document has loaded, so the expected call is put
    // together from it.
    EXPECT_EQ(CountSent("wp_work_list_load(" + std::to_string(doc.m_marketList.m_instanceId) + ",fn_get_list_id('SPX'),1)"),
              1);
    CGroupViewCore groups(kGroupGroups, false);
    ASSERT_TRUE(groups.Load(&server, doc.m_pieList, doc.m_marketList));
    EXPECT_EQ(CountSent("wp_work_list_comparison(" + std::to_string(doc.m_pieList.m_instanceId) + "," +
                        std::to_string(doc.m_marketList.m_instanceId) + ",NULL,'Group',NULL,NULL)"),
              1);
    EXPECT_TRUE(groups.m_vsMarket);
    ASSERT_GT(groups.SliceCount(), 0);
    double total = 0;
    int member = -1;
    const std::vector<GROUP_ITEM> items = groups.PieItems();
    for (int i = 0; i < groups.SliceCount(); ++i) {
        total += items[static_cast<size_t>(i)].value;
        // Keeps the first slice with a share above zero; -1 means none was found, which the check
        // below catches before the index is used.
        if (member < 0 && items[static_cast<size_t>(i)].value > 0) member = i;
    }
    EXPECT_NEAR(total, 100.0, 0.1);
    ASSERT_GE(member, 0);
    GROUP_COMMAND cmd;
    ASSERT_TRUE(groups.SelectedGroup(member, doc.m_pieList, &cmd));
    std::string call = cmd.reportCall;
    std::unique_ptr<CResultSet> rows(server.Query(call, 0));
    ASSERT_TRUE(rows);
    EXPECT_GE(rows->GetStoredRowCount(), 1);
    EXPECT_TRUE(groups.BuildWeights());
    // A tab that is never shown never asks.
    standin_->ClearLog();
    // The comparison call belongs to Load, so constructing the core alone must send nothing.
    CGroupViewCore unused(kGroupMktCap, true);
    EXPECT_EQ(CountSent("wp_work_list_comparison("), 0);
    // The group set of the stand-in offers all five tabs.
    std::string set = GroupSetCall();
    std::unique_ptr<CResultSet> answer(server.Query(set, 0));
    // Both flags start false, so only the server's answer can turn on the tabs that depend on
    // them.
    bool sectors = false, subSectors = false;
    ReadGroupSet(answer.get(), &sectors, &subSectors);
    EXPECT_EQ(GroupTabs(sectors, subSectors).size(), 5u);
}

} // namespace
