// The save-list dialog's core and the save sequence, and the select-list and
// list-changes cores, against a scripted server: call texts, the read-only
// rules, the public question, pending defaults, the alarm columns.
#include <gtest/gtest.h>

#include "lists/ISList.h"
#include "lists/SaveList.h"
#include "lists/SelectList.h"
#include "tests/lists/support/FakeListServer.h"

namespace {

using pv::test::FakeListServer;
using pv::test::InstanceTable;
using pv::test::ReplySet;
using Calls = std::vector<std::string>;

// The one-row, one-column reply that the fake gives to updates and default settings.
std::string Number(int n) { return ReplySet({"result"}, {{std::to_string(n)}}); }

// A server that saves into list 101 and answers updates with `updateAnswer`.
struct SaveServer {
    // The answer function captures this, so a SaveServer must stay where it was built; a copy's
    // function would still read the savedId and updateAnswer of the first object.
    FakeListServer fake;
    int savedId = 101;
    int updateAnswer = 101;
    SaveServer() {
        fake.answer = [this](const std::string& call) -> std::string {
            if (call.rfind("work_list_save", 0) == 0) {
                // An empty reply stands for a failed save, so a test gets one by setting savedId
                // to 0.
                if (savedId <= 0) return std::string();
                return ReplySet({"instance_id", "security_count", "list_id"}, {{"5", "3", std::to_string(savedId)}});
            }
            if (call.rfind("set_default", 0) == 0) return Number(1);
            // The property and history calls end here. Keeping their answer apart from savedId
            // lets a test see which of the two ids the sequence goes on with.
            return Number(updateAnswer);
        };
    }
    Calls Sent() const { return fake.calls; }
};

// The handle is set by hand and not through EnsureInstance, so that call texts can be compared
// with a known 5. Tests put -1 back before the list goes away.
CISList ListOnInstance5() {
    CISList list;
    list.m_instanceId = 5;
    return list;
}

struct SaveListTest : ::testing::Test {
    SaveServer server;
    CISList list = ListOnInstance5();
    CSaveListModel dialog;
    // Runs before the members are destroyed, so the list no longer holds the made-up handle by
    // then. The server is declared first and therefore outlives the list.
    void TearDown() override { list.m_instanceId = -1; }
};

TEST_F(SaveListTest, ANewListIsSavedThenGetsItsPropertiesBandAndPendingDefaults) {
    dialog.m_title = "My Picks";
    dialog.m_listType = 2;
    dialog.m_history = 1;
    dialog.m_shadeChart = 1;
    dialog.m_bandOnlyWhenActive = 1;
    // Sent as the decimal number 16776960, which is 255 * 65536 + 255 * 256.
    dialog.m_bandColor = 0x00FFFF00;
    dialog.m_stopLossPct = 7;
    dialog.m_makeDefaultPending = 1;
    dialog.m_tagAllPending = 1;
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, dialog, SaveListCaller::SaveActive);
    // The save comes first with id 0, because the four calls after it need the 101 it returns. The
    // title has 8 characters and also serves as the name. The history switched on above gives the
    // first 'Y' of the properties and brings the band call.
    EXPECT_EQ(server.Sent(), (Calls{"work_list_save(5, 0, 'My Picks', 'My Picks', 1, 2)",
                                    "list_set_properties(101,'My Picks','My Picks',NULL,2,0,NULL,'Y','N',7)",
                                    "list_history_config(101,NULL,16776960,'Y','N')",
                                    "set_default('def_list_id',101)", "set_default('tag_all_list_id',101)"}));
    EXPECT_EQ(out.listId, 101);
    EXPECT_TRUE(out.showTitle);
    EXPECT_EQ(list.m_listId, 101);
    EXPECT_EQ(list.m_name, "My Picks");
    EXPECT_TRUE(list.m_history);
    // These two flags match the 'Y' and 'N' at the end of the band call: the list object must
    // agree with what was sent, without a reload.
    EXPECT_TRUE(list.m_sticky);
    EXPECT_FALSE(list.m_static);
    EXPECT_EQ(list.m_color, 0x00FFFF00);
    EXPECT_FALSE(list.m_modified);
}

