// The main frame's part of the application's tools: the trendline and alarm
// commands, the exports (ATR table, Ridgeline comparison report and page),
// help and Make List Security, over their cores in commands/.
#include "app/ui/MainFrameTools.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartExportWnd.h"
#include "chartwnd/ChartFrameWnd.h"
#include "commands/AppCommands.h"
#include "commands/Exports.h"
#include "commands/TrendTools.h"
#include "commands/UserCommands.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/ModalState.h"
#include "reports/Report.h"
#include "reportwnd/ReportWnd.h"
#include "res/Resources.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/progdlg.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <memory>

namespace {

// Connects the tool commands to the functions of appcmd and supplies the window side: dialogs, a
// progress box, messages and access to the MDI client. WireAppTools fills the frame's command
// table; a handler then either calls appcmd directly or goes through a helper that first asks the
// user and passes the answers on. The frame's timers reach the trendline analysis through
// RunTrendlineTool as well. The helpers work on shared state in theApp, such as the server and the
// active list, and the handlers hold a reference to the frame, which must outlive them.
constexpr int kRunTrendline = 33585;
constexpr int kCheckFilterAlarms = 36920;
constexpr int kImportTrendlines = 33743;
constexpr int kTrendFlagSet = 34408;
constexpr int kTrendFlagClear = 34409;
// The access ids are the two ends of a range: 34411 has no constant here but is handled too.
constexpr int kAccessPrivate = 34410;
constexpr int kAccessReadOnly = 34412;
constexpr int kCreateAtrTable = 36942;
constexpr int kRidgelineComparison = 3044;
constexpr int kRidgelineView = 34597;
constexpr int kHelpContents = 33870;
constexpr int kHelpSearch = 33871;
constexpr int kHelpIndex = 57666;
constexpr int kMakeListSecurity = 34320;

// Controls of "Import Trendlines".
constexpr int kImportFolder = 1901;
constexpr int kImportBrowse = 1902;
constexpr int kImportAll = 1903;
constexpr int kImportByName = 1904;
constexpr int kImportByNumber = 1905;
constexpr int kImportUser = 1906;
// Controls of "Make List Security".
constexpr int kMakeList = 1911;
constexpr int kMakeSymbol = 1912;

// The MDI client and its active child are looked up at each call, not when the host is built, so
// the answers follow windows opened or closed in between. With no client or no active child,
// nothing is maximised.
appcmd::DOC_OPEN_HOST ToolsDocHost(CMainFrame& frame) {
    appcmd::DOC_OPEN_HOST h;
    h.childActive = [&frame] { return frame.GetMdiClient() && frame.GetMdiClient()->GetActiveChild() != nullptr; };
    h.maximiseActive = [&frame] {
        if (pv::ui::MdiChildFrame* child = frame.GetMdiClient() ? frame.GetMdiClient()->GetActiveChild() : nullptr)
            child->Maximise();
    };
    return h;
}

appcmd::TREND_TOOLS_HOST TrendHost(CMainFrame& frame) {
    appcmd::TREND_TOOLS_HOST h;
    h.analysisDialog = [&frame](TREND_ANALYSIS_OPTIONS& o) { return RunTrendAnalysisDialog(&frame, o); };
    h.resultsDialog = [&frame](TREND_RESULTS& r) { return RunTrendResultsDialog(&frame, r); };
    h.browse = [] {
        if (theApp.m_frame.browseCharts) theApp.m_frame.browseCharts();
    };
    h.trendReport = [&frame] {
        const std::string title = "Trendline Report";
        // The request is global and may still hold an earlier report's values, so it is emptied
        // before the load. The window opens only after the report is loaded.
        g_reportRequest.Clear();
        g_report.LoadByName(theApp.m_server, std::string(), title);
        reportwnd::OpenReportWindow(frame.GetMdiClient());
        frame.SetReportComboFile(title);
    };
    // wxWidgets counts nested busy cursors, so each switch-on needs its own switch-off. The
    // wxIsBusy test keeps a surplus switch-off from ending a cursor that was never begun.
    h.busy = [](bool on) {
        if (on)
            wxBeginBusyCursor();
        else if (wxIsBusy())
            wxEndBusyCursor();
    };
    return h;
}

void ExportAtr(CMainFrame& frame) {
    if (theApp.m_activeList.m_count < 1) return;
    std::unique_ptr<wxProgressDialog> progress;
    const appcmd::ATR_TABLE_RESULT r = appcmd::ExportAtrTable([&](int done, int total) {
        // The box is made at the first progress call, so a run that reports none shows no box. A
        // total of 0 becomes a range of 1.
        if (!progress)
            progress = pv::ui::OpenProgressBox("Building ATR Table", "", std::max(1, total), &frame,
                                               wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
        // The position is held within the range: with total 0 and done 3 it is 1. Update returns
        // false once the user cancels, and that answer goes back to the export.
        return progress->Update(std::min(done, std::max(1, total)));
    });
    // The box is application-modal and has to be gone before the message below can take input.
    progress.reset();
    // The table ends without a message; a file that cannot be made is told.
    if (!r.opened)
        pv::MessageBox("Unable to create " + r.path,
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

void OpenRidgelinePage(CMainFrame& frame) {
    const std::string url = appcmd::RidgelineUrl(theApp.m_server.m_logonHost);
    if (url.empty()) return;
    theApp.m_htmlTitle = "Ridgeline";
    appcmd::OpenHtmlUrl(url, ToolsDocHost(frame));
    // The title is meant for this page alone; left set, it would still be there when another page
    // is opened.
    theApp.m_htmlTitle.clear();
}

void ImportTrendlines(CMainFrame& frame) {
    appcmd::IMPORT_TREND_CHOICE choice;
    choice.folder = g_config.GetDataPath();
    // False means cancelled or a dialog that could not be built; either way nothing is imported.
    if (!RunImportTrendDialog(&frame, choice)) return;
    appcmd::ImportLegacyTrendlines(choice);
}

void MakeListSecurity(CMainFrame& frame) {
    MAKE_LIST_SECURITY m;
    if (!RunMakeListSecurityDialog(&frame, m)) return;
    appcmd::CreateListSecurity(theApp.m_server, m.listId, m.symbol, m.title,
                               [](const std::string& symbol) { theApp.OpenChart(symbol, -1); });
}

} // namespace

void RunTrendlineTool(CMainFrame& frame, bool startup) {
    const appcmd::TREND_TOOLS_HOST host = TrendHost(frame);
    if (startup)
        appcmd::RunStartupTrendlineAnalysis(host);
    else
        appcmd::RunTrendlineAnalysis(host);
}

// Writes to the choice only after OK, so on false the caller's values are unchanged.
bool RunImportTrendDialog(wxWindow* parent, appcmd::IMPORT_TREND_CHOICE& choice) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "ImportTrendlines")) return false;
    auto* folder = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(kImportFolder));
    auto* user = dynamic_cast<wxSpinCtrl*>(dlg.FindWindow(kImportUser));
    wxRadioButton* modes[3] = {dynamic_cast<wxRadioButton*>(dlg.FindWindow(kImportAll)),
                               dynamic_cast<wxRadioButton*>(dlg.FindWindow(kImportByName)),
                               dynamic_cast<wxRadioButton*>(dlg.FindWindow(kImportByNumber))};
    // The casts give null for a missing control and for one of another type, so this one test
    // covers both.
    if (!folder || !user || !modes[0] || !modes[1] || !modes[2]) return false;
    folder->SetValue(pv::ui::FromPath(choice.folder));
    user->SetValue(choice.userNumber);
    // The array position is the mode number. A mode outside 0 to 2, say 5, starts at the first
    // button.
    const int start = choice.mode >= 0 && choice.mode <= 2 ? choice.mode : 0;
    modes[start]->SetValue(true);
    wxWindow* userLabel = dlg.FindWindowByName("ID_IMPORT_USER_LABEL");
    auto enable = [&] {
        const bool byUser = !modes[0]->GetValue();
        user->Enable(byUser);
        if (userLabel) userLabel->Enable(byUser);
    };
    // Setting a radio button from code sends no event, so the initial state has to be applied by
    // hand.
    enable();
    dlg.Bind(wxEVT_RADIOBUTTON, [&](wxCommandEvent&) { enable(); });
    dlg.Bind(
        wxEVT_BUTTON,
        [&](wxCommandEvent&) {
            wxDirDialog pick(&dlg, "Data Folder", pv::ui::ChooserFolder(folder->GetValue()));
            if (pick.ShowModal() == wxID_OK) folder->SetValue(pick.GetPath());
        },
        kImportBrowse);
    if (dlg.ShowModal() != wxID_OK) return false;
    choice.folder = pv::ui::ToPath(folder->GetValue());
    choice.mode = modes[1]->GetValue() ? 1 : modes[2]->GetValue() ? 2 : 0;
    // The number is handed back in mode 0 too, although its control is disabled then.
    choice.userNumber = user->GetValue();
    return true;
}

