// One full paint of each default daily chart view of a generated security,
// every bar in view, at 1920 x 1080: to an image canvas and as SVG text.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "series/ChartMacro.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

CKestroChart& ChartOf(int bars) {
    static std::map<int, std::unique_ptr<CKestroChart>> charts;
    static CViewBars table;
    auto& slot = charts[bars];
    if (slot) return *slot;
    ClearTradingCalendar();
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    g_pViewBars = &table;
    g_chartMacro.ResetContents();
    auto chart = std::make_unique<CKestroChart>();
    CKestroBlock& b = *chart->m_record;
    b.m_ticker = "BNCH";
    b.m_barCount = bars;
    b.m_fromServer = 1;
    for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
        s->assign(static_cast<size_t>(bars), 0.0f);
    unsigned seed = 11;
    float c = 30;
    for (int k = 0; k < bars; ++k) {
        seed = seed * 1103515245u + 12345u;
        const float r = ((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f;
        const float o = c;
        c = std::max(1.0f, c * (1 + 0.0004f + 0.03f * r));
        b.m_opens[k] = o;
        b.m_closes[k] = c;
        b.m_highs[k] = std::max(o, c) * 1.01f;
        b.m_lows[k] = std::min(o, c) * 0.99f;
        b.m_volumes[k] = 2000 + 1000 * std::fabs(r);
    }
    b.m_validBars = bars;
    b.m_lastDate.SetYmd(20261130);
    chart->m_symbol = "BNCH";
    chart->m_data.m_symbol = "BNCH";
    chart->LoadDaily(nullptr, 0);
    chart->RecalcAll();
    chart->BuildAxisTables();
    slot = std::move(chart);
    return *slot;
}

void Paint(benchmark::State& state, bool svg) {
    const int bars = static_cast<int>(state.range(0));
    const int view = static_cast<int>(state.range(1));
    CKestroChart& chart = ChartOf(bars);
    const int n = chart.GetBarCount(TF_DAILY);
    pv::gfx::ImageCanvas dc(kWidth, kHeight);
    CChartLayout layout;
    layout.m_timeFrame = TF_DAILY;
    layout.m_viewIndex = view;
    layout.m_firstBar = n - bars;
    layout.m_lastBar = n - 1;
    layout.CreateFonts(dc, kWidth, kHeight, kHeight, 0, 0);
    CSvgSink sink;
    size_t bytes = 0;
    for (auto _ : state) {
        sink.Clear();
        chart.m_svg = svg ? &sink : nullptr;
        chart.Draw(dc, layout);
        chart.m_svg = nullptr;
        bytes = sink.Text().size();
        benchmark::ClobberMemory();
    }
    // rate-inverted counters give seconds per unit; scaled to ms a paint and microseconds a bar
    state.counters["ms/paint"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["us/bar"] = benchmark::Counter(static_cast<double>(state.iterations()) * bars / 1e6,
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (svg) state.counters["svg KB"] = static_cast<double>(bytes) / 1024.0;
    // CHART_BENCH_OUT=DIR keeps the last paint (PNG, or the SVG text), so that
    // two builds' pictures can be compared byte for byte.
    if (const char* dir = std::getenv("CHART_BENCH_OUT")) {
        const std::string name = std::string(dir) + "/" + (svg ? "svg-" : "image-") + std::to_string(bars) + "-" +
                                 std::to_string(view);
        if (svg) std::ofstream(name + ".svg", std::ios::binary) << sink.Text();
        else pv::gfx::WritePng(dc.GetBitmap(), name + ".png");
    }
}

void ImagePaint(benchmark::State& state) { Paint(state, false); }
void SvgPaint(benchmark::State& state) { Paint(state, true); }

// Views 0-6 of the default daily macro (view 7 is the point and figure view).
void Views(benchmark::internal::Benchmark* b) {
    b->ArgNames({"bars", "view"});
    for (int bars : {1300, 7800})
        for (int v = 0; v < 7; ++v) b->Args({bars, v});
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(ImagePaint)->Apply(Views);
BENCHMARK(SvgPaint)->Apply(Views);

} // namespace

BENCHMARK_MAIN();
