#pragma once
// Chart tests against the stand-in: one stand-in for the suite, a logged-on
// session pointing at it, the trading calendar, a local data object that
// takes histories from the server, and default chart settings and macro.
#include "data/KestroLocal.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <memory>

namespace chart_test {

class ChartPeerSuite : public pv::test::StandinSuite {
protected:
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    CKestroServer server;
    std::unique_ptr<CKestroLocal> local;
    CViewBars* savedBars = nullptr;
};

} // namespace chart_test
