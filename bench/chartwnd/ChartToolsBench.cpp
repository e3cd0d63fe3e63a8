// Chart view mouse tools, headless:
//   HoverMove/items:100    one mouse move over a 1000 x 600 daily view with
//       100 trendlines and 100 markups and indicator tips on: the data window
//       feed, the leaving checks and the hover search (trendline and markup
//       hit tests, web address, currency, indicator lines) at a point that
//       hits nothing, which walks every list to its end.
//   RubberLineMove         one move of an armed trendline: the previous
//       rubber line erased and the new one drawn by XOR on the back buffer.
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewCore.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct BenchChart {
    chartwnd_test::ChartWndScope scope;
    CChartDoc doc;
    CChartViewCore view{&doc};
    explicit BenchChart(int items) {
        scope.data.bars = 1300;
        view.m_onBlit = [](const pv::gfx::Rect*) {};
        view.OnCreate();
        view.Resize(1000, 600);
        doc.LoadSymbol("GEN", -1);
        view.Paint();
        CKestroChart& c = doc.m_chart;
        const CChartLayout& l = view.m_layout;
        for (int i = 0; i < items; ++i) {
            CKestroDay d1, d2;
            c.GetBarDate(d1, 0, l.m_firstBar + (i * 7) % 200);
            c.GetBarDate(d2, 0, l.m_lastBar - (i * 3) % 200);
            auto t = std::make_unique<CTrendline>();
            t->m_startDay = d1;
            t->m_endDay = d2;
            t->m_startPrice = 14.0f + 0.1f * static_cast<float>(i % 50);
            t->m_endPrice = 26.0f - 0.1f * static_cast<float>(i % 40);
            auto m = std::make_unique<CTrendline>(*t);
            m->m_intervalKind = 2;
            m->m_category = 9;
            m->m_style = static_cast<int16_t>(1 + i % 5);
            c.m_data.m_trendlines.push_back(std::move(t));
            c.m_markups.push_back(std::move(m));
        }
        g_chartSettings.chartOptions[10] = 1;
        view.Paint();
    }
    ~BenchChart() { g_chartSettings.chartOptions[10] = 0; }
};

void HoverMove(benchmark::State& state) {
    BenchChart chart(static_cast<int>(state.range(0)));
    CChartTools& tools = chart.view.Tools();
    tools.Outcomes().popupQuote = [](pv::gfx::Point, int, const CHART_BAR_VALUES&) {};
    const CChartLayout& l = chart.view.m_layout;
    // near the top of the plot, above every line and box
    const pv::gfx::Point p{(l.m_plotLeft + l.m_plotRight) / 2, l.m_plotTop + 1};
    int k = 0;
    for (auto _ : state) {
        tools.OnMouseMove({p.x + (k++ & 1), p.y}, false);
        benchmark::DoNotOptimize(tools.m_trendHovered);
    }
    state.counters["trendlines"] = chart.doc.m_chart.GetTrendlineCount();
    state.counters["markups"] = static_cast<double>(chart.doc.m_chart.m_markups.size());
    state.counters["drawn markups"] = static_cast<double>(l.m_drawnMarkups.size());
}

void RubberLineMove(benchmark::State& state) {
    BenchChart chart(0);
    CChartTools& tools = chart.view.Tools();
    g_config.SetChartTool(1);
    const CChartLayout& l = chart.view.m_layout;
    const pv::gfx::Point a{l.m_plotLeft + 50, (l.m_plotTop + l.m_plotBottom) / 2};
    tools.OnLButtonDown(a);
    tools.OnMouseMove({a.x + 100, a.y - 40}, true);
    int k = 0;
    for (auto _ : state) tools.OnMouseMove({a.x + 100 + (k++ % 300), a.y - 40 + (k % 50)}, true);
    tools.OnLButtonUp(a);
    g_config.SetChartTool(0);
}

} // namespace

BENCHMARK(HoverMove)->Name("HoverMove")->ArgName("items")->Arg(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(RubberLineMove)->Name("RubberLineMove")->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
