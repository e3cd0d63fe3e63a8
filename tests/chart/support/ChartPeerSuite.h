#pragma once
// Chart tests against the stand-in: one stand-in for the suite, a logged-on
// session pointing at it, the trading calendar, a local data object that
// takes histories from the server, and default chart settings and macro.
#include "tests/support/ServerHistoryScope.h"
#include "tests/support/StandinSessionSuite.h"

#include <optional>

namespace chart_test {

class ChartPeerSuite : public pv::test::StandinSessionSuite {
protected:
    void SetUp() override;
    void TearDown() override;

    std::optional<pv::test::ServerHistoryScope> history;
};

} // namespace chart_test
