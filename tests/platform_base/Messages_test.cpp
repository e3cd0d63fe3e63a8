/*
 * Checks that messages reach their targets through window handles, at once when sent and through
 * an event loop when posted. Recorder logs what its WndProc receives, and FakeEventLoop lets a
 * test decide when queued messages and timers run. The tests then follow what happens when one
 * side goes away: a destroyed target, a destroyed loop, or no loop at all. One test sends from a
 * second thread and expects the handler to run on the thread that pumps the loop.
 */
#include "platform/base/EventLoop.h"
#include "platform/base/Messages.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace pv;

namespace {

// The numbers other programs and libraries agree on.
static_assert(WM_COPYDATA == 74 && WM_NOTIFY == 78 && WM_COMMAND == 273 && WM_TIMER == 275);
static_assert(WM_USER == 0x0400 && WM_APP == 0x8000);
// The first argument goes into the low 16 bits and the second into the high ones, so 0x1234 and
// 0xBEEF pack to 0xBEEF1234.
static_assert(MAKEWPARAM(0x1234, 0xBEEF) == 0xBEEF1234u && LOWORD(0xBEEF1234u) == 0x1234 &&
              HIWORD(0xBEEF1234u) == 0xBEEF);

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Replies are the message number plus 1000, or 77 for WM_COPYDATA, so a handled message can be
// told from the 0 that a failed send returns.
class Recorder : public MessageTarget {
public:
    using MessageTarget::MessageTarget;
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        log.push_back({message, wParam, lParam});
        if (message == WM_COPYDATA) {
            const auto* record = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            copyKind = record->dwData;
            // The block is copied because lParam points at memory that belongs to the sender. The
            // length comes from cbData, so zero bytes inside it survive.
            copyData.assign(static_cast<const char*>(record->lpData), record->cbData);
            return 77;
        }
        return static_cast<LRESULT>(message) + 1000;
    }
    std::vector<Received> log;
    ULONG_PTR copyKind = 0;
    std::string copyData;
};

} // namespace

TEST(Messages, RegisteredNamesGiveStableNumbers) {
    const UINT a = RegisterWindowMessage("Find_KESTRO_App");
    const UINT b = RegisterWindowMessage("Some_Other_Message");
    EXPECT_GE(a, kFirstRegisteredMessage);
    EXPECT_GE(b, kFirstRegisteredMessage);
    EXPECT_NE(a, b);
    EXPECT_EQ(RegisterWindowMessage("Find_KESTRO_App"), a);
    EXPECT_EQ(RegisterWindowMessage("FIND_kestro_app"), a); // names compare without regard to case
    // Registered numbers start at kFirstRegisteredMessage, so 0 is free to mean that the name was
    // refused.
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(Messages, SendIsSynchronousAndPostWaitsForThePump) {
    FakeEventLoop loop;
    Recorder target(&loop);
    // The reply comes from WndProc itself, so the message is already in the log when the call
    // returns, without any pumping.
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_USER + 5, 1, 2), WM_USER + 5 + 1000);
    ASSERT_EQ(target.log.size(), 1u);

    // Five numbered messages show that the order is kept, and the negative lParam shows that its
    // sign survives the queue.
    for (UINT i = 0; i < 5; ++i) EXPECT_TRUE(PostMessage(target.GetSafeHwnd(), WM_APP + i, i, -static_cast<LPARAM>(i)));
    EXPECT_EQ(target.log.size(), 1u);
    loop.RunPending();
    ASSERT_EQ(target.log.size(), 6u);
    for (UINT i = 0; i < 5; ++i) {
        EXPECT_EQ(target.log[i + 1].message, WM_APP + i);
        EXPECT_EQ(target.log[i + 1].wParam, i);
        EXPECT_EQ(target.log[i + 1].lParam, -static_cast<LPARAM>(i));
    }
}

TEST(Messages, InvalidHandlesFail) {
    FakeEventLoop loop;
    HWND gone;
    {
        Recorder target(&loop);
        // The handle is kept past the end of the target's scope, to be tried below next to a null
        // one.
        gone = target.GetSafeHwnd();
        EXPECT_TRUE(IsWindow(gone));
    }
    for (HWND hwnd : {gone, HWND(nullptr)}) {
        EXPECT_FALSE(IsWindow(hwnd));
        EXPECT_EQ(SendMessage(hwnd, WM_USER, 0, 0), 0);
        EXPECT_FALSE(PostMessage(hwnd, WM_USER, 0, 0));
        EXPECT_EQ(SetTimer(hwnd, 1, 100), 0u);
        // A failed post gives a future without shared state; calling get() on it would be an
        // error, so callers have to test valid() first.
        EXPECT_FALSE(PostMessageForReply(hwnd, WM_USER, 0, 0).valid());
    }
    // Handles are not reused.
    Recorder next(&loop);
    EXPECT_NE(next.GetSafeHwnd(), gone);
}