TEST_F(SaveListTest, NamesTypeAndSetFollowTheirRules) {
    // An empty name is made from the title. Up to 14 characters are taken as they are, blanks
    // included: "Fourteen chars" has exactly 14. A longer title loses its blanks first and is then
    // cut, giving "AMuchLongerLis". A name already given is kept, and quotes are escaped with a
    // backslash.
    struct Case {
        std::string name, title;
        int type, listSet;
        SaveListCaller caller;
        std::string save;
    } cases[] = {
        {"", "Short Title", 0, 0, SaveListCaller::SaveActive, "work_list_save(5, 0, 'Short Title', 'Short Title', 1, 1)"},
        {"", "A Much Longer List Title", -1, 3, SaveListCaller::Properties,
         "work_list_save(5, 0, 'AMuchLongerLis', 'A Much Longer List Title', 3, 1)"},
        {"", "Fourteen chars", 4, 3, SaveListCaller::SaveAs,
         "work_list_save(5, 0, 'Fourteen chars', 'Fourteen chars', 1, 4)"},
        {"Own", "It's \"quoted\"", 2, 2, SaveListCaller::SaveActive,
         "work_list_save(5, 0, 'Own', 'It\\'s \\\"quoted\\\"', 2, 2)"},
    };
    for (const auto& c : cases) {
        // Cleared for every case so that calls[0] is the save of this case.
        server.fake.calls.clear();
        CISList l = ListOnInstance5();
        // The set is the next to last argument. Set 0 is sent as 1, and sets 2 and 3 are kept,
        // except that SaveAs turns 3 into 1.
        l.m_listSetId = c.listSet;
        CSaveListModel d;
        d.m_name = c.name;
        d.m_title = c.title;
        // Types 0 and -1, which stand for nothing chosen, are sent as 1; types 2 and 4 pass
        // unchanged.
        d.m_listType = c.type;
        RunSaveListSequence(l, d, c.caller);
        ASSERT_FALSE(server.fake.calls.empty());
        EXPECT_EQ(server.fake.calls[0], c.save) << c.title;
        l.m_instanceId = -1;
    }
}

TEST_F(SaveListTest, SaveAsMakesTheListEditableAndNamesDefaultsByTheLastUpdate) {
    list.m_editable = false;
    list.m_access = CISList::kAccessReadOnly;
    // The save answers 101 but the property update answers 102. The properties still go to 101,
    // while the default and the list object take 102.
    server.updateAnswer = 102;
    dialog.m_title = "Copy";
    dialog.m_makeDefaultPending = 1;
    RunSaveListSequence(list, dialog, SaveListCaller::SaveAs);
    // Without a history there is no band call, so the default follows the properties directly.
    EXPECT_EQ(server.Sent(), (Calls{"work_list_save(5, 0, 'Copy', 'Copy', 1, 1)",
                                    "list_set_properties(101,'Copy','Copy',NULL,1,0,NULL,'N','N',0)",
                                    "set_default('def_list_id',102)"}));
    EXPECT_TRUE(list.m_editable);
    EXPECT_EQ(list.m_listId, 102);
}

