/*
 * Runs the panel of quote and position monitor tabs, from their creation out of saved settings to
 * the save at exit. m_model keeps the order, kind and docked or detached state of the tabs by
 * record number, and m_windows, m_files and m_serverLists are indexed by that same number;
 * m_monitors lists just the quote monitors. The constructor makes the windows, and LoadMonitors
 * reads their files afterwards, once. Monitors report to one message window, and OnNotify defers
 * requests that add, remove or move tabs. SaveMonitors writes the monitor files first and then the
 * tab list that names them.
 */
#include "app/ui/MonitorBar.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/DetachBar.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/TopTenWnd.h"
#include "libs/pricewall/PricewallDlgWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "lists/DocMonitorLists.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"
#include "platform/base/Printf.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/ScrollBarRoom.h"
#include "portfolio/PMonitorWnd.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"

#include <wx/scrolbar.h>
#include <wx/sizer.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

using namespace monitortabs;

namespace {

// Serves the folder comparison in OnNotify. The unsigned char cast keeps bytes above 127 from
// reaching tolower as negative values, which is undefined.
std::string MonitorBarLower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The result ends in a slash so that a file name can be appended: "/data/lists" becomes
// "/data/lists/". An empty setting stays empty and does not turn into the root folder.
std::string MonitorFolder() {
    std::string folder = g_config.GetDocumentsPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

CMonitorBar::CMonitorBar(wxWindow* parent, CMainFrame* frame) : wxPanel(parent, wxID_ANY), m_frame(frame) {
    // The monitors' progress box greys the main window as the program's own
    // boxes do: its focus goes first.
    CQMProgressDlg::s_disableTopWindow = pv::ui::DisableTopWindow;
    // Attached before any monitor is made, because MakeMonitor gives this window's handle to each
    // one for its notifications.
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
        // The text is taken up to its terminator or 64 characters, whichever comes first; null and
        // empty symbols open nothing.
        if (symbol && *symbol) theApp.OpenChart(std::string(symbol, strnlen(symbol, 64)), -1);
        return 0;
    });
    m_tabs = new CITabWnd(this, kTabWndId, 0x12);
    m_scroll = new wxScrollBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
    // A range of 1 with a thumb of 1 leaves nothing to scroll; ShowScroll sets the real range once
    // a quote monitor is active.
    m_scroll->SetScrollbar(0, 1, 1, 1);
    // Not squeezed below what the toolkit's scroll bar can draw while the
    // bar is laid out small (a floating bar at start).
    m_scroll->SetMinSize(wxSize(80, m_scroll->GetBestSize().y));
    // This event comes when a scroll has ended, the next one while the thumb is dragged. When the
    // active tab is no quote monitor, ActiveMonitor gives -1, GetMonitor gives null and the scroll
    // is ignored.
    m_scroll->Bind(wxEVT_SCROLL_CHANGED, [this](wxScrollEvent& e) {
        if (CPricewallWnd* m = GetMonitor(ActiveMonitor())) m->ScrollToColumn(e.GetPosition());
    });
    m_scroll->Bind(wxEVT_SCROLL_THUMBTRACK, [this](wxScrollEvent& e) {
        if (CPricewallWnd* m = GetMonitor(ActiveMonitor())) m->ScrollToColumn(e.GetPosition());
    });
    // Made smaller than the tabs and the scroll bar need (its neighbours
    // dragged over it), the bar clips them: the toolkit draws no scroll bar
    // in less than its least size.
    auto* sizer = new pv::ui::LeastSizeBoxSizer(wxVERTICAL);
    sizer->Add(m_tabs, 1, wxEXPAND);
    sizer->Add(m_scroll, 0, wxEXPAND);
    SetSizer(sizer);

    // The leader board is always the last tab: monitor tabs go before it.
    m_leaders = new CTopTenWnd(m_tabs, kLeaderBoardId);
    m_leaders->SetName("Leaderboard");
    m_leaders->SetLabel("Leaderboard");
    m_tabs->AddTab(m_leaders, "Leaderboard");
    m_makePositionMonitor = [this](wxWindow* parent, int id, const std::string& title) -> wxWindow* {
        return MakePosition(parent, id, title);
    };
    const std::vector<SAVED_TAB> savedTabs = ReadSavedTabs(g_config);
    for (const SAVED_TAB& tab : savedTabs) {
        if (tab.type == kPositionMonitor && !m_makePositionMonitor) {
            m_keptTabs.push_back(tab);
            continue;
        }
        // Stays -1 if no id is left, the window cannot be made or the model refuses the record;
        // such a tab is skipped and the rest still open.
        int record = -1;
        if (tab.type == kPositionMonitor) {
            const int id = m_model.NextId(kPositionMonitor);
            // The number counts the position monitors already there: with two open, the next title
            // is made with 3.
            const std::string title = DefaultTitle(kPositionMonitor, m_model.CountOf(kPositionMonitor) + 1);
            if (wxWindow* w = id < 0 ? nullptr : m_makePositionMonitor(m_tabs, id, title))
                record = AddRecord(kPositionMonitor, w, false, tab.tickerSource);
        } else if (CPricewallWnd* m = MakeMonitor(DefaultTitle(kQuoteMonitor, GetMonitorCount() + 1), m_tabs)) {
            record = AddRecord(kQuoteMonitor, m, false, tab.tickerSource);
        }
        if (record < 0) continue;
        // Only the name is kept here. LoadMonitors reads the file later, and SaveMonitors falls
        // back on this name.
        m_files[static_cast<std::size_t>(record)] = tab.file;
        m_serverLists[static_cast<std::size_t>(record)] = {tab.serverDoc, tab.serverListId};
        InsertTab(record, m_model.AttachedPosition(record));
        if (tab.barId != 0 && m_frame) {
            // Back in the floating bar it was saved with (and so at that
            // bar's saved place), as it was left.
            m_tabs->ActivateTab(m_model.AttachedPosition(record));
            // DetachActive works on whichever tab is current, so the new tab had to be activated
            // first. A saved bar id of 0 means the tab was docked.
            DetachActive(tab.barId);
        }
    }
    // Counts the quote monitors that were really made, so the bar gets one even if the saved tabs
    // were all position monitors or failed.
    if (GetMonitorCount() == 0)
        if (CPricewallWnd* m = MakeMonitor(DefaultTitle(kQuoteMonitor, 1), m_tabs)) {
            const int record = AddRecord(kQuoteMonitor, m, false, 0);
            InsertTab(record, m_model.AttachedPosition(record));
        }
    // With no saved monitors the bar also opens with an empty "Position 1".
    if (savedTabs.empty()) {
        const int id = m_model.NextId(kPositionMonitor);
        if (wxWindow* w =
                id < 0 ? nullptr : m_makePositionMonitor(m_tabs, id, DefaultTitle(kPositionMonitor, 1))) {
            const int record = AddRecord(kPositionMonitor, w, false, 0);
            if (record >= 0) InsertTab(record, m_model.AttachedPosition(record));
        }
    }
    // AddRecord marked the list changed for each tab above. Without this reset an untouched
    // session would count as modified in SaveMonitors.
    m_model.m_changed = false;
    m_tabs->ActivateTab(0);
    // A click on a tab selects it; its page is told once the tab shows.
    m_tabs->GetTabControl()->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
        event.Skip();
        // Deferred so that the strip has dealt with the click and its current tab is the new one.
        CallAfter([this] { OnTabSelected(m_tabs->GetTabControl()->GetCurrent()); });
    });
}

