// The list browser's core: page arithmetic of the row cache, a list that
// shrinks while shown, selection, symbol entry, history buttons, the
// commands' call texts and new versions, and clipboard text in and out.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "lists/ListBrowser.h"
#include "platform/base/Prompt.h"
#include "tests/lists/support/BrowserHarness.h"
#include "tests/lists/support/FakeListServer.h"

namespace {

using pv::test::FakeListServer;
using pv::test::ReplySet;
using pv::test::RecordingPrompt;
using pv::test::RecordingView;
using pv::test::TestHost;
using Calls = std::vector<std::string>;

// Work-list instances kept in the test: the instance table, pages, adds,
// copies and a few commands, as the server answers them.
struct MiniServer {
    // Symbols by instance number, in row order. Indexing with a new number creates the instance,
    // so the tests use count() to see whether one exists.
    std::map<int, std::vector<std::string>> lists;
    // One-based row last set for an instance; Table() reports 0 for an instance that has none.
    std::map<int, int> cursor;
    int viewLimit = -1;  // rows a page may return at most (-1: all)

    // One row per instance in ascending number order, with its symbol count and cursor. An empty
    // instance still gets a row with count 0; with no instances at all the reply is an empty
    // string.
    std::string Table() const {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [id, symbols] : lists) {
            const auto c = cursor.find(id);
            rows.push_back({std::to_string(id), std::to_string(symbols.size()),
                            std::to_string(c == cursor.end() ? 0 : c->second)});
        }
        return rows.empty() ? std::string() : ReplySet({"instance_id", "security_count", "item_index"}, rows);
    }
    // Quoted arguments and function names yield nothing, because the character after '(' or ',' is
    // then not a digit or '-'. So "work_list_add(2,'~','ZEL')" gives {2} and "work_list_copy(3,2)"
    // gives {3, 2}. Answer() relies on this order of the numbers.
    static std::vector<int> Numbers(const std::string& call) {
        // Each number that stands right after '(' or ',' (and an optional blank).
        std::vector<int> out;
        for (size_t i = 0; i < call.size(); ++i) {
            if (call[i] != '(' && call[i] != ',') continue;
            size_t j = i + 1;
            if (j < call.size() && call[j] == ' ') ++j;
            if (j < call.size() && (std::isdigit(static_cast<unsigned char>(call[j])) || call[j] == '-'))
                out.push_back(std::atoi(call.c_str() + j));
        }
        return out;
    }
    std::string Answer(const std::string& call) {
        const auto n = Numbers(call);
        // Instance 0 stands for no list: the call changes nothing and only fetches the table. Any
        // other number empties that instance, creating it if need be.
        if (call.rfind("work_list_clear(", 0) == 0) {
            if (n[0] != 0) lists[n[0]].clear();
            return Table();
        }
        if (call.rfind("work_list_view(", 0) == 0) {
            const auto& symbols = lists[n[0]];
            std::vector<std::vector<std::string>> rows;
            // The third number is a row count, not a last row, and 0 asks for the whole list.
            // viewLimit then cuts the page, so a test can make the server answer with fewer rows
            // than exist.
            int count = n[2] == 0 ? static_cast<int>(symbols.size()) : n[2];
            if (viewLimit >= 0) count = std::min(count, viewLimit);
            // The security ID is 100 plus the row, so row 3 answers with 103. A start past the end
            // gives no rows and so an empty reply.
            for (int i = n[1]; i < n[1] + count && i < static_cast<int>(symbols.size()); ++i)
                rows.push_back({symbols[static_cast<size_t>(i)], "Company " + symbols[static_cast<size_t>(i)],
                                std::to_string(100 + i)});
            return rows.empty() ? std::string() : ReplySet({"Ticker", "Company Name", "Security ID"}, rows);
        }
        if (call.rfind("work_list_add(", 0) == 0) {
            // The call ends in a quote and a bracket, so the search starts at the last character
            // of the text and walks back to its opening quote. For "work_list_add(2,'~','ZEL')",
            // 26 characters long, it starts at 23, finds 20, and the text length is 26 - 20 - 3 =
            // 3.
            const size_t open = call.rfind('\'', call.size() - 3);
            std::string text = call.substr(open + 1, call.size() - open - 3);
            size_t start = 0;
            while (start <= text.size()) {
                const size_t end = text.find('~', start);
                const std::string s = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
                // BAD plays the symbol the server refuses. The reply is empty, and symbols that
                // stood before it in the same call have already been added.
                if (s == "BAD") return std::string();
                auto& v = lists[n[0]];
                // Empty pieces and symbols already in the list are skipped without an error, so a
                // pasted repeat does not raise the count.
                if (!s.empty() && std::find(v.begin(), v.end(), s) == v.end()) v.push_back(s);
                if (end == std::string::npos) break;
                start = end + 1;
            }
            return Table();
        }
        // The target comes first and the source second: "work_list_copy(3,2)" fills 3 from 2.
        if (call.rfind("work_list_copy(", 0) == 0) {
            lists[n[0]] = lists[n[1]];
            return Table();
        }
        if (call.rfind("work_list_set_index(", 0) == 0) {
            // Turns a security ID into a one-based index: 103 is row 3 and is stored as 4. When
            // the symbol form is sent, Numbers() finds just the instance, and the index becomes 1.
            cursor[n[0]] = n.size() > 1 ? n[1] - 99 : 1;
            return Table();
        }
        if (call.rfind("work_list_quick_filter(", 0) == 0) {
            // The reference stays good while lists[n[1]] may insert the source, since a std::map
            // does not move its elements. Button 1 passes symbols that begin with Z; every other
            // button leaves the target empty.
            auto& v = lists[n[0]];
            v.clear();
            for (const auto& s : lists[n[1]])
                if (n[2] == 1 && s[0] == 'Z') v.push_back(s);
            return Table();
        }
        if (call.rfind("view_quick_filter_buttons(", 0) == 0)
            return ReplySet({"button_no", "button_desc"}, {{"1", "Three Letters"}, {"2", "None"}});
        if (call.rfind("view_quick_sort_buttons(", 0) == 0)
            return ReplySet({"sort_config_id", "sort_config_desc"}, {{"1", "Alphabetical"}, {"3", "Price"}});
        if (call.rfind("work_list_reset(", 0) == 0) {
            // Erasing, rather than emptying, lets a test see through count() that an instance was
            // released.
            lists.erase(n[0]);
            return ReplySet({"r"}, {{"1"}});
        }
        // Commands not handled above get a one-row reply and change nothing here. Thus
        // work_list_delete and work_list_quick_sort can be checked by their call text, but not by
        // the list that results.
        return ReplySet({"r"}, {{"1"}});
    }
};