TEST(Messages, DestroyedTargetGetsNothingQueued) {
    FakeEventLoop loop;
    Recorder keep(&loop);
    auto doomed = std::make_unique<Recorder>(&loop);
    const HWND hwnd = doomed->GetSafeHwnd();
    PostMessage(hwnd, WM_USER, 1, 0);
    PostMessage(keep.GetSafeHwnd(), WM_USER, 2, 0);
    std::future<LRESULT> reply = PostMessageForReply(hwnd, WM_USER, 3, 0);
    SetTimer(hwnd, 7, 50);
    SetTimer(keep.GetSafeHwnd(), 7, 50);
    // Destroying the target drops its queued messages and its timer, and completes the waiting
    // reply with 0.
    doomed.reset();

    // A wait of zero seconds only asks for the state. The reply must be ready before the loop has
    // pumped anything, or a waiting caller could hang.
    EXPECT_EQ(reply.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(reply.get(), 0); // dropped unhandled
    // One step runs the message posted earlier and then the timer due at 50, which sets itself
    // again for 100.
    loop.AdvanceTime(50);
    ASSERT_EQ(keep.log.size(), 2u);
    EXPECT_EQ(keep.log[0].wParam, 2u);
    EXPECT_EQ(keep.log[1].message, WM_TIMER);
    EXPECT_EQ(loop.NextTimerDue(), 100); // only the kept window's timer is left
}

TEST(Messages, CopyDataCarriesItsBlock) {
    FakeEventLoop loop;
    Recorder target(&loop);
    const std::string text = std::string(5000, 'x') + "/home/x/list.lst";
    std::vector<char> block(text.begin(), text.end());
    // The closing zero belongs to the block, so the comparison below is made over the whole range
    // and not up to the first zero.
    block.push_back('\0');
    std::future<LRESULT> reply = PostCopyData(target.GetSafeHwnd(), 0, 1, block);
    ASSERT_TRUE(reply.valid());
    loop.RunPending();
    EXPECT_EQ(reply.get(), 77);
    EXPECT_EQ(target.copyKind, 1u);
    EXPECT_EQ(target.copyData, std::string(block.begin(), block.end()));

    // A synchronous send with a record of the caller's own works the same way.
    const char small[] = "abc";
    // The size is 4, three letters and the closing zero. The cast is needed because lpData is not
    // const; Recorder only reads through it.
    COPYDATASTRUCT record{5, sizeof small, const_cast<char*>(small)};
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&record)), 77);
    EXPECT_EQ(target.copyKind, 5u);
    EXPECT_EQ(target.copyData, std::string("abc", 4));
}

TEST(Messages, SendFromAnotherThreadRunsOnTheLoop) {
    FakeEventLoop loop;
    std::thread::id handledOn;
    // Keeps the id of the thread its handler ran on and doubles wParam, so that 21 comes back to
    // the worker as 42.
    class ThreadProbe : public MessageTarget {
    public:
        ThreadProbe(EventLoop* loop, std::thread::id* out) : MessageTarget(loop), m_out(out) {}
        LRESULT WndProc(UINT, WPARAM wParam, LPARAM) override {
            *m_out = std::this_thread::get_id();
            return static_cast<LRESULT>(wParam) * 2;
        }
        std::thread::id* m_out;
    } probe(&loop, &handledOn);

    LRESULT result = 0;
    std::thread worker([&] { result = SendMessage(probe.GetSafeHwnd(), WM_USER, 21, 0); });
    // The worker blocks until the loop pumps the message on this thread.
    while (!loop.HasPostedWork()) std::this_thread::yield();
    // The wait above has to come first: pumping an empty queue would return at once, and join
    // would then wait for a worker whose message nobody runs.
    loop.RunPending();
    worker.join();
    // The worker writes result, so it may be read only after the join.
    EXPECT_EQ(result, 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

TEST(Messages, TargetWithoutLoopTakesOnlySentMessages) {
    Recorder target(nullptr); // no loop is current on this thread
    ASSERT_EQ(EventLoop::Current(), nullptr);
    // With no loop to hand over to, a send calls the handler directly on this thread. Posts and
    // timers need a queue, so they fail below.
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_USER, 0, 0), WM_USER + 1000);
    EXPECT_FALSE(PostMessage(target.GetSafeHwnd(), WM_USER, 0, 0));
    EXPECT_EQ(SetTimer(target.GetSafeHwnd(), 1, 10), 0u);
}

TEST(Messages, TargetsOutlivingTheirLoopAreCutOff) {
    // Held by pointer so that the loop can be destroyed while the target still exists.
    auto loop = std::make_unique<FakeEventLoop>();
    Recorder target(loop.get());
    PostMessage(target.GetSafeHwnd(), WM_USER, 0, 0);
    loop.reset();
    EXPECT_EQ(target.GetLoop(), nullptr);
    EXPECT_FALSE(PostMessage(target.GetSafeHwnd(), WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(target.GetSafeHwnd(), WM_USER, 0, 0), WM_USER + 1000);
    // The single entry is the sent message; the one posted before the loop went away was dropped.
    EXPECT_EQ(target.log.size(), 1u);
}
