#pragma once
// The quote monitor without its window: everything a monitor decides. Its
// cells and lists, live quotes from the quote hub, re-sorting, the trade
// display, per-symbol alarms, symbol entry and the in-place editor's states,
// keys, clicks and selection, the monitor file, symbol lists and the
// clipboard. The window that shows it supplies the view, the dialogs, the
// clipboard and the progress box through the interfaces below; the host (the
// monitor bar) gets its notifications through IPricewallNotify.
//
// The core is a message target of its own: the quote hub posts it
// WM_QUOTE_CHANGE and WM_QUOTE_BASKET_END, and its blink timer (id 1) runs
// on the same loop.
#include "libs/pricewall/MonitorData.h"
#include "libs/pricewall/MonitorFile.h"
#include "platform/base/Messages.h"
#include "quotes/QuoteRecords.h"

#include <string>
#include <unordered_map>
#include <vector>

class CPricewallCore;

// Notification codes of the monitor to its host (WM_NOTIFY).
enum : unsigned {
    PWN_SCROLLRANGE = 1024,
    PWN_HSCROLL = 1025,
    PWN_ACTIVECELL = 1026,
    PWN_NEWMONITOR = 1027,
    PWN_REMOVEMONITOR = 1028,
    PWN_NEWLABEL = 1029,
    PWN_PROPERTIES = 1030,
    PWN_ALARM = 1031,
    PWN_NEWPOSITIONMONITOR = 1032,
    PWN_DETACH = 1033,
    PWN_REATTACH = 1034,
    PWN_COPYTOBROWSELIST = 1035,
    PWN_FILECHANGED = 1036,
    PWN_LOADEND = 1037,
    PWN_LOADBROWSELIST = 1039,
    PWN_LOADBEGIN = 1040,
};
// The host opens a chart of the symbol lParam points to.
constexpr pv::UINT WM_OPENCHART = pv::WM_APP + 1;

// Command ids of the monitor's menu items that the core carries out.
constexpr unsigned ID_MONITOR_SAVE = 32803;
constexpr unsigned ID_MONITOR_LOAD = 32804;
constexpr unsigned ID_SORTBY_FIRST = 32792;  // + sort mode, 0..9
constexpr unsigned ID_SAVE_LIST = 32816;
constexpr unsigned ID_COPY_SYMBOLS = 32817;
constexpr unsigned ID_EDIT_COPY = 57634;
constexpr unsigned ID_EDIT_PASTE = 57637;

// PWN_ACTIVECELL: the cell's text, at most 35 characters.
struct PWN_ACTIVECELL_RECORD {
    pv::NMHDR hdr;
    char text[36];
};
// The records that carry the sender (PWN_PROPERTIES and the others).
struct PWN_MONITOR_RECORD {
    pv::NMHDR hdr;
    CPricewallCore* monitor;
};
struct PWN_SCROLLRANGE_RECORD {
    pv::NMHDR hdr;
    int unused;
    int minimum;
    int maximum;
    int zero;
};
struct PWN_HSCROLL_RECORD {
    pv::NMHDR hdr;
    int position;
};

// The host of the monitor (the monitor bar): notifications, characters the
// monitor does not use, chart requests. Without one everything is dropped.
class IPricewallNotify {
public:
    virtual ~IPricewallNotify() = default;
    virtual pv::LRESULT Notify(pv::NMHDR& record) = 0;
    virtual void Char(unsigned ch, unsigned repeat, unsigned flags) = 0;
    virtual void OpenChart(const std::string& symbol) = 0;
};

// IPricewallNotify over a host window: WM_NOTIFY (wParam the control id),
// WM_CHAR and WM_OPENCHART sent to it.
class MessageNotify : public IPricewallNotify {
public:
    explicit MessageNotify(pv::HWND host) : m_host(host) {}
    pv::LRESULT Notify(pv::NMHDR& record) override;
    void Char(unsigned ch, unsigned repeat, unsigned flags) override;
    void OpenChart(const std::string& symbol) override;

private:
    pv::HWND m_host;
};