// Joins the browser to a recording host, view and prompt and to a scripted server. The tests check
// both the exact call texts in fake.calls and the state left in host.active and view.
struct ListBrowserTest : ::testing::Test {
    FakeListServer fake;
    MiniServer mini;
    RecordingPrompt prompt;
    pv::Prompt* previousPrompt = nullptr;
    RecordingView view;
    TestHost host;
    // Must stay below host and view, because members are built in order of declaration and the
    // browser's constructor takes both.
    CListBrowser browser{host, view};
    void SetUp() override {
        // The counter is static and would carry over from one test to the next, while the expected
        // calls name exact instance numbers.
        CISList::s_nextInstanceId = 2;
        previousPrompt = pv::SetPrompt(&prompt);
        // Tests that need special replies replace this function and hand the remaining calls on to
        // mini.Answer().
        fake.answer = [this](const std::string& call) { return mini.Answer(call); };
        host.browser = &browser;
    }
    void TearDown() override {
        // The prompt is a member of the fixture, so the global pointer has to be put back before
        // the fixture is destroyed.
        pv::SetPrompt(previousPrompt);
        fake.server.m_loggedOn = 0;
    }
    // The active list as instance 2 with `count` symbols S0, S1, ...
    void ShowList(int count) {
        // The symbols go straight into the fake server without a call. A count of 0 still creates
        // instance 2, as an empty list.
        auto& v = mini.lists[2];
        for (int i = 0; i < count; ++i) v.push_back("S" + std::to_string(i));
        // Number 2 is taken by the shown list, so the first new version made by a command is 3,
        // the next 4.
        CISList::s_nextInstanceId = 3;
        host.active.m_instanceId = 2;
        host.active.m_count = count;
        host.active.m_title = "Test List";
        // Gives the history its first entry, the one that Back returns to after a command has made
        // a new version.
        host.history.Push(host.active);
        browser.Refresh(false);
        // Forgets the calls made while setting up, so that fake.calls[0] is the first call of the
        // test itself.
        fake.calls.clear();
    }
};

