#pragma once
// The "Quote Monitors" bar: a tab window over the quote monitors of
// libpricewall (CPricewallWnd) and, always last, the leader board, with the
// tab bookkeeping of shell/MonitorTabs.h (records, attached and display
// orders, [Quote Monitors] keys). Any monitor tab can be detached into a
// floating docking bar of its own (CDetachBar) and put back where it was.
// A horizontal scroll bar under the tabs is driven by the active monitor
// (PWN_SCROLLRANGE, PWN_HSCROLL). The bar is every monitor's notify window:
// the current symbol from the active cell ("Set Profile Symbol", "Set
// Chart"), charts, hub batches around loads, the browse-list commands
// against the active list's server work list, the monitor folder, labels,
// alarms (reported once: status bar and the ticker tape), new, removed,
// detached and re-attached tabs. Each tab has a ticker source: a monitor
// whose source is set has its trades sent to the tape by the hub. At exit
// the monitors are saved by "Load/Save Mode" and the sources are written.
// Position monitors (CPMonitor) are a tab kind of the bookkeeping: "Position
// %d" tabs with ids of their own range, saved with their file or server list
// ("Server Doc %d", "Server List ID %d"), detached and re-attached like the
// quote monitors (MonitorBarPositions.cpp). Their window comes from
// `m_makePositionMonitor`.
#include "shell/MonitorTabs.h"
#include "platform/ui/MessageWindow.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

struct RTQUOTE;
class CITabWnd;
class CMainFrame;
class CPricewallWnd;
class CTopTenWnd;
class wxScrollBar;
class wxWindowDestroyEvent;
namespace pv::portfolio {
class CPMonitor;
}

class CMonitorBar : public wxPanel {
public:
    static constexpr int kTabWndId = 59648;
    static constexpr int kFirstMonitorId = monitortabs::kFirstQuoteId;

    CMonitorBar(wxWindow* parent, CMainFrame* frame);
    ~CMonitorBar() override;

    CITabWnd* GetTabWnd() const { return m_tabs; }
    wxScrollBar* GetScrollBar() const { return m_scroll; }
    CTopTenWnd* GetLeaderBoard() const { return m_leaders; }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    const monitortabs::TabModel& Model() const { return m_model; }
    // Quote monitors in creation order.
    int GetMonitorCount() const { return static_cast<int>(m_monitors.size()); }
    CPricewallWnd* GetMonitor(int i) const;
    // The window of a tab record (null once removed).
    wxWindow* GetTabWindow(int record) const;
    // The quote monitor index of the active tab, -1 for another kind of tab.
    int ActiveMonitor() const;

    // Reads the saved monitor files into the monitors (once, after start-up:
    // at once in "Load/Save Mode" 0, after "Load Quote Monitors?" in 1).
    void LoadMonitors();
    // The hub announced itself: every monitor gets it and is registered,
    // and the tabs with a ticker source have their flag set at the hub.
    void HubReady(pv::HWND hub);
    // The hub stops: the monitors let go of its records.
    void HubStopping();
    // Saves the changed monitors by "Load/Save Mode" and writes the tab list;
    // false when the user cancelled the question, or chose to stay after
    // being told that a monitor could not be saved whole (only when
    // `allowCancel`: otherwise the user is told and the close goes on).
    bool SaveMonitors(bool allowCancel);
    // "Ticker Src %d" for every tab in display order.
    void SaveTickerSources();
    // A new quote monitor tab before the leader board (loading `file` when
    // not empty), activated; null when no id is left.
    CPricewallWnd* AddMonitorTab(const std::string& file);
    // Opens a monitor file: into the untouched first monitor, else a new tab.
    bool NewMonitor(const std::string& file);
    // Quote monitors from the application's monitor lists (the document
    // manager's "Load as Quote Monitor"): one tab per list, or one merged.
    void LoadMonitorsFromServerLists();
    // Adds a symbol to monitor `index` as the host does; false out of range.
    bool AddSymbolToMonitor(int index, const std::string& symbol);
    // The quote monitors' titles (the "add to monitor" choices).
    void GetMonitorNames(std::vector<std::string>& names) const;
    void SortAllMonitors();

    // Tabs by display position (the leader board not counted).
    int GetTabCount() const { return m_model.DisplayCount(); }
    std::string GetTabTitle(int index) const;
    // The tape's data sources: stored and sent to the hub (when it exists).
    void SetTabTickerSource(int index, int source);
    int GetTabTickerSource(int index) const { return m_model.GetTickerSource(index); }
    // The tape's "source list" command. The monitors of this program hold no
    // link to the tape (the hub sends their trades), so nothing is left to
    // clear; kept as the command's receiver.
    void ClearTickerLinks() {}

    // Detaches the active tab into a floating bar (refused for the leader
    // board and a lone tab), the bar of `barId` when it is free; puts a
    // detached monitor window back.
    bool DetachActive(int barId = 0);
    void ReattachMonitor(wxWindow* window);
    // A tab was selected (the leader board loads).
    void OnTabSelected(int position);

    // The last alarm text the bar reported.
    const std::string& LastAlarm() const { return m_lastAlarm; }

