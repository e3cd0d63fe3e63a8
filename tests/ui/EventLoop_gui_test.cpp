/*
 * Checks that messages posted or sent from a worker thread, and timer ticks, reach a window's
 * handlers once the main thread pumps the toolkit's loop.
 */
#include "support/WxTestEnv.h"

#include "platform/ui/MessageWindow.h"
#include "platform/ui/WxEventLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(WxEventLoopGui, PostsFromAnotherThreadAndTimersRunOnTheToolkitLoop) {
    pv::ui::WxEventLoop loop;
    pv::ui::MessageWindow window;
    const auto uiThread = std::this_thread::get_id();
    std::atomic<int> posted{0};
    std::atomic<int> timers{0};
    bool onUiThread = true;
    window.On(pv::WM_USER + 5, [&](pv::WPARAM w, pv::LPARAM) {
        // Latches: a single delivery on another thread leaves the flag false for good.
        onUiThread = onUiThread && std::this_thread::get_id() == uiThread;
        posted += static_cast<int>(w);
        return 0;
    });
    window.On(pv::WM_TIMER, [&](pv::WPARAM id, pv::LPARAM) {
        if (id == 7)
            ++timers;
        return 0;
    });
    const pv::HWND hwnd = window.GetSafeHwnd();
    std::thread feed([hwnd] {
        for (int i = 0; i < 10; ++i)
            pv::PostMessage(hwnd, pv::WM_USER + 5, 1, 0);
    });
    // Joining before pumping means all ten posts are made while this thread is blocked; the pump
    // then adds 1 for each, reaching 10.
    feed.join();
    EXPECT_TRUE(uitest::PumpUntil([&] { return posted == 10; }));
    EXPECT_TRUE(onUiThread);

    ASSERT_EQ(pv::SetTimer(hwnd, 7, 20), 7u);
    // One SetTimer call must tick repeatedly, since three ticks are awaited.
    EXPECT_TRUE(uitest::PumpUntil([&] { return timers >= 3; }));
    pv::KillTimer(hwnd, 7);

    // A send from another thread waits for the toolkit's thread to handle it.
    window.On(pv::WM_USER + 6, [](pv::WPARAM w, pv::LPARAM) { return static_cast<pv::LRESULT>(w * 2); });
    std::atomic<pv::LRESULT> answer{0};
    std::thread sender([&] { answer = pv::SendMessage(hwnd, pv::WM_USER + 6, 21, 0); });
    // Pump before joining: the sender returns only after this thread handles 21 and answers 42, so
    // joining first would deadlock.
    EXPECT_TRUE(uitest::PumpUntil([&] { return answer == 42; }));
    sender.join();
}
