// The "Edit Filter" dialog in the running main frame against the stand-in:
// Edit > Filter opens it, clicks on an item's picture cycle its state on the
// server, a burst of clicks gives one run, OK makes the result the active
// list and the list bar shows it.
#include "shell/KestroApp.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "controls/ListBoxesWnd.h"
#include "filterwnd/FilterCommands.h"
#include "filterwnd/CustomFilterDlg.h"
#include "filterwnd/FilterCombo.h"
#include "controls/SmallControlsWnd.h"
#include "filterwnd/FilterDlg.h"
#include "filterwnd/SaveFilterDlg.h"
#include "platform/base/Prompt.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/filterwnd/ModalWaits.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/MainFrameSuite.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

using uitest::ClickButton;

class FilterDlgGui : public uitest::MainFrameSuite {
protected:
    void SetUp() override {
        MainFrameSuite::SetUp();
        if (HasFatalFailure()) return;
        std::string call = "work_filter_clear(1)";
        int unused = 0;
        delete theApp.m_server.QueryDataEx(call, &unused);
    }
    void TearDown() override {
        CloseFrame();
        theApp.m_activeFilter.ResetContents();
        EndSession();
    }
    std::vector<std::string> Sent(const char* prefix) const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (r.call.rfind(prefix, 0) == 0) out.push_back(r.call);
        return out;
    }
    std::string ListPane() {
        CIStatusBar* sb = frame_->GetIStatusBar();
        return sb->GetPaneText(sb->CommandToIndex(136));
    }
};

TEST_F(FilterDlgGui, CycleAnItemRunOnceAndTakeTheResult) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));  // "Tech Leaders", 25 securities
    theApp.UpdateListCaptions(1, 1, 1);
    const int source = theApp.m_activeList.m_instanceId;
    bool inside = false;
    WhenModal<CFilterDlg>([&](CFilterDlg* dlg) {
        inside = true;
        // An empty work filter opens on Setup; the first run comes by itself.
        EXPECT_EQ(dlg->CurrentTab(), CFilterDlg::kTabSetup);
        ASSERT_TRUE(uitest::PumpUntil([&] { return dlg->Runs() == 1; }, 30000));
        uitest::ExpectNothingClipped(dlg);
        CGraphicCheckList* items = dlg->ItemList();
        ASSERT_GE(items->GetItemCount(), 2u);
        standin_->ClearLog();
        // Four clicks on the second item's picture: True, False, cleared,
        // True again, with one run after the last. The run waits for half a
        // second without a change: on a loaded machine a click can come
        // later than that after the one before, and the run that pause lets
        // through is the program's answer to a slow user, not to a burst.
        const int y = items->GetRowHeight() + items->GetRowHeight() / 2;
        int paused = 0;
        auto before = std::chrono::steady_clock::now();
        for (int i = 0; i < 4; ++i) {
            const int runs = dlg->Runs();
            const auto start = std::chrono::steady_clock::now();
            uitest::Click(items, wxPoint(items->GetPictureWidth() / 2, y));
            uitest::Pump(3);
            if (dlg->Runs() != runs) {
                ++paused;
                EXPECT_GE(std::chrono::steady_clock::now() - before,
                          std::chrono::milliseconds(workfilter::RunTimer::kDelayMs))
                    << "a run within a burst, at click " << i + 1;
            }
            before = start;
        }
        EXPECT_EQ(items->GetCheckState(1), 1);
        uitest::Snapshot(dlg, "filter-dialog-setup");
        ASSERT_TRUE(uitest::PumpUntil([&] { return dlg->Runs() == 2 + paused; }, 30000));
        uitest::PumpUntil([] { return false; }, 700);
        EXPECT_EQ(dlg->Runs(), 2 + paused);
        const auto states = Sent("wp_work_filter_set_state(");
        ASSERT_EQ(states.size(), 4u);
        EXPECT_EQ(states[0], "wp_work_filter_set_state(2,'Y')");
        EXPECT_EQ(states[1], "wp_work_filter_set_state(2,'N')");
        EXPECT_EQ(states[2], "wp_work_filter_set_state(2,'DELETE')");
        const auto runs = Sent("wp_work_filter_execute(");
        ASSERT_EQ(runs.size(), 1u + paused);
        EXPECT_EQ(runs.back(), "wp_work_filter_execute(NULL, 'N', " + std::to_string(source) + ", " +
                                   std::to_string(dlg->Result().m_instanceId) + ", 'Y')");
        EXPECT_FALSE(dlg->PassedText().empty());
        // The results tab shows the one item.
        wxNotebook* tabs = dlg->Tabs();
        dlg->ShowTab(CFilterDlg::kTabResults);
        uitest::Pump(5);
        EXPECT_EQ(dlg->ResultsList()->GetItemCount(), 1);
        EXPECT_TRUE(dlg->ResultsList()->IsShown());
        uitest::Snapshot(dlg, "filter-dialog");
        EXPECT_EQ(tabs->GetSelection(), CFilterDlg::kTabResults);
        ClickButton(dlg, wxID_OK);
    });
    frame_->Commands().Execute(filterwnd::kEditFilter);
    EXPECT_TRUE(inside);
    uitest::Pump(5);
    // The result is the active list, the bar's pane shows its count.
    EXPECT_NE(theApp.m_activeList.m_instanceId, source);
    EXPECT_LT(theApp.m_activeList.m_count, 25);
    EXPECT_TRUE(theApp.m_activeList.m_modified);
    EXPECT_EQ(ListPane(), "List " + std::to_string(theApp.m_activeList.m_count));
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_NE(prompt_.texts.back().find("passed the filter"), std::string::npos);
    EXPECT_TRUE(theApp.m_activeFilter.m_modified);
    EXPECT_EQ(theApp.m_activeFilter.GetSelectedBit(2), 1);
}

