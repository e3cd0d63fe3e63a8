// The "Load List" combo of the running main frame against the stand-in: it
// fills from the server as it drops down and switches the active list.
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ListCombo.h"
#include "app/ui/MainFrame.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <cstdlib>
#include <string>

namespace {

// Plays the user's part on the list combo of a live main frame, then compares the active list in
// theApp with the combo's text and the status bar pane. SetUp builds the frame only once the base
// suite is ready, and TearDown closes it before clearing the active list and ending the base
// suite. Choose sends the drop-down event before it searches, because the combo holds a single
// entry until that event fills it.
class ListComboGui : public pv::test::AppSessionSuite {
protected:
    void SetUp() override {
        AppSessionSuite::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so without this test
        // the frame would be built on a half-made session.
        if (HasFatalFailure()) return;
        frame_ = new CMainFrame;
        ASSERT_TRUE(frame_->LoadFrame());
        frame_->ShowPlaced();
        uitest::Pump();
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, hence the null test. Close(true) cannot be
        // vetoed, and the pump lets the toolkit delete the window.
        if (frame_) frame_->Close(true);
        uitest::Pump();
        // theApp outlives the test, so a list left here would still be active in the next one.
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        AppSessionSuite::TearDown();
    }
    // Drops the combo down and chooses the item with this text, as the user does.
    void Choose(CListCombo* combo, const std::string& text) {
        wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
        drop.SetEventObject(combo);
        // The handler runs inside this call, so the entries are in place for the search below.
        combo->ProcessWindowEvent(drop);
        // The true asks for a case-sensitive match; the leading space of " <no list file>" counts
        // too.
        const int at = combo->FindString(text, true);
        ASSERT_NE(at, wxNOT_FOUND) << text;
        combo->SetSelection(at);
        // SetSelection sends no event by itself, so the selection event is made by hand.
        wxCommandEvent select(wxEVT_COMBOBOX, combo->GetId());
        select.SetEventObject(combo);
        select.SetInt(at);
        combo->ProcessWindowEvent(select);
        uitest::Pump();
    }
    std::string ListPane() {
        CIStatusBar* sb = frame_->GetIStatusBar();
        return sb->GetPaneText(sb->CommandToIndex(136));
    }
    uitest::ScratchProfile profile_;
    CMainFrame* frame_ = nullptr;
};

TEST_F(ListComboGui, SwitchesTheActiveList) {
    auto* combo = dynamic_cast<CListCombo*>(frame_->FindWindow(ids::kComboLoadList));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetCount(), 1u);
    EXPECT_EQ(combo->GetValue(), " <no list file>");

    // The browse bar is hidden; choosing a list shows it.
    if (frame_->Docks().IsBarVisible(ids::kBarListViewer)) frame_->Docks().ToggleBar(ids::kBarListViewer);
    Choose(combo, "Tech Leaders");
    EXPECT_GT(combo->GetCount(), 3u);
    EXPECT_EQ(theApp.m_activeList.m_listId, 14);
    EXPECT_EQ(theApp.m_activeList.m_title, "Tech Leaders");
    EXPECT_EQ(combo->GetValue(), "Tech Leaders");
    EXPECT_EQ(ListPane(), "List " + std::to_string(theApp.m_activeList.m_count));
    EXPECT_TRUE(frame_->Docks().IsBarVisible(ids::kBarListViewer));

    if (const char* folder = std::getenv("PV_UI_IMAGES")) {
        const int width = 220;
        wxBitmap shot(width, static_cast<int>(combo->GetCount()) * 20 + 4);
        {
            // The inner block ends the memory DC, which releases the bitmap before it is saved.
            wxMemoryDC dc(shot);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(combo->GetFont());
            combo->PaintList(dc, width);
        }
        EXPECT_TRUE(shot.SaveFile(std::string(folder) + "/list-combo.png", wxBITMAP_TYPE_PNG));
    }
    Choose(combo, "Watch List");
    EXPECT_EQ(theApp.m_activeList.m_listId, 12);
    EXPECT_EQ(combo->GetValue(), "Watch List");

    // Back to no list: the active list is emptied.
    Choose(combo, " <no list file>");
    EXPECT_EQ(theApp.m_activeList.m_listId, 0);
    EXPECT_EQ(theApp.m_activeList.m_count, 0);
    EXPECT_EQ(ListPane(), "List 0");

    // The frame's list name reaches the combo through message 1025.
    theApp.m_frame.setListComboFile("Filter Result");
    EXPECT_EQ(combo->GetValue(), "Filter Result");
}

TEST_F(ListComboGui, ListSetMenu) {
    auto* combo = dynamic_cast<CListCombo*>(frame_->FindWindow(ids::kComboLoadList));
    ASSERT_NE(combo, nullptr);
    // The menu is built without being popped up, so no modal menu loop holds up the test.
    std::unique_ptr<wxMenu> menu = combo->MakeSetMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), 3u);
    EXPECT_EQ(menu->FindItemByPosition(0)->GetItemLabelText(), "Most Recent");
    EXPECT_TRUE(menu->IsChecked(34551));
    EXPECT_EQ(menu->FindItemByPosition(1)->GetItemLabelText(), "My Lists");
    EXPECT_EQ(menu->FindItemByPosition(2)->GetId(), 34553);
}

} // namespace
