/*
 * Connects the application's command rows to the code that runs them and to the rules that enable
 * or check them. The constructor takes over the window hooks, restores the page setup and calls
 * Bind, which first collects handlers by command id and then walks the command table to give each
 * row outside the frame a run and an update function. Rows the frame runs itself get their rules
 * through ApplyRulesTo instead. Update functions share one snapshot routine, Facts, which reads
 * the global application, settings and report state at the moment of asking. Commands that need a
 * file name show their dialog here and pass the chosen path to appcmd.
 */
#include "commands/AppCommandsWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/AppDde.h"
#include "commands/ListHistory.h"
#include "commands/PrintSetup.h"
#include "platform/base/Prompt.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/PrintJob.h"
#include "platform/ui/FileDialogs.h"
#include "reports/Report.h"
#include "series/ChartMacro.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/cmndata.h>
#include <wx/filedlg.h>
#include <wx/window.h>

#include <utility>

namespace {

// The update of one row: its rule over the facts of the moment.
void ApplyRowState(const appcmd::COMMAND_ROW& row, pv::ui::CommandState& s) {
    // The facts are gathered again on each call, so a state change shows at the next update pass
    // without any notification.
    const appcmd::RULE_STATE st = appcmd::StateOf(row, CAppCommands::Facts());
    s.Enable(st.enabled);
    if (st.checkable) s.SetCheck(st.checked);
}

// The stored page setup as the toolkit's print data, and back.
wxPrintData PrintDataOfSetup(const appcmd::PRINT_SETUP& setup) {
    // A positive paper id wins over a stored size; the size counts only when the id is not
    // positive and both sides are. A setup with neither keeps the toolkit's default paper.
    wxPrintData data;
    if (setup.paper > 0) {
        data.SetPaperId(static_cast<wxPaperSize>(setup.paper));
    } else if (setup.width > 0 && setup.height > 0) {
        // The id is cleared first so that the explicit size, not a named paper, describes the
        // sheet.
        data.SetPaperId(wxPAPER_NONE);
        data.SetPaperSize(wxSize(setup.width, setup.height));
    }
    // Orientation is stored as 1 for portrait and 2 for landscape. Another value, such as 0 for
    // nothing stored, leaves the toolkit's default.
    if (setup.orientation == 2) data.SetOrientation(wxLANDSCAPE);
    if (setup.orientation == 1) data.SetOrientation(wxPORTRAIT);
    return data;
}

// Inverse of PrintDataOfSetup: a custom landscape sheet of 100 by 150 becomes paper 0, width 100,
// height 150, orientation 2, and converts back to the same sheet. Width and height are filled only
// for paper 0, since a named paper implies its size.
appcmd::PRINT_SETUP SetupOfPrintData(const wxPrintData& data) {
    appcmd::PRINT_SETUP setup;
    setup.paper = data.GetPaperId() == wxPAPER_NONE ? 0 : static_cast<int>(data.GetPaperId());
    if (setup.paper == 0) {
        setup.width = data.GetPaperSize().x;
        setup.height = data.GetPaperSize().y;
    }
    setup.orientation = data.GetOrientation() == wxLANDSCAPE ? 2 : 1;
    return setup;
}

} // namespace

CAppCommands::CAppCommands(APP_COMMAND_WINDOWS windows) : m_windows(std::move(windows)) {
    // The page setup the user chose before comes back with the program.
    pv::ui::ApplicationPrintData() = PrintDataOfSetup(appcmd::LoadPrintSetup());
    // Must come after m_windows is filled: several handlers take their own copy of
    // m_windows.documents in Bind, so a later change to that member would not reach them. Handlers
    // that capture this read m_windows when they run.
    Bind();
}

appcmd::COMMAND_FACTS CAppCommands::Facts() {
    appcmd::COMMAND_FACTS f;
    f.activeListCount = theApp.m_activeList.m_count;
    f.activeListId = theApp.m_activeList.m_listId;
    f.localListCount = theApp.m_localList.GetCount();
    f.autoBrowsing = theApp.m_autoBrowsing != 0;
    f.chartsLinked = g_config.GetChartsLinked() != 0;
    f.spareToggle = g_config.GetSpareToggle();
    f.loggedOn = theApp.m_server.IsLoggedOn() != 0;
    f.ddeConnected = DdeClient().IsConnected();
    f.ddeChartQuote = theApp.m_ddeChartQuoteActive != 0;
    // The report counts as owned only with a positive id, so an owner flag left without a report
    // does not enable anything.
    f.reportOwner = g_report.m_reportId > 0 && g_report.m_owner;
    f.reportRights = g_report.m_rights;
    return f;
}

