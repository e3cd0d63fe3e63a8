// The work-list handle: instance numbers, loading, browsing, saving, copies
// and hand-over, against a scripted server.
#include <gtest/gtest.h>

#include "lists/ISList.h"
#include "lists/ListHistory.h"
#include "platform/base/Prompt.h"
#include "tests/lists/support/FakeListServer.h"

namespace {

using pv::test::FakeListServer;
using pv::test::InstanceTable;
using pv::test::ReplySet;
using Calls = std::vector<std::string>;

// Records each message and answers OK at once, so a refusal can be checked by its text and no test
// waits for a user.
struct ISListPrompt : pv::Prompt {
    std::vector<std::string> shown;
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return pv::IDOK;
    }
};

// Every test gets its own scripted server and prompt. A test sets fake.answer to choose the
// replies and reads fake.calls to see the exact text sent, so most expectations here pin the wire
// format as well as the handle's state.
struct ISListTest : ::testing::Test {
    FakeListServer fake;
    ISListPrompt prompt;
    pv::Prompt* previousPrompt = nullptr;
    void SetUp() override {
        // The counter is static and outlives each handle. Without this reset the numbers expected
        // below would depend on which tests ran earlier.
        CISList::s_nextInstanceId = 2;
        previousPrompt = pv::SetPrompt(&prompt);
    }
    // The prompt is a member of the fixture and dies with it, so the global pointer has to be put
    // back before that.
    void TearDown() override { pv::SetPrompt(previousPrompt); }
};

TEST_F(ISListTest, AllocationSkipsListedNumbersAndNeverGoesBack) {
    struct Case {
        std::vector<std::vector<int>> table;  // the session's instances
        // The search starts at the counter, here 2, and takes the first number the server doesn't
        // list. With 1, 2 and 3 listed it passes 2 and 3 and gives 4; with 2 and 5 listed it stops
        // at the gap, 3; with 1 and 3 listed, 2 itself is free.
        int expected;
    } cases[] = {{{}, 2}, {{{1, 0}, {2, 0}, {3, 0}}, 4}, {{{2, 0}, {5, 0}}, 3}, {{{1, 0}, {3, 0}}, 2}};
    for (const auto& c : cases) {
        CISList::s_nextInstanceId = 2;
        fake.answer = [&](const std::string&) { return c.table.empty() ? std::string() : InstanceTable(c.table); };
        CISList list;
        EXPECT_EQ(list.AllocateInstanceId(), c.expected);
        EXPECT_EQ(CISList::s_nextInstanceId, c.expected + 1);
        // -1 stands for "no instance". A handle that still holds a number while logged on sends a
        // reset when it is destroyed, so tests that set numbers by hand take them away again.
        list.m_instanceId = -1;
    }
    // A later allocation never returns a number below the previous one + 1,
    // even when the server lists none.
    fake.answer = [](const std::string&) { return std::string(); };
    fake.calls.clear();
    CISList::s_nextInstanceId = 7;
    CISList a;
    EXPECT_EQ(a.AllocateInstanceId(), 7);
    EXPECT_EQ(a.AllocateInstanceId(), 8);
    // Each allocation asks the server anew through work_list_clear(0), whose reply is the table of
    // listed instances. The second call gives 8 from the static counter alone, as the reply is
    // empty both times.
    EXPECT_EQ(fake.calls, (Calls{"work_list_clear(0)", "work_list_clear(0)"}));
}

TEST_F(ISListTest, ResetTakesTheMinimumOrEmptiesTheInstance) {
    fake.answer = [](const std::string&) { return std::string(); };
    CISList fresh;
    fresh.m_title = "Old";
    fresh.m_listId = 12;
    fresh.Reset(3);
    // A handle without an instance allocates one first and then takes the larger of that number
    // and the argument: allocation yields 2, the minimum is 3, so 3 wins.
    EXPECT_EQ(fresh.m_instanceId, 3);  // allocation gave 2
    EXPECT_EQ(fresh.m_listId, 0);
    EXPECT_TRUE(fresh.m_title.empty());
    fake.calls.clear();
    CISList held;
    held.m_instanceId = 9;
    held.m_count = 40;
    held.Reset(3);
    // A handle that already has an instance keeps its number and ignores the minimum. Only the
    // contents go, through one clear call for that instance.
    EXPECT_EQ(held.m_instanceId, 9);
    EXPECT_EQ(held.m_count, 0);
    EXPECT_EQ(fake.calls, (Calls{"work_list_clear(9)"}));
    // With the logon flag off, destroying a handle sends nothing, so both handles can keep their
    // numbers here.
    fake.server.m_loggedOn = 0;  // nothing released at the end
}

