// The feed's level-1 and admin lines: the line reader, the update line
// reader with the default layout and with one a names line in the input
// chose, and the level-1 connection's queue. Byte 0 chooses how the rest is
// cut into reads. Properties: the lines do not depend on how the bytes are
// cut; the reader holds at most its cap; the connection keeps no state for
// symbols it does not watch and no more lines than its bound, and hands on
// only lines of a feed line's shape (the others are counted as bad).
#include "fuzz/support/FuzzSupport.h"
#include "quotes/FeedLines.h"
#include "quotes/FeedSocket.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCap = 200;

std::vector<std::string> ReadLines(std::string_view bytes, std::size_t cut, FeedLineReader& reader,
                                   std::size_t cap = kCap) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size(); at += cut) {
        reader.Feed(bytes.substr(at, cut), [&](std::string_view l) { lines.emplace_back(l); });
        if (reader.Partial().size() > cap) __builtin_trap();
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cut = 1 + data[0] % 17;
    const std::string_view bytes = pv::fuzz::Bytes(data + 1, size - 1);

    FeedLineReader whole(kCap), pieces(kCap);
    const std::vector<std::string> lines = ReadLines(bytes, bytes.size() + 1, whole);
    if (ReadLines(bytes, cut, pieces) != lines) __builtin_trap();

    FeedFieldPositions chosen;
    const FeedFieldPositions defaults;
    RTQUOTE quote;
    std::memset(&quote, 0, sizeof quote);
    for (const std::string& line : lines) {
        if (line.empty() || line.size() > kCap) __builtin_trap();
        chosen.ApplyNamesLine(line);
        FEED_UPDATE update;
        if (ParseFeedUpdate(line, defaults, update)) ApplyFeedUpdate(update, quote);
        if (ParseFeedUpdate(line, chosen, update)) {
            if (!QuoteSymbolFits(update.symbol)) __builtin_trap();
            ApplyFeedUpdate(update, quote);
        }
        (void)AdminLineConnected(line);
    }

    FeedLineReader full;
    const std::size_t fullLines = ReadLines(bytes, cut, full, FeedLineReader::kMaxLine).size();
    CDTNSocket level1(CDTNSocket::Mode::Level1);
    level1.Watch("IBM");
    level1.Watch("A");
    for (std::size_t at = 0; at < bytes.size(); at += cut) level1.Receive(bytes.substr(at, cut));
    if (level1.TrackedSymbols() > 2) __builtin_trap();
    if (level1.QueuedLines() > fullLines) __builtin_trap();
    if (level1.QueuedLines() + level1.BadLines() > fullLines) __builtin_trap();
    std::string queued;
    while (level1.TakeLine(queued))
        if (!IsLevel1LineShape(queued)) __builtin_trap();
    return 0;
}
