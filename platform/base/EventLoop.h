#pragma once
// Event loops: a queue of posted work and a set of window timers (the core,
// in the base class) and a way of waiting for them (the implementations).
//
// - FakeEventLoop: a fake clock for tests. Nothing happens until the test
//   pumps: RunPending() runs what is queued, AdvanceTime() moves the clock and
//   fires each due timer at its own time, in time order.
// - RealEventLoop: a monotonic clock and a condition variable, headless.
//
// Hook for a toolkit's own loop (the window layer drives the same core from
// its loop instead of calling Run): derive from EventLoop, give Now() a
// monotonic clock, and
//   1. install a wake handler with SetWakeHandler(); it is called from any
//      thread whenever work is posted, a timer becomes the earliest, or Quit
//      is asked. It must only schedule a call on the toolkit's thread (for
//      example an idle wake-up); it must not call back into the loop.
//   2. on the toolkit's thread, after a wake and when a one-shot toolkit timer
//      set to the delay ProcessDueWork() last returned expires, call
//      ProcessDueWork(): it runs what is due and returns the delay in ms until
//      the next timer (0 = more work is queued already, -1 = no timer).
#include "platform/base/Messages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace pv {

using Millis = std::int64_t;

namespace detail {
// The waiting strategy of the headless loops: sleep until woken or a delay
// has passed. Wake() may come from any thread before or during Wait().
class Waiter {
public:
    void Wake();
    // delayMs < 0: no deadline; 0: do not sleep (but take a pending wake).
    void Wait(Millis delayMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
};
} // namespace detail

class EventLoop {
public:
    virtual ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // The loop's clock in milliseconds (monotonic; only differences matter).
    virtual Millis Now() const = 0;

    // Any thread: queues `task` to run on the thread that pumps the loop,
    // after everything queued before it.
    void Post(std::function<void()> task);

    // Runs until Quit is asked and returns its code.
    virtual int Run() = 0;
    // Any thread: makes the innermost Run return `code` once the work in hand
    // is done.
    void Quit(int code = 0);

    // See the toolkit hook above.
    Millis ProcessDueWork();
    void SetWakeHandler(std::function<void()> wake);

    // True when posted work is waiting (timers not counted).
    bool HasPostedWork() const;
    // The clock value at which the next timer is due, or -1 when none runs.
    Millis NextTimerDue() const;

    // The loop that new targets of the calling thread join: the last one made
    // current on this thread, else the first loop constructed on it.
    static EventLoop* Current();
    void MakeCurrent();

    // Window timers; used through pv::SetTimer and pv::KillTimer.
    bool SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
    bool KillTimer(HWND hwnd, UINT_PTR id);

    // Internal to the message layer: queue work tagged with a window (dropped
    // with it), and drop a window's queued work and timers.
    void PostFor(HWND hwnd, std::function<void()> task);
    void DropFor(HWND hwnd);

protected:
    EventLoop();
    // Every final class calls this first in its destructor: it detaches the
    // loop from its targets and stops wake-ups, so no other thread reaches a
    // half-destroyed loop.
    void Detach();
    // Takes the quit request, if any.
    bool TakeQuit(int& code);

    class ScopedCurrent {
    public:
        explicit ScopedCurrent(EventLoop* loop);
        ~ScopedCurrent();

    private:
        EventLoop* m_previous;
    };

private:
    struct Item {
        HWND tag = nullptr;
        std::function<void()> task;
    };
    struct Timer {
        UINT interval = 0;
        Millis due = 0;
        std::uint64_t seq = 0;
    };
    using TimerKey = std::pair<HWND, UINT_PTR>;

    void WakeLocked();
    // The earliest timer due at or before `now`, rescheduled; false when none.
    bool TakeDueTimer(Millis now, TimerKey& key);

    mutable std::mutex m_mutex;
    std::deque<Item> m_items;
    std::map<TimerKey, Timer> m_timers;
    std::uint64_t m_nextSeq = 0;
    std::function<void()> m_wake;
    bool m_detached = false;
    bool m_quit = false;
    int m_quitCode = 0;
};

class FakeEventLoop final : public EventLoop {
public:
    FakeEventLoop();
    ~FakeEventLoop() override;

    Millis Now() const override;
    // Runs everything queued, and whatever that queues, and the timers due at
    // the current time, without moving the clock.
    void RunPending();
    // Moves the clock forward by `ms`, stopping at each timer's due time to
    // fire it (queued work runs before the next timer).
    void AdvanceTime(Millis ms);
    // Pumps until Quit; when idle, jumps the clock to the next timer, or,
    // without timers, waits for another thread to post.
    int Run() override;

private:
    std::atomic<Millis> m_now{0};
    detail::Waiter m_waiter;
};

class RealEventLoop final : public EventLoop {
public:
    RealEventLoop();
    ~RealEventLoop() override;

    Millis Now() const override;
    int Run() override;

private:
    detail::Waiter m_waiter;
};

} // namespace pv
