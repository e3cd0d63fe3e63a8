// Level-1 and admin lines of the quote feed.
#include "quotes/FeedLines.h"

#include "server/SessionText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <limits>

namespace {

using session_text::EqualNoCase;

// A number field: empty is no value (0); anything but a whole decimal number
// makes the line malformed.
bool ReadNumber(std::string_view field, double& value) {
    // Set first, so an empty field reads as 0 and still succeeds.
    value = 0;
    if (field.empty()) return true;
    const char* first = field.data();
    const char* last = first + field.size();
    // from_chars accepts a minus sign but no plus sign, so "+1.5" has to lose its plus here.
    if (*first == '+') ++first;
    // Reaching the end of the field is part of the test: "12a" stops at the letter and fails.
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc() && end == last;
}

// Larger than feed_field::kCount, so every default position fits; only a names line can place a
// value beyond it.
constexpr int kMaxFields = 96;

} // namespace

void SplitCommaFields(std::string_view text, std::vector<std::string>& out, int maxCount) {
    out.clear();
    std::size_t start = 0;
    while (true) {
        // With maxCount 3, "a,b,c,d" gives "a", "b" and "c,d". With maxCount 1 the text is not
        // split at all.
        if (maxCount > 0 && static_cast<int>(out.size()) >= maxCount - 1) {
            if (start < text.size()) out.emplace_back(text.substr(start));
            return;
        }
        const std::size_t comma = text.find(',', start);
        // An empty rest adds no piece: "a,,b," gives "a", an empty piece and "b".
        if (comma == std::string_view::npos) {
            if (start < text.size()) out.emplace_back(text.substr(start));
            return;
        }
        out.emplace_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

// Counting goes on after `out` is full, so a caller must check an index against both the returned
// count and its own capacity before reading a view.
int SplitCommaViews(std::string_view text, std::string_view* out, int capacity) {
    int count = 0;
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        const void* hit = std::memchr(p, ',', static_cast<std::size_t>(end - p));
        if (!hit) {
            if (p < end) {
                if (count < capacity) out[count] = std::string_view(p, static_cast<std::size_t>(end - p));
                ++count;
            }
            return count;
        }
        const char* comma = static_cast<const char*>(hit);
        if (count < capacity) out[count] = std::string_view(p, static_cast<std::size_t>(comma - p));
        ++count;
        p = comma + 1;
    }
}

void FeedFieldPositions::Reset() {
    for (int i = 0; i < feed_field::kCount; ++i) pos[static_cast<std::size_t>(i)] = i;
}

bool FeedFieldPositions::ApplyNamesLine(std::string_view line) {
    static constexpr std::string_view kMarker = "CURRENT UPDATE FIELDNAMES,";
    if (line.size() < 2) return false;
    // The search starts at the second character, so the marker needs at least one character before
    // it, such as the kind letter. The size test above keeps substr(1) within the line.
    const std::size_t at = line.substr(1).find(kMarker);
    if (at == std::string_view::npos) return false;
    std::string_view rest = line.substr(1 + at + kMarker.size());
    static constexpr struct {
        std::string_view name;
        int entry;
    } kNames[] = {{"last", feed_field::kLast},
                  {"total volume", feed_field::kTotalVolume},
                  {"incremental volume", feed_field::kIncrementalVolume},
                  {"high", feed_field::kHigh},
                  {"low", feed_field::kLow},
                  {"bid", feed_field::kBid},
                  {"ask", feed_field::kAsk},
                  {"bid size", feed_field::kBidSize},
                  {"ask size", feed_field::kAskSize},
                  {"last trade time", feed_field::kLastTradeTime},
                  {"open", feed_field::kOpen},
                  {"close", feed_field::kClose}};
    // Counting starts at 1 because field 0 of an update line is its kind letter. After "S,CURRENT
    // UPDATE FIELDNAMES,Symbol,Last" the last price has position 2, which is where "Q,ABC,10.5"
    // carries it.
    int position = 1;
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        // An empty name ends the list, including the one left by a trailing comma.
        if (name.empty()) break;
        // A name outside the table changes no entry but still uses up a position. Entries the line
        // does not name keep the position they had, since nothing is reset here.
        for (const auto& n : kNames)
            if (EqualNoCase(name, n.name)) pos[static_cast<std::size_t>(n.entry)] = position;
        ++position;
        if (comma == std::string_view::npos) break;
        rest = rest.substr(comma + 1);
    }
    return true;
}

