// The document manager's core: the sort, report grouping, button and menu
// states, the delete wordings, the rebuild request's bytes, the commands'
// call texts, several filters combined, filter and model rows, and
// attachments written under hostile titles.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

#include "tests/lists/support/ListSets.h"

#include "lists/DocManager.h"
#include "lists/ISList.h"
#include "tests/lists/support/FakeListServer.h"
#include "tests/platform_base/support/TempDir.h"

namespace {

using namespace docmgr;
using pv::test::FakeListServer;
using pv::test::InstanceTable;
using pv::test::ReplySet;
using Calls = std::vector<std::string>;

const auto& DocSet = pv::test::MakeSet;

TEST(DocManager, CompareRowsByTextNumberAndDate) {
    // The cells are picked so that kinds of order disagree: as text "10" comes before "9", as a
    // number after it. The first two dates are one day in two spellings.
    auto lists = DocSet({"ID", "List Title", "Count", "Last Edit"},
                     {{"9", "beta", "9", "2004-03-15 00:00:00"},
                      {"10", "Alpha", "10", "20040315"},
                      {"70000", "ALPHA", "x", "2004-03-16"}});
    // The column is a position in the manager's own list columns, not in the reply: 0 reads List
    // Title although ID comes first in the set. With ascending false the sign turns round, and
    // equal rows stay 0. A column missing from the reply, or a column or row out of range, also
    // compares as equal, so the sort has an answer for any input.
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
    // Without a set, or for reports, which have no sort columns here, rows compare as equal.
    EXPECT_EQ(CompareRows(nullptr, kList, 0, true, 0, 1), 0);
    EXPECT_EQ(CompareRows(lists.get(), kReport, 0, true, 0, 1), 0);
    EXPECT_EQ(ReadDocDate("2004-03-15"), 20040315);
    EXPECT_EQ(ReadDocDate("2004031"), 0);
}

TEST(DocManager, ScatteredReportRowsEndUnderOneNode) {
    // A row with view id 0 is the report itself; another view id is a view to hang under the
    // report with the same ID. Each report's rows are apart in the reply, so they must be joined
    // by ID and not by being neighbours. Nodes keep the order in which their reports first appear.
    auto reply = DocSet({"Report Title", "ID", "View ID"}, {{"Sales", "70001", "0"},
                                                         {"Margins", "5", "0"},
                                                         {"Sales by Sector", "70001", "70002"},
                                                         {"Margins Weekly", "5", "3"}});
    const auto nodes = GroupReportRows(reply.get());
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].reportId, 70001);
    ASSERT_EQ(nodes[0].views.size(), 1u);
    EXPECT_EQ(nodes[0].views[0].viewId, 70002);
    EXPECT_EQ(nodes[1].views[0].title, "Margins Weekly");
    // Without an ID column rows cannot be told apart, so no node is made.
    auto noId = DocSet({"Report Title"}, {{"x"}});
    EXPECT_TRUE(GroupReportRows(noId.get()).empty());
}

TEST(DocManager, ButtonStatesPerKindAndSelection) {
    // Load and delete work on any selection that is not empty. Export needs exactly one list,
    // properties exactly one list, filter or model, and the monitors take one or more lists but no
    // other kind.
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
    // The second argument decides delete; load is already on without it.
    EXPECT_TRUE(ReportButtonStates(true, false).load);
    EXPECT_FALSE(ReportButtonStates(true, false).del);
    EXPECT_TRUE(ReportButtonStates(true, true).del);
}