TEST_F(FilterDlgGui, ReopensOnSelectedAndCloseKeepsTheServersFilter) {
    // The active filter and the server's work filter hold item 3 as False.
    std::string call = "work_filter_set_state(3,'N')";
    int unused = 0;
    delete theApp.m_server.QueryDataEx(call, &unused);
    theApp.EnsureFilterCatalog();
    workfilter::ApplyState(theApp.m_activeFilter, 3, workfilter::kFalse);
    const int count = theApp.m_activeList.m_count;
    WhenModal<CFilterDlg>([&](CFilterDlg* dlg) {
        EXPECT_EQ(dlg->CurrentTab(), CFilterDlg::kTabSelected);
        ASSERT_EQ(dlg->SelectedList()->GetItemCount(), 1u);
        EXPECT_EQ(dlg->SelectedList()->GetCheckState(0), 2);
        // Space on the selected row cycles it back out of the filter.
        dlg->SelectedList()->SetSelection(0);
        dlg->SelectedList()->SetFocus();
        wxWindow* list = dlg->SelectedList();
        uitest::MovePointer(list, wxPoint(list->GetSize().x / 2, list->GetSize().y / 2));
        uitest::PressKey(WXK_SPACE);
        uitest::Pump(3);
        EXPECT_EQ(dlg->SelectedList()->GetCheckState(0), 0);
        ClickButton(dlg, wxID_CANCEL);
    });
    frame_->Commands().Execute(filterwnd::kEditFilter);
    uitest::Pump(3);
    EXPECT_EQ(theApp.m_activeList.m_count, count);
    EXPECT_FALSE(Sent("wp_work_filter_set_state(3,'DELETE')").empty());
}

TEST_F(FilterDlgGui, SaveFilterAsksForADescription) {
    SAVE_FILTER_VALUES v;
    v.name = "HiDiv";
    bool inside = false;
    WhenModal<wxDialog>([&](wxDialog* dlg) {
        inside = true;
        uitest::ExpectNothingClipped(dlg);
        ClickButton(dlg, wxID_OK);  // no description yet: refused
        uitest::Pump(3);
        EXPECT_TRUE(dlg->IsModal());
        auto* desc = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(1310));
        ASSERT_NE(desc, nullptr);
        desc->SetValue("High dividend payers");
        uitest::Snapshot(dlg, "save-filter");
        ClickButton(dlg, wxID_OK);
    });
    EXPECT_TRUE(filterwnd::RunSaveFilter(frame_, &v));
    EXPECT_TRUE(inside);
    EXPECT_EQ(v.description, "High dividend payers");
    EXPECT_EQ(prompt_.texts, std::vector<std::string>{"Please enter a Filter Description"});
}

