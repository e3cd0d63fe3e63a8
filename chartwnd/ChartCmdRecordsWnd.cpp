// The chart view's zoom and the tools' records, markup text and Add Annotation.
#include "chartwnd/ChartViewWnd.h"

void InstallRecordCommands(CChartView&, pv::ui::CommandTable&) {}