TEST_F(ISListTest, LoadReadsItsOwnRowAndThePositionRules) {
    // Captured by reference below, so assigning a new value changes the next reply without a new
    // script.
    int itemIndex = 1;
    fake.answer = [&](const std::string& call) {
        // The empty reply to the allocation query makes the handle take number 2, which matches
        // the second row below.
        if (call == "work_list_clear(0)") return std::string();
        // The first row belongs to instance 3 and differs in every value. Code that read row 0
        // instead of searching for its own instance_id would get a count of 99.
        return ReplySet({"instance_id", "security_count", "item_index", "list_name", "list_desc", "list_type_id",
                      "access_id", "stop_loss_pct", "sort_by", "ascending"},
                     {{"3", "99", "0", "other", "Other", "2", "2", "0", "alpha", "y"},
                      {"2", "25", std::to_string(itemIndex), "tech", "Tech Leaders", "4", "1", "8", "group", "n"}});
    };
    CISList list;
    ASSERT_TRUE(list.Load(14, true));
    EXPECT_EQ(fake.calls.back(), "work_list_load(2, 14, 1)");
    EXPECT_EQ(list.m_count, 25);
    // item_index counts from 1 and the position from 0, but after Load an index of 1 means
    // browsing hasn't started, hence -1 and not 0. An index of 5 gives 4 further down.
    EXPECT_EQ(list.m_position, -1);  // item_index 1
    EXPECT_EQ(list.m_name, "tech");
    EXPECT_EQ(list.m_title, "Tech Leaders");
    EXPECT_EQ(list.m_listType, 4);
    EXPECT_EQ(list.m_access, 1);
    EXPECT_EQ(list.m_stopLossPct, 8);
    // Sorting by group is mode 8, whatever the direction flag says.
    EXPECT_EQ(list.m_sortMode, 8);
    EXPECT_EQ(list.m_listId, 14);
    itemIndex = 5;
    ASSERT_TRUE(list.Load(14, true));
    EXPECT_EQ(list.m_position, 4);
    // Merging a list: the position goes, the binding becomes -1.
    ASSERT_TRUE(list.Load(15, false));
    EXPECT_EQ(fake.calls.back(), "work_list_load(2, 15, 0)");
    // The reply still carries item_index 5, so the -1 comes from the merge itself and not from the
    // row.
    EXPECT_EQ(list.m_position, -1);
    EXPECT_EQ(list.m_listId, -1);
    // By name: item_index 1 gives position 0; the name is escaped.
    itemIndex = 1;
    ASSERT_TRUE(list.LoadByName("O'Neil", true));
    // The name is turned into an id inside the server call. The handle doesn't take over that id,
    // so it stays unbound and the binding remains -1.
    EXPECT_EQ(fake.calls.back(), "work_list_load(2,fn_get_list_id('O\\'Neil'), 1)");
    // The same index of 1 that Load turns into -1 counts as the first row here.
    EXPECT_EQ(list.m_position, 0);
    EXPECT_EQ(list.m_listId, -1);
    ASSERT_TRUE(list.LoadChanges("Tech", "ADDITIONS", false));
    EXPECT_EQ(fake.calls.back(), "work_list_load_changes(2,fn_get_list_id('Tech'),0,'ADDITIONS',NULL,NULL)");
    // A failed reply: FALSE, the count kept.
    fake.answer = [](const std::string&) { return std::string(); };
    list.m_count = 7;
    EXPECT_FALSE(list.Load(14, false));
    EXPECT_EQ(list.m_count, 7);
    // Reload depends on the list id, which the merge and the loads by name left at -1.
    EXPECT_FALSE(list.Reload());  // not bound
    list.m_instanceId = -1;
}

