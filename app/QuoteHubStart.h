#pragma once
// Making, announcing and ending the quote hub of the running program: its
// mode from the settings, its services from the session and the settings.
#include "platform/base/Messages.h"

#include <memory>

class CQuoteFactoryWnd;
struct QuoteHubServices;

// The registry key whose AdminPort, Level1Port and LookupPort values give the
// feed client's ports.
inline constexpr const char* kFeedStartupKey = "Software\\DTN\\IQFeed\\Startup";

// The hub's services over theApp and g_config.
QuoteHubServices MakeQuoteHubServices();

// Makes the hub as the main window's hidden companion (end-of-day mode: no
// source; else the feed when [Settings] "QS DTN" says so, else server
// polling) and keeps it in theApp. Returns the hub.
CQuoteFactoryWnd* StartQuoteHub();
CQuoteFactoryWnd* StartQuoteHub(QuoteHubServices services);

// The hub announced itself (WM_FEED_READY): its handle becomes the one every
// window sends to, and server polling starts where that is the mode.
void QuoteHubReady(pv::HWND hub);

// The main window closes: delivery ends and the hub goes.
void StopQuoteHub();
