// The overlay layers under load: a daily chart of 1,300 bars (one year in
// view, 1920 x 1080) carrying 100 trendlines and 100 markups of every shape.
// OverlayLayers times the trendline layer and the markup pass over a painted
// chart; OverlayPaint the whole paint with them; OverlayHitTest one mouse
// position's trendline and markup hit tests, over positions across the plot.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Builds one synthetic chart on first use and lets three benchmarks share it, so the loading cost
// stays outside the timed loops. Setup fills the record, loads and recalculates the chart, adds
// the overlay records by date, then prepares the layout and paints once. The benchmarks then draw
// into the same canvas or probe the same layout, and the counters turn iteration totals into time
// per paint or per position.
constexpr int kWidth = 1920, kHeight = 1080, kBars = 1300, kShown = 260;

// Members are destroyed in reverse order, so the layout and canvas go before the chart, and the
// chart before the table.
struct Loaded {
    CViewBars table;
    std::unique_ptr<CKestroChart> chart;
    std::unique_ptr<pv::gfx::ImageCanvas> dc;
    CChartLayout layout;
};

// A random walk with 100 trendlines and 100 markups over the bars in view.
Loaded& Chart() {
    static std::unique_ptr<Loaded> loaded;
    if (loaded) return *loaded;
    loaded = std::make_unique<Loaded>();
    ClearTradingCalendar();
    loaded->table.SetViewBars(3, 0, kBars);
    loaded->table.Recompute();
    // The global holds a plain pointer into the heap object owned by the static above, so the
    // table's address stays fixed between benchmarks.
    g_pViewBars = &loaded->table;
    g_chartMacro.ResetContents();
    auto chart = std::make_unique<CKestroChart>();
    CKestroBlock& b = *chart->m_record;
    b.m_ticker = "OVLY";
    b.m_barCount = kBars;
    b.m_fromServer = 1;
    for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
        s->assign(kBars, 0.0f);
    for (int k = 0; k < kBars; ++k) {
        // Two sine waves keep the closes between 27 and 53 and give the same bars on every run.
        const float c = 40 + 10 * std::sin(k * 0.02f) + 3 * std::sin(k * 0.37f);
        b.m_opens[k] = c - 0.2f;
        b.m_closes[k] = c;
        b.m_highs[k] = c + 0.6f;
        b.m_lows[k] = c - 0.6f;
        b.m_volumes[k] = 3000;
    }
    b.m_validBars = kBars;
    b.m_lastDate.SetYmd(20261130);
    chart->m_symbol = "OVLY";
    chart->m_data.m_symbol = "OVLY";
    chart->LoadDaily(nullptr, 0);
    chart->RecalcAll();
    chart->BuildAxisTables();
    // Records store days, not bar indices, so both ends are looked up through the chart, after its
    // daily bars were loaded.
    auto record = [&](int s, int e, float p1, float p2) {
        auto t = std::make_unique<CTrendline>();
        CKestroDay d;
        chart->GetBarDate(d, TF_DAILY, s);
        t->m_startDay = d;
        chart->GetBarDate(d, TF_DAILY, e);
        t->m_endDay = d;
        t->m_startPrice = p1;
        t->m_endPrice = p2;
        return t;
    };
    const int first = kBars - kShown;
    for (int i = 0; i < 100; ++i) {
        auto t = record(first - 20 + i * 2, first + 40 + i * 2, 30 + (i % 20), 35 + (i % 17));
        t->m_extend = i % 3 == 0;
        t->m_colour = i % 4 == 0 ? 255 : 0;
        chart->m_data.m_trendlines.push_back(std::move(t));
        auto m = record(first + i * 2, first + 8 + i * 2, 32 + (i % 15), 36 + (i % 11));
        m->m_style = static_cast<int16_t>(1 + i % 7);
        m->m_note = "Markup note number " + std::to_string(i);
        chart->m_markups.push_back(std::move(m));
    }
    loaded->chart = std::move(chart);
    loaded->dc = std::make_unique<pv::gfx::ImageCanvas>(kWidth, kHeight);
    CChartLayout& l = loaded->layout;
    l.m_timeFrame = TF_DAILY;
    l.m_viewIndex = 0;
    l.m_firstBar = first;
    l.m_lastBar = kBars - 1;
    l.CreateFonts(*loaded->dc, kWidth, kHeight, kHeight, 0, 0);
    // One full paint during setup keeps first-paint work out of whichever benchmark runs first.
    loaded->chart->Draw(*loaded->dc, l);
    loaded->chart->DrawMarkups(*loaded->dc, l);
    return *loaded;
}

void PerPaint(benchmark::State& state) {
    // An inverted rate is elapsed seconds divided by the value, so dividing the iterations by 1e3
    // yields milliseconds: 500 paints in 2 s give 0.5 / 2, inverted to 4.
    state.counters["ms/paint"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e3,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void OverlayLayers(benchmark::State& state) {
    Loaded& c = Chart();
    for (auto _ : state) {
        c.chart->DrawTrendlines(*c.dc, c.layout);
        c.chart->DrawMarkups(*c.dc, c.layout);
        benchmark::ClobberMemory();
    }
    PerPaint(state);
}

void OverlayPaint(benchmark::State& state) {
    Loaded& c = Chart();
    for (auto _ : state) {
        c.chart->Draw(*c.dc, c.layout);
        c.chart->DrawMarkups(*c.dc, c.layout);
        benchmark::ClobberMemory();
    }
    PerPaint(state);
}

void OverlayHitTest(benchmark::State& state) {
    Loaded& c = Chart();
    const pv::gfx::Rect plot = c.layout.GetPlotRect();
    int x = plot.left, y = plot.top, hits = 0;
    for (auto _ : state) {
        const pv::gfx::Point p{x, y};
        hits += HitTestTrendline(*c.chart, c.layout, p) >= 0;
        hits += HitTestMarkup(*c.chart, c.layout, *c.dc, p) >= 0;
        x += 37;
        if (x >= plot.right) {
            // The remainder shifts the starting column from row to row: leaving at x = 1000
            // restarts at left + 1, since 1000 % 37 is 1. Rows step down by 11 and wrap to the
            // top.
            x = plot.left + x % 37;
            y = y + 11 < plot.bottom ? y + 11 : plot.top;
        }
    }
    benchmark::DoNotOptimize(hits);
    state.counters["us/position"] = benchmark::Counter(static_cast<double>(state.iterations()) / 1e6,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

BENCHMARK(OverlayLayers)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlayPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(OverlayHitTest)->Unit(benchmark::kMicrosecond);

} // namespace