TEST_F(SaveListTest, AnotherOwnersListIsWrittenOnlyWhenShared) {
    // Runs through the access values for a list that is not editable. Shared access lets the whole
    // save through; for the other four, nothing but the band may be sent.
    for (int access : {0, 1, 2, 3, 4}) {
        server.fake.calls.clear();
        CISList l = ListOnInstance5();
        l.m_listId = 40;
        l.m_editable = false;
        l.m_access = access;
        l.m_history = true;
        l.m_color = 255;
        CSaveListModel d;
        // FillFrom has to run before the edits: it gives the dialog the list's color 255, and the
        // new color is then a change against it.
        d.FillFrom(l);
        d.m_title = "Theirs";
        d.m_bandColor = 0x00FF00;  // only the band changed
        RunSaveListSequence(l, d, SaveListCaller::DocManager);
        if (access == CISList::kAccessShared) {
            ASSERT_FALSE(server.fake.calls.empty());
            // rfind with start 0 can match only at the beginning, so this is a test for the
            // prefix: id 40 is kept and the new title goes out.
            EXPECT_EQ(server.fake.calls[0].rfind("work_list_save(5, 40, 'Theirs'", 0), 0u);
        } else {
            // 0x00FF00 is 65280. The new color is stored in the list, but the new title is neither
            // sent nor taken over.
            EXPECT_EQ(server.fake.calls, (Calls{"list_history_config(40,NULL,65280,'N','N')"})) << access;
            EXPECT_EQ(l.m_color, 0x00FF00);
            EXPECT_NE(l.m_title, "Theirs");
        }
        l.m_instanceId = -1;
    }
    // Without a band change nothing is sent for a read-only list.
    server.fake.calls.clear();
    CISList l = ListOnInstance5();
    l.m_listId = 40;
    l.m_editable = false;
    l.m_access = CISList::kAccessSharedDE;
    l.m_history = true;
    CSaveListModel d;
    // The dialog is left as it was filled, so there is no difference to send and even the band
    // call is left out.
    d.FillFrom(l);
    RunSaveListSequence(l, d, SaveListCaller::Properties);
    EXPECT_TRUE(server.fake.calls.empty());
    l.m_instanceId = -1;
}

TEST_F(SaveListTest, AFailedSaveReturnsTheServersTextAndStoresNothingMore) {
    server.savedId = 0;  // the error reply
    dialog.m_title = "Nope";
    dialog.m_makeDefaultPending = 1;
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, dialog, SaveListCaller::SaveActive);
    // The sequence stops at the failed save. The pending default is not sent, as there is no id to
    // name in it.
    EXPECT_EQ(server.Sent(), (Calls{"work_list_save(5, 0, 'Nope', 'Nope', 1, 1)"}));
    EXPECT_FALSE(out.failure.empty());
    EXPECT_EQ(out.listId, 0);
    EXPECT_FALSE(out.showTitle);
}

TEST(SaveListModel, OpeningFallsBackToTheFixedEntriesAndKeepsTheServersOnes) {
    FakeListServer fake;
    // Empty replies for both lookups make Open use its built-in entries: 3 access rights and 8
    // types.
    fake.answer = [](const std::string&) { return std::string(); };
    CSaveListModel d;
    d.Open();
    EXPECT_EQ(d.m_bandColor, 0x00FFFF00);
    ASSERT_EQ(d.m_accessEntries.size(), 3u);
    EXPECT_EQ(d.m_accessEntries[2].text, "Read Only");
    ASSERT_EQ(d.m_typeEntries.size(), 8u);
    EXPECT_EQ(d.m_typeEntries[7].text, "Dynamic");
    // Positions start at 0 and these ids at 1, so the two must not be mixed up; IndexOfId turns an
    // id into a position.
    EXPECT_EQ(d.m_typeEntries[7].id, 8);
    fake.answer = [](const std::string& call) {
        if (call == "lookup('Access')") return ReplySet({"access_id", "access_name"}, {{"0", "Private"}, {"3", "Public"}});
        // The name comes before the id here and after it in the access reply, so the columns have
        // to be found by name and not by position.
        return ReplySet({"list_type_name", "list_type_id"}, {{"Normal", "1"}, {"Index", "9"}});
    };
    // Opening again replaces the entries: two access rights are left, not five.
    d.Open();
    ASSERT_EQ(d.m_accessEntries.size(), 2u);
    EXPECT_EQ(d.m_accessEntries[1].id, 3);
    EXPECT_EQ(CSaveListModel::IndexOfId(d.m_typeEntries, 9), 1);
    // Type 2 is a built-in entry but not in the server's reply, so it is no longer found.
    EXPECT_EQ(CSaveListModel::IndexOfId(d.m_typeEntries, 2), -1);
}