// The third argument of SortModeOf is the mode to keep when the word is empty or unknown, as for
// "volume". Case doesn't matter in the sort word or the direction flag.
TEST_F(ISListTest, SortModesFromReplyWords) {
    struct {
        const char* by;
        const char* up;
        int expected;
    } cases[] = {{"alpha", "Y", 1}, {"alpha", "n", 2}, {"price", "n", 3}, {"price", "y", 6},
                 {"percent_change", "n", 4}, {"percent_change", "y", 5}, {"change", "N", 6},
                 {"change", "y", 7}, {"GROUP", "y", 8}, {"size", "n", 9}, {"", "y", 6}, {"volume", "y", 6}};
    for (const auto& c : cases) EXPECT_EQ(CISList::SortModeOf(c.by, c.up, 6), c.expected) << c.by << c.up;
    EXPECT_EQ(CISList::ParseListDate("2026-11-30 10:00:00"), 20261130);
    // The parts are read from fixed columns: the month columns hold "1-", which gives 1, and the
    // day columns hold "xx", which gives 0. The result is 2026 * 10000 + 1 * 100 + 0.
    EXPECT_EQ(CISList::ParseListDate("2026-1-5xx"), 20260100 + 0);
    EXPECT_EQ(CISList::ParseListDate("20261130"), 20261130);
    // Text too short to hold a month and a day gives 0, not a partial date.
    EXPECT_EQ(CISList::ParseListDate("2026"), 0);
    EXPECT_EQ(CISList::AccessOfRights("Shared D&E"), 4);
    EXPECT_EQ(CISList::AccessOfRights("read_only"), 2);
    EXPECT_EQ(CISList::AccessOfRights("Private"), 0);
}

TEST_F(ISListTest, NextWrapsAndPrevStopsAtTheFirst) {
    fake.answer = [](const std::string& call) {
        if (call.find("view_security_info") == 0) return ReplySet({"Ticker", "security_id"}, {{"ZEL", "17"}});
        return std::string();
    };
    CISList list;
    list.m_instanceId = 4;
    list.m_count = 5;
    // Both starts must end at row 0 through the same FIRST request: 4 is the last of five rows and
    // wraps, -1 means browsing hasn't begun.
    for (int start : {4, -1}) {
        list.m_position = start;
        int id = 0;
        EXPECT_EQ(list.Next(&id), "ZEL");
        EXPECT_EQ(id, 17);
        EXPECT_EQ(list.m_position, 0);
        // The move and the lookup travel in one call: the inner function moves the server's cursor
        // and yields an id, which the '#' prefix marks as an id for the outer one.
        EXPECT_EQ(fake.calls.back(), "view_security_info(CONCAT('#',fn_get_security_id_from_worklist(4,'FIRST')),NULL,0)");
    }
    // The id output is optional; a null pointer still moves the position.
    list.Next(nullptr);
    EXPECT_EQ(list.m_position, 1);
    EXPECT_EQ(fake.calls.back(), "view_security_info(CONCAT('#',fn_get_security_id_from_worklist(4,'NEXT')),NULL,0)");
    list.m_position = 0;
    list.Prev(nullptr);
    EXPECT_EQ(list.m_position, 0);
    // Peek: nothing moves, nothing is kept.
    list.m_current.reset();
    int id = -1;
    EXPECT_EQ(list.Peek(&id), "ZEL");
    EXPECT_EQ(fake.calls.back(), "view_security_info(CONCAT('#',fn_get_security_id_from_worklist(4,'PEEK')),NULL,0)");
    EXPECT_EQ(list.m_current, nullptr);
    // A failed move: empty symbol, id -1, the cached reply freed.
    fake.answer = [](const std::string&) { return std::string(); };
    list.Current(&id);
    // The output is overwritten on failure too, so a caller can't mistake the id of an earlier row
    // for the current one.
    EXPECT_EQ(id, -1);
    EXPECT_EQ(list.m_current, nullptr);
    fake.server.m_loggedOn = 0;
}

