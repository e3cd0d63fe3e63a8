#pragma once
// The message layer's event loop driven by the toolkit's loop: posted
// messages and window timers of platform/base run on the toolkit's thread
// between its own events; a post from another thread wakes the toolkit's
// loop at once.
#include "platform/base/EventLoop.h"

#include <wx/event.h>
#include <wx/timer.h>

#include <atomic>
#include <vector>

class wxGUIEventLoop;

namespace pv::ui {

class WxEventLoop final : public pv::EventLoop, public wxEvtHandler {
public:
    // Made on the toolkit's thread once the application object exists; it
    // becomes that thread's current loop.
    WxEventLoop();
    ~WxEventLoop() override;

    pv::Millis Now() const override;
    // Runs a nested toolkit loop until Quit (modal work that must wait).
    int Run() override;

    // Runs what is due now (also called by the toolkit's idle time).
    void Pump();

private:
    void Schedule();
    void OnTimer(wxTimerEvent&);

    wxTimer m_timer;
    std::atomic<bool> m_scheduled{false};
    std::vector<wxGUIEventLoop*> m_running;
    int m_quitCode = 0;
};

} // namespace pv::ui