// The call's last number counts rows from the first one not yet cached. A missing row is loaded
// together with the rows before it, so the cache stays one unbroken run from row 0.
TEST_F(ListBrowserTest, PagesAreOneScreenPlusOneAndAtLeast25) {
    ShowList(1000);
    EXPECT_EQ(view.itemCount, 1000);
    EXPECT_EQ(view.title, "Test List");
    EXPECT_EQ(browser.RowsLoaded(), 0);
    browser.OnCacheHint(0);
    EXPECT_EQ(fake.calls, (Calls{"work_list_view(2,0,25)"}));
    view.perPage = 30;
    // A screen of 30 plus one row, from row 20, reaches row 50. Rows 0 to 24 are cached, so the
    // call starts at 25 and asks for 26.
    browser.OnCacheHint(20);  // rows 25 to 50
    EXPECT_EQ(fake.calls.back(), "work_list_view(2,25,26)");
    browser.OnCacheHint(0);  // cached: no call
    EXPECT_EQ(fake.calls.size(), 2u);
    // Row 500 loads everything above it in one call.
    view.perPage = 10;
    // 51 rows are cached. One screen plus one would be 11, so the minimum of 25 applies: rows 500
    // to 524 are wanted, and 525 - 51 = 474.
    EXPECT_EQ(browser.GetRowSymbol(500), "S500");
    EXPECT_EQ(fake.calls.back(), "work_list_view(2,51,474)");
    EXPECT_EQ(browser.GetRowCompany(500), "Company S500");
    EXPECT_EQ(browser.GetRowSecurityId(499), 599);
    // Never beyond the count.
    EXPECT_EQ(browser.GetRowSymbol(990), "S990");
    // A full page from row 990 would end at 1015; the count of 1000 cuts it to 1000 - 525 = 475
    // rows.
    EXPECT_EQ(fake.calls.back(), "work_list_view(2,525,475)");
    EXPECT_EQ(browser.RowsLoaded(), 1000);
    // Row 1000 equals the count and lies outside the list, so it reads as empty and costs no call.
    EXPECT_EQ(browser.GetRowSymbol(1000), "");
    EXPECT_EQ(fake.calls.size(), 4u);
}

// A page that comes back short makes the browser read the instance table again. If the count there
// differs, the cache is dropped and the view gets the new count; if it is the same, the rows that
// came are kept.
TEST_F(ListBrowserTest, AListThatShrankWhileShownIsRefreshed) {
    ShowList(100);
    browser.OnCacheHint(0);
    mini.lists[2].resize(30);  // another window cut the list down
    EXPECT_EQ(browser.GetRowSymbol(60), "");
    // Row 60 needs rows 25 to 84, so 60 are asked for, but the cut list has just 5 of them left.
    // The third call reads the table, which now says 30.
    EXPECT_EQ(fake.calls, (Calls{"work_list_view(2,0,25)", "work_list_view(2,25,60)", "work_list_clear(0)"}));
    EXPECT_EQ(browser.RowCount(), 30);
    EXPECT_EQ(view.itemCount, 30);
    EXPECT_EQ(browser.RowsLoaded(), 0);
    EXPECT_EQ(browser.GetRowSymbol(29), "S29");
    // A short page whose count did not change keeps what came.
    mini.viewLimit = 3;
    browser.Refresh(false);
    EXPECT_EQ(browser.GetRowSymbol(1), "S1");
    EXPECT_EQ(browser.GetRowSymbol(5), "");  // asked, empty
    // Row 1 plus a page of 25 makes 26 rows asked for. The server sent 3, and the remaining 23 are
    // held as blank rows, so they count as loaded.
    EXPECT_EQ(browser.RowsLoaded(), 26);
}

TEST_F(ListBrowserTest, AHostileCountIsBoundedAndCostsOnlyTheRowsThatCame) {
    ShowList(3);
    // The largest int, as a count that cannot be true. Refresh() has to limit it before any row is
    // asked for.
    host.active.m_count = 2147483647;
    browser.Refresh(false);
    EXPECT_EQ(browser.RowCount(), CListBrowser::kMaxRows);
    EXPECT_EQ(browser.GetRowSymbol(CListBrowser::kMaxRows - 1), "");
    // The last allowed row needs everything from row 0, so the size of this request equals
    // kMaxRows. The server answers with its 3 rows, and the short page leads to the count being
    // read again.
    EXPECT_EQ(fake.calls[0], "work_list_view(2,0,1000000)");
    EXPECT_EQ(browser.GetRowSymbol(2), "S2");  // what came is kept
    EXPECT_EQ(host.active.m_count, 3);        // the count was read again
}

