/*
 * Builds the context menu of a quote monitor from its current state, carries out the chosen
 * command and works out scroll positions. The menu holds only ids, labels and states;
 * RunMonitorCommand later receives an id and changes the monitor, notifies its owner or hands over
 * to one of its handlers. Check marks and changing labels are read from the monitor while
 * building, so a menu must be built again after a command to show the new state. Commands that
 * affect the geometry end in Relayout, which recalculates the layout before repainting.
 */
#include "libs/pricewall/MonitorCommands.h"

#include "libs/pricewall/MonitorPaint.h"

#include <algorithm>

namespace {

MonitorMenuItem Item(unsigned id, const char* label) {
    MonitorMenuItem i;
    i.id = id;
    i.label = label;
    return i;
}
MonitorMenuItem Check(unsigned id, const char* label, bool checked) {
    MonitorMenuItem i = Item(id, label);
    i.checkable = true;
    i.checked = checked;
    return i;
}
MonitorMenuItem Separator() { return MonitorMenuItem{}; }
MonitorMenuItem Sub(const char* label, std::vector<MonitorMenuItem> items) {
    MonitorMenuItem i;
    i.label = label;
    i.sub = std::move(items);
    return i;
}

// The order matters: a label's position is both its sort mode and its offset from ID_SORTBY_FIRST,
// so "Pct Gainers" is mode 3 and id ID_SORTBY_FIRST + 3.
const char* const kSortLabels[] = {"Symbol", "Price", "Volume", "Pct Gainers", "Chg Gainers",
                                   "Pct Losers", "Chg Losers", "Mkt Cap"};

} // namespace

// Column commands need separate lists, a column under the menu and a list for that column; a
// contextCol of -1 disables them.
bool ColumnCommandsEnabled(const CPricewallCore& m, int contextCol) {
    return m.m_bSeparateLists && contextCol >= 0 && m.m_cellMatrix.List(contextCol) != nullptr;
}

std::vector<MonitorMenuItem> BuildMonitorMenu(const CPricewallCore& m, int contextCol) {
    const bool columnCommands = ColumnCommandsEnabled(m, contextCol);
    // The Sort By states: the context column's list with separate lists,
    // else the first.
    const CQuoteCellList* list = m.m_bSeparateLists ? m.m_cellMatrix.List(std::max(contextCol, 0)) : m.m_cellMatrix.List(0);
    const bool fixed = list && list->m_bFixed;
    // A fixed or absent list gives -1, which matches none of the eight label positions, so none of
    // those entries is checked.
    const int mode = list && !fixed ? list->m_nSortMode : -1;
    std::vector<MonitorMenuItem> sort;
    for (int i = 0; i < 8; ++i) sort.push_back(Check(ID_SORTBY_FIRST + i, kSortLabels[i], mode == i));
    sort.push_back(Check(ID_SORT_PCTAVGVOL, "Pct Avg Vol", mode == kSortPctAvgVol));
    sort.push_back(Check(ID_SORT_ENTERED, "Entered Order", mode == kSortEntered));
    sort.push_back(Separator());
    // "Fixed Position" only shows the list's type: no handler takes it.
    MonitorMenuItem fixedItem = Check(ID_SORT_FIXED, "Fixed Position", fixed);
    fixedItem.grayed = true;
    sort.push_back(fixedItem);

    MonitorMenuItem clearCol = Item(ID_CLEAR_COL, "Column Symbols");
    clearCol.grayed = !columnCommands;
    MonitorMenuItem colProps = Item(ID_COLUMN_PROPERTIES, "Column Properties");
    colProps.grayed = !columnCommands;

    // The symbol entry and detach labels name what a click will do, not the present state: a
    // detached monitor offers "Re-Attach".
    return {
        Item(ID_KESTRO_CHART, "Kestro Chart"),
        Separator(),
        Sub("Load", {Item(ID_MONITOR_LOAD, "&File..."), Item(ID_LOAD_BROWSELIST, "&Browse List")}),
        Item(ID_MONITOR_SAVE, "&Save As..."),
        Sub("Export Symbols To", {Item(ID_SAVE_LIST, "List File..."), Item(ID_COPY_SYMBOLS, "Clipboard")}),
        Sub("Clear", {Item(ID_CLEAR_ALL, "&All Symbols"), clearCol}),
        Item(ID_COPY_TO_BROWSE, "Copy To Browse List"),
        Separator(),
        Item(ID_SETFONT, "&Font..."),
        Sub("Sort By", sort),
        Sub("Edit", {Item(ID_EDIT_COPY, "Copy"), Item(ID_EDIT_PASTE, "Paste"), Separator(),
                     Sub("Show/Hide", {Check(ID_SHOW_FLAGS, "Alert Flags", m.m_bAlertFlags),
                                       Check(ID_FIELD_HEADINGS, "Field Headings", m.m_bFieldHeadings),
                                       Check(ID_COLUMN_HEADINGS, "Column Headings",
                                             MonitorLayout{}.AreColHeadingsVisible(m))}),
                     Item(ID_EDIT_MODE, m.m_bSymbolEntry ? "Disable Symbol Entry" : "Enable Symbol Entry")}),
        Separator(),
        Sub("New", {Item(ID_NEW_MONITOR, "Quote Monitor"), Item(ID_NEW_POSITION, "Position Monitor")}),
        Item(ID_REMOVE_MONITOR, "Remove Monitor"),
        Item(ID_MONITOR_DETACH, m.m_bDetached ? "Re-Attach" : "Detach"),
        Item(ID_PRINT_PRICEWALL, "Print"),
        colProps,
        Separator(),
        Item(ID_PROPERTIES, "P&roperties"),
    };
}

