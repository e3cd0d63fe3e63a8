// The save-list dialog's calls against the stand-in: properties round trip
// through a reload, a new list saved with a pending default, the alarm grid
// of a stored list, and the select-list dialog's sets.
#include <gtest/gtest.h>

#include <memory>

#include "lists/ISList.h"
#include "lists/SaveList.h"
#include "lists/SelectList.h"
#include "server/KestroServer.h"
#include "tests/lists/support/ListSets.h"

namespace {

using Calls = std::vector<std::string>;

using SaveListPeer = pv::test::ListStandinSuite;

TEST_F(SaveListPeer, PropertiesRoundTripThroughAReload) {
    CISList list;
    ASSERT_TRUE(list.Load(15, true));
    CSaveListModel d;
    // FillFrom brings the stored name along. Since just the title is changed below, the calls
    // carry 'Old Ideas' as the name next to the new title.
    d.FillFrom(list);
    d.m_propertiesMode = 1;
    d.Open();
    d.m_title = "Old Ideas Kept";
    d.m_listType = 3;
    d.m_history = 1;
    d.m_stopLossPct = 9;
    d.m_shadeChart = 1;
    // 0x0000FF is sent as the decimal number 255 and comes back as the text "255" in the document
    // row.
    d.m_bandColor = 0x0000FF;
    standin_->ClearLog();
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, d, SaveListCaller::Properties);
    EXPECT_TRUE(out.failure.empty()) << out.failure;
    EXPECT_EQ(out.listId, 15);
    EXPECT_EQ(Sent(), (Calls{"wp_work_list_save(2, 15, 'Old Ideas', 'Old Ideas Kept', 1, 3)",
                             "wp_list_set_properties(15,'Old Ideas','Old Ideas Kept',NULL,3,0,NULL,'Y','N',9)",
                             "wp_list_history_config(15,NULL,255,'Y','N')"}));
    // A second list object is loaded so that the checks read what the server stored, not what the
    // sequence left in the first one.
    CISList again;
    ASSERT_TRUE(again.Load(15, true));
    EXPECT_EQ(again.m_title, "Old Ideas Kept");
    EXPECT_EQ(again.m_listType, 3);
    EXPECT_EQ(again.m_stopLossPct, 9);
    // The document row carries the rest: history, band, type name.
    std::string call = "doc_view('LIST',1,'N')";
    int unused = 0;
    // The caller owns the result set, hence the unique_ptr.
    std::unique_ptr<CResultSet> docs(server.QueryDataEx(call, &unused));
    ASSERT_NE(docs, nullptr);
    // The row is found by its ID, since the order of the view is not part of the test. -1 means
    // the list is not in the view and stops the test before the fields are read.
    int row = -1;
    for (int r = 0; r < docs->GetStoredRowCount(); ++r)
        if (docs->GetField(r, "ID") == "15") row = r;
    ASSERT_GE(row, 0);
    EXPECT_EQ(docs->GetField(row, "History"), "Y");
    EXPECT_EQ(docs->GetField(row, "sticky"), "Y");
    EXPECT_EQ(docs->GetField(row, "Color Value"), "255");
    EXPECT_EQ(docs->GetField(row, "List Type"), "Portfolio");
}

TEST_F(SaveListPeer, ANewListIsSavedAndThenMadeTheDefault) {
    CISList list;
    std::vector<std::string> symbols{"IBM", "MSFT"};
    ASSERT_TRUE(list.AddSymbols(&symbols, true));
    CSaveListModel d;
    d.FillFrom(list);
    d.m_title = "Fresh Picks From Today";
    d.MakeDefault();  // no id yet: pending
    standin_->ClearLog();
    const SAVE_LIST_OUTCOME out = RunSaveListSequence(list, d, SaveListCaller::SaveActive);
    // The default can be set only after the save has returned an id, so a new list has to get one
    // before the last call is checked.
    ASSERT_GT(out.listId, 0);
    const Calls sent = Sent();
    ASSERT_EQ(sent.size(), 3u);
    // List id 0 asks for a new list. The title has 22 characters, too long for a name, so its
    // blanks are removed and the rest is cut to 14: "FreshPicksFrom".
    EXPECT_EQ(sent[0], "wp_work_list_save(2, 0, 'FreshPicksFrom', 'Fresh Picks From Today', 1, 1)");
    EXPECT_EQ(sent[2], "wp_set_default('def_list_id'," + std::to_string(out.listId) + ")");
    EXPECT_EQ(list.m_listId, out.listId);
}

TEST_F(SaveListPeer, AStoredListsAlarmsAreShownAndChanged) {
    CSaveListModel d;
    d.m_listId = 12;
    d.LoadFilterAlarms();
    ASSERT_FALSE(d.Alarms().empty());
    EXPECT_EQ(d.m_showAllFilterItems, 0);  // the default items came back
    // Picks a row whose TRUE box is set, so that checking FALSE has something to clear.
    int onTrue = -1;
    for (std::size_t i = 0; i < d.Alarms().size(); ++i)
        if (d.Alarms()[i].onTrue) onTrue = static_cast<int>(i);
    ASSERT_GE(onTrue, 0);
    // Column 3 is the FALSE box; setting it must also take TRUE away in that row.
    EXPECT_TRUE(d.SetAlarm(onTrue, 3, true));
    // A new model reads the states back from the server, which shows that the change was stored
    // and not just kept in the first model.
    CSaveListModel again;
    again.m_listId = 12;
    again.LoadFilterAlarms();
    EXPECT_TRUE(again.Alarms()[static_cast<std::size_t>(onTrue)].onFalse);
    EXPECT_FALSE(again.Alarms()[static_cast<std::size_t>(onTrue)].onTrue);
    again.ClearFilterAlarms();
    for (const auto& a : again.Alarms()) EXPECT_FALSE(a.onTrue || a.onFalse);
}

TEST_F(SaveListPeer, SelectListOffersTheListSets) {
    CGetListModel m;
    m.Open();
    ASSERT_GE(m.Categories().size(), 3u);
    EXPECT_EQ(m.Categories()[1], "My Lists");
    EXPECT_FALSE(m.Titles().empty());
    // Category 1 loads its titles, and Accept then takes row 0 of them. Accept works on the rows
    // of the category chosen last, so the order matters.
    m.ChooseCategory(1);
    m.Accept(0);
    EXPECT_EQ(m.m_listId, 12);
    EXPECT_EQ(m.m_title, "Watch List");
    EXPECT_EQ(m.m_history, 1);
}

}  // namespace