TEST(SaveListModel, ControlStatesFollowIdEditableAccessAndHistory) {
    using namespace savelist;
    CSaveListModel d;
    // Without an id or a history the dialog can save as a new list, but there is no stored list to
    // hold alarms, and the band and the stop loss wait for the history.
    EXPECT_TRUE(d.IsEnabled(kSaveAs));
    EXPECT_FALSE(d.IsEnabled(kAlarmGrid));
    EXPECT_FALSE(d.IsEnabled(kBandColor));
    EXPECT_FALSE(d.IsEnabled(kStopLoss));
    d.m_listId = 12;
    EXPECT_FALSE(d.IsEnabled(kSaveAs));
    EXPECT_TRUE(d.IsEnabled(kAlarmGrid));
    d.m_history = 1;
    EXPECT_TRUE(d.IsEnabled(kBandColor));
    EXPECT_TRUE(d.IsEnabled(kStopLoss));
    // From here the list belongs to someone else. The history stays on, so a disabled stop loss in
    // the loop comes from the access and not from a missing history.
    d.m_editable = 0;
    for (int access : {0, 1, 2, 3, 4}) {
        d.m_access = access;
        const bool open = access == 1;  // shared d&e opens read-only
        for (int id : {kTitle, kName, kType, kAccess, kSendTo, kHistory, kStopLoss, kStopLossSpin})
            EXPECT_EQ(d.IsEnabled(id), open) << access << " " << id;
        EXPECT_TRUE(d.IsEnabled(kBandColor));  // the band stays with a history
    }
    // The loop left access at 4, where the band controls were still enabled through the history;
    // switching that off disables the shading too.
    d.m_history = 0;
    EXPECT_FALSE(d.IsEnabled(kShadeChart));
    CSaveListModel locked;
    // A locked type also blocks Save As, although this model has no id and would otherwise allow
    // it.
    locked.m_typeLocked = 1;
    EXPECT_FALSE(locked.IsEnabled(kType));
    EXPECT_FALSE(locked.IsEnabled(kSaveAs));
}

