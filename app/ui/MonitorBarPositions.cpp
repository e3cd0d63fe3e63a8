// The Quote Monitors bar's position monitors: "Position %d" tabs of the tab
// model's position kind (control ids 3200 to 3299), each a CPMonitor sheet.
// The bar is each sheet's host: it creates, loads (a .pmn file or a server
// portfolio list), registers at the hub, retitles, detaches, re-attaches and
// removes the tabs, gives the sheets its progress box, the Save List dialog
// and the top chart's symbol, and saves the changed sheets at exit with the
// tab list.
#include "app/ui/MonitorBar.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgressDlg.h"
#include "listbar/SaveListDlg.h"
#include "lists/DocMonitorLists.h"
#include "lists/ISList.h"
#include "lists/SaveList.h"
#include "platform/base/FileNames.h"
#include "platform/base/Printf.h"
#include "platform/ui/DialogTemplate.h"
#include "portfolio/PMonitorWnd.h"
#include "quotes/QuoteHub.h"

#include <algorithm>
#include <filesystem>
#include <memory>

using pv::portfolio::CPMonitor;
using namespace monitortabs;

namespace {

// The documents folder with a closing slash, so that a file name can be appended directly:
// "/home/docs" gives "/home/docs/". An empty path stays empty, and the appended name is then
// relative.
std::string PositionFolder() {
    std::string folder = g_config.GetDocumentsPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// A server list as the position sheet binds to it.
pv::portfolio::PositionServerList PositionSourceOf(const CISList& list) {
    pv::portfolio::PositionServerList source;
    // A negative id becomes 0, and LoadPositionTab takes only an id above 0 for a server list.
    source.listId = std::max(list.m_listId, 0);
    source.instanceId = list.m_instanceId;
    source.title = list.m_title;
    source.name = list.m_name;
    source.access = list.m_access;
    source.listType = list.m_listType;
    source.stopLoss = list.m_stopLossPct;
    source.history = list.m_history;
    source.sendTo = list.m_sendTo;
    return source;
}

} // namespace


// Null for a record that does not exist, is of another kind or has a window that is not a
// CPMonitor. The loops over all records rely on this to pass over the other tabs.
CPMonitor* CMonitorBar::PositionMonitorOf(int record) const {
    const MONITOR_TAB* tab = m_model.Record(record);
    return tab && tab->kind == kPositionMonitor ? dynamic_cast<CPMonitor*>(GetTabWindow(record)) : nullptr;
}

int CMonitorBar::GetPositionCount() const {
    int count = 0;
    for (int r = 0; r < m_model.RecordCount(); ++r)
        if (PositionMonitorOf(r)) ++count;
    return count;
}

// i counts position monitors, not records. With sheets at records 0 and 3, GetPosition(1) lowers i
// to 0 at record 0 and returns the sheet at record 3. A negative i, or one past the last sheet,
// gives null.
CPMonitor* CMonitorBar::GetPosition(int i) const {
    for (int r = 0; r < m_model.RecordCount() && i >= 0; ++r)
        if (CPMonitor* m = PositionMonitorOf(r); m && i-- == 0) return m;
    return nullptr;
}

// Creates the sheet and fills in the hooks through which it calls back to its host. Some hooks
// capture the bar itself, so a sheet must not use them once the bar is gone. Returns null when the
// window cannot be created.
CPMonitor* CMonitorBar::MakePosition(wxWindow* parent, int id, const std::string& title) {
    auto* m = new CPMonitor;
    if (!m->Create(parent, id, title)) {
        delete m;
        return nullptr;
    }
    m->SetLabel(pv::ui::FromCp(title));
    m->SetNotifyWnd(m_msg.GetSafeHwnd());
    // The host's progress box: one at a time per sheet.
    // The box is shared so that a step or a Cancel check, whose pump may run a
    // nested begin or end, finishes on a live box.
    auto box = std::make_shared<std::shared_ptr<CProgressDlg>>();
    // Does nothing when no box is open, so progressBegin can call it every time and a repeated end
    // has no effect.
    auto end = [box] {
        if (*box) (*box)->DestroyWindow();
        box->reset();
    };
    // A begin while a box is still open closes that one first. If the new box cannot be created
    // the pointer is cleared, and later steps and Cancel checks find no box, so the work goes on
    // without a display. A range of 0 is raised to 1.
    m->m_hooks.progressBegin = [this, box, end](const std::string& caption, int range) {
        end();
        *box = std::make_shared<CProgressDlg>(122);
        if (!(*box)->Create(this)) {
            box->reset();
            return;
        }
        if ((*box)->GetDialog()) (*box)->GetDialog()->SetTitle(pv::ui::FromCp(caption));
        (*box)->SetRange(0, std::max(range, 1));
    };
    // Each call moves the bar one step; the position passed in is ignored.
    m->m_hooks.progressPos = [box](int) {
        if (std::shared_ptr<CProgressDlg> live = *box) live->StepIt();
    };
    // With no box open the answer is "not cancelled".
    m->m_hooks.progressCancelled = [box] {
        std::shared_ptr<CProgressDlg> live = *box;
        return live && live->CheckCancelButton();
    };
    m->m_hooks.progressEnd = end;
    // The dialog starts from the sheet's title and name, with list type 3 preset and locked. The
    // sheet's values are written only after the dialog was accepted; on false they are as they
    // were passed in.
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
    // Gives an empty symbol when the bar's top-level window is not the main frame.
    m->m_hooks.topChartSymbol = [this] {
        auto* frame = dynamic_cast<CMainFrame*>(wxGetTopLevelParent(this));
        return frame ? frame->GetTopChartSymbol() : std::string();
    };
    m->m_hooks.documentsFolder = [] { return std::string(g_config.GetDocumentsPath()); };
    m->m_hooks.setDocumentsFolder = [](const std::string& folder) {
        // Trailing slashes go before the comparison, so "/data/lists//" becomes "/data/lists",
        // while a lone "/" is kept. An empty or unchanged folder is not passed on to the
        // application.
        std::string f = folder;
        while (f.size() > 1 && f.back() == '/') f.pop_back();
        if (!f.empty() && f != g_config.GetDocumentsPath()) theApp.SetDocumentsFolder(f);
    };
    // While there is no hub the sheet stays unregistered here; HubReadyPositions registers it when
    // the hub arrives.
    if (g_hQuoteFactory)
        pv::SendMessage(g_hQuoteFactory, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    return m;
}

bool CMonitorBar::PositionsModified() const {
    for (int r = 0; r < m_model.RecordCount(); ++r)
        if (const CPMonitor* m = PositionMonitorOf(r); m && m->m_bModified) return true;
    return false;
}

// Reads the tab's binding from m_serverLists and m_files, so both must be filled for the record
// beforehand. A server list with an id above 0 goes before a file; with neither, the sheet only
// gets its title.
void CMonitorBar::LoadPositionTab(int record) {
    CPMonitor* m = PositionMonitorOf(record);
    if (!m) return;
    const auto [serverDoc, listId] = m_serverLists[static_cast<std::size_t>(record)];
    const std::string& file = m_files[static_cast<std::size_t>(record)];
    if (serverDoc && listId > 0) {
        CISList list;
        if (list.Load(listId, true)) {
            pv::portfolio::PositionServerList source;
            source.listId = listId;
            source.instanceId = list.m_instanceId;
            source.title = list.m_title;
            source.name = list.m_name;
            m->LoadFromServerList(&source);
        } else {
            // When the list cannot be loaded the sheet is still bound to its id, so
            // SavePositionTab writes the same binding back to the tab list instead of losing it.
            m->m_bServerList = 1;
            m->m_ServerList.listId = listId;
        }
    } else if (!file.empty()) {
        m->LoadPositions(file);
    }
    ShowPositionTitle(record);
}

// Creates the window, its record and its tab, then loads and activates it. Returns null when no
// control id is free, no factory is set, or the window or record cannot be made.
CPMonitor* CMonitorBar::AddPositionTab(const std::string& file, bool serverDoc, int listId) {
    const int id = m_model.NextId(kPositionMonitor);
    if (id < 0 || !m_makePositionMonitor) return nullptr;
    // The new sheet is not in the count yet, hence the + 1: with two position tabs open, the title
    // is made for number 3.
    wxWindow* w = m_makePositionMonitor(m_tabs, id, DefaultTitle(kPositionMonitor, m_model.CountOf(kPositionMonitor) + 1));
    if (!w) return nullptr;
    const int record = AddRecord(kPositionMonitor, w, false, 0);
    if (record < 0) {
        // No record refers to the window at this point, so nothing else would destroy it.
        w->Destroy();
        return nullptr;
    }
    // These two must be set before LoadPositionTab, which reads the binding from them.
    m_files[static_cast<std::size_t>(record)] = file;
    m_serverLists[static_cast<std::size_t>(record)] = {serverDoc, listId};
    InsertTab(record, m_model.AttachedPosition(record));
    LoadPositionTab(record);
    m_tabs->ActivateTab(m_model.AttachedPosition(record));
    return PositionMonitorOf(record);
}

// Goes to a docked sheet that is still unused, with no unsaved change, file or server list, before
// it opens another tab. Null means that no tab could be added.
CPMonitor* CMonitorBar::NewPositionMonitor() {
    for (int p = 0; p < m_model.AttachedCount(); ++p) {
        CPMonitor* m = PositionMonitorOf(m_model.AttachedRecord(p));
        if (m && m->IsEmptySheet() && !m->m_bModified && m->m_strFilePath.empty() && !m->m_bServerList) {
            m_tabs->ActivateTab(p);
            return m;
        }
    }
    return AddPositionTab("");
}

void CMonitorBar::LoadPositionMonitorsFromServerLists() {
    if (g_monitorLists.perList && !g_monitorLists.lists.empty()) {
        // A "Position %d" tab per list, each bound to its list.
        for (const std::unique_ptr<CISList>& list : g_monitorLists.lists) {
            if (!list) continue;
            CPMonitor* m = AddPositionTab("");
            if (!m) {
                Status("No more position monitors can be opened");
                break;
            }
            const pv::portfolio::PositionServerList source = PositionSourceOf(*list);
            m->LoadFromServerList(&source);
            // The bindings are part of the saved tab list, so that list now counts as changed.
            m_model.m_changed = true;
        }
        // With one tab per list, the merged list below is not loaded as well.
        return;
    }
    // The merged list goes into the first docked sheet that holds fewer than
    // two symbols; one with unsaved changes is not taken over.
    CPMonitor* m = nullptr;
    for (int p = 0; p < m_model.AttachedCount() && !m; ++p) {
        CPMonitor* candidate = PositionMonitorOf(m_model.AttachedRecord(p));
        if (candidate && candidate->IsEmptySheet() && !candidate->m_bModified) {
            m = candidate;
            m_tabs->ActivateTab(p);
        }
    }
    if (!m) m = AddPositionTab("");
    if (!m) {
        Status("No more position monitors can be opened");
        return;
    }
    const pv::portfolio::PositionServerList source = PositionSourceOf(theApp.m_monitorList);
    m->LoadFromServerList(&source);
    m_model.m_changed = true;
}

// A sheet without a title of its own is left to RenumberTitles; otherwise its title goes to both
// the window and the tab.
void CMonitorBar::ShowPositionTitle(int record) {
    CPMonitor* m = PositionMonitorOf(record);
    if (!m) return;
    if (m->m_strTitle.empty()) {
        RenumberTitles();
        return;
    }
    m->SetLabel(pv::ui::FromCp(m->m_strTitle));
    SetLabelOf(record, m->m_strTitle);
}

// Fills in the tab list entry for one sheet and saves the sheet if it was modified. The record
// must be a position monitor, as the pointer is used unchecked. number is the first one tried for
// a new file name.
bool CMonitorBar::SavePositionTab(int record, int number, SAVED_TAB& saved, std::string& problem) {
    CPMonitor* m = PositionMonitorOf(record);
    saved.serverDoc = m->m_bServerList != 0;
    saved.serverListId = m->m_bServerList ? m->m_ServerList.listId : 0;
    if (!m->m_bModified) {
        // An unmodified sheet is not written, only its path is recorded. The entry keeps its old
        // file name where KeepsUnreadFile says so.
        if (!m->m_bServerList && !KeepsUnreadFile(saved.file, m->m_strFilePath, false))
            saved.file = m->m_strFilePath;
        return true;
    }
    // A sheet that was never saved gets a file of its own in the folder.
    const bool done = m->SavePositions(
        [&](std::string& path) {
            // A number is taken if the file exists in any letter case or if an open sheet already
            // holds that path. With number 2, "Position 2.PMN" on disk and "Position 3.PMN" held
            // by a sheet, the result is "Position 4.PMN".
            for (int n = number;; ++n) {
                path = PositionFolder() + pv::Printf("Position %d.PMN", n);
                bool taken = std::filesystem::exists(pv::FindFileAnyCase(path));
                for (int r = 0; r < m_model.RecordCount(); ++r)
                    if (const CPMonitor* p = PositionMonitorOf(r)) taken = taken || p->m_strFilePath == path;
                if (!taken) return true;
            }
        },
        &problem);
    if (done && !m->m_bServerList) {
        saved.file = m->m_strFilePath;
        m->m_bModified = false;
    }
    if (!done) {
        // A reason given by SavePositions is kept; the general text only fills an empty one.
        if (problem.empty()) problem = "The position monitor \"" + m->m_strTitle + "\" could not be saved.";
        Status("The position monitor \"" + m->m_strTitle + "\" could not be saved");
    }
    return done;
}

// Registers the sheets that were created before the hub existed. Each is registered first and
// subscribes its rows afterwards.
void CMonitorBar::HubReadyPositions(pv::HWND hub) {
    for (int r = 0; r < m_model.RecordCount(); ++r)
        if (CPMonitor* m = PositionMonitorOf(r)) {
            pv::SendMessage(hub, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
            // Rows loaded before the hub was there subscribe now.
            m->ResubscribeAll();
        }
}

void CMonitorBar::RefreshPositionMonitors() {
    for (int r = 0; r < m_model.RecordCount(); ++r)
        if (CPMonitor* m = PositionMonitorOf(r)) m->UpdateQuotes(false);
}

void CMonitorBar::ReleasePositions() {
    for (int r = 0; r < m_model.RecordCount(); ++r)
        if (CPMonitor* m = PositionMonitorOf(r)) m->ReleaseQuotes();
}

// Handles what a sheet reports to its host. Commands that add, remove, detach or re-attach tabs
// are put off with CallAfter, because the sheet is still inside its own notification and must not
// lose its window there.
pv::LRESULT CMonitorBar::OnPositionNotify(const void* header, int record) {
    const auto* r = static_cast<const pv::portfolio::PMN_RECORD*>(header);
    if (!PositionMonitorOf(record)) return 0;
    const pv::UINT_PTR id = r->hdr.idFrom;
    switch (r->hdr.code) {
    case pv::portfolio::PMN_TITLECHANGED: ShowPositionTitle(record); break;
    case pv::portfolio::PMN_FILECHANGED: m_model.m_changed = true; break;
    case pv::portfolio::kPwnNewPositionMonitor:
        CallAfter([this] {
            if (!NewPositionMonitor()) Status("No more position monitors can be opened");
        });
        break;
    case pv::portfolio::kPwnNewMonitor: CallAfter([this] { AddMonitorTab(""); }); break;
    // The control id is captured and turned into a record only when the call runs, since records
    // may have changed by then.
    case pv::portfolio::kPwnRemoveMonitor: CallAfter([this, id] { RemoveTab(RecordOfId(id)); }); break;
    case pv::portfolio::kPwnDetach: CallAfter([this] { DetachActive(); }); break;
    case pv::portfolio::kPwnReattach:
        if (wxWindow* w = GetTabWindow(record)) CallAfter([this, w] { ReattachMonitor(w); });
        break;
    default: break;
    }
    return 0;
}