TEST(DocManager, ListMenuNamesHideOrShowAndFollowsOwnership) {
    // Row 0 is hidden and owned, row 1 hidden and not owned, row 2 showing and owned. The
    // lower-case y must count as hidden too.
    auto view = DocSet({"ID", "Hidden", "Owner"}, {{"1", "y", "yes"}, {"2", "Y", "no"}, {"3", "N", "yes"}});
    // The item is returned by value, since some calls below pass a menu that lives only until the
    // end of the expression. An id that is not in the menu gives a default item.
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
    // Both rows are hidden, so the command shows them, in the plural for more than one row.
    EXPECT_EQ(find(ContextMenu(kList, view.get(), {0, 1}, false), kHideList).text, "Show Lists");
    auto three = ContextMenu(kList, view.get(), {0, 1, 2}, false);
    // One list still showing is enough to turn the command into Hide for the whole selection.
    EXPECT_EQ(find(three, kHideList).text, "Hide Lists");
    // Row 1 alone has Delete disabled; among owned lists it does not disable it.
    EXPECT_TRUE(find(three, kDeleteCommand).enabled);
    EXPECT_FALSE(find(three, kPropertiesCommand).enabled);
    auto none = ContextMenu(kList, view.get(), {}, false);
    // With nothing selected only the show-hidden switch is enabled, as it acts on the view and not
    // on rows.
    for (const auto& i : none) EXPECT_EQ(i.enabled, i.id == kShowHiddenLists) << i.text;
    // Row 1 has Owner no: the history rebuild is off, while a new model and the properties stay
    // available.
    auto models = ContextMenu(kModel, view.get(), {1}, false);
    EXPECT_TRUE(find(models, kNewModel).enabled);
    EXPECT_FALSE(find(models, kRebuildModelHistory).enabled);
    EXPECT_TRUE(find(models, kPropertiesCommand).enabled);
    // Filters get no context menu, even with a row selected.
    EXPECT_TRUE(ContextMenu(kFilter, view.get(), {0}, false).empty());
}

TEST(DocManager, TheThreeDeleteWordings) {
    // The second title is empty, so the question names the kind instead of showing empty quotes.
    auto lists = DocSet({"ID", "List Title"}, {{"1", "Watch"}, {"2", ""}});
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {0}), "Are you sure you want to delete 'Watch'?");
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {1}), "Are you sure you want to delete the selected list?");
    EXPECT_EQ(DeleteQuestion(kList, lists.get(), {0, 1}), "Are you sure you want to delete the selected lists?");
    // Models keep their title under Title, lists under List Title, so the kind also chooses the
    // column to read.
    auto models = DocSet({"ID", "Title"}, {{"4", "Momentum"}});
    EXPECT_EQ(DeleteQuestion(kModel, models.get(), {0}), "Are you sure you want to delete 'Momentum'?");
    // The plural follows the number of rows passed: row 0 given twice counts as two.
    EXPECT_EQ(DeleteQuestion(kAttachment, models.get(), {0, 0}),
              "Are you sure you want to delete the selected attachments?");
}

TEST(DocManager, RebuildRequestBytesKeepAHostileTitleInsideItsStrings) {
    // The caption is escaped once, for JSON: a double quote gets one backslash, a backslash is
    // doubled, and an apostrophe stays. The mail text is escaped as an SQL string first and then
    // for JSON, so one backslash becomes four, a double quote gets three backslashes before it and
    // an apostrophe two. In the other order, reading the JSON back would not give a valid SQL
    // string. The comparison is by byte, so tabs and CR LF line ends count as well.
    const std::string text = ModelRebuildRequest("A \"b\" 'c' \\d", 70001, 20211213);
    EXPECT_EQ(text,
              "{\r\n\t\"iproc\": [\r\n\t\t{\r\n\t\t\t\"name\": \"wp_filter_model_execute_history\",\r\n"
              "\t\t\t\"caption\": \"Updating Model A \\\"b\\\" 'c' \\\\d\",\r\n"
              "\t\t\t\"server\": \"data\",\r\n\t\t\t\"params\": [\"70001,20211213\"]\r\n\t\t},\r\n"
              "\t\t{\r\n\t\t\t\"name\": \"wp_send_mail\",\r\n\t\t\t\"caption\": \"Sending Email\",\r\n"
              "\t\t\t\"server\": \"data\",\r\n"
              "\t\t\t\t\"params\": [\"NULL,'Filter Model Update Complete','Completed updating of "
              "A \\\\\\\"b\\\\\\\" \\\\'c\\\\' \\\\\\\\d'\"]\r\n\t\t}\r\n\t]\r\n}");
    // An empty title leaves the caption without a name, but the mail text falls back to the word
    // Model.
    const std::string empty = ModelRebuildRequest("", 4, 20211213);
    EXPECT_NE(empty.find("\"Updating Model \""), std::string::npos);
    EXPECT_NE(empty.find("Completed updating of Model'"), std::string::npos);
}

