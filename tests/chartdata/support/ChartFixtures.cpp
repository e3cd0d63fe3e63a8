/*
 * Supplies repeatable chart data inputs: generated price records whose bars depend only on their
 * index, and a bar-count table swapped in through the g_pViewBars global.
 */
#include "tests/chartdata/support/ChartFixtures.h"

#include "data/ChartData.h"
#include "server/KestroDay.h"

#include <cmath>

namespace chartdata_test {

void DefaultViewTable::Install() {
    ClearTradingCalendar();
    g_chartDataSettings = ChartDataSettings();
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    // Pair with Restore before installing again: a second Install would save this object's own
    // table and lose the program's pointer. Restore leaves the calendar and settings reset.
    saved_ = g_pViewBars;
    g_pViewBars = &table;
}

BarValues WaveBar(int k) {
    const float c = 20.0f + 8.0f * std::sin(k * 0.05f) + 2.0f * std::sin(k * 0.31f);
    const float o = c - 0.3f * std::sin(k * 0.7f);
    // The 0.4 margins keep low below and high above both open and close; bar 0 gives 20, 20.4,
    // 19.6, 20, volume 1000.
    return BarValues{o, std::max(o, c) + 0.4f, std::min(o, c) - 0.4f, c, 1000.0f + 300.0f * std::fabs(std::sin(k * 0.2f))};
}

std::unique_ptr<CKestroBlock> MakeBlock(int n, int lastYmd, const std::function<BarValues(int k)>& bar) {
    auto b = std::make_unique<CKestroBlock>();
    b->m_ticker = "TEST";
    b->m_barCount = n;
    // Sized first because the loop writes by index; n must not be negative.
    for (std::vector<float>* s : {&b->m_closes, &b->m_highs, &b->m_lows, &b->m_opens, &b->m_volumes})
        s->assign(static_cast<std::size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
        const BarValues v = bar ? bar(k) : WaveBar(k);
        b->m_opens[k] = v.open;
        b->m_highs[k] = v.high;
        b->m_lows[k] = v.low;
        b->m_closes[k] = v.close;
        b->m_volumes[k] = v.volume;
    }
    b->m_validBars = n;
    b->m_lastDate.SetYmd(lastYmd);
    return b;
}

} // namespace chartdata_test
