#pragma once
// The main frame's alerts: the alerts board in the "KESTRO Alerts" bar, its
// link to the quote hub and the status bar's alert pane, and the quote
// monitors' user limits and stops reaching the board and the Market
// Watch's monitor alerts.
#include "platform/base/Messages.h"

class CMainFrame;
class CMsgBoard;

// Puts the board into its docking bar (once, with the bars) and wires it.
void MakeAlertsBoard(CMainFrame& frame);
// The board; null before it is made.
CMsgBoard* GetAlertsBoard(const CMainFrame& frame);
// The hub announced itself: it posts its alarms to the board.
void AlertsHubReady(CMainFrame& frame);
// The bar was shown: the first time, the rows are sorted newest first.
void AlertsBarShown(CMainFrame& frame);
