#pragma once
// The window side of the chart view's browse, data and service commands:
// its keys, mini tables and the installer (InstallDataCommands, declared
// with the view).
#include "chartwnd/MiniTable.h"

class CChartView;
class CMiniTableWnd;

// A key-down of the view by its Windows key code; true when it was used.
bool RunChartDataKey(CChartView& view, int vk);
// Opens a mini table to the left of the screen point (the Gann days
// placement) and keeps it in the view's list.
CMiniTableWnd* OpenChartMiniTable(CChartView& view, const MINI_TABLE& table, int screenX, int screenY);
// Closes the view's mini tables, last first.
void CloseChartMiniTables(CChartView& view);
