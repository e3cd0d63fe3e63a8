/*
 * Ties one DDE quote client to the running program. The client lives in a slot that is created on
 * first use, and the functions here reach it through that slot. Connecting and reconnecting pass
 * it on together with a set of callbacks that lead to the configuration, the application's flags,
 * the message box and the frame's hooks. Disconnecting, or replacing the client, also clears the
 * application's quotes-on flag.
 */
#include "shell/AppDde.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"

DDE_FRAME_HOOKS g_ddeFrame;

namespace {
// Hands out the pointer itself, not the client, so that SetDdeTransport can put another client in.
// A reference taken from DdeClient() dangles after such a change and should not be kept.
std::unique_ptr<CDdeQuoteClient>& DdeClientSlot() {
    static std::unique_ptr<CDdeQuoteClient> client = std::make_unique<CDdeQuoteClient>();
    return client;
}
} // namespace

CDdeQuoteClient& DdeClient() { return *DdeClientSlot(); }

void SetDdeTransport(std::unique_ptr<IDdeTransport> transport) {
    // The old client closes its conversations before the assignment below destroys it; the new one
    // starts unconnected, which the cleared flag reflects.
    DdeClientSlot()->Disconnect();
    theApp.m_ddeQuotesOn = 0;
    DdeClientSlot() = std::make_unique<CDdeQuoteClient>(std::move(transport));
}

DDE_APP_SERVICES MakeDdeServices() {
    DDE_APP_SERVICES s;
    s.getInt = [](const std::string& section, const std::string& key, int value) {
        return g_config.GetProfileInt(section, key, value);
    };
    s.writeInt = [](const std::string& section, const std::string& key, int value) {
        return g_config.WriteProfileInt(section, key, value);
    };
    s.loadProfile = [](DDE_PROFILE* p, const std::string& section) { g_config.LoadDdeSettings(p, section); };
    s.saveProfile = [](const DDE_PROFILE* p, const std::string& section) { return g_config.SaveDdeSettings(p, section); };
    s.loadDdeSymbols = [] { g_config.LoadDdeSymbols(); };
    s.setRefreshTimer = [](int seconds) {
        // The hook is tested when the timer is set, not when the services are made, so the frame
        // may fill or empty it in between.
        if (g_ddeFrame.setRefreshTimer) g_ddeFrame.setRefreshTimer(seconds);
    };
    s.setChartQuoteActive = [](int on) { theApp.m_ddeChartQuoteActive = on; };
    s.setQuotesOn = [](int on) { theApp.m_ddeQuotesOn = on; };
    s.warn = [](const std::string& text) { pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION); };
    s.refreshProfileAndStatus = [] {
        if (g_ddeFrame.refreshProfileAndStatus) g_ddeFrame.refreshProfileAndStatus();
    };
    return s;
}

// Calls the three-argument overload, not itself.
bool ConnectDdeQuotes(const DDE_PROFILE& profile) { return ConnectDdeQuotes(DdeClient(), profile, MakeDdeServices()); }

void DisconnectDdeQuotes() {
    DdeClient().Disconnect();
    theApp.m_ddeQuotesOn = 0;
}

int RequestDdeQuote(const std::string& symbol, RTQUOTE* quote) { return DdeClient().Request(symbol, quote); }

bool ReconnectDdeQuotes() { return ReconnectDdeAtStartup(DdeClient(), MakeDdeServices()); }