// Searches depth first, each item before its submenu. The result points into the given menu, so it
// is valid only while that menu lives unchanged. Id 0 finds nothing, which keeps it from matching
// items that carry no command.
const MonitorMenuItem* FindMenuItem(const std::vector<MonitorMenuItem>& menu, unsigned id) {
    for (const MonitorMenuItem& i : menu) {
        if (i.id == id && id != 0) return &i;
        if (const MonitorMenuItem* s = FindMenuItem(i.sub, id)) return s;
    }
    return nullptr;
}

namespace {

void Relayout(CPricewallCore& m) {
    m.View().RecalcLayout();
    m.View().InvalidateAll();
}

void SetGridType(CPricewallCore& m, int type) {
    // Choosing the type already in force skips the layout and repaint.
    if (m.m_nGridType == type) return;
    m.m_nGridType = type;
    Relayout(m);
}

// The value 0 keeps both gaps, 1 only the column gap and 2 only the row gap. With a line width of
// 1, lines = 1 gives a column gap of 1 and a row gap of 0. The gaps are copies of the line width,
// so they must be set again if it changes.
void SetGridLines(CPricewallCore& m, int lines) {
    m.m_nGridLines = lines;
    m.m_nColGap = lines == 2 ? 0 : m.m_nLineWidth;
    m.m_nRowGap = lines == 1 ? 0 : m.m_nLineWidth;
    Relayout(m);
}

} // namespace