TEST_F(ListBrowserTest, SelectingAndOpeningRows) {
    ShowList(40);
    // The symbol is compared without regard to case and has to match the one in that row. An empty
    // symbol, as further down, selects by row number alone.
    browser.SelectItem("s7", 7);
    EXPECT_EQ(view.selected, (std::vector<int>{7}));
    browser.SelectItem("S9", 7);  // another symbol there: nothing selected
    EXPECT_TRUE(view.selected.empty());
    browser.SelectItem("", 39);
    EXPECT_EQ(view.selected, (std::vector<int>{39}));
    fake.calls.clear();
    browser.OnOpenRow(3);
    EXPECT_EQ(host.opened, (std::vector<std::string>{"S3#103"}));
    // The server is told the security ID of row 3, 100 + 3, while the host's position is the
    // zero-based row itself.
    EXPECT_EQ(fake.calls.back(), "work_list_set_index(2,103)");
    EXPECT_EQ(host.active.m_position, 3);
    // Without a security id the index is set by symbol.
    mini.lists[2][5] = "NOID";
    browser.Refresh(false);
    // Each page now holds a single row with a blank security ID, so row 0 is NOID and the call has
    // to fall back to the symbol.
    fake.answer = [this](const std::string& call) {
        if (call.rfind("work_list_view", 0) == 0) return ReplySet({"Ticker", "Company Name", "Security ID"}, {{"NOID", "", ""}});
        return mini.Answer(call);
    };
    browser.OnClickRow(0);
    EXPECT_EQ(fake.calls.back(), "work_list_set_index(2,fn_get_security_id('NOID'))");
}

TEST_F(ListBrowserTest, ASymbolDroppedOnTheBarJoinsTheListAsItsLastRow) {
    ShowList(3);
    EXPECT_TRUE(browser.AddDroppedSymbol("ZEL"));
    // The symbol is added to instance 2 itself, not to a copy, so a drop makes no new version.
    EXPECT_EQ(fake.calls.front(), "work_list_add(2,'~','ZEL')");
    EXPECT_EQ(browser.RowCount(), 4);
    EXPECT_EQ(view.itemCount, 4);
    EXPECT_EQ(browser.GetRowSymbol(3), "ZEL");
    EXPECT_EQ(view.selected, (std::vector<int>{3}));
    EXPECT_TRUE(host.active.m_modified);
    // Text that is no symbol is not sent; one the server refuses adds nothing.
    fake.calls.clear();
    // In turn: empty, with a blank, with quotes and brackets, and 16 characters long, one more
    // than a symbol may have. The quote matters most, since the text is placed inside a quoted
    // argument.
    for (const char* text : {"", "two words", "X'); drop", "ABCDEFGHIJKLMNOP"}) EXPECT_FALSE(browser.AddDroppedSymbol(text));
    EXPECT_TRUE(fake.calls.empty());
    // This one passes the symbol rule and is sent, but the empty reply must leave the count and
    // the view as they were.
    EXPECT_FALSE(browser.AddDroppedSymbol("BAD"));
    EXPECT_EQ(browser.RowCount(), 4);
    EXPECT_EQ(view.itemCount, 4);
    // While a symbol is typed into the entry row, a drop waits for nothing.
    browser.StartSymbolEntry();
    fake.calls.clear();
    // The entry row stands after the last real row, where a dropped symbol would go. The drop is
    // turned down at once and is not kept for later.
    EXPECT_FALSE(browser.AddDroppedSymbol("QQQ"));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ListBrowserTest, ASymbolDroppedOnAnEmptyListRefreshesTheBar) {
    ShowList(0);
    EXPECT_TRUE(browser.AddDroppedSymbol("ZEL"));
    EXPECT_EQ(browser.RowCount(), 1);
    EXPECT_EQ(browser.GetRowSymbol(0), "ZEL");
    EXPECT_EQ(view.selected, (std::vector<int>{0}));
    EXPECT_FALSE(browser.IsAddingSymbols());  // no entry rows follow a drop
    EXPECT_EQ(view.posts, 0);
}

