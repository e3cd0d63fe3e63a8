// The main frame's services to the chart windows: the chart broadcast with
// its change codes, the topmost chart and MDI child lookups, showing and
// loading a symbol in a chart, list bands, the function and time-range keys,
// the symbol entry, and the current-symbol display. The decisions (change
// codes, the plan of a symbol entry) are the chart windows' cores; this file
// walks the windows.
#include "app/ui/MainFrame.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrameChartTools.h"
#include "app/ui/MainFrameOptions.h"
#include "app/ui/SymbolDlg.h"
#include "app/ui/StockProfile.h"
#include "app/ui/TosSplit.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartExportWnd.h"
#include "filterwnd/FilterResultsWnd.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/MacroEditorWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"
#include "res/CommandIds.h"
#include "data/KestroData.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "quotes/QuoteHub.h"

#include <cctype>
#include <strings.h>

namespace {

constexpr int kCreateChart = 32877;
constexpr int kBrowseNext = 32875;
constexpr int kBlackAndWhite = 32883;

CHART_CHANGE_TARGET TargetOf(CChartFrame* frame) {
    CHART_CHANGE_TARGET t;
    CChartView* view = frame->GetActiveView();
    if (!view || !view->GetDocument()) return t;
    t.doc = view->GetDocument();
    t.frame = &frame->Core();
    t.view = &view->Core();
    t.pane = frame->GetPaneIndex(view);
    return t;
}

bool SameSymbol(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// The "Symbol Entry" dialog seeded with the typed character.
bool RunSymbolDialog(wxWindow* parent, int ch, SYMBOL_ENTRY& entry) {
    CSymbolDlg dlg(parent);
    dlg.SetInitialChar(ch);
    if (dlg.DoModal() != wxID_OK) return false;
    entry.symbol = dlg.m_symbolText;
    entry.securityId = dlg.m_securityId;
    entry.rsSymbol = dlg.m_rsSymbol;
    entry.loadAll = dlg.m_loadAll;
    return true;
}

} // namespace

void CMainFrame::InstallChartServices() {
    ChartServices s;
    // A note added on a chart reaches the stock profile's tree.
    s.annotationsChanged = [this](const std::string& symbol) { OnChartAnnotationsChanged(symbol); };
    s.setCurrentSymbol = [this](const std::string& symbol, int id, CChartData* data) {
        theApp.m_currentSymbol.symbol = symbol;
        theApp.m_currentSymbol.id = id;
        OnCurrentSymbolChanged(symbol, id, data, 0);
    };
    // The pending symbol, else its id alone, else the active list's next
    // symbol, else the program's default index.
    s.symbolToOpen = [](std::string& symbol, int& id) { theApp.GetSymbolToOpen(&symbol, &id, 0); };
    s.browse = [](bool next, std::string& symbol, int& id) {
        return !(next ? theApp.BrowseNext(&symbol, &id) : theApp.BrowsePrevious(&symbol, &id)).empty();
    };
    s.browseCount = [] { return theApp.m_activeList.m_count; };
    s.saveActiveList = [] { return theApp.SaveActiveList(); };
    s.peekNext = [] {
        int id = -1;
        return theApp.m_activeList.Peek(&id);
    };
    s.browseWorkList = [](std::string& symbol, int& id) {
        id = -1;
        symbol = theApp.m_workList.Next(&id);
        return !symbol.empty();
    };
    s.workListCount = [] { return theApp.m_workList.m_count; };
    s.updateListCaptions = [] { theApp.UpdateListCaptions(1, 0, 0); };
    // The Delete key of a chart: the symbol leaves the active local list.
    s.removeFromLocalList = [](const std::string& symbol) {
        const int before = theApp.m_localList.GetCount();
        if (symbol.empty() || before == 0) return false;
        theApp.m_localList.RemoveSymbol(symbol);
        return theApp.m_localList.GetCount() < before;
    };
    s.statusText = [this](const std::string& text) {
        if (m_statusBar) m_statusBar->SetPaneText(0, text);
    };
    s.requestIntradayHistory = [](const std::string& symbol, int tf, int days, pv::HWND reply) {
        if (!g_pQuoteFactory || !g_pQuoteFactory->m_feedMode) return false;
        return g_pQuoteFactory->RequestIntradayHistory(symbol, tf, days, reply) != 0;
    };
    s.updateChartWindows = [this](int code) { UpdateChartWindows(code); };
    s.enterSymbol = [this](int ch) { EnterSymbol(ch); };
    // Properties of the chart's menus: the Options sheet at its Chart page.
    s.runOptions = [this](int page) { RunOptions(*this, page); };
    // Pattern Match asks to save a changed stock list first.
    s.saveModifiedFiles = [](int kind) { return theApp.SaveModifiedFiles(kind); };
    s.browseOtherFrames = [this](const void* sender, bool next) {
        // Tiled charts show consecutive list symbols: every other chart
        // frame that is not an icon browses on, unless the sender is maximised.
        CChartFrame* from = nullptr;
        for (pv::ui::MdiChildFrame* child : m_mdi->ZOrder())
            if (auto* f = dynamic_cast<CChartFrame*>(child); f && f->GetDocument() == sender) from = f;
        if (!from || from->GetState() == pv::ui::MdiState::Maximised) return;
        const std::vector<pv::ui::MdiChildFrame*> order = m_mdi->ZOrder();
        for (pv::ui::MdiChildFrame* child : order) {
            auto* f = dynamic_cast<CChartFrame*>(child);
            if (!f || f == from || f->GetState() == pv::ui::MdiState::Minimised) continue;
            if (CChartView* v = f->GetActiveView()) v->Core().Browse(next, false);
        }
    };
    g_chartServices = s;
    InstallChartToolServices(*this);
    InstallMacroDialogRunners();

    // What the frame's snapshots ask of the charts (the other chart hooks
    // are set with the frame's timers: StartFrameTimers).
    m_chartHooks.writeTopChartImage = [this](const std::string& path, bool svg) {
        CChartFrame* f = GetTopChartFrame();
        CChartView* v = f ? f->GetActiveView() : nullptr;
        return v && v->Core().WriteImage(path, svg);
    };

    RegisterChartTemplate(m_mdi);
    auto& t = m_commands;
    t.On(kCreateChart, [this](int) { OnCreateChart(); });
    t.OnRange(33025, 33474, [this](int id) { OnFunctionKey(id); });
    t.OnRange(32871, 32874, [this](int id) { OnTimeFrameKey(id); });
    // Chart Layout > Frame Type and the named chart templates of the active chart.
    t.OnRange(kFirstFrameTypeCommand, kFirstChartTemplateCommand + 31, [this](int id) {
        if (id == kFirstChartTemplateCommand - 1) return;  // "Save Current": its dialog is not built
        if (auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild())) f->Core().ChangeArrangement(id);
    }, [this](pv::ui::CommandState& st) {
        auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild());
        st.Enable(f != nullptr && st.id != kFirstChartTemplateCommand - 1);
        if (f && st.id < kFirstChartTemplateCommand - 1)
            st.SetCheck(!f->Core().m_fromNamed && f->Core().m_frameType == st.id - kFirstFrameTypeCommand);
    });
    // "Black and &White": the active chart's colour flag; every chart repaints.
    t.On(kBlackAndWhite, [this](int) {
        if (auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild())) {
            f->GetDocument()->m_blackWhite = !f->GetDocument()->m_blackWhite;
            UpdateChartWindows(2);
        }
    }, [this](pv::ui::CommandState& st) {
        auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild());
        st.Enable(f != nullptr);
        st.SetCheck(f && f->GetDocument()->m_blackWhite);
    });
    t.On(kBrowseNext, [this](int) {
        if (CChartFrame* f = GetTopChartFrame())
            if (CChartView* v = f->GetActiveView()) v->Core().Browse(true);
    });
    // Tools > "Trendlines - Upload Legacy" ("Run Trendline Analysis" is one
    // of the application's tools, MainFrameTools.cpp).
    t.On(ids::kUploadTrendlines, [this](int) { UploadLegacyTrendlines(this); });
    // Keys typed over the empty workspace start the symbol entry; with Alt
    // or Ctrl they are the menus' (Alt+H opens Help).
    m_mdi->Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        const int ch = e.GetKeyCode();
        if (!e.HasModifiers() && ((ch >= 32 && ch <= 126) || ch == WXK_RETURN || ch == WXK_ESCAPE))
            EnterSymbol(ch == WXK_RETURN ? 13 : ch == WXK_ESCAPE ? 27 : ch);
        else
            e.Skip();
    });
    // The frame's own keys: while none of its windows has the focus (the
    // window that had it went away, or none took it as the frame first
    // showed) the toolkit hands a key to no window at all. The active chart
    // or, with none, the workspace takes the focus back, so that a letter
    // typed next starts the symbol entry as the frame's own keys did.
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        e.Skip();
        if (!m_mdi || !IsActive() || wxWindow::FindFocus()) return;
        if (pv::ui::MdiChildFrame* child = m_mdi->GetActiveChild())
            child->GetBody()->SetFocus();
        else
            m_mdi->SetFocus();
    });
    // The chart window that becomes active makes its symbol the current one.
    Bind(pv::ui::EVT_MDI_ACTIVATED, [this](wxCommandEvent& e) {
        e.Skip();
        if (auto* f = dynamic_cast<CChartFrame*>(e.GetEventObject()); f && !m_closing) {
            CChartDoc* doc = f->GetDocument();
            if (doc && !doc->m_chart.m_symbol.empty() && g_chartServices.setCurrentSymbol)
                g_chartServices.setCurrentSymbol(doc->m_chart.m_symbol, doc->m_chart.m_securityId, &doc->m_chart.m_data);
        }
    });
    if (!m_runSymbolDialog)
        m_runSymbolDialog = [this](int ch, SYMBOL_ENTRY& entry) { return RunSymbolDialog(this, ch, entry); };
    InstallChartMenu();
}

