// Chart document files: the chart's block and every series of its chart
// data. A stream the chart takes has its daily bars in date order, finite
// prices and a symbol that passes the symbol rule (or none), and must write
// out and read back to the same bytes.
#include "chart/KestroChart.h"
#include "platform/base/Archive.h"
#include "platform/base/Symbols.h"
#include "tests/chart/support/ChartFixture.h"

#include <cmath>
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
    const CChartData& d = chart.m_data;
    for (std::size_t i = 1; i < d.m_daySerials.size(); ++i)
        if (d.m_daySerials[i] <= d.m_daySerials[i - 1]) __builtin_trap();
    for (std::size_t i = 1; i < d.m_dailyDates.size(); ++i)
        if (d.m_dailyDates[i] <= d.m_dailyDates[i - 1]) __builtin_trap();
    for (int tf = 0; tf < kTimeFrames; ++tf)
        for (int k = 0; k <= 4; ++k)
            for (float v : d.m_base[tf][k].values)
                if (!std::isfinite(v)) __builtin_trap();
    if (!chart.m_symbol.empty() && !pv::IsValidSymbol(chart.m_symbol)) __builtin_trap();
    const std::string once = Write(chart);
    CKestroChart again;
    pv::ArchiveReader back(once);
    if (!again.Serialize(back)) __builtin_trap();
    if (Write(again) != once) __builtin_trap();
    return 0;
}