// Each entry that is not cancelled ends with a post to the view asking for the next one. The
// recording view only counts the posts, so the test calls StartSymbolEntry() itself each time.
TEST_F(ListBrowserTest, TypingSymbolsIntoAnEmptyList) {
    ShowList(0);
    browser.StartSymbolEntry();
    // The view shows one row more than the list has while an entry is open: the list is empty, yet
    // the control needs row 0 to edit.
    EXPECT_EQ(view.itemCount, 1);
    EXPECT_TRUE(browser.CanEditRow(0));
    EXPECT_EQ(view.edited, (std::vector<int>{0}));
    browser.EndSymbolEntry("ZEL", false);
    EXPECT_EQ(fake.calls.back(), "work_list_add(2,'~','ZEL')");
    EXPECT_EQ(browser.RowCount(), 1);
    EXPECT_TRUE(host.active.m_modified);
    EXPECT_TRUE(browser.IsAddingSymbols());
    EXPECT_EQ(view.posts, 1);
    browser.StartSymbolEntry();
    // ZEL is now row 0 and the entry row has moved to row 1; rows that hold a symbol cannot be
    // edited.
    EXPECT_FALSE(browser.CanEditRow(0));
    // The hint must not store a blank row for the entry, or row 1 would not read as QQQ after the
    // add.
    browser.OnCacheHint(0);  // the control asks for the entry row too
    browser.EndSymbolEntry("QQQ", false);
    EXPECT_EQ(browser.RowCount(), 2);
    EXPECT_EQ(browser.GetRowSymbol(1), "QQQ");
    EXPECT_EQ(view.posts, 2);
    // A refused symbol adds nothing and removes the entry row.
    browser.StartSymbolEntry();
    browser.EndSymbolEntry("BAD", false);
    EXPECT_EQ(browser.RowCount(), 2);
    EXPECT_EQ(view.itemCount, 2);
    // A refusal still posts for the next entry, so typing can go on; only the cancelled entry
    // below ends it and leaves the posts at 3.
    EXPECT_EQ(view.posts, 3);
    browser.StartSymbolEntry();
    browser.EndSymbolEntry("", true);
    EXPECT_FALSE(browser.IsAddingSymbols());
    EXPECT_EQ(view.itemCount, 2);
    EXPECT_EQ(view.posts, 3);
}

TEST_F(ListBrowserTest, QuickFilterMakesAVersionAndBackReturns) {
    ShowList(30);
    mini.lists[2][4] = "ZEL";
    browser.QuickFilter(1);
    // The first call, at index 0, finds the new instance's number. This one names target 3, source
    // 2 and button 1.
    EXPECT_EQ(fake.calls[1], "work_list_quick_filter(3,2,1)");
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(host.active.m_count, 1);
    EXPECT_EQ(host.active.m_description, "Three Letters");
    EXPECT_EQ(host.active.m_quickFilterButton, 1);
    EXPECT_EQ(view.title, "Three Letters");
    EXPECT_EQ(host.history.Count(), 2);
    EXPECT_TRUE(view.back);
    // A second quick filter starts from the last plain list, not from the
    // filtered one.
    browser.QuickFilter(1);
    EXPECT_EQ(fake.calls.back().rfind("work_list_", 0), 0u);
    // The target is the next number, 4, but the source is again 2, although instance 3 is active
    // by now.
    EXPECT_EQ(fake.Count("work_list_quick_filter(4,2,1)"), 1);
    // Nothing passes: the active list stays.
    const int before = host.active.m_instanceId;
    // The fake passes nothing for button 2, so instance 5 is made and comes out empty.
    browser.QuickFilter(2);
    EXPECT_EQ(prompt.shown.back(), "None Passed");
    EXPECT_EQ(host.active.m_instanceId, before);
    EXPECT_EQ(mini.lists.count(5), 0u);  // the scratch instance was released
    // Back twice: the plain list again.
    browser.OnHistoryBack();
    // The two filters left 4 and 3 above the plain list, so the first step shows 3 and the second
    // 2. The failed filter added no history entry.
    browser.OnHistoryBack();
    EXPECT_EQ(host.active.m_instanceId, 2);
    EXPECT_EQ(view.itemCount, 30);
    EXPECT_FALSE(view.back);
    EXPECT_TRUE(view.forward);
    browser.OnHistoryForward();
    EXPECT_EQ(host.active.m_instanceId, 3);
}