TEST(DocManager, CommandsSendTheirCallsWithThirtyTwoBitIds) {
    FakeListServer fake;
    // List calls get an instance table in which instance 2 is in use with 7 symbols; document
    // calls get a plain result row.
    fake.answer = [](const std::string& call) -> std::string {
        if (call.rfind("work_list", 0) == 0) return InstanceTable({{2, 7}});
        return ReplySet({"result"}, {{"1"}});
    };
    auto view = DocSet({"ID", "List Title", "List Name", "Rights", "Owner"},
                    {{"70000", "Big", "big", "Shared", "no"}, {"12", "Watch", "watch", "Private", "yes"}});
    CDocCommands c;
    // Rows are deleted in the order given, so id 12 goes before 70000. Row 5 does not exist: it
    // sends no call and is left out of the rows returned.
    EXPECT_EQ(c.Delete(kList, *view, {1, 0, 5}), (std::vector<int>{1, 0}));
    EXPECT_EQ(c.Hide(*view, {0}), 1);
    EXPECT_TRUE(c.ClearSymbols(*view, 1));
    c.DeleteReport(70003);
    EXPECT_EQ(fake.calls, (Calls{"doc_delete('LIST',12)", "doc_delete('LIST',70000)", "doc_hide('LIST',70000)",
                                 "list_clear_detail('LIST',12)", "doc_delete('REPORT',70003)"}));
    EXPECT_EQ(DocViewCall(kFilter, 0, true), "doc_view('FILTER',0,'Y')");

    fake.calls.clear();
    // The next instance number is static and carries over from test to test, so it is set here to
    // make the call texts predictable.
    CISList::s_nextInstanceId = 2;
    CISList active;
    // Two lists merged match no stored list: the result gets a title of its own, list id 0 and the
    // modified mark.
    EXPECT_EQ(c.LoadLists(active, *view, {1, 0}), 2);
    EXPECT_EQ(active.m_title, "Merge List");
    EXPECT_EQ(active.m_listId, 0);
    EXPECT_TRUE(active.m_modified);
    EXPECT_EQ(fake.calls.back(), "work_list_load(3, 70000, 0)");  // 2 is taken
    // With -1 the list holds no instance when it goes out of scope.
    active.m_instanceId = -1;
}

TEST(DocManager, SetTreeRootsFollowTheReply) {
    // Set 1 occurs as a list set and as a model set and must appear under both. The type matches
    // in any case, and the unknown type of set 9 sets none of the flags.
    auto reply = DocSet({"set_id", "set_desc", "doc_type"}, {{"1", "My Lists", "list"}, {"2", "Sector", "LIST"},
                                                          {"1", "Models", "model"}, {"9", "x", "other"}});
    const SET_TREE t = ReadDocSets(reply.get());
    EXPECT_EQ(t.lists.size(), 2u);
    // This tells a reply apart from no reply at all, which the null set below stands for.
    EXPECT_TRUE(t.replied);
    EXPECT_FALSE(t.hasFilters || t.hasReports || t.hasOther);
    EXPECT_EQ(t.models.size(), 1u);
    EXPECT_FALSE(ReadDocSets(nullptr).replied);
}

// A server for filter runs: filters load (but filter 3), runs answer, and
// the instance table is empty until the results are combined, so scratch
// instances are numbered from 2; then it holds the result's count. A copy
// or extraction answers its own instance with `listCount`.
struct FilterServer {
    explicit FilterServer(int resultCount, bool copyAnswers = true) {
        // The two arguments are copied into the function, as it is called long after the
        // constructor has returned. The combined flag is reached through this, so the struct has
        // to stay where it was built.
        fake.answer = [=, this](const std::string& call) -> std::string {
            // This test must come before the prefix test below, which would also match filter 3
            // and let it load.
            if (call == "work_filter_load(3)") return "";
            if (call.rfind("work_filter", 0) == 0) return ReplySet({"filter_desc"}, {{"x"}});
            if (call.rfind("work_list_merge", 0) == 0 || call.rfind("work_list_common", 0) == 0) combined = true;
            // An empty text stands for a call that got no answer.
            if (call.rfind("work_list_copy", 0) == 0 && !copyAnswers) return "";
            if (call.rfind("work_list_copy", 0) == 0 || call.rfind("work_list_extract", 0) == 0)
                return InstanceTable({{std::atoi(call.c_str() + call.find('(') + 1), 30}});
            // An instance listed in the table is not handed out again, so listing 2 and 3 too
            // early would shift the numbers in the expected calls.
            if (call == "work_list_clear(0)" && !combined) return InstanceTable({});
            return InstanceTable({{2, resultCount}, {3, 9}, {20, 40}});
        };
        CISList::s_nextInstanceId = 2;
    }
    // The calls but the instance-table reads and releases.
    Calls Sent() const {
        // What is dropped here is bookkeeping; the resets are counted separately by the tests that
        // need them.
        Calls out;
        for (const auto& c : fake.calls)
            if (c != "work_list_clear(0)" && c.rfind("work_list_reset", 0) != 0) out.push_back(c);
        return out;
    }
    FakeListServer fake;
    bool combined = false;
};

