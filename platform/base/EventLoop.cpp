/*
 * Runs posted tasks and window timers on the thread that pumps the loop. Any thread may queue work
 * under m_mutex, which also calls the wake handler; ProcessDueWork then runs the tasks, delivers
 * due timers as WM_TIMER messages and returns how long to wait: 0 for not at all, -1 for no limit.
 * The real loop sleeps for that time, while the fake one moves its own clock forward. Tasks and
 * timer messages run without the lock held, so they may call back into the loop.
 */
#include "platform/base/EventLoop.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace pv {
namespace {
// One per thread: the first loop built on a thread claims it, and ScopedCurrent swaps it for the
// length of a pass.
thread_local EventLoop* t_current = nullptr;
} // namespace

// ---- waiting ----

void detail::Waiter::Wake() {
    {
        // The flag is set under the mutex, so a wake that comes before Wait is remembered and not
        // lost.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

void detail::Waiter::Wait(Millis delayMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (delayMs < 0)
        m_cv.wait(lock, [this] { return m_woken; });
    else if (delayMs > 0)
        m_cv.wait_for(lock, std::chrono::milliseconds(delayMs), [this] { return m_woken; });
    // Several wakes merge into one, so the caller must look through all its work after each
    // return. A delay of 0 only clears the flag.
    m_woken = false;
}

// ---- the core ----

EventLoop::EventLoop() {
    if (t_current == nullptr) t_current = this;
}

EventLoop::~EventLoop() {
    Detach();
    if (t_current == this) t_current = nullptr;
}

EventLoop* EventLoop::Current() { return t_current; }

void EventLoop::MakeCurrent() { t_current = this; }

EventLoop::ScopedCurrent::ScopedCurrent(EventLoop* loop) : m_previous(t_current) { t_current = loop; }

EventLoop::ScopedCurrent::~ScopedCurrent() { t_current = m_previous; }

void EventLoop::Detach() {
    // Runs twice for the loops below, first from their destructor and then from the base one;
    // m_detached makes the second pass stop early.
    detail::DetachLoop(this);
    std::deque<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_detached) return;
        m_detached = true;
        // The handler may use members of a derived class that are about to be destroyed, so it
        // must go before they do.
        m_wake = nullptr;
        dropped.swap(m_items);
        m_timers.clear();
    }
    // `dropped` goes here, outside the lock: waiting senders get 0.
}

// The caller holds m_mutex, which is not recursive, so a wake handler must not call back into the
// loop.
void EventLoop::WakeLocked() {
    if (m_wake) m_wake();
}

void EventLoop::SetWakeHandler(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_detached) return;
    m_wake = std::move(wake);
}

void EventLoop::Post(std::function<void()> task) { PostFor(nullptr, std::move(task)); }

void EventLoop::PostFor(HWND hwnd, std::function<void()> task) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_detached) return;
    m_items.push_back(Item{hwnd, std::move(task)});
    WakeLocked();
}

void EventLoop::DropFor(HWND hwnd) {
    // Declared outside the locked block so the tasks are destroyed after the mutex is released;
    // their destructors may run code that needs the loop.
    std::vector<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_items.begin(); it != m_items.end();) {
            if (it->tag == hwnd) {
                dropped.push_back(std::move(*it));
                it = m_items.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = m_timers.begin(); it != m_timers.end();) {
            if (it->first.first == hwnd)
                it = m_timers.erase(it);
            else
                ++it;
        }
    }
}

void EventLoop::Quit(int code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
    m_quitCode = code;
    WakeLocked();
}

bool EventLoop::TakeQuit(int& code) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_quit) return false;
    // Clears the request so that the loop can be run again after it returns.
    m_quit = false;
    code = m_quitCode;
    return true;
}

bool EventLoop::SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_detached) return false;
    // Setting an existing timer again replaces its interval and restarts its countdown instead of
    // adding a second one.
    Timer& timer = m_timers[TimerKey(hwnd, id)];
    timer.interval = std::max(elapseMs, kMinTimerInterval);
    timer.due = Now() + timer.interval;
    timer.seq = m_nextSeq++;
    WakeLocked();
    return true;
}

bool EventLoop::KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timers.erase(TimerKey(hwnd, id)) > 0;
}

