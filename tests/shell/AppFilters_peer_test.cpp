// The work filter against the stand-in: a filter built item by item runs over
// the active list and over every security with the stand-in's counts, Filter
// the Active List cuts the list in place, and a filter saved to the server
// comes back whole.
#include "shell/KestroApp.h"
#include "filters/WorkFilter.h"
#include "server/ResultSet.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up an application session in which the active filter is empty, the filter catalog is loaded
// and the server's work filter is cleared. Tests share the global theApp, so without this a filter
// state set in one test could change the counts of the next.
class AppFiltersPeer : public pv::test::AppServicesSuite {
protected:
    void SetUp() override {
        AppServicesSuite::SetUp();
        // A fatal failure in the base set-up only returns from that function, so without this
        // check the lines below would run on a half-made session.
        if (HasFatalFailure()) return;
        theApp.m_activeFilter.ResetContents();
        theApp.EnsureFilterCatalog();
        Ask(workfilter::ClearCall(1));
        // Comes last, so that the log starts without the set-up's own catalog and clear calls.
        standin_->ClearLog();
    }
    void TearDown() override {
        theApp.m_activeFilter.ResetContents();
        AppServicesSuite::TearDown();
    }
    // Sends one call through the same query function the filter sessions use, and takes ownership
    // of the set it returns.
    std::unique_ptr<CResultSet> Ask(std::string call) {
        return std::unique_ptr<CResultSet>(theApp.FilterQuery()(call));
    }
};

TEST_F(AppFiltersPeer, ItemByItemOverTheActiveListAndEveryStock) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));  // "Tech Leaders", 25 securities
    const int source = theApp.m_activeList.m_instanceId;
    CISList result;
    // The instance must exist before its id is passed as the target of the runs below.
    result.EnsureInstance();
    workfilter::CWorkFilterSession session(theApp.FilterQuery(), theApp.m_activeFilter);
    // False is no failure here: the items are in place right after the call.
    EXPECT_FALSE(session.Open());
    ASSERT_FALSE(session.Items().empty());
    // Each item changed here adds one row to the run's result, which is why two rows are expected
    // below.
    EXPECT_TRUE(session.ChangeState(session.Items()[0].filterId, workfilter::kTrue));
    EXPECT_TRUE(session.ChangeState(4, workfilter::kFalse));

    workfilter::RUN_ARGS args;
    args.source = source;
    args.result = result.m_instanceId;
    workfilter::RUN_RESULT over = session.Execute(args);
    ASSERT_EQ(over.rows.size(), 2u);
    const int first = std::atoi(over.rows[0].affected.c_str());
    const int second = std::atoi(over.rows[1].affected.c_str());
    // A row's count is what its item took out. If the two items removed 3 and 4 of the 25
    // securities, 18 would have passed.
    EXPECT_EQ(std::atoi(over.passed.c_str()), 25 - first - second);

    args.source = 0;  // every security
    // This run writes to the same result instance, so the server table below is compared with this
    // run's count and not with the first one's.
    workfilter::RUN_RESULT all = session.Execute(args);
    ASSERT_EQ(all.rows.size(), 2u);
    EXPECT_GT(std::atoi(all.passed.c_str()), std::atoi(over.passed.c_str()));
    // The result instance holds what passed.
    std::unique_ptr<CResultSet> table = Ask("work_list_clear(0)");
    const int row = CISList::FindInstanceRow(table.get(), result.m_instanceId);
    ASSERT_GE(row, 0);
    // A count of -1 can't match the number passed, so a field that is never filled in fails the
    // test.
    int count = -1;
    table->GetIntField(row, "security_count", &count);
    EXPECT_EQ(std::to_string(count), all.passed);

    // The dialog's outcome: the result becomes the active list.
    theApp.TakeEditedFilter(theApp.m_activeFilter, result, true, false);
    EXPECT_EQ(theApp.m_activeList.m_count, count);
    EXPECT_TRUE(theApp.m_activeFilter.m_modified);
    ASSERT_FALSE(answers_.shown.empty());
    EXPECT_EQ(answers_.shown.back(), workfilter::PassedMessage(count));
}

