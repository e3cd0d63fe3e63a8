#pragma once
// The alerts: the row list shared by the "KESTRO Alerts" bar and the monitor
// alerts window (CAlarmList, with its context menu), and the alerts board
// (CMsgBoard) inside the main frame's bar 114. The board takes the quote
// hub's server alarms (WM_ALARM_EVENT, WM_ALARM_LOADALL) and the quote
// monitors' user limits and stops, colours each row by its direction,
// sorts by a clicked column, beeps, plays a sound file or comes forward as
// the alarm kind's settings say, and lights the status bar's alert pane.
#include "platform/ui/MessageWindow.h"
#include "quotes/AlertRows.h"

#include <wx/listctrl.h>
#include <wx/panel.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

class CAlarmList : public wxListCtrl {
public:
    static constexpr int kMenuId = 3556;
    static constexpr int kIdChart = 32956, kIdCopyToBrowse = 32980, kIdClearAll = 34305, kIdClearSelected = 34306,
                         kIdRefresh = 36911;

    // `board` 1 on the alerts board (its rows own their records), 0 in the
    // monitor alerts window.
    CAlarmList(wxWindow* parent, int id, int board);

    int m_board = 1;
    AlertSort m_sort;
    // What the commands reach beyond the list (the owner fills them).
    std::function<void(CMsgItem*)> freeRow;    // a row's record goes (board)
    std::function<void()> refreshAlarms;       // Refresh Alarms after the clear

    // Inserts a row at the top for `item` (held as the row's data); false
    // when the insert fails.
    bool InsertRow(CMsgItem* item, const ALARM_EVENT* event);
    CMsgItem* Item(long row) const { return reinterpret_cast<CMsgItem*>(GetItemData(row)); }
    std::string RowSymbol(long row) const;
    void SortBy(int column);  // a header click
    void SortNow();
    // The commands of the context menu.
    void ChartFirstSelected();
    void CopyToBrowseList();
    void ClearSelected();
    void ClearAll();
    void RefreshAlarms();
    void ShowContextMenu(const wxPoint& at);
    // The symbols the copy would send: the selected rows when more than one
    // is selected, else every row.
    std::vector<std::string> CopySymbols() const;

private:
    void OnSelected(wxListEvent& event);
    std::string m_lastSelected;
};

// A letter typed in a list or tree starts the application's symbol entry
// (true); other keys, and a letter with Ctrl or Alt (the menus'), are left
// to the control.
bool LetterToSymbolEntry(const wxKeyEvent& key);

// Row colours by direction.
wxColour AlertRowColour(int direction);

class CMsgBoard : public wxPanel {
public:
    explicit CMsgBoard(wxWindow* parent);
    ~CMsgBoard() override;

    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }
    CAlarmList* GetList() const { return m_list; }

    void AddAlarm(const ALARM_EVENT* event, bool bulk);
    void AddMonitorAlarm(const std::string& symbol, const std::string& text, int direction, const RTQUOTE* quote);
    void SortAlarms();
    // WM_ALARM_LOADALL: every event the hub keeps, without sound or pop-up.
    void LoadAll();

    // The program around the board (MainFrameAlerts.cpp fills them).
    std::function<void(int state)> setIndicator;
    std::function<void()> showBoard;
    std::function<const ALARM_NOTIFY*(int alarmId, ALARM_NOTIFY& scratch)> notifyEntry;
    // What the last alarm did (tests and the status): "beep", "bell",
    // "play PATH" or "".
    std::string m_lastSound;
    int m_popups = 0;
    // Sorted by time at the bar's first showing.
    bool m_sortedOnce = false;

private:
    void Announce(const AlarmAnnounce& a);
    void Own(std::unique_ptr<CMsgItem> item);

    pv::ui::MessageWindow m_msg;
    CAlarmList* m_list = nullptr;
    std::unordered_map<const CMsgItem*, std::unique_ptr<CMsgItem>> m_items;
    // The hub's events that have a row: its first load follows the events
    // it posted one by one, and each shows once.
    std::unordered_set<const ALARM_EVENT*> m_shown;
};
