// Connections to the quote feed client.
#include "quotes/FeedSocket.h"

#include "quotes/FeedLines.h"
#include "quotes/QuoteRecords.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

std::string FeedSocketErrorText(int error) {
    switch (error) {
    case EINVAL: return "The socket has not been bound with Bind.";
    // On Linux EAGAIN has the same value, so this case serves both names.
    case EWOULDBLOCK: return "The socket is marked as nonblocking and the Receive operation would block.";
    case EINPROGRESS: return "A blocking Windows Sockets operation is in progress.";
    case ENOTSOCK:
    case EBADF: return "The descriptor is not a socket.";
    case EMSGSIZE: return "The datagram was too large to fit into the specified buffer and was truncated.";
    case EOPNOTSUPP: return "MSG_OOB was specified, but the socket is not of type SOCK_STREAM.";
    case ENETDOWN: return "The Windows Sockets implementation detected that the network subsystem failed.";
    case ECONNABORTED:
    case ETIMEDOUT: return "The virtual circuit was aborted due to timeout or other failure.";
    case ECONNRESET: return "The virtual circuit was reset by the remote side.";
    case ENOTCONN: return "The socket is not connected.";
    case ESHUTDOWN:
        return "The socket has been shut down; it is not possible to call Receive on a socket after ShutDown has "
               "been invoked with nHow set to 0 or 2.";
    default: return "Lookup Socket Error";
    }
}

CDTNSocket::CDTNSocket(Mode mode) : m_mode(mode) {}

CDTNSocket::~CDTNSocket() { Close(); }

void CDTNSocket::SetNotifyWnd(pv::HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_notify = hwnd;
}

pv::HWND CDTNSocket::GetNotifyWnd() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_notify;
}

bool CDTNSocket::Connect(int port) {
    // An open connection is not replaced; Close has to come first.
    if (m_fd >= 0 || port <= 0 || port > 65535) return false;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Only the local machine is reached, whatever the port.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return false;
    }
    // Without this, small requests could be held back while earlier data waits for its
    // acknowledgement.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Stored only after connect succeeds, so a failed attempt leaves the object closed and Connect
    // may be tried again.
    m_fd = fd;
    return true;
}

