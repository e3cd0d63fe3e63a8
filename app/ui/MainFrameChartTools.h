#pragma once
// What the chart views' mouse tools ask of the main frame: the data window
// feed of every move over a chart and the "Chart Quote" and "Chart Area"
// bars. Filled into g_chartServices with the other chart services.
class CMainFrame;

void InstallChartToolServices(CMainFrame& frame);
