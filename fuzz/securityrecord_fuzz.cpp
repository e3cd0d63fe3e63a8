// Security records in their archive form (the record a chart document
// stores), loaded and then read as the chart does; a record that loads
// stores and loads back, and a chart built on it (daily, weekly and monthly
// frames with their studies) is the record in use after the load.
#include "data/KestroBlock.h"
#include "platform/base/Archive.h"

#include "tests/chart/support/ChartFixture.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CKestroBlock block;
    pv::ArchiveReader in(data, size);
    if (!block.Load(in)) return 0;
    const int n = block.GetBarCount();
    if (n < 0) __builtin_trap();
    std::vector<float> out(static_cast<std::size_t>(n) + 1);
    block.GetCloses(out.data(), n);
    block.GetHighs(out.data(), n);
    block.GetVolumes(out.data(), n);
    for (int type = 0; type < 6; ++type) (void)block.GetValue(type, -1);
    (void)block.GetLastDateYmd();
    if (n > 0) (void)block.GetBarDate(n - 1);
    pv::ArchiveWriter again;
    block.Store(again);
    CKestroBlock copy;
    pv::ArchiveReader back(again.Data());
    if (!copy.Load(back)) __builtin_trap();
    static chart_test::ChartScope scope;
    CKestroChart chart;
    chart.m_record->CopyFrom(&block);
    chart.m_symbol = block.m_ticker;
    chart.m_data.m_symbol = block.m_ticker;
    chart.LoadDaily(nullptr, 0);
    chart.LoadTimeFrame(TF_WEEKLY);
    chart.LoadTimeFrame(TF_MONTHLY);
    chart.RecalcAll();
    chart.BuildAxisTables();
    return 0;
}
