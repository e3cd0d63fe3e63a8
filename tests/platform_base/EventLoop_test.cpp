/*
 * Tests the event loop mainly through FakeEventLoop, whose clock moves only when a test advances
 * it or Run jumps to the next timer. Timers and posted messages reach a MessageTarget through its
 * window handle and arrive in WndProc on the thread that pumps the loop. TimerLog records each
 * arrival with the loop's time, so the tests can compare exact schedules. The last test uses
 * RealEventLoop and real time, so it checks bounds instead of exact ticks.
 */
#include "platform/base/EventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

using namespace pv;

namespace {

// Records (time, timer id) of every tick; optional reactions per id.
class TimerLog : public MessageTarget {
public:
    explicit TimerLog(EventLoop* loop) : MessageTarget(loop), m_loop(loop) {}
    // For WM_TIMER, wParam is the timer id. The tick is logged before any reaction, so a timer
    // that kills itself still shows its last tick.
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM) override {
        if (message == WM_TIMER) {
            ticks.emplace_back(m_loop->Now(), wParam);
            if (wParam == killOnTick) KillTimer(GetSafeHwnd(), wParam);
            if (wParam == postOnTick) PostMessage(GetSafeHwnd(), WM_USER, wParam, 0);
        } else if (message == WM_USER) {
            posted.emplace_back(m_loop->Now(), wParam);
        }
        return 0;
    }
    std::vector<std::pair<Millis, WPARAM>> ticks;
    std::vector<std::pair<Millis, WPARAM>> posted;
    // Zero means no reaction, so the tests give their timers ids from 1 up.
    WPARAM killOnTick = 0;
    WPARAM postOnTick = 0;

private:
    EventLoop* m_loop;
};

using Ticks = std::vector<std::pair<Millis, WPARAM>>;

} // namespace

TEST(FakeEventLoop, PostedTasksRunInOrderOnlyWhenPumped) {
    FakeEventLoop loop;
    std::vector<int> order;
    for (int i = 0; i < 4; ++i) loop.Post([&order, &loop, i] {
            order.push_back(i);
            if (i == 1) loop.Post([&order] { order.push_back(10); }); // queued behind the others
        });
    EXPECT_TRUE(order.empty());
    loop.RunPending();
    // Task 10 is queued while task 1 runs, so it lands behind 2 and 3, but the same RunPending
    // call still runs it.
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 10}));
    EXPECT_EQ(loop.Now(), 0);
}

TEST(FakeEventLoop, TimersFireAtTheirFakeTimesInTimeOrder) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    ASSERT_EQ(SetTimer(log.GetSafeHwnd(), 1, 100), 1u);
    ASSERT_EQ(SetTimer(log.GetSafeHwnd(), 2, 250), 2u);
    loop.AdvanceTime(99);
    EXPECT_TRUE(log.ticks.empty());
    loop.AdvanceTime(1);
    // One large step must still deliver each tick at its own due time, not all of them at 600.
    loop.AdvanceTime(500);
    // At 500 both are due: timer 2 was scheduled (at 250) before timer 1 (at 400).
    EXPECT_EQ(log.ticks, (Ticks{{100, 1}, {200, 1}, {250, 2}, {300, 1}, {400, 1}, {500, 2}, {500, 1}, {600, 1}}));
    EXPECT_EQ(loop.Now(), 600);
}

TEST(FakeEventLoop, TimerChanges) {
    struct Case {
        const char* what;
        UINT interval;
        WPARAM killOnTick;
        bool resetAt150;
        Ticks expected;
    };
    const Case cases[] = {
        {"repeats", 100, 0, false, {{100, 5}, {200, 5}, {300, 5}}},
        {"killed by its own tick", 100, 5, false, {{100, 5}}},
        {"set again restarts with the new interval", 100, 0, true, {{100, 5}, {180, 5}, {210, 5}, {240, 5}, {270, 5}, {300, 5}}},
        {"shortest interval", 0, 0, false, {}}, // checked by count below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeEventLoop loop;
        TimerLog log(&loop);
        log.killOnTick = c.killOnTick;
        SetTimer(log.GetSafeHwnd(), 5, c.interval);
        if (c.resetAt150) {
            loop.AdvanceTime(150);
            SetTimer(log.GetSafeHwnd(), 5, 30);
            loop.AdvanceTime(150);
        } else {
            loop.AdvanceTime(300);
        }
        // An interval of 0 is raised to kMinTimerInterval, so the expected count is derived from
        // that constant instead of a list of times.
        if (c.interval == 0)
            EXPECT_EQ(log.ticks.size(), 300 / kMinTimerInterval);
        else
            EXPECT_EQ(log.ticks, c.expected);
    }
}

TEST(FakeEventLoop, KillTimerStopsIt) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    SetTimer(log.GetSafeHwnd(), 3, 100);
    loop.AdvanceTime(100);
    EXPECT_TRUE(KillTimer(log.GetSafeHwnd(), 3));
    // The second call finds no such timer and says so by returning false.
    EXPECT_FALSE(KillTimer(log.GetSafeHwnd(), 3));
    loop.AdvanceTime(1000);
    EXPECT_EQ(log.ticks, (Ticks{{100, 3}}));
    // -1 means that no timer is set.
    EXPECT_EQ(loop.NextTimerDue(), -1);
}

