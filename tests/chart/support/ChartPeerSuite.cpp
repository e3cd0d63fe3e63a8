#include "tests/chart/support/ChartPeerSuite.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "series/ChartMacro.h"

namespace chart_test {

void ChartPeerSuite::TearDownTestSuite() {
    StandinSuite::TearDownTestSuite();
    ClearTradingCalendar();
    g_tradeDates.clear();
}

void ChartPeerSuite::SetUp() {
    ASSERT_TRUE(standin_ && standin_->Running());
    pv::test::PointSessionAt(server, *standin_);
    server.m_loggedOn = 1;
    g_pServerSession = &server;
    ASSERT_TRUE(pv::test::LoadCalendarFrom(server));
    local = std::make_unique<CKestroLocal>();
    local->m_viewBars.SetViewBars(3, 0, 1300);
    local->m_viewBars.Recompute();
    g_pLocalData = local.get();
    savedBars = g_pViewBars;
    g_pViewBars = &local->m_viewBars;
    g_config.m_historyFromServer = 1;
    g_chartDataSettings = ChartDataSettings();
    g_chartDataSettings.rsSymbol = "$OLV";
    g_chartSettings = ChartSettings();
    g_chartSettings.rsSymbol = "$OLV";
    g_chartMacro.ResetContents();
    standin_->ClearLog();
}

void ChartPeerSuite::TearDown() {
    g_pLocalData = nullptr;
    g_pViewBars = savedBars;
    local.reset();
    g_pServerSession = nullptr;
    g_config.m_historyFromServer = 0;
    g_chartSettings = ChartSettings();
}

} // namespace chart_test
