// The chart view's scaling bar, context menu, keys and the view commands.
#include "chartwnd/ChartViewWnd.h"

void InstallViewCommands(CChartView&, pv::ui::CommandTable&) {}
