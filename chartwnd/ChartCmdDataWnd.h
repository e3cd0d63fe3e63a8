#pragma once
// The window side of the chart view's browse, data and service commands:
// its keys, mini tables and the installer (InstallDataCommands, declared
// with the view).
#include "chartwnd/MiniTable.h"

#include <vector>

class CChartView;
class CMiniTableWnd;
class CNoteWnd;

// The side windows of one chart view. The view and its core's hooks share
// it; the last of them to go (while the view is being destroyed) closes the
// mini tables, last first.
struct ChartSideWindows {
    ~ChartSideWindows();
    void CloseAll();
    std::vector<CMiniTableWnd*> tables;
    int tracking = 1;  // 0 while the list is emptied
    CNoteWnd* note = nullptr;  // a child of the view, destroyed with it
};

// A key-down of the view by its Windows key code; true when it was used.
bool RunChartDataKey(CChartView& view, int vk);
// A horizontal scroll of the view by its scroll code (SB_LINELEFT 0 ...
// SB_BOTTOM 7); true when it browsed.
bool RunChartDataScroll(CChartView& view, int code);
// Opens a mini table to the left of the screen point (the Gann days
// placement) and keeps it in the view's list.
CMiniTableWnd* OpenChartMiniTable(CChartView& view, const MINI_TABLE& table, int screenX, int screenY);
