// The application's last commands in the running main frame against the
// stand-in, driven as a user drives them: Export List History writes the
// active list's history through the display's file chooser, Current List
// History opens a report window on the server's open list memberships, the
// group chart's list mode opens a group window over the active list, and
// File > Print Setup (by its keys) takes the orientation clicked in the
// display's page setup dialog into every print job's setup, the report's
// print dialog included, and keeps it after a restart.
#include "tests/commands/gui/CommandsGuiSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/GtkDialogs.h"

#include "app/ui/IMDIClient.h"
#include "multichart/GroupWnd.h"
#include "platform/ui/PrintJob.h"
#include "reports/Report.h"
#include "reportwnd/ReportWnd.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <wx/app.h>
#include <wx/cmndata.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

namespace {

using uitest::ClickWidget;
using uitest::NamedChild;
using uitest::WhenGtkDialog;

// The page setup dialog's orientation buttons.
bool LandscapeChosen(GtkWidget* setup) {
    GtkWidget* radio = NamedChild(setup, "landscape_radio");
    return radio && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio));
}

// ---- the suites ----

class CommandsGuiPeer : public cmdtest::CommandsGuiSuite {
protected:
    void SetUp() override {
        CommandsGuiSuite::SetUp();
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        CommandsGuiSuite::TearDown();
        pv::ui::ApplicationPrintData() = wxPrintData();
    }
    template <class T> T* Active() const { return dynamic_cast<T*>(frame->GetMdiClient()->GetActiveChild()); }
    std::unique_ptr<CResultSet> Ask(std::string call) {
        return std::unique_ptr<CResultSet>(theApp.m_server.QueryData(call));
    }
    // The report window of Current List History, as the key reaches it.
    reportwnd::CReportFrame* OpenCurrentHistory() {
        Choose(34445);
        uitest::PumpUntil([&] { return Active<reportwnd::CReportFrame>() != nullptr; }, 8000);
        return Active<reportwnd::CReportFrame>();
    }
};

// Export List History: enabled only while the active list is bound to a
// stored list; the file chooser proposes the list's name in the documents
// folder, and Return there writes the stored list's history, its column
// names first, a line per period.
TEST_F(CommandsGuiPeer, ExportListHistoryWritesTheStoredListsHistory) {
    EXPECT_FALSE(frame->Router().QueryState(34441).enabled);
    ASSERT_TRUE(theApp.m_activeList.Load(12, true)); // "Watch List", with a daily history
    theApp.UpdateListCaptions(1, 1, 1);
    EXPECT_TRUE(frame->Router().QueryState(34441).enabled);

    WhenGtkDialog chooser("GtkFileChooserDialog", [](GtkWidget* dialog, int step) {
        if (step == 0) {
            EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Export List History");
            EXPECT_STREQ(gtk_file_chooser_get_current_name(GTK_FILE_CHOOSER(dialog)),
                         "Watch List History.txt");
            // the keys go where the pointer is
            ClickWidget(dialog);
            return false;
        }
        uitest::PressKey(WXK_RETURN);
        return true;
    });
    Choose(34441);
    const std::string path = dir / "Watch List History.txt";
    ASSERT_TRUE(uitest::PumpUntil([&] { return chooser.done && !uitest::ModalWindowShows(); }, 15000))
        << ::testing::PrintToString(quiet.shown);
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path << " " << ::testing::PrintToString(quiet.shown);
    std::stringstream written;
    written << in.rdbuf();

    // What the server holds, in the export's form.
    std::unique_ptr<CResultSet> reply = Ask("view_list_history_by_list(12)");
    ASSERT_TRUE(reply);
    ASSERT_GT(reply->GetStoredRowCount(), 10);
    std::string want;
    for (int c = 0; c < reply->GetColCount(); ++c)
        want += (c ? "\t" : "") + reply->GetColumnName(c);
    for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
        want += "\r\n";
        for (int c = 0; c < reply->GetColCount(); ++c)
            want += (c ? "\t" : "") + reply->GetCell(r, c);
    }
    EXPECT_EQ(written.str(), want);
    EXPECT_EQ(written.str().rfind("security_id\tticker\tcompany_name\tdate_on\tdate_off", 0), 0u);
    EXPECT_TRUE(quiet.shown.empty()) << ::testing::PrintToString(quiet.shown);
}

// Current List History: a report window titled after it, whose grid holds
// the open memberships of every list that keeps a history.
TEST_F(CommandsGuiPeer, CurrentListHistoryOpensAReportOfTheOpenMemberships) {
    EXPECT_TRUE(frame->Router().QueryState(34445).enabled);
    reportwnd::CReportFrame* report = OpenCurrentHistory();
    ASSERT_NE(report, nullptr) << ::testing::PrintToString(quiet.shown);
    EXPECT_EQ(report->GetTitle().ToStdString(), "Current List History");
    reportwnd::CReportView* view = report->ActiveView();
    ASSERT_NE(view, nullptr);
    std::unique_ptr<CResultSet> reply = Ask("list_history_current");
    ASSERT_TRUE(reply);
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return view->Tab().m_grid.Rows() == reply->GetStoredRowCount(); }, 8000));
    EXPECT_GT(view->Tab().m_grid.Rows(), 10);
    // the security id is the rows' hidden key; the symbol comes first
    EXPECT_EQ(view->Tab().m_grid.Header(0), "Symbol");
    EXPECT_EQ(view->Tab().m_grid.Key(0), reply->GetCell(0, 0));
    // the request was the window's alone
    EXPECT_TRUE(g_reportRequest.call.empty());
    uitest::Snapshot(report, "list-history-current");
}

