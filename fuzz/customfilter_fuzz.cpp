// ".cfi" custom filters: header, bounds and trailer read from outside bytes,
// written again and read back the same.
#include "filters/CustomFilter.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CCustomFilter filter;
    if (!filter.ReadBytes(std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    for (int i = 0; i < filter.GetItemCount(); ++i) (void)filter.GetItemColumn(i);
    const std::string bytes = filter.WriteBytes();
    CCustomFilter again;
    if (!again.ReadBytes(bytes) || again.GetItemCount() != filter.GetItemCount() || again.WriteBytes() != bytes)
        __builtin_trap();
    return 0;
}
