// The main frame's services to the docking bars, the toolbar combos and the
// status bar, as other windows reach them (most through the application
// object). Services whose window is not part of the program yet are no-ops
// that say which window is missing; the chart-window services live in
// MainFrameCharts.cpp.
#include "app/ui/MainFrame.h"

#include "shell/FrameMessages.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrameAlerts.h"
#include "app/ui/MainFrameDde.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MonitorBar.h"
#include "libs/pricewall/PricewallWnd.h"
#include "listbar/IListView.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/MessageWindow.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/gauge.h>
#include <wx/settings.h>

namespace {

// The messages every toolbar combo takes: show a file or list name, reload
// the item list.
constexpr pv::UINT kComboShowName = 1025;
constexpr pv::UINT kComboReload = 1026;
constexpr int kCustomFilterCombo = 3006;

// Sends `message` to every toolbar button window with the command `id`. A
// combo of its own class handles it through its message handle; a plain
// combo shows the name as one of its entries.
void SendToToolbarCombos(const std::map<int, wxAuiToolBar*>& bars, int id, pv::UINT message, const std::string& name) {
    for (const auto& [barId, bar] : bars) {
        wxControl* control = bar ? bar->FindControl(id) : nullptr;
        if (!control)
            continue;
        if (pv::ui::MessageWindow* handle = pv::ui::MessageWindow::Of(control)) {
            pv::SendMessage(handle->GetSafeHwnd(), message, 0,
                            message == kComboShowName ? reinterpret_cast<pv::LPARAM>(name.c_str()) : 0);
            continue;
        }
        auto* combo = dynamic_cast<wxComboBox*>(control);
        if (!combo || message != kComboShowName)
            continue;
        // A read-only combo shows only its own entries: the name becomes one.
        const wxString text = pv::ui::FromCp(name);
        int at = combo->FindString(text, true);
        if (at == wxNOT_FOUND)
            at = combo->Append(text);
        combo->SetSelection(at);
    }
}

} // namespace

// ----- bars -----

void CMainFrame::ShowAlertsBar() {
    m_docks->ShowBar(ids::kBarAlerts, true);
    m_docks->Update();
    // The alerts are sorted the first time the bar shows.
    AlertsBarShown(*this);
}

void CMainFrame::ShowChartQuote(int show) {
    m_docks->ShowBar(ids::kBarChartQuote, show != 0);
    m_docks->Update();
}

void CMainFrame::ShowChartArea(int show) {
    m_docks->ShowBar(ids::kBarChartArea, show != 0);
    m_docks->Update();
}

int CMainFrame::IsChartQuoteVisible() const { return m_docks->IsBarVisible(ids::kBarChartQuote) ? 1 : 0; }

void CMainFrame::MoveChartQuote(int x, int y) {
    wxAuiPaneInfo& pane = m_docks->Pane(ids::kBarChartQuote);
    wxWindow* bar = m_docks->GetBarWindow(ids::kBarChartQuote);
    if (!bar)
        return;
    int caption = wxSystemSettings::GetMetric(wxSYS_SMALLICON_Y, this);
    if (caption <= 0)
        caption = 16;
    const wxSize size = pane.frame ? pane.frame->GetSize() : bar->GetSize();
    const BAR_POSITION p = ChartQuotePosition(x, y, size.x, size.y, caption);
    // Only the floating frame moves: no sizing, activation or redraw.
    if (pane.frame)
        pane.frame->Move(p.left, p.top);
    else
        pane.FloatingPosition(p.left, p.top);
}

void CMainFrame::ShowListViewer() {
    if (m_docks->IsBarVisible(ids::kBarListViewer))
        return;
    m_docks->ShowBar(ids::kBarListViewer, true);
    m_docks->Update();
}

void CMainFrame::SetListViewTitle(const std::string& symbol, int index) {
    if (CIListView* view = GetListView())
        view->SelectItem(symbol, index);
}

// ----- quote monitors: the monitor bar (CMonitorBar) -----

void CMainFrame::ApplyMonitorOnTrade(int mode) {
    if (CMonitorBar* bar = GetMonitorBar(*this))
        for (int i = 0; i < bar->GetMonitorCount(); ++i)
            bar->GetMonitor(i)->SetOnTrade(mode);
}

int CMainFrame::OpenQuoteMonitor(const std::string& file) {
    CMonitorBar* bar = GetMonitorBar(*this);
    return bar && bar->NewMonitor(file) ? 1 : 0;
}

int CMainFrame::ReloadMonitorLists() {
    if (CMonitorBar* bar = GetMonitorBar(*this))
        bar->LoadMonitorsFromServerLists();
    return 1;
}

void CMainFrame::GetMonitorTabs(std::vector<std::string>* names, std::vector<int>* sources) {
    if (names)
        names->clear();
    if (sources)
        sources->clear();
    CMonitorBar* bar = GetMonitorBar(*this);
    for (int i = 0; bar && i < bar->GetTabCount(); ++i) {
        if (names)
            names->push_back(bar->GetTabTitle(i));
        if (sources)
            sources->push_back(bar->GetTabTickerSource(i));
    }
}

