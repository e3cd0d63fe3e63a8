// Chart window timings, headless (the window only copies the back buffer):
//   SymbolToChart/standin/bars:N   a symbol entered into an open chart
//       document until its 1000 x 600 view is painted on the back buffer:
//       the security, annotations, RS ranks, market series and list bands
//       from the stand-in over loopback, the series and studies, the paint.
//       N is the daily bar count asked for; the counter `bars` is what came.
//   SymbolToChart/generated/bars:N the same with a generated history of N
//       bars from an in-process data source (no server).
//   ChangeCode0/charts:10          the chart broadcast's code 0 (studies
//       recomputed, every view repainted) over ten open charts of 1,300 bars.
//   ApplyNow/bars:N                the macro editor's Apply Now with ten open
//       daily charts of N bars: the working macro copied back, code 0 to
//       every chart, the function key of the current view to the active one,
//       until every view is repainted.
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewCore.h"
#include "chartwnd/MacroEditor.h"
#include "platform/gfx/ImageWriter.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/chart/support/ChartFixture.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSessionSuite.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

class GeneratedLocal : public CKestroLocal {
public:
    int LoadHistory(const char* symbol, CKestroBlock* b, int, int) override {
        b->m_ticker = symbol;
        b->m_companyName = "Generated";
        chart_test::FillBars(*b, bars, 20261130);
        b->m_securityId = 1;
        return 1;
    }
    int LoadHistoryTo(const char* symbol, CKestroBlock* b, int, int id, int pass) override {
        return LoadHistory(symbol, b, id, pass);
    }
    int bars = 1300;
};

void ChartSetUp(CKestroLocal& local, int bars) {
    local.m_viewBars.SetViewBars(3, 0, bars);
    local.m_viewBars.Recompute();
    g_pLocalData = &local;
    g_pViewBars = &local.m_viewBars;
    g_config.m_historyFromServer = 1;
    chart_test::UseStandinChartSettings();
}

pv::test::StandinServer* Standin() {
    static std::unique_ptr<pv::test::StandinServer> standin;
    static CKestroServer server;
    if (!standin) {
        standin = std::make_unique<pv::test::StandinServer>();
        if (!standin->Start()) {
            std::fprintf(stderr, "chartwnd_bench: no stand-in: %s\n", standin->Error().c_str());
            return nullptr;
        }
        pv::test::UseStandinSession(server, *standin);
    }
    return standin.get();
}

void SymbolToChartStandin(benchmark::State& state) {
    if (!Standin()) {
        state.SkipWithError("no stand-in");
        return;
    }
    CKestroLocal local;
    ChartSetUp(local, static_cast<int>(state.range(0)));
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    view.Resize(1000, 600);
    const char* symbols[2] = {"ZEL", "OLBE"};
    int k = 0;
    for (auto _ : state) {
        if (!doc.LoadSymbol(symbols[k++ & 1], -1)) {
            state.SkipWithError("load failed");
            break;
        }
        view.Paint();
    }
    state.counters["bars"] = doc.m_chart.GetBarCount(0);
    g_pLocalData = nullptr;
}

void SymbolToChartGenerated(benchmark::State& state) {
    CKestroServer* saved = g_pServerSession;
    g_pServerSession = nullptr;  // no server: annotations, ranks and bands are skipped
    GeneratedLocal local;
    local.bars = static_cast<int>(state.range(0));
    ChartSetUp(local, local.bars);
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    view.Resize(1000, 600);
    for (auto _ : state) {
        doc.LoadSymbol("GEN", -1);
        view.Paint();
    }
    state.counters["bars"] = doc.m_chart.GetBarCount(0);
    g_pLocalData = nullptr;
    g_pServerSession = saved;
}

// `count` open charts of the generated symbols GEN0, GEN1, ..., each with a
// 600 x 400 view.
struct GeneratedCharts {
    explicit GeneratedCharts(int count) {
        for (int i = 0; i < count; ++i) {
            docs.push_back(std::make_unique<CChartDoc>());
            views.push_back(std::make_unique<CChartViewCore>(docs.back().get()));
            views.back()->OnCreate();
            views.back()->Resize(600, 400);
            docs.back()->LoadSymbol("GEN" + std::to_string(i), -1);
        }
    }
    // The broadcast's code 0 to every chart, and after it `toFirst` to the
    // first one when given.
    void Broadcast(std::optional<int> toFirst = std::nullopt) {
        for (size_t i = 0; i < docs.size(); ++i) {
            CHART_CHANGE_TARGET t;
            t.doc = docs[i].get();
            t.view = views[i].get();
            ApplyChartChange(t, 0);
            if (i == 0 && toFirst) ApplyChartChange(t, *toFirst);
        }
    }
    std::vector<std::unique_ptr<CChartDoc>> docs;
    std::vector<std::unique_ptr<CChartViewCore>> views;
};

void ChangeCode0(benchmark::State& state) {
    CKestroServer* saved = g_pServerSession;
    g_pServerSession = nullptr;
    GeneratedLocal local;
    ChartSetUp(local, 1300);
    GeneratedCharts charts(static_cast<int>(state.range(0)));
    for (auto _ : state) charts.Broadcast();
    g_pLocalData = nullptr;
    g_pServerSession = saved;
}

void ApplyNow(benchmark::State& state) {
    CKestroServer* saved = g_pServerSession;
    g_pServerSession = nullptr;
    GeneratedLocal local;
    local.bars = static_cast<int>(state.range(0));
    ChartSetUp(local, local.bars);
    GeneratedCharts charts(10);
    macroedit::CMacroEditSheet sheet(g_chartMacro);
    int k = 0;
    for (auto _ : state) {
        sheet.m_macro.GetArray(0, 0)->m_period1 = static_cast<int16_t>(k++ & 1 ? 200 : 150);
        charts.Broadcast(sheet.Apply(g_chartMacro));
    }
    state.counters["bars"] = charts.docs[0]->m_chart.GetBarCount(0);
    // CHARTWND_BENCH_OUT=DIR: one more Apply Now to a period of 150, then every
    // view's back buffer as a PNG, to compare two builds byte for byte.
    if (const char* dir = std::getenv("CHARTWND_BENCH_OUT")) {
        sheet.m_macro.GetArray(0, 0)->m_period1 = 150;
        charts.Broadcast(sheet.Apply(g_chartMacro));
        for (size_t i = 0; i < charts.views.size(); ++i) {
            if (const pv::gfx::Bitmap* b = charts.views[i]->Buffer())
                pv::gfx::WritePng(*b, std::string(dir) + "/applynow-" + std::to_string(state.range(0)) + "-" +
                                          std::to_string(i) + ".png");
        }
    }
    g_pLocalData = nullptr;
    g_pServerSession = saved;
}

} // namespace

BENCHMARK(ApplyNow)->Name("ApplyNow")->ArgName("bars")->Arg(1300)->Arg(7800)->Unit(benchmark::kMillisecond);
BENCHMARK(SymbolToChartStandin)->Name("SymbolToChart/standin")->ArgName("bars")->Arg(1300)->Arg(7800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SymbolToChartGenerated)->Name("SymbolToChart/generated")->ArgName("bars")->Arg(1300)->Arg(7800)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(ChangeCode0)->Name("ChangeCode0")->ArgName("charts")->Arg(10)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