TEST_F(ListBrowserTest, SearchPatternsAndStepping) {
    ShowList(10);
    // The fake reads these on each search, so clearing them later turns the same call into one
    // without hits.
    std::vector<std::string> hitRows = {"3", "7"};
    fake.answer = [&](const std::string& call) {
        const bool filter = call.rfind("work_list_filter(", 0) == 0;
        // The form that ends in NULL lists the hits with their one-based rows. The form that ends
        // in a number writes the hits to that instance, which is the last number in the call.
        if (filter && call.size() > 7 && call.compare(call.size() - 7, 7, ", NULL)") == 0) {
            std::vector<std::vector<std::string>> rows;
            for (const auto& r : hitRows) rows.push_back({"S" + r, r});
            return rows.empty() ? std::string() : ReplySet({"Ticker", "sort_order"}, rows);
        }
        if (filter) {
            mini.lists[MiniServer::Numbers(call).back()] = {"S2", "S6"};
            return mini.Table();
        }
        return mini.Answer(call);
    };
    // Text without '%' is wrapped in it to match anywhere. Hits at sort_order 3 and 7 select the
    // zero-based rows 2 and 6, and the same text asked again steps through the hits already held.
    browser.FindText("S", 0, false);
    EXPECT_EQ(fake.calls[1], "work_list_filter(2, '%S%', NULL)");
    EXPECT_EQ(fake.calls[2], "work_list_filter(2,'%S%',3)");
    EXPECT_EQ(view.selected, (std::vector<int>{2}));  // sort_order 3
    EXPECT_EQ(host.active.m_instanceId, 2);
    const size_t calls = fake.calls.size();
    browser.FindText("S", 0, false);  // Next: no server call
    EXPECT_EQ(view.selected, (std::vector<int>{6}));
    browser.FindText("S", 0, false);  // at the last hit: nothing
    EXPECT_EQ(view.selected, (std::vector<int>{6}));
    EXPECT_EQ(fake.calls.size(), calls);
    // With '%' the text goes as it stands; the flag makes the hits a list.
    browser.FindText("S%1", 0, true);
    EXPECT_EQ(fake.Count("work_list_filter(2, 'S%1', NULL)"), 1);
    EXPECT_TRUE(browser.m_findAsList);
    EXPECT_TRUE(host.active.m_isFindResult);
    EXPECT_EQ(host.active.m_description, "find - S%1");
    // The hits are now the active list, S2 and S6, so the first hit is row 0 instead of row 2.
    EXPECT_EQ(view.selected, (std::vector<int>{0}));
    hitRows.clear();
    browser.FindText("none", 0, false);
    EXPECT_EQ(prompt.shown.back(), "Text not found");
}

TEST_F(ListBrowserTest, RemoveClearAndReset) {
    ShowList(5);
    browser.Remove(1);
    // Deleting goes by symbol, so the row has to be loaded first; the page of 25 is cut to the 5
    // rows there are. The deletion is then made in copy 3, which leaves instance 2 for Back.
    EXPECT_EQ(fake.calls[0], "work_list_view(2,0,5)");
    EXPECT_EQ(fake.calls[1], "work_list_clear(0)");  // the new instance's number
    EXPECT_EQ(fake.calls[2], "work_list_copy(3,2)");
    EXPECT_EQ(fake.calls[3], "work_list_delete(3, '~', 'S1')");
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(host.active.m_title, "Test List");
    EXPECT_TRUE(host.active.m_modified);
    browser.Remove(-1);  // no row: nothing
    host.saveAnswer = false;
    browser.ResetList();  // refused: the list stays
    EXPECT_EQ(host.active.m_title, "Test List");
    host.saveAnswer = true;
    browser.ResetList();
    EXPECT_EQ(host.active.m_title, "");
    EXPECT_EQ(host.active.m_count, 0);
    // A reset empties the list and its title but keeps the instance number.
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(view.itemCount, 0);
}

TEST_F(ListBrowserTest, ClipboardTextInAndOut) {
    ShowList(3);
    EXPECT_EQ(browser.CopyText(), "S0\tCompany S0\r\nS1\tCompany S1\r\nS2\tCompany S2\r\n");
    fake.calls.clear();
    // Quotes are stripped, and commas, semicolons and line ends separate. A~B is turned away
    // because '~' separates the symbols in the call. S0 is sent though the list has it; the server
    // skips it, so the count is 3 + 3 = 6.
    browser.Paste("'AAA',\"BBB\";CCC\r\nbad symbol\nTOOLONGSYMBOL12345\nS0\nA~B");
    EXPECT_EQ(fake.calls[0], "work_list_add(2, '~', 'AAA~BBB~CCC~S0')");
    EXPECT_EQ(host.active.m_count, 6);
    EXPECT_EQ(view.itemCount, 6);
    ASSERT_EQ(prompt.shown.size(), 1u);
    EXPECT_EQ(prompt.shown[0], "3 entries are not valid symbols and were skipped:\nbad symbol\nTOOLONGSYMBOL12345\nA~B");
    browser.Paste(" ,;\n");
    EXPECT_EQ(prompt.shown.back(), "No symbols found");
    // Not connected: nothing changes.
    fake.server.m_connected = 0;
    browser.Paste("DDD");
    EXPECT_EQ(host.active.m_count, 6);
}

