// The quote monitor file (".qmn"): a damaged file fails cleanly; one that
// reads writes bytes that read back and write the same bytes again.
#include "libs/pricewall/MonitorFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MonitorData first;
    MonitorFileInfo info;
    if (!ReadMonitorFile(std::string_view(reinterpret_cast<const char*>(data), size), first, info)) return 0;
    const std::string written = WriteMonitorFile(first);
    MonitorData second;
    MonitorFileInfo again;
    if (!ReadMonitorFile(written, second, again) || again.version != kMonitorFileVersion) __builtin_trap();
    if (WriteMonitorFile(second) != written) __builtin_trap();
    return 0;
}