// Merge can fill a new instance, so it allocates 2 and then reads the count of 30 from that
// instance's row. Extract and Common work on contents already there, so without an instance they
// return false before any call is sent.
TEST_F(ISListTest, MergeAllocatesExtractDoesNot) {
    fake.answer = [](const std::string& call) {
        if (call == "work_list_clear(0)") return std::string();
        return InstanceTable({{2, 30}});
    };
    CISList merged;
    EXPECT_TRUE(merged.Merge(5, 0));
    EXPECT_EQ(merged.m_instanceId, 2);
    EXPECT_EQ(merged.m_count, 30);
    EXPECT_EQ(fake.calls.back(), "work_list_merge(2,5)");
    CISList none;
    fake.calls.clear();
    EXPECT_FALSE(none.Extract(5, 0));
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_FALSE(none.Common(5));
    fake.server.m_loggedOn = 0;
}

TEST_F(ISListTest, DeletingAtTheFirstRowRestartsBrowsing) {
    fake.answer = [](const std::string&) { return InstanceTable({{6, 3}}); };
    CISList list;
    list.m_instanceId = 6;
    list.m_count = 4;
    list.m_position = 0;
    ASSERT_TRUE(list.DeleteSymbol("IBM", false));
    EXPECT_EQ(fake.calls.back(), "work_list_delete(6,'~','IBM')");
    // From -1 the next step forward asks for FIRST again, so the row that moved up into the
    // deleted row's place isn't skipped. The count of 3 comes from the reply, not from subtracting
    // one.
    EXPECT_EQ(list.m_position, -1);
    EXPECT_EQ(list.m_count, 3);
    EXPECT_TRUE(list.m_modified);
    fake.server.m_loggedOn = 0;
}

TEST_F(ISListTest, DeletingManySymbolsBatchesAndShowsProgress) {
    // work_list_clear(0) is answered with the instance table, and every other call with a one-row
    // reply that counts as success.
    fake.answer = [](const std::string& call) { return call == "work_list_clear(0)" ? InstanceTable({{6, 0}}) : ReplySet({"n"}, {{"1"}}); };
    std::vector<std::string> progress;
    // The three callbacks are start with text and range, step with a position, and end. They are
    // static and capture the local vector by reference, so they must be cleared before this test
    // returns.
    CISList::SetStatusProgress({[&](const std::string& t, int range) { progress.push_back(t + " " + std::to_string(range)); },
                                [&](int pos) { progress.push_back(std::to_string(pos)); },
                                [&]() { progress.push_back("end"); }});
    std::vector<std::string> symbols;
    for (int i = 0; i < 105; ++i) symbols.push_back("S" + std::to_string(i));
    // A second S3 makes 106 entries; the call removes the duplicate from the caller's own vector
    // and leaves 105.
    symbols.push_back("S3");
    CISList list;
    list.m_instanceId = 6;
    ASSERT_TRUE(list.DeleteSymbols(&symbols));
    EXPECT_EQ(symbols.size(), 105u);
    // Six calls for 105 symbols fit an even batch size of 18 to 20; another size changes this
    // number. The batch call has spaces after its commas, unlike the call for a single symbol, so
    // the prefix matches only batches.
    EXPECT_EQ(fake.Count("work_list_delete(6, '~', '"), 6);
    EXPECT_EQ(fake.calls[0].substr(0, 35), "work_list_delete(6, '~', 'S0~S1~S2~");
    EXPECT_EQ(progress.front(), "Clearing Symbols 105");
    // The last step reaches the full range of 105 even though the last batch may be smaller than
    // the rest.
    EXPECT_EQ(progress[progress.size() - 2], "105");
    EXPECT_EQ(progress.back(), "end");
    CISList::SetStatusProgress({});
    // Not connected: FALSE and nothing sent.
    fake.calls.clear();
    fake.server.m_connected = 0;
    EXPECT_FALSE(list.DeleteSymbols(&symbols));
    EXPECT_TRUE(fake.calls.empty());
    list.m_instanceId = -1;
}