// The monitors let go of the hub while they still exist, and the message target goes before the
// members its handlers use. The destroy handlers are unbound last, because the windows outlive
// this body and would otherwise call into a bar that is gone.
CMonitorBar::~CMonitorBar() {
    HubStopping();
    m_msg.Attach(nullptr);
    m_msg.DestroyTarget();
    // Detached monitors live in the frame's bars and go with them.
    for (wxWindow* w : m_windows)
        if (w) w->Unbind(wxEVT_DESTROY, &CMonitorBar::OnTabWindowDestroy, this);
}

void CMonitorBar::OnTabWindowDestroy(wxWindowDestroyEvent& e) {
    e.Skip();
    // Destroy events also travel up from child windows of a tab; those have no record and are
    // passed over.
    const int record = RecordOfWindow(e.GetWindow());
    if (record < 0) return;
    // Must come before the slot is emptied, because QuoteMonitorOf finds the monitor through
    // m_windows. Reversed, the dead pointer would stay in m_monitors.
    std::erase(m_monitors, QuoteMonitorOf(record));
    m_windows[static_cast<std::size_t>(record)] = nullptr;
}

// Makes a quote monitor and enters it in m_monitors, but not in the model: the caller must follow
// with AddRecord and InsertTab. Null means that no id was left or the window could not be created.
CPricewallWnd* CMonitorBar::MakeMonitor(const std::string& title, wxWindow* parent) {
    const int id = m_model.NextId(kQuoteMonitor);
    if (id < 0) return nullptr;
    auto* m = new CPricewallWnd;
    m->m_bAlarmsPage = false;
    if (!m->Create(parent, id, title)) {
        delete m;
        return nullptr;
    }
    m->SetLabel(pv::ui::FromCp(title));
    m->ActivateScroll(0, 0);
    m->SetNotifyWnd(m_msg.GetSafeHwnd());
    m->SetOnTrade(g_config.GetNewOnTrade());
    m->m_strFolder = MonitorFolder();
    // With the hub already running the monitor is connected and registered here; otherwise
    // HubReady does both for each entry of m_monitors.
    if (g_hQuoteFactory) {
        m->SetQuoteFactory(g_hQuoteFactory);
        pv::SendMessage(g_hQuoteFactory, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    }
    m->Bind(wxEVT_SHOW, [this, m](wxShowEvent& e) {
        e.Skip();
        // A monitor that becomes visible claims the shared scroll bar; ShowScroll ignores it if it
        // is not the active one.
        if (e.IsShown()) ShowScroll(m);
    });
    m_monitors.push_back(m);
    return m;
}

// Gives a window its record in the model and makes the parallel arrays as long as the model's
// record count, so the number returned is a valid index into each. If the model now counts four
// records, slots 0 to 3 exist. Returns -1, with nothing changed here, when the model refuses.
int CMonitorBar::AddRecord(int kind, wxWindow* window, bool detached, int tickerSource) {
    const int record = m_model.Add(kind, detached, tickerSource);
    if (record < 0) return -1;
    m_windows.resize(static_cast<std::size_t>(m_model.RecordCount()), nullptr);
    m_files.resize(static_cast<std::size_t>(m_model.RecordCount()));
    m_serverLists.resize(static_cast<std::size_t>(m_model.RecordCount()));
    m_windows[static_cast<std::size_t>(record)] = window;
    // A detached window goes with its floating bar when the frame closes.
    window->Bind(wxEVT_DESTROY, &CMonitorBar::OnTabWindowDestroy, this);
    m_model.m_changed = true;
    // A tab whose trades feed the tape, once the hub knows the window.
    if (g_hQuoteFactory && tickerSource != 0 && kind == kQuoteMonitor)
        pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(
                                                                  static_cast<CPricewallWnd*>(window)->GetSafeHwnd()),
                        tickerSource);
    return record;
}

// Position is a place on the tab strip, while GetTabTitle wants a display index, hence the
// conversion through DisplayPosition. A negative position or a record without a window inserts
// nothing.
void CMonitorBar::InsertTab(int record, int position) {
    wxWindow* w = GetTabWindow(record);
    if (!w || position < 0) return;
    if (w->GetParent() != m_tabs) w->Reparent(m_tabs);
    // Read before the insertion, which may shift the current page. ActiveAfterInsert then works
    // out which index to activate.
    const int active = m_tabs->GetTabControl()->GetCurrent();
    const std::string title = GetTabTitle(m_model.DisplayPosition(record));
    m_tabs->InsertTab(position, w, pv::ui::FromCp(title));
    if (active >= 0) m_tabs->ActivateTab(TabModel::ActiveAfterInsert(active, position));
}