FeedRead ReadFeedUpdate(std::string_view line, const FeedFieldPositions& positions, FEED_UPDATE& out) {
    std::string_view fields[kMaxFields];
    const int count = SplitCommaViews(line, fields, kMaxFields);
    // Two pieces at least, so the kind and symbol fields read below are filled.
    if (count < 2) return FeedRead::Malformed;
    const std::string_view head = fields[0];
    if (head.size() != 1) return FeedRead::Malformed;
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(head[0])));
    if (first != 'Q' && first != 'P') return FeedRead::Malformed;
    // A "Q" line follows the chosen layout, a "P" line the default one.
    const bool byLayout = first == 'Q';
    // Maps a table entry to its field in this line. The symbol does not go through it: it is read
    // from field 1 for both kinds.
    auto at = [&](int entry) { return byLayout ? positions.pos[static_cast<std::size_t>(entry)] : entry; };

    // Cleared before the remaining checks, so after a result other than Update `out` may be partly
    // filled and must not be applied.
    out = FEED_UPDATE();
    out.symbol = fields[feed_field::kSymbol];
    if (!QuoteSymbolFits(out.symbol)) return FeedRead::Malformed;

    static constexpr int kEntries[] = {feed_field::kLast,      feed_field::kTotalVolume, feed_field::kIncrementalVolume,
                                       feed_field::kHigh,      feed_field::kLow,         feed_field::kBid,
                                       feed_field::kAsk,       feed_field::kBidSize,     feed_field::kAskSize,
                                       feed_field::kLastTradeTime, feed_field::kOpen,    feed_field::kClose};
    // A field the line does not reach reads as empty (no value); one beyond
    // what a line is split into here cannot be read, and the line is dropped.
    for (const int e : kEntries)
        if (at(e) >= kMaxFields && at(e) < count) return FeedRead::Malformed;
    // Tests both limits, because the count may exceed the number of views stored.
    auto field = [&](int entry) {
        const int p = at(entry);
        return p < count && p < kMaxFields ? fields[p] : std::string_view();
    };

    const std::string_view time = field(feed_field::kLastTradeTime);
    if (time.empty()) return FeedRead::Malformed;
    // The last character of the trade time tells the kind of update: "14:05t" is a trade, "14:05b"
    // a quote update.
    const char letter = time.back();
    if (letter == 't' || letter == 'o')
        out.trade = true;
    else if (letter != 'a' && letter != 'b')
        return FeedRead::Ignored;
    out.kind = letter;

    double v[feed_field::kCount] = {};
    for (const int e : kEntries) {
        if (e == feed_field::kLastTradeTime) continue;
        // Every value is checked, even one this kind of update does not use, so one bad number
        // rejects the whole line.
        if (!ReadNumber(field(e), v[e])) return FeedRead::Malformed;
    }
    out.last = static_cast<float>(v[feed_field::kLast]);
    out.high = static_cast<float>(v[feed_field::kHigh]);
    out.low = static_cast<float>(v[feed_field::kLow]);
    out.open = static_cast<float>(v[feed_field::kOpen]);
    out.previousClose = static_cast<float>(v[feed_field::kClose]);
    out.bid = static_cast<float>(v[feed_field::kBid]);
    out.ask = static_cast<float>(v[feed_field::kAsk]);
    // Counts beyond what a long holds (a peer's digits can be any length)
    // are cut to its range; a value that is not a number counts as 0.
    auto toCount = [](double d) -> long {
        // from_chars also reads "nan" as a number, so it can get this far; it is the one value
        // that differs from itself.
        if (!(d == d)) return 0;
        // The bound lies a little below the largest 64-bit long, because casting a double outside
        // the range of long is undefined.
        if (d >= 9.2e18) return std::numeric_limits<long>::max();
        if (d <= -9.2e18) return std::numeric_limits<long>::min();
        return static_cast<long>(d);
    };
    out.bidSize = toCount(v[feed_field::kBidSize]);
    out.askSize = toCount(v[feed_field::kAskSize]);
    out.volume = toCount(v[feed_field::kTotalVolume]);
    // Left at 0 for quote updates, which keeps ApplyFeedUpdate from changing the tick and the
    // trade size.
    if (out.trade) out.tradeSize = toCount(v[feed_field::kIncrementalVolume]);

    // Trades marked 'o' and times shorter than five characters keep hour and minute at -1, and the
    // record then keeps its old time.
    if (out.trade && letter == 't' && time.size() >= 5) {
        auto two = [&](std::size_t i) -> int {
            const char a = time[i], b = time[i + 1];
            if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
            return (a - '0') * 10 + (b - '0');
        };
        // Both parts need two digits with a colon at index 2: "14:05t" gives 14 and 5, while
        // "9:30t" makes the line Malformed.
        const int hour = two(0), minute = two(3);
        if (hour < 0 || minute < 0 || time[2] != ':') return FeedRead::Malformed;
        out.hour = hour;
        out.minute = minute;
    }
    return FeedRead::Update;
}

