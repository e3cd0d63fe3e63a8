#include "tests/chart/support/ChartPeerSuite.h"

#include "chart/ChartSettings.h"
#include "tests/chart/support/ChartFixture.h"

namespace chart_test {

void ChartPeerSuite::SetUp() {
    StandinSessionSuite::SetUp();
    if (HasFatalFailure()) return;
    history.emplace();
    UseStandinChartSettings();
    // Calls made during setup must not count as the test's own.
    standin_->ClearLog();
}

void ChartPeerSuite::TearDown() {
    history.reset();
    StandinSessionSuite::TearDown();
    g_chartSettings = ChartSettings();
}

} // namespace chart_test
