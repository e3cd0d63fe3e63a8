// "newscats.dat", the user's news folders. Properties: the reader takes any
// bytes without reading past them or sizing anything from a count the bytes
// cannot hold; what it accepts has parents that are earlier records (or -1)
// and writes back to bytes that read again to the same records (a folder
// carries no code); a refused file leaves the caller's records as they were.
#include "quotes/NewsFolders.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::vector<NewsFolderRecord> kept = {{0, "Kept", "", -1}};
    std::vector<NewsFolderRecord> records = kept;
    std::string error;
    if (!ReadNewsFolders(bytes, records, &error)) {
        if (records != kept || error.empty()) __builtin_trap();
        return 0;
    }
    if (records.size() > size / kNewsFolderRecordMin) __builtin_trap();
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int parent = records[i].parent;
        if (parent != -1 && (parent < 0 || static_cast<std::size_t>(parent) >= i)) __builtin_trap();
        if (records[i].type != 0 && records[i].type != 1) __builtin_trap();
    }
    std::vector<NewsFolderRecord> again;
    if (!ReadNewsFolders(WriteNewsFolders(records), again)) __builtin_trap();
    // What was read writes back and reads again as it was.
    if (again != records) __builtin_trap();
    for (const auto& r : records)
        if (r.type != 1 && !r.code.empty()) __builtin_trap();
    return 0;
}
