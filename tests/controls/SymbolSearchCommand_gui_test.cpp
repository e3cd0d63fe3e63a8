// Edit > Search in the main frame: the company search against the stand-in,
// and a chart of the chosen symbol.
#include "support/OpenFrame.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/SymbolSearch.h"
#include "controls/SharedDialogsWnd.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

namespace {

class SymbolSearchCommand : public pv::test::StandinSuite {};

wxPoint Centre(wxWindow* w) {
    const wxRect r = w->GetScreenRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

TEST_F(SymbolSearchCommand, EditSearchFindsByTickerAndOpensTheChosenSymbolInAChart) {
    uitest::ScratchProfile profile;
    uitest::LogOnToStandin(*standin_);
    uitest::OpenFrame f;
    ASSERT_TRUE(f.ok);
    wxMenuBar* bar = f->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    bar->UpdateMenus();
    wxMenuItem* item = bar->FindItem(kEditSymbolSearch);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->IsEnabled());
    std::vector<std::pair<std::string, int>> charts;
    theApp.m_frame.showSymbolInChart = [&](const std::string& s, int id) { charts.emplace_back(s, id); };

    // the dialog, driven while it is modal
    std::string chosenRow;
    int step = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // The active window may be null or some other window, so the top-level windows are
        // searched as a second way to the dialog.
        auto* dlg = dynamic_cast<CSymSearchDlg*>(wxGetActiveWindow());
        if (!dlg) {
            for (wxWindow* w : wxTopLevelWindows)
                if ((dlg = dynamic_cast<CSymSearchDlg*>(w))) break;
        }
        // Ticks that come too early return before the step counter moves, so no step is lost.
        if (!dlg || !dlg->IsModal()) return;
        wxUIActionSimulator sim;
        // The counter moves on before the action runs, so a tick that fires during a step takes
        // the next case and does not repeat this one.
        switch (step++) {
        case 0:
            if (auto* look = dynamic_cast<wxChoice*>(dlg->FindWindow(CSymSearchDlg::kLookIn))) look->SetSelection(1);
            sim.MouseMove(Centre(dlg->FindWindow(CSymSearchDlg::kSearchText)));
            uitest::Pump(2);
            sim.MouseClick();
            uitest::Pump(2);
            sim.Char('a');
            break;
        case 1:
            sim.MouseMove(Centre(dlg->FindWindow(CSymSearchDlg::kStart)));
            uitest::Pump(2);
            sim.MouseClick();
            break;
        case 2: {
            wxListCtrl* list = dlg->ActiveList();
            // The second row is needed. Cancelling here leaves chosenRow empty, which the
            // assertion after the run reports.
            if (!list || list->GetItemCount() < 2) {
                dlg->EndModal(wxID_CANCEL);
                break;
            }
            chosenRow = list->GetItemText(1).ToStdString();
            wxRect r;
            list->GetItemRect(1, r);
            sim.MouseMove(list->ClientToScreen(wxPoint(r.x + 20, r.y + r.height / 2)));
            uitest::Pump(2);
            uitest::DoubleClickHere();
            break;
        }
        // A dialog still open after the double-click is cancelled, so a failed choice ends the
        // test and does not hang it.
        default: dlg->EndModal(wxID_CANCEL);
        }
    });
    driver.Start(200);
    // the menu command as the menu sends it
    wxCommandEvent menu(wxEVT_MENU, kEditSymbolSearch);
    menu.SetEventObject(f.frame);
    f->GetEventHandler()->ProcessEvent(menu);
    driver.Stop();

    const auto calls = uitest::CallTexts(*standin_);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "wp_security_directory_find('TICKER','a')"), calls.end());
    ASSERT_FALSE(chosenRow.empty());
    EXPECT_EQ(chosenRow.substr(0, 1), "A");
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0], (std::pair<std::string, int>{chosenRow, -1}));
    theApp.m_server.Logoff();
}

} // namespace
