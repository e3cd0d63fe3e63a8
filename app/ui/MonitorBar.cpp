#include "app/ui/MonitorBar.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "libs/pricewall/PricewallWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/base/Codepage.h"
#include "platform/base/Printf.h"
#include "platform/base/Prompt.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

namespace {

constexpr int kMaxMonitors = 100;

std::string LowerText(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string MonitorFolder() {
    std::string folder = g_config.GetDocumentsPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

CMonitorBar::CMonitorBar(wxWindow* parent) : wxPanel(parent, wxID_ANY) {
    m_msg.Attach(this);
    m_msg.On(pv::WM_NOTIFY, [this](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        return OnNotify(reinterpret_cast<const void*>(l));
    });
    // A character a monitor does not use starts symbol entry.
    m_msg.On(kWmChar, [](pv::WPARAM c, pv::LPARAM) -> pv::LRESULT {
        theApp.EnterSymbol(static_cast<int>(c));
        return 0;
    });
    m_msg.On(WM_OPENCHART, [](pv::WPARAM, pv::LPARAM l) -> pv::LRESULT {
        const char* symbol = reinterpret_cast<const char*>(l);
        if (symbol && *symbol) theApp.OpenChart(std::string(symbol, strnlen(symbol, 64)), -1);
        return 0;
    });
    m_tabs = new CITabWnd(this, kTabWndId, 0x12);
    m_scroll = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    m_scroll->SetScrollbar(0, 1, 1, 1);
    m_scroll->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& e) {
        if (CPricewallWnd* m = GetMonitor(ActiveMonitor())) m->ScrollToColumn(e.GetPosition());
    });
    m_scroll->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& e) {
        if (CPricewallWnd* m = GetMonitor(ActiveMonitor())) m->ScrollToColumn(e.GetPosition());
    });
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    sizer->Add(m_scroll, 0, wxEXPAND);
    SetSizer(sizer);

    const int n = std::clamp(g_config.GetNumMonitors(), 0, kMaxMonitors);
    for (int i = 1; i <= n; ++i) {
        Tab tab;
        tab.type = g_config.GetMonitorType(i);
        tab.file = g_config.GetMonitor(i);
        if (tab.type == 0) tab.monitor = MakeMonitor(pv::Printf("Monitor %d", static_cast<int>(m_monitors.size()) + 1));
        if (tab.type == kPositionType) ReadPositionTab(tab, i);
        m_all.push_back(tab);
    }
    if (m_monitors.empty()) {
        Tab tab;
        tab.monitor = MakeMonitor("Monitor 1");
        m_all.insert(m_all.begin(), tab);
    }
    m_tabs->ActivateTab(0);
}

CMonitorBar::~CMonitorBar() {
    HubStopping();
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
}

CPricewallWnd* CMonitorBar::MakeMonitor(const std::string& title) {
    auto* m = new CPricewallWnd;
    m->m_bAlarmsPage = false;
    if (!m->Create(m_tabs, m_nextId++, title)) {
        delete m;
        return nullptr;
    }
    m->ActivateScroll(0, 0);
    m->SetNotifyWnd(m_msg.GetSafeHwnd());
    m->SetOnTrade(g_config.GetNewOnTrade());
    m->m_strFolder = MonitorFolder();
    if (g_hQuoteFactory) {
        m->SetQuoteFactory(g_hQuoteFactory);
        pv::SendMessage(g_hQuoteFactory, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    }
    m->Bind(wxEVT_SHOW, [this, m](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) ShowScroll(m);
    });
    m_monitors.push_back(m);
    // Quote monitors come first, position monitors after them.
    m_tabs->InsertTab(static_cast<int>(m_monitors.size()) - 1, m, title);
    return m;
}

CPricewallWnd* CMonitorBar::GetMonitor(int i) const {
    return i >= 0 && i < static_cast<int>(m_monitors.size()) ? m_monitors[static_cast<std::size_t>(i)] : nullptr;
}

int CMonitorBar::ActiveMonitor() const { return m_tabs->GetTabControl()->GetCurrent(); }

int CMonitorBar::IndexOf(pv::UINT_PTR id) const {
    for (std::size_t i = 0; i < m_monitors.size(); ++i)
        if (m_monitors[i]->GetId() == static_cast<int>(id)) return static_cast<int>(i);
    return -1;
}

