#pragma once
// A session of a test's own on the stand-in, made the process's session
// (g_pServerSession) with the trading calendar from the stand-in. Header
// only: it reaches the data layer, which the stand-in's own library does not
// link.
#include "data/KestroBlock.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

namespace pv::test {

// Points `server` at the stand-in, marks it logged on (without a logon call),
// makes it the process's session and loads the trading calendar from it.
// False when the calendar's calls brought no reply.
inline bool UseStandinSession(CKestroServer& server, const StandinServer& standin) {
    PointSessionAt(server, standin);
    server.m_loggedOn = 1;
    g_pServerSession = &server;
    return LoadCalendarFrom(server);
}

// A stand-in suite whose tests run with the session `server` (as above); the
// trading calendar is cleared when the suite ends. A suite's SetUp calls this
// one first and stops when it failed.
class StandinSessionSuite : public StandinSuite {
protected:
    static void TearDownTestSuite() {
        StandinSuite::TearDownTestSuite();
        ClearTradingCalendar();
        g_tradeDates.clear();
    }
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        ASSERT_TRUE(UseStandinSession(server, *standin_));
    }
    void TearDown() override { g_pServerSession = nullptr; }

    CKestroServer server;
};

} // namespace pv::test