TEST_F(ISListTest, SaveOnlyBoundListsTheUserMayWrite) {
    fake.server.m_logonId = 1000001;
    fake.answer = [](const std::string&) { return ReplySet({"result"}, {{"1"}}); };
    CISList list;
    list.m_instanceId = 3;
    EXPECT_FALSE(list.Save());  // unbound
    list.m_listId = 14;
    list.m_editable = false;
    list.m_access = CISList::kAccessReadOnly;
    EXPECT_FALSE(list.Save());
    EXPECT_TRUE(fake.calls.empty());
    // Either being editable or having a sufficient access right allows a save: m_editable is still
    // false here, yet shared access lets the call through.
    list.m_access = CISList::kAccessShared;
    list.m_name = "it's";
    list.m_title = "Tech";
    list.m_listSetId = 1;
    list.m_listType = 2;
    EXPECT_TRUE(list.Save());
    EXPECT_EQ(fake.calls.back(), "work_list_save(3, 14, 'it\\'s', 'Tech', 1, 2)");
    // A refusal shows the server's text.
    fake.answer = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(list.Save());
    // The exact comparison also shows that the unbound and the read-only attempts above returned
    // false without any message.
    EXPECT_EQ(prompt.shown, (std::vector<std::string>{"refused by the test"}));
    fake.server.m_loggedOn = 0;
    list.m_instanceId = -1;
}

TEST_F(ISListTest, AssignmentCopiesTheReplyAndHandOverKeepsTheInstance) {
    fake.answer = [](const std::string&) { return ReplySet({"Ticker", "security_id"}, {{"ZEL", "17"}}); };
    CISList a;
    a.m_instanceId = 5;
    a.Current(nullptr);
    ASSERT_NE(a.m_current, nullptr);
    CISList b;
    b.m_instanceId = 6;
    b.m_modified = true;
    // Assignment must drop the old reply of the target; otherwise it would show a row of instance
    // 5 under number 6.
    a = b;  // b has no cached reply
    EXPECT_EQ(a.m_current, nullptr);
    EXPECT_EQ(a.m_instanceId, 6);
    EXPECT_TRUE(a.m_modified);
    b.Current(nullptr);
    a = b;
    ASSERT_NE(a.m_current, nullptr);
    // Each handle owns its own copy of the reply, so destroying or moving one can't affect the row
    // cached in the other.
    EXPECT_NE(a.m_current.get(), b.m_current.get());
    EXPECT_EQ(a.m_current->GetField(0, "Ticker"), "ZEL");
    // Hand-over: the giver's destruction sends nothing.
    fake.calls.clear();
    {
        CISList giver;
        giver.m_instanceId = 8;
        // The number moves to the receiver and the giver is left with nothing to release. The
        // receiver's former number, 6, isn't reset either, and b still holds it.
        giver.HandOver(&a);
    }
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(a.m_instanceId, 8);
    // Without it, the first handle destroyed resets the instance.
    {
        CISList copy;
        // Plain assignment duplicates the number without sharing ownership. The copy's end resets
        // instance 8 on the server while a still refers to it, which is why a lasting transfer
        // goes through HandOver.
        copy = a;
    }
    EXPECT_EQ(fake.calls, (Calls{"work_list_reset(8)"}));
    a.m_instanceId = -1;
    b.m_instanceId = -1;
    // Not logged on: the number stays and nothing is sent.
    fake.calls.clear();
    fake.server.m_loggedOn = 0;
    CISList offline;
    offline.m_instanceId = 4;
    offline.ReleaseInstance();
    EXPECT_EQ(offline.m_instanceId, 4);
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ISListTest, InstanceAndPropertyRows) {
    fake.server.m_logonId = 1000001;
    // Serves the table of list types, through which the property row's type name "sector" becomes
    // 7; the match ignores case.
    fake.answer = [](const std::string&) {
        return ReplySet({"list_type_name", "list_type_id"}, {{"Basket", "2"}, {"Sector", "7"}});
    };
    std::string text = ReplySet({"instance_id", "owner_id", "list_id", "list_desc", "list_name", "security_count",
                              "item_index", "send_to", "audit_changes", "last_date", "list_set_id"},
                             {{"9", "1", "1", "x", "x", "1", "1", "n", "n", "", "1"},
                              {"3", std::to_string(1000001 + 65536), "14", "Tech", "tech", "25", "6", "Y", "n",
                               "20261130", "2"}});
    std::unique_ptr<CResultSet> set(CKestroServer::ParseResultSetText(&text, 0));
    ASSERT_NE(set, nullptr);
    CISList list;
    list.m_instanceId = 3;
    // Row -1 means "find the row of my own instance", here the second one. SetFromPropertyRow
    // below is given its row directly.
    list.SetFromInstanceRow(set.get(), -1);
    EXPECT_EQ(list.m_listId, 14);
    EXPECT_EQ(list.m_title, "Tech");
    EXPECT_EQ(list.m_count, 25);
    EXPECT_EQ(list.m_position, 5);
    // Owner 1065537 and logon 1000001 both leave 16961 in the low 16 bits, so they count as the
    // same user.
    EXPECT_TRUE(list.m_editable);  // same user number in the low 16 bits
    EXPECT_TRUE(list.m_sendTo);
    EXPECT_FALSE(list.m_history);
    EXPECT_EQ(list.m_lastDate, 20261130);
    EXPECT_EQ(list.m_listSetId, 2);
    EXPECT_EQ(list.m_listType, 1);  // no type column
    std::string props = ReplySet({"List Title", "List Name", "Rights", "List Type", "Owner", "Static", "sticky",
                               "Color Value", "Last Date"},
                              {{"Sectors", "sec", "PUBLIC", "sector", "no", "Y", "y", "255", "2026-11-30 10:00:00"}});
    std::unique_ptr<CResultSet> row(CKestroServer::ParseResultSetText(&props, 0));
    list.SetFromPropertyRow(row.get(), 0);
    EXPECT_EQ(list.m_title, "Sectors");
    EXPECT_EQ(list.m_access, 3);
    EXPECT_EQ(list.m_listType, 7);
    // The instance row had set this to true, so the "no" in the Owner column must actively
    // overwrite it.
    EXPECT_FALSE(list.m_editable);
    EXPECT_TRUE(list.m_static);
    EXPECT_TRUE(list.m_sticky);
    EXPECT_EQ(list.m_color, 255);
    EXPECT_EQ(list.m_lastDate, 20261130);
    EXPECT_EQ(list.m_listSetId, 2);  // no "List Set" column: kept
    // The count from an instance table: a position beyond it becomes 0.
    list.m_position = 30;
    list.UpdateFromInstanceTable(set.get());
    EXPECT_EQ(list.m_count, 25);
    EXPECT_EQ(list.m_position, 0);
    list.m_instanceId = 77;  // no own row: the count becomes 0
    list.UpdateFromInstanceTable(set.get());
    EXPECT_EQ(list.m_count, 0);
    fake.server.m_loggedOn = 0;
}

