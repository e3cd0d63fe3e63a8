// The chart's pattern scans as a recompute leaves them: the same signals as
// the scan over the chart's series, also when they are asked for again over
// unchanged prices and after something else replaced them.
#include "chart/KestroChart.h"
#include "series/PatternScans.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Signals {
    std::vector<int> bull, bear;
    bool operator==(const Signals&) const = default;
};

Signals ScanPrices(CKestroChart& chart) {
    Signals s;
    const int n = chart.GetBarCount(TF_DAILY);
    FindVorlikSignals(chart.GetSeries(TF_DAILY, SLOT_HIGH), chart.GetSeries(TF_DAILY, SLOT_LOW),
                      chart.GetSeries(TF_DAILY, SLOT_CLOSE), nullptr, n, s.bull, s.bear);
    return s;
}

Signals Shown(const CKestroChart& chart) {
    return {chart.m_data.m_bullBars, chart.m_data.m_bearBars};
}

} // namespace

TEST(ChartScans, VorlikSignalsFollowThePricesThroughEveryRecompute) {
    chart_test::ChartScope scope;
    auto chart = chart_test::MakeChart(600, 20261211);
    const Signals first = ScanPrices(*chart);
    ASSERT_FALSE(first.bull.empty() && first.bear.empty());
    EXPECT_EQ(Shown(*chart), first);

    // unchanged prices, the shown signals replaced meanwhile (a chart file's)
    chart->m_data.m_bullBars = {1, 2, 3};
    chart->m_data.m_bearBars.clear();
    chart->RecalcAll();
    EXPECT_EQ(Shown(*chart), first);

    // other prices: a faster wave on the second half of the bars
    const int n = chart->GetBarCount(TF_DAILY);
    for (int slot : {SLOT_HIGH, SLOT_LOW, SLOT_CLOSE}) {
        std::vector<float>& v = chart->m_data.m_base[TF_DAILY][slot].values;
        for (int k = n / 2; k < n; ++k)
            v[static_cast<std::size_t>(k)] += static_cast<float>(6.0 * std::sin(k / 7.0));
    }
    const Signals second = ScanPrices(*chart);
    ASSERT_NE(second, first);
    chart->RecalcAll();
    EXPECT_EQ(Shown(*chart), second);
}