void CMonitorBar::LoadMonitors() {
    if (m_loaded) return;
    m_loaded = true;
    const int mode = g_config.GetLoadSaveMode();
    if (mode == 1 && pv::MessageBox("Load Quote Monitors?", pv::MB_YESNO | pv::MB_ICONQUESTION) != pv::IDYES) return;
    if (mode != 0 && mode != 1) return;
    for (Tab& tab : m_all) {
        if (tab.position) LoadPositionTab(tab);
        if (!tab.monitor || tab.file.empty()) continue;
        if (g_hQuoteFactory) tab.monitor->SetQuoteFactory(g_hQuoteFactory);
        if (tab.monitor->LoadMonitor(tab.file) && !tab.monitor->m_strTitle.empty())
            ShowTitle(IndexOf(static_cast<pv::UINT_PTR>(tab.monitor->GetId())));
    }
}

void CMonitorBar::HubReady(pv::HWND hub) {
    if (!hub) return;
    for (CPricewallWnd* m : m_monitors) {
        m->SetQuoteFactory(hub);
        pv::SendMessage(hub, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    }
    SortAllMonitors();
    HubReadyPositions(hub);
}

void CMonitorBar::HubStopping() {
    for (CPricewallWnd* m : m_monitors) m->ReleaseQuoteFactory();
    ReleasePositions();
}

void CMonitorBar::SortAllMonitors() {
    for (CPricewallWnd* m : m_monitors) m->DoFullSort(0);
}

std::string CMonitorBar::DefaultFile(int number) const {
    // A monitor that was never saved gets a file of its own in the monitor
    // folder, so that it is back at the next start.
    for (int n = number;; ++n) {
        const std::string path = MonitorFolder() + pv::Printf("Monitor %d.qmn", n);
        bool taken = std::filesystem::exists(path);
        for (const CPricewallWnd* m : m_monitors) taken = taken || m->m_strFileName == path;
        if (!taken) return path;
    }
}

bool CMonitorBar::SaveMonitors(bool allowCancel) {
    bool modified = m_changed;
    for (const CPricewallWnd* m : m_monitors) modified = modified || m->m_bModified;
    modified = modified || PositionsModified();
    if (!modified) return true;
    const int mode = g_config.GetLoadSaveMode();
    if (mode == 1) {
        const int answer = pv::MessageBox("Save Monitors?", (allowCancel ? pv::MB_YESNOCANCEL : pv::MB_YESNO) |
                                                                pv::MB_ICONQUESTION);
        if (answer == pv::IDCANCEL) return false;
        if (answer != pv::IDYES) return true;
    } else if (mode != 0) {
        return true;
    }
    int number = 0, positionNumber = 0;
    for (Tab& tab : m_all) {
        if (tab.position) SavePositionTab(tab, ++positionNumber);
        if (!tab.monitor) continue;
        ++number;
        CPricewallWnd* m = tab.monitor;
        if (!m->m_bModified && !m->m_strFileName.empty()) {
            tab.file = m->m_strFileName;
            continue;
        }
        if (m->m_strFileName.empty()) m->m_strFileName = DefaultFile(number);
        if (m->SaveMonitor(""))
            tab.file = m->m_strFileName;
        else
            Status("The monitor \"" + m->m_strFileName + "\" could not be saved");
    }
    g_config.SetNumMonitors(static_cast<int>(m_all.size()));
    for (std::size_t i = 0; i < m_all.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        g_config.SetMonitorType(n, m_all[i].type);
        g_config.SetMonitor(n, m_all[i].file);
        g_config.SetMonitorID(n, 0);
        WritePositionKeys(m_all[i], n);
    }
    m_changed = false;
    return true;
}

CPricewallWnd* CMonitorBar::AddMonitorTab(const std::string& file) {
    if (static_cast<int>(m_monitors.size()) >= kMaxMonitors) return nullptr;
    Tab tab;
    tab.monitor = MakeMonitor(pv::Printf("Monitor %d", static_cast<int>(m_monitors.size()) + 1));
    if (!tab.monitor) return nullptr;
    if (!file.empty() && tab.monitor->LoadMonitor(file)) tab.file = file;
    m_all.push_back(tab);
    m_tabs->ActivateTab(static_cast<int>(m_monitors.size()) - 1);
    m_changed = true;
    return tab.monitor;
}

void CMonitorBar::RemoveMonitor(int index) {
    CPricewallWnd* m = GetMonitor(index);
    if (!m || m_monitors.size() < 2) return;
    m_tabs->RemoveTab(index);
    m_monitors.erase(m_monitors.begin() + index);
    m_all.erase(std::remove_if(m_all.begin(), m_all.end(), [m](const Tab& t) { return t.monitor == m; }), m_all.end());
    m->Destroy();
    m_changed = true;
    m_tabs->ActivateTab(std::min(index, static_cast<int>(m_monitors.size()) - 1));
    RenumberTitles();
}

bool CMonitorBar::AddSymbolToMonitor(int index, const std::string& symbol) {
    CPricewallWnd* m = GetMonitor(index);
    if (!m) return false;
    m->m_nCurCol = 0;
    m->AddSymbol(symbol, -1);
    m->RecalcLayout(0, 0);
    ++m->m_nActiveCell;
    m->DoFullSort(0);
    return true;
}

void CMonitorBar::GetMonitorNames(std::vector<std::string>& names) const {
    names.clear();
    for (int i = 0; i < m_tabs->GetTabControl()->GetTabCount(); ++i)
        names.push_back(m_tabs->GetTabControl()->GetLabel(i).ToStdString(wxConvUTF8));
}

void CMonitorBar::ShowTitle(int index) {
    CPricewallWnd* m = GetMonitor(index);
    if (!m) return;
    if (m->m_strTitle.empty()) {
        RenumberTitles();
        return;
    }
    CITabCtrl* tabs = m_tabs->GetTabControl();
    const wxString label = wxString::FromUTF8(pv::Cp1252ToUtf8(m->m_strTitle));
    if (tabs->GetLabel(index) == label) return;
    const int current = tabs->GetCurrent();
    m_tabs->RemoveTab(index);
    m_tabs->InsertTab(index, m, label);
    m_tabs->ActivateTab(current);
}

void CMonitorBar::RenumberTitles() {
    CITabCtrl* tabs = m_tabs->GetTabControl();
    const int current = tabs->GetCurrent();
    for (std::size_t i = 0; i < m_monitors.size(); ++i) {
        CPricewallWnd* m = m_monitors[i];
        if (!m->m_strTitle.empty()) continue;
        const wxString label = pv::Printf("Monitor %d", static_cast<int>(i) + 1);
        m->SetLabel(label);
        if (tabs->GetLabel(static_cast<int>(i)) == label) continue;
        m_tabs->RemoveTab(static_cast<int>(i));
        m_tabs->InsertTab(static_cast<int>(i), m, label);
    }
    m_tabs->ActivateTab(current);
}

void CMonitorBar::ShowScroll(CPricewallWnd* m) {
    if (!m || GetMonitor(ActiveMonitor()) != m) return;
    int low = 0, high = 0;
    m->GetMonitorScrollRange(0, low, high);
    m_scroll->SetScrollbar(m->GetMonitorScrollPos(0), 1, high + 1, 1);
}

void CMonitorBar::Status(const std::string& text) {
    if (theApp.m_serverPrompt.m_setStatusText) theApp.m_serverPrompt.m_setStatusText(text);
}

void CMonitorBar::LoadBrowseList(CPricewallWnd* m) {
    CISList& list = theApp.m_activeList;
    if (!m || list.m_count <= 0 || list.m_instanceId < 0) return;
    std::vector<std::string> symbols;
    if (!theApp.m_server.GetWorkListSymbols(&symbols, list.m_instanceId)) return;
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    if (hub) hub->BeginWindowBatch(m->GetSafeHwnd());
    m->LoadSymbolArray(symbols);
    if (hub) hub->EndWindowBatch(list.m_instanceId);
    m->Refresh(false);
}

void CMonitorBar::CopyToBrowseList(CPricewallWnd* m) {
    std::vector<std::string> symbols;
    if (!m || !m->GetStockList(symbols) || symbols.empty()) return;
    CISList& list = theApp.m_activeList;
    list.EnsureInstance();
    if (!theApp.m_server.AddToWorkList(&symbols, 1, list.m_instanceId)) {
        Status("The browse list could not be replaced");
        return;
    }
    list.ClearProperties();
    list.m_modified = true;
    // The upload dropped the repeats: what is left is the list.
    list.m_count = static_cast<int>(symbols.size());
    theApp.UpdateListCaptions(1, 1, 1);
}

pv::LRESULT CMonitorBar::OnNotify(const void* header) {
    const auto* hdr = static_cast<const pv::NMHDR*>(header);
    if (!hdr) return 0;
    if (hdr->idFrom >= 3200 && hdr->idFrom <= 3299) return OnPositionNotify(header);
    const int index = IndexOf(hdr->idFrom);
    CPricewallWnd* m = GetMonitor(index);
    switch (hdr->code) {
    case PWN_SCROLLRANGE:
    case PWN_HSCROLL: ShowScroll(m); break;
    case PWN_ACTIVECELL: {
        const auto* r = static_cast<const PWN_ACTIVECELL_RECORD*>(header);
        const std::string symbol(r->text, strnlen(r->text, sizeof r->text));
        if (!symbol.empty() && (g_config.GetSetProfileSymbol() || g_config.m_setChart))
            theApp.SetCurrentSymbol(symbol, -1, nullptr);
        break;
    }
    case PWN_NEWMONITOR: CallAfter([this] { AddMonitorTab(""); }); break;
    case PWN_REMOVEMONITOR:
        if (m) CallAfter([this, id = m->GetId()] { RemoveMonitor(IndexOf(static_cast<pv::UINT_PTR>(id))); });
        break;
    case PWN_NEWLABEL: ShowTitle(index); break;
    case PWN_PROPERTIES: break;
    case PWN_ALARM: {
        auto* r = const_cast<QUOTE_ALARM_NOTIFY*>(static_cast<const QUOTE_ALARM_NOTIFY*>(header));
        CAlarmInfo* alarm = r->alarm;
        if (!alarm) break;
        const std::string symbol(r->quote.symbol, strnlen(r->quote.symbol, sizeof r->quote.symbol));
        if (r->type == 2) {
            alarm->m_fVolLimit = 0;
            break;
        }
        int& source = r->type == 0 ? alarm->m_nLimitSource : alarm->m_nStopSource;
        if (source < 0) break;
        const int was = source;
        source = kAlarmSourceNone;
        (r->type == 0 ? alarm->m_fLimit : alarm->m_fStop) = 0;
        if (was != kAlarmSourceUser) break;  // calculated sources are disarmed silently
        (r->type == 0 ? alarm->m_bUserLimitReported : alarm->m_bUserStopReported) = true;
        const char* text = r->type == 0 ? "User Limit" : "User Stop";
        m_lastAlarm = symbol + " " + text;
        Status(m_lastAlarm);
        if (auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this)))
            if (CMarketWatch* watch = GetMarketWatch(*frame))
                if (CTickerWnd* tape = watch->GetTape()) tape->AddAlarm(symbol.c_str(), text, r->type == 0 ? 1 : 2);
        if (onUserAlarm) onUserAlarm(m, text, r->type == 0 ? 1 : 2, r->quote);
        break;
    }
    case PWN_NEWPOSITIONMONITOR: CallAfter([this] { NewPositionMonitor(); }); break;
    case PWN_DETACH:
    case PWN_REATTACH: Status("Quote monitors cannot be detached in this version"); break;
    case PWN_COPYTOBROWSELIST: CopyToBrowseList(m); break;
    case PWN_FILECHANGED:
        if (m && !m->m_strFolder.empty()) {
            std::string folder = m->m_strFolder;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            if (LowerText(folder) != LowerText(g_config.GetDocumentsPath())) theApp.SetDocumentsFolder(folder);
        }
        break;
    case PWN_LOADEND:
        m_changed = true;
        if (CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get()) hub->EndWindowBatch(0);
        if (m) m->DoFullSort(0);
        break;
    case PWN_LOADBROWSELIST: LoadBrowseList(m); break;
    case PWN_LOADBEGIN:
        if (CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get(); hub && m) hub->BeginWindowBatch(m->GetSafeHwnd());
        break;
    default: break;
    }
    return 0;
}

void MakeMonitorBar(CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarQuoteMonitors);
    if (!host || GetMonitorBar(frame)) return;
    auto* bar = new CMonitorBar(host);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(bar, 1, wxEXPAND);
    host->SetSizer(sizer);
    bar->LoadMonitors();
}

CMonitorBar* GetMonitorBar(const CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarQuoteMonitors);
    if (!host) return nullptr;
    for (wxWindow* child : host->GetChildren())
        if (auto* bar = dynamic_cast<CMonitorBar*>(child)) return bar;
    return nullptr;
}
