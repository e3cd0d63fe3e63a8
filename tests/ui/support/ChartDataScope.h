#pragma once
// Charts on the stand-in's data for a window test: the program's session
// pointed at the stand-in (marked logged on), its trading calendar, a local
// data object with 1,300 daily bars a view, history from the server and the
// built-in default macro. Everything is put back at the end of the scope.
#include "shell/KestroApp.h"
#include "chart/ChartSettings.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/ServerHistoryScope.h"
#include "tests/support/StandinSessionSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/WxTestEnv.h"

namespace uitest {

struct ChartDataScope {
    explicit ChartDataScope(pv::test::StandinServer& standin)
        : calendar(pv::test::UseStandinSession(theApp.m_server, standin)) {
        g_chartMacro.ResetContents();
    }
    ~ChartDataScope() {
        g_pServerSession = nullptr;
        theApp.m_server.m_loggedOn = 0;
    }
    ChartDataScope(const ChartDataScope&) = delete;
    ChartDataScope& operator=(const ChartDataScope&) = delete;

    bool calendar = false;  // the trading calendar came from the stand-in
    pv::test::ServerHistoryScope history;
};

// A window test's surroundings for the main frame's charts: a scratch
// profile, prompts answered, the stand-in's chart data and the chart
// settings at their defaults.
struct ChartWindowScopes {
    explicit ChartWindowScopes(pv::test::StandinServer& standin) : data(standin) { g_chartSettings = ChartSettings(); }

    ScratchProfile profile;
    PromptScope prompt;
    ChartDataScope data;
};

} // namespace uitest
