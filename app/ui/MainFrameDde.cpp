/*
 * Connects one menu command to the DDE chart-quote switch and then refreshes what depends on it:
 * first the status bar's panes, then the stock profile.
 */
#include "app/ui/MainFrameDde.h"

#include "shell/AppDde.h"
#include "shell/KestroApp.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StockProfile.h"
#include "quotes/QuoteRecords.h"

namespace {
constexpr int kChartQuoteActive = 33869;
} // namespace

void WireDdeCommands(CMainFrame& frame) {
    CMainFrame* f = &frame;
    frame.Commands().On(kChartQuoteActive, [f](int) { ToggleChartQuoteActive(*f); });
}

bool ToggleChartQuoteActive(CMainFrame& frame) {
    // A negative result leaves the panes and the profile as they are.
    if (ToggleDdeChartQuote(DdeClient(), theApp.m_ddeChartQuoteActive, MakeDdeServices()) < 0) return false;
    if (CIStatusBar* bar = frame.GetIStatusBar()) bar->RebuildPanes(g_hQuoteFactory ? 1 : 0);
    ReloadProfileSymbol(frame);
    return true;
}

void ReloadProfileSymbol(const CMainFrame& frame) {
    CStockProfile* profile = GetStockProfile(frame);
    if (!profile) return;
    // Held as a string of its own, so it stays valid while the profile loads again.
    const std::string symbol = profile->Loader().Symbol();
    if (symbol.empty()) return;
    profile->LoadSymbol(symbol, profile->Loader().SecurityId(), nullptr, true);
}
