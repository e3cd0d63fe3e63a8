/*
 * Routes messages from any thread to handlers through one process-wide registry that maps each
 * handle to its target, loop and owning thread. Posts wrap a later delivery in a task on the
 * target's loop; sends call the handler directly or wait for such a task's reply. Delivery looks
 * the handle up again when the task runs, so a target that has gone answers 0. One mutex guards
 * handles, loop links and registered names, and it is released before a handler is called.
 */
#include "platform/base/Messages.h"

#include "platform/base/EventLoop.h"

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace pv {
namespace {

struct Entry {
    MessageTarget* target = nullptr;
    // Null when the target was created without a loop, or once DetachLoop has cut it off.
    EventLoop* loop = nullptr;
    std::thread::id owner;
};

// Lock order: the registry's mutex may be held while a loop's queue mutex is
// taken, never the other way round.
struct Registry {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Entry> targets;
    // Only ever counts up from a nonzero start, so an old handle cannot find a newer target.
    std::uintptr_t nextHandle = 0x10000;
    std::map<std::string, UINT> names;
    UINT nextMessage = kFirstRegisteredMessage;
};

Registry& Reg() {
    // Never destroyed: targets and loops may outlive static destruction order.
    static Registry* registry = new Registry;
    return *registry;
}

std::uintptr_t Key(HWND hwnd) { return reinterpret_cast<std::uintptr_t>(hwnd); }

// Copies the entry out so that the caller can run a handler without the mutex, which is not
// recursive: a handler that posts or sets a timer locks it again.
bool Lookup(HWND hwnd, Entry& out) {
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.targets.find(Key(hwnd));
    if (it == reg.targets.end()) return false;
    out = it->second;
    return true;
}

// Hands a result to whoever waits for a queued message; a message that is
// dropped unhandled answers 0.
class ReplySlot {
public:
    ~ReplySlot() {
        // Runs when the last copy of the queued task goes away, so a waiting sender is released
        // even if the handler never ran.
        if (!m_set) m_promise.set_value(0);
    }
    void Set(LRESULT value) {
        m_promise.set_value(value);
        m_set = true;
    }
    std::future<LRESULT> Future() { return m_promise.get_future(); }

private:
    std::promise<LRESULT> m_promise;
    bool m_set = false;
};

// Queues `task` for the target's loop; false when the target is unknown or
// has no loop.
bool PostToTarget(HWND hwnd, std::function<void()> task) {
    // The mutex stays held through PostFor, so neither DestroyTarget nor DetachLoop can take the
    // target or loop away between the check and the queuing.
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.targets.find(Key(hwnd));
    if (it == reg.targets.end() || it->second.loop == nullptr) return false;
    it->second.loop->PostFor(hwnd, std::move(task));
    return true;
}

} // namespace

MessageTarget::MessageTarget(EventLoop* loop) {
    if (loop == nullptr) loop = EventLoop::Current();
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    m_hwnd = reinterpret_cast<HWND>(reg.nextHandle++);
    reg.targets[Key(m_hwnd)] = Entry{this, loop, std::this_thread::get_id()};
}

MessageTarget::~MessageTarget() { DestroyTarget(); }

EventLoop* MessageTarget::GetLoop() const {
    Entry entry;
    return Lookup(m_hwnd, entry) ? entry.loop : nullptr;
}

void MessageTarget::DestroyTarget() {
    if (m_hwnd == nullptr) return;
    Registry& reg = Reg();
    // Dropping and erasing under one lock keeps another thread from queuing a task between the two
    // steps.
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.targets.find(Key(m_hwnd));
    if (it != reg.targets.end()) {
        if (it->second.loop != nullptr) it->second.loop->DropFor(m_hwnd);
        reg.targets.erase(it);
    }
    m_hwnd = nullptr;
}

LRESULT detail::DeliverMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Entry entry;
    if (!Lookup(hwnd, entry)) return 0;
    return entry.target->WndProc(message, wParam, lParam);
}