void CMainFrame::UpdateChartWindows(int code) {
    // A copy: a change may reorder the windows.
    const std::vector<pv::ui::MdiChildFrame*> order = m_mdi->ZOrder();
    for (pv::ui::MdiChildFrame* child : order)
        if (auto* f = dynamic_cast<CChartFrame*>(child)) {
            const CHART_CHANGE_TARGET t = TargetOf(f);
            if (t.doc) ApplyChartChange(t, code);
        }
}

CChartFrame* CMainFrame::GetTopChartFrame() const {
    for (pv::ui::MdiChildFrame* child : m_mdi->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child)) return f;
    return nullptr;
}

std::string CMainFrame::GetTopChartSymbol() const {
    std::string symbol;
    if (CChartFrame* f = GetTopChartFrame())
        if (CChartDoc* doc = f->GetDocument()) doc->GetSymbol(symbol);
    return symbol;
}

pv::ui::MdiChildFrame* CMainFrame::GetFirstMDIChild() const {
    return m_mdi->ZOrder().empty() ? nullptr : m_mdi->ZOrder().front();
}

pv::ui::MdiChildFrame* CMainFrame::GetFirstChildWindow() const { return GetFirstMDIChild(); }

void CMainFrame::CloseAllChildren() {
    // Destroyed one by one; the walk starts again after each.
    while (!m_mdi->ZOrder().empty()) {
        pv::ui::MdiChildFrame* child = m_mdi->ZOrder().front();
        if (auto* f = dynamic_cast<CChartFrame*>(child)) f->GetDocument()->OnCloseDocument();
        child->Destroy();
    }
}

