#pragma once
// The application's DDE quote client: one per program, with the services
// that connecting it asks of the main frame (the refresh timer, the status
// bar and the stock profile), which the frame fills while it exists.
#include "shell/DdeQuotes.h"

#include <functional>
#include <memory>
#include <string>

// The client (its transport: shell/DdeQuotes.h).
CDdeQuoteClient& DdeClient();
// A client over another transport takes the place of the program's (the old
// one disconnected first): tests give one that answers.
void SetDdeTransport(std::unique_ptr<IDdeTransport> transport);

struct DDE_FRAME_HOOKS {
    std::function<void(int seconds)> setRefreshTimer;
    std::function<void()> refreshProfileAndStatus;
};
extern DDE_FRAME_HOOKS g_ddeFrame;

// Connects the profile; on success loads the DDE symbols, starts the frame's
// refresh timer and sets the chart-quote switch.
bool ConnectDdeQuotes(const DDE_PROFILE& profile);
// Closes the conversations and the instance (the hub's announcement, the
// exit, before each connect).
void DisconnectDdeQuotes();
// A symbol's last, high, low and volume from the provider; 1 when it answered.
int RequestDdeQuote(const std::string& symbol, RTQUOTE* quote);
// Start-up: reconnects when [DDE Settings] "Connected" says so.
bool ReconnectDdeQuotes();
// What the DDE steps ask of the program.
DDE_APP_SERVICES MakeDdeServices();
