// The "Load Filter" combo's entries and choices over canned replies.
#include "filters/FilterCombo.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// All members point at string literals, so a row copies cheaply and owns nothing. The member order
// is the column order that Filters writes, and the brace lists in the tests depend on it too.
struct Row {
    const char* id;
    const char* title;
    const char* name;
    const char* category;
    const char* rights;
};

// Allocates a new result set on each call, so one canned list can answer the same query
// repeatedly. Cells carry no column name: they must be added in the order of the five AddName
// calls, or a title would be read as a name.
CResultSet* Filters(const std::vector<Row>& rows) {
    auto* rs = new CResultSet(static_cast<int>(rows.size()), 5);
    for (const char* n : {"ID", "Filter Title", "Filter Name", "Category", "Rights"}) rs->AddName(n);
    for (const Row& r : rows) {
        rs->BeginRow();
        for (const char* c : {r.id, r.title, r.name, r.category, r.rights}) rs->AddCell(c);
    }
    return rs;
}

// Canned replies go in through sets, title and saveAgrees; what the model does comes out in calls
// and actions. The functions made by Host capture this, so the fixture has to outlive the model
// and stay at its address. Changes made to it after the model exists still take effect.
struct Fixture {
    std::map<std::string, std::vector<Row>> sets;
    std::vector<std::string> calls;
    std::vector<std::string> actions;
    std::string title;
    bool saveAgrees = true;
    FilterComboHost Host() {
        FilterComboHost h;
        // The call is recorded before the lookup, so a query without a canned reply still shows up
        // in calls. Such a query gets a null result set, not an empty one.
        h.query = [this](std::string& call) -> CResultSet* {
            calls.push_back(call);
            auto it = sets.find(call);
            return it == sets.end() ? nullptr : Filters(it->second);
        };
        // "ask" is logged whatever the answer, which lets a test tell a refused question from one
        // that was not asked.
        h.saveModifiedFilter = [this] {
            actions.push_back("ask");
            return saveAgrees;
        };
        h.loadAndRun = [this](int id, const std::string& name, const std::string& t, int access) {
            actions.push_back("run " + std::to_string(id) + " " + name + " " + t + " " + std::to_string(access));
        };
        h.clearActiveFilter = [this] { actions.push_back("clear"); };
        h.activeFilterTitle = [this] { return title; };
        return h;
    }
};

TEST(FilterCombo, LibraryForAUserWithoutOwnFiltersAndNoUntitled) {
    Fixture f;
    // Set 1 holds just an untitled filter and a library filter, so it offers no titled filter of
    // the user's own. The model therefore ends on set 2, and the later Refresh asks for set 2
    // again.
    f.sets["doc_view('FILTER',1,'N')"] = {{"7", "(Untitled)", "", "My Filters", ""},
                                          {"70001", "Dividend Trend", "DivTrend", "Filter Library", "Public"}};
    f.sets["doc_view('FILTER',2,'N')"] = {{"70001", "Dividend Trend", "DivTrend", "Filter Library", "PUBLIC"}};
    CFilterComboModel m(f.Host());
    m.Create();
    EXPECT_EQ(m.Entries(), (std::vector<std::string>{" <no filter>", "Dividend Trend"}));
    EXPECT_EQ(m.Set(), 2);
    m.Refresh();
    EXPECT_EQ(f.calls.back(), "doc_view('FILTER',2,'N')");
    m.Choose(1);
    // The 3 is the access for "PUBLIC". The save question must come before the run, because
    // loading replaces the active filter.
    EXPECT_EQ(f.actions, (std::vector<std::string>{"ask", "run 70001 DivTrend Dividend Trend 3"}));
}

TEST(FilterCombo, TemporaryTitleAndNoFilter) {
    Fixture f;
    // "x" is not a number and 99999999999 does not fit a 32-bit int. Both rows are still listed by
    // title; their ids matter only once they are chosen.
    f.sets["doc_view('FILTER',1,'N')"] = {{"1", "New 52-Week High", "Highs", "My Filters", "Private"},
                                          {"x", "Broken Row", "", "My Filters", ""},
                                          {"99999999999", "Huge Id", "", "My Filters", ""}};
    CFilterComboModel m(f.Host());
    m.Create();
    EXPECT_EQ(m.Set(), 1);
    // A title that matches no entry is appended as a temporary one: 0 is " <no filter>", 1 to 3
    // are the rows, 4 is the temporary.
    f.title = "Mine, not listed";
    m.Refresh();
    ASSERT_EQ(m.Entries().size(), 5u);
    EXPECT_EQ(m.Selection(), 4);
    EXPECT_EQ(m.TemporaryEntry(), 4);
    // A row without a usable id asks, then does nothing; the temporary goes.
    m.Choose(2);
    m.Choose(3);
    EXPECT_EQ(f.actions, (std::vector<std::string>{"ask", "ask"}));
    EXPECT_EQ(m.Entries().size(), 4u);
    EXPECT_EQ(m.TemporaryEntry(), -1);
    // A refused save question loads nothing.
    f.saveAgrees = false;
    m.Choose(1);
    // The third action is the question itself; no "run" follows it.
    EXPECT_EQ(f.actions.size(), 3u);
    // " <no filter>" clears the active filter without a call.
    const size_t calls = f.calls.size();
    m.Choose(0);
    EXPECT_EQ(f.actions.back(), "clear");
    EXPECT_EQ(f.calls.size(), calls);
    // Shown texts select by beginning; empty is entry 0.
    m.SetText("new 52");
    EXPECT_EQ(m.Selection(), 1);
    m.SetText("");
    EXPECT_EQ(m.Selection(), 0);
}

TEST(FilterCombo, NoReplyKeepsOnlyNoFilter) {
    Fixture f;
    CFilterComboModel m(f.Host());
    m.Create();
    EXPECT_EQ(m.Entries(), std::vector<std::string>{" <no filter>"});
    EXPECT_EQ(m.Set(), 1);
    // Entry 0 is the only one, so index 1 is out of range and does not even raise the save
    // question.
    m.Choose(1);
    EXPECT_TRUE(f.actions.empty());
}

TEST(FilterCombo, RightsToAccess) {
    // Case is ignored but spelling is not: "read_only" gives 2, while "Read Only" with a blank
    // falls to 0 like any unknown text.
    const std::pair<const char*, int> cases[] = {{"SHARED", 1}, {"read_only", 2}, {"Public", 3},
                                                 {"Shared D&E", 4}, {"Private", 0}, {"", 0}, {"Read Only", 0}};
    for (auto [text, access] : cases) EXPECT_EQ(CFilterComboModel::AccessOf(text), access) << text;
}

} // namespace