TEST_F(FilterDlgGui, ASavedFilterFromTheComboFiltersTheActiveList) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    auto* combo = dynamic_cast<CFilterCombo*>(frame_->FindWindow(filterwnd::kLoadFilter));
    ASSERT_NE(combo, nullptr);
    // Filled as it drops down (the frame was made before the logon).
    wxCommandEvent drop(wxEVT_COMBOBOX_DROPDOWN, combo->GetId());
    drop.SetEventObject(combo);
    combo->ProcessWindowEvent(drop);
    const int at = combo->FindString("New 52-Week High", true);
    ASSERT_NE(at, wxNOT_FOUND);
    combo->SetSelection(at);
    wxCommandEvent select(wxEVT_COMBOBOX, combo->GetId());
    select.SetEventObject(combo);
    select.SetInt(at);
    combo->ProcessWindowEvent(select);
    uitest::Pump(5);
    EXPECT_EQ(theApp.m_activeFilter.m_serverId, 1);
    EXPECT_EQ(theApp.m_activeFilter.m_title, "New 52-Week High");
    EXPECT_LT(theApp.m_activeList.m_count, 25);
    EXPECT_EQ(ListPane(), "List " + std::to_string(theApp.m_activeList.m_count));
    EXPECT_EQ(combo->GetValue(), "New 52-Week High");
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.back(), workfilter::PassedMessage(theApp.m_activeList.m_count));

    // The real context menu switches to the library.
    bool shown = uitest::InsidePopup(
        [&] { uitest::Click(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            EXPECT_TRUE(menu.IsChecked(CFilterCombo::kMyFilters));
            EXPECT_FALSE(menu.IsChecked(CFilterCombo::kFilterLibrary));
            return true;
        });
    EXPECT_TRUE(shown);
    wxCommandEvent library(wxEVT_MENU, CFilterCombo::kFilterLibrary);
    combo->ProcessWindowEvent(library);
    EXPECT_EQ(combo->Model().Set(), 2);
    EXPECT_NE(combo->FindString("Dividend Trend", true), wxNOT_FOUND);

    // " <no filter>" empties the active filter.
    combo->SetSelection(0);
    wxCommandEvent none(wxEVT_COMBOBOX, combo->GetId());
    none.SetEventObject(combo);
    none.SetInt(0);
    combo->ProcessWindowEvent(none);
    EXPECT_EQ(theApp.m_activeFilter.m_serverId, 0);
    EXPECT_EQ(combo->GetValue(), " <no filter>");
}

TEST_F(FilterDlgGui, CustomFilterEditedThroughTheGrid) {
    theApp.m_activeCustomFilter.ResetContents();
    theApp.m_activeCustomFilter.m_items = {{3, 1, 0, 1234567890.0f, 0}};
    bool inside = false;
    WhenModal<CEditFilterRange>([&](CEditFilterRange* dlg) {
        inside = true;
        uitest::ExpectNothingClipped(dlg);
        CNotifyGrid* grid = dlg->Grid();
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetNumberRows(), 80);
        EXPECT_EQ(grid->GetCellValue(1, 0), "Market Cap");
        EXPECT_EQ(grid->GetCellValue(1, 1), "1.2B");
        // Type a maximum for "Closing Price" (row 0) through the keyboard.
        const wxRect cell = grid->CellToRect(0, 2);
        wxWindow* area = grid->GetGridWindow();
        uitest::Click(area, cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
        uitest::Pump(3);
        uitest::PressKey(WXK_F2);
        uitest::Pump(3);
        uitest::TypeText("25");
        uitest::PressKey(WXK_RETURN);
        uitest::Pump(5);
        ASSERT_EQ(dlg->Conditions()->GetCount(), 2u);
        EXPECT_EQ(dlg->Conditions()->GetString(0), "Closing Price :  max 25.00");
        uitest::Snapshot(dlg, "custom-filter-editor");
        ClickButton(dlg, wxID_OK);
    });
    frame_->Commands().Execute(CEditFilterRange::kCommand);
    EXPECT_TRUE(inside);
    const CCustomFilter& f = theApp.m_activeCustomFilter;
    ASSERT_EQ(f.GetItemCount(), 2);
    EXPECT_EQ(f.GetItem(0)->field, 76);
    EXPECT_EQ(f.GetItem(0)->maximum, 25.0f);
    EXPECT_EQ(f.GetItem(1)->minimum, 1234567890.0f);  // not edited: whole
    EXPECT_TRUE(f.m_modified);
    theApp.m_activeCustomFilter.ResetContents();
}

