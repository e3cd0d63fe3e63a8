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
#include "platform/base/Prompt.h"
#include "tests/support/PromptAnswers.h"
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

// A logged-on suite of the application's services without a main frame: the
// frame's services are the empty ones, message boxes are answered by
// `answers_` (questions get the answer given to the constructor) and the
// active list starts empty. At the end the active list's history and its
// server instance are let go, and a suite's TearDown lets go what it held
// before it calls this one.
class AppServicesSuite : public AppSessionSuite {
protected:
    explicit AppServicesSuite(int questions = pv::IDYES) : answers_(questions) {}
    void SetUp() override {
        AppSessionSuite::SetUp();
        if (HasFatalFailure()) return;
        old_ = pv::SetPrompt(&answers_);
        theApp.m_frame = APP_FRAME_SERVICES();
        theApp.m_activeList = CISList();
    }
    void TearDown() override {
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        theApp.m_frame = APP_FRAME_SERVICES();
        pv::SetPrompt(old_);
        AppSessionSuite::TearDown();
    }
    Answers answers_;
    pv::Prompt* old_ = nullptr;
};

} // namespace pv::test
