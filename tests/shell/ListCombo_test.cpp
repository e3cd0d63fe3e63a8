/*
 * Drives a list combo model through a scripted host and checks both the state the model ends in
 * and the calls it made on the way. The fake answers a query from canned rows chosen by the call
 * text, and its callbacks append to shared logs in the order they run. Comparing a whole log
 * therefore checks order as well as content. Because the logs keep growing during a test, a step
 * that needs only its own effects clears them or notes their size first.
 */
#include "shell/ListCombo.h"

#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// A reply of one set; names and cells are tab-separated here.
CResultSet* Table(const std::string& names, const std::vector<std::string>& rows) {
    // The header line built below declares "~" as the delimiter, so each tab becomes one. A cell
    // that itself held a "~" would be split in two.
    auto tilde = [](std::string s) {
        for (char& c : s)
            if (c == '\t') c = '~';
        return s;
    };
    // One more than the number of tabs: "set_desc\tdoc_type" has one tab and gives 2 fields. A row
    // needs the same number of tabs as the names.
    const int fields = 1 + static_cast<int>(std::count(names.begin(), names.end(), '\t'));
    std::vector<std::string> lines = {"x;delimiter=~;field_count=" + std::to_string(fields) +
                                          ";row_count=" + std::to_string(rows.size()) + ";",
                                      tilde(names)};
    for (const std::string& r : rows)
        lines.push_back(tilde(r));
    return ParseResultSetLines(lines, 0);
}

// A fake program: answers the list and set calls, records what the combo
// asked for.
struct Program {
    std::vector<std::string> calls;
    // Cells follow the column order given in Host(). The rows mix "yes" and "YES", "y" and "Y", so
    // the flags are read in either case, and the second row leaves the colour empty.
    std::vector<std::string> listRows = {"12\tWatch List\tWatch\tShared\tCustom\tyes\ty\tN\tY\tn\t255\t2026-11-30 10:00:00\t3",
                                         "14\tTech Leaders\tTech\tread_only\tSector\tno\tN\ty\tn\tY\t\t20261130\t1",
                                         "70000\tBig Number List\tBig\tpublic\tCustom\tYES\ty\ty\ty\ty\t16\t2026-01-02\t2"};
    std::vector<std::string> setRows;
    bool hidden = false;
    std::string activeName;
    bool saveAccepted = true;
    bool loadWorks = true;
    // With -1 the model does not ask about continuing to browse; a test that wants the question
    // sets a position such as 4.
    int position = -1;
    bool continueBrowsing = false;
    std::vector<std::string> events;
    std::vector<int> loaded;
    // Keyed by the text handed over with the properties, which is the list title ("Watch List")
    // and not the list name ("Watch").
    std::map<std::string, LIST_ROW_PROPERTIES> applied;

    // The callbacks hold this and read the fields when they are called, so a test can change an
    // answer at any moment. The Program has to stay alive and in place as long as a model uses the
    // host.
    ListComboHost Host() {
        ListComboHost h;
        h.query = [this](std::string& call) -> CResultSet* {
            calls.push_back(call);
            // The set call starts with "doc_view_sets", the list call with "doc_view(", so this
            // prefix tells them apart. The set table has four columns, which is why set rows end
            // in a tab: their last cell is empty.
            if (call.rfind("doc_view_sets", 0) == 0) {
                return Table("set_id\tset_desc\tdoc_type\tx", setRows);
            }
            return Table("ID\tList Title\tList Name\tRights\tList Type\tOwner\tSend To\tHistory\t"
                         "Static\tsticky\tColor Value\tLast Date\tList Set",
                         listRows);
        };
        h.showHiddenLists = [this] { return hidden; };
        h.activeListName = [this] { return activeName; };
        h.listTypeOf = [](const std::string& type) { return type == "Sector" ? 4 : type == "Custom" ? 2 : 1; };
        h.saveModifiedList = [this] {
            events.push_back("save?");
            return saveAccepted;
        };
        // The id is noted even when the load is going to fail, so a failed load can be told from
        // one that was never tried.
        h.loadActiveList = [this](int id) {
            loaded.push_back(id);
            return loadWorks;
        };
        // Applying also makes the title the active list name, so a later reload looks for the list
        // just chosen.
        h.applyProperties = [this](const std::string& text, const LIST_ROW_PROPERTIES& p) {
            applied[text] = p;
            activeName = text;
        };
        h.activeListPosition = [this] { return position; };
        h.askContinueBrowsing = [this] {
            events.push_back("continue?");
            return continueBrowsing;
        };
        h.restartBrowsing = [this] { events.push_back("restart"); };
        h.resetActiveList = [this] { events.push_back("reset"); };
        // The three flags become digits in the order refresh, reset, push: "captions 100" is a
        // refresh alone.
        h.updateListCaptions = [this](bool refresh, bool reset, bool push) {
            events.push_back(std::string("captions ") + (refresh ? "1" : "0") + (reset ? "1" : "0") + (push ? "1" : "0"));
        };
        h.clearListHistory = [this] { events.push_back("clear history"); };
        h.showListViewer = [this] { events.push_back("show viewer"); };
        h.focusMainWindow = [this] { events.push_back("focus"); };
        return h;
    }
};

} // namespace