// The list id and title are filled in as the user picks, so they can be set even after Cancel;
// callers must go by the return value.
bool RunMakeListSecurityDialog(wxWindow* parent, MAKE_LIST_SECURITY& out) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "MakeListSecurity")) return false;
    auto* lists = dynamic_cast<wxChoice*>(dlg.FindWindow(kMakeList));
    auto* symbol = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(kMakeSymbol));
    if (!lists || !symbol) return false;
    // The user's stored lists: id in column 0, the symbol's start in column 1.
    std::string call = CallBuilder("doc_view").Str("LIST").Null().Str("N").Text();
    std::unique_ptr<CResultSet> rows(theApp.m_server.QueryData(call));
    // Entries are appended in row order because the choice handler uses the selection index as the
    // row number; a sorted control would break that. A null result leaves the list empty.
    for (int r = 0; rows && r < rows->GetStoredRowCount(); ++r) lists->Append(pv::ui::FromCp(rows->GetCell(r, 1)));
    dlg.Bind(wxEVT_CHOICE, [&](wxCommandEvent&) {
        const int r = lists->GetSelection();
        if (!rows || r < 0 || r >= rows->GetStoredRowCount()) return;
        out.listId = rows->GetCell(r, 0);
        out.title = pv::ui::ToCp(lists->GetString(static_cast<unsigned>(r)));
        // Picking a list replaces whatever symbol was typed; the user can still edit it before OK,
        // while the title stays the list's text.
        symbol->SetValue(pv::ui::FromCp(rows->GetCell(r, 1)));
    }, kMakeList);
    if (dlg.ShowModal() != wxID_OK) return false;
    out.symbol = pv::ui::ToCp(symbol->GetValue());
    // OK without a chosen list counts as a cancel.
    return !out.listId.empty();
}