TEST(FakeEventLoop, WorkPostedByATimerRunsBeforeTheNextTimer) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    log.postOnTick = 1;
    SetTimer(log.GetSafeHwnd(), 1, 100);
    loop.AdvanceTime(250);
    // The posts carry times 100 and 200, so each ran before the clock moved on, although a single
    // call advanced it to 250.
    EXPECT_EQ(log.posted, (Ticks{{100, 1}, {200, 1}}));
}

TEST(FakeEventLoop, PostFromAnotherThreadIsDeliveredOnTheNextPump) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    const HWND hwnd = log.GetSafeHwnd();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([hwnd, t] {
            // The value packs thread and sequence number: thread 2's sixth post is 205, which the
            // check below splits into 2 and 5.
            for (int i = 0; i < 50; ++i) PostMessage(hwnd, WM_USER, static_cast<WPARAM>(t * 100 + i), 0);
        });
    for (auto& thread : threads) thread.join();
    // Posting from another thread only queues the message; WndProc does not run until this thread
    // pumps.
    EXPECT_TRUE(log.posted.empty());
    loop.RunPending();
    ASSERT_EQ(log.posted.size(), 200u);
    // Each thread's posts keep their order.
    std::vector<int> last(4, -1);
    for (const auto& [time, w] : log.posted) {
        const int t = static_cast<int>(w / 100), i = static_cast<int>(w % 100);
        EXPECT_EQ(i, last[t] + 1);
        last[t] = i;
    }
}

TEST(FakeEventLoop, RunJumpsToTimersAndReturnsTheQuitCode) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    SetTimer(log.GetSafeHwnd(), 1, 1000);
    class Quitter : public MessageTarget {
    public:
        Quitter(FakeEventLoop* loop, TimerLog* log) : MessageTarget(loop), m_loop(loop), m_log(log) {}
        LRESULT WndProc(UINT message, WPARAM, LPARAM) override {
            // The log's timer ticks at 1000, 2000 and 3000 before this one fires at 3500, so the
            // quit code is 3 + 40 = 43.
            if (message == WM_TIMER) m_loop->Quit(static_cast<int>(m_log->ticks.size()) + 40);
            return 0;
        }
        FakeEventLoop* m_loop;
        TimerLog* m_log;
    } quitter(&loop, &log);
    SetTimer(quitter.GetSafeHwnd(), 9, 3500);
    EXPECT_EQ(loop.Run(), 43);
    EXPECT_EQ(loop.Now(), 3500);
}

// With no timer set there is no time to jump to, so Run has to block until the worker posts its
// task and must not return early.
TEST(FakeEventLoop, WaitsForAnotherThreadWhenIdle) {
    FakeEventLoop loop;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.Post([&] { loop.Quit(7); });
    });
    EXPECT_EQ(loop.Run(), 7);
    worker.join();
}

// ProcessDueWork returns the milliseconds until the next timer, 0 when more work is already
// queued, or -1 when there is nothing to wait for.
TEST(EventLoop, ProcessDueWorkReportsTheNextDelay) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    EXPECT_EQ(loop.ProcessDueWork(), -1);
    SetTimer(log.GetSafeHwnd(), 1, 300);
    EXPECT_EQ(loop.ProcessDueWork(), 300);
    loop.AdvanceTime(120);
    EXPECT_EQ(loop.ProcessDueWork(), 180);
    // Work queued by work waits for the next pass.
    loop.Post([&] { loop.Post([] {}); });
    // This pass runs only the outer task. The inner one is then queued, so the result is 0 and not
    // the timer's 180.
    EXPECT_EQ(loop.ProcessDueWork(), 0);
    EXPECT_EQ(loop.ProcessDueWork(), 180);
}

TEST(EventLoop, WakeHandlerHearsPostsTimersAndQuit) {
    FakeEventLoop loop;
    TimerLog log(&loop);
    // Atomic because Quit is called on another thread and the handler may run there.
    std::atomic<int> wakes{0};
    loop.SetWakeHandler([&] { ++wakes; });
    loop.Post([] {});
    SetTimer(log.GetSafeHwnd(), 1, 10);
    std::thread([&] { loop.Quit(); }).join();
    // One wake each for the post, the new timer and the quit.
    EXPECT_EQ(wakes.load(), 3);
}

TEST(RealEventLoop, RunsTimersAndWakesForOtherThreads) {
    RealEventLoop loop;
    TimerLog log(&loop);
    SetTimer(log.GetSafeHwnd(), 1, 10);
    const HWND hwnd = log.GetSafeHwnd();
    const Millis start = loop.Now();
    // The message is posted before Quit on the same thread, so Run must deliver it before it
    // returns.
    std::thread worker([&loop, hwnd] {
        PostMessage(hwnd, WM_USER, 99, 0);
        // Quits only after the timer has had time to tick a few times.
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        loop.Quit(3);
    });
    EXPECT_EQ(loop.Run(), 3);
    const Millis elapsed = loop.Now() - start;
    worker.join();
    ASSERT_EQ(log.posted.size(), 1u);
    EXPECT_EQ(log.posted[0].second, 99u);
    // The timer was due before Quit was handled; a late loop does not catch
    // up with a burst of ticks.
    EXPECT_GE(log.ticks.size(), 1u);
    // With 60 ms elapsed, at most 60 / 10 + 1 = 7 ticks are allowed.
    EXPECT_LE(static_cast<Millis>(log.ticks.size()), elapsed / 10 + 1);
}
