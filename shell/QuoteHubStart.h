#pragma once
// Making, announcing and ending the quote hub of the running program: its
// mode from the settings, its services from the session and the settings.
#include "platform/base/Messages.h"

#include <cstddef>
#include <functional>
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

// The main window closes, in this order: the hub is shut down
// (WM_QF_SHUTDOWN: nothing more is posted, the feed unwatches everything,
// the server quote list is given back); `releaseClients` has every window
// end its subscriptions and forget the hub's records (the hub asks the feed
// and the server nothing more for that); then the hub goes, and its records
// with it. Returns the number of symbols the hub still watched when it went:
// 0 when every window let go. Any other number is written to the log, since
// a window that kept one of those records would read freed memory.
std::size_t StopQuoteHub(const std::function<void()>& releaseClients = {});