bool EventLoop::HasPostedWork() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return !m_items.empty();
}

Millis EventLoop::NextTimerDue() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    Millis next = -1;
    for (const auto& [key, timer] : m_timers)
        if (next < 0 || timer.due < next) next = timer.due;
    return next;
}

bool EventLoop::TakeDueTimer(Millis now, TimerKey& key) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto best = m_timers.end();
    for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
        if (it->second.due > now) continue;
        // The earliest due time wins, and on a tie the timer armed first. At now = 120 a timer due
        // at 90 goes before one due at 100.
        if (best == m_timers.end() || it->second.due < best->second.due ||
            (it->second.due == best->second.due && it->second.seq < best->second.seq))
            best = it;
    }
    if (best == m_timers.end()) return false;
    key = best->first;
    // The next tick counts from now: a late timer does not fire in bursts.
    best->second.due = now + best->second.interval;
    best->second.seq = m_nextSeq++;
    return true;
}

Millis EventLoop::ProcessDueWork() {
    ScopedCurrent current(this);
    // What was queued when the pass began; what that queues waits for the
    // next pass, so timers are not starved by work that re-posts itself.
    std::size_t count;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        count = m_items.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Item item;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A task may have dropped queued items, detached the loop or run a nested pass, so
            // fewer than count may be left.
            if (m_items.empty()) break;
            item = std::move(m_items.front());
            m_items.pop_front();
        }
        item.task();
    }
    // Read once for the whole pass: a timer that fires is set to now plus its interval, so it is
    // not due again in this pass and the loop below ends.
    const Millis now = Now();
    TimerKey key;
    while (TakeDueTimer(now, key)) detail::DeliverMessage(key.first, WM_TIMER, key.second, 0);

    if (HasPostedWork()) return 0;
    const Millis next = NextTimerDue();
    if (next < 0) return -1;
    // Reads the clock again because the handlers took time; a timer that came due meanwhile gives
    // 0, not a negative value that would mean waiting forever.
    return std::max<Millis>(0, next - Now());
}

// ---- the fake loop ----

FakeEventLoop::FakeEventLoop() {
    SetWakeHandler([this] { m_waiter.Wake(); });
}

// Must detach here, while m_waiter still exists, because the wake handler uses it; the base
// destructor would be too late.
FakeEventLoop::~FakeEventLoop() { Detach(); }

Millis FakeEventLoop::Now() const { return m_now; }

void FakeEventLoop::RunPending() {
    // Goes on until nothing is due, so a task that always posts itself again keeps this from
    // returning.
    while (ProcessDueWork() == 0) {
    }
}

void FakeEventLoop::AdvanceTime(Millis ms) {
    const Millis target = m_now.load() + std::max<Millis>(0, ms);
    RunPending();
    for (;;) {
        const Millis next = NextTimerDue();
        if (next < 0 || next > target) break;
        // Steps from one due time to the next so each timer sees its own time: advancing 250 ms
        // from 0 with a 100 ms timer fires at 100 and 200, then ends at 250.
        m_now = std::max(m_now.load(), next);
        RunPending();
    }
    m_now = target;
    RunPending();
}

int FakeEventLoop::Run() {
    ScopedCurrent current(this);
    for (;;) {
        RunPending();
        int code = 0;
        if (TakeQuit(code)) return code;
        const Millis next = NextTimerDue();
        if (next >= 0) {
            // Jumps straight to the next timer instead of sleeping; the thread blocks below only
            // when no timer is set.
            m_now = std::max(m_now.load(), next);
            continue;
        }
        m_waiter.Wait(-1);
    }
}

// ---- the real loop ----

RealEventLoop::RealEventLoop() {
    SetWakeHandler([this] { m_waiter.Wake(); });
}

RealEventLoop::~RealEventLoop() { Detach(); }

Millis RealEventLoop::Now() const {
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so timers keep their
    // intervals.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int RealEventLoop::Run() {
    ScopedCurrent current(this);
    for (;;) {
        const Millis delay = ProcessDueWork();
        int code = 0;
        // Checked after the pass, so tasks queued before Quit still run. A Post that arrives
        // between the pass and the wait sets the waiter's flag, and Wait returns at once.
        if (TakeQuit(code)) return code;
        m_waiter.Wait(delay);
    }
}

} // namespace pv