void CMainFrame::ShowSymbolInChart(const std::string& symbol, int id) {
    for (pv::ui::MdiChildFrame* child : m_mdi->ZOrder()) {
        auto* f = dynamic_cast<CChartFrame*>(child);
        if (!f) continue;
        const CHART_CHANGE_TARGET t = TargetOf(f);
        if (!t.doc) continue;
        if (t.doc->LoadSymbol(symbol, id)) {
            t.doc->UpdateAllViews(nullptr, 1);
            if (!f->IsActive()) f->Activate();
            f->Refresh();
            theApp.m_currentSymbol.symbol = t.doc->m_chart.m_symbol;
            theApp.m_currentSymbol.id = t.doc->m_chart.m_securityId;
            OnCurrentSymbolChanged(t.doc->m_chart.m_symbol, t.doc->m_chart.m_securityId, nullptr, 0);
        } else {
            // the chart keeps its symbol; the failure is told, not dropped
            ReportChartStatus("Unable to load data for symbol " + symbol);
        }
        return;
    }
    theApp.SetPendingSymbol(symbol, id, 0);
    m_commands.Execute(kCreateChart);
    theApp.ClearPendingSymbol();
}

void CMainFrame::LoadSymbolInCharts(const std::string& symbol, int id) {
    if (CChartFrame* f = GetTopChartFrame()) {
        const CHART_CHANGE_TARGET t = TargetOf(f);
        if (t.doc && t.doc->LoadSymbol(symbol, id)) {
            t.doc->UpdateAllViews(nullptr, 1);
            f->Refresh();
            if (g_chartServices.setCurrentSymbol)
                g_chartServices.setCurrentSymbol(t.doc->m_chart.m_symbol, t.doc->m_chart.m_securityId,
                                                 &t.doc->m_chart.m_data);
            if (m_snapshotOnLoad) TakeSnapshot();
            return;
        }
        if (t.doc) ReportChartStatus("Unable to load data for symbol " + symbol);
    }
    theApp.m_currentSymbol.symbol = symbol;
    theApp.m_currentSymbol.id = id;
    OnCurrentSymbolChanged(symbol, id, nullptr, 0);
}