TEST_F(ISListTest, HistoryStepsAndSkipsDerivedLists) {
    // The history holds copies of handles with invented numbers; logged off, they can be dropped
    // without any call.
    fake.server.m_loggedOn = 0;  // nothing released
    CListHistory history;
    CISList active;
    EXPECT_EQ(history.GetEntry(false), nullptr);
    EXPECT_EQ(history.Back(active), nullptr);
    // Builds one plain list, one find result and one quick-filter list. The last two are derived
    // lists, which GetEntry(false) passes over.
    for (int i = 1; i <= 3; ++i) {
        active.m_instanceId = i;
        active.m_isFindResult = i == 2;
        active.m_quickFilterButton = i == 3 ? 4 : 0;
        history.Push(active);
    }
    EXPECT_EQ(history.Count(), 3);
    EXPECT_FALSE(history.CanGoForward());
    EXPECT_TRUE(history.CanGoBack());
    // The newest plain list at or before the position: entry 0.
    EXPECT_EQ(history.GetEntry(false)->m_instanceId, 1);
    // Looking up the plain entry only reads; the position stays at the newest entry.
    EXPECT_EQ(history.Position(), 2);
    EXPECT_EQ(history.Back(active)->m_instanceId, 2);
    EXPECT_EQ(history.Back(active)->m_instanceId, 1);
    // At the first entry Back returns null and leaves the position at 0, so callers must check the
    // pointer before copying from it.
    EXPECT_EQ(history.Back(active), nullptr);
    EXPECT_EQ(history.Position(), 0);
    EXPECT_TRUE(history.CanGoForward());
    EXPECT_EQ(history.Forward(active)->m_instanceId, 2);
    // A push drops the entries after the position.
    active.m_instanceId = 9;
    active.m_isFindResult = false;
    active.m_quickFilterButton = 0;
    history.Push(active);
    // The position was 1, so the push drops entry 2 and puts instance 9 in its place: the count
    // stays 3.
    EXPECT_EQ(history.Count(), 3);
    EXPECT_EQ(history.Entry(2)->m_instanceId, 9);
    EXPECT_EQ(history.GetEntry(true)->m_instanceId, 9);
}

