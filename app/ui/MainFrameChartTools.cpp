#include "app/ui/MainFrameChartTools.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartServices.h"

void InstallChartToolServices(CMainFrame& frame) {
    CMainFrame* f = &frame;
    // The pop-up quote: the "Chart Quote" bar floated next to the cursor.
    g_chartServices.showChartQuote = [f](bool show) { f->ShowChartQuote(show ? 1 : 0); };
    g_chartServices.isChartQuoteVisible = [f] { return f->IsChartQuoteVisible() != 0; };
    g_chartServices.moveChartQuote = [f](int x, int y) { f->MoveChartQuote(x, y); };
}
