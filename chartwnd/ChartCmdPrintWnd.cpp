// The chart view's printing and thumbnail charts.
#include "chartwnd/ChartViewWnd.h"

void InstallPrintCommands(CChartView&, pv::ui::CommandTable&) {}
