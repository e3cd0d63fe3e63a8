// One paint of the default daily point and figure view of a generated
// security at 1920 x 1080, its columns built from 1,300 and 7,800 daily bars:
// to an image canvas and as SVG text. The columns built and shown and the
// cell size are reported with it.
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

// Swings of a few weeks around a slow trend, so that the columns reverse often.
std::unique_ptr<CKestroChart> SwingChart(int bars) {
    auto chart = std::make_unique<CKestroChart>();
    CKestroBlock& b = *chart->m_record;
    b.m_ticker = "PNFB";
    b.m_barCount = bars;
    b.m_fromServer = 1;
    for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
        s->assign(static_cast<size_t>(bars), 0.0f);
    unsigned seed = 29;
    for (int k = 0; k < bars; ++k) {
        seed = seed * 1664525u + 1013904223u;
        const float noise = static_cast<float>((seed >> 9) & 0x3FF) / 1023.0f - 0.5f;
        const float c = 40.0f + 15.0f * std::sin(k * 0.004f) + 6.0f * std::sin(k * 0.11f) + noise;
        b.m_opens[k] = c - 0.2f * noise;
        b.m_closes[k] = c;
        b.m_highs[k] = c + 0.4f + 0.3f * std::fabs(noise);
        b.m_lows[k] = c - 0.4f - 0.3f * std::fabs(noise);
        b.m_volumes[k] = 3000;
    }
    b.m_validBars = bars;
    b.m_lastDate.SetYmd(20261130);
    chart->m_symbol = "PNFB";
    chart->m_data.m_symbol = "PNFB";
    chart->LoadDaily(nullptr, 0);
    return chart;
}

int PnFView() {
    for (int v = 0; v < g_chartMacro.GetViewCount(TF_DAILY); ++v)
        if (g_chartMacro.GetView(TF_DAILY, v)->IsPointFigure()) return v;
    return -1;
}

void PaintPnF(benchmark::State& state, bool svg) {
    const int bars = static_cast<int>(state.range(0));
    static std::map<int, std::unique_ptr<CKestroChart>> charts;
    static CViewBars table;
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    g_pViewBars = &table;
    g_chartMacro.ResetContents();
    auto& chart = charts[bars];
    if (!chart) chart = SwingChart(bars);
    // the columns are built for the macro's views as they are now
    chart->RecalcAll();
    const int view = PnFView();
    if (view < 0) {
        state.SkipWithError("no point and figure view");
        return;
    }
    pv::gfx::ImageCanvas dc(kWidth, kHeight);
    CChartLayout layout;
    layout.m_timeFrame = TF_DAILY;
    layout.m_viewIndex = view;
    layout.m_firstBar = 0;
    layout.m_lastBar = chart->GetBarCount(TF_DAILY) - 1;
    layout.CreateFonts(dc, kWidth, kHeight, kHeight, 0, 0);
    CSvgSink sink;
    for (auto _ : state) {
        sink.Clear();
        chart->m_svg = svg ? &sink : nullptr;
        chart->Draw(dc, layout);
        chart->m_svg = nullptr;
        benchmark::ClobberMemory();
    }
    state.counters["ms/paint"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    const CMacroSpec* spec = g_chartMacro.GetView(TF_DAILY, view);
    state.counters["built"] = chart->m_data.m_pnfCharts[TF_DAILY][static_cast<size_t>(spec->m_pnfChartIndex)].columnCount;
    state.counters["columns"] = layout.m_lastColumn - layout.m_firstColumn + 1;
    state.counters["cell px"] = layout.m_cellSize;
    if (svg) state.counters["svg KB"] = static_cast<double>(sink.Text().size()) / 1024.0;
}

void PnFImagePaint(benchmark::State& state) { PaintPnF(state, false); }
void PnFSvgPaint(benchmark::State& state) { PaintPnF(state, true); }

void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("bars");
    for (int bars : {1300, 7800}) b->Arg(bars);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(PnFImagePaint)->Apply(Sizes);
BENCHMARK(PnFSvgPaint)->Apply(Sizes);

} // namespace
