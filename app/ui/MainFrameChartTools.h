#pragma once
// What the chart views' mouse tools ask of the main frame: the "Chart Quote"
// bar shown, hidden and moved for the pop-up quote. Filled into
// g_chartServices with the other chart services.
class CMainFrame;

void InstallChartToolServices(CMainFrame& frame);