TEST_F(ListBrowserTest, PasteSymbolListMakesANewActiveList) {
    ShowList(3);
    PasteSymbolList(host, true, "X1\nX2\nX1\nX3");
    EXPECT_EQ(host.active.m_instanceId, 3);
    EXPECT_EQ(host.active.m_count, 3);
    EXPECT_TRUE(host.active.m_modified);
    // Finds a number, empties that instance, then adds. The second X1 is dropped before sending,
    // unlike in a paste into the open list, where symbols already listed are left to the server.
    EXPECT_EQ(fake.calls, (Calls{"work_list_clear(0)", "work_list_clear(3)", "work_list_add(3, '~', 'X1~X2~X3')"}));
    EXPECT_EQ(mini.lists.count(3), 1u);  // kept by the active list
    // Cancelled save question or no text: nothing happens.
    host.saveAnswer = false;
    PasteSymbolList(host, true, "Y1");
    host.saveAnswer = true;
    PasteSymbolList(host, false, "");
    EXPECT_EQ(host.active.m_instanceId, 3);
}

TEST_F(ListBrowserTest, ImportAndExportFiles) {
    const auto dir = std::filesystem::path(PV_BINARY_DIR) / "test-scratch" / "lists" / "ListBrowserFiles";
    std::filesystem::create_directories(dir);
    const auto in = dir / "tech picks.lst";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // it is imported.
    std::ofstream(in) << "IBM\r\nMSFT\r\nIBM\r\nbad~one\r\n";
    ShowList(2);
    browser.ImportFile(in.string());
    EXPECT_EQ(host.active.m_title, "tech picks");
    EXPECT_EQ(host.active.m_count, 2);
    EXPECT_EQ(fake.Count("work_list_add(3, '~', 'IBM~MSFT')"), 1);
    // The file's line that fails the symbol rule is told once, with the file's name.
    EXPECT_EQ(prompt.shown.back(), pv::SymbolFileMessage(in.string(), {1, false}));
    browser.ImportFile((dir / "missing.lst").string());
    EXPECT_EQ(prompt.shown.back(), "Unable to load stock list " + (dir / "missing.lst").string());
    EXPECT_EQ(host.active.m_instanceId, 3);
    const auto out = dir / "out";
    // A file left by an earlier run would let the check below pass without any export. The name
    // given has no extension, and the export adds ".LST".
    std::filesystem::remove(dir / "out.LST");
    browser.ExportFile(out.string());
    EXPECT_TRUE(std::filesystem::exists(dir / "out.LST"));
}

TEST_F(ListBrowserTest, MenuRepliesAndConditions) {
    ShowList(4);
    fake.answer = [this](const std::string& call) {
        // Rows 0 and 1 differ in the case of the category but share one submenu. Row 2 has no
        // array ID and gets no menu entry, yet it keeps its index, so the last row's command is
        // kConditionFirst + 3.
        if (call == "lookup('Data Array')")
            return ReplySet({"category", "data_array_id", "data_array_desc", "range_preset_name", "range_1_param",
                          "range_1_operator", "range_2_param", "range_2_operator", "default_sort_order"},
                         {{"Price", "7", "Close", "Above 10", "10", ">", "", "<", "desc"},
                          {"price", "7", "Close", "10 to 20", "10", ">", "20", "<", "asc"},
                          {"Volume", "", "Broken", "x", "", "", "", "", ""},
                          {"Volume", "9", "Volume", "Big", "1000000", ">=", "", "", "desc"}});
        if (call.rfind("data_array_list", 0) == 0) return mini.Table();
        return mini.Answer(call);
    };
    browser.m_checkedSort = 3;
    const auto menu = browser.BuildPopupMenu();
    // The checks address entries by position, so adding or moving a menu entry means changing the
    // indexes below.
    ASSERT_EQ(menu.size(), 19u);
    EXPECT_EQ(menu[1].children.size(), 2u);
    EXPECT_EQ(menu[1].children[0].id, listbar::kQuickFilterFirst + 1);
    EXPECT_TRUE(menu[2].children[1].checked);
    ASSERT_EQ(menu[3].children.size(), 2u);  // Price (one array, two presets), Volume
    EXPECT_EQ(menu[3].children[0].children[0].children.size(), 2u);
    EXPECT_EQ(menu[3].children[1].children[0].children[0].id, listbar::kConditionFirst + 3);
    EXPECT_TRUE(menu[15].enabled);  // Export to File with a non-empty list
    fake.calls.clear();
    browser.DataArrayColumn(0);
    EXPECT_EQ(fake.calls[1], "work_list_copy(3,2)");
    // The second range has an operator but no value, so both are sent as NULL. The preset below
    // has both values and sends both.
    EXPECT_EQ(fake.calls[2], "data_array_list(7, '10', '>', NULL, NULL, 3, 'Add', 'desc', 0)");
    EXPECT_EQ(host.active.m_instanceId, 3);
    browser.DataArrayColumn(1);
    EXPECT_EQ(fake.calls.back().rfind("data_array_list(7, '10', '>', '20', '<', 4, 'Add', 'asc', 0)", 0), 0u);
    browser.DataArrayColumn(2);  // no valid array id: nothing
    browser.QuickSort(3);
    EXPECT_EQ(browser.m_checkedSort, 3);
    // Instance 4 is the one the second condition filled, which also shows that the row without an
    // array ID used up no number.
    EXPECT_EQ(fake.Count("work_list_quick_sort(4,3)"), 1);
}