// What the window does for the core. Every function may do nothing.
class IPricewallView {
public:
    virtual ~IPricewallView() = default;
    // RecalcLayout(0, 0): rows and columns for the current content.
    virtual void RecalcLayout() {}
    // RecalcFormat(): the field list and the text metrics (font or fields
    // changed).
    virtual void RecalcFormat() {}
    // Invalidates the visible rectangle of a cell (nothing when not shown).
    virtual void InvalidateCell(const CQuoteCell*) {}
    // Invalidates the cell position of a flat index.
    virtual void InvalidateFlat(int) {}
    virtual void InvalidateAll() {}
    // Paints what is invalid at once.
    virtual void UpdateNow() {}
    virtual void SetWindowText(const std::string&) {}
    // Scrolls so that the column of `flat` (and its row, when asked) shows.
    virtual void ScrollToFlat(int, bool /*rows too*/) {}
    // The first visible row changed (Page Up and Page Down in row mode).
    virtual void ScrollRowsTo(int) {}
    // The first visible column changed (Alt+Page Up and Down).
    virtual void ScrollColsTo(int) {}
    // Opens the in-place editor over the edited cell with `text`; the caret
    // at the end, or all of it selected.
    virtual void OpenEditor(const std::string& /*text*/, bool /*selectAll*/) {}
    virtual void CloseEditor() {}
    // Whether the monitor window is shown.
    virtual bool IsVisible() const { return true; }
};

// The progress box of a bulk load. Setting the position and asking for
// Cancel let waiting messages through.
class IPricewallProgress {
public:
    virtual ~IPricewallProgress() = default;
    virtual void Begin(const std::string& caption, int low, int high) = 0;
    virtual void SetPos(int pos) = 0;
    virtual bool TestCancel() = 0;
    virtual void End() = 0;
};

struct FileDialogRequest {
    bool save = false;
    std::string title;  // empty: the standard Open or Save As title
    std::vector<std::pair<std::string, std::string>> filters;  // text, pattern
    std::string initialFolder;
    std::string initialName;
};

class IPricewallDialogs {
public:
    virtual ~IPricewallDialogs() = default;
    // False on Cancel. `filterIndex` is the chosen filter (0 first).
    virtual bool AskFile(const FileDialogRequest& request, std::string& path, int& filterIndex) = 0;
    // A message box: icon 0 information, 1 warning, 2 stop.
    virtual void Message(const std::string& text, int icon) = 0;
};

class IPricewallClipboard {
public:
    virtual ~IPricewallClipboard() = default;
    virtual bool HasText() = 0;
    // False when the clipboard cannot be opened.
    virtual bool GetText(std::string& text) = 0;
    virtual bool SetText(const std::string& text) = 0;
};

// The in-place editor's state.
struct EditCellState {
    int m_nCell = -1;
    int m_nEditCol = 0;
    int m_nEditRow = 0;
    CQuoteCell* m_pCell = nullptr;
    std::string m_strOrigSymbol, m_strOrigStop, m_strOrigLimit;
    bool m_bEditing = false;
    bool m_bDone = false;
};

// Virtual key codes of the keys the monitor handles.
enum : unsigned {
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_ESCAPE = 0x1B,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_DELETE = 0x2E,
};

// The text a damaged monitor file reports.
constexpr const char* kDamagedMonitorFile = "damaged monitor file";
// The largest symbol list file the monitor reads.
constexpr std::size_t kListFileMaxBytes = 16u << 20;

