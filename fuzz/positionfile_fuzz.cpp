// The position monitor file (".pmn"): a damaged file is refused and leaves
// the sheet as it was; one that reads writes bytes that read back and write
// the same bytes again.
#include "portfolio/PMonitorCore.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pv::portfolio::CPMonitorCore first;
    first.CreateSheet();
    const std::string before = first.PositionFileBytes();
    if (!first.ReadPositionBytes(std::string_view(reinterpret_cast<const char*>(data), size))) {
        if (first.PositionFileBytes() != before) __builtin_trap();
        return 0;
    }
    const std::string written = first.PositionFileBytes();
    pv::portfolio::CPMonitorCore second;
    if (!second.ReadPositionBytes(written)) __builtin_trap();
    if (second.PositionFileBytes() != written) __builtin_trap();
    return 0;
}
