// The chart view's annotation, trendline and markup commands.
#include "chartwnd/ChartViewWnd.h"

void InstallAnnotationCommands(CChartView&, pv::ui::CommandTable&) {}
