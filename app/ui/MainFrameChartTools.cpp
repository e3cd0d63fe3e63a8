#include "app/ui/MainFrameChartTools.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartServices.h"

void InstallChartToolServices(CMainFrame& frame) {
    CMainFrame* f = &frame;
    // The bar values of the bar under the cursor reach the "Chart Quote" bar
    // while it shows.
    g_chartServices.setPopupQuote = [f](pv::HWND, int, int, int kind, const void* record) {
        f->SetPopupQuoteData(kind, record, 1);
    };
    g_chartServices.showChartQuote = [f](bool show) { f->ShowChartQuote(show ? 1 : 0); };
    g_chartServices.isChartQuoteVisible = [f] { return f->IsChartQuoteVisible() != 0; };
    g_chartServices.moveChartQuote = [f](int x, int y) { f->MoveChartQuote(x, y); };
    g_chartServices.showChartAreaBar = [f](bool show) { f->ShowChartArea(show ? 1 : 0); };
}