// Puts the table's rules on commands the frame already handles. The update function keeps a
// reference to its row, so the rows returned by CommandRows must outlive frameTable.
void CAppCommands::ApplyRulesTo(pv::ui::CommandTable& frameTable) {
    for (const appcmd::COMMAND_ROW& row : appcmd::CommandRows()) {
        if (row.owner != appcmd::Owner::Frame || row.rule == appcmd::Rule::None) continue;
        // The frame's own rules (Logoff, Paste Symbol List) stay.
        if (row.rule == appcmd::Rule::LoggedOn || row.rule == appcmd::Rule::ClipboardText) continue;
        // Only rows of a single id are taken, and only ids the frame handles; a range row is
        // passed over.
        if (row.first == row.last && frameTable.Handles(row.first))
            frameTable.OnUpdate(row.first, [&row](pv::ui::CommandState& s) { ApplyRowState(row, s); });
    }
}

// Registering an id twice replaces the earlier handler. A range is registered under its first id,
// because Bind looks handlers up by row.first.
void CAppCommands::Handler(int id, pv::ui::CommandTable::Run run) { m_handlers[id] = std::move(run); }

// Works in two steps: the handlers go into m_handlers, then the loop over the rows moves them into
// m_commands. A handler takes effect only if its id is the first id of a row that is neither Frame
// nor NoEffect, so a new command needs a table row as well.
void CAppCommands::Bind() {
    using appcmd::DocOpen;
    const appcmd::DOC_OPEN_HOST& docs = m_windows.documents;
    Handler(32878, [this](int) {
        // The guard lives until the handler returns, so it covers the whole server call.
        pv::ui::BusyGuard busy(m_windows.parent);
        appcmd::TagAllSymbols();
    });
    Handler(32903, [](int) { appcmd::WorkListClear(); });
    Handler(32904, [](int) { appcmd::WorkListMerge(); });
    Handler(32905, [](int) { appcmd::WorkListExtract(); });
    Handler(32906, [](int) { appcmd::WorkListLoad(); });
    Handler(34444, [](int) { appcmd::WorkListCommon(); });
    Handler(32911, [](int) { appcmd::ToggleLinkCharts(); });
    // Forwards to 33611 through the whole command chain rather than this table, so that the
    // frame's handler can answer it.
    Handler(33609, [this](int) {
        if (m_windows.runCommand) m_windows.runCommand(33611);
    });
    Handler(33610, [this](int) { RunCustomFilter(); });
    Handler(33757, [this](int) { ToggleAutoBrowse(); });
    Handler(33867, [this](int) {
        if (m_windows.ddeSettings) m_windows.ddeSettings();
    });
    Handler(34319, [docs](int) { appcmd::OpenDocumentByName("IReport", std::string(), true, docs); });
    Handler(34441, [this](int) { ExportListHistory(); });
    Handler(34445, [docs](int) { appcmd::OpenCurrentListHistory(docs); });
    Handler(57606, [this](int) { PrintSetup(); });
    Handler(34593, [this](int) { SaveChartMacro(); });
    Handler(57601, [this](int) { OpenChartMacro(); });
    Handler(57604, [](int) { theApp.SaveActiveList(); });
    // Windows of other areas, asked for by their template names.
    Handler(32901, [docs](int) { appcmd::OpenGroupChart(false, docs); });
    Handler(34400, [docs](int) { appcmd::OpenGroupChart(false, docs); });
    Handler(36945, [docs](int) { appcmd::OpenGroupChart(true, docs); });
    Handler(33606, [docs](int) { appcmd::OpenDocumentByName("Composite", std::string(), true, docs); });
    // Makes a handler with its flags fixed at binding time and builds a new request on each run.
    // For 33873 that is relative 1, indices 1 and no check for an empty active list; 32924 gets 0,
    // 0 and the check.
    auto compare = [docs](int relative, int indices, bool check) {
        return [docs, relative, indices, check](int) {
            appcmd::COMPARE_REQUEST r;
            r.relative = relative;
            r.indices = indices;
            r.checkActiveList = check;
            appcmd::OpenComparison(r, docs);
        };
    };
    Handler(32922, compare(1, 0, true));
    Handler(32924, compare(0, 0, true));
    Handler(33873, compare(1, 1, false));
    Handler(33874, compare(0, 1, false));
    // Stands for the whole range that starts here, so it passes on the id it was called with; that
    // id tells which comparison file is meant.
    Handler(33877, [docs](int id) { appcmd::OpenComparisonFile(id, docs); });
    Handler(33928, [docs](int id) { appcmd::OpenComparisonFile(id, docs); });

    for (const appcmd::COMMAND_ROW& row : appcmd::CommandRows()) {
        if (row.owner == appcmd::Owner::Frame) continue;
        pv::ui::CommandTable::Run run;
        // Tested before the handler lookup, so a NoEffect row does nothing even if a handler was
        // registered for its id.
        if (row.owner == appcmd::Owner::NoEffect) {
            run = [](int) {};
        } else if (auto it = m_handlers.find(row.first); it != m_handlers.end()) {
            run = it->second;
        } else {
            // A row whose handler lives with windows not built yet: it shows
            // disabled; a caller that runs it anyway is told.
            run = [&row](int) {
                pv::MessageBox(std::string("This command needs the ") + (row.waitsFor ? row.waitsFor : "windows") +
                                   ", which this version of the program does not have.",
                               pv::MB_OK | pv::MB_ICONEXCLAMATION);
            };
        }
        pv::ui::CommandTable::Update update = [&row](pv::ui::CommandState& s) { ApplyRowState(row, s); };
        // The auto-browse row first lets AutoBrowseUpdate stop a browse whose active list became
        // empty. Applying the rule before that would show the state from before the stop.
        if (row.rule == appcmd::Rule::AutoBrowse)
            update = [this, &row](pv::ui::CommandState& s) {
                appcmd::AutoBrowseUpdate(m_windows.browse);
                ApplyRowState(row, s);
            };
        if (row.first == row.last)
            m_commands.On(row.first, std::move(run), std::move(update));
        else
            m_commands.OnRange(row.first, row.last, std::move(run), std::move(update));
    }
}

