#pragma once
// A test suite whose tests share one stand-in server, started once for the
// suite, and the session settings that point at it.
//
//   class MyPeer : public pv::test::StandinSuite {
//       void SetUp() override { PointSessionAt(server, *standin_); }
//       CKestroServer server;
//   };
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>

class CKestroServer;

namespace pv::test {

// Points every server kind of `server` at the stand-in and gives it the demo
// user's credentials (it is not logged on by this).
void PointSessionAt(CKestroServer& server, const StandinServer& standin);

// The start-up steps that build the trading calendar from the server's dates
// and holidays. False when either call brought no reply.
bool LoadCalendarFrom(CKestroServer& server);

class StandinSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static StandinServer* standin_;
};

} // namespace pv::test