TEST_F(ISListTest, HistoryKeepsWhatWasDoneToAVersionWhenSteppingAway) {
    fake.server.m_loggedOn = 0; // nothing released
    CListHistory history;
    CISList active;
    active.m_instanceId = 2;
    active.m_count = 25;
    history.Push(active);
    active.m_instanceId = 3;
    active.m_count = 24;
    active.m_modified = true;
    history.Push(active);
    // Back to the first version; symbols are typed into it in place.
    active = *history.Back(active);
    EXPECT_FALSE(active.m_modified);
    active.m_count = 31;
    active.m_modified = true;
    active.m_position = 4;
    // Forward and back again: the first version comes back as it was left.
    active = *history.Forward(active);
    EXPECT_EQ(active.m_count, 24);
    active = *history.Back(active);
    EXPECT_EQ(active.m_instanceId, 2);
    EXPECT_EQ(active.m_count, 31);
    EXPECT_TRUE(active.m_modified);
    EXPECT_EQ(active.m_position, 4);
    // An active list of another instance (replaced without a new entry)
    // leaves the entry as it is.
    active.m_instanceId = 8;
    active.m_count = 1;
    // The instance numbers differ, 8 against 2, so nothing is stored and entry 0 keeps 31 instead
    // of 1.
    history.Forward(active);
    EXPECT_EQ(history.Entry(0)->m_count, 31);
    for (int i = 0; i < history.Count(); ++i)
        history.Entry(i)->m_instanceId = -1;
    active.m_instanceId = -1;
}

TEST_F(ISListTest, HistoryKeepsInstancesStillInUse) {
    fake.answer = [](const std::string&) { return ReplySet({"r"}, {{"1"}}); };
    CListHistory history;
    CISList active;
    active.m_instanceId = 2;
    history.Push(active);
    active.m_instanceId = 3;
    history.Push(active);
    active.m_instanceId = 4;
    history.Push(active);
    history.Back(active);
    history.Back(active);
    active = *history.Entry(0);  // back to the first version
    active.m_instanceId = 3;     // ... whose instance the dropped entry 1 also holds
    history.Push(active);        // drops entries 1 and 2
    // Entry 1 holds instance 3, which the pushed list uses, so only instance 4 is released. The
    // exact comparison also catches a stray reset from a temporary copy of a handle.
    EXPECT_EQ(fake.calls, (Calls{"work_list_reset(4)"}));
    // Clearing keeps the active list's instance.
    fake.calls.clear();
    history.Clear(active);
    // Entry 1 shares instance 3 with the active list and is dropped silently; only entry 0's
    // instance is released.
    EXPECT_EQ(fake.calls, (Calls{"work_list_reset(2)"}));
    EXPECT_EQ(history.Count(), 0);
    EXPECT_EQ(history.Position(), -1);
    active.m_instanceId = -1;
}

TEST_F(ISListTest, HistoryReleasesAnInstanceOfTwoDroppedEntriesOnce) {
    fake.answer = [](const std::string&) { return ReplySet({"r"}, {{"1"}}); };
    CListHistory history;
    CISList active;
    // Two versions in a row may share one server instance, so entries 1 and 2 both hold 5.
    for (int instance : {2, 5, 5}) {
        active.m_instanceId = instance;
        history.Push(active);
    }
    history.Back(active);
    history.Back(active);
    active.m_instanceId = 7;
    history.Push(active);  // drops both entries of instance 5
    // Releasing goes by distinct instance number, not by entry; otherwise the second dropped entry
    // would reset instance 5 again.
    EXPECT_EQ(fake.calls, (Calls{"work_list_reset(5)"}));
    fake.calls.clear();
    history.Clear(active);
    EXPECT_EQ(fake.calls, (Calls{"work_list_reset(2)"}));
    active.m_instanceId = -1;
}

}  // namespace
