#pragma once
// The message layer: window handles, synchronous send, queued post (safe from
// any thread), timers with ids and registered message names.
//
// A window handle names a registered `MessageTarget`. A target belongs to the
// thread that created it and to one event loop (EventLoop.h); its messages
// are handled on the thread that pumps that loop, which should be the owning
// thread. Message numbers keep their classic values because windows of the
// program and of the libraries agree on them.
//
// Lifetime rules: a target is destroyed on its owning thread; destroying it
// drops its queued messages and its timers. Targets should go before their
// loop; a target whose loop is gone still takes sent messages but no posts.
#include <cstdint>
#include <future>
#include <string>
#include <vector>

namespace pv {

using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using ULONG_PTR = std::uintptr_t;

// (No TRUE/FALSE constants here: toolkit headers define them as macros.)

// An opaque window handle: the id of a registered target, never reused
// within a process. Null names no window.
struct WindowHandle;
using HWND = WindowHandle*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;
// Registered message numbers are handed out from here up to 0xFFFF.
constexpr UINT kFirstRegisteredMessage = 0xC000;
constexpr UINT kLastRegisteredMessage = 0xFFFF;
// The shortest timer interval; shorter requests are raised to it.
constexpr UINT kMinTimerInterval = 10;

// The record of WM_COPYDATA (lParam points to it for the length of the call).
struct COPYDATASTRUCT {
    ULONG_PTR dwData = 0; // the data kind
    DWORD cbData = 0;     // bytes at lpData
    void* lpData = nullptr;
};

// The header every WM_NOTIFY record starts with.
struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

constexpr WORD LOWORD(std::uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(std::uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr WPARAM MAKEWPARAM(WORD low, WORD high) {
    return static_cast<WPARAM>(low) | (static_cast<WPARAM>(high) << 16);
}
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16));
}

class EventLoop;

// Something that has a window handle and handles messages.
class MessageTarget {
public:
    // Registers the target with `loop`, or with the calling thread's current
    // loop (EventLoop::Current) when null; without any loop the target only
    // takes sent messages.
    explicit MessageTarget(EventLoop* loop = nullptr);
    virtual ~MessageTarget();
    MessageTarget(const MessageTarget&) = delete;
    MessageTarget& operator=(const MessageTarget&) = delete;

    HWND GetSafeHwnd() const { return m_hwnd; }
    EventLoop* GetLoop() const;

    // Unregisters early (the handle becomes invalid, queued messages and
    // timers are dropped). Derived classes whose handlers use their own
    // members call this first in their destructor. Safe to call twice.
    void DestroyTarget();

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

private:
    HWND m_hwnd = nullptr;
};

// Calls the target's handler and returns its result; 0 for an invalid handle.
// The call is direct on the thread that created the target and on a thread
// that is pumping the target's loop. From any other thread the message is
// queued to the target's loop and the call blocks until the loop has handled
// it (0 when the target goes away first, or when it has no loop).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues the message for the target's loop (any thread); FALSE when the
// handle is invalid or the target has no loop. Messages posted to one target
// are handled in the order posted.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Like PostMessage, and the future carries the handler's result (0 when the
// message is dropped). An invalid future means the post failed.
std::future<LRESULT> PostMessageForReply(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Queues WM_COPYDATA with a block that the queue owns: the handler gets
// lParam pointing to a COPYDATASTRUCT of kind `dataKind` over `data`, valid
// for the length of the call. An invalid future means the post failed.
std::future<LRESULT> PostCopyData(HWND hwnd, WPARAM wParam, ULONG_PTR dataKind, std::vector<char> data);

BOOL IsWindow(HWND hwnd);

// Starts (or restarts with the new interval) the timer `id` of the window;
// every `elapseMs` (at least kMinTimerInterval) the window gets WM_TIMER
// with wParam = id. Returns id, or 0 when the window is invalid, has no loop
// or id is 0.
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// The same name (compared without regard to case) gives the same number for
// the life of the process; 0 for an empty name or when the numbers run out.
UINT RegisterWindowMessage(const std::string& name);

namespace detail {
// Calls the handler on the calling thread (the loop's delivery path).
LRESULT DeliverMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Cuts every target off `loop` (the loop is going away).
void DetachLoop(EventLoop* loop);
} // namespace detail

} // namespace pv
