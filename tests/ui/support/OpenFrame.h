#pragma once
// A main frame made, laid out and shown as start-up does; closed (which saves
// the layout) and gone at the end of the test.
#include "WxTestEnv.h"

#include "app/ui/MainFrame.h"

namespace uitest {

struct OpenFrame {
    CMainFrame* frame = new CMainFrame;
    bool ok = false;
    OpenFrame() {
        ok = frame->LoadFrame();
        if (ok) {
            frame->ShowPlaced();
            Pump();
        }
    }
    ~OpenFrame() {
        frame->Close(true);
        Pump();
    }
    OpenFrame(const OpenFrame&) = delete;
    OpenFrame& operator=(const OpenFrame&) = delete;
    CMainFrame* operator->() { return frame; }
};

} // namespace uitest
