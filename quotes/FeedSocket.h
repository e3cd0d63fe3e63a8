#pragma once
// One TCP connection to the quote feed client on 127.0.0.1: the admin
// connection, the level-1 connection (read by the hub's worker thread) or the
// lookup connection (news and history requests and their replies).
//
// Reading never parses quotes: lines go to a queue under the connection's
// lock and the hub takes them on the window thread. The level-1 connection
// keeps update lines only of the symbols it was asked to watch (others would
// change no record), so what it holds per symbol is bounded by the watches.
// Level-1 lines the hub could not use are dropped here, on the reading
// thread, so a feed of bad bytes costs the window thread nothing: a line
// without a kind letter and a comma, and an update line of a watched symbol
// that does not read by the field layout the feed chose (the connection
// follows its names line as the hub does), are dropped and counted
// (BadLines); system lines other than the names line and the feed server's
// lost and back lines are dropped uncounted.
// A feed that floods faster than the hub drains keeps, once the queue holds
// kFloodLimit lines, only the newest update line per symbol (in the place of
// the symbol's queued one), so the queue stays bounded by the limit plus the
// watched symbols plus kSystemRoom system lines. A line longer than
// FeedLineReader::kMaxLine is dropped, a lookup reply longer than
// LookupReplyReader::kMaxReply fails its request.
#include "platform/base/Messages.h"
#include "quotes/FeedLines.h"
#include "quotes/LookupReplies.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// One outstanding lookup, owned by the lookup connection's queue until the
// hub has handled its reply; a window sees it only during WM_NEWS_REPLY.
struct LOOKUP_REQUEST {
    std::vector<std::string> lines;  // the reply lines
    std::string request;             // the line sent
    int kind = 0;                    // 1 headlines, 2 story, 3 news configuration, 4 intraday history
    int complete = 0;
    pv::HWND target = nullptr;       // null for the news configuration
    std::string storyText;           // kind 2
    bool cancelled = false;          // its reply is still read, and dropped
    bool error = false;              // complete with the feed's error line as its one line
    bool failed = false;             // no reply: too long, or none within the time-out
    std::chrono::steady_clock::time_point queued{};
};

namespace lookup_kind {
inline constexpr int kHeadlines = 1;
inline constexpr int kStory = 2;
inline constexpr int kNewsConfig = 3;
inline constexpr int kHistory = 4;
} // namespace lookup_kind

// Text of a receive error of the admin or lookup connection (the message box).
std::string FeedSocketErrorText(int error);

class CDTNSocket {
public:
    enum class Mode { Level1, Admin, Lookup };
    static constexpr std::size_t kFloodLimit = 50000;
    static constexpr std::size_t kSystemRoom = 1000;
    static constexpr std::size_t kReadSize = 65535;
    static constexpr std::chrono::milliseconds kReplyTimeout{30000};

    explicit CDTNSocket(Mode mode);
    ~CDTNSocket();
    CDTNSocket(const CDTNSocket&) = delete;
    CDTNSocket& operator=(const CDTNSocket&) = delete;

    Mode GetMode() const { return m_mode; }
    // The window that gets the connection's messages.
    void SetNotifyWnd(pv::HWND hwnd);
    pv::HWND GetNotifyWnd() const;

    // Connects to 127.0.0.1:port (blocking; loopback answers at once). False
    // when nothing listens there.
    bool Connect(int port);
    bool IsConnected() const { return m_fd >= 0; }
    // Sends the whole text; false when the connection is gone.
    bool Send(std::string_view text);
    // Shuts the connection down both ways and closes it; stops the reader
    // and waits for it.
    void Close();
    // Ends the connection without waiting for its reader thread (one that
    // is not given a processor for a while would hold the caller up): the
    // connection is shut down both ways and posts nothing more; the reader,
    // when one runs, deletes it as it ends, else it goes here.
    static void Release(std::unique_ptr<CDTNSocket> socket);
    // The feed closed the connection (or reading it failed for good); it is
    // not reopened.
    bool Dropped() const { return m_dropped.load(); }

    // Admin and lookup connections: a reader thread that handles each read
    // as it comes and posts WM_FEED_ADMIN or WM_FEED_LOOKUP to the notify
    // window.
    void StartReader();

    // Level-1 connection, on the worker thread: one read, waiting at most
    // `waitMs` for bytes; queues the complete N, P, Q and S lines and posts
    // WM_FEED_LINES when bytes came (one post while the hub has not yet
    // taken lines). Returns the bytes read (0 none, -1 closed or failed).
    long PollReceive(int waitMs);

