#include "support/OpenListEntry.h"
#include "support/WxTestEnv.h"

#include "shell/KestroConfig.h"
#include "app/ui/CustomizeSheet.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/DockHost.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/panel.h>

#include <algorithm>
#include <vector>

namespace {

constexpr int kStandard = 59392;
constexpr int kDocs = 59403;
constexpr int kChart = 59404;

struct Frame {
    CMainFrame* frame = new CMainFrame;
    bool ok = false;
    Frame() {
        ok = frame->LoadFrame();
        if (ok) {
            frame->ShowPlaced();
            uitest::Pump();
        }
    }
    ~Frame() {
        frame->Close(true);
        uitest::Pump();
    }
    std::vector<int> Buttons(int bar) { return frame->Docks().ToolBarButtons(bar); }
    int IndexOf(int bar, int command) {
        const std::vector<int> b = Buttons(bar);
        auto it = std::find(b.begin(), b.end(), command);
        return it == b.end() ? -1 : static_cast<int>(it - b.begin());
    }
};

} // namespace

TEST(CustomizeGui, DroppedAndRemovedButtonsComeBackAfterRestart) {
    uitest::ScratchProfile profile;
    std::vector<int> standard, chart;
    {
        Frame f;
        ASSERT_TRUE(f.ok);
        const std::vector<int> defaults = f.Buttons(kStandard);
        CCustomizeSheet sheet(f.frame);
        // From the commands page to the front of the Standard toolbar: "Area
        // Stats" is on no toolbar at first.
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, CCustomizeSheet::DragPayload(33868, 0, -1),
                                      wxPoint(0, 0)),
                  wxDragCopy);
        EXPECT_EQ(f.IndexOf(kStandard, 33868), 0);
        wxAuiToolBar* bar = f.frame->Docks().GetToolBar(kStandard);
        ASSERT_TRUE(bar->FindTool(33868));
        EXPECT_EQ(bar->FindTool(33868)->GetShortHelp(), "Area Stats");
        EXPECT_TRUE(bar->FindTool(33868)->GetBitmapBundle().IsOk());
        // Twice on one toolbar, and a combo box away from its toolbar: refused.
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, CCustomizeSheet::DragPayload(33868, 0, -1),
                                      wxPoint(0, 0)),
                  wxDragCancel);
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, CCustomizeSheet::DragPayload(32930, 0, -1),
                                      wxPoint(0, 0)),
                  wxDragCancel);
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, "rubbish", wxPoint(0, 0)), wxDragCancel);
        // From the Chart toolbar to the Standard toolbar's end: the source
        // is told to give it up.
        const int zoomIn = f.IndexOf(kChart, 32945);
        ASSERT_GE(zoomIn, 0);
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, CCustomizeSheet::DragPayload(32945, kChart, zoomIn),
                                      wxPoint(30000, 30000)),
                  wxDragMove);
        EXPECT_EQ(f.Buttons(kStandard).back(), 32945);
        EXPECT_TRUE(sheet.RemoveButton(kChart, zoomIn));
        EXPECT_EQ(f.IndexOf(kChart, 32945), -1);
        // Print leaves the Standard toolbar.
        EXPECT_TRUE(sheet.RemoveButton(kStandard, f.IndexOf(kStandard, 57607)));
        EXPECT_EQ(f.IndexOf(kStandard, 57607), -1);
        EXPECT_EQ(f.Buttons(kStandard).size(), defaults.size() + 1);
        // A drag along the toolbar moves the button.
        EXPECT_EQ(sheet.DropOnToolBar(kStandard, CCustomizeSheet::DragPayload(33868, kStandard, 0),
                                      wxPoint(30000, 30000)),
                  wxDragCopy);
        EXPECT_EQ(f.Buttons(kStandard).back(), 33868);
        standard = f.Buttons(kStandard);
        chart = f.Buttons(kChart);
    }
    profile.Reload();
    {
        Frame f;
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.Buttons(kStandard), standard);
        EXPECT_EQ(f.Buttons(kChart), chart);
        EXPECT_EQ(f.frame->Docks().GetToolBar(kStandard)->FindTool(33868)->GetShortHelp(),
                  "Area Stats");
        // Reset gives the toolbar its first buttons, and that is kept too.
        CCustomizeSheet sheet(f.frame);
        sheet.ResetToolBar(kStandard);
        EXPECT_EQ(f.Buttons(kStandard), f.frame->Docks().DefaultToolBarButtons(kStandard));
        standard = f.Buttons(kStandard);
    }
    profile.Reload();
    {
        Frame f;
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f.Buttons(kStandard), standard);
        EXPECT_EQ(f.Buttons(kChart), chart);
    }
}

