#pragma once
// The quote hub of a running main frame fed by tools/feedsim in place of the
// feed client program.
#include "shell/QuoteHubStart.h"
#include "quotes/QuoteHub.h"
#include "tests/support/FeedSimProcess.h"
#include "WxTestEnv.h"

#include <string>

namespace uitest {

// Starts the hub on the simulator's ports; true once it announced itself.
inline bool StartHubOn(pv::test::FeedSimProcess& sim) {
    QuoteHubServices services = MakeQuoteHubServices();
    services.feedProgram.clear();  // the simulator stands in for the client program
    services.feedPortSetting = [&sim](const std::string& name) {
        const char* port = name == "AdminPort" ? "admin" : name == "Level1Port" ? "level1" : "lookup";
        return std::to_string(sim.Port(port));
    };
    if (!StartQuoteHub(services)) return false;
    return PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000);
}

} // namespace uitest
