#pragma once
// The quote feed's level-1 and admin lines: comma fields, the field
// positions of update lines, and what one summary ("P") or update ("Q") line
// does to a quote record. Pure functions; the hub calls them on the window
// thread, the benchmark calls them directly.
#include "quotes/QuoteRecords.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Splits `text` at commas into `out` (emptied first): every piece, empty ones
// included; after the last comma the rest only when it is not empty. With
// `maxCount` above 0, once maxCount - 1 pieces are taken the rest of the
// text is the last piece.
void SplitCommaFields(std::string_view text, std::vector<std::string>& out, int maxCount = 0);

// The same splitting into views of `text`, at most `capacity` of them; the
// count of pieces (which may exceed capacity: the rest are not stored).
int SplitCommaViews(std::string_view text, std::string_view* out, int capacity);

// Entries of the field position table (the default update layout).
namespace feed_field {
inline constexpr int kSymbol = 1;
inline constexpr int kLast = 3;
inline constexpr int kTotalVolume = 6;
inline constexpr int kIncrementalVolume = 7;
inline constexpr int kHigh = 8;
inline constexpr int kLow = 9;
inline constexpr int kBid = 10;
inline constexpr int kAsk = 11;
inline constexpr int kBidSize = 12;
inline constexpr int kAskSize = 13;
inline constexpr int kLastTradeTime = 17;
inline constexpr int kOpen = 19;
inline constexpr int kClose = 20;
inline constexpr int kCount = 67;
} // namespace feed_field

// The field positions of "Q" lines: entry i is where value i stands.
struct FeedFieldPositions {
    std::array<int, feed_field::kCount> pos{};
    FeedFieldPositions() { Reset(); }
    // Every entry i to i (the default layout).
    void Reset();
    // Takes the names of a "CURRENT UPDATE FIELDNAMES," system line; false
    // (nothing changed) when the line is not one.
    bool ApplyNamesLine(std::string_view line);
};

// The values one update line carries, read by a position table.
struct FEED_UPDATE {
    std::string_view symbol;
    char kind = 0;            // 't' or 'o' a trade, 'a' or 'b' a quote update
    bool trade = false;
    float last = 0, high = 0, low = 0, open = 0, previousClose = 0, bid = 0, ask = 0;
    long bidSize = 0, askSize = 0, volume = 0, tradeSize = 0;
    int hour = -1, minute = -1;  // from a trade time, else -1
};

// Reads a "P" or "Q" line (views into `line`). A value whose field the line
// does not reach reads as empty (0). False when the line changes nothing: not
// an update line, no symbol or a symbol too long for a record, a trade time
// that is empty (also when the line stops before it) or ends in another
// letter ("T", an extended-hours trade), a value field that is not a number,
// or a layout that places a value beyond the fields a line is read into.
bool ParseFeedUpdate(std::string_view line, const FeedFieldPositions& positions, FEED_UPDATE& out);

// The same reading, saying why a line changes nothing: an update that
// changes no record by the feed's rules (a trade time ending in a letter
// other than t, o, a or b) is Ignored; any other line that does not read is
// Malformed.
enum class FeedRead { Update, Ignored, Malformed };
FeedRead ReadFeedUpdate(std::string_view line, const FeedFieldPositions& positions, FEED_UPDATE& out);

// Whether a level-1 line has the shape of one: a kind letter, then a comma
// (feed lines of every kind are comma fields after their kind).
bool IsLevel1LineShape(std::string_view line);

// Whether a system line says the feed client's server was lost or is back
// (besides the names line, the only system lines the hub acts on).
bool IsFeedServerLine(std::string_view line);

// What applying an update did, for delivery and the ticker tape.
struct FEED_APPLIED {
    int tradeSize = 0;   // 0: the update holds no trade
    int direction = 0;   // the tick this update worked out (1 up, 2 down), 0 none
};

// Applies a parsed update to the symbol's record (the rules of the feed):
// bid/ask change fields cleared and set anew, updated := 1, prices and sizes
// only when above 0.0001, the change from the previous close or the open,
// the time of a trade.
FEED_APPLIED ApplyFeedUpdate(const FEED_UPDATE& update, RTQUOTE& quote);

// True when an admin line says the feed client reached its server.
bool AdminLineConnected(std::string_view line);

// Cuts `buffer` (a whole text, or the partial text plus new bytes) into lines
// at every CR or LF; calls `take` for each non-empty line and leaves the
// unfinished rest in `buffer`.
template <typename Take>
void CutFeedLines(std::string& buffer, Take&& take) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < buffer.size(); ++i) {
        const char c = buffer[i];
        if (c != '\r' && c != '\n') continue;
        if (i > start) take(std::string_view(buffer).substr(start, i - start));
        start = i + 1;
    }
    buffer.erase(0, start);
}

// The line reader of a connection: bytes in as they are read, every non-empty
// line out once it ends at CR or LF. Each byte is looked at once (the
// unfinished line is kept, never scanned again), and a line longer than the
// cap is dropped whole: its bytes are not kept, and reading starts again
// after its line end.
class FeedLineReader {
public:
    static constexpr std::size_t kMaxLine = 64 * 1024;

    explicit FeedLineReader(std::size_t maxLine = kMaxLine) : m_maxLine(maxLine) {}

    template <typename Take>
    void Feed(std::string_view bytes, Take&& take) {
        std::size_t pos = 0;
        while (pos < bytes.size()) {
            std::size_t end = pos;
            while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
            const std::string_view piece = bytes.substr(pos, end - pos);
            if (end == bytes.size()) {  // the line goes on in a later read
                Keep(piece);
                return;
            }
            pos = end + 1;
            if (m_skipping) {
                m_skipping = false;
                continue;
            }
            if (m_partial.empty()) {
                if (piece.size() > m_maxLine)
                    ++m_dropped;
                else if (!piece.empty())
                    take(piece);
                continue;
            }
            if (m_partial.size() + piece.size() > m_maxLine) {
                m_partial.clear();
                ++m_dropped;
                continue;
            }
            m_partial.append(piece);
            take(std::string_view(m_partial));
            m_partial.clear();
        }
    }
    // The unfinished line.
    const std::string& Partial() const { return m_partial; }
    // Lines dropped for their length so far.
    std::size_t DroppedLines() const { return m_dropped; }

private:
    void Keep(std::string_view piece) {
        if (m_skipping) return;
        if (m_partial.size() + piece.size() > m_maxLine) {
            m_partial.clear();
            m_partial.shrink_to_fit();
            m_skipping = true;
            ++m_dropped;
            return;
        }
        m_partial.append(piece);
    }

    std::size_t m_maxLine;
    std::string m_partial;
    bool m_skipping = false;
    std::size_t m_dropped = 0;
};