void CMainFrame::SetChartBand(const std::string& symbol, int listId, int add, std::uint32_t colour) {
    CChartFrame* f = GetTopChartFrame();
    if (!f) return;
    const CHART_CHANGE_TARGET t = TargetOf(f);
    if (t.doc && SameSymbol(t.doc->m_chart.m_symbol, symbol)) t.doc->ShowListBand(listId, add, static_cast<COLORREF>(colour));
}

void CMainFrame::OnFunctionKey(int id) {
    if (g_config.GetChartsLinked()) {
        UpdateChartWindows(id);
        return;
    }
    if (auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild())) {
        const CHART_CHANGE_TARGET t = TargetOf(f);
        f->Core().SelectMacroView(id, t.view, t.pane);
    }
}

void CMainFrame::OnTimeFrameKey(int id) {
    if (g_config.GetChartsLinked()) {
        UpdateChartWindows(id);
        return;
    }
    if (auto* f = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild())) {
        const CHART_CHANGE_TARGET t = TargetOf(f);
        f->Core().SelectTimeRange(id, t.view, t.pane);
    }
}

void CMainFrame::OnCreateChart() {
    // Nothing to open (no current security and both lists empty): the
    // symbol entry asks for one.
    const bool nothing = theApp.m_pendingSymbol.symbol.empty() && theApp.m_pendingSymbol.id < 1 &&
                         theApp.m_currentSymbol.symbol.empty() && theApp.m_currentSymbol.id <= 0 &&
                         theApp.m_activeList.m_count < 1 && theApp.m_localList.GetCount() < 1;
    if (nothing) {
        EnterSymbol(0);
        return;
    }
    if (DOC_TEMPLATE* t = g_docTemplates.Find(129); t && t->open) t->open(std::string());
    theApp.UpdateListCaptions(0, 0, 0);
}

void CMainFrame::EnterSymbol(int ch) {
    if (ch == 32) {
        if (CChartFrame* f = GetTopChartFrame())
            if (CChartView* v = f->GetActiveView()) v->Core().Browse(true);
        return;
    }
    if (!((ch >= 33 && ch <= 126) || ch == 13 || ch == 27 || ch == 0)) return;
    SYMBOL_ENTRY entry;
    entry.rsSymbol = g_config.GetRSSymbol();
    if (!m_runSymbolDialog || !m_runSymbolDialog(ch, entry)) {
        SetFocus();
        return;
    }
    Refresh();
    if (!entry.rsSymbol.empty() && !SameSymbol(entry.rsSymbol, g_config.GetRSSymbol())) {
        std::string rs = entry.rsSymbol;
        CKestroConfig::MakeSymbolUpper(rs);
        if (g_pLocalData && g_pLocalData->RefreshSecurity(rs.c_str())) {
            g_config.SetRSSymbol(rs, 1);
            UpdateChartWindows(5);
        }
    }
    auto* active = dynamic_cast<CChartFrame*>(m_mdi->GetActiveChild());
    const SYMBOL_ENTRY_PLAN plan = PlanSymbolEntry(entry, ch, active != nullptr);
    std::string last;
    int lastId = entry.securityId;
    for (const SYMBOL_ENTRY_STEP& step : plan.steps) {
        last = step.symbol;
        if (step.intoActiveChart) {
            const CHART_CHANGE_TARGET t = TargetOf(active);
            // "Load All Available Price Data": a 2 Year range starts at the
            // first bar; leaving it lets the range follow the data again.
            if (t.view) {
                if (t.view->m_wholeHistory && !entry.loadAll) t.view->m_recalcRange = 1;
                t.view->m_wholeHistory = entry.loadAll;
            }
            if (t.doc && t.doc->LoadSymbol(step.symbol, step.securityId)) {
                if (CChartView* v = active->GetActiveView()) v->CloseMiniTables();
                t.doc->UpdateAllViews(nullptr, 1);
                active->Refresh();
            } else {
                pv::MessageBox("Unable to load data for symbol " + step.symbol, pv::MB_ICONEXCLAMATION);
            }
            continue;
        }
        theApp.SetPendingSymbol(step.symbol, step.securityId, entry.loadAll);
        g_chartWholeHistory = entry.loadAll;  // views made meanwhile take it
        if (DOC_TEMPLATE* t = g_docTemplates.Find(129); t && t->open) t->open(std::string());
        g_chartWholeHistory = 0;
        theApp.ClearPendingSymbol();
    }
    if (plan.tile) m_mdi->TileChildren(true);
    if (!last.empty()) OnCurrentSymbolChanged(last, plan.steps.size() > 1 ? 0 : lastId, nullptr, 0);
    if (m_snapshotOnLoad) TakeSnapshot();
    SetFocus();
}
