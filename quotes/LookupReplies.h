#pragma once
// The lookup connection's byte stream cut into replies. Replies come in the
// order of the requests and carry nothing that names their request, so each
// one must end exactly where the feed ends it, or every later reply would
// meet the wrong request:
// - an end line is any line holding "!ENDMSG!", whatever precedes the marker
//   on it (a request id, "FB,!ENDMSG!,"); the whole line is consumed, and the
//   reply ends as soon as the marker has come;
// - an error line (the second field "E": "AAPL,E,!NO_DATA!,,") as the first
//   line of a reply is the whole reply; an end line right after it, empty
//   before the marker or naming the same id, is its own and is consumed
//   without ending another reply;
// - a reply longer than kMaxReply ends as too long; the rest of it, up to its
//   end line, is read and dropped;
// - Abandon (the request gave up waiting) drops the rest of a reply under
//   way in the same way.
// Pure: the connection feeds it on its reading thread, tests and the fuzz
// target feed it directly.
#include <cstddef>
#include <string>
#include <string_view>

struct LookupReply {
    enum class Kind { Complete, Error, TooLong };
    Kind kind = Kind::Complete;
    // Complete: the reply's text before its end line, line ends included,
    // trailing CR and LF removed. Error: the error line.
    std::string text;
};

class LookupReplyReader {
public:
    static constexpr std::string_view kMarker = "!ENDMSG!";
    static constexpr std::size_t kMaxReply = 4 * 1024 * 1024;

    explicit LookupReplyReader(std::size_t maxReply = kMaxReply) : m_maxReply(maxReply) {}

    // Reads the bytes; `done(LookupReply&&)` for each reply that ended.
    template <typename Done>
    void Feed(std::string_view bytes, Done&& done) {
        while (!bytes.empty()) {
            LookupReply reply;
            const std::size_t used = Step(bytes, reply);
            bytes.remove_prefix(used);
            if (m_ready) {
                m_ready = false;
                done(std::move(reply));
            }
        }
    }
    // The reply under way is given up: what is left of it is dropped up to its
    // end line. Nothing happens when none of it has come.
    void Abandon();
    // Some of a reply has come (more than line ends).
    bool InReply() const;
    // Bytes held now (bounded by the cap plus one marker).
    std::size_t Held() const { return m_text.size(); }

private:
    std::size_t Step(std::string_view bytes, LookupReply& reply);
    void EndLine(std::string_view before, LookupReply& reply);
    void LineDone(std::size_t end, LookupReply& reply);
    void Reset();

    std::size_t m_maxReply;
    std::string m_text;           // the reply so far (dropping: the current line only)
    std::size_t m_line = 0;       // where the unfinished line starts in m_text
    std::size_t m_scanned = 0;    // the marker is not in m_text before this
    bool m_hasLine = false;       // a non-empty line of the reply has ended
    bool m_skipLine = false;      // the rest of an end line is being consumed
    bool m_dropping = false;      // the rest of a given-up reply is being dropped
    bool m_afterError = false;    // the last line ended a reply as an error
    std::string m_errorId;        // and its first field
    bool m_ready = false;
};
