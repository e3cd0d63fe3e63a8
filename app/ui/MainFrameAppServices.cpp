// The main frame's side of the application object's services
// (APP_FRAME_SERVICES) and its "Load List" combo: the status bar, the list
// browser bar, the toolbar combos and the chart windows.
#include "app/ui/MainFrame.h"
#include "listbar/SaveListDlg.h"

#include "shell/AppDde.h"
#include "shell/KestroApp.h"
#include "shell/StatusBarModel.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ListCombo.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewCommands.h"
#include "commands/AppCommandsWnd.h"
#include "listbar/IListView.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"
#include "res/CommandIds.h"

#include <wx/aui/auibar.h>
#include <wx/utils.h>

// Gives the application object and the DDE client callbacks into the main frame's windows, so that
// neither needs to know the window classes. InstallAppServices fills theApp.m_frame and g_ddeFrame
// with lambdas; those that capture the frame are valid only while it lives. The status bar, list
// browser, timers and command window are looked up at each call and skipped while null, so
// installing does not depend on them. MakeListCombo links the other way: the combo works through a
// host made by theApp and passes typed characters to it.
CListCombo* CMainFrame::MakeListCombo(wxWindow* parent, int id, int width) {
    ListComboHost host = theApp.MakeListComboHost();
    // Set before the host is moved into the combo below; afterwards this local copy no longer
    // holds the callbacks.
    host.focusMainWindow = [this] { SetFocus(); };
    auto* combo = new CListCombo(parent, id, width, std::move(host));
    combo->m_enterSymbol = [](int character) { theApp.EnterSymbol(character); };
    m_listCombo = combo;
    return combo;
}

void CMainFrame::InstallAppServices() {
    APP_FRAME_SERVICES& f = theApp.m_frame;
    f.listPositionShown = [this] { return m_statusBar && m_statusBar->m_switches.listPos != 0; };
    f.setStatusPaneText = [this](int paneId, const std::string& text, bool resize) {
        if (!m_statusBar)
            return;
        // Callers name a pane by its command id, while the bar draws by position, so the id is
        // translated on each call.
        const int index = m_statusBar->CommandToIndex(paneId);
        if (index < 0)
            return; // the pane is switched off
        m_statusBar->SetPaneText(index, text);
        if (resize)
            m_statusBar->SizePanesToText();
    };
    f.setListComboFile = [this](const std::string& name) { SetListComboFile(name); };
    f.refreshMacroCombo = [this] { RefreshMacroCombo(); };
    f.refreshReportCombo = [this] { RefreshReportCombo(); };
    f.setMacroComboFile = [this](const std::string& title) { SetMacroComboFile(title); };
    f.showListViewer = [this] { ShowListViewer(); };
    f.showSymbolInChart = [this](const std::string& symbol, int id) { ShowSymbolInChart(symbol, id); };
    f.loadSymbolInCharts = [this](const std::string& symbol, int id) { LoadSymbolInCharts(symbol, id); };
    f.enterSymbol = [this](int character) { EnterSymbol(character); };
    f.setChartBand = [this](const std::string& symbol, int listId, int add, std::uint32_t colour) {
        SetChartBand(symbol, listId, add, colour);
    };
    // No chart data goes along here (null), unlike the charts' own setCurrentSymbol, which passes
    // the data of the loaded chart.
    f.onCurrentSymbolChanged = [this](const std::string& symbol, int id) {
        OnCurrentSymbolChanged(symbol, id, nullptr, 0);
    };
    f.createChart = [this] { OnCreateChart(); };
    f.browseCharts = [this] {
        // The topmost chart may lie behind another kind of child window, so it is activated before
        // the browse command is routed. With no chart open, one is created instead of browsing.
        if (CChartFrame* top = GetTopChartFrame()) {
            top->Activate();
            m_router.Execute(chartcmd::kBrowseNext);
        } else {
            OnCreateChart();
        }
    };
    // The DDE client's timer and refresh.
    g_ddeFrame.setRefreshTimer = [this](int seconds) { SetRefreshTimer(seconds); };
    g_ddeFrame.refreshProfileAndStatus = [this] { RefreshProfileAndStatus(); };
    // The list browser bar, while it exists.
    f.refreshListViewer = [](bool reset) {
        if (CIListView* view = GetListBar()) {
            // The selection is dropped before the rows are refreshed.
            view->ClearSelection();
            view->Refresh(reset);
        }
    };
    f.setListViewerTitle = [](const std::string& title) {
        if (CIListView* view = GetListBar()) view->SetTitle(title);
    };
    f.setListViewTitle = [](const std::string& symbol, int position) {
        if (CIListView* view = GetListBar()) view->SelectItem(symbol, position);
    };
    f.closeAllChildren = [this] { CloseAllChildren(); };
    f.saveListDialog = [this](CSaveListModel* dialog) { return CSaveList::Run(this, dialog); };
    f.openUrl = [](const std::string& url) { pv::ui::OpenWebAddress(pv::ui::FromCp(url)); };
    // Logged off, the backup host's timer and auto-browse stop; the backup
    // timer runs again after a new logon.
    f.sessionChanged = [this](bool loggedOn) {
        // Only logging off acts on auto-browse; a new logon does not restart it here, whereas the
        // timers are told of both changes.
        if (!loggedOn && m_appCommands) m_appCommands->StopAutoBrowse();
        if (m_timers) m_timers->SessionChanged(loggedOn);
    };
}
