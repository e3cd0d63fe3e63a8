#pragma once
// The monitor's context menu (menu 999) as a model, the command handlers of
// the monitor as a whole, and the scroll arithmetic of its window. The
// window turns the model into a toolkit menu and hands the chosen command
// back to RunMonitorCommand; what concerns the host goes to it as a
// notification.
#include "libs/pricewall/PricewallCore.h"

#include <string>
#include <vector>

// Command ids of the context menu and of the commands without a menu item.
enum : unsigned {
    ID_GRIDLINES = 32771,
    ID_3DGRID = 32772,
    ID_NOGRID = 32773,
    ID_SETFONT = 32775,
    ID_GRID_BOTH = 32777,
    ID_GRID_VERT = 32778,
    ID_GRID_HORZ = 32779,
    ID_CLEAR_ALL = 32780,
    ID_FIELD_HEADINGS = 32781,
    ID_SHOW_FLAGS = 32782,
    ID_TRADE_BLINK = 32783,
    ID_TRADE_INVERT = 32784,
    ID_TRADE_UNDERLINE = 32785,
    ID_TRADE_NOBLINK = 32786,
    ID_QUOTE_FASTDRAW = 32787,
    ID_SORT_FIXED = 32789,
    ID_MONTYPE_COLLIST = 32790,
    ID_PROPERTIES = 32791,
    ID_SORT_ENTERED = 32800,
    ID_SORT_PCTAVGVOL = 32801,
    ID_COLUMN_HEADINGS = 32802,
    ID_KESTRO_CHART = 32805,
    ID_CLEAR_COL = 32806,
    ID_EDIT_MODE = 32807,
    ID_NEW_MONITOR = 32808,
    ID_REMOVE_MONITOR = 32810,
    ID_NEW_POSITION = 32811,
    ID_MONITOR_DETACH = 32812,
    ID_COPY_TO_BROWSE = 32813,
    ID_LOAD_BROWSELIST = 32814,
    ID_PRINT_PRICEWALL = 32818,
    ID_COLUMN_PROPERTIES = 32820,
};

struct MonitorMenuItem {
    unsigned id = 0;  // 0: a separator or a submenu
    std::string label;
    bool checkable = false;
    bool checked = false;
    bool grayed = false;
    std::vector<MonitorMenuItem> sub;  // a submenu when not empty
    bool IsSeparator() const { return id == 0 && label.empty(); }
};

// The first popup of menu 999 with the states it has when it opens over
// the context column `contextCol` (the monitor's current column).
std::vector<MonitorMenuItem> BuildMonitorMenu(const CPricewallCore& m, int contextCol);
// Finds an item of a menu model by id (null when there is none).
const MonitorMenuItem* FindMenuItem(const std::vector<MonitorMenuItem>& menu, unsigned id);

// Whether "Column Symbols" and "Column Properties" apply: a separate-list
// monitor whose context column has a list.
bool ColumnCommandsEnabled(const CPricewallCore& m, int contextCol);

// Carries out a command of the monitor that needs no dialog of the window
// (chart, browse lists, new/remove/detach, clear, show/hide, symbol entry,
// sort, the file and list commands and the twelve commands without a menu
// item). False for an id it does not handle (font, print, properties,
// column properties: the window's).
bool RunMonitorCommand(CPricewallCore& m, unsigned id);

// The scroll codes of a scroll bar.
enum ScrollCode : int {
    kScrollLineUp = 0,
    kScrollLineDown = 1,
    kScrollPageUp = 2,
    kScrollPageDown = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
    kScrollTop = 6,
    kScrollBottom = 7,
    kScrollEnd = 8,
};
// The new first row (column) for a scroll code: `page` is the visible rows
// (full columns), `last` the bottom (right) end; the result is clamped to
// 0..max(0, last).
int ScrollTarget(int code, int first, int thumb, int page, int last);
