// The document manager's core: the sort, report grouping, button and menu
// states, the delete wordings, the rebuild request's bytes and the
// commands' call texts.
#include <gtest/gtest.h>

#include "tests/lists/support/ListSets.h"

#include "lists/DocManager.h"
#include "lists/ISList.h"
#include "tests/lists/support/FakeListServer.h"

namespace {

using namespace docmgr;
using pv::test::FakeListServer;
using pv::test::InstanceTable;
using pv::test::Reply;
using Calls = std::vector<std::string>;

const auto& Set = pv::test::MakeSet;

TEST(DocManager, CompareRowsByTextNumberAndDate) {
    auto lists = Set({"ID", "List Title", "Count", "Last Edit"},
                     {{"9", "beta", "9", "2004-03-15 00:00:00"},
                      {"10", "Alpha", "10", "20040315"},
                      {"70000", "ALPHA", "x", "2004-03-16"}});
    struct Case {
        int column;
        bool ascending;
        int a, b, expected;
    } cases[] = {
        {0, true, 0, 1, 1},   {0, true, 1, 2, 0},   {0, false, 0, 1, -1},  // text, no case
        {4, true, 0, 1, -1},  {4, false, 0, 1, 1},                         // "10 after 9"
        {8, true, 2, 1, 1},                                                 // ids above 65,535
        {5, true, 0, 1, 0},   {5, true, 1, 2, -1},                         // same day both ways
        {6, true, 0, 1, 0},                                                 // "Last Used" missing
        {-1, true, 0, 1, 0},  {11, true, 0, 1, 0},  {0, true, 0, 3, 0},  {0, true, -1, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CompareRows(lists.get(), kList, c.column, c.ascending, c.a, c.b), c.expected)
            << c.column << " " << c.a << " " << c.b;
    EXPECT_EQ(CompareRows(nullptr, kList, 0, true, 0, 1), 0);
    EXPECT_EQ(CompareRows(lists.get(), kReport, 0, true, 0, 1), 0);
    EXPECT_EQ(ReadDocDate("2004-03-15"), 20040315);
    EXPECT_EQ(ReadDocDate("2004031"), 0);
}

TEST(DocManager, ScatteredReportRowsEndUnderOneNode) {
    auto reply = Set({"Report Title", "ID", "View ID"}, {{"Sales", "70001", "0"},
                                                         {"Margins", "5", "0"},
                                                         {"Sales by Sector", "70001", "70002"},
                                                         {"Margins Weekly", "5", "3"}});
    const auto nodes = GroupReportRows(reply.get());
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].reportId, 70001);
    ASSERT_EQ(nodes[0].views.size(), 1u);
    EXPECT_EQ(nodes[0].views[0].viewId, 70002);
    EXPECT_EQ(nodes[1].views[0].title, "Margins Weekly");
    auto noId = Set({"Report Title"}, {{"x"}});
    EXPECT_TRUE(GroupReportRows(noId.get()).empty());
}

TEST(DocManager, ButtonStatesPerKindAndSelection) {
    struct Case {
        int kind, n;
        bool load, del, exp, props, monitors;
    } cases[] = {{kList, 0, false, false, false, false, false}, {kList, 1, true, true, true, true, true},
                 {kList, 2, true, true, false, false, true},    {kFilter, 1, true, true, false, true, false},
                 {kModel, 1, true, true, false, true, false},   {kAttachment, 1, true, true, false, false, false},
                 {kModel, 3, true, true, false, false, false}};
    for (const auto& c : cases) {
        const BUTTON_STATES s = ButtonStates(c.kind, c.n);
        EXPECT_EQ(s.load, c.load) << c.kind << " " << c.n;
        EXPECT_EQ(s.del, c.del);
        EXPECT_EQ(s.exp, c.exp);
        EXPECT_EQ(s.properties, c.props);
        EXPECT_EQ(s.quoteMonitor, c.monitors);
        EXPECT_EQ(s.positionMonitor, c.monitors);
    }
    EXPECT_TRUE(ReportButtonStates(true, false).load);
    EXPECT_FALSE(ReportButtonStates(true, false).del);
    EXPECT_TRUE(ReportButtonStates(true, true).del);
}

TEST(DocManager, ListMenuNamesHideOrShowAndFollowsOwnership) {
    auto view = Set({"ID", "Hidden", "Owner"}, {{"1", "y", "yes"}, {"2", "Y", "no"}, {"3", "N", "yes"}});
    auto find = [](const std::vector<MENU_ITEM>& items, int id) {
        for (const auto& i : items)
            if (i.id == id) return i;
        return MENU_ITEM{};
    };
    auto one = ContextMenu(kList, view.get(), {0}, false);
    EXPECT_EQ(find(one, kHideList).text, "Show List");
    EXPECT_TRUE(find(one, kDeleteCommand).enabled);
    auto other = ContextMenu(kList, view.get(), {1}, true);
    EXPECT_FALSE(find(other, kDeleteCommand).enabled);
    EXPECT_FALSE(find(other, kClearSymbols).enabled);
    EXPECT_TRUE(find(other, kShowHiddenLists).checked);
    EXPECT_EQ(find(ContextMenu(kList, view.get(), {0, 1}, false), kHideList).text, "Show Lists");
    auto three = ContextMenu(kList, view.get(), {0, 1, 2}, false);
    EXPECT_EQ(find(three, kHideList).text, "Hide Lists");
    EXPECT_TRUE(find(three, kDeleteCommand).enabled);
    EXPECT_FALSE(find(three, kPropertiesCommand).enabled);
    auto none = ContextMenu(kList, view.get(), {}, false);
    for (const auto& i : none) EXPECT_EQ(i.enabled, i.id == kShowHiddenLists) << i.text;
    auto models = ContextMenu(kModel, view.get(), {1}, false);
    EXPECT_TRUE(find(models, kNewModel).enabled);
    EXPECT_FALSE(find(models, kRebuildModelHistory).enabled);
    EXPECT_TRUE(find(models, kPropertiesCommand).enabled);
    EXPECT_TRUE(ContextMenu(kFilter, view.get(), {0}, false).empty());
}

