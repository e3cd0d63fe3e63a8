#pragma once
// Charts made in memory for the chart engine tests: a security record of
// generated daily bars, loaded into a chart as the chart document would.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "series/ChartMacro.h"

#include <functional>
#include <memory>
#include <string>

namespace chart_test {

struct Bar {
    float open, high, low, close, volume;
};
// A slow wave around 20 with daily swings.
Bar WaveBar(int k);

// `n` daily bars of `bar` (WaveBar when empty) into a record as a history
// from the server, the last on `lastYmd`.
void FillBars(CKestroBlock& b, int n, int lastYmd, const std::function<Bar(int)>& bar = nullptr);

// Default chart settings and chart data settings with the stand-in's index
// ($OLV) as the reference of the RS ranks, and the built-in default macro.
inline void UseStandinChartSettings() {
    g_chartDataSettings = ChartDataSettings();
    g_chartDataSettings.rsSymbol = "$OLV";
    g_chartSettings = ChartSettings();
    g_chartSettings.rsSymbol = "$OLV";
    g_chartMacro.ResetContents();
}

// Settings, the bar-count table (daily 50/130/260/1300) and the built-in
// default macro, restored when the scope ends.
class ChartScope {
public:
    ChartScope();
    ~ChartScope();
    CViewBars table;

private:
    CViewBars* saved_ = nullptr;
};

// A chart of `n` daily bars ending on `lastYmd`, loaded and recomputed.
std::unique_ptr<CKestroChart> MakeChart(int n, int lastYmd, const std::function<Bar(int)>& bar = nullptr);

// How often `part` occurs in `text`.
int Count(const std::string& text, const std::string& part);

// Intraday bars of frame tf (TF_MIN1 .. TF_HOURLY) on the `days` trading
// days ending on the chart's last daily date, one bar for every interval from
// the open to 16:00 (bars stamped with their end: 9:31, 9:35, 9:45 or 10:00
// first), loaded as a history reply of the feed's lookup is.
void LoadIntradayDays(CKestroChart& chart, int tf, int days);

// A layout of the daily frame showing bars first..last in a width x height chart.
void SetUpLayout(CChartLayout& layout, pv::gfx::Canvas& dc, int tf, int first, int last, int width, int height);

} // namespace chart_test