bool ParseFeedUpdate(std::string_view line, const FeedFieldPositions& positions, FEED_UPDATE& out) {
    return ReadFeedUpdate(line, positions, out) == FeedRead::Update;
}

bool IsLevel1LineShape(std::string_view line) {
    if (line.size() < 2 || line[1] != ',') return false;
    const char c = line[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsFeedServerLine(std::string_view line) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    return line.rfind("S,SERVER DISCONNECTED", 0) == 0 || line.rfind("S,SERVER CONNECTED", 0) == 0;
}

FEED_APPLIED ApplyFeedUpdate(const FEED_UPDATE& u, RTQUOTE& q) {
    FEED_APPLIED applied;
    // The old values are taken before anything is written, because the change flags at the end
    // compare against them.
    const float oldBid = q.bid, oldAsk = q.ask, oldBidSize = q.bidSize, oldAskSize = q.askSize;
    q.bidAskChange = 0;
    q.bidUp = q.askUp = q.bidDown = q.askDown = 0;
    q.updated = 1;
    constexpr float kMin = 0.0001f;
    // A value at or below the threshold means the line carried none, and the record keeps what it
    // had.
    if (u.last > kMin) {
        if (u.tradeSize > 0) {
            // Must run before q.last is overwritten. A trade at 10.2 after 10.1 gives 1, one at
            // 10.0 gives 2, and an equal price sets the tick back to 0.
            q.tick = u.last > q.last ? 1 : (u.last < q.last ? 2 : 0);
            applied.direction = q.tick;
        }
        q.last = u.last;
    }
    if (u.high > kMin) q.high = u.high;
    if (u.low > kMin) q.low = u.low;
    if (u.open > kMin) q.open = u.open;
    if (u.previousClose > kMin) q.previousClose = u.previousClose;
    if (u.bid > kMin) q.bid = u.bid;
    if (u.ask > kMin) q.ask = u.ask;
    if (u.bidSize > 0) q.bidSize = static_cast<float>(u.bidSize);
    if (u.askSize > 0) q.askSize = static_cast<float>(u.askSize);
    if (u.volume > 0) q.volume = static_cast<float>(u.volume);
    if (u.tradeSize > 0) q.tradeSize = static_cast<float>(u.tradeSize);

    // Worked out from the record and not from the update, so a line that brings only a new
    // previous close also corrects the change. With last 10.5 and previous close 10 it is 0.5.
    float change = 0;
    if (q.previousClose > kMin)
        change = q.last - q.previousClose;
    else if (q.open > kMin)
        change = q.last - q.open;
    // Differences below a tenth of a cent are float rounding noise and would otherwise show as a
    // rise or fall.
    if ((change > 0 && change < 0.001f) || (change < 0 && change > -0.001f)) change = 0;
    q.change = change;

    if (u.hour >= 0) {
        q.hour = static_cast<uint8_t>(u.hour);
        q.minute = static_cast<uint8_t>(u.minute);
    }
    const bool priceChanged = q.bid != oldBid || q.ask != oldAsk;
    const bool sizeChanged = q.bidSize != oldBidSize || q.askSize != oldAskSize;
    if (priceChanged || sizeChanged) {
        // 1 means a price changed, 2 a size, 3 both. If the bid goes from 10.0 to 10.1 and the ask
        // size changes too, the value is 3 and bidUp is set.
        q.bidAskChange = static_cast<uint8_t>((priceChanged ? 1 : 0) + (sizeChanged ? 2 : 0));
        if (q.bid > oldBid) q.bidUp = 1;
        if (q.bid < oldBid) q.bidDown = 1;
        if (q.ask > oldAsk) q.askUp = 1;
        if (q.ask < oldAsk) q.askDown = 1;
    }
    applied.tradeSize = u.tradeSize > 0 ? static_cast<int>(u.tradeSize) : 0;
    return applied;
}

bool AdminLineConnected(std::string_view line) {
    if (line.find("S,SERVER CONNECTED") != std::string_view::npos) return true;
    if (line.find("S,STATS") == std::string_view::npos) return false;
    // This match depends on case but may stand anywhere in the line; the field test below ignores
    // case but looks at field 12 alone.
    if (line.find(",Connected,") != std::string_view::npos) return true;
    std::string_view fields[16];
    const int count = SplitCommaViews(line, fields, 16);
    // The count test keeps a shorter line from being judged by a field it does not have.
    return count >= 13 && EqualNoCase(fields[12], "connected");
}