// Accepts any number and gives null outside the array, so callers may pass on the -1 of a failed
// lookup without a test.
wxWindow* CMonitorBar::GetTabWindow(int record) const {
    return record >= 0 && record < static_cast<int>(m_windows.size()) ? m_windows[static_cast<std::size_t>(record)]
                                                                       : nullptr;
}

CPricewallWnd* CMonitorBar::QuoteMonitorOf(int record) const {
    const MONITOR_TAB* tab = m_model.Record(record);
    // The cast rests on the record's kind: a record marked as a quote monitor must hold a
    // CPricewallWnd. Position monitors and unknown records give null.
    return tab && tab->kind == kQuoteMonitor ? static_cast<CPricewallWnd*>(GetTabWindow(record)) : nullptr;
}

// The index is into m_monitors, the order of creation, and is neither a record number nor a tab
// position.
CPricewallWnd* CMonitorBar::GetMonitor(int i) const {
    return i >= 0 && i < static_cast<int>(m_monitors.size()) ? m_monitors[static_cast<std::size_t>(i)] : nullptr;
}

// Goes from the strip's current tab to its record, to its window, to its index in m_monitors. The
// result is -1 while the leader board or a position monitor is current.
int CMonitorBar::ActiveMonitor() const {
    CPricewallWnd* m = QuoteMonitorOf(m_model.AttachedRecord(m_tabs->GetTabControl()->GetCurrent()));
    const auto it = std::find(m_monitors.begin(), m_monitors.end(), m);
    return m && it != m_monitors.end() ? static_cast<int>(it - m_monitors.begin()) : -1;
}

int CMonitorBar::RecordOfId(pv::UINT_PTR id) const { return m_model.FindById(static_cast<int>(id)); }

int CMonitorBar::RecordOfWindow(const wxWindow* window) const {
    // The null test matters because removed tabs leave null slots, which a null window would
    // otherwise match.
    for (std::size_t r = 0; r < m_windows.size(); ++r)
        if (window && m_windows[r] == window) return static_cast<int>(r);
    return -1;
}

std::string CMonitorBar::OwnTitle(int record) const {
    if (CPricewallWnd* m = QuoteMonitorOf(record)) return m->m_strTitle;
    if (const pv::portfolio::CPMonitor* pm = PositionMonitorOf(record)) return pm->m_strTitle;
    wxWindow* w = GetTabWindow(record);
    return w ? pv::ui::ToCp(w->GetLabel()) : std::string();
}

// The index counts in display order, which takes in detached tabs too. A tab without a title of
// its own falls back on its window label, such as a default numbered one.
std::string CMonitorBar::GetTabTitle(int index) const {
    const int record = m_model.DisplayRecord(index);
    wxWindow* w = GetTabWindow(record);
    if (!w) return {};
    const std::string own = OwnTitle(record);
    return !own.empty() ? own : pv::ui::ToCp(w->GetLabel());
}

void CMonitorBar::LoadMonitors() {
    if (m_loaded) return;
    // Set before the question, so that a user who declines is not asked again.
    m_loaded = true;
    // Mode 0 loads without asking, mode 1 asks first, and any other mode loads nothing.
    const int mode = g_config.GetLoadSaveMode();
    if (mode == 1 && pv::MessageBox("Load Quote Monitors?", pv::MB_YESNO | pv::MB_ICONQUESTION) != pv::IDYES) return;
    if (mode != 0 && mode != 1) return;
    for (int i = 0; i < m_model.DisplayCount(); ++i) {
        const int record = m_model.DisplayRecord(i);
        if (PositionMonitorOf(record)) {
            LoadPositionTab(record);
            continue;
        }
        CPricewallWnd* m = QuoteMonitorOf(record);
        const std::string& file = m_files[static_cast<std::size_t>(record)];
        if (!m || file.empty()) continue;
        if (g_hQuoteFactory) m->SetQuoteFactory(g_hQuoteFactory);
        // A file that is missing is passed over without a word; only one that exists and could not
        // be read is reported. Its name stays in m_files, which is what KeepsUnreadFile looks at
        // when saving.
        if (m->LoadMonitor(file)) {
            if (!m->m_strTitle.empty()) ShowTitle(record);
        } else if (const std::string found = pv::FindFileAnyCase(file); std::filesystem::exists(found)) {
            // Said as Load > File... says it; the file stays as it is and
            // stays the tab's (SaveMonitors).
            pv::MessageBox("The quote monitor file " + pv::FileNameText(found) + " could not be read (" +
                               (m->LastError().empty() ? std::string("not a monitor file") : m->LastError()) +
                               ") and was not loaded; it is kept as it is.",
                           pv::MB_OK | pv::MB_ICONEXCLAMATION);
        }
    }
}

// With a saved file on disk, no file name of its own and no edits, a tab keeps its file. A single
// edit makes the answer false, and SaveMonitorTab then gives the monitor a new default name, so
// the unread file is still not overwritten.
bool CMonitorBar::KeepsUnreadFile(const std::string& savedFile, const std::string& ownFile, bool modified) {
    // A tab whose saved file was not read at this start (damaged, or the
    // load declined) and that the user left as it was keeps that file,
    // unwritten: saved as a new monitor, it would be named in its place.
    return !modified && ownFile.empty() && !savedFile.empty() &&
           std::filesystem::exists(pv::FindFileAnyCase(savedFile));
}