TEST(DocManager, SeveralFiltersCombineThroughInstancesOfTheirOwn) {
    auto view = DocSet({"ID", "Filter Title"}, {{"1", "Highs"}, {"70001", "Dividend"}, {"3", "Broken"}});
    struct Case {
        int option;
        const char* combine;
        std::string title;
    } cases[] = {{kMergeFilters, "work_list_merge(2,3)", "Merged Filter Results"},
                 {kPassAllFilters, "work_list_common(2,3)", "Multiple Filter Results"}};
    for (const auto& c : cases) {
        // With 7 as the result, filter 1 writes into instance 2 and filter 70001 into 3. The two
        // are combined into 2 at once, before the next filter is loaded. Each run reads instance
        // 20, the active list, and not the result of the filter before it.
        FilterServer server(7);
        CISList active;
        active.m_instanceId = 20;
        const FILTER_RUN run = RunFilters(active, *view, {0, 1, 2}, c.option);
        EXPECT_TRUE(run.changed);
        EXPECT_EQ(run.message, "7 Stocks passed the filter");
        // filter 3 did not load: it is not run
        EXPECT_EQ(server.Sent(), (Calls{"work_filter_load(1)", "work_filter_execute(NULL,'N',20,2,'N')",
                                        "work_filter_load(70001)", "work_filter_execute(NULL,'N',20,3,'N')",
                                        c.combine, "work_filter_load(3)"}))
            << c.title;
        // the scratch instance is released, the result handed over
        EXPECT_EQ(server.fake.Count("work_list_reset(3)"), 1);
        // Instance 2 now belongs to the active list; a reset would empty the list the user sees.
        EXPECT_EQ(server.fake.Count("work_list_reset(2)"), 0);
        EXPECT_EQ(active.m_instanceId, 2);
        EXPECT_EQ(active.m_title, c.title);
        EXPECT_EQ(active.m_count, 7);
        EXPECT_TRUE(active.m_modified);
        active.m_instanceId = -1;
    }
    // One filter leaves nothing to combine, so the table stays empty and the 1 given here is never
    // reported. A result that is not in the table counts as 0, written in the plural.
    FilterServer one(1);
    CISList active;
    active.m_instanceId = 20;
    EXPECT_EQ(RunFilters(active, *view, {0}, kMergeFilters).message, "0 Stocks passed the filter");
    active.m_instanceId = -1;
}

TEST(DocManager, ExtractingFiltersTakesTheirResultsOutOfACopy) {
    auto view = DocSet({"ID"}, {{"1"}, {"2"}});
    // The number extracted is the size of the combined results, read from the table; the number
    // remaining, 30, comes from the answer to the extraction. An empty result still replaces the
    // list and gets a wording of its own, and 1 takes the singular. In the last case the copy gets
    // no answer.
    struct Case {
        int resultCount;
        bool copyAnswers;
        std::string message;
    } cases[] = {{0, true, "No stocks extracted from list"},
                 {1, true, "1 Stock extracted from list, 30 remaining"},
                 {6, true, "6 Stocks extracted from list, 30 remaining"},
                 {6, false, ""}};
    for (const auto& c : cases) {
        FilterServer server(c.resultCount, c.copyAnswers);
        CISList active;
        active.m_instanceId = 20;
        active.m_title = "Watch";
        const FILTER_RUN run = RunFilters(active, *view, {0, 1}, kExtractFilters);
        EXPECT_EQ(run.message, c.message);
        EXPECT_EQ(run.changed, c.copyAnswers);
        // Instances 2 and 3 hold the filter results, so the copy goes to 4. The results are taken
        // out of this copy and not out of 20, so a failed step leaves the active list with its
        // instance and title.
        EXPECT_EQ(server.fake.Count("work_list_copy(4,20)"), 1);
        EXPECT_EQ(server.fake.Count("work_list_extract(4,2)"), c.copyAnswers ? 1 : 0);
        if (c.copyAnswers) {
            EXPECT_EQ(active.m_instanceId, 4);
            EXPECT_EQ(active.m_count, 30);
            // The shortened list is no longer the one called Watch, so the title is cleared.
            EXPECT_EQ(active.m_title, "");
            EXPECT_TRUE(active.m_modified);
        } else {
            EXPECT_EQ(active.m_instanceId, 20);
            EXPECT_EQ(active.m_title, "Watch");
        }
        // the result list lets its instance go
        EXPECT_EQ(server.fake.Count("work_list_reset(2)"), 1);
        active.m_instanceId = -1;
    }
}

