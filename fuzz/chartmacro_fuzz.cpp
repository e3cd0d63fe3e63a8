// ".chm" chart macros: the archive stream of every layout from 1000 on. A
// macro that reads soundly must also save and read back; through the files
// (LoadFile, SaveFile) a saved macro loads back to what writes the same
// bytes and saves to the same file. A chart then computes its studies from the loaded macro.
#include "chart/KestroChart.h"
#include "fuzz/support/FuzzSupport.h"
#include "platform/base/Archive.h"
#include "series/ChartMacro.h"
#include "tests/chart/support/ChartFixture.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

namespace {
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static chart_test::ChartScope scope;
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

    // The same through the files.
    const std::string dir = pv::fuzz::ScratchDir();
    if (!pv::fuzz::WriteFileBytes(dir + "in.chm", pv::fuzz::Bytes(data, size))) return 0;
    CChartMacro loaded;
    if (!loaded.LoadFile(dir + "in.chm")) return 0;
    if (!loaded.SaveFile(dir + "once.chm")) return 0;
    CChartMacro reloaded;
    if (!reloaded.LoadFile(dir + "once.chm")) __builtin_trap();
    pv::ArchiveWriter first, second;
    loaded.Write(first);
    reloaded.Write(second);
    if (first.Data() != second.Data()) __builtin_trap();
    if (!reloaded.SaveFile(dir + "twice.chm") || ReadAll(dir + "once.chm") != ReadAll(dir + "twice.chm"))
        __builtin_trap();

    // Studies of a chart from the loaded macro (the program's current one).
    g_chartMacro.CopyFrom(loaded);
    (void)chart_test::MakeChart(60, 20240110);
    g_chartMacro.ResetContents();
    return 0;
}
