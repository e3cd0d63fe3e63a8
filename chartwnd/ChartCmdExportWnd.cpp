// The chart view's SVG, clipboard, image and layout export and trendline upload.
#include "chartwnd/ChartViewWnd.h"

void InstallExportCommands(CChartView&, pv::ui::CommandTable&) {}
