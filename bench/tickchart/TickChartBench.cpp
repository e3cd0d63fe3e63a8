// The tick chart: the handling of one live trade (the record taken, the
// scales checked, the back buffer updated by a scroll and the newest
// columns), beside a repaint of the whole chart, which a trade that moves a
// scale costs.
#include "intraday/TickChart.h"
#include "platform/gfx/ImageCanvas.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// A chart of `width` x 300 pixels at `preferred` ticks, already holding more
// trades than it shows, on a steady spread.
struct Chart {
    Chart(int width, int preferred) {
        pv::gfx::ImageCanvas measure(8, 8);
        core.OnCreate(measure);
        core.m_symbol = "MSFT";
        core.SetPreferredTicks(preferred);
        core.Relayout(width, 300);
        quote.bid = 24.37f;
        quote.ask = 24.41f;
        quote.last = 24.39f;
        quote.updated = 1;
        core.m_quote = &quote;
        core.m_subscribed = 1;
        core.m_priceMin = 24.30f;
        core.m_priceMax = 24.50f;
        core.m_volumeMax = 2000;
        core.Relayout();
        core.ApplyRepaint(TICK_REPAINT::Whole());
        for (int i = 0; i < core.m_ticksShown + 100; ++i) Trade();
    }
    TICK_REPAINT Trade() {
        quote.last = 24.37f + static_cast<float>(rnd() % 5) * 0.01f;
        return core.OnQuoteChange(static_cast<pv::WPARAM>(100 * (1 + rnd() % 19)), &quote);
    }
    CTickChartCore core;
    RTQUOTE quote{};
    std::mt19937 rnd{7};
};

// One trade that changes no scale: the incremental path.
void BM_TradeScrollAndColumns(benchmark::State& state) {
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    int full = 0;
    for (auto _ : state) {
        const TICK_REPAINT what = chart.Trade();
        full += what.all;
        benchmark::DoNotOptimize(chart.core.ApplyRepaint(what));
    }
    state.counters["full repaints"] = full;
}
BENCHMARK(BM_TradeScrollAndColumns)->ArgNames({"width", "ticks"})->Args({640, 100})->Args({1200, 500})->Args({1200, 1000})
    ->Unit(benchmark::kMicrosecond);

// The whole chart painted again (a trade that moves a scale, a resize).
void BM_FullRepaint(benchmark::State& state) {
    Chart chart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) benchmark::DoNotOptimize(chart.core.ApplyRepaint(TICK_REPAINT::Whole()));
}
BENCHMARK(BM_FullRepaint)->ArgNames({"width", "ticks"})->Args({640, 100})->Args({1200, 500})->Args({1200, 1000})
    ->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