TEST(ListCombo, StartsWithTheNoListItem) {
    Program p;
    CListComboModel combo(p.Host());
    ASSERT_EQ(combo.Items().size(), 1u);
    EXPECT_EQ(combo.Items()[0], " <no list file>");
    EXPECT_EQ(combo.Selection(), 0);
    // Building the model sends no query; the rows come with the first reload or drop-down.
    EXPECT_TRUE(p.calls.empty());
}

// The hidden-lists switch is read each time the call text is built, so flipping it after
// construction turns 'N' into 'Y'.
TEST(ListCombo, ReloadCallTextsAndRowMapping) {
    Program p;
    CListComboModel combo(p.Host());
    EXPECT_EQ(combo.ReloadCall(), "doc_view('LIST',NULL,'N')");
    p.hidden = true;
    EXPECT_EQ(combo.ReloadCall(), "doc_view('LIST',NULL,'Y')");

    combo.Reload();
    ASSERT_EQ(p.calls.back(), "doc_view('LIST',NULL,'Y')");
    ASSERT_EQ(combo.Items().size(), 4u);
    EXPECT_EQ(combo.Items()[1], "Watch List");
    EXPECT_EQ(combo.Items()[3], "Big Number List");
    // Item 0 stands for no list and item 4 is one past the end (three rows plus item 0), so both
    // give -1.
    EXPECT_EQ(combo.ListIdOfItem(0), -1);
    EXPECT_EQ(combo.ListIdOfItem(1), 12);
    EXPECT_EQ(combo.ListIdOfItem(2), 14);
    // Ids above 16 bits are kept whole.
    EXPECT_EQ(combo.ListIdOfItem(3), 70000);
    EXPECT_EQ(combo.ListIdOfItem(4), -1);
    // No active list name: item 0.
    EXPECT_EQ(combo.Selection(), 0);

    // A chosen set goes into the call.
    p.setRows = {"7\tMy Sets\tlist\t", "8\tFilters\tfilter\t"};
    // The menu comes first because the command number counts into the set rows it fetched: offset
    // 0 is the row with id 7. Choosing the set reloads at once, so the list call is the last one
    // logged.
    combo.SetMenu();
    combo.SetMenuCommand(CListComboModel::kFirstSetCommand);
    EXPECT_EQ(combo.CurrentSet(), 7);
    EXPECT_EQ(p.calls.back(), "doc_view('LIST',7,'Y')");
}

TEST(ListCombo, ReloadSelectsTheActiveListByPrefixOrAddsIt) {
    Program p;
    CListComboModel combo(p.Host());
    p.activeName = "tech";
    combo.Reload();
    // The match ignores case: "tech" finds "Tech Leaders", and no extra item is needed.
    EXPECT_EQ(combo.Text(), "Tech Leaders");
    EXPECT_EQ(combo.ExtraItem(), -1);

    // No stored title begins with this name, so it is appended behind the four items, at index 4.
    p.activeName = "Not Stored";
    combo.Reload();
    EXPECT_EQ(combo.Items().size(), 5u);
    EXPECT_EQ(combo.Text(), "Not Stored");
    EXPECT_EQ(combo.ExtraItem(), 4);

    // The name of an unsaved list counts as no list and gets no item of its own.
    p.activeName = "(Untitled)";
    combo.Reload();
    EXPECT_EQ(combo.Selection(), 0);

    // A list call without a reply leaves the no-list item and the name.
    p.listRows.clear();
    p.activeName = "Mine";
    combo.Reload();
    ASSERT_EQ(combo.Items().size(), 2u);
    EXPECT_EQ(combo.Items()[1], "Mine");
}

