// The chart view's mouse tool modes.
#include "chartwnd/ChartViewWnd.h"

void InstallToolCommands(CChartView&, pv::ui::CommandTable&) {}
