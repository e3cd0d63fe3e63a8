// The chart view's printing commands: File Print (with and without the print
// dialog), Print Preview and Print Stock List.
#include "chartwnd/ChartPrintWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "res/CommandIds.h"

void InstallPrintCommands(CChartView& view, pv::ui::CommandTable& table) {
    table.On(ids::kFilePrint, [&view](int) { ChartFilePrint(view, true); });
    table.On(ids::kFilePrintDirect, [&view](int) { ChartFilePrint(view, false); });
    table.On(ids::kFilePrintPreview, [&view](int) { ChartPrintPreview(view); });
    table.On(ids::kChartPrintStockList, [&view](int) { ChartPrintStockList(view); });
}