TEST_F(AppFiltersPeer, FilterTheActiveListInPlaceAndRefuseAnEmptyOne) {
    theApp.OnFilterActiveList();
    EXPECT_EQ(answers_.shown, std::vector<std::string>{"No stocks to filter in the active list"});
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    // Kept to show that the run cuts this same instance and doesn't move the active list to a new
    // one.
    const int instance = theApp.m_activeList.m_instanceId;
    // The saved filter 70001 (past 16 bits) is the active filter.
    ASSERT_TRUE(theApp.m_activeFilter.LoadFromServer(70001, "DivTrend", "Dividend Trend"));
    EXPECT_EQ(theApp.m_activeFilter.m_serverId, 70001);
    EXPECT_EQ(workfilter::StateOfBits(theApp.m_activeFilter, 3), workfilter::kFalse);
    standin_->ClearLog();
    theApp.OnFilterActiveList();
    std::vector<std::string> sent;
    for (const auto& r : standin_->Calls()) sent.push_back(r.call);
    // Only the first two calls are pinned. More may follow them.
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "wp_work_filter_load(70001)");
    // The list's instance stands in the source's place and NULL in the result's, which makes the
    // run work in place.
    EXPECT_EQ(sent[1], "wp_work_filter_execute(NULL,'N'," + std::to_string(instance) + ",NULL,'Y')");
    EXPECT_EQ(theApp.m_activeList.m_instanceId, instance);
    EXPECT_LT(theApp.m_activeList.m_count, 25);
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(answers_.shown.back(), workfilter::PassedMessage(theApp.m_activeList.m_count));
}

TEST_F(AppFiltersPeer, SavedAndReloadedWhole) {
    workfilter::CWorkFilterSession session(theApp.FilterQuery(), theApp.m_activeFilter);
    session.Open();
    session.ChangeState(1, workfilter::kTrue);
    session.ChangeState(5, workfilter::kFalse);
    session.ChangeState(70001, workfilter::kTrue);
    // Set by hand, because the save question is asked about a changed filter.
    theApp.m_activeFilter.m_modified = true;
    SAVE_FILTER_VALUES seen;
    // Plays the user in the save dialog. It copies the offered values before overwriting them, so
    // the test can check what was offered, and returns true to accept.
    theApp.m_frame.saveFilterDialog = [&](SAVE_FILTER_VALUES* v) {
        seen = *v;
        v->name = "Mixed";
        v->description = "Highs, no cross, dividends";
        v->typeIndex = 1;
        v->access = 1;
        return true;
    };
    // The save question before the filter is replaced: Yes saves.
    EXPECT_TRUE(theApp.SaveModifiedFiles(2));
    EXPECT_EQ(answers_.shown.front(), "Current Filter has changed.  Save Filter?");
    EXPECT_TRUE(seen.description.empty());  // "(untitled)" is not offered
    const int id = theApp.m_activeFilter.m_serverId;
    // The new filter gets an id of its own, above the highest one used here, so no stored filter
    // is overwritten.
    EXPECT_GT(id, 70001);
    EXPECT_FALSE(theApp.m_activeFilter.m_modified);

    // A second filter object, so the states compared below come from the server and not from the
    // filter that was saved.
    CLocalFilter back;
    back.AllocServerBits();
    ASSERT_TRUE(back.LoadFromServer(id, "Mixed", "Highs, no cross, dividends"));
    for (int f : {1, 5, 70001}) EXPECT_EQ(workfilter::StateOfBits(back, f), workfilter::StateOfBits(theApp.m_activeFilter, f)) << f;
    // The loop only shows that both sides agree. This shows that the state wasn't lost on both.
    EXPECT_EQ(workfilter::StateOfBits(back, 5), workfilter::kFalse);
    std::unique_ptr<CResultSet> docs = Ask("doc_view('FILTER',1,'N')");
    bool listed = false;
    for (int r = 0; docs && r < docs->GetStoredRowCount(); ++r)
        listed |= docs->GetField(r, "ID") == std::to_string(id) &&
                  docs->GetField(r, "Filter Title") == "Highs, no cross, dividends";
    EXPECT_TRUE(listed);
}

} // namespace
