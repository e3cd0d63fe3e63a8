// The lookup connection's replies.
#include "quotes/LookupReplies.h"

#include <algorithm>

namespace {

// Dropped bytes may pile up to this length before they are trimmed, so a long line arriving in
// small reads does not shift the buffer at every read.
constexpr std::size_t kKeepWhileDropping = 1024;

bool LineEnd(char c) { return c == '\r' || c == '\n'; }

std::size_t FindLineEnd(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size() && !LineEnd(bytes[i])) ++i;
    return i;
}

// The first field of a line (all of it without a comma).
std::string_view FirstField(std::string_view line) { return line.substr(0, line.find(',')); }

// "<id>,E,<message>": the feed's error line.
bool ErrorLine(std::string_view line) {
    if (line.rfind("<BEGIN>", 0) == 0) return false;
    const std::size_t comma = line.find(',');
    if (comma == std::string_view::npos) return false;
    const std::string_view rest = line.substr(comma + 1);
    return rest.substr(0, rest.find(',')) == "E";
}

} // namespace

// Forgets the text held but leaves m_dropping, m_afterError and m_errorId alone: callers rely on
// those outliving it, as when the LF of a CRLF comes after an error line.
void LookupReplyReader::Reset() {
    m_text.clear();
    if (m_text.capacity() > 64 * 1024) m_text.shrink_to_fit();
    m_line = 0;
    m_scanned = 0;
    m_hasLine = false;
}

bool LookupReplyReader::InReply() const { return m_hasLine || m_line < m_text.size(); }

void LookupReplyReader::Abandon() {
    m_afterError = false;
    if (!InReply() || m_dropping) return;
    // Keep only the unfinished line: the end line may be coming in it.
    m_text.erase(0, m_line);
    // Positions shift down by the erased length: m_line 100 and m_scanned 104 become 0 and 4.
    m_scanned = m_scanned > m_line ? m_scanned - m_line : 0;
    m_line = 0;
    m_hasLine = false;
    m_dropping = true;
}

// Decides what an end line closes: a reply being dropped, an error reply already handed on, or a
// normal reply, the one case that sets m_ready.
void LookupReplyReader::EndLine(std::string_view before, LookupReply& reply) {
    if (m_dropping) {  // the end of a reply given up: nothing more of it
        m_dropping = false;
        m_afterError = false;
        Reset();
        return;
    }
    if (m_afterError && !m_hasLine) {
        m_afterError = false;
        std::string_view id = FirstField(before);
        // After "AAPL,E,!NO_DATA!,," both "!ENDMSG!" and "AAPL,!ENDMSG!" land here; counting
        // either as a reply would complete the next request with no text.
        if (id.empty() || id == m_errorId) {  // the error reply's own end line
            Reset();
            return;
        }
    }
    m_afterError = false;
    std::size_t end = m_line;
    while (end > 0 && LineEnd(m_text[end - 1])) --end;
    reply.kind = LookupReply::Kind::Complete;
    reply.text.assign(m_text, 0, end);
    m_ready = true;
    Reset();
}

void LookupReplyReader::LineDone(std::size_t end, LookupReply& reply) {
    const std::string_view line(m_text.data() + m_line, end - m_line);
    if (m_dropping || (line.empty() && !m_hasLine)) {
        Reset();
        return;
    }
    if (line.empty()) {
        m_line = m_text.size();
        return;
    }
    if (!m_hasLine && ErrorLine(line)) {
        reply.kind = LookupReply::Kind::Error;
        // Both copies are made before Reset, since `line` points into m_text.
        reply.text.assign(line);
        m_errorId.assign(FirstField(line));
        m_afterError = true;
        m_ready = true;
        Reset();
        return;
    }
    m_afterError = false;
    m_hasLine = true;
    m_line = m_text.size();
    m_scanned = m_line;
}

// Consumes at most one line and returns the bytes used, so Feed can hand on a finished reply
// before the next line is read.
std::size_t LookupReplyReader::Step(std::string_view bytes, LookupReply& reply) {
    const std::size_t end = FindLineEnd(bytes);
    const bool ended = end < bytes.size();
    if (m_skipLine) {  // the rest of an end line
        if (ended) m_skipLine = false;
        return ended ? end + 1 : end;
    }
    m_text.append(bytes.data(), end);
    const std::size_t back = kMarker.size() - 1;
    // Backs up seven characters so a marker split between reads is found: with "!END" scanned,
    // m_scanned is 4 and the search restarts at 0 when "MSG!" comes. It never reaches back past
    // the start of the current line.
    const std::size_t from = std::max(m_line, m_scanned > back ? m_scanned - back : 0);
    const std::size_t at = m_text.find(kMarker, from);
    if (at != std::string::npos) {
        const std::string before = m_text.substr(m_line, at - m_line);
        EndLine(before, reply);
        if (ended) return end + 1;
        m_skipLine = true;
        return end;
    }
    m_scanned = m_text.size();
    if (ended) {
        m_text.push_back(bytes[end]);
        LineDone(m_text.size() - 1, reply);
    }
    if (m_dropping) {
        if (m_text.size() > kKeepWhileDropping) {  // only a marker's length is needed
            m_text.erase(0, m_text.size() - back);
            m_line = 0;
            m_scanned = m_text.size();
        }
    } else if (!m_ready && m_text.size() > m_maxReply) {
        reply.kind = LookupReply::Kind::TooLong;
        m_ready = true;
        m_afterError = false;
        // The tail of the unfinished line stays, as a marker may already have begun in it.
        m_text.erase(0, m_line);
        if (m_text.size() > back) m_text.erase(0, m_text.size() - back);
        m_text.shrink_to_fit();
        m_line = 0;
        m_scanned = m_text.size();
        m_hasLine = false;
        m_dropping = true;
    }
    return ended ? end + 1 : end;
}