void detail::DetachLoop(EventLoop* loop) {
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    // Entries stay registered with a null loop: posts and timers are then refused, while a send
    // from the owning thread still reaches the handler.
    for (auto& [key, entry] : reg.targets)
        if (entry.loop == loop) entry.loop = nullptr;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Entry entry;
    if (!Lookup(hwnd, entry)) return 0;
    // These threads must not queue and wait, since the wait would block the very thread expected
    // to handle the message.
    if (entry.owner == std::this_thread::get_id() ||
        (entry.loop != nullptr && entry.loop == EventLoop::Current()))
        return entry.target->WndProc(message, wParam, lParam);
    std::future<LRESULT> reply = PostMessageForReply(hwnd, message, wParam, lParam);
    return reply.valid() ? reply.get() : 0;
}

BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return PostToTarget(hwnd, [hwnd, message, wParam, lParam] {
        detail::DeliverMessage(hwnd, message, wParam, lParam);
    }) ? 1 : 0;
}

std::future<LRESULT> PostMessageForReply(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Shared because std::function needs a copyable callable and a promise can only be moved.
    auto slot = std::make_shared<ReplySlot>();
    std::future<LRESULT> reply = slot->Future();
    if (!PostToTarget(hwnd, [slot, hwnd, message, wParam, lParam] {
            slot->Set(detail::DeliverMessage(hwnd, message, wParam, lParam));
        }))
        return {};
    return reply;
}

std::future<LRESULT> PostCopyData(HWND hwnd, WPARAM wParam, ULONG_PTR dataKind, std::vector<char> data) {
    // cbData holds 32 bits, so a larger block is refused rather than sent with a cut length.
    if (data.size() > std::numeric_limits<DWORD>::max()) return {};
    auto slot = std::make_shared<ReplySlot>();
    auto block = std::make_shared<std::vector<char>>(std::move(data));
    std::future<LRESULT> reply = slot->Future();
    if (!PostToTarget(hwnd, [slot, block, hwnd, wParam, dataKind] {
            // Built when the task runs, on the handling thread's stack; the task's share of the
            // block keeps the bytes alive during the call.
            COPYDATASTRUCT record;
            record.dwData = dataKind;
            record.cbData = static_cast<DWORD>(block->size());
            record.lpData = block->empty() ? nullptr : block->data();
            slot->Set(detail::DeliverMessage(hwnd, WM_COPYDATA, wParam, reinterpret_cast<LPARAM>(&record)));
        }))
        return {};
    return reply;
}

BOOL IsWindow(HWND hwnd) {
    Entry entry;
    return Lookup(hwnd, entry) ? 1 : 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs) {
    // Zero is the failure result, so it cannot also serve as a timer id.
    if (id == 0) return 0;
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.targets.find(Key(hwnd));
    if (it == reg.targets.end() || it->second.loop == nullptr) return 0;
    return it->second.loop->SetTimer(hwnd, id, elapseMs) ? id : 0;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.targets.find(Key(hwnd));
    if (it == reg.targets.end() || it->second.loop == nullptr) return 0;
    return it->second.loop->KillTimer(hwnd, id) ? 1 : 0;
}

UINT RegisterWindowMessage(const std::string& name) {
    if (name.empty()) return 0;
    std::string key = name;
    // Folds ASCII letters only, so "Refresh" and "REFRESH" share one entry and one number.
    for (char& c : key)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    Registry& reg = Reg();
    std::lock_guard<std::mutex> lock(reg.mutex);
    auto it = reg.names.find(key);
    if (it != reg.names.end()) return it->second;
    // Known names were answered above, so they keep working after the 16384 numbers from 0xC000 to
    // 0xFFFF are used up.
    if (reg.nextMessage > kLastRegisteredMessage) return 0;
    UINT number = reg.nextMessage++;
    reg.names.emplace(key, number);
    return number;
}

} // namespace pv