TEST(ListCombo, ShowNameKeepsTheComboInStepWithTheActiveList) {
    Program p;
    CListComboModel combo(p.Host());
    combo.Reload();
    // A prefix of an item's name selects that item, not a new extra item.
    combo.ShowName("Watch");
    EXPECT_EQ(combo.Text(), "Watch List");
    EXPECT_EQ(combo.Items().size(), 4u);
    // The shown name stays as it was passed in, although the selected item carries the longer
    // title.
    EXPECT_EQ(combo.ShownName(), "Watch");

    combo.ShowName("Filter Result");
    EXPECT_EQ(combo.Text(), "Filter Result");
    EXPECT_EQ(combo.Items().size(), 5u);
    // Back to a stored list: the extra item goes.
    combo.ShowName("Big");
    EXPECT_EQ(combo.Text(), "Big Number List");
    EXPECT_EQ(combo.Items().size(), 4u);
    EXPECT_EQ(combo.ExtraItem(), -1);

    combo.ShowName("");
    EXPECT_EQ(combo.Selection(), 0);
    EXPECT_EQ(combo.ShownName(), "");
}

TEST(ListCombo, DropDownReloadsAlwaysForRecentListsOnlyOnceForASet) {
    Program p;
    CListComboModel combo(p.Host());
    combo.DropDown();
    combo.DropDown();
    // Without a chosen set each drop-down queries again, since the recent lists may have changed.
    EXPECT_EQ(p.calls.size(), 2u);

    p.setRows = {"5\tWork\tlist\t"};
    combo.SetMenu();
    combo.SetMenuCommand(CListComboModel::kFirstSetCommand); // reloads once itself
    // Taken after the choice, so that the choice's own reload is not counted against the
    // drop-downs.
    const size_t before = p.calls.size();
    combo.DropDown();
    combo.DropDown();
    EXPECT_EQ(p.calls.size(), before);

    combo.SetMenuCommand(CListComboModel::kMostRecentCommand);
    EXPECT_EQ(combo.CurrentSet(), 0);
    EXPECT_EQ(p.calls.back(), "doc_view('LIST',NULL,'N')");
}

TEST(ListCombo, ChoosingAListLoadsItAndCopiesTheRow) {
    Program p;
    CListComboModel combo(p.Host());
    combo.Reload();
    // Item 1 is the first row, because item 0 is the no-list item.
    combo.SelectionChanged(1);
    ASSERT_EQ(p.loaded, std::vector<int>{12});
    ASSERT_EQ(p.applied.count("Watch List"), 1u);
    const LIST_ROW_PROPERTIES& w = p.applied["Watch List"];
    EXPECT_EQ(w.name, "Watch");
    // "Shared" maps to 1 and "read_only", checked further down, to 2.
    EXPECT_EQ(w.access, 1);
    EXPECT_EQ(w.listType, 2);
    EXPECT_TRUE(w.editable);
    EXPECT_TRUE(w.sendTo);
    EXPECT_FALSE(w.history);
    EXPECT_TRUE(w.isStatic);
    EXPECT_FALSE(w.sticky);
    EXPECT_EQ(w.color, 255);
    EXPECT_TRUE(w.hasLastDate);
    // The date part becomes one number, year * 10000 + month * 100 + day: 20260000 + 1100 + 30.
    // The time of day is dropped.
    EXPECT_EQ(w.lastDate, 20261130);
    EXPECT_TRUE(w.hasListSet);
    EXPECT_EQ(w.listSet, 3);
    // The save question has to precede the load, which replaces the active list; captions and
    // viewer follow once the new list is in.
    EXPECT_EQ(p.events, (std::vector<std::string>{"save?", "captions 111", "show viewer", "focus"}));
    EXPECT_EQ(combo.ShownName(), "Watch List");

    combo.SelectionChanged(2);
    const LIST_ROW_PROPERTIES& t = p.applied["Tech Leaders"];
    EXPECT_EQ(t.access, 2);
    EXPECT_EQ(t.listType, 4);
    EXPECT_FALSE(t.editable);
    EXPECT_TRUE(t.sticky);
    EXPECT_EQ(t.color, 0);
    // "20261130" is not longer than 9 characters: no date.
    EXPECT_FALSE(t.hasLastDate);
}

TEST(ListCombo, ABrowsePositionFromBeforeIsKeptOnlyOnYes) {
    Program p;
    CListComboModel combo(p.Host());
    combo.Reload();
    p.position = 4;
    // A position of 4 brings the question, and the answer no restarts browsing before the captions
    // are updated. The fake never resets the position, so the second choice is asked too.
    combo.SelectionChanged(3);
    EXPECT_EQ(p.events, (std::vector<std::string>{"save?", "continue?", "restart", "captions 111", "show viewer", "focus"}));
    p.events.clear();
    p.continueBrowsing = true;
    combo.SelectionChanged(1);
    EXPECT_EQ(p.events, (std::vector<std::string>{"save?", "continue?", "captions 111", "show viewer", "focus"}));
}