void CMainFrame::GetQuoteMonitorNames(std::vector<std::string>* names) {
    if (!names)
        return;
    names->clear();
    if (CMonitorBar* bar = GetMonitorBar(*this))
        bar->GetMonitorNames(*names);
}

int CMainFrame::AddSymbolToMonitor(int index, const std::string& symbol) {
    CMonitorBar* bar = GetMonitorBar(*this);
    return bar && bar->AddSymbolToMonitor(index, symbol) ? 1 : 0;
}

void CMainFrame::OnTickerSelect(int index, int source) {
    if (CMonitorBar* bar = GetMonitorBar(*this))
        bar->SetTabTickerSource(index, source);
}

void CMainFrame::ClearTickerLinks() {
    if (CMonitorBar* bar = GetMonitorBar(*this))
        bar->ClearTickerLinks();
}

// ----- toolbar combos -----

void CMainFrame::SetListComboFile(const std::string& name) {
    SendToToolbarCombos(m_toolBars, ids::kComboLoadList, kComboShowName, name);
}

void CMainFrame::SetFilterComboFile(const std::string& name) {
    SendToToolbarCombos(m_toolBars, ids::kComboLoadFilter, kComboShowName, name);
}

void CMainFrame::SetReportComboFile(const std::string& name) {
    SendToToolbarCombos(m_toolBars, ids::kComboLoadReport, kComboShowName, name);
}

void CMainFrame::SetMacroComboFile(const std::string& name) {
    SendToToolbarCombos(m_toolBars, ids::kComboLoadMacro, kComboShowName, name);
}

void CMainFrame::SetCustomFilterComboFile(const std::string& name) {
    SendToToolbarCombos(m_toolBars, kCustomFilterCombo, kComboShowName, name);
}

void CMainFrame::RefreshReportCombo() { SendToToolbarCombos(m_toolBars, ids::kComboLoadReport, kComboReload, ""); }

void CMainFrame::RefreshMacroCombo() {
    SendToToolbarCombos(m_toolBars, ids::kComboLoadMacro, kComboReload, "");
    // The quote monitors and the market watch take the documents folder too;
    // neither is part of the program yet.
}

// ----- status bar -----

void CMainFrame::SetStatusPaneText(int paneId, const std::string& text, int redraw) {
    if (!m_statusBar)
        return;
    const int index = m_statusBar->CommandToIndex(paneId);
    if (index < 0)
        return;
    m_statusBar->SetPaneText(index, text, redraw != 0);
    if (redraw) {
        m_statusBar->Refresh();
        m_statusBar->Update();
    }
}

void CMainFrame::SetAlertIndicator(int state) {
    if (!m_statusBar || m_statusBar->CommandToIndex(StatusPane::kAlert) < 0)
        return;
    m_statusBar->SetAlertState(state >= 1 && state <= 3 ? state : 0);
    m_statusBar->Update();
}

void CMainFrame::BeginStatusProgress(const std::string& caption, int low, int high) {
    if (m_statusBar)
        m_statusBar->BeginProgress(caption, low, high, 1);
    m_progressLow = low;
}

void CMainFrame::SetStatusProgress(int position) {
    if (m_statusBar && m_statusBar->GetProgressBar())
        m_statusBar->GetProgressBar()->SetValue(std::max(0, std::min(position - m_progressLow,
                                                                      m_statusBar->GetProgressBar()->GetRange())));
}

void CMainFrame::EndStatusProgress() {
    if (m_statusBar)
        m_statusBar->EndProgress();
}

void CMainFrame::GetStatusBarOptions(STATUS_BAR_OPTIONS* page) {
    if (!m_statusBar || !page)
        return;
    for (std::size_t i = 0; i < 4 && i < m_statusBar->m_entries.size(); ++i) {
        page->indexEnabled[i] = m_statusBar->m_entries[i].enabled;
        page->indexSymbol[i] = m_statusBar->m_entries[i].symbol;
    }
    page->switches = m_statusBar->m_switches;
}

int CMainFrame::SetStatusBarOptions(const STATUS_BAR_OPTIONS& page) {
    if (!m_statusBar)
        return 0;
    if (m_statusBar->m_entries.size() < 4)
        m_statusBar->m_entries.resize(4);
    for (std::size_t i = 0; i < 4; ++i) {
        m_statusBar->m_entries[i].enabled = page.indexEnabled[i];
        m_statusBar->m_entries[i].symbol = page.indexSymbol[i];
    }
    m_statusBar->m_switches = page.switches;
    m_statusBar->SaveSettings();
    // Read back, so the panes get their display and quote-source symbols.
    m_statusBar->LoadSettings();
    return m_statusBar->RebuildPanes(LiveStatusQuotes() ? 1 : 0);
}

bool CMainFrame::LiveStatusQuotes() const {
    return g_hQuoteFactory != nullptr || (theApp.m_ddeQuotesOn && theApp.m_ddeChartQuoteActive);
}

int CMainFrame::RefreshProfileAndStatus() {
    const int result = m_statusBar ? m_statusBar->RebuildPanes(LiveStatusQuotes() ? 1 : 0) : 0;
    // The stock profile reloads the symbol it shows.
    ReloadProfileSymbol(*this);
    return result;
}
