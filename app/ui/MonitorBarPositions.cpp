// The Quote Monitors bar's position monitors: "Position %d" tabs (control
// ids 3200 to 3299) after the quote monitors, each a CPMonitor sheet. The bar
// is each sheet's host: it creates, loads (a .pmn file or a server portfolio
// list), registers at the hub, retitles and removes the tabs, gives the
// sheets its progress box, the Save List dialog and the top chart's symbol,
// and saves the changed sheets at exit with the tab list.
#include "app/ui/MonitorBar.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgressDlg.h"
#include "listbar/SaveListDlg.h"
#include "lists/ISList.h"
#include "lists/SaveList.h"
#include "platform/base/Codepage.h"
#include "platform/base/Printf.h"
#include "portfolio/PMonitorWnd.h"
#include "quotes/QuoteHub.h"

#include <algorithm>
#include <filesystem>
#include <memory>

using pv::portfolio::CPMonitor;

namespace {

constexpr const char* kPositionSection = "Quote Monitors";

std::string PositionFolder() {
    std::string folder = g_config.GetDocumentsPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

} // namespace

CPMonitor* CMonitorBar::GetPosition(int i) const {
    return i >= 0 && i < static_cast<int>(m_positions.size()) ? m_positions[static_cast<std::size_t>(i)] : nullptr;
}

int CMonitorBar::PositionTabIndex(const CPMonitor* m) const {
    for (int i = 0; i < m_tabs->GetTabControl()->GetTabCount(); ++i)
        if (m_tabs->GetPage(i) == m) return i;
    return -1;
}

CPMonitor* CMonitorBar::MakePosition(const std::string& title) {
    if (m_nextPositionId > CPMonitor::kLastId) return nullptr;
    auto* m = new CPMonitor;
    if (!m->Create(m_tabs, m_nextPositionId++, title)) {
        delete m;
        return nullptr;
    }
    m->SetNotifyWnd(m_msg.GetSafeHwnd());
    // The host's progress box: one at a time per sheet.
    auto box = std::make_shared<std::unique_ptr<CProgressDlg>>();
    auto end = [box] {
        if (*box) (*box)->DestroyWindow();
        box->reset();
    };
    m->m_hooks.progressBegin = [this, box, end](const std::string& caption, int range) {
        end();
        *box = std::make_unique<CProgressDlg>(122);
        if (!(*box)->Create(this)) {
            box->reset();
            return;
        }
        if ((*box)->GetDialog()) (*box)->GetDialog()->SetTitle(wxString::FromUTF8(pv::Cp1252ToUtf8(caption)));
        (*box)->SetRange(0, std::max(range, 1));
    };
    m->m_hooks.progressPos = [box](int) {
        if (*box) (*box)->StepIt();
    };
    m->m_hooks.progressCancelled = [box] { return *box && (*box)->CheckCancelButton(); };
    m->m_hooks.progressEnd = end;
    m->m_hooks.saveListDialog = [](pv::portfolio::SaveListValues& v) {
        CSaveListModel model;
        model.m_title = v.title;
        model.m_name = v.name;
        model.m_access = 0;
        model.m_listType = 3;
        model.m_typeLocked = 1;
        if (!CSaveList::Run(nullptr, &model)) return false;
        v.title = model.m_title;
        v.name = model.m_name;
        v.listType = model.m_listType > 0 ? model.m_listType : 3;
        v.access = model.m_access;
        v.listId = std::max(model.m_listId, 0);
        v.history = model.m_history != 0;
        v.sendTo = model.m_sendTo != 0;
        v.stopLoss = model.m_stopLossPct;
        v.shade = model.m_shadeChart != 0;
        v.onlyWhenActive = model.m_bandOnlyWhenActive != 0;
        v.bandColour = model.m_bandColor;
        return true;
    };
    m->m_hooks.topChartSymbol = [this] {
        auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
        return frame ? frame->GetTopChartSymbol() : std::string();
    };
    m->m_hooks.documentsFolder = [] { return std::string(g_config.GetDocumentsPath()); };
    m->m_hooks.setDocumentsFolder = [](const std::string& folder) {
        std::string f = folder;
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        if (!f.empty() && f != g_config.GetDocumentsPath()) theApp.SetDocumentsFolder(f);
    };
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    m_positions.push_back(m);
    m_tabs->AddTab(m, wxString::FromUTF8(pv::Cp1252ToUtf8(title)));
    return m;
}

bool CMonitorBar::PositionsModified() const {
    for (const CPMonitor* m : m_positions)
        if (m->m_bModified) return true;
    return false;
}

void CMonitorBar::ReadPositionTab(Tab& tab, int number) {
    tab.serverDoc = g_config.GetProfileInt(kPositionSection, pv::Printf("Server Doc %d", number), 0);
    tab.listId = g_config.GetProfileInt(kPositionSection, pv::Printf("Server List ID %d", number), 0);
    tab.position = MakePosition(pv::Printf("Position %d", static_cast<int>(m_positions.size()) + 1));
}

void CMonitorBar::LoadPositionTab(Tab& tab) {
    CPMonitor* m = tab.position;
    if (!m) return;
    if (tab.serverDoc && tab.listId > 0) {
        CISList list;
        if (list.Load(tab.listId, true)) {
            pv::portfolio::PositionServerList source;
            source.listId = tab.listId;
            source.instanceId = list.m_instanceId;
            source.title = list.m_title;
            source.name = list.m_name;
            m->LoadFromServerList(&source);
        } else {
            m->m_bServerList = 1;
            m->m_ServerList.listId = tab.listId;
        }
    } else if (!tab.file.empty()) {
        m->LoadPositions(tab.file);
    }
    ShowPositionTitle(m);
}

CPMonitor* CMonitorBar::AddPositionTab(const std::string& file, int serverDoc, int listId) {
    Tab tab;
    tab.type = kPositionType;
    tab.file = file;
    tab.serverDoc = serverDoc;
    tab.listId = listId;
    tab.position = MakePosition(pv::Printf("Position %d", static_cast<int>(m_positions.size()) + 1));
    if (!tab.position) return nullptr;
    LoadPositionTab(tab);
    m_all.push_back(tab);
    m_tabs->ActivateTab(PositionTabIndex(tab.position));
    m_changed = true;
    return tab.position;
}

CPMonitor* CMonitorBar::NewPositionMonitor() {
    for (CPMonitor* m : m_positions)
        if (m->IsEmptySheet() && !m->m_bModified && m->m_strFilePath.empty() && !m->m_bServerList) {
            m_tabs->ActivateTab(PositionTabIndex(m));
            return m;
        }
    return AddPositionTab("");
}

void CMonitorBar::ShowPositionTitle(CPMonitor* m) {
    const int index = PositionTabIndex(m);
    if (index < 0) return;
    const int number = static_cast<int>(std::find(m_positions.begin(), m_positions.end(), m) - m_positions.begin()) + 1;
    const wxString label = wxString::FromUTF8(
        pv::Cp1252ToUtf8(m->m_strTitle.empty() ? pv::Printf("Position %d", number) : m->m_strTitle));
    if (m_tabs->GetTabControl()->GetLabel(index) == label) return;
    const int current = m_tabs->GetTabControl()->GetCurrent();
    m_tabs->RemoveTab(index);
    m_tabs->InsertTab(index, m, label);
    m_tabs->ActivateTab(current);
}

void CMonitorBar::RemovePosition(CPMonitor* m) {
    const int index = PositionTabIndex(m);
    if (index < 0) return;
    m_tabs->RemoveTab(index);
    m_positions.erase(std::remove(m_positions.begin(), m_positions.end(), m), m_positions.end());
    m_all.erase(std::remove_if(m_all.begin(), m_all.end(), [m](const Tab& t) { return t.position == m; }), m_all.end());
    m->SafeDestroy();
    m_changed = true;
    m_tabs->ActivateTab(std::max(0, index - 1));
    for (CPMonitor* p : m_positions) ShowPositionTitle(p);
}

bool CMonitorBar::SavePositionTab(Tab& tab, int number) {
    CPMonitor* m = tab.position;
    tab.serverDoc = m->m_bServerList ? 1 : 0;
    tab.listId = m->m_bServerList ? m->m_ServerList.listId : 0;
    if (!m->m_bModified) {
        if (!m->m_bServerList) tab.file = m->m_strFilePath;
        return true;
    }
    // A sheet that was never saved gets a file of its own in the folder.
    const bool saved = m->SavePositions([&](std::string& path) {
        for (int n = number;; ++n) {
            path = PositionFolder() + pv::Printf("Position %d.pmn", n);
            bool taken = std::filesystem::exists(path);
            for (const CPMonitor* p : m_positions) taken = taken || p->m_strFilePath == path;
            if (!taken) return true;
        }
    });
    if (saved && !m->m_bServerList) {
        tab.file = m->m_strFilePath;
        m->m_bModified = false;
    }
    if (!saved) Status("The position monitor \"" + m->m_strTitle + "\" could not be saved");
    return saved;
}

void CMonitorBar::WritePositionKeys(const Tab& tab, int number) {
    g_config.WriteProfileInt(kPositionSection, pv::Printf("Server Doc %d", number), tab.position ? tab.serverDoc : 0);
    g_config.WriteProfileInt(kPositionSection, pv::Printf("Server List ID %d", number), tab.position ? tab.listId : 0);
}

void CMonitorBar::HubReadyPositions(pv::HWND hub) {
    for (CPMonitor* m : m_positions) {
        pv::SendMessage(hub, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
        // Rows loaded before the hub was there subscribe now.
        m->ResubscribeAll();
    }
}

void CMonitorBar::RefreshPositionMonitors() {
    for (CPMonitor* m : m_positions) m->UpdateQuotes(false);
}

void CMonitorBar::ReleasePositions() {
    for (CPMonitor* m : m_positions) m->ReleaseQuotes();
}

pv::LRESULT CMonitorBar::OnPositionNotify(const void* header) {
    const auto* r = static_cast<const pv::portfolio::PMN_RECORD*>(header);
    CPMonitor* m = nullptr;
    for (CPMonitor* p : m_positions)
        if (p->GetId() == static_cast<int>(r->hdr.idFrom)) m = p;
    if (!m) return 0;
    switch (r->hdr.code) {
    case pv::portfolio::PMN_TITLECHANGED: ShowPositionTitle(m); break;
    case pv::portfolio::PMN_FILECHANGED: m_changed = true; break;
    case pv::portfolio::kPwnNewPositionMonitor: CallAfter([this] { NewPositionMonitor(); }); break;
    case pv::portfolio::kPwnNewMonitor: CallAfter([this] { AddMonitorTab(""); }); break;
    case pv::portfolio::kPwnRemoveMonitor:
        CallAfter([this, m] {
            if (std::find(m_positions.begin(), m_positions.end(), m) != m_positions.end()) RemovePosition(m);
        });
        break;
    case pv::portfolio::kPwnDetach:
    case pv::portfolio::kPwnReattach: Status("Position monitors cannot be detached in this version"); break;
    default: break;
    }
    return 0;
}
