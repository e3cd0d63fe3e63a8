#pragma once
// The main frame's alerts: the alerts board in the "KESTRO Alerts" bar, its
// link to the quote hub and the status bar's alert pane, and the quote
// monitors' user limits and stops reaching the board and the Market
// Watch's monitor alerts.
#include "platform/base/Messages.h"

class CMainFrame;
class CMsgBoard;
struct MONITOR_ALARM;

// Puts the board into its docking bar (once, with the bars) and wires it.
void MakeAlertsBoard(CMainFrame& frame);
// The board; null before it is made.
CMsgBoard* GetAlertsBoard(const CMainFrame& frame);
// The hub announced itself: it posts its alarms to the board and hands those
// of the quote monitors' symbols to the monitor alerts window.
void AlertsHubReady(CMainFrame& frame);
// Every quote monitor of the monitor bar registered with the monitor alerts
// window under its current title (a new one gets its node now).
void RegisterQuoteMonitors(CMainFrame& frame);
// A server alarm: an alert under each quote monitor that holds its symbol,
// and the fired limit or stop in that monitor's alarm record.
void MonitorServerAlarm(CMainFrame& frame, const MONITOR_ALARM& alarm);
// The bar was shown: the first time, the rows are sorted newest first.
void AlertsBarShown(CMainFrame& frame);