// The combo's own pop-up: "My Filters" and "Filter Library" show enabled
// and a choice made with the keys switches the set.
TEST_F(FilterDlgGui, TheFilterCombosPopUpSwitchesTheSet) {
    auto* combo = dynamic_cast<CFilterCombo*>(frame_->FindWindow(filterwnd::kLoadFilter));
    ASSERT_NE(combo, nullptr);
    ASSERT_EQ(combo->Model().Set(), 1);
    uitest::EventWatch watch;
    std::vector<uitest::MenuItemState> items;
    const bool shown = uitest::InsidePopup(
        [&] { uitest::Click(combo, wxPoint(combo->GetSize().x / 2, combo->GetSize().y / 2), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            items = uitest::MenuItems(menu, combo);
            uitest::PressKey(WXK_HOME);
            uitest::PressKey(WXK_DOWN);
            uitest::PressKey(WXK_RETURN);
            return false;
        });
    ASSERT_TRUE(shown);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "My Filters");
    EXPECT_TRUE(items[0].enabled);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].path, "Filter Library");
    EXPECT_TRUE(items[1].enabled);
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(CFilterCombo::kFilterLibrary); }, 5000));
    EXPECT_EQ(combo->Model().Set(), 2);
    EXPECT_NE(combo->FindString("Dividend Trend", true), wxNOT_FOUND);
}

// Typed straight into a cell of each field with a preset list (no F2 first):
// the first key opens the cell's editor and is the first character of the
// text, so the bound is the whole typed number. Each field is reached through
// the "Category" list, in the rows the grid shows unscrolled (field 66,
// "Income", is listed only far down "All").
TEST_F(FilterDlgGui, TheFirstKeyTypedIntoAPresetCellIsKept) {
    struct Case {
        int category;
        int field;
        const char* typed;
        float minimum;
    };
    const Case cases[] = {{1, 76, "100", 100.0f}, {1, 3, "1.5b", 1.5e9f}, {2, 4, "5b", 5e9f},
                          {1, 9, "50m", 5e7f},    {7, 30, "10k", 1e4f},   {8, 77, "2.5m", 2.5e6f}};
    theApp.m_activeCustomFilter.ResetContents();
    bool inside = false;
    WhenModal<CEditFilterRange>([&](CEditFilterRange* dlg) {
        inside = true;
        CNotifyGrid* grid = dlg->Grid();
        ASSERT_NE(grid, nullptr);
        auto* categories = dynamic_cast<wxListBox*>(dlg->FindWindow(1675));
        ASSERT_NE(categories, nullptr);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // "All" clicked, then Down to the category.
            uitest::Click(categories, wxPoint(10, 6));
            ASSERT_TRUE(uitest::PumpUntil([&] { return categories->GetSelection() == 0; }));
            uitest::PressKeys(WXK_DOWN, c.category);
            ASSERT_TRUE(uitest::PumpUntil([&] { return categories->GetSelection() == c.category; }));
            int row = -1;
            ASSERT_TRUE(uitest::PumpUntil([&] {
                row = 0;
                while (row < grid->GetNumberRows() &&
                       grid->GetCellValue(row, 0) != customfilter::FieldName(c.field))
                    ++row;
                return row < grid->GetNumberRows();
            }));
            const wxRect cell = grid->CellToRect(row, 1);
            ASSERT_LT(cell.GetBottom(), grid->GetGridWindow()->GetClientSize().y);
            uitest::Click(grid->GetGridWindow(),
                          cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
            ASSERT_TRUE(uitest::PumpUntil(
                [&] { return grid->GetGridCursorRow() == row && grid->GetGridCursorCol() == 1; }));
            uitest::TypeText(c.typed);
            uitest::PressKey(WXK_RETURN);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !grid->IsCellEditControlShown(); }));
            EXPECT_EQ(grid->GetCellValue(row, 1), c.typed);
        }
        ClickButton(dlg, wxID_OK);
    });
    frame_->Commands().Execute(CEditFilterRange::kCommand);
    EXPECT_TRUE(inside);
    const CCustomFilter& f = theApp.m_activeCustomFilter;
    for (const Case& c : cases) {
        const CUSTOM_FILTER_ITEM* item = nullptr;
        for (int i = 0; i < f.GetItemCount(); ++i)
            if (f.GetItem(i)->field == c.field) item = f.GetItem(i);
        ASSERT_NE(item, nullptr) << c.field;
        EXPECT_TRUE(item->hasMin) << c.field;
        EXPECT_EQ(item->minimum, c.minimum) << c.typed;
    }
    theApp.m_activeCustomFilter.ResetContents();
}

} // namespace
