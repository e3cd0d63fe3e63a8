#pragma once
// The chart window suite (chartwnd_gui::ChartGuiSuite) with the program's
// session logged on to the stand-in and the main frame loaded and shown:
// `frame`, and `alive` while it lives. At a test's end the frame closes (the
// active list taken as unchanged, so nothing asks), the active list and its
// history are emptied and the session logs off. Header only. A suite that
// puts back more of its own between the frame's close and the session's end
// calls the two halves:
//
//   void TearDown() override {
//       CloseFrame();
//       ...
//       EndSession();
//   }
#include "shell/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "lists/ISList.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <wx/weakref.h>

namespace uitest {

class ChartFrameSuite : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        LogOnToStandin(*standin_);
        ShowFrame();
    }
    void TearDown() override {
        CloseFrame();
        EndSession();
    }
    void ShowFrame() {
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->ShowPlaced();
        Pump();
        alive = frame;
    }
    void CloseFrame() {
        if (alive) {
            theApp.m_activeList.m_modified = false;
            frame->Close(true);
            PumpUntil([this] { return !alive; });
        }
        theApp.m_activeList = CISList();
        theApp.m_listHistory.DeleteAll();
    }
    void EndSession() {
        theApp.m_server.Logoff();
        ChartGuiSuite::TearDown();
    }

    CMainFrame* frame = nullptr;
    wxWeakRef<CMainFrame> alive;
};

} // namespace uitest