class CPricewallCore : public MonitorData, public pv::MessageTarget {
public:
    explicit CPricewallCore(pv::EventLoop* loop = nullptr);
    ~CPricewallCore() override;

    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM wParam, pv::LPARAM lParam) override;

    // ---- Set-up
    void SetView(IPricewallView* view) { m_view = view ? view : &m_noView; }
    void SetNotify(IPricewallNotify* notify) { m_pNotifyWnd = notify; }
    void SetDialogs(IPricewallDialogs* d) { m_dialogs = d; }
    void SetClipboard(IPricewallClipboard* c) { m_clipboard = c; }
    void SetProgress(IPricewallProgress* p) { m_progress = p; }
    IPricewallView& View() const { return *m_view; }
    IPricewallDialogs* Dialogs() const { return m_dialogs; }
    // Starts the blink timer (every 150 ms).
    void StartTimer();
    // The window goes: every subscription ends, the timer stops.
    void OnDestroy();

    // ---- Live quotes and sorting
    void SetQuoteFactory(pv::HWND hub);
    // The hub stops: the monitor's subscriptions end and its records are
    // forgotten unread (no progress box; nothing more is sent to the hub).
    void ReleaseQuoteFactory();
    void ReactivateQuotes();
    RTQUOTE* GetQuoteRef(const char* symbol) const;
    int DoFullSort(int col);
    void OnSortBy(unsigned id);
    void OnQuoteChange(pv::WPARAM tradeSize, const RTQUOTE* quote);
    void OnQBasketEnd() { DoFullSort(0); }
    // One blink-timer pass.
    void OnBlinkTimer();
    void SetOnTrade(int mode);
    // Whether a bulk load that lets messages through is running.
    bool InBulkLoad() const { return m_nBulk > 0; }

    // ---- Alarms
    CAlarmInfo* GetAlarmInfo(const char* symbol);
    void InitializeAlarmRefs();
    bool AnyAutoAlarmsSet() const;

    // ---- Entry and selection
    int ParseCellText(const std::string& text, std::string& symbol, std::string& stop, std::string& limit,
                      std::string& volLimit, std::string& number1, std::string& number2) const;
    CQuoteCell* AddSymbol(const std::string& text, int pos);
    void ModifySymbol(CQuoteCell* cell, const std::string& symbol, const char* stop, const char* limit,
                      const char* volLimit, const char* number1, const char* number2);
    void DeleteCell(CQuoteCell* cell);
    void SetActiveCell(int flat, bool scroll);
    void ClearSelection();
    // The text the editor shows for a cell (labels with "*", alarms as
    // " S=" and " L=").
    std::string ShownText(const CQuoteCell* cell) const;
    void EditCell(int flat);
    void EditDone(unsigned key, const std::string& text);
    // A typed character; `visible` whether the window shows.
    void OnChar(unsigned ch, unsigned repeat, unsigned flags);
    // Returns true when the key was used (no default processing).
    bool OnKeyDown(unsigned key, unsigned repeat, bool shift, bool ctrl);
    bool OnSysKeyDown(unsigned key);
    // A left click at flat index `flat` (-1 outside the grid).
    void OnLButtonDown(int flat, bool shift, bool ctrlOrTab);
    void OnLButtonDblClk(int flat);
    void OnKillFocus();
    // The cell shown at a flat index.
    CQuoteCell* GetCell(int flat) const;

    // ---- Commands
    void OnClear();
    void ClearColList(int col);
    bool GetStockList(std::vector<std::string>& out) const;
    bool GetSelectedSymbols(std::vector<std::string>& out) const;
    // Sends one of the notifications whose record carries the sender.
    void SendMonitorNotify(unsigned code);

    // ---- Monitor file
    std::string Serialize() { return WriteMonitorFile(*this); }
    // Reads a monitor file; false when it cannot be read (the monitor is
    // unchanged). A damaged file sets LastError() to "damaged monitor file".
    bool LoadMonitor(const std::string& path);
    // Writes the monitor; `path` empty uses the monitor's own file or asks.
    // False when no name was given or the file could not be written (the
    // old file stays whole).
    bool SaveMonitor(const std::string& path);
    void OnMonitorLoad();
    void OnMonitorSave();
    const std::string& LastError() const { return m_strLastError; }

    // ---- Symbol lists and clipboard
    bool LoadSymbolList(const std::string& path, int col);
    void LoadSymbolArray(const std::vector<std::string>& symbols);
    void OnSaveList();
    void OnrCopySymbols();
    void OnEditCopy();
    void OnEditPaste();
    // The path a list-file name from a monitor file is read from: a
    // Windows-form path by its base name in the default folder.
    std::string ListFilePath(const std::string& stored) const;

    // ---- State (named as the window's members)
    pv::HWND m_hQuoteFactory = nullptr;
    std::string m_strFileName;
    bool m_bModified = false;
    bool m_bOldFormat = false;
    bool m_bDetached = false;
    bool m_bAlarmsPage = true;
    int m_nCurCol = 0;
    CQuoteCell* m_pMenuCell = nullptr;
    // Symbol to the first cell of the symbol.
    std::unordered_map<std::string, CQuoteCell*> m_symbolMap;
    int m_nVisRows = 1, m_nVisCols = 1, m_nFullCols = 1;
    int m_nFirstCol = 0, m_nFirstRow = 0;
    int m_nActiveCell = 0;
    int m_nFlagsWidth = 30;
    int m_nCtrlId = 0;
    bool m_bInTimer = false;
    bool m_bTimerPaused = false;
    IPricewallNotify* m_pNotifyWnd = nullptr;
    std::string m_strFolder;
    bool m_bEntryArmed = false;
    bool m_bAlarmSettingsChanged = false;
    bool m_bSelection = false;
    int m_nSelAnchor = 0, m_nSelFirst = 0, m_nSelLast = 0;
    EditCellState m_edit;

