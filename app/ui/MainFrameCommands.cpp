// The main frame's part of the application's commands: the application's
// target joins the command chain after the frame, with the frame services
// its commands use (document windows, auto-browse over the chart windows,
// the toolbar combos an opened file shows in, the frame's own commands).
#include "shell/KestroApp.h"
#include "app/ui/EditDdeDlg.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewCommands.h"
#include "chartwnd/ChartViewWnd.h"
#include "commands/AppCommandsWnd.h"
#include "filterwnd/CustomFilterDlg.h"
#include "filterwnd/FilterCommands.h"

namespace {

// Auto-browse names a chart window by its handle, so each call looks the frame up again among the
// open children. Children that are not chart frames are skipped. A handle that no open chart has
// gives null, and the callers then do nothing.
CChartFrame* ChartFrameOfHandle(CIMDIClient* mdi, pv::HWND hwnd) {
    for (pv::ui::MdiChildFrame* child : mdi->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child); f && f->Core().GetSafeHwnd() == hwnd) return f;
    return nullptr;
}

} // namespace

// Gathers the callbacks into one struct, builds the command target from it and puts that target
// into the router. The callbacks capture the frame itself, so they must not run after it is gone;
// StopAppCommands undoes the router entry and the global hook.
void CMainFrame::InstallAppCommands() {
    APP_COMMAND_WINDOWS w;
    w.parent = this;
    w.documents.childActive = [this] { return m_mdi && m_mdi->GetActiveChild() != nullptr; };
    w.documents.maximiseActive = [this] {
        if (pv::ui::MdiChildFrame* child = m_mdi ? m_mdi->GetActiveChild() : nullptr) child->Maximise();
    };
    w.browse.topChartFrame = [this]() -> pv::HWND {
        CChartFrame* f = GetTopChartFrame();
        return f ? f->Core().GetSafeHwnd() : nullptr;
    };
    w.browse.activate = [this](pv::HWND hwnd) {
        if (CChartFrame* f = ChartFrameOfHandle(m_mdi, hwnd)) f->Activate();
    };
    w.browse.browseNext = [this](pv::HWND hwnd) {
        // Runs on the view's own commands and not through the router, so the chart named by the
        // handle browses even when another child is active.
        if (CChartFrame* f = ChartFrameOfHandle(m_mdi, hwnd))
            if (CChartView* v = f->GetActiveView()) v->Commands().Execute(chartcmd::kBrowseNext);
    };
    w.browse.createChart = [this] { OnCreateChart(); };
    w.browse.setBrowsing = [this](pv::HWND hwnd, bool on) {
        if (CChartFrame* f = ChartFrameOfHandle(m_mdi, hwnd)) f->Core().m_autoBrowse = on ? 1 : 0;
    };
    w.files.setFilterComboFile = [this](const std::string& t) { filterwnd::ShowFilterComboText(this, t); };
    w.files.setCustomFilterComboFile = [this](const std::string& t) { SetCustomFilterComboFile(t); };
    w.files.setReportComboFile = [this](const std::string& t) { SetReportComboFile(t); };
    w.files.setMacroComboFile = [this](const std::string& t) { SetMacroComboFile(t); };
    w.files.openQuoteMonitor = [this](const std::string& path) { return OpenQuoteMonitor(path) != 0; };
    // The number goes through the router, so the command is handled by whichever target takes it,
    // as with runCustomFilter and defaultReport below.
    w.files.runFilter = [this] { m_router.Execute(32884); };
    w.files.runCustomFilter = [this] { m_router.Execute(33610); };
    w.files.showCustomFilterResults = [this](int passed) { ShowCustomFilterResults(this, passed); };
    w.files.defaultReport = [this] { m_router.Execute(32897); };
    w.files.updateChartWindows = [this](int code) { UpdateChartWindows(code); };
    w.runCommand = [this](int id) { return m_router.Execute(id); };
    w.ddeSettings = [this] { RunDdeSettingsCommand(this); };
    w.refreshMacroCombo = [this] { RefreshMacroCombo(); };
    // The struct is moved from here, so every callback has to be set above this line.
    m_appCommands = std::make_unique<CAppCommands>(std::move(w));
    CAppCommands::ApplyRulesTo(m_commands);
    // The router gets a plain pointer while m_appCommands keeps ownership, so the target has to
    // leave the router before it is destroyed.
    m_router.AddTarget(m_appCommands.get());
    // The chart view, the symbol entry and the close stop auto-browse.
    g_chartServices.stopAutoBrowse = [this] {
        if (m_appCommands) m_appCommands->StopAutoBrowse();
    };
}

// Browsing stops first, while the target is still in place. Then the router and the global hook
// let go of it, so neither can reach the frame afterwards. Without an installed target nothing
// happens.
void CMainFrame::StopAppCommands() {
    if (!m_appCommands) return;
    m_appCommands->StopAutoBrowse();
    m_router.RemoveTarget(m_appCommands.get());
    g_chartServices.stopAutoBrowse = nullptr;
}
