// Chart document files: the chart's block and every series of its chart
// data. A stream the chart takes must write out and read back to the same
// bytes.
#include "chart/KestroChart.h"
#include "platform/base/Archive.h"
#include "tests/chart/support/ChartFixture.h"

#include <cstdint>
#include <string>

namespace {

std::string Write(const CKestroChart& chart) {
    pv::ArchiveWriter ar;
    chart.Serialize(ar);
    return ar.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Settings, bar-count table and default macro, as the program has them.
    static chart_test::ChartScope scope;
    CKestroChart chart;
    pv::ArchiveReader in(data, size);
    if (!chart.Serialize(in)) return 0;
    const std::string once = Write(chart);
    CKestroChart again;
    pv::ArchiveReader back(once);
    if (!again.Serialize(back)) __builtin_trap();
    if (Write(again) != once) __builtin_trap();
    return 0;
}
