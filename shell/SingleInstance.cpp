/*
 * Lets a later start pass its command line to the copy already running for the same user, over a
 * Unix-domain stream socket. In the running copy, Start binds the socket and starts one thread,
 * which accepts a client, checks its user id, posts each request to the target window's loop and
 * sends the reply back, one client after another. The later start calls HandOverCommandLine, which
 * sends query, show and hand-over in that order on one connection. Stop ends the thread through an
 * event descriptor and a flag, and joins it before the descriptors are closed.
 */
#include "shell/SingleInstance.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

const pv::UINT Find_KESTRO_App = pv::RegisterWindowMessage("Find_KESTRO_App");

namespace {

// These values travel on the wire, so both copies must agree on them even when they are different
// builds.
enum RequestKind : std::uint32_t { kQuery = 1, kShow = 2, kHandOver = 3 };

// How long the running copy waits for the rest of a request that has begun.
constexpr int kRequestIdleMs = 10000;

void SetError(std::string* error, const std::string& text) {
    if (error) *error = text;
}

std::string ErrnoText(const std::string& what) { return what + ": " + std::strerror(errno); }

// Owns one descriptor and closes it on every return path; -1 means none. Release gives the number
// up without closing it, for a descriptor that has to outlive the scope, as the listener in Start
// does.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { Reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return m_fd; }
    int Release() {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

bool MakeAddress(const std::string& path, sockaddr_un& address, std::string* error) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The path needs a zero byte after it, which the memset supplies, so a path that fills the
    // whole array is refused. With Linux's 108 bytes, 107 characters still fit.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        SetError(error, "socket path is empty or too long: " + path);
        return false;
    }
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

// Connects to the socket at `path`; -1 with errno set on failure.
int ConnectTo(const std::string& path) {
    sockaddr_un address;
    if (!MakeAddress(path, address, nullptr)) {
        // MakeAddress leaves errno alone, yet HandOverCommandLine builds its message from errno.
        errno = ENAMETOOLONG;
        return -1;
    }
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.Get() < 0) return -1;
    if (::connect(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    return fd.Release();
}

// The lowest byte goes first whatever the host's own order: 0x0102 in 4 bytes becomes 02 01 00 00.
void PutLe(std::vector<char>& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The input is unsigned because a negative char would be sign-extended and fill the upper bits of
// the value.
std::uint64_t GetLe(const unsigned char* in, int bytes) {
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

bool SendAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a vanished peer into an error return; the SIGPIPE sent otherwise
        // would by default end the program. send may take only part of the data, hence the loop.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Reads exactly `size` bytes, waiting at most `idleMs` for each piece and
// giving up when `stopFd` (when not -1) becomes readable.
bool ReadAll(int fd, char* data, std::size_t size, int idleMs, int stopFd) {
    while (size > 0) {
        pollfd fds[2] = {{fd, POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, stopFd >= 0 ? 2 : 1, idleMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        // The stop event is looked at before the data, so stopping wins even when more bytes are
        // ready.
        if (stopFd >= 0 && (fds[1].revents & POLLIN)) return false;
        const ssize_t n = ::recv(fd, data, size, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero means the peer closed before all bytes came; the part already read is of no use to
        // the callers.
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool SendRequest(int fd, RequestKind kind, const std::string& payload) {
    std::vector<char> frame;
    PutLe(frame, kind, 4);
    // The payload's size fits 32 bits because HandOverCommandLine limits it first. Handing over
    // "a.ich" sends 03 00 00 00, 05 00 00 00 and the five characters, without a zero byte.
    PutLe(frame, payload.size(), 4);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return SendAll(fd, frame.data(), frame.size());
}

bool ReadAnswer(int fd, int timeoutMs, pv::LRESULT& answer) {
    unsigned char bytes[8];
    if (!ReadAll(fd, reinterpret_cast<char*>(bytes), sizeof bytes, timeoutMs, -1)) return false;
    // The signed step keeps negative results: eight FF bytes come back as -1.
    answer = static_cast<pv::LRESULT>(static_cast<std::int64_t>(GetLe(bytes, 8)));
    return true;
}

bool SendAnswer(int fd, pv::LRESULT answer) {
    std::vector<char> bytes;
    PutLe(bytes, static_cast<std::uint64_t>(static_cast<std::int64_t>(answer)), 8);
    return SendAll(fd, bytes.data(), bytes.size());
}

// A folder only this user may enter: a real folder (not a link), owned by
// the effective user, with no rights for group or others.
bool IsPrivateFolder(const struct stat& st) {
    // The mask 077 covers all rights of group and others, so mode 0700 passes and 0750 does not.
    // The caller has to fill `st` with lstat, since stat would follow a link and describe its
    // target.
    return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

} // namespace

// ---- folders ----

std::string SingleInstance::SocketFolder(std::string* error) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // An unset, relative or shared runtime folder is no error; the folder below /tmp is used
    // instead.
    if (runtime != nullptr && runtime[0] == '/' && ::lstat(runtime, &st) == 0 && IsPrivateFolder(st))
        return runtime;

    const std::string folder = "/tmp/palvenor-" + std::to_string(::geteuid());
    // An existing folder is accepted here because an earlier start may have made it. Any user can
    // create names in /tmp, so type and owner are checked below before it is used.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        SetError(error, ErrnoText("cannot make " + folder));
        return {};
    }
    if (::lstat(folder.c_str(), &st) != 0) {
        SetError(error, ErrnoText("cannot examine " + folder));
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        SetError(error, folder + " is not a folder of this user");
        return {};
    }
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
        SetError(error, ErrnoText("cannot restrict " + folder));
        return {};
    }
    return folder;
}

std::string SingleInstance::SocketPath(const std::string& name, std::string* error) {
    const std::string folder = SocketFolder(error);
    // Without a folder the path stays empty instead of becoming "/" plus the name, and MakeAddress
    // refuses an empty path.
    return folder.empty() ? std::string() : folder + "/" + name;
}

bool SingleInstance::PeerHasUid(int fd, uid_t uid) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel supplies these credentials, so the peer cannot state a user id of its own.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return false;
    return credentials.uid == uid;
}

// ---- the later start ----

SingleInstance::HandOver SingleInstance::HandOverCommandLine(const std::string& socketPath,
                                                             const std::string& commandLine, int timeoutMs,
                                                             std::string* error) {
    // Serve drops the connection on a longer text, so the length is settled before connecting and
    // gets a result of its own.
    if (commandLine.size() > kMaxCommandLine) {
        SetError(error, "the command line is too long to hand over");
        return HandOver::TooLong;
    }
    Fd fd(ConnectTo(socketPath));
    if (fd.Get() < 0) {
        SetError(error, ErrnoText("no running copy at " + socketPath));
        return HandOver::NoCopy;
    }
    // This comes before the first byte is sent, so the command line does not reach another user's
    // process.
    if (!PeerHasUid(fd.Get(), ::geteuid())) {
        SetError(error, "the listener at " + socketPath + " runs as another user");
        return HandOver::Refused;
    }
    pv::LRESULT answer = 0;
    // A timeout, a closed connection and a wrong answer all end as NoCopy; only the query has been
    // sent by then.
    if (!SendRequest(fd.Get(), kQuery, {}) || !ReadAnswer(fd.Get(), timeoutMs, answer) ||
        answer != kRunningAnswer) {
        SetError(error, "the listener at " + socketPath + " did not answer as a running copy");
        return HandOver::NoCopy;
    }
    // Only the arrival of these two answers counts, not their values. A break from here on is
    // Failed, not NoCopy, because a running copy has already answered.
    if (!SendRequest(fd.Get(), kShow, {}) || !ReadAnswer(fd.Get(), timeoutMs, answer) ||
        !SendRequest(fd.Get(), kHandOver, commandLine) || !ReadAnswer(fd.Get(), timeoutMs, answer)) {
        SetError(error, "the running copy broke off the hand-over");
        return HandOver::Failed;
    }
    return HandOver::HandedOver;
}

// ---- the running copy ----

SingleInstance::SingleInstance(pv::HWND target, std::string socketPath)
    : m_target(target), m_path(std::move(socketPath)) {}

// The thread uses this object, and destroying a std::thread that is still joinable would terminate
// the program.
SingleInstance::~SingleInstance() { Stop(); }

bool SingleInstance::Start(std::string* error) {
    if (IsListening()) return true;
    sockaddr_un address;
    if (!MakeAddress(m_path, address, error)) return false;

    // Two copies starting at once take turns at checking and binding.
    Fd lock(::open((m_path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    // flock waits for the other start, and the lock ends when `lock` is closed on return. It must
    // cover both bind and listen: between them a connect is refused, and another start would take
    // the new socket for a leftover one.
    if (lock.Get() < 0 || ::flock(lock.Get(), LOCK_EX) != 0) {
        SetError(error, ErrnoText("cannot lock " + m_path + ".lock"));
        return false;
    }

    Fd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (listener.Get() < 0) {
        SetError(error, ErrnoText("cannot make a socket"));
        return false;
    }
    if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (errno != EADDRINUSE) {
            SetError(error, ErrnoText("cannot bind " + m_path));
            return false;
        }
        // EADDRINUSE only says that the name is taken. Connecting shows whether somebody still
        // listens behind it.
        Fd probe(ConnectTo(m_path));
        if (probe.Get() >= 0) {
            SetError(error, "another copy is listening at " + m_path);
            return false;
        }
        // Nobody listens: a socket file left behind by a copy that ended.
        // Only a socket of this user is removed.
        struct stat st;
        if (::lstat(m_path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) {
            SetError(error, m_path + " is in the way and is not a socket of this user");
            return false;
        }
        ::unlink(m_path.c_str());
        if (::bind(listener.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            SetError(error, ErrnoText("cannot bind " + m_path));
            return false;
        }
    }
    if (::listen(listener.Get(), 8) != 0) {
        SetError(error, ErrnoText("cannot listen at " + m_path));
        ::unlink(m_path.c_str());
        return false;
    }
    struct stat st;
    // Device and inode identify the socket file just bound, so Stop can leave alone a file that
    // another copy has since put at the same path.
    if (::stat(m_path.c_str(), &st) == 0) {
        m_device = st.st_dev;
        m_inode = st.st_ino;
    }
    Fd stop(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (stop.Get() < 0) {
        SetError(error, ErrnoText("cannot make an event descriptor"));
        ::unlink(m_path.c_str());
        return false;
    }
    // The descriptors and the cleared flag must be in place before the thread starts, because
    // Listen reads them at once. Clearing m_stop also lets Start work again after a Stop.
    m_listenFd = listener.Release();
    m_stopFd = stop.Release();
    m_stop = false;
    m_thread = std::thread([this] { Listen(); });
    return true;
}

void SingleInstance::Stop() {
    if (!m_thread.joinable()) return;
    // Both signals are needed: the flag ends the wait in Await, which watches no descriptor, and
    // the event wakes the polls in Listen and ReadAll. The event is not read back, so it stays
    // readable for each later poll.
    m_stop = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(m_stopFd, &one, sizeof one);
    // The descriptors are closed only after the join, since a closed number could be reused while
    // the thread still polls it.
    m_thread.join();
    struct stat st;
    if (::stat(m_path.c_str(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(m_path.c_str());
    ::close(m_listenFd);
    ::close(m_stopFd);
    m_listenFd = m_stopFd = -1;
}

void SingleInstance::Listen() {
    while (!m_stop) {
        pollfd fds[2] = {{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0 || (fds[1].revents & POLLIN)) break;
        if (!(fds[0].revents & POLLIN)) continue;
        Fd client(::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC));
        if (client.Get() < 0) continue;
        if (!PeerHasUid(client.Get(), ::geteuid())) continue; // another user: closed unanswered
        Serve(client.Get());
    }
}

bool SingleInstance::Await(std::future<pv::LRESULT>& reply, pv::LRESULT& result) {
    result = 0;
    if (!reply.valid()) return true; // the target is gone: answer 0
    // A future cannot be polled with descriptors, so the flag is checked every 50 ms. When Stop
    // runs on the target's own thread, no reply can come during the join, and without this check
    // the two would wait for each other.
    while (reply.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (m_stop) return false;
    result = reply.get();
    return true;
}

// One connection carries several requests; the loop normally ends when the client closes and the
// next header read fails.
void SingleInstance::Serve(int fd) {
    for (;;) {
        unsigned char header[8];
        if (!ReadAll(fd, reinterpret_cast<char*>(header), sizeof header, kRequestIdleMs, m_stopFd)) return;
        const auto kind = static_cast<std::uint32_t>(GetLe(header, 4));
        // The length is the sender's claim and can reach 4 GiB, so each branch below checks it
        // before anything is allocated.
        const auto length = static_cast<std::size_t>(GetLe(header + 4, 4));
        std::future<pv::LRESULT> reply;
        if (kind == kQuery && length == 0) {
            reply = pv::PostMessageForReply(m_target, Find_KESTRO_App, 0, 0);
        } else if (kind == kShow && length == 0) {
            reply = pv::PostMessageForReply(m_target, pv::WM_SHOWWINDOW, 1, 0);
        } else if (kind == kHandOver && length <= kMaxCommandLine) {
            // An empty command line is valid and yields just the zero byte, with nothing to read.
            std::vector<char> text(length + 1, '\0'); // the text and its zero byte
            if (length > 0 && !ReadAll(fd, text.data(), length, kRequestIdleMs, m_stopFd)) return;
            reply = pv::PostCopyData(m_target, 0, kCommandLineKind, std::move(text));
        } else {
            return; // not a request of ours
        }
        pv::LRESULT result = 0;
        // When stopping, no answer is sent; the client sees the connection close and reports its
        // hand-over as broken off or no copy as running.
        if (!Await(reply, result) || !SendAnswer(fd, result)) return;
    }
}
