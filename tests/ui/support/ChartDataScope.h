#pragma once
// Charts on the stand-in's data for a window test: the program's session
// pointed at the stand-in (marked logged on), its trading calendar, a local
// data object with 1,300 daily bars a view, and history from the server.
// Everything is put back at the end of the scope.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <memory>

namespace uitest {

struct ChartDataScope {
    explicit ChartDataScope(pv::test::StandinServer& standin) {
        pv::test::PointSessionAt(theApp.m_server, standin);
        theApp.m_server.m_loggedOn = 1;
        g_pServerSession = &theApp.m_server;
        calendar = pv::test::LoadCalendarFrom(theApp.m_server);
        local->m_viewBars.SetViewBars(3, 0, 1300);
        local->m_viewBars.Recompute();
        g_pLocalData = local.get();
        savedBars = g_pViewBars;
        g_pViewBars = &local->m_viewBars;
        g_config.m_historyFromServer = 1;
        g_chartMacro.ResetContents();
    }
    ~ChartDataScope() {
        g_config.m_historyFromServer = 0;
        g_pLocalData = nullptr;
        g_pViewBars = savedBars;
        g_pServerSession = nullptr;
        theApp.m_server.m_loggedOn = 0;
    }
    ChartDataScope(const ChartDataScope&) = delete;
    ChartDataScope& operator=(const ChartDataScope&) = delete;

    bool calendar = false;  // the trading calendar came from the stand-in
    std::unique_ptr<CKestroLocal> local = std::make_unique<CKestroLocal>();
    CViewBars* savedBars = nullptr;
};

} // namespace uitest