TEST(CustomizeGui, DamagedSavedButtonsKeepTheDefaults) {
    uitest::ScratchProfile profile;
    g_config.WriteProfileString(CMainFrame::kBarStateName, "Buttons59392", "57601,x,57607");
    g_config.WriteProfileString(CMainFrame::kBarStateName, "Buttons59399", "32875");
    Frame f;
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f.Buttons(kStandard), f.frame->Docks().DefaultToolBarButtons(kStandard));
    EXPECT_EQ(f.Buttons(59399), std::vector<int>{32875});
}

TEST(CustomizeGui, ComboButtonsAreHiddenAndShownAgain) {
    uitest::ScratchProfile profile;
    Frame f;
    ASSERT_TRUE(f.ok);
    CCustomizeSheet sheet(f.frame);
    // The "Load List" combo (owner-drawn, not a plain combo box).
    wxWindow* combo = f.frame->FindWindow(32930);
    ASSERT_NE(combo, nullptr);
    f.frame->Docks().ShowBar(kDocs, true);
    ASSERT_TRUE(sheet.RemoveButton(kDocs, f.IndexOf(kDocs, 32930)));
    EXPECT_EQ(f.frame->FindWindow(32930), combo); // kept for the frame, hidden
    EXPECT_FALSE(combo->IsShown());
    EXPECT_TRUE(sheet.AddButton(kDocs, 32930, 0));
    EXPECT_EQ(f.IndexOf(kDocs, 32930), 0);
    EXPECT_TRUE(combo->IsShown());
    EXPECT_EQ(f.frame->Docks().GetToolBar(kDocs)->FindTool(32930)->GetWindow(), combo);
}

TEST(CustomizeGui, SheetLeavesTheToolbarsLiveWhileTheFrameWaits) {
    uitest::ScratchProfile profile;
    Frame f;
    ASSERT_TRUE(f.ok);
    CCustomizeSheet sheet(f.frame);
    bool checked = false;
    sheet.CallAfter([&] {
        checked = true;
        EXPECT_TRUE(sheet.IsModal());
        EXPECT_TRUE(f.frame->Docks().GetToolBar(kStandard)->IsThisEnabled());
        EXPECT_FALSE(f.frame->GetMdiClient()->IsThisEnabled());
        // Buttons do not run their commands while the sheet is open.
        wxCommandEvent click(wxEVT_TOOL, 32991);
        f.frame->Docks().GetToolBar(kStandard)->GetEventHandler()->ProcessEvent(click);
        EXPECT_FALSE(f.frame->IsFullScreen());
        // The OK button ends it.
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(sheet.FindWindow(wxID_OK));
        sheet.GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(sheet.ShowModal(), wxID_OK);
    EXPECT_TRUE(checked);
    EXPECT_TRUE(f.frame->GetMdiClient()->IsThisEnabled());
}

// The sheet greys the frame's windows while a list's in-place symbol entry
// has the keyboard (the List Viewer's, opened by a double click): the entry
// ends as it loses the focus, before the toolkit walks the greyed windows,
// not within that walk (which went on to the entry's freed widget: eight
// criticals).
TEST(CustomizeGui, AnOpenListEntryEndsBeforeTheSheetGreysTheFrame) {
    uitest::ScratchProfile profile;
    Frame f;
    ASSERT_TRUE(f.ok);
    wxListCtrl* list = uitest::OpenListEntry(f.frame);
    ASSERT_NE(list, nullptr);
    wxWindow* panel = list->GetParent();
    CCustomizeSheet sheet(f.frame);
    sheet.CallAfter([&] {
        EXPECT_EQ(list->GetEditControl(), nullptr);
        EXPECT_FALSE(panel->IsThisEnabled());
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        ok.SetEventObject(sheet.FindWindow(wxID_OK));
        sheet.GetEventHandler()->ProcessEvent(ok);
    });
    EXPECT_EQ(sheet.ShowModal(), wxID_OK);
    EXPECT_TRUE(panel->IsThisEnabled());
}
