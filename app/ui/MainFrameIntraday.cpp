/*
 * Creates the intraday window inside its docking bar and looks it up again among that bar's
 * children at each call, so no pointer is kept that could go stale. Before MakeIntradayBar has
 * run, the lookup gives null and the other functions do nothing.
 */
#include "app/ui/MainFrameIntraday.h"

#include "app/ui/InterDayBar.h"
#include "app/ui/MainFrame.h"
#include "intraday/InterChartWnd.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"

void MakeIntradayBar(CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarIntraday);
    if (!host || GetInterDayBar(frame)) return;
    frame.Docks().SetBarContents(ids::kBarIntraday, new CInterDayBar(host));
}

CInterDayBar* GetInterDayBar(const CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarIntraday);
    if (!host) return nullptr;
    for (wxWindow* child : host->GetChildren())
        if (auto* bar = dynamic_cast<CInterDayBar*>(child)) return bar;
    return nullptr;
}

bool IsIntradayBarVisible(CMainFrame& frame) {
    return GetInterDayBar(frame) && frame.Docks().IsBarVisible(ids::kBarIntraday);
}

void ActivateIntradayTabs(CMainFrame& frame) {
    if (IsIntradayBarVisible(frame)) GetInterDayBar(frame)->ActivateTabs();
}

void SubscribeIntradayDow(CMainFrame& frame) {
    if (!IsIntradayBarVisible(frame)) return;
    CInterChart* dow = GetInterDayBar(frame)->GetDowChart();
    // The IsSubscribed test keeps a repeated call from subscribing the same chart twice.
    if (dow && dow->IsShown() && !dow->IsSubscribed()) dow->SubscribeQuote();
}
