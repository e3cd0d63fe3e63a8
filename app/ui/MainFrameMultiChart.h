#pragma once
// The main frame's part of the comparison and group membership charts: the
// Create menu's commands, the chart view's "vs Mkt & Group", the report
// window's "Group Pie Chart" (34400), the ".icp" and ".gpi" templates, and
// the command routing to the active comparison or group window.
class CMainFrame;

void WireMultiChart(CMainFrame& frame);
