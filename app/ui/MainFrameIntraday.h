#pragma once
// The main frame's "Intra-day Charts" bar: its window in the docking bar,
// its tabs at start-up, and the Dow chart when the quote hub comes.
class CInterDayBar;
class CMainFrame;

// Puts the bar's window into the frame's docking bar (once, with the bars).
void MakeIntradayBar(CMainFrame& frame);
// The bar's window; null before it is made.
CInterDayBar* GetInterDayBar(const CMainFrame& frame);
// Whether the docking bar shows.
bool IsIntradayBarVisible(CMainFrame& frame);
// Start-up: the bar activates its tabs when it shows.
void ActivateIntradayTabs(CMainFrame& frame);
// The hub announced itself: the Dow chart subscribes when it shows.
void SubscribeIntradayDow(CMainFrame& frame);
