#pragma once
// One running copy per user: the first copy listens on a per-user
// Unix-domain socket; a later start that should hand its command line over
// asks there whether a copy is running and, when it is, passes the text on.
//
// The running copy turns each request into a message to its main window
// (the target), on the target's loop, and sends the window's answer back:
//   query      -> the registered message `Find_KESTRO_App` (wParam 0, lParam 0);
//                 a running copy answers 1001
//   show       -> WM_SHOWWINDOW (wParam 1, lParam 0)
//   hand-over  -> WM_COPYDATA (wParam 0) with data kind 1 and the command line
//                 followed by one zero byte
// Both sides check that the peer runs as the same user and refuse any other.
//
// On the wire every request is a 32-bit kind (1 query, 2 show, 3 hand-over)
// and a 32-bit length, both little-endian, followed by that many bytes (the
// command line of a hand-over; nothing otherwise). Every answer is the
// handler's result as a signed 64-bit little-endian integer.
#include "platform/base/Messages.h"

#include <atomic>
#include <cstddef>
#include <future>
#include <string>
#include <sys/types.h>
#include <thread>

// The registered message that the running copy's main window answers with
// 1001.
extern const pv::UINT Find_KESTRO_App;

class SingleInstance {
public:
    static constexpr pv::LRESULT kRunningAnswer = 1001;
    static constexpr pv::ULONG_PTR kCommandLineKind = 1;
    // The longest command line a running copy accepts.
    static constexpr std::size_t kMaxCommandLine = 1u << 20;
    static constexpr const char* kSocketName = "palvenor.sock";

    // The per-user folder of the socket: $XDG_RUNTIME_DIR when it is an
    // absolute path to a folder of this user that no one else may enter,
    // else /tmp/palvenor-<uid>, made with mode 0700 and used only when it is
    // a real folder owned by this user (its mode is tightened to 0700).
    // Empty, with *error set, when neither can be used.
    static std::string SocketFolder(std::string* error = nullptr);
    // SocketFolder() + "/" + name; empty when there is no folder.
    static std::string SocketPath(const std::string& name = kSocketName, std::string* error = nullptr);

    // ---- the later start ----
    enum class HandOver {
        NoCopy,     // nothing listens, or the listener did not answer 1001
        HandedOver, // the running copy took the command line
        Refused,    // the listener runs as another user: nothing was sent
        Failed,     // a copy answered but the hand-over broke off
        TooLong,    // the command line is longer than a running copy takes:
                    // nothing was sent, and the caller starts on its own
    };
    // Asks the copy listening at `socketPath` and hands `commandLine` to it.
    // Waits at most `timeoutMs` for each answer.
    static HandOver HandOverCommandLine(const std::string& socketPath, const std::string& commandLine,
                                        int timeoutMs = 30000, std::string* error = nullptr);

    // ---- the running copy ----
    // Requests go to `target` through its loop (posted from the listening
    // thread); the target and its loop must outlive this object.
    SingleInstance(pv::HWND target, std::string socketPath);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Listens on the socket from a background thread. A socket file that no
    // one listens on any more is replaced. False, with *error set, when
    // another copy already listens there or the socket cannot be made.
    bool Start(std::string* error = nullptr);
    // Stops listening and removes the socket file (when it is still ours).
    // A request waiting for the target is abandoned.
    void Stop();
    bool IsListening() const { return m_thread.joinable(); }
    const std::string& Path() const { return m_path; }

    // True when the peer of the connected Unix-domain socket `fd` runs with
    // the effective user id `uid`.
    static bool PeerHasUid(int fd, uid_t uid);

private:
    void Listen();
    void Serve(int fd);
    // Waits for the target's answer; false when stopping.
    bool Await(std::future<pv::LRESULT>& reply, pv::LRESULT& result);

    pv::HWND m_target;
    std::string m_path;
    int m_listenFd = -1;
    int m_stopFd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
