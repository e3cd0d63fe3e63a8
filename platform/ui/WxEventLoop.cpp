/*
 * Runs the message layer's work from the toolkit's loop: posts, the timer and Run lead to Pump,
 * which does what is due, passes on a quit and arranges the next pump from the returned delay (0
 * at once, above 0 by timer, below 0 none).
 */
#include "platform/ui/WxEventLoop.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <chrono>

namespace pv::ui {

WxEventLoop::WxEventLoop() {
    m_timer.SetOwner(this);
    Bind(wxEVT_TIMER, &WxEventLoop::OnTimer, this);
    // Called from any thread: only queue a call on the toolkit's thread.
    SetWakeHandler([this] { Schedule(); });
    MakeCurrent();
    Schedule();
}

WxEventLoop::~WxEventLoop() {
    Detach();
    m_timer.Stop();
}

pv::Millis WxEventLoop::Now() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WxEventLoop::Schedule() {
    if (!m_scheduled.exchange(true))
        CallAfter([this] { Pump(); });
}

void WxEventLoop::OnTimer(wxTimerEvent&) { Pump(); }

void WxEventLoop::Pump() {
    // Cleared before the work, so that a post coming in while ProcessDueWork runs can queue
    // another pump.
    m_scheduled = false;
    const pv::Millis delay = ProcessDueWork();
    int code = 0;
    if (TakeQuit(code)) {
        m_quitCode = code;
        if (!m_running.empty())
            m_running.back()->Exit(code);
        else if (wxTheApp)
            wxTheApp->ExitMainLoop();
    }
    if (delay == 0)
        Schedule();
    else if (delay > 0)
        m_timer.StartOnce(static_cast<int>(std::min<pv::Millis>(delay, 1 << 30)));
    else
        m_timer.Stop();
}

int WxEventLoop::Run() {
    wxGUIEventLoop loop;
    m_running.push_back(&loop);
    Schedule();
    loop.Run();
    m_running.pop_back();
    return m_quitCode;
}

} // namespace pv::ui