    // The line queue.
    bool QueueLine(std::string line);
    bool TakeLine(std::string& line);
    std::size_t QueuedLines() const;
    // Lines replaced by a newer update of their symbol while flooding.
    std::uint64_t CoalescedLines() const { return m_coalesced.load(); }
    // The symbols whose update lines the level-1 connection keeps (the hub
    // calls these with its watch and unwatch lines).
    void Watch(std::string_view symbol);
    void Unwatch(std::string_view symbol);
    void UnwatchAll();
    std::size_t TrackedSymbols() const;
    // Lines dropped for their length.
    std::size_t DroppedLines() const { return m_droppedLines.load(); }
    // Level-1 lines dropped because they could not be read (see above).
    std::uint64_t BadLines() const { return m_badLines.load(); }
    // Whether headline ("N") lines are handed on: the hub says so while its
    // news tape is on (on until told otherwise).
    void SetHeadlinesWanted(bool wanted) { m_headlines = wanted; }

    // Hands bytes to the connection as a read would (tests and benchmarks
    // feed it without a socket).
    void Receive(std::string_view bytes);

    // Lookup requests: queued before their line is sent, so the queue's
    // order is the replies' order.
    LOOKUP_REQUEST* QueueRequest(std::string text, int kind, pv::HWND target);
    // The head request once its reply is complete or it failed (the caller
    // owns it), else null.
    std::unique_ptr<LOOKUP_REQUEST> TakeCompletedRequest();
    // Fails the oldest waiting request when its reply has not ended within
    // the time-out, counted from when it was queued or when the request
    // before it was done, whichever is later; the rest of its reply, if some
    // came, is dropped up to its end line. The reader thread calls it
    // between reads (tests with their own clock, on the thread that calls
    // Receive). True when a request failed (WM_FEED_LOOKUP is then posted).
    bool ExpireRequests(std::chrono::steady_clock::time_point now);
    void SetReplyTimeout(std::chrono::milliseconds timeout) { m_replyTimeout = timeout; }
    // Marks every waiting request of that kind for that window cancelled:
    // its reply is still taken off the connection when it comes (so later
    // replies still meet their own requests) and then dropped.
    void CancelRequests(int kind, pv::HWND target);
    std::size_t QueuedRequests() const;

    // The first receive error since the last call (0 none).
    int TakeError();

private:
    void HandleBytes(std::string_view bytes);
    void HandleLookupBytes(std::string_view bytes);
    void HandleLevel1Line(std::string_view line, bool& queued);
    LOOKUP_REQUEST* WaitingHead();
    void HeadDone(std::chrono::steady_clock::time_point now);
    void PostNotify(pv::UINT message);
    void ReaderLoop();

    const Mode m_mode;
    int m_fd = -1;
    mutable std::mutex m_lock;  // the line lock: queue, requests, notify window
    pv::HWND m_notify = nullptr;
    FeedLineReader m_lineReader;       // touched only by the reading thread
    FeedFieldPositions m_positions;    // the same: the layout of "Q" lines so far
    LookupReplyReader m_replyReader;   // the same
    std::deque<std::string> m_lines;
    std::uint64_t m_taken = 0;  // lines taken so far: absolute index of the queue's head
    std::unordered_map<std::string, std::uint64_t> m_lastUpdate;  // watched symbol -> absolute index
    std::unordered_set<std::string> m_watched;
    std::chrono::steady_clock::time_point m_headSince{};  // when the last request was done
    std::chrono::milliseconds m_replyTimeout = kReplyTimeout;
    std::deque<std::unique_ptr<LOOKUP_REQUEST>> m_requests;
    std::atomic<bool> m_linesPosted{false};
    std::atomic<std::uint64_t> m_coalesced{0};
    std::atomic<int> m_error{0};
    std::atomic<bool> m_dropped{false};
    std::atomic<std::size_t> m_droppedLines{0};
    std::atomic<std::uint64_t> m_badLines{0};
    std::atomic<bool> m_headlines{true};
    std::atomic<bool> m_stop{false};
    // The reader's end and the owner's release, whichever comes first.
    static constexpr int kReaderRuns = 0, kReaderDone = 1, kReleased = 2;
    std::atomic<int> m_readerEnd{kReaderRuns};
    std::thread m_reader;
};
