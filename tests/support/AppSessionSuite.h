#pragma once
// A stand-in suite whose tests run with the program's own session
// (theApp.m_server) logged on to the stand-in as the demo user; each test
// logs off at its end. Header only: it reaches the application, which the
// stand-in's own library does not link. A suite's SetUp calls this one first
// and stops when it failed; its TearDown calls this one where the session
// should end:
//
//   void SetUp() override {
//       AppSessionSuite::SetUp();
//       if (HasFatalFailure()) return;
//       ...
//   }
#include "shell/KestroApp.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::test {

class AppSessionSuite : public StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        PointSessionAt(theApp.m_server, *standin_);
        std::string message;
        ASSERT_EQ(theApp.m_server.Logon("demo", "demo", &message, 0), 1) << message;
    }
    void TearDown() override { theApp.m_server.Logoff(); }
};

} // namespace pv::test
