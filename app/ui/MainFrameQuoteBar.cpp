// The main frame's part of the Quote Monitors bar: the ticker tape's data
// sources are the bar's tabs (a tab's ticker source sends its trades to the
// tape), and lists loaded in the document manager become quote or position
// monitors.
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "lists/DocMonitorLists.h"

void WireQuoteMonitors(CMainFrame& frame) {
    CMainFrame* f = &frame;
    if (CMarketWatch* watch = GetMarketWatch(frame)) {
        watch->monitorTabs = [f](std::vector<std::string>& names, std::vector<int>& checks) {
            f->GetMonitorTabs(&names, &checks);
        };
        watch->setTickerSource = [f](int index, int state) { f->OnTickerSelect(index, state); };
        watch->clearTickerLinks = [f] { f->ClearTickerLinks(); };
    }
    if (GetMonitorBar(frame)) {
        g_monitorLists.reloadMonitorLists = [f] { f->ReloadMonitorLists(); };
        g_monitorLists.newPositionMonitor = [f] {
            if (CMonitorBar* bar = GetMonitorBar(*f)) bar->LoadPositionMonitorsFromServerLists();
        };
        // The services go with the frame.
        frame.Bind(wxEVT_DESTROY, [f](wxWindowDestroyEvent& e) {
            e.Skip();
            if (e.GetWindow() != f) return;
            g_monitorLists.reloadMonitorLists = nullptr;
            g_monitorLists.newPositionMonitor = nullptr;
        });
    }
}