void WireAppTools(CMainFrame& frame) {
    pv::ui::CommandTable& t = frame.Commands();
    t.On(kRunTrendline, [&frame](int) { RunTrendlineTool(frame, false); });
    t.On(kCheckFilterAlarms, [](int) { appcmd::CheckFilterAlarms(); });
    t.On(kImportTrendlines, [&frame](int) { ImportTrendlines(frame); });
    // One handler serves the whole range and receives the id that was picked; the tick is asked
    // for each id separately.
    t.OnRange(kAccessPrivate, kAccessReadOnly, [](int id) { appcmd::SetTrendlineAccess(id); },
              [](pv::ui::CommandState& st) { st.SetCheck(appcmd::TrendlineAccessTicked(st.id)); });
    t.OnRange(kTrendFlagSet, kTrendFlagClear, [](int id) { appcmd::SetTrendlineFlag(id); },
              [](pv::ui::CommandState& st) { st.SetCheck(appcmd::TrendlineFlagTicked(st.id)); });
    t.On(kCreateAtrTable, [&frame](int) { ExportAtr(frame); });
    t.On(kRidgelineComparison, [&frame](int) {
        appcmd::RunComparisonReport(
            [&frame](const std::string& path) { appcmd::OpenHtmlUrl(appcmd::FileUrl(path), ToolsDocHost(frame)); });
    });
    t.On(kRidgelineView, [&frame](int) { OpenRidgelinePage(frame); });
    // The help file opens in the desktop's viewer for its type.
    for (int id : {kHelpContents, kHelpSearch, kHelpIndex})
        t.On(id, [](int) { pv::ui::ShowHelpContext(g_config.GetHelpFilePath(), 0); });
    t.On(kMakeListSecurity, [&frame](int) { MakeListSecurity(frame); });
}