// The group chart's list mode: a group membership window over a copy of the
// active list.
TEST_F(CommandsGuiPeer, GroupListModeOpensAGroupWindowOverTheActiveList) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true)); // "Tech Leaders"
    theApp.UpdateListCaptions(1, 1, 1);
    EXPECT_TRUE(frame->Router().QueryState(36945).enabled);
    standin_->ClearLog();
    Choose(36945);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Active<multichart::CGroupFrame>() != nullptr; }, 8000))
        << ::testing::PrintToString(quiet.shown);
    multichart::CGroupFrame* group = Active<multichart::CGroupFrame>();
    EXPECT_EQ(group->Doc().m_pieList.m_count, theApp.m_activeList.m_count);
    EXPECT_EQ(group->Doc().m_pieList.m_title, theApp.m_activeList.m_title);
    ASSERT_GT(group->ViewCount(), 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return group->View(0)->Core().m_loaded; }, 8000));
    EXPECT_GT(group->View(0)->Core().SliceCount(), 0);
    EXPECT_EQ(theApp.m_groupListMode, 0);
    EXPECT_TRUE(quiet.shown.empty()) << ::testing::PrintToString(quiet.shown);
}

// File > Print Setup through the menu bar's keys, over the frame.
void OpenPrintSetupByKeys(CMainFrame* frame) {
    uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
    uitest::PressKey('F', wxMOD_ALT);
    uitest::Pump(5);
    uitest::PressKey('R');
}

// File > Print Setup: the page setup dialog of the display; Landscape clicked
// and Apply make every print job start in landscape (the report's print
// dialog shows it), and the choice comes back after a restart.
TEST_F(CommandsGuiPeer, PrintSetupChoosesTheOrientationOfEveryPrintJob) {
    ASSERT_EQ(pv::ui::ApplicationPrintData().GetOrientation(), wxPORTRAIT);
    bool wasLandscape = true;
    WhenGtkDialog setup("GtkPageSetupUnixDialog", [&](GtkWidget* dialog, int step) {
        if (step == 0) wasLandscape = LandscapeChosen(dialog);
        if (!LandscapeChosen(dialog)) {
            // a click the display lost is clicked again
            if (step % 8 == 0) ClickWidget(NamedChild(dialog, "landscape_radio"));
            return step > 200;
        }
        ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK));
        return true;
    });
    OpenPrintSetupByKeys(frame);
    ASSERT_TRUE(uitest::PumpUntil([&] { return setup.done && !uitest::ModalWindowShows(); }, 20000))
        << "seen " << setup.seen << " " << ::testing::PrintToString(quiet.shown);
    EXPECT_FALSE(wasLandscape);
    EXPECT_EQ(pv::ui::ApplicationPrintData().GetOrientation(), wxLANDSCAPE);
    EXPECT_EQ(g_config.GetProfileInt("Print Setup", "Orientation", 0), 2);

    // The report's Print: its print dialog starts in landscape.
    reportwnd::CReportFrame* report = OpenCurrentHistory();
    ASSERT_NE(report, nullptr);
    reportwnd::CReportView* view = report->ActiveView();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Tab().m_grid.Rows() > 0; }, 8000));
    GtkPageOrientation printed = GTK_PAGE_ORIENTATION_PORTRAIT;
    WhenGtkDialog print("GtkPrintUnixDialog", [&](GtkWidget* dialog, int) {
        if (GtkPageSetup* page = gtk_print_unix_dialog_get_page_setup(GTK_PRINT_UNIX_DIALOG(dialog)))
            printed = gtk_page_setup_get_orientation(page);
        ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL));
        return true;
    });
    const wxRect cell = view->CellToRect(1, 1);
    const wxPoint at =
        view->CalcScrolledPosition(cell.GetPosition()) + wxPoint(cell.width / 2, cell.height / 2);
    // "Print..." is the popup's last entry: Up from the top, then Return.
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(view->GetGridWindow(), at, wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu&) {
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKey(WXK_UP);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return print.done && !uitest::ModalWindowShows(); }, 20000))
        << "seen " << print.seen << " " << ::testing::PrintToString(quiet.shown);
    EXPECT_EQ(printed, GTK_PAGE_ORIENTATION_LANDSCAPE);
    // a cancelled print says nothing
    EXPECT_TRUE(quiet.shown.empty()) << ::testing::PrintToString(quiet.shown);

    // File > Exit and a new start: the program starts with nothing in memory.
    frame->Close(true);
    frame = nullptr;
    uitest::Pump();
    pv::ui::ApplicationPrintData() = wxPrintData();
    profile->Reload();
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(pv::ui::ApplicationPrintData().GetOrientation(), wxLANDSCAPE);
    // The dialog opens on it; Cancel keeps it.
    bool shownLandscape = false;
    WhenGtkDialog again("GtkPageSetupUnixDialog", [&](GtkWidget* dialog, int) {
        shownLandscape = LandscapeChosen(dialog);
        ClickWidget(gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL));
        return true;
    });
    OpenPrintSetupByKeys(frame);
    ASSERT_TRUE(uitest::PumpUntil([&] { return again.done && !uitest::ModalWindowShows(); }, 20000));
    EXPECT_TRUE(shownLandscape);
    EXPECT_EQ(pv::ui::ApplicationPrintData().GetOrientation(), wxLANDSCAPE);
}

} // namespace