TEST(DocManager, FilterPropertiesAreStoredOnlyWhenChangedAndWritable) {
    auto reply = DocSet({"filter_user_name", "filter_user_desc", "access_id", "filter_type", "write_access"},
                     {{"HIGHS", "New highs", "1", "Sell", "1"}});
    FILTER_PROPERTIES p;
    ASSERT_TRUE(ReadFilterProperties(reply.get(), &p));
    EXPECT_EQ(p.name, "HIGHS");
    EXPECT_EQ(p.access, 1);
    EXPECT_TRUE(p.sell);
    EXPECT_FALSE(p.readOnly);
    // Without a write_access column the filter counts as read-only, so nothing is stored unless
    // the server says it may be.
    auto noWrite = DocSet({"filter_user_name", "filter_type"}, {{"x", "buy"}});
    FILTER_PROPERTIES q;
    ASSERT_TRUE(ReadFilterProperties(noWrite.get(), &q));
    EXPECT_TRUE(q.readOnly);
    EXPECT_FALSE(q.sell);
    EXPECT_FALSE(ReadFilterProperties(nullptr, &q));
    // Name and description compare without case. A change of name, access or type is enough by
    // itself, but on a read-only filter no change counts, as the last row shows with its new name.
    struct Case {
        std::string name, description;
        int access;
        bool sell, readOnly, changed;
    } cases[] = {{"highs", "NEW HIGHS", 1, true, false, false},  // case only
                 {"HIGHS2", "New highs", 1, true, false, true},
                 {"HIGHS", "New highs", 3, true, false, true},
                 {"HIGHS", "New highs", 1, false, false, true},
                 {"HIGHS2", "New highs", 1, true, true, false}};
    for (const auto& c : cases) {
        // Both sides start from the properties read above, so they differ only in the fields the
        // case names.
        FILTER_PROPERTIES before = p;
        before.readOnly = c.readOnly;
        FILTER_PROPERTIES after = before;
        after.name = c.name;
        after.description = c.description;
        after.access = c.access;
        after.sell = c.sell;
        EXPECT_EQ(FilterPropertiesChanged(before, after), c.changed) << c.name << c.access;
    }
}

TEST(DocManager, ModelRowsAndTheRebuildStart) {
    // The second row ends after three cells and has an empty Title, so the rebuild takes its title
    // from Name.
    auto view = DocSet({"ID", "Title", "Name", "Cycle", "Type", "Rights", "Stop Loss %"},
                    {{"80001", "Swing", "SWING", "Weekly", "short", "Shared D&E", "7.5"}, {"5", "", "MINE"}});
    MODEL_DOCUMENT m;
    ASSERT_TRUE(ReadModelRow(*view, 0, &m));
    EXPECT_EQ(m.id, 80001);
    EXPECT_EQ(m.cycle, "Weekly");
    EXPECT_EQ(m.rights, "Shared D&E");
    EXPECT_FLOAT_EQ(m.stopLoss, 7.5f);
    // Row 2 is past the end, and the set below has no ID column: either way there is no model to
    // read.
    EXPECT_FALSE(ReadModelRow(*view, 2, &m));
    auto noId = DocSet({"Title"}, {{"x"}});
    EXPECT_FALSE(ReadModelRow(*noId, 0, &m));
    std::string title;
    std::int32_t id = 0;
    RebuildTitleAndId(*view, 1, &title, &id);
    EXPECT_EQ(title, "MINE");
    EXPECT_EQ(id, 5);
    EXPECT_EQ(FiveYearsBack(20261213), 20211213);
    // 2019 has no 29 February, so the day falls back to the 28th. 1 March stays 1 March even when
    // the earlier year is a leap year, which counting days could get wrong.
    EXPECT_EQ(FiveYearsBack(20240229), 20190228);
    EXPECT_EQ(FiveYearsBack(20290301), 20240301);
}

