#pragma once
// A session logged on to the suite's stand-in as the demo user, with the
// stand-in's request log cleared, for the peer tests of the cores.
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <string>

class LoggedOnPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        pv::test::PointSessionAt(server, *standin_);
        std::string message;
        ASSERT_EQ(server.Logon("demo", "demo", &message, 0), 1) << message;
        standin_->ClearLog();
    }
    CKestroServer server;
};