private:
    // Moves the first visible row (`rows`) or column `first` to `to`
    // through the view, then repaints.
    void ScrollFirstTo(int& first, int to, bool rows);
    struct Bulk;
    RTQUOTE* Subscribe(const std::string& symbol);
    void Unsubscribe(const std::string& symbol);
    // Every subscription of the monitor ends at once (WM_QF_UNSUBSCRIBE_ALL, sent).
    void EndSubscriptions();
    // Adds a cell to its symbol's chain, or makes the map entry and
    // subscribes; the cell takes the chain's quote.
    void LinkCell(CQuoteCell* cell);
    // Takes a cell out of its symbol's chain; true when it was the last.
    bool UnlinkCell(CQuoteCell* cell);
    void ApplyQuote(const RTQUOTE* quote);
    void TestAlarms(CAlarmInfo* alarm, const RTQUOTE& q);
    void ForgetCell(const CQuoteCell* cell);
    void Notify(pv::NMHDR& hdr, unsigned code);
    void NotifyFileChanged(const std::string& chosen);
    CQuoteCellList* CurrentList() const;
    // The list preparation and sort decision of a bulk list load.
    int PrepareListLoad(int& savedActive);
    void FinishListLoad(int savedActive, int sortCommand);
    std::string CopyLine(const CQuoteCell* cell) const;
    // A new edit of `cell`, shown at flat index `flat` (its column and row in
    // the grid).
    void StartEdit(int flat, CQuoteCell* cell);

    IPricewallView m_noView;
    IPricewallView* m_view = &m_noView;
    IPricewallDialogs* m_dialogs = nullptr;
    IPricewallClipboard* m_clipboard = nullptr;
    IPricewallProgress* m_progress = nullptr;
    std::string m_strLastError;
    // The hub records the monitor holds, to their symbols: a change of a
    // record that is not here is dropped unread.
    std::unordered_map<const RTQUOTE*, std::string> m_quoteIndex;
    // Quote changes and blink passes met during a bulk load.
    int m_nBulk = 0;
    std::vector<const RTQUOTE*> m_pendingQuotes;
    bool m_bBlinkPending = false;
};
