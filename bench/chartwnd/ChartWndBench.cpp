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
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class GeneratedLocal : public CKestroLocal {
public:
    int LoadHistory(const char* symbol, CKestroBlock* b, int, int) override {
        const int n = bars;
        b->m_ticker = symbol;
        b->m_companyName = "Generated";
        b->m_barCount = n;
        b->m_fromServer = 1;
        for (std::vector<float>* s : {&b->m_closes, &b->m_highs, &b->m_lows, &b->m_opens, &b->m_volumes})
            s->assign(static_cast<size_t>(n), 0.0f);
        for (int k = 0; k < n; ++k) {
            const float c = 20.0f + 8.0f * std::sin(k * 0.05f) + 2.0f * std::sin(k * 0.31f);
            const float o = c - 0.3f * std::sin(k * 0.7f);
            b->m_opens[k] = o;
            b->m_closes[k] = c;
            b->m_highs[k] = std::max(o, c) + 0.4f;
            b->m_lows[k] = std::min(o, c) - 0.4f;
            b->m_volumes[k] = 1000.0f + 300.0f * std::fabs(std::sin(k * 0.2f));
        }
        b->m_validBars = n;
        b->m_securityId = 1;
        b->m_lastDate.SetYmd(20261130);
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
    g_chartDataSettings = ChartDataSettings();
    g_chartDataSettings.rsSymbol = "$OLV";
    g_chartSettings = ChartSettings();
    g_chartSettings.rsSymbol = "$OLV";
    g_chartMacro.ResetContents();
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
        pv::test::PointSessionAt(server, *standin);
        server.m_loggedOn = 1;
        g_pServerSession = &server;
        pv::test::LoadCalendarFrom(server);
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

void ChangeCode0(benchmark::State& state) {
    CKestroServer* saved = g_pServerSession;
    g_pServerSession = nullptr;
    GeneratedLocal local;
    ChartSetUp(local, 1300);
    const int charts = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<CChartDoc>> docs;
    std::vector<std::unique_ptr<CChartViewCore>> views;
    for (int i = 0; i < charts; ++i) {
        docs.push_back(std::make_unique<CChartDoc>());
        views.push_back(std::make_unique<CChartViewCore>(docs.back().get()));
        views.back()->OnCreate();
        views.back()->Resize(600, 400);
        docs.back()->LoadSymbol("GEN" + std::to_string(i), -1);
    }
    for (auto _ : state)
        for (int i = 0; i < charts; ++i) {
            CHART_CHANGE_TARGET t;
            t.doc = docs[static_cast<size_t>(i)].get();
            t.view = views[static_cast<size_t>(i)].get();
            ApplyChartChange(t, 0);
        }
    g_pLocalData = nullptr;
    g_pServerSession = saved;
}

void ApplyNow(benchmark::State& state) {
    CKestroServer* saved = g_pServerSession;
    g_pServerSession = nullptr;
    GeneratedLocal local;
    local.bars = static_cast<int>(state.range(0));
    ChartSetUp(local, local.bars);
    std::vector<std::unique_ptr<CChartDoc>> docs;
    std::vector<std::unique_ptr<CChartViewCore>> views;
    for (int i = 0; i < 10; ++i) {
        docs.push_back(std::make_unique<CChartDoc>());
        views.push_back(std::make_unique<CChartViewCore>(docs.back().get()));
        views.back()->OnCreate();
        views.back()->Resize(600, 400);
        docs.back()->LoadSymbol("GEN" + std::to_string(i), -1);
    }
    macroedit::CMacroEditSheet sheet(g_chartMacro);
    int k = 0;
    for (auto _ : state) {
        sheet.m_macro.GetArray(0, 0)->m_period1 = static_cast<int16_t>(k++ & 1 ? 200 : 150);
        const int command = sheet.Apply(g_chartMacro);
        for (size_t i = 0; i < docs.size(); ++i) {
            CHART_CHANGE_TARGET t;
            t.doc = docs[i].get();
            t.view = views[i].get();
            ApplyChartChange(t, 0);
            if (i == 0) ApplyChartChange(t, command);
        }
    }
    state.counters["bars"] = docs[0]->m_chart.GetBarCount(0);
    // CHARTWND_BENCH_OUT=DIR: one more Apply Now to a period of 150, then every
    // view's back buffer as a PNG, to compare two builds byte for byte.
    if (const char* dir = std::getenv("CHARTWND_BENCH_OUT")) {
        sheet.m_macro.GetArray(0, 0)->m_period1 = 150;
        const int command = sheet.Apply(g_chartMacro);
        for (size_t i = 0; i < docs.size(); ++i) {
            CHART_CHANGE_TARGET t;
            t.doc = docs[i].get();
            t.view = views[i].get();
            ApplyChartChange(t, 0);
            if (i == 0) ApplyChartChange(t, command);
            if (const pv::gfx::Bitmap* b = views[i]->Buffer())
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