TEST(SaveListModel, PublicIsAskedOnceWhenNewAndDeclinedFallsBackToReadOnly) {
    CSaveListModel d;
    d.m_accessEntries = {{"Private", 0}, {"Shared", 1}, {"Read Only", 2}, {"Public", 3}};
    d.m_typeEntries = {{"Normal", 1}, {"Basket", 2}};
    int asked = 0;
    int index = -1;
    // Accept takes positions in the two entry lists, type first, not ids. The comma operator
    // counts the question and then gives the answer. On a no, Accept returns false, and index and
    // access move to Read Only, position 2.
    EXPECT_FALSE(d.Accept(1, 3, &index, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(d.m_access, 2);
    // The first refusal is not remembered: choosing Public again asks again. Type position 1 is
    // stored as id 2.
    EXPECT_TRUE(d.Accept(1, 3, &index, [&] { return ++asked, true; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.m_access, 3);
    EXPECT_EQ(d.m_listType, 2);
    // Already public: no question; no type chosen gives -1; an empty title takes the name.
    d.m_initialAccess = 3;
    d.m_name = "NAME";
    EXPECT_TRUE(d.Accept(-1, 3, &index, [&] { return ++asked, false; }));
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(d.m_listType, -1);
    EXPECT_EQ(d.m_title, "NAME");
}

TEST(SaveListModel, DefaultButtonsActAtOnceOnlyForAStoredList) {
    FakeListServer fake;
    fake.answer = [](const std::string&) { return Number(1); };
    CSaveListModel d;
    // With no id there is nothing to name in a call, so the wish is kept as a flag.
    // RunSaveListSequence sends it once the save has given an id.
    d.MakeDefault();
    d.TagAllSubstitute();
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(d.m_makeDefaultPending, 1);
    EXPECT_EQ(d.m_tagAllPending, 1);
    CSaveListModel stored;
    stored.m_listId = 14;
    stored.MakeDefault();
    stored.TagAllSubstitute();
    EXPECT_EQ(fake.calls, (Calls{"set_default('def_list_id',14)", "set_default('tag_all_list_id',14)"}));
    // A default that was set at once must not stay pending, or the next save would send it again.
    EXPECT_EQ(stored.m_makeDefaultPending, 0);
}

TEST(SaveListModel, AlarmGridFillsFromDefaultsOrAllItemsAndItsColumnsExcludeEachOther) {
    FakeListServer fake;
    bool defaultsEmpty = true;
    // Captured by reference, so that changing defaultsEmpty later in the test changes the replies
    // of the same fake.
    fake.answer = [&](const std::string& call) -> std::string {
        if (call.rfind("filter_alarm_view(0,", 0) == 0)
            return defaultsEmpty ? ReplySet({"filter_id", "filter_name"}, {})
                                 : ReplySet({"filter_id", "filter_name"}, {{"2", "Low"}});
        if (call.rfind("work_filter_view_detail", 0) == 0)
            return ReplySet({"filter_id", "filter_name"}, {{"1", "High"}, {"2", "Low"}, {"70001", "Yield"}});
        // The states of list 12 come in mixed case and out of order, and id 9 is no known item.
        // They are matched by filter_id: 1 gets TRUE, 70001 gets FALSE, 2 gets neither, and 9 is
        // ignored.
        if (call.rfind("filter_alarm_view(12,", 0) == 0)
            return ReplySet({"filter_id", "filter_state"}, {{"70001", "n"}, {"1", "Y"}, {"9", "y"}});
        return Number(1);
    };
    CSaveListModel d;
    d.LoadFilterAlarms();  // no id: nothing asked
    EXPECT_TRUE(fake.calls.empty());
    // Marked as loaded even though nothing was asked.
    EXPECT_EQ(d.m_alarmsLoaded, 1);

    CSaveListModel s;
    s.m_listId = 12;
    s.LoadFilterAlarms();
    // The default items come back empty, so the full item list is asked for next, and last the
    // states stored for list 12. The flag checked below records that the grid shows every item.
    EXPECT_EQ(fake.calls, (Calls{"filter_alarm_view(0,NULL,'FILTER_ITEM','ADHOC',NULL,NULL)",
                                 "work_filter_view_detail(1)",
                                 "filter_alarm_view(12,NULL,'LIST_FILTER_ITEM',NULL,NULL,NULL)"}));
    EXPECT_EQ(s.m_showAllFilterItems, 1);
    ASSERT_EQ(s.Alarms().size(), 3u);
    EXPECT_TRUE(s.Alarms()[0].onTrue);
    EXPECT_FALSE(s.Alarms()[1].onTrue || s.Alarms()[1].onFalse);
    EXPECT_TRUE(s.Alarms()[2].onFalse);

    fake.calls.clear();
    // Rows count from 0 and columns from 1: column 1 is the name, 2 is TRUE and 3 is FALSE. Row 2
    // is item 70001, the id seen in the call.
    EXPECT_TRUE(s.SetAlarm(2, 2, true));  // TRUE clears FALSE in the same row
    EXPECT_TRUE(s.Alarms()[2].onTrue);
    EXPECT_FALSE(s.Alarms()[2].onFalse);
    // Unchecking the box deletes the stored alarm instead of storing an off state.
    EXPECT_TRUE(s.SetAlarm(0, 2, false));
    EXPECT_FALSE(s.SetAlarm(0, 1, true));  // the name column
    EXPECT_EQ(fake.calls, (Calls{"filter_alarm_set_properties(12,70001,'LIST_FILTER_ITEM','Y',0,'DAILY_DIGEST')",
                                 "filter_alarm_delete(12,1,'LIST_FILTER_ITEM')"}));

    // Defaults after the first fill are kept even when empty.
    fake.calls.clear();
    // Here the user asks for the defaults, so an empty answer is shown as an empty grid and does
    // not fall back to the full list as the first fill did.
    s.ShowAllFilterItems(false);
    EXPECT_EQ(fake.calls.size(), 1u);  // no default items: no states asked
    EXPECT_TRUE(s.Alarms().empty());
    defaultsEmpty = false;
    fake.calls.clear();
    // NULL in place of a filter id deletes the alarms of the whole list in one call. The grid is
    // then filled again, and the defaults now hold one item.
    s.ClearFilterAlarms();
    EXPECT_EQ(fake.calls[0], "filter_alarm_delete(12,NULL,'LIST_FILTER_ITEM')");
    ASSERT_EQ(s.Alarms().size(), 1u);
    EXPECT_EQ(s.Alarms()[0].filterName, "Low");

    // Without a filter_id column the check boxes do nothing.
    fake.answer = [](const std::string&) { return ReplySet({"filter_name"}, {{"Nameless"}}); };
    CSaveListModel n;
    n.m_listId = 3;
    n.LoadFilterAlarms();
    ASSERT_EQ(n.Alarms().size(), 1u);
    EXPECT_FALSE(n.SetAlarm(0, 2, true));
}

TEST(SaveListModel, AChosenListIsTakenWithItsRightsEntry) {
    CSaveListModel d;
    d.m_accessEntries = {{"Private", 0}, {"Shared", 1}, {"Read Only", 2}};
    CSaveListModel::CHOSEN_LIST chosen;
    chosen.listId = 14;
    chosen.title = "Tech Leaders";
    chosen.name = "A name longer than fourteen";
    chosen.rights = "shared";
    chosen.listType = 2;
    // The result is the position of the rights entry, matched without regard to case: "shared"
    // finds "Shared" at 1.
    EXPECT_EQ(d.TakeChosenList(chosen), 1);
    EXPECT_EQ(d.m_listId, 14);
    EXPECT_EQ(d.m_saveAsMode, 1);
    // The name is cut to 14 characters with its blanks kept, the last one included. This differs
    // from a name made out of a long title, which loses its blanks first.
    EXPECT_EQ(d.m_name, "A name longer ");
    EXPECT_EQ(d.m_access, 1);
    // A list id of -1 means that nothing was chosen. The model returns to the state of a new list
    // with id 0, not -1, since 0 is what the save sends for one.
    chosen.listId = -1;
    EXPECT_EQ(d.TakeChosenList(chosen), -1);
    EXPECT_EQ(d.m_listId, 0);
    EXPECT_EQ(d.m_saveAsMode, 0);
}

TEST(SelectList, SaveModeAndCategoriesAndTheChosenRow) {
    FakeListServer fake;
    const std::string lists = ReplySet({"id", "List Title", "List Name", "History", "Send To", "List Type", "Rights"},
                                    {{"12", "Watch List", "watch", "Y", "n", "", "Private"},
                                     {"14", "Tech Leaders", "tech", "n", "y", "", "Shared"}});
    // The order of the tests matters: "doc_view" is also the start of "doc_view_sets()" and of the
    // call for set 2, so the general case has to come last.
    fake.answer = [&](const std::string& call) -> std::string {
        if (call == "doc_view_sets()")
            return ReplySet({"set_id", "set_desc", "doc_type"},
                         {{"1", "My Lists", "LIST"}, {"3", "My Filters", "filter"}, {"2", "Sector Lists", "list"}});
        if (call.rfind("doc_view('LIST',2", 0) == 0) return ReplySet({"id", "List Title"}, {});
        if (call.rfind("doc_view", 0) == 0) return lists;
        return std::string();
    };
    CGetListModel own;
    own.m_ownListsOnly = 1;
    own.Open();
    // Own lists only: the one category is fixed, so the sets are not asked for and set 1 is loaded
    // directly.
    EXPECT_EQ(own.Categories(), (std::vector<std::string>{"My Lists"}));
    EXPECT_EQ(fake.calls, (Calls{"doc_view('LIST',1,'N')"}));

    fake.calls.clear();
    CGetListModel all;
    all.Open();
    // "Most Recent" is put in front and loads with NULL as its set. The doc_type is compared
    // without regard to case, which keeps "list" and drops the filter set; the rest stay in the
    // server's order.
    EXPECT_EQ(all.Categories(), (std::vector<std::string>{"Most Recent", "My Lists", "Sector Lists"}));
    EXPECT_EQ(fake.calls, (Calls{"doc_view_sets()", "doc_view('LIST',NULL,'N')"}));
    EXPECT_EQ(all.Titles(), (std::vector<std::string>{"Watch List", "Tech Leaders"}));
    all.Accept(0);
    EXPECT_EQ(all.m_listId, 12);
    EXPECT_EQ(all.m_history, 1);  // "Y" in capitals
    EXPECT_EQ(all.m_sendTo, 0);
    // The row has an empty list type, which becomes 1.
    EXPECT_EQ(all.m_listType, 1);
    // A row outside the list, above or below, clears the choice made before, so no old id or title
    // can be taken by mistake.
    all.Accept(5);  // beyond the rows
    EXPECT_EQ(all.m_listId, -1);
    EXPECT_TRUE(all.m_title.empty());
    // Position 2 is "Sector Lists". The id sent is the one of that set, not its place in the
    // server's reply, where it came third.
    all.ChooseCategory(2);
    EXPECT_EQ(fake.calls.back(), "doc_view('LIST',2,'N')");
    EXPECT_TRUE(all.Titles().empty());
    all.Accept(-1);
    EXPECT_EQ(all.m_listId, -1);
}

TEST(ListChanges, ModesCaptionAndPickers) {
    using namespace listchanges;
    CISList active;
    CListChangesModel m;
    m.Open(active);
    EXPECT_EQ(m.m_mode, CurrentVersion);
    EXPECT_EQ(m.Caption(), "Load List");
    EXPECT_FALSE(m.IsEnabled(kFromDate) || m.IsEnabled(kToDate) || m.IsEnabled(kToLabel));
    // An earlier version needs one date, so the "to" picker alone is enabled and its label
    // changes; additions and deletions cover a range and need both.
    m.Choose(kPreviousVersion);
    EXPECT_EQ(m.ToLabel(), "As Of:");
    EXPECT_TRUE(m.IsEnabled(kToDate));
    EXPECT_FALSE(m.IsEnabled(kFromDate));
    m.Choose(kAdditions);
    EXPECT_EQ(m.ToLabel(), "To:");
    EXPECT_TRUE(m.IsEnabled(kFromDate) && m.IsEnabled(kToDate));
    m.Choose(kDeletions);
    EXPECT_EQ(m.m_mode, Deletions);
    EXPECT_TRUE(m.IsEnabled(kFromLabel));
    active.m_listId = 14;
    active.m_title = "Tech Leaders";
    CListChangesModel fromActive;
    // Open takes the id and title from the active list. The first model was opened while the list
    // had no title, hence its general caption.
    fromActive.Open(active);
    EXPECT_EQ(fromActive.m_listId, 14);
    EXPECT_EQ(fromActive.Caption(), "Load Tech Leaders");
}

TEST(ListChanges, EachVersionLoadsWithItsCall) {
    FakeListServer fake;
    fake.answer = [](const std::string& call) -> std::string {
        if (call.rfind("work_list_load_history", 0) == 0) return std::string();
        // The reply names handle 5 with 4 rows, and the load takes that number as the new count.
        return InstanceTable({{5, 4}});
    };
    CISList list = ListOnInstance5();
    EXPECT_TRUE(LoadListVersion(list, 14, listchanges::Deletions, 20261101, 20261130));
    EXPECT_EQ(list.m_count, 4);
    // An empty reply makes the load return false. The next load still goes out on handle 5, so a
    // failure does not cost the list its handle.
    EXPECT_FALSE(LoadListVersion(list, 14, listchanges::PreviousVersion, 0, 20261115));
    EXPECT_TRUE(LoadListVersion(list, 14, listchanges::Additions, 20261101, 20261130));
    // The two change loads share one call and differ in its keyword. The history call has a single
    // date, the last argument of LoadListVersion; the 0 passed as the first date is not sent.
    EXPECT_EQ(fake.calls, (Calls{"work_list_load_changes(5,14,1,'DELETIONS',20261101,20261130)",
                                 "work_list_load_history(5,14,1,20261115)",
                                 "work_list_load_changes(5,14,1,'ADDITIONS',20261101,20261130)"}));
    list.m_instanceId = -1;
}

}  // namespace
