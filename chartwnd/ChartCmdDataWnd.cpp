// The chart view's browse, data and service commands, the data window, mini tables and notes.
#include "chartwnd/ChartViewWnd.h"

void InstallDataCommands(CChartView&, pv::ui::CommandTable&) {}
