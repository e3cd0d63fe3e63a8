#pragma once
// A stand-in suite whose tests run in the program's main frame: the
// program's session logged on to the stand-in, a scratch profile, a prompt
// that records what it is shown, and the frame loaded, sized to 1024 x 768
// and shown, with the keyboard following the pointer. At a test's end the
// frame closes, the active list is let go and the session logs off.
// Header only, like the other suites. A suite that ends more of its own
// between the frame's close and the session's end calls the two halves:
//
//   void TearDown() override {
//       CloseFrame();
//       ...
//       EndSession();
//   }
#include "app/ui/MainFrame.h"
#include "platform/base/Prompt.h"
#include "platform/ui/WxEventLoop.h"
#include "shell/KestroApp.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>

namespace uitest {

class MainFrameSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        LogOnToStandin(*standin_);
        previous_ = pv::SetPrompt(&prompt_);
        frame_ = new CMainFrame;
        ASSERT_TRUE(frame_->LoadFrame());
        frame_->SetSize(0, 0, 1024, 768);
        frame_->ShowPlaced();
        Pump();
        KeysFollowPointer();
    }
    void TearDown() override {
        CloseFrame();
        EndSession();
    }
    void CloseFrame() {
        if (frame_) frame_->Close(true);
        Pump();
    }
    // Lets the active list go, logs off and puts the prompt back.
    void EndSession() {
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        theApp.m_server.Logoff();
        pv::SetPrompt(previous_);
    }

    pv::ui::WxEventLoop loop_;
    ScratchProfile profile_;
    RecordingPrompt prompt_;
    pv::Prompt* previous_ = nullptr;
    CMainFrame* frame_ = nullptr;
};

} // namespace uitest