void CAppCommands::RunCustomFilter() {
    // A refusal at the save question ends the command before the filter can change the local list.
    if (!theApp.SaveModifiedFiles(1)) return;
    int passed = -1;
    const std::string text = appcmd::RunCustomFilterOverLocalList(&passed);
    pv::MessageBox(text, pv::MB_OK);
    // The captions are refreshed whatever the result text says.
    theApp.UpdateListCaptions(1, 1, 1);
}

void CAppCommands::RunCustomFilter(const std::string& name) { appcmd::RunCustomFilterByName(name, m_windows.files); }

void CAppCommands::ToggleAutoBrowse() {
    // Decides by the same flag that Facts reports, so the command and its displayed state agree.
    if (theApp.m_autoBrowsing)
        appcmd::StopAutoBrowse(m_windows.browse);
    else
        appcmd::StartAutoBrowse(m_windows.browse);
}

void CAppCommands::ExportListHistory() {
    appcmd::LIST_HISTORY_HOST host;
    // An empty string tells the export that the user cancelled.
    host.choosePath = [this](const std::string& proposed) {
        wxFileDialog dlg(m_windows.parent, "Export List History", pv::ui::FromPath(g_config.GetDocumentsPath()),
                         pv::ui::FromCp(proposed),
                         pv::ui::FileWildcard("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                         wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dlg.ShowModal() != wxID_OK) return std::string();
        wxString path = dlg.GetPath();
        // Only the part after the last slash is searched for a dot, so a dot in a folder name does
        // not count: "/my.docs/history" still gets ".txt", while "/docs/history.csv" stays as it
        // is.
        if (path.AfterLast('/').Find('.') == wxNOT_FOUND) path += ".txt";
        return pv::ui::ToPath(path);
    };
    appcmd::ExportListHistory(host);
}

void CAppCommands::PrintSetup() {
    // The setup is stored only after the dialog is confirmed. It is read back from the shared
    // print data that the constructor filled at start.
    if (pv::ui::RunPageSetup(m_windows.parent))
        appcmd::SavePrintSetup(SetupOfPrintData(pv::ui::ApplicationPrintData()));
}

void CAppCommands::OpenChartMacro() {
    wxFileDialog dlg(m_windows.parent, "Open Chart Macro", pv::ui::FromPath(g_config.GetDocumentsPath()),
                     wxString(), pv::ui::FileWildcard("Chart Macro (*.CHM)|*.chm"),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    pv::ui::RequireExistingFiles(dlg);
    if (dlg.ShowModal() != wxID_OK) return;
    appcmd::OpenChartMacroFile(pv::ui::ToPath(dlg.GetPath()), m_windows.files);
}

void CAppCommands::SaveChartMacro() {
    // The current macro's own file name is proposed, without its folder; the dialog starts in the
    // documents folder.
    const std::string name = CKestroConfig::GetFileName(g_chartMacro.m_path);
    wxFileDialog dlg(m_windows.parent, "Save Chart Macro", pv::ui::FromPath(g_config.GetDocumentsPath()),
                     pv::ui::FromPath(name), pv::ui::FileWildcard("Chart Macro (*.CHM)|*.CHM"),
                     wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dlg.ShowModal() != wxID_OK) return;
    appcmd::SaveChartMacroTo(pv::ui::ToPath(dlg.GetPath()));
    // Comes after the save so that a newly written macro file can appear in the combo.
    if (m_windows.refreshMacroCombo) m_windows.refreshMacroCombo();
}