bool CDTNSocket::Send(std::string_view text) {
    if (m_fd < 0) return false;
    while (!text.empty()) {
        // One call may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error; without it SIGPIPE could end the process.
        const ssize_t n = ::send(m_fd, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void CDTNSocket::Close() {
    // The order matters. The shutdown wakes a reader waiting in poll, the join waits until it has
    // left the descriptor alone, and only then is the descriptor closed. Closing earlier could let
    // its number be reused while the reader still polls it.
    m_stop = true;
    if (m_fd >= 0) ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable()) m_reader.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

// Gives up a connection without waiting for its reader thread. The owner and the reader each
// exchange m_readerEnd once, and whichever comes second deletes the object. If the reader had
// already finished, the unique_ptr deletes it on return.
void CDTNSocket::Release(std::unique_ptr<CDTNSocket> socket) {
    if (!socket) return;
    socket->m_stop = true;
    if (socket->m_fd >= 0) ::shutdown(socket->m_fd, SHUT_RDWR);
    if (!socket->m_reader.joinable()) return; // goes here, at once
    // Detached before the reader may see the release: it deletes the
    // connection, and with it the thread's handle.
    socket->m_reader.detach();
    if (socket->m_readerEnd.exchange(kReleased) == kReaderRuns) {
        (void)socket.release(); // the reader's now
    }
    // Else the reader has left its loop and touches the connection no more.
}

void CDTNSocket::StartReader() {
    // A finished reader stays joinable until it is joined, so Close must run before another reader
    // can be started.
    if (m_fd < 0 || m_reader.joinable()) return;
    m_stop = false;
    m_readerEnd = kReaderRuns;
    m_reader = std::thread([this] {
        pthread_setname_np(pthread_self(), m_mode == Mode::Admin ? "pv-feed-admin" : "pv-feed-lookup");
        ReaderLoop();
        // If the owner has not released the connection yet, it may delete the object right after
        // this exchange, so nothing may touch a member from here on. When the reader deletes it,
        // the thread is already detached and Close does not try to join itself.
        if (m_readerEnd.exchange(kReaderDone) == kReleased) delete this;
    });
}

void CDTNSocket::ReaderLoop() {
    std::vector<char> buffer(kReadSize);
    while (!m_stop) {
        if (m_mode == Mode::Lookup) ExpireRequests(std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        // The 50 ms wait bounds how long a stop request or an expired lookup goes unnoticed on a
        // quiet connection.
        const int ready = ::poll(&p, 1, 50);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n == 0) {  // closed by the peer; not reopened
            // The shutdown in Close also ends the read with 0; m_stop tells that apart from a loss
            // worth reporting.
            if (!m_stop) {
                // Set before the post, so the window finds it when it handles the message.
                m_dropped = true;
                PostNotify(m_mode == Mode::Admin ? WM_FEED_ADMIN : WM_FEED_LOOKUP);
            }
            break;
        }
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            if (!m_stop) {
                int expected = 0;
                // Keeps the first error until TakeError sets the field back to 0.
                m_error.compare_exchange_strong(expected, errno);
                m_dropped = true;
                PostNotify(m_mode == Mode::Admin ? WM_FEED_ADMIN : WM_FEED_LOOKUP);
            }
            break;
        }
        Receive(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
}

// Reads once on the caller's thread, without a reader of its own. Returns the bytes read, 0 when
// there was nothing to handle, and -1 once the connection is gone.
long CDTNSocket::PollReceive(int waitMs) {
    if (m_fd < 0 || m_dropped) return -1;
    pollfd p{m_fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, waitMs);
    if (ready <= 0) return 0;
    // One buffer per calling thread serves all the connections it polls, since Receive is done
    // with the bytes before the next read.
    thread_local std::vector<char> buffer(kReadSize);
    const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    // A read error is not reported and the worker reads again, unless it
    // says the connection is gone.
    if (n < 0 && errno != ECONNRESET && errno != ENOTCONN && errno != EBADF && errno != ESHUTDOWN) return 0;
    if (n <= 0) {
        // Closed by the feed, or gone: said once to the hub, never read again.
        if (!m_dropped.exchange(true)) PostNotify(WM_FEED_LINES);
        return -1;
    }
    Receive(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    return n;
}

void CDTNSocket::Receive(std::string_view bytes) {
    if (m_mode == Mode::Lookup) {
        HandleLookupBytes(bytes);
        return;
    }
    HandleBytes(bytes);
}

// Runs with m_lock held by HandleBytes. Sets `queued` only when a line is added, not when one
// replaces a line already waiting.
void CDTNSocket::HandleLevel1Line(std::string_view line, bool& queued) {
    if (!IsLevel1LineShape(line)) {
        ++m_badLines;
        return;
    }
    const char c = line[0];
    // Other kinds are dropped without counting as bad lines.
    if (c != 'N' && c != 'P' && c != 'Q' && c != 'S') return;
    if (c == 'N' && !m_headlines) return; // no news tape to show them
    // The names line is always kept: the hub reads the lines after it by it.
    const bool names = c == 'S' && m_positions.ApplyNamesLine(line);
    if (c == 'S' && !names && !IsFeedServerLine(line)) return;
    const bool flooding = m_lines.size() >= kFloodLimit;
    if (c == 'P' || c == 'Q') {
        // The symbol is field 1; only watched symbols' lines change a record.
        const std::size_t b = line.find(',', 2);
        // In "Q,ABC,10.5" the second comma is at index 5, so three characters from index 2 give
        // "ABC".
        std::string symbol(line.substr(2, b == std::string_view::npos ? b : b - 2));
        if (m_watched.find(symbol) == m_watched.end()) return;
        FEED_UPDATE update;
        // The parsed values are not kept: the queue holds the text, and this reading only decides
        // whether the line deserves a place.
        switch (ReadFeedUpdate(line, m_positions, update)) {
        case FeedRead::Update:
            break;
        case FeedRead::Ignored:
            return;
        case FeedRead::Malformed:
            ++m_badLines;
            return;
        }
        auto it = m_lastUpdate.find(symbol);
        // m_lastUpdate holds running line numbers and m_taken counts the lines already removed, so
        // their difference is an index into m_lines. With 100 taken, number 130 is at index 30; a
        // number below 100 has left the queue and cannot be replaced.
        if (flooding && it != m_lastUpdate.end() && it->second >= m_taken) {
            m_lines[static_cast<std::size_t>(it->second - m_taken)].assign(line);
            ++m_coalesced;
            return;
        }
        // This is the number the line gets when it is appended below, so no return may come
        // between the two.
        m_lastUpdate[std::move(symbol)] = m_taken + m_lines.size();
    } else if (c == 'N' && flooding) {
        return;  // headlines give way to quotes while flooding
    } else if (c == 'S' && !names && m_lines.size() >= kFloodLimit + kSystemRoom) {
        return;
    }
    m_lines.emplace_back(line);
    queued = true;
}

void CDTNSocket::HandleBytes(std::string_view bytes) {
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_lineReader.Feed(bytes, [&](std::string_view line) {
            if (m_mode == Mode::Level1) {
                HandleLevel1Line(line, queued);
            } else if (m_lines.size() < kFloodLimit) {
                m_lines.emplace_back(line);
                queued = true;
            }
        });
        m_droppedLines = m_lineReader.DroppedLines();
    }
    // Posting waits until the lock is released, because PostNotify takes m_lock again through
    // GetNotifyWnd and a std::mutex cannot be locked twice by one thread.
    if (m_mode == Mode::Admin) {
        if (queued) PostNotify(WM_FEED_ADMIN);
        return;
    }
    // One message covers all the lines waiting. The flag is cleared only when TakeLine finds the
    // queue empty, so the receiver must take lines until it returns false or no further message
    // comes.
    if (queued && !m_linesPosted.exchange(true)) PostNotify(WM_FEED_LINES);
}

// The oldest request still without an outcome; the caller must hold m_lock. Cancelled requests
// count too, because their replies still arrive and have to be matched.
LOOKUP_REQUEST* CDTNSocket::WaitingHead() {
    for (auto& request : m_requests)
        if (!request->complete && !request->failed) return request.get();
    return nullptr;
}

void CDTNSocket::HeadDone(std::chrono::steady_clock::time_point now) { m_headSince = now; }

namespace {

// A complete reply's lines: a story (between "<BEGIN>" and "<END>", or to
// the end) as one line as it is, else every non-empty line.
void ReplyLines(const std::string& text, std::vector<std::string>& lines) {
    const std::size_t begin = text.find("<BEGIN>");
    if (begin == std::string::npos) {
        // CutFeedLines empties its buffer as it goes, so it works on a copy. What remains is a
        // last line without a line end.
        std::string copy = text;
        CutFeedLines(copy, [&](std::string_view line) { lines.emplace_back(line); });
        if (!copy.empty()) lines.push_back(copy);
        return;
    }
    const std::size_t from = begin + 7;
    const std::size_t end = text.find("<END>", from);
    lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
}

} // namespace

void CDTNSocket::HandleLookupBytes(std::string_view bytes) {
    bool done = false;
    const auto now = std::chrono::steady_clock::now();
    // One read can finish several replies. Each goes to the oldest waiting request, so requests
    // must be queued in the order they are sent.
    m_replyReader.Feed(bytes, [&](LookupReply&& reply) {
        std::lock_guard<std::mutex> lock(m_lock);
        LOOKUP_REQUEST* request = WaitingHead();
        if (!request) return;  // no request waits: dropped
        switch (reply.kind) {
        case LookupReply::Kind::Complete:
            request->complete = 1;
            ReplyLines(reply.text, request->lines);
            break;
        case LookupReply::Kind::Error:
            request->complete = 1;
            request->error = true;
            request->lines.push_back(std::move(reply.text));
            break;
        case LookupReply::Kind::TooLong:
            request->failed = true;
            request->lines.clear();
            break;
        }
        HeadDone(now);
        done = true;
    });
    if (done) PostNotify(WM_FEED_LOOKUP);
}

bool CDTNSocket::ExpireRequests(std::chrono::steady_clock::time_point now) {
    {
        std::lock_guard<std::mutex> lock(m_lock);
        LOOKUP_REQUEST* request = WaitingHead();
        // The time runs from the later of queueing and the previous request's end, so waiting
        // behind another request costs nothing. Queued at second 0 behind one that ended at second
        // 8, a request is timed from second 8.
        if (!request || now < std::max(request->queued, m_headSince) + m_replyTimeout) return false;
        request->failed = true;
        request->lines.clear();
        HeadDone(now);
    }
    // The reply reader is not guarded by m_lock; ReaderLoop both feeds it and expires requests on
    // the one reader thread.
    m_replyReader.Abandon();
    PostNotify(WM_FEED_LOOKUP);
    return true;
}

void CDTNSocket::PostNotify(pv::UINT message) {
    if (m_readerEnd == kReleased) return; // the owner has gone
    const pv::HWND hwnd = GetNotifyWnd();
    if (hwnd) pv::PostMessage(hwnd, message, 0, 0);
}

bool CDTNSocket::QueueLine(std::string line) {
    std::lock_guard<std::mutex> lock(m_lock);
    // Skips the filters and the flood limit and posts no message. The line still takes a running
    // number, so the numbers in m_lastUpdate stay right.
    m_lines.push_back(std::move(line));
    return true;
}

bool CDTNSocket::TakeLine(std::string& line) {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_lines.empty()) {
        // Cleared under the same lock as the empty test, so a line queued afterwards posts a new
        // message.
        m_linesPosted = false;
        return false;
    }
    line = std::move(m_lines.front());
    m_lines.pop_front();
    // Must go up with every pop, or the indexes worked out in HandleLevel1Line would point at the
    // wrong lines.
    ++m_taken;
    return true;
}

std::size_t CDTNSocket::QueuedLines() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_lines.size();
}

// Only queues; nothing is sent here. A reply that finds no waiting request is dropped, so queue
// before sending. The queue keeps ownership, and the returned pointer holds until the request is
// taken out and destroyed.
LOOKUP_REQUEST* CDTNSocket::QueueRequest(std::string text, int kind, pv::HWND target) {
    auto request = std::make_unique<LOOKUP_REQUEST>();
    request->request = std::move(text);
    request->queued = std::chrono::steady_clock::now();
    request->kind = kind;
    request->target = target;
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(std::move(request));
    return m_requests.back().get();
}

std::unique_ptr<LOOKUP_REQUEST> CDTNSocket::TakeCompletedRequest() {
    std::lock_guard<std::mutex> lock(m_lock);
    // Requests leave in queue order only. One message may stand for several finished requests, so
    // call this until it returns null.
    if (m_requests.empty() || !(m_requests.front()->complete || m_requests.front()->failed)) return nullptr;
    auto head = std::move(m_requests.front());
    m_requests.pop_front();
    return head;
}

void CDTNSocket::CancelRequests(int kind, pv::HWND target) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (auto& request : m_requests)
        if (request->kind == kind && request->target == target) {
            // The request stays in the queue: removing it would hand its reply to the next one.
            request->cancelled = true;
            request->target = nullptr;
        }
}

std::size_t CDTNSocket::QueuedRequests() const {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_requests.size();
}

int CDTNSocket::TakeError() { return m_error.exchange(0); }

void CDTNSocket::Watch(std::string_view symbol) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_watched.emplace(symbol);
}

void CDTNSocket::Unwatch(std::string_view symbol) {
    std::lock_guard<std::mutex> lock(m_lock);
    const std::string key(symbol);
    m_watched.erase(key);
    // Lines already queued stay. Forgetting the number means a symbol watched again starts with a
    // new place in the queue.
    m_lastUpdate.erase(key);
}

void CDTNSocket::UnwatchAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    m_watched.clear();
    m_lastUpdate.clear();
}

std::size_t CDTNSocket::TrackedSymbols() const {
    std::lock_guard<std::mutex> lock(m_lock);
    // Entries outlive the lines they point to, so this counts watched symbols that have had a line
    // queued, not lines waiting.
    return m_lastUpdate.size();
}