TEST(ListCombo, RefusedSaveOrFailedLoadLeavesTheActiveList) {
    Program p;
    CListComboModel combo(p.Host());
    combo.Reload();
    p.saveAccepted = false;
    combo.SelectionChanged(2);
    EXPECT_TRUE(p.loaded.empty());
    EXPECT_TRUE(p.applied.empty());
    // The combo stays on the item the user picked even though the active list did not change.
    EXPECT_EQ(combo.Selection(), 2);

    p.saveAccepted = true;
    p.loadWorks = false;
    combo.SelectionChanged(2);
    EXPECT_EQ(p.loaded, std::vector<int>{14});
    EXPECT_TRUE(p.applied.empty());
    // Focus returns to the main window after a failed load as well, but no captions or viewer
    // calls may be inferred from this check.
    EXPECT_EQ(p.events.back(), "focus");
}

TEST(ListCombo, ChoosingNoListResetsTheActiveListAndItsHistory) {
    Program p;
    p.activeName = "Not Stored";
    CListComboModel combo(p.Host());
    combo.Reload();
    ASSERT_EQ(combo.ExtraItem(), 4);
    // Choosing item 0 asks no save question and loads nothing; it resets, refreshes the captions
    // without their reset and push flags, then clears the history.
    combo.SelectionChanged(0);
    EXPECT_EQ(p.events, (std::vector<std::string>{"reset", "captions 100", "clear history", "focus"}));
    // The extra item was not the chosen one: it goes.
    EXPECT_EQ(combo.Items().size(), 4u);
    EXPECT_TRUE(p.loaded.empty());
}

TEST(ListCombo, SetMenuOffersListSetsOfTheFirst25RowsAndFetchesOnce) {
    Program p;
    for (int i = 0; i < 30; ++i)
        p.setRows.push_back(std::to_string(100 + i) + "\tSet " + std::to_string(i) + "\t" + (i % 3 == 0 ? "FILTER" : "List") + "\t");
    CListComboModel combo(p.Host());
    std::vector<LIST_SET_MENU_ITEM> menu = combo.SetMenu();
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0].text, "Most Recent");
    EXPECT_TRUE(menu[0].checked);
    // Rows 0..24 of which every third is a filter set: 16 list sets.
    EXPECT_EQ(menu.size(), 1u + 16u);
    EXPECT_EQ(menu[1].text, "Set 1");
    // The command keeps the row's index in the reply, not its place in the menu. Row 0 is a filter
    // set and is left out, so the first list set is row 1.
    EXPECT_EQ(menu[1].command, CListComboModel::kFirstSetCommand + 1);
    EXPECT_EQ(menu.back().text, "Set 23");

    combo.SetMenuCommand(CListComboModel::kFirstSetCommand + 2);
    EXPECT_EQ(combo.CurrentSet(), 102);
    menu = combo.SetMenu();
    EXPECT_FALSE(menu[0].checked);
    // "Most Recent" takes the place of the skipped row 0, so row 2 is also menu entry 2.
    EXPECT_TRUE(menu[2].checked);
    int setCalls = 0;
    for (const std::string& c : p.calls)
        setCalls += c == "doc_view_sets()";
    // The second SetMenu() call reuses the rows of the first; only the check mark is worked out
    // anew.
    EXPECT_EQ(setCalls, 1);
}

TEST(ListCombo, ASetRowWithoutItsIdChangesNothing) {
    Program p;
    // A reply without the "set_id" column.
    ListComboHost h = p.Host();
    // Replaced before the model is built from the host. Each call gets the same table, so a
    // wrongly sent list call would show up in p.calls.
    h.query = [&](std::string& call) -> CResultSet* {
        p.calls.push_back(call);
        return Table("set_desc\tdoc_type", {"Only\tlist"});
    };
    CListComboModel other(h);
    // The row is still offered next to "Most Recent"; the missing id matters only when it is
    // chosen.
    ASSERT_EQ(other.SetMenu().size(), 2u);
    const size_t before = p.calls.size();
    other.SetMenuCommand(CListComboModel::kFirstSetCommand);
    EXPECT_EQ(other.CurrentSet(), 0);
    EXPECT_EQ(p.calls.size(), before);
}