    // Alerts: a user limit (direction 1) or stop (2) of a monitor went off,
    // with the monitor's quote (the alerts board and the monitor alerts).
    std::function<void(CPricewallWnd* monitor, const std::string& text, int direction, const RTQUOTE& quote)>
        onUserAlarm;
    // A quote monitor was made or the monitors' titles changed (the monitor
    // alerts window registers and names them).
    std::function<void()> onMonitorsChanged;

    // Makes a position monitor window for a tab (parent, child id, title);
    // the bar's own CPMonitor sheets unless replaced.
    std::function<wxWindow*(wxWindow* parent, int id, const std::string& title)> m_makePositionMonitor;

    // ---- Position monitors (MonitorBarPositions.cpp).
    // A new position tab, or an empty one reused.
    pv::portfolio::CPMonitor* NewPositionMonitor();
    // Position sheets from the document manager's lists (g_monitorLists):
    // a tab per list, or the merged scratch list in an empty sheet or a new
    // tab.
    void LoadPositionMonitorsFromServerLists();
    // A new position tab loading `file`, or the server list `listId`.
    pv::portfolio::CPMonitor* AddPositionTab(const std::string& file, bool serverDoc = false, int listId = 0);
    // Position monitors in creation order.
    int GetPositionCount() const;
    pv::portfolio::CPMonitor* GetPosition(int i) const;
    // Every position sheet refreshes its quotes.
    void RefreshPositionMonitors();

private:
    CPricewallWnd* MakeMonitor(const std::string& title, wxWindow* parent);
    int AddRecord(int kind, wxWindow* window, bool detached, int tickerSource);
    void OnTabWindowDestroy(wxWindowDestroyEvent& e);
    void InsertTab(int record, int position);
    pv::LRESULT OnNotify(const void* header);
    int RecordOfId(pv::UINT_PTR id) const;
    int RecordOfWindow(const wxWindow* window) const;
    CPricewallWnd* QuoteMonitorOf(int record) const;
    void RenumberTitles();
    void ShowTitle(int record);
    void SetLabelOf(int record, const std::string& label);
    void ShowScroll(CPricewallWnd* m);
    void RemoveTab(int record);
    void Status(const std::string& text);
    void LoadBrowseList(CPricewallWnd* m);
    void CopyToBrowseList(CPricewallWnd* m);
    void LoadListInto(CPricewallWnd* m, int instanceId);
    std::string DefaultFile(int number) const;
    // Whether a tab keeps its saved file `savedFile` at the close without
    // writing it: the file is there, but the tab's window holds none of its
    // own (`ownFile`: not read at this start) and was not changed.
    static bool KeepsUnreadFile(const std::string& savedFile, const std::string& ownFile, bool modified);
    // Saves a changed or never saved quote monitor (the `number`-th in display
    // order) to its file; true when its file holds it (also when unchanged).
    // False when the monitor could not be saved, what went wrong in `problem`.
    bool SaveMonitorTab(CPricewallWnd& m, int number, std::string& problem);
    std::string OwnTitle(int record) const;
    // The user's stops and limits of a saved monitor to the server; the
    // symbols whose call the server refused are added to `refused`.
    void UploadStopsAndLimits(CPricewallWnd& m, std::vector<std::string>& refused);

    // Position monitors (MonitorBarPositions.cpp).
    pv::portfolio::CPMonitor* MakePosition(wxWindow* parent, int id, const std::string& title);
    pv::portfolio::CPMonitor* PositionMonitorOf(int record) const;
    void LoadPositionTab(int record);
    // False when the sheet could not be saved whole, what went wrong in
    // `problem`.
    bool SavePositionTab(int record, int number, monitortabs::SAVED_TAB& saved, std::string& problem);
    void ShowPositionTitle(int record);
    void HubReadyPositions(pv::HWND hub);
    void ReleasePositions();
    bool PositionsModified() const;
    pv::LRESULT OnPositionNotify(const void* header, int record);

    CMainFrame* m_frame;
    pv::ui::MessageWindow m_msg;
    CITabWnd* m_tabs = nullptr;
    wxScrollBar* m_scroll = nullptr;
    CTopTenWnd* m_leaders = nullptr;
    monitortabs::TabModel m_model;
    std::vector<wxWindow*> m_windows;      // by record; null once removed
    std::vector<std::string> m_files;      // by record, from the saved tabs
    // By record: a position monitor's server list (server doc, list id).
    std::vector<std::pair<bool, int>> m_serverLists;
    std::vector<CPricewallWnd*> m_monitors;
    // Saved position tabs kept as read while the program has no position
    // monitor, written back after the others.
    std::vector<monitortabs::SAVED_TAB> m_keptTabs;
    bool m_loaded = false;
    std::string m_lastAlarm;
};

// The bar inside the main frame's "Quote Monitors" docking bar (made once).
void MakeMonitorBar(CMainFrame& frame);
CMonitorBar* GetMonitorBar(const CMainFrame& frame);
// The ticker tape's data sources are the bar's tabs, and the document
// manager's lists become monitors (app/ui/MainFrameQuoteBar.cpp).
void WireQuoteMonitors(CMainFrame& frame);
