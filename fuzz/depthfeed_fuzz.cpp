// The quote feed's level-2 lines as the level II host reads them: the bytes
// cut into lines, each line parsed into a market-maker record. Byte 0
// chooses how the rest is cut into reads. Properties: the records do not
// depend on how the bytes are cut; a record's symbol fits the pages' 12
// characters, passes the symbol rule and ends in a NUL, its id has 1 to 4
// characters and starts with none of them blank, its status is
// open or closed, and a side that is not valid has no price.
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/Symbols.h"
#include "quotes/FeedLines.h"
#include "tools/depthhost/DepthFeed.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> Records(std::string_view bytes, std::size_t cut) {
    FeedLineReader reader(4096);
    std::vector<std::string> out;
    for (std::size_t at = 0; at < bytes.size(); at += cut)
        reader.Feed(bytes.substr(at, cut), [&](std::string_view line) {
            OLD_MKT_MAKER r;
            if (!ParseLevel2Line(line, r)) return;
            const std::string symbol = FieldText(r.symbol, sizeof r.symbol);
            const std::string id = MakerIdText(r.mmid);
            if (!pv::IsValidSymbol(symbol) || symbol.size() > kPageSymbolMax ||
                r.symbol[sizeof r.symbol - 1] != '\0')
                __builtin_trap();
            if (id.empty() || id.size() > 4 || r.mmid[0] == ' ') __builtin_trap();
            if (r.status != 0 && r.status != kMakerClosed) __builtin_trap();
            if (r.status == kMakerClosed && (r.bidPrice != 0 || r.askPrice != 0)) __builtin_trap();
            out.emplace_back(reinterpret_cast<const char*>(&r), sizeof r);
        });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t cut = 1 + data[0] % 13;
    const std::string_view bytes = pv::fuzz::Bytes(data + 1, size - 1);
    if (Records(bytes, bytes.size() + 1) != Records(bytes, cut)) __builtin_trap();
    return 0;
}
