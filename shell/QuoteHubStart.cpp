// The running program's quote hub.
#include "shell/QuoteHubStart.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/base/Prompt.h"
#include "platform/base/Paths.h"
#include "platform/base/UserRegistry.h"
#include "quotes/QuoteHub.h"
#include "server/ResultSet.h"
#include "server/ServerWait.h"

#include <algorithm>
#include <cstdio>
#include <functional>

// The callbacks read theApp and g_config each time they run, so a setting changed later is seen at
// the next call. feedProgram and feedProduct differ: they are read once here and keep that value
// for the life of the services.
QuoteHubServices MakeQuoteHubServices() {
    QuoteHubServices s;
    s.query = [](const std::string& call) {
        std::string text = call;
        return std::unique_ptr<CResultSet>(theApp.m_server.Query(text, kServerData));
    };
    // An empty host text gives false without asking AwaitsAnswerAfterCancel, so that call gets a
    // URL host only when a data host is set.
    s.serverHeld = [] {
        const CKestroServer& server = theApp.m_server;
        const std::string host = server.HostForKind(kServerData, nullptr, nullptr);
        return !host.empty() && AwaitsAnswerAfterCancel(server, HostOfUrl(CKestroServer::HostUrl(host)));
    };
    s.alarmsEnabled = [] { return g_config.m_alarmsEnabled != 0; };
    s.isAlarmEnabled = [](int id) { return g_config.IsAlarmEnabled(id) != 0; };
    s.loadAlarmNotify = [](const CResultSet& rs) { g_config.LoadAlarmNotify(&rs); };
    s.workstationId = [] { return static_cast<int>(theApp.m_server.m_workstationId); };
    s.tradeDates = [] {
        // The copy is sorted, so the order of theApp's own list stays as it is for its other
        // readers.
        std::vector<std::uint32_t> dates = theApp.m_tradeDates;
        std::sort(dates.begin(), dates.end(), std::greater<>());  // newest first
        return dates;
    };
    s.feedSymbol = [](const std::string& symbol) { return g_config.GetFeedSymbol(symbol); };
    s.showMessage = [](const std::string& text) { pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION); };
    s.logLine = [](const std::string& text) {
        std::fprintf(stderr, "palvenor: %s\n", text.c_str());
        if (theApp.m_server.m_msgLog.IsEnabled()) theApp.m_server.m_msgLog.AddMessage(text);
    };
    // The value is tried as a string first and then as a number, so a port stored as the number
    // 9100 comes back as the text "9100". With neither present the result is empty, and longer
    // text is cut to 255 characters.
    s.feedPortSetting = [](const std::string& name) {
        std::string text;
        pv::UserRegistry registry(pv::UserRegistryPath());
        if (!registry.GetString(kFeedStartupKey, name, text)) {
            int number = 0;
            if (registry.GetInt(kFeedStartupKey, name, number)) text = std::to_string(number);
        }
        return text.size() > 255 ? text.substr(0, 255) : text;
    };
    // The feed client program and its product id are settings; the client
    // reads its login from its own settings, so none goes on its command line.
    s.feedProgram = g_config.GetProfileString("Settings", "Feed Client Program", "IQConnect.exe");
    s.feedProduct = g_config.GetProfileString("Settings", "Feed Client Product", "PALVENOR_DESKTOP");
    return s;
}

CQuoteFactoryWnd* StartQuoteHub() { return StartQuoteHub(MakeQuoteHubServices()); }

CQuoteFactoryWnd* StartQuoteHub(QuoteHubServices services) {
    auto hub = std::make_unique<CQuoteFactoryWnd>(std::move(services));
    // Mode, owner and interval are set before Create, so the window finds them in place when it
    // comes up.
    if (g_config.m_endOfDayMode)
        hub->m_serverPolling = 0;
    else
        hub->m_feedMode = g_config.m_qsDtn ? 1 : 0;
    hub->m_ownerFrame = theApp.m_pMainWnd;
    // The seconds between two polls of the data server.
    hub->m_pollInterval = std::clamp(g_config.GetProfileInt("Settings", "Quote Poll Seconds", 60), 1, 3600);
    // The interval was held to 1-3600 above: a setting of 0 gives 1 and 7200 gives 3600.
    hub->Create();
    theApp.m_hQuoteHubWnd = hub->GetSafeHwnd();
    // Moving the unique_ptr does not move the hub itself, so the handle taken above stays right.
    // The returned pointer is borrowed: theApp owns the hub until StopQuoteHub resets it.
    theApp.m_quoteFactory = std::move(hub);
    return theApp.m_quoteFactory.get();
}

void QuoteHubReady(pv::HWND hub) {
    g_hQuoteFactory = hub;
    // Polling starts only when the announcing window is the hub theApp holds; for another handle
    // just the global is set.
    if (theApp.m_quoteFactory && theApp.m_quoteFactory->GetSafeHwnd() == hub)
        theApp.m_quoteFactory->StartServerPolling();
}

std::size_t StopQuoteHub(const std::function<void()>& releaseClients) {
    // Without a hub, as on a second call, releaseClients is not run either.
    if (!theApp.m_quoteFactory) return 0;
    pv::SendMessage(theApp.m_quoteFactory->GetSafeHwnd(), WM_QF_SHUTDOWN, 0, 0);
    // The windows still reach the hub through its handle while they let go.
    if (releaseClients) releaseClients();
    const std::size_t left = theApp.m_quoteFactory->WatchedCount();
    if (left > 0)
        std::fprintf(stderr, "palvenor: the quote hub stopped while windows still watched %zu symbol(s)\n",
                     left);
    // The count was taken while the hub still existed, and both handles are cleared before the
    // reset, so neither names a destroyed window.
    g_hQuoteFactory = nullptr;
    theApp.m_hQuoteHubWnd = nullptr;
    theApp.m_quoteFactory.reset();
    return left;
}
