// ".flt" condition filters (a fixed 133-byte record), loaded and turned into
// the server numbering without a filter catalogue.
#include "filters/LocalFilter.h"
#include "fuzz/support/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string dir = pv::fuzz::ScratchDir();
    if (!pv::fuzz::WriteFileBytes(dir + "in.flt", pv::fuzz::Bytes(data, size))) return 0;
    CLocalFilter filter;
    if (!filter.LoadFile(dir + "in.flt")) return 0;
    for (int i = 1; i <= CLocalFilter::kLocalConditions; ++i) (void)filter.GetSelectedBit(i);
    if (!filter.SaveFile(dir + "out.flt")) return 0;
    CLocalFilter again;
    if (!again.LoadFile(dir + "out.flt")) __builtin_trap();
    return 0;
}