// True means the id was recognised, even if its conditions stopped it from doing anything; false
// leaves the id to the caller.
bool RunMonitorCommand(CPricewallCore& m, unsigned id) {
    switch (id) {
    case ID_KESTRO_CHART:
        if (m.m_pNotifyWnd && m.m_pMenuCell && !m.m_pMenuCell->m_strSymbol.empty()) {
            m.View().UpdateNow();
            m.m_pNotifyWnd->OpenChart(m.m_pMenuCell->m_strSymbol);
        }
        return true;
    case ID_LOAD_BROWSELIST: m.SendMonitorNotify(PWN_LOADBROWSELIST); return true;
    case ID_COPY_TO_BROWSE: m.SendMonitorNotify(PWN_COPYTOBROWSELIST); return true;
    case ID_NEW_MONITOR: m.SendMonitorNotify(PWN_NEWMONITOR); return true;
    case ID_NEW_POSITION: m.SendMonitorNotify(PWN_NEWPOSITIONMONITOR); return true;
    case ID_REMOVE_MONITOR: m.SendMonitorNotify(PWN_REMOVEMONITOR); return true;
    // One id serves both directions. Only the notification is sent here; m_bDetached is read but
    // not changed.
    case ID_MONITOR_DETACH: m.SendMonitorNotify(m.m_bDetached ? PWN_REATTACH : PWN_DETACH); return true;
    case ID_CLEAR_ALL: m.OnClear(); return true;
    case ID_CLEAR_COL:
        if (m.m_bSeparateLists && m.m_nCurCol >= 0) m.ClearColList(m.m_nCurCol);
        return true;
    case ID_SHOW_FLAGS:
        m.m_bAlertFlags = !m.m_bAlertFlags;
        // Flags need the format recalculated before the layout, a step the heading commands do not
        // take.
        m.View().RecalcFormat();
        Relayout(m);
        m.m_bModified = true;
        return true;
    // Both ids share this code: the id picks the flag, and the exclusive or with true flips it.
    case ID_FIELD_HEADINGS:
    case ID_COLUMN_HEADINGS:
        (id == ID_FIELD_HEADINGS ? m.m_bFieldHeadings : m.m_bColHeadings) ^= true;
        Relayout(m);
        m.m_bModified = true;
        return true;
    case ID_EDIT_MODE: m.m_bSymbolEntry = !m.m_bSymbolEntry; return true;
    case ID_SORT_FIXED: return true;  // shows the list's type only
    case ID_GRIDLINES: SetGridType(m, 1); return true;
    case ID_3DGRID: SetGridType(m, 2); return true;
    case ID_NOGRID: SetGridType(m, 0); return true;
    case ID_GRID_BOTH: SetGridLines(m, 0); return true;
    case ID_GRID_VERT: SetGridLines(m, 1); return true;
    case ID_GRID_HORZ: SetGridLines(m, 2); return true;
    case ID_TRADE_BLINK: m.SetOnTrade(0); return true;
    case ID_TRADE_INVERT: m.SetOnTrade(1); return true;
    case ID_TRADE_UNDERLINE: m.SetOnTrade(2); return true;
    case ID_TRADE_NOBLINK: m.SetOnTrade(3); return true;
    case ID_QUOTE_FASTDRAW: m.m_bOffscreen = !m.m_bOffscreen; return true;
    case ID_MONTYPE_COLLIST:
        m.m_bSeparateLists = !m.m_bSeparateLists;
        // The cell matrix holds its own copy of the setting, so both must change together and
        // before the layout is recalculated.
        m.m_cellMatrix.m_bSeparate = m.m_bSeparateLists;
        Relayout(m);
        m.m_bModified = true;
        return true;
    case ID_MONITOR_LOAD: m.OnMonitorLoad(); return true;
    case ID_MONITOR_SAVE: m.OnMonitorSave(); return true;
    case ID_SAVE_LIST: m.OnSaveList(); return true;
    case ID_COPY_SYMBOLS: m.OnrCopySymbols(); return true;
    case ID_EDIT_COPY: m.OnEditCopy(); return true;
    case ID_EDIT_PASTE: m.OnEditPaste(); return true;
    default:
        // Sort ids form a range and are passed on whole, so OnSortBy works out the mode.
        // ID_SORT_FIXED has its own case above and does not get here.
        if (id >= ID_SORTBY_FIRST && id <= ID_SORT_PCTAVGVOL) {
            m.OnSortBy(id);
            return true;
        }
        return false;
    }
}

// Moves from first according to the scroll code, then limits the result to 0 .. last. With first
// 5, page 10 and last 12, page down reaches 15 and gives 12, and page up reaches -5 and gives 0.
// An unknown code keeps first, though still within the limits.
int ScrollTarget(int code, int first, int thumb, int page, int last) {
    int to = first;
    switch (code) {
    case kScrollLineUp: to = first - 1; break;
    case kScrollLineDown: to = first + 1; break;
    case kScrollPageUp: to = first - page; break;
    case kScrollPageDown: to = first + page; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: to = thumb; break;
    case kScrollTop: to = 0; break;
    case kScrollBottom: to = last; break;
    default: break;
    }
    // Below 0 gives 0, otherwise above the end gives the end.
    if (to < 0) return 0;
    // A negative last counts as 0, so the result is never below 0 even when there is nothing to
    // scroll.
    return std::min(to, std::max(0, last));
}