TEST(DocManager, TheThreeDeleteWordings) {
    auto lists = Set({"ID", "List Title"}, {{"1", "Watch"}, {"2", ""}});
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {0}), "Are you sure you want to delete 'Watch'?");
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {1}), "Are you sure you want to delete the selected list?");
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {0, 1}), "Are you sure you want to delete the selected lists?");
    auto models = Set({"ID", "Title"}, {{"4", "Momentum"}});
    EXPECT_EQ(DeleteQuestion(kModel, models.get(), {0}), "Are you sure you want to delete 'Momentum'?");
    EXPECT_EQ(DeleteQuestion(kAttachment, models.get(), {0, 0}),
              "Are you sure you want to delete the selected attachments?");
}

TEST(DocManager, RebuildRequestBytesKeepAHostileTitleInsideItsStrings) {
    const std::string text = ModelRebuildRequest("A \"b\" 'c' \\d", 70001, 20211213);
    EXPECT_EQ(text,
              "{\r\n\t\"iproc\": [\r\n\t\t{\r\n\t\t\t\"name\": \"wp_filter_model_execute_history\",\r\n"
              "\t\t\t\"caption\": \"Updating Model A \\\"b\\\" 'c' \\\\d\",\r\n"
              "\t\t\t\"server\": \"data\",\r\n\t\t\t\"params\": [\"70001,20211213\"]\r\n\t\t},\r\n"
              "\t\t{\r\n\t\t\t\"name\": \"wp_send_mail\",\r\n\t\t\t\"caption\": \"Sending Email\",\r\n"
              "\t\t\t\"server\": \"data\",\r\n"
              "\t\t\t\t\"params\": [\"NULL,'Filter Model Update Complete','Completed updating of "
              "A \\\\\\\"b\\\\\\\" \\\\'c\\\\' \\\\\\\\d'\"]\r\n\t\t}\r\n\t]\r\n}");
    const std::string empty = ModelRebuildRequest("", 4, 20211213);
    EXPECT_NE(empty.find("\"Updating Model \""), std::string::npos);
    EXPECT_NE(empty.find("Completed updating of Model'"), std::string::npos);
}

TEST(DocManager, CommandsSendTheirCallsWithThirtyTwoBitIds) {
    FakeListServer fake;
    fake.answer = [](const std::string& call) -> std::string {
        if (call.rfind("work_list", 0) == 0) return InstanceTable({{2, 7}});
        return Reply({"result"}, {{"1"}});
    };
    auto view = Set({"ID", "List Title", "List Name", "Rights", "Owner"},
                    {{"70000", "Big", "big", "Shared", "no"}, {"12", "Watch", "watch", "Private", "yes"}});
    CDocCommands c;
    EXPECT_EQ(c.Delete(kList, *view, {1, 0, 5}), (std::vector<int>{1, 0}));
    EXPECT_EQ(c.Hide(*view, {0}), 1);
    EXPECT_TRUE(c.ClearSymbols(*view, 1));
    c.DeleteReport(70003);
    EXPECT_EQ(fake.calls, (Calls{"doc_delete('LIST',12)", "doc_delete('LIST',70000)", "doc_hide('LIST',70000)",
                                 "list_clear_detail('LIST',12)", "doc_delete('REPORT',70003)"}));
    EXPECT_EQ(DocViewCall(kFilter, 0, true), "doc_view('FILTER',0,'Y')");

    fake.calls.clear();
    CISList::s_nextInstanceId = 2;
    CISList active;
    EXPECT_EQ(c.LoadLists(active, *view, {1, 0}), 2);
    EXPECT_EQ(active.m_title, "Merge List");
    EXPECT_EQ(active.m_listId, 0);
    EXPECT_TRUE(active.m_modified);
    EXPECT_EQ(fake.calls.back(), "work_list_load(3, 70000, 0)");  // 2 is taken
    active.m_instanceId = -1;
}

TEST(DocManager, SetTreeRootsFollowTheReply) {
    auto reply = Set({"set_id", "set_desc", "doc_type"}, {{"1", "My Lists", "list"}, {"2", "Sector", "LIST"},
                                                          {"1", "Models", "model"}, {"9", "x", "other"}});
    const SET_TREE t = ReadDocSets(reply.get());
    EXPECT_EQ(t.lists.size(), 2u);
    EXPECT_TRUE(t.replied);
    EXPECT_FALSE(t.hasFilters || t.hasReports || t.hasOther);
    EXPECT_EQ(t.models.size(), 1u);
    EXPECT_FALSE(ReadDocSets(nullptr).replied);
}

}  // namespace