// The server's button and sort numbers are checked before they become
// command ids: only 0-19 and 0-24 give an enabled entry with its own id; any
// other number (at the int limits too) gives a disabled entry no command takes.
TEST_F(ListBrowserTest, MenuNumbersOutsideTheirRangeTakeNoCommand) {
    ShowList(2);
    const std::vector<std::string> numbers = {"0", "19", "20", "24", "25", "2147483647", "-1", "-2147483648"};
    std::vector<std::vector<std::string>> rows;
    for (const std::string& n : numbers) rows.push_back({n, "entry " + n});
    fake.answer = [&](const std::string& call) {
        if (call.rfind("view_quick_filter_buttons(", 0) == 0) return ReplySet({"button_no", "button_desc"}, rows);
        if (call.rfind("view_quick_sort_buttons(", 0) == 0) return ReplySet({"sort_config_id", "sort_config_desc"}, rows);
        return mini.Answer(call);
    };
    // Equal to one of the sort numbers the server sends, to show that a disabled entry is not
    // checked even when its number matches.
    browser.m_checkedSort = 2147483647;
    const auto menu = browser.BuildPopupMenu();
    ASSERT_EQ(menu[1].children.size(), numbers.size());
    ASSERT_EQ(menu[2].children.size(), numbers.size());
    struct Case {
        int filterId;
        int sortId;
    };
    using namespace listbar;
    // One pair per number, in the same order. 20 and 24 are where the two ranges part: too high
    // for a filter button, still valid for a sort.
    const Case cases[] = {{kQuickFilterFirst, kQuickSortFirst},
                          {kQuickFilterFirst + 19, kQuickSortFirst + 19},
                          {kNoCommand, kQuickSortFirst + 20},
                          {kNoCommand, kQuickSortFirst + 24},
                          {kNoCommand, kNoCommand},
                          {kNoCommand, kNoCommand},
                          {kNoCommand, kNoCommand},
                          {kNoCommand, kNoCommand}};
    for (size_t i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i]);
        const ListMenuEntry& filter = menu[1].children[i];
        const ListMenuEntry& sort = menu[2].children[i];
        EXPECT_EQ(filter.text, "entry " + numbers[i]);
        EXPECT_EQ(filter.id, cases[i].filterId);
        EXPECT_EQ(filter.enabled, cases[i].filterId != kNoCommand);
        EXPECT_EQ(sort.id, cases[i].sortId);
        EXPECT_EQ(sort.enabled, cases[i].sortId != kNoCommand);
        EXPECT_FALSE(sort.checked);
    }
    fake.calls.clear();
    EXPECT_FALSE(browser.RunCommand(kNoCommand, -1));
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ListBrowserTest, ThumbnailSettingsAreBounded) {
    // Too large a size is cut to 640 by 480, interval 7 becomes 1, and 5 bars are raised to 10.
    // The dialog values below meet the other limits: 64 by 64 and 260 bars, with interval 2 kept.
    auto s = ThumbnailSettings::FromProfile(1000, 900, 7, 5);
    EXPECT_EQ(s.width, 640);
    EXPECT_EQ(s.height, 480);
    EXPECT_EQ(s.interval, 1);
    EXPECT_EQ(s.bars, 10);
    s = ThumbnailSettings::FromDialog(30, 20, 2, 300);
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 64);
    EXPECT_EQ(s.interval, 2);
    EXPECT_EQ(s.bars, 260);
    EXPECT_TRUE(IsListSymbol("BRK.B"));
    EXPECT_TRUE(IsListSymbol("I:DJI"));
    EXPECT_FALSE(IsListSymbol("A'B"));
    EXPECT_FALSE(IsListSymbol("A B"));
    EXPECT_FALSE(IsListSymbol("ABCDEFGHIJKLMNOP"));
    EXPECT_TRUE(IsListSymbol("ABCDEFGHIJKLMNO"));
    browser.SetTitle("(Untitled)");
    EXPECT_EQ(view.title, "");
}

}  // namespace