std::string ReadAll(const std::string& path) {
    // Binary mode gives the bytes as they were written. A file that cannot be opened reads as an
    // empty text.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(DocManager, AttachmentsStayInTheirFolderAndReplaceNothing) {
    // The extension decides, in any case, after the last part of the title is taken at a slash or
    // backslash: ..\evil.exe is judged as evil.exe. Scripts, desktop files, web pages and programs
    // are kept but not opened. A last part without an extension is skipped, and so is a title
    // ending in a slash, whose last part is empty.
    struct Case {
        const char* title;
        AttachmentAction action;
    } cases[] = {{"Notes.txt", AttachmentAction::Open},     {"REPORT.PDF", AttachmentAction::Open},
                 {"Momentum.CHM", AttachmentAction::ChartMacro}, {"run.sh", AttachmentAction::Keep},
                 {"app.desktop", AttachmentAction::Keep},    {"page.html", AttachmentAction::Keep},
                 {"README", AttachmentAction::Skip},         {"../../x", AttachmentAction::Skip},
                 {"..\\evil.exe", AttachmentAction::Keep},    {"a/b.txt/", AttachmentAction::Skip}};
    for (const auto& c : cases) EXPECT_EQ(AttachmentActionOf(c.title), c.action) << c.title;

    pvtest::TempDir dir;
    // Neither of the two folder levels is made by the test, so the first write has to create both.
    const std::string folder = dir / "docs/Kestro";
    EXPECT_EQ(WriteNewAttachment(folder, "Notes.txt", "one"), folder + "/Notes.txt");
    // A name already in use gets a number before its extension, and the first file keeps its text.
    EXPECT_EQ(WriteNewAttachment(folder, "Notes.txt", "two"), folder + "/Notes (2).txt");
    EXPECT_EQ(ReadAll(folder + "/Notes.txt"), "one");
    EXPECT_EQ(ReadAll(folder + "/Notes (2).txt"), "two");
    // a path in the title keeps only its last part, inside the folder
    EXPECT_EQ(WriteNewAttachment(folder, "../../../etc/passwd.txt", "x"), folder + "/passwd.txt");
    EXPECT_EQ(WriteNewAttachment(folder, "..\\..\\boot.ini", "x"), folder + "/boot.ini");
    // Two dots name a folder and not a file, so nothing is written and the path returned is empty.
    EXPECT_EQ(WriteNewAttachment(folder, "..", "x"), "");
    // a title of the server's text is named as the system spells it
    EXPECT_EQ(WriteNewAttachment(folder, "R\xE9sum\xE9.txt", "x"), folder + "/R\xC3\xA9sum\xC3\xA9.txt");
    // a link in the folder is not followed
    ASSERT_EQ(::symlink((dir / "outside.txt").c_str(), (folder + "/link.txt").c_str()), 0);
    // The link points to a file that does not exist. A check that followed it would find the name
    // free, and the write would then create outside.txt beyond the folder. The link itself has to
    // count as a name in use.
    EXPECT_EQ(WriteNewAttachment(folder, "link.txt", "x"), folder + "/link (2).txt");
    struct stat st {};
    // stat fails only while the link's target has not been created.
    EXPECT_NE(::stat((dir / "outside.txt").c_str(), &st), 0);
    // a folder that cannot be written: nothing, and no error left behind
    ASSERT_EQ(::chmod(folder.c_str(), 0500), 0);
    // Mode 0500 does not stop a superuser from writing, so the check runs only where the folder
    // really refuses. The mode is set back afterwards, because files cannot be removed from a
    // folder without write permission.
    if (::access(folder.c_str(), W_OK) != 0) {
        EXPECT_EQ(WriteNewAttachment(folder, "More.txt", "x"), "");
    }
    ::chmod(folder.c_str(), 0700);
}

}  // namespace
