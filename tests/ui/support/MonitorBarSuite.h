#pragma once
// A stand-in suite whose tests run the main frame's quote monitor bar on
// live quotes: the feed simulator (60 ticks a second), the program's session
// logged on to the stand-in, and a scratch profile. Open builds the main
// frame with the bar shown and the quote hub up on the simulator; Close
// closes the frame. Header only, like the other suites; a suite's TearDown
// calls Close and ends the rest itself.
#include "app/ui/MainFrame.h"
#include "app/ui/MonitorBar.h"
#include "lists/ISList.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "shell/KestroApp.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/FeedHub.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>

namespace uitest {

class MonitorBarSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        loop.MakeCurrent();
        KeysFollowPointer();
        ASSERT_TRUE(sim.Start()) << sim.Error();
        LogOnToStandin(*standin_);
        CISList::SetServer(&theApp.m_server);
    }
    // The main frame with the bar; the quote hub comes up at once unless
    // `hub` is false.
    bool Open(bool hub = true) {
        frame = new CMainFrame;
        if (!frame->LoadFrame()) return false;
        frame->ShowPlaced();
        Pump();
        theApp.m_pMainWnd = frame->GetSafeHwnd();
        if (!frame->Docks().IsBarVisible(ids::kBarQuoteMonitors)) frame->Router().Execute(ids::kViewQuoteMonitors);
        Pump();
        bar = GetMonitorBar(*frame);
        return bar && (!hub || StartHubOn(sim));
    }
    void Close() {
        if (!frame) return;
        frame->Close(true);
        Pump();
        frame = nullptr;
        bar = nullptr;
        theApp.m_pMainWnd = nullptr;
    }

    ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    pv::test::FeedSimProcess sim{{"--rate", "60"}};
    CMainFrame* frame = nullptr;
    CMonitorBar* bar = nullptr;
};

} // namespace uitest
