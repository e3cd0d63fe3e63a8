// ".chm" chart macros: the archive stream of every layout from 1000 on. A
// macro that reads soundly must also save and read back.
#include "platform/base/Archive.h"
#include "series/ChartMacro.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CChartMacro macro;
    pv::ArchiveReader in(data, size);
    macro.Serialize(in);
    if (in.Failed()) return 0;
    pv::ArchiveWriter out;
    macro.Write(out);
    CChartMacro again;
    pv::ArchiveReader back(out.Data());
    again.Serialize(back);
    if (back.Failed()) __builtin_trap();
    return 0;
}