// The order is fixed: the windows are registered first, then flagged as sources of the tape, since
// the hub must know a window before it can flag it. Sorting and the position monitors follow.
void CMonitorBar::HubReady(pv::HWND hub) {
    if (!hub) return;
    for (CPricewallWnd* m : m_monitors) {
        m->SetQuoteFactory(hub);
        pv::SendMessage(hub, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
    }
    // Runs over records and not over m_monitors, because the ticker source is kept in the model.
    // Removed records fail the window or the present test.
    for (int r = 0; r < m_model.RecordCount(); ++r) {
        const MONITOR_TAB* tab = m_model.Record(r);
        CPricewallWnd* m = QuoteMonitorOf(r);
        if (m && tab->present && tab->tickerSource != 0)
            pv::SendMessage(hub, WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()),
                            tab->tickerSource);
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

// Counts up from the number given until a name is free both on disk and among the open monitors.
// Asked for 2, with Monitor 2.QMN on disk and Monitor 3.QMN held by an open monitor, it returns
// Monitor 4.QMN.
std::string CMonitorBar::DefaultFile(int number) const {
    // A monitor that was never saved gets a file of its own in the monitor
    // folder, so that it is back at the next start. A name is taken by a
    // file of any case of its extension.
    for (int n = number;; ++n) {
        const std::string path = MonitorFolder() + pv::Printf("Monitor %d.QMN", n);
        bool taken = std::filesystem::exists(pv::FindFileAnyCase(path));
        // Covers names that were given to a monitor but whose file is not on disk.
        for (const CPricewallWnd* m : m_monitors) taken = taken || m->m_strFileName == path;
        if (!taken) return path;
    }
}

bool CMonitorBar::SaveMonitorTab(CPricewallWnd& m, int number, std::string& problem) {
    // An unchanged monitor with a file stands as saved.
    if (!m.m_bModified && !m.m_strFileName.empty()) return true;
    const std::string before = m.m_strFileName;
    // SaveMonitor gets no name below, so a new monitor needs its own name set first. If the save
    // fails the earlier name returns, and a monitor that was never written does not claim a file.
    if (before.empty()) m.m_strFileName = DefaultFile(number);
    if (!m.SaveMonitor("")) {
        problem = "The quote monitor \"" + pv::FileNameText(m.m_strFileName) + "\" could not be saved.";
        Status("The monitor \"" + m.m_strFileName + "\" could not be saved");
        m.m_strFileName = before;
        return false;
    }
    // The host saved it: the monitor is as its file says.
    m.m_bModified = false;
    return true;
}

// False means that the program should stay open: the user chose Cancel, or answered No after a
// save had failed. True does not mean that everything was saved, since declining the save also
// returns it.
bool CMonitorBar::SaveMonitors(bool allowCancel) {
    bool modified = m_model.m_changed;
    for (const CPricewallWnd* m : m_monitors) modified = modified || m->m_bModified;
    modified = modified || PositionsModified();
    if (!modified) return true;
    // Mode 0 saves without asking, mode 1 asks, and any other mode leaves the files and the tab
    // list as they are.
    const int mode = g_config.GetLoadSaveMode();
    if (mode == 1) {
        const int answer = pv::MessageBox("Save Monitors?", (allowCancel ? pv::MB_YESNOCANCEL : pv::MB_YESNO) |
                                                                pv::MB_ICONQUESTION);
        if (answer == pv::IDCANCEL) return false;
        if (answer != pv::IDYES) return true;
    } else if (mode != 0) {
        return true;
    }
    std::vector<SAVED_TAB> tabs;
    std::vector<std::string> refused, unsaved;
    // The two kinds are numbered apart: with tabs quote, position, quote, the second quote monitor
    // gets 2 and the position monitor 1.
    int number = 0, positionNumber = 0;
    for (int i = 0; i < m_model.DisplayCount(); ++i) {
        const int record = m_model.DisplayRecord(i);
        const MONITOR_TAB* tab = m_model.Record(record);
        SAVED_TAB saved;
        saved.type = tab->kind;
        // 0 stands for a docked tab; the constructor reads any other value as the floating bar to
        // put the tab back into.
        saved.barId = tab->detached ? tab->detachBarId : 0;
        // The name from the last start is the fallback: it stands if the file was never read or
        // the save fails.
        saved.file = m_files[static_cast<std::size_t>(record)];
        std::string problem;
        if (CPricewallWnd* m = QuoteMonitorOf(record)) {
            ++number;
            // Copied now because a successful SaveMonitorTab clears the flag, and the upload below
            // still has to know that there were edits.
            const bool modified = m->m_bModified;
            if (!KeepsUnreadFile(saved.file, m->m_strFileName, modified) &&
                SaveMonitorTab(*m, number, problem))
                saved.file = m->m_strFileName;
            // Depends on the edits and not on the file: stops and limits go to the server even if
            // writing the file failed.
            if (modified) UploadStopsAndLimits(*m, refused);
        } else if (PositionMonitorOf(record)) {
            SavePositionTab(record, ++positionNumber, saved, problem);
        }
        if (!problem.empty()) unsaved.push_back(problem);
        tabs.push_back(saved);
    }
    // Tabs set aside at the start follow the shown ones. SaveTickerSources uses the same order, so
    // the two saved lists match entry by entry.
    tabs.insert(tabs.end(), m_keptTabs.begin(), m_keptTabs.end());
    WriteSavedTabs(g_config, tabs);
    m_model.m_changed = false;
    // The server's refusals are only reported; unlike an unsaved file, they do not hold up the
    // exit.
    if (!refused.empty()) {
        std::string list;
        for (const std::string& symbol : refused) list += (list.empty() ? "" : ", ") + symbol;
        pv::MessageBox("The server did not take the stops and limits of " + list + ".",
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }
    if (!unsaved.empty()) {
        // What a monitor's save left out is lost with the program: the user
        // decides, and may stay to keep it another way.
        std::string text;
        for (const std::string& problem : unsaved)
            text += problem + "\n\n";
        // Without the right to cancel the user can only be told, and closing goes on.
        if (!allowCancel) {
            pv::MessageBox(text + "What was not saved is lost.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            return true;
        }
        return pv::MessageBox(text + "Exit anyway? What was not saved is lost. (No keeps the program open.)",
                              pv::MB_YESNO | pv::MB_ICONEXCLAMATION) == pv::IDYES;
    }
    return true;
}

// Sends one call for each symbol that has a user stop or a user limit. The missing one goes as 0:
// a limit of 52.5 without a stop is sent as stop 0, limit 52.5. Failed symbols are added to
// refused, which is not cleared here, so that one list gathers them over several monitors.
void CMonitorBar::UploadStopsAndLimits(CPricewallWnd& m, std::vector<std::string>& refused) {
    for (const auto& [symbol, alarm] : m.m_alarmMap) {
        float stop = 0, limit = 0;
        const bool hasLimit = alarm && alarm->GetUserLimit(limit);
        const bool hasStop = alarm && alarm->GetUserStop(stop);
        if (!hasLimit && !hasStop) continue;
        std::string call = CallBuilder("user_stop_limit_set_properties")
                               .Call(CallBuilder("fn_get_security_id").Str(symbol))
                               .Float(hasStop ? stop : 0, 2)
                               .Float(hasLimit ? limit : 0, 2)
                               .Int(0)
                               .Int(0)
                               .Int(0)
                               .Text();
        // Each answer counts: a call the session reports as failed is told,
        // not taken for success.
        if (theApp.m_server.Update(call, kServerData) < 0) refused.push_back(symbol);
    }
}

// The sources are stored apart from the tabs and matched by position, so shown tabs come first and
// kept ones after, just as SaveMonitors lists them.
void CMonitorBar::SaveTickerSources() {
    std::vector<int> sources;
    for (int i = 0; i < m_model.DisplayCount(); ++i) sources.push_back(m_model.GetTickerSource(i));
    for (const SAVED_TAB& kept : m_keptTabs) sources.push_back(kept.tickerSource);
    WriteTickerSources(g_config, sources);
}

// Opens a docked quote monitor, makes it current and returns it, or null if no more can be made.
// The outcome of loading the file is not passed on; NewMonitor therefore passes no file and does
// the loading itself.
CPricewallWnd* CMonitorBar::AddMonitorTab(const std::string& file) {
    CPricewallWnd* m = MakeMonitor(DefaultTitle(kQuoteMonitor, GetMonitorCount() + 1), m_tabs);
    if (!m) {
        Status("No more quote monitors can be opened");
        return nullptr;
    }
    if (!file.empty()) m->LoadMonitor(file);
    // The record must exist before InsertTab and ShowTitle, which both find the window through it.
    const int record = AddRecord(kQuoteMonitor, m, false, 0);
    InsertTab(record, m_model.AttachedPosition(record));
    m_tabs->ActivateTab(m_model.AttachedPosition(record));
    if (!m->m_strTitle.empty()) ShowTitle(record);
    if (onMonitorsChanged) onMonitorsChanged();
    return m;
}

// Uses the first monitor when ReuseFirstMonitor allows it and opens a new tab otherwise. With no
// file the result tells whether there is a monitor to use; with a file, whether it loaded.
bool CMonitorBar::NewMonitor(const std::string& file) {
    CPricewallWnd* first = GetMonitor(0);
    if (ReuseFirstMonitor(GetMonitorCount(), m_tabs->GetTabControl()->GetTabCount(), m_model.m_changed,
                          first && first->m_bModified)) {
        if (file.empty()) return true;
        const bool loaded = first->LoadMonitor(file);
        if (loaded && !first->m_strTitle.empty()) ShowTitle(RecordOfWindow(first));
        first->m_strFolder = MonitorFolder();
        m_model.m_changed = true;
        return loaded;
    }
    CPricewallWnd* m = AddMonitorTab("");
    if (!m) return false;
    if (file.empty()) return true;
    // If the file cannot be read the result is false, but the new empty tab stays open.
    const bool loaded = m->LoadMonitor(file);
    if (loaded && !m->m_strTitle.empty()) ShowTitle(RecordOfWindow(m));
    return loaded;
}

// Replaces the monitor's symbols with those of a server list and then sets the user limits and
// stops that came with it. A negative instance id asks the server nothing and loads an empty list,
// as does a query without a reply.
void CMonitorBar::LoadListInto(CPricewallWnd* m, int instanceId) {
    if (!m) return;
    std::vector<std::string> symbols;
    std::unique_ptr<CResultSet> reply;
    if (instanceId >= 0) {
        std::string call = CallBuilder("work_list_view").Int(instanceId).Int(0).Int(0).Text();
        reply.reset(theApp.m_server.QueryData(call));
    }
    const int rows = reply ? reply->GetStoredRowCount() : 0;
    // One entry per reply row, so that symbols[row] below belongs to the limit and stop in the
    // same row.
    for (int row = 0; row < rows; ++row) symbols.push_back(reply->GetField(row, "Ticker"));
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    // The batch must be closed again on each path: there is no return between here and
    // EndWindowBatch.
    if (hub) hub->BeginWindowBatch(m->GetSafeHwnd());
    m->LoadSymbolArray(symbols);
    const int limitCol = reply ? reply->FindColumn("limit_value") : -1;
    const int stopCol = reply ? reply->FindColumn("stop_value") : -1;
    for (int row = 0; row < rows; ++row) {
        // A reply without the column is treated like an empty cell, and an empty cell leaves the
        // alarm's value untouched, so it is not set to 0.
        const std::string limit = limitCol >= 0 ? reply->GetCell(row, limitCol) : std::string();
        const std::string stop = stopCol >= 0 ? reply->GetCell(row, stopCol) : std::string();
        if (limit.empty() && stop.empty()) continue;
        CAlarmInfo* alarm = m->GetAlarmInfo(symbols[static_cast<std::size_t>(row)].c_str());
        if (!alarm) continue;
        if (!limit.empty()) alarm->SetUserLimit(static_cast<float>(std::atof(limit.c_str())));
        if (!stop.empty()) alarm->SetUserStop(static_cast<float>(std::atof(stop.c_str())));
    }
    // An instance id of 17 is passed as 17, while 0 and -1 are both passed as 0.
    if (hub) hub->EndWindowBatch(instanceId > 0 ? instanceId : 0);
    m->Refresh(false);
}

// Works in one of two ways. With separate lists wanted and present, each non-empty list gets a tab
// of its own; otherwise the merged list goes into a single monitor, an empty docked one if there
// is one.
void CMonitorBar::LoadMonitorsFromServerLists() {
    if (g_monitorLists.perList && !g_monitorLists.lists.empty()) {
        for (const std::unique_ptr<CISList>& list : g_monitorLists.lists) {
            if (!list || list->m_count < 1) continue;
            CPricewallWnd* m = AddMonitorTab("");
            // No monitor means that no more can be opened, so the remaining lists are not tried.
            if (!m) break;
            if (!list->m_title.empty()) {
                // Titles from the server are cut to their first 32 characters.
                m->m_strTitle = list->m_title.substr(0, 32);
                ShowTitle(RecordOfWindow(m));
            }
            LoadListInto(m, list->m_instanceId);
            m_model.m_changed = true;
        }
        return;
    }
    CISList& merged = theApp.m_monitorList;
    // The first docked quote monitor that holds nothing takes the list.
    CPricewallWnd* m = nullptr;
    // Only docked tabs are looked at, so a detached empty monitor is not filled. The loop ends
    // with the first match.
    for (int p = 0; p < m_model.AttachedCount() && !m; ++p) {
        CPricewallWnd* candidate = QuoteMonitorOf(m_model.AttachedRecord(p));
        if (candidate && candidate->m_symbolMap.empty()) m = candidate;
    }
    if (!m) m = AddMonitorTab("");
    if (!m) return;
    m_tabs->ActivateTab(m_model.AttachedPosition(RecordOfWindow(m)));
    if (merged.m_count > 0) {
        LoadListInto(m, merged.m_instanceId);
        if (!merged.m_title.empty()) {
            m->m_strTitle = merged.m_title.substr(0, 32);
            ShowTitle(RecordOfWindow(m));
        }
    }
    m_model.m_changed = true;
}

void CMonitorBar::RemoveTab(int record) {
    wxWindow* w = GetTabWindow(record);
    const MONITOR_TAB* tab = m_model.Record(record);
    if (!w || !tab) return;
    // Both pointers are fetched now, because the lookups go through the record that Remove is
    // about to take away.
    CPricewallWnd* m = QuoteMonitorOf(record);
    pv::portfolio::CPMonitor* pm = PositionMonitorOf(record);
    int position = -1;
    if (!m_model.Remove(record, &position)) return;
    // The position is negative when there is no tab on the strip to take out, as with a detached
    // window.
    if (position >= 0) m_tabs->RemoveTab(position);
    // Unbound before the window is destroyed, since the lines below already do the handler's work.
    w->Unbind(wxEVT_DESTROY, &CMonitorBar::OnTabWindowDestroy, this);
    ClearUnboundHandlers(w);
    m_windows[static_cast<std::size_t>(record)] = nullptr;
    std::erase(m_monitors, m);
    // A detached window's floating bar goes with it. A sheet in a pass with
    // a progress box goes once the pass ends.
    if (pm)
        pm->SafeDestroy();
    else
        w->Destroy();
    // Untitled monitors carry their number in the label, so the rest may need new ones.
    RenumberTitles();
}

// Moves the current tab into a floating bar and returns false, with the tab docked, if that cannot
// be done. The model decides first; a negative record means that this tab may not be detached.
bool CMonitorBar::DetachActive(int barId) {
    CITabCtrl* strip = m_tabs->GetTabControl();
    const int active = strip->GetCurrent();
    const int record = m_model.Detach(active, strip->GetTabCount());
    if (record < 0) return false;
    wxWindow* w = GetTabWindow(record);
    m_tabs->RemoveTab(active);
    CPricewallWnd* m = QuoteMonitorOf(record);
    // The second argument is 1 for a detached monitor and 0 for a docked one, here and in
    // ReattachMonitor.
    if (m) m->ActivateScroll(0, 1);
    CDetachBar* bar = m_frame ? m_frame->DetachWindow(w, barId) : nullptr;
    if (!bar) {
        // The tab stays docked.
        m_model.UndoDetach(record, active);
        if (m) m->ActivateScroll(0, 0);
        InsertTab(record, active);
        m_tabs->ActivateTab(active);
        return false;
    }
    // The id is taken from the bar itself and not from barId; SaveMonitors stores it so that the
    // tab returns to the same bar.
    m_model.SetDetachBar(record, bar->GetId());
    if (m) m->m_bDetached = true;
    if (pv::portfolio::CPMonitor* pm = PositionMonitorOf(record)) pm->m_bDetached = true;
    m_frame->Docks().Pane(bar->GetId()).Caption(pv::ui::FromCp(GetTabTitle(m_model.DisplayPosition(record))));
    m_frame->Docks().Update();
    return true;
}

// Brings a detached window back to the strip. A tab that is already docked is left alone, and a
// window without a record is simply added after the docked monitors.
void CMonitorBar::ReattachMonitor(wxWindow* window) {
    const int record = RecordOfWindow(window);
    const MONITOR_TAB* tab = m_model.Record(record);
    if (!window) return;
    if (!tab || !tab->detached) {
        if (record < 0) {
            // A window the bar never had: a new last tab.
            window->Reparent(m_tabs);
            m_tabs->InsertTab(m_model.AttachedCount(), window, window->GetLabel());
        }
        return;
    }
    // Copied before Reattach changes the record this is read from.
    const int barId = tab->detachBarId;
    // The bar lets go of the window before it moves to the tabs, so that the bar can later be
    // destroyed without it.
    if (auto* bar = dynamic_cast<CDetachBar*>(window->GetParent())) bar->Release();
    window->Reparent(m_tabs);
    if (CPricewallWnd* m = QuoteMonitorOf(record)) {
        m->m_bDetached = false;
        m->ActivateScroll(0, 0);
    }
    if (pv::portfolio::CPMonitor* pm = PositionMonitorOf(record)) pm->m_bDetached = false;
    const int position = m_model.Reattach(record);
    InsertTab(record, position);
    if (m_frame && barId) {
        // The bar goes after the event that may be closing it.
        CMainFrame* frame = m_frame;
        CallAfter([frame, barId] {
            // The bar may have gone by the time this runs, so both the dock and the window are
            // looked up again by id.
            if (frame->Docks().HasBar(barId)) frame->Docks().RemoveBar(barId);
            frame->Docks().Update();
            if (wxWindow* bar = frame->FindWindow(barId)) bar->Destroy();
        });
    }
}

// Docked monitors take the first positions and the leader board the last. A quote monitor sets the
// scroll bar to its columns; the leader board blanks it and loads its data.
void CMonitorBar::OnTabSelected(int position) {
    if (position < m_model.AttachedCount()) {
        if (CPricewallWnd* m = QuoteMonitorOf(m_model.AttachedRecord(position))) ShowScroll(m);
        return;
    }
    if (position == m_tabs->GetTabControl()->GetTabCount() - 1 && m_leaders) {
        m_scroll->SetScrollbar(0, 1, 1, 1);
        m_leaders->Update();
        m_leaders->LoadOnShow();
    }
}

void CMonitorBar::SetTabTickerSource(int index, int source) {
    const int record = m_model.DisplayRecord(index);
    wxWindow* w = GetTabWindow(record);
    // Without a hub the model is not changed either, so the stored source and the hub do not drift
    // apart.
    if (!w || !g_hQuoteFactory) return;
    m_model.SetTickerSource(index, source);
    pv::HWND hwnd = nullptr;
    if (CPricewallWnd* m = QuoteMonitorOf(record)) hwnd = m->GetSafeHwnd();
    // Only quote monitors are reported to the hub; for a position monitor the source is just kept
    // in the model.
    if (hwnd) pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKERFLAG, reinterpret_cast<pv::WPARAM>(hwnd), source);
}

// The index is into m_monitors, in the order that GetMonitorNames lists them. False means no such
// monitor, or that the monitor did not take the symbol.
bool CMonitorBar::AddSymbolToMonitor(int index, const std::string& symbol) {
    CPricewallWnd* m = GetMonitor(index);
    if (!m) return false;
    m->m_nCurCol = 0;
    if (!m->AddSymbol(symbol, -1)) return false;
    m->RecalcLayout(0, 0);
    ++m->m_nActiveCell;
    m->DoFullSort(0);
    return true;
}

void CMonitorBar::GetMonitorNames(std::vector<std::string>& names) const {
    names.clear();
    for (const CPricewallWnd* m : m_monitors)
        names.push_back(!m->m_strTitle.empty() ? m->m_strTitle : pv::ui::ToCp(m->GetLabel()));
}

// Shows a text where the tab is now: in the caption of its floating bar if it is detached,
// otherwise on the strip.
void CMonitorBar::SetLabelOf(int record, const std::string& label) {
    wxWindow* w = GetTabWindow(record);
    const MONITOR_TAB* tab = m_model.Record(record);
    if (!w || !tab) return;
    const wxString text = pv::ui::FromCp(label);
    if (tab->detached) {
        if (m_frame && m_frame->Docks().HasBar(tab->detachBarId)) {
            m_frame->Docks().Pane(tab->detachBarId).Caption(text);
            m_frame->Docks().Update();
        }
        return;
    }
    const int position = m_model.AttachedPosition(record);
    CITabCtrl* strip = m_tabs->GetTabControl();
    // An unchanged text returns early, which spares the strip the removal and insertion below.
    if (position < 0 || strip->GetLabel(position) == text) return;
    const int current = strip->GetCurrent();
    // A docked tab is relabelled by taking it out and putting it back in the same place. The
    // current tab was noted before, as the removal may change it.
    m_tabs->RemoveTab(position);
    m_tabs->InsertTab(position, w, text);
    m_tabs->ActivateTab(current);
}

// A monitor with a title shows it. One whose title was cleared goes back to a default label, and
// since that depends on the others, all are renumbered.
void CMonitorBar::ShowTitle(int record) {
    CPricewallWnd* m = QuoteMonitorOf(record);
    if (!m) return;
    if (m->m_strTitle.empty()) {
        RenumberTitles();
        return;
    }
    m->SetLabel(pv::ui::FromCp(m->m_strTitle));
    SetLabelOf(record, m->m_strTitle);
    if (onMonitorsChanged) onMonitorsChanged();
}

// Gives untitled monitors their default labels. Titled ones use up a number without showing it:
// with position monitors "Tech" and an untitled one, in that order, the second is numbered 2.
void CMonitorBar::RenumberTitles() {
    for (const auto& [record, number] : m_model.QuoteNumbers()) {
        CPricewallWnd* m = QuoteMonitorOf(record);
        if (!m || !m->m_strTitle.empty()) continue;
        const std::string label = DefaultTitle(kQuoteMonitor, number);
        m->SetLabel(pv::ui::FromCp(label));
        SetLabelOf(record, label);
    }
    int positionNumber = 0;
    for (int i = 0; i < m_model.DisplayCount(); ++i) {
        const int record = m_model.DisplayRecord(i);
        pv::portfolio::CPMonitor* pm = PositionMonitorOf(record);
        if (!pm) continue;
        ++positionNumber;
        if (!pm->m_strTitle.empty()) continue;
        const std::string label = DefaultTitle(kPositionMonitor, positionNumber);
        pm->SetLabel(pv::ui::FromCp(label));
        SetLabelOf(record, label);
    }
    if (onMonitorsChanged) onMonitorsChanged();
}

void CMonitorBar::ShowScroll(CPricewallWnd* m) {
    // Several monitors share one scroll bar, so a notification from one that is not current must
    // not move it.
    if (!m || GetMonitor(ActiveMonitor()) != m) return;
    int low = 0, high = 0;
    m->GetMonitorScrollRange(0, low, high);
    // The toolkit takes a size, not a highest position: a highest column of 7 gives a range of 8,
    // and a thumb of 1 can then stand at 0 to 7.
    m_scroll->SetScrollbar(m->GetMonitorScrollPos(0), 1, high + 1, 1);
}

void CMonitorBar::Status(const std::string& text) {
    // The text is dropped if no status setter is installed.
    if (theApp.m_serverPrompt.m_setStatusText) theApp.m_serverPrompt.m_setStatusText(text);
}

void CMonitorBar::LoadBrowseList(CPricewallWnd* m) {
    CISList& list = theApp.m_activeList;
    if (!m || list.m_count <= 0 || list.m_instanceId < 0) return;
    std::vector<std::string> symbols;
    // The symbols are fetched before the monitor is touched, so a failed request leaves its
    // present list as it was.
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
    // The upload is addressed by instance id, so the list must have one before AddToWorkList is
    // called.
    list.EnsureInstance();
    if (!theApp.m_server.AddToWorkList(&symbols, 1, list.m_instanceId)) {
        Status("The browse list could not be replaced");
        return;
    }
    // Done only once the server has taken the symbols; after a failure the local list still
    // describes the old contents.
    list.ClearProperties();
    list.m_modified = true;
    // The upload dropped the repeats: what is left is the list.
    list.m_count = static_cast<int>(symbols.size());
    theApp.UpdateListCaptions(1, 1, 1);
}

pv::LRESULT CMonitorBar::OnNotify(const void* header) {
    const auto* hdr = static_cast<const pv::NMHDR*>(header);
    if (!hdr) return 0;
    const int record = RecordOfId(hdr->idFrom);
    // Position monitors have their own handler. Below this point the sender is a quote monitor or
    // unknown, and m is null in the second case.
    if (const MONITOR_TAB* tab = m_model.Record(record); tab && tab->kind == kPositionMonitor)
        return OnPositionNotify(header, record);
    CPricewallWnd* m = QuoteMonitorOf(record);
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
    // Deferred with CallAfter, like the other requests that add, move or remove tabs, because the
    // sending monitor is still in the middle of its notification.
    case PWN_NEWMONITOR: CallAfter([this] { AddMonitorTab(""); }); break;
    case PWN_REMOVEMONITOR:
        if (record >= 0)
            CallAfter([this, id = hdr->idFrom] { RemoveTab(RecordOfId(id)); });
        break;
    case PWN_NEWLABEL: ShowTitle(record); break;
    case PWN_PROPERTIES: break;
    // Type 0 is the limit, 2 the volume limit, and the rest is treated as the stop. A user limit
    // that fires has its source and value cleared, is marked as reported, and goes as "User Limit"
    // with code 1 to the status line, the tape and the callback.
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
        // Kept because source is a reference into the alarm, and the next line overwrites it.
        const int was = source;
        source = kAlarmSourceNone;
        (r->type == 0 ? alarm->m_fLimit : alarm->m_fStop) = 0;
        if (was != kAlarmSourceUser) break;  // calculated sources are disarmed silently
        (r->type == 0 ? alarm->m_bUserLimitReported : alarm->m_bUserStopReported) = true;
        const char* text = r->type == 0 ? "User Limit" : "User Stop";
        m_lastAlarm = symbol + " " + text;
        Status(m_lastAlarm);
        if (m_frame)
            if (CMarketWatch* watch = GetMarketWatch(*m_frame))
                if (CTickerWnd* tape = watch->GetTape()) tape->AddAlarm(symbol.c_str(), text, r->type == 0 ? 1 : 2);
        if (onUserAlarm) onUserAlarm(m, text, r->type == 0 ? 1 : 2, r->quote);
        break;
    }
    case PWN_NEWPOSITIONMONITOR:
        CallAfter([this] {
            if (!NewPositionMonitor()) Status("No more position monitors can be opened");
        });
        break;
    case PWN_DETACH: CallAfter([this] { DetachActive(); }); break;
    case PWN_REATTACH:
        if (wxWindow* w = GetTabWindow(record)) CallAfter([this, w] { ReattachMonitor(w); });
        break;
    case PWN_COPYTOBROWSELIST: CopyToBrowseList(m); break;
    case PWN_FILECHANGED:
        if (m && !m->m_strFolder.empty()) {
            // The stored folder may end in a slash, as MonitorFolder makes it, so trailing slashes
            // go before the comparison: "/data/lists/" becomes "/data/lists". A lone "/" stays.
            std::string folder = m->m_strFolder;
            while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
            if (MonitorBarLower(folder) != MonitorBarLower(g_config.GetDocumentsPath())) theApp.SetDocumentsFolder(folder);
        }
        break;
    case PWN_LOADEND:
        m_model.m_changed = true;
        // Closes the batch that PWN_LOADBEGIN opened, before the sort below.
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

// Makes the bar once. The files are read only after the bar sits in its dock and the frame can
// hand windows back, so messages and titles meet a finished bar.
void MakeMonitorBar(CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarQuoteMonitors);
    if (!host || GetMonitorBar(frame)) return;
    auto* bar = new CMonitorBar(host, &frame);
    frame.Docks().SetBarContents(ids::kBarQuoteMonitors, bar);
    frame.m_reattachMonitor = [bar](wxWindow* window) { bar->ReattachMonitor(window); };
    bar->LoadMonitors();
}

CMonitorBar* GetMonitorBar(const CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarQuoteMonitors);
    if (!host) return nullptr;
    // Found by type among the host's children; null if the dock has no host or the bar is not made
    // yet.
    for (wxWindow* child : host->GetChildren())
        if (auto* bar = dynamic_cast<CMonitorBar*>(child)) return bar;
    return nullptr;
}
