#pragma once
// The "Quote Monitors" bar: one tab per quote monitor of libpricewall
// (CPricewallWnd), as the settings [Quote Monitors] "Num Monitors", "Type %d"
// and "Monitor %d" list them, and a horizontal scroll bar that the active
// monitor drives (PWN_SCROLLRANGE, PWN_HSCROLL). The bar is every monitor's
// notify window: the current symbol from the active cell ("Set Profile
// Symbol", "Set Chart"), charts, hub batches around loads, the browse-list
// commands against the active list's server work list, the monitor folder,
// new labels, alarms (reported once: status bar and the ticker tape), new
// and removed tabs. At exit the monitors are saved by "Load/Save Mode".
// Position monitors (CPMonitor) are "Position %d" tabs after the quote
// monitors (MonitorBarPositions.cpp). Detaching is not part of the bar yet;
// its commands answer in the status bar.
#include "platform/ui/MessageWindow.h"

#include <wx/panel.h>

#include <functional>
#include <string>
#include <vector>

struct RTQUOTE;
class CITabWnd;
class CMainFrame;
class CProgressDlg;
namespace pv::portfolio {
class CPMonitor;
}
class CPricewallWnd;
class wxScrollBar;

class CMonitorBar : public wxPanel {
public:
    static constexpr int kTabWndId = 59648;
    static constexpr int kFirstMonitorId = 3100;

    explicit CMonitorBar(wxWindow* parent);
    ~CMonitorBar() override;

    CITabWnd* GetTabWnd() const { return m_tabs; }
    wxScrollBar* GetScrollBar() const { return m_scroll; }
    pv::HWND GetMessageHwnd() const { return m_msg.GetSafeHwnd(); }
    int GetMonitorCount() const { return static_cast<int>(m_monitors.size()); }
    CPricewallWnd* GetMonitor(int i) const;
    int ActiveMonitor() const;

    // Reads the saved monitor files into the monitors (once, after start-up:
    // at once in "Load/Save Mode" 0, after "Load Quote Monitors?" in 1).
    void LoadMonitors();
    // The hub announced itself: every monitor gets it and is registered.
    void HubReady(pv::HWND hub);
    // The hub stops: the monitors let go of its records.
    void HubStopping();
    // Saves the changed monitors by "Load/Save Mode" and writes the tab list;
    // false when the user cancelled the question.
    bool SaveMonitors(bool allowCancel);
    // A new quote monitor tab (loading `file` when not empty).
    CPricewallWnd* AddMonitorTab(const std::string& file);
    // Adds a symbol to monitor `index` as the host does; false out of range.
    bool AddSymbolToMonitor(int index, const std::string& symbol);
    void GetMonitorNames(std::vector<std::string>& names) const;
    void SortAllMonitors();
    // The last alarm text the bar reported.
    const std::string& LastAlarm() const { return m_lastAlarm; }
    // Alerts: a user limit (direction 1) or stop (2) of a monitor went off,
    // with the monitor's quote (the alerts board and the monitor alerts).
    std::function<void(CPricewallWnd* monitor, const std::string& text, int direction, const RTQUOTE& quote)>
        onUserAlarm;

    // ---- Position monitors: "Position %d" tabs after the quote monitors
    // (MonitorBarPositions.cpp).
    static constexpr int kPositionType = 1;  // [Quote Monitors] "Type %d"
    // A new position tab, or an empty one reused.
    pv::portfolio::CPMonitor* NewPositionMonitor();
    // A new position tab loading `file`, or the server list `listId`.
    pv::portfolio::CPMonitor* AddPositionTab(const std::string& file, int serverDoc = 0, int listId = 0);
    int GetPositionCount() const { return static_cast<int>(m_positions.size()); }
    pv::portfolio::CPMonitor* GetPosition(int i) const;
    // Every position sheet refreshes its quotes.
    void RefreshPositionMonitors();

private:
    struct Tab {
        int type = 0;              // 0 quote monitor; other kinds are kept as read
        std::string file;          // "Monitor %d"
        CPricewallWnd* monitor = nullptr;
        // A position monitor and its server list ("Server Doc %d",
        // "Server List ID %d").
        pv::portfolio::CPMonitor* position = nullptr;
        int serverDoc = 0;
        int listId = 0;
    };
    // Position monitors (MonitorBarPositions.cpp).
    pv::portfolio::CPMonitor* MakePosition(const std::string& title);
    void ReadPositionTab(Tab& tab, int number);
    bool PositionsModified() const;
    void LoadPositionTab(Tab& tab);
    bool SavePositionTab(Tab& tab, int number);
    void WritePositionKeys(const Tab& tab, int number);
    void HubReadyPositions(pv::HWND hub);
    void ReleasePositions();
    pv::LRESULT OnPositionNotify(const void* header);
    void RemovePosition(pv::portfolio::CPMonitor* m);
    void ShowPositionTitle(pv::portfolio::CPMonitor* m);
    int PositionTabIndex(const pv::portfolio::CPMonitor* m) const;
    std::vector<pv::portfolio::CPMonitor*> m_positions;
    int m_nextPositionId = 3200;
    CPricewallWnd* MakeMonitor(const std::string& title);
    pv::LRESULT OnNotify(const void* header);
    int IndexOf(pv::UINT_PTR id) const;
    void RenumberTitles();
    void ShowTitle(int index);
    void ShowScroll(CPricewallWnd* m);
    void RemoveMonitor(int index);
    void Status(const std::string& text);
    void LoadBrowseList(CPricewallWnd* m);
    void CopyToBrowseList(CPricewallWnd* m);
    std::string DefaultFile(int number) const;

    pv::ui::MessageWindow m_msg;
    CITabWnd* m_tabs = nullptr;
    wxScrollBar* m_scroll = nullptr;
    std::vector<Tab> m_all;  // in display order; quote monitors have a window
    std::vector<CPricewallWnd*> m_monitors;
    int m_nextId = kFirstMonitorId;
    bool m_changed = false;
    bool m_loaded = false;
    std::string m_lastAlarm;
};

// The bar inside the main frame's "Quote Monitors" docking bar (made once).
void MakeMonitorBar(CMainFrame& frame);
CMonitorBar* GetMonitorBar(const CMainFrame& frame);
