// A comparison of 20 securities over 1,300 daily bars from the stand-in to a
// painted view (1000 x 600 with its legend measured): the whole path
// (ServerToPaintedView), the server's part alone (the 20 close histories and
// the last date, ServerOnly) and the program's part alone over histories
// fetched once (ComputeAndPaint: percent series, ranges, ranking, dates and
// tick tables, legend, layout, paint). The stand-in runs on loopback, so the
// server's part is its Python time plus the transfer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "multichart/ComparisonDoc.h"
#include "multichart/ComparisonView.h"
#include "platform/gfx/ImageCanvas.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

namespace {

// Sizes the close buffers and is also the count passed to LoadCloseHistory and returned by
// dailyBars, so buffers and requests stay equal.
constexpr int kBars = 1300;

// Built on first use and kept for the whole run, so the three benchmarks share one session and its
// calendar.
CKestroServer& Session() {
    static CKestroServer server;
    return server;
}

bool StandinUp() {
    static std::unique_ptr<pv::test::StandinServer> standin;
    if (!standin) {
        standin = std::make_unique<pv::test::StandinServer>();
        if (!standin->Start()) {
            std::fprintf(stderr, "multichart_comparisonbench: no stand-in: %s\n", standin->Error().c_str());
            return false;
        }
        pv::test::PointSessionAt(Session(), *standin);
        // The session is marked as logged on directly, with no Logon call made.
        Session().m_loggedOn = 1;
        pv::test::LoadCalendarFrom(Session());
    }
    return standin->Running();
}

// Twenty stocks of the stand-in's generated database.
std::vector<std::string> Symbols() {
    // Kept after the first successful load, so the benchmarks' check before their loops pays for
    // the queries and the timed calls only copy the strings. An empty result is not kept, and the
    // next call asks again.
    static std::vector<std::string> symbols;
    if (symbols.empty()) {
        std::string call = "work_list_clear(0)";
        std::unique_ptr<CResultSet> none(Session().Query(call, 0));
        std::string list = "work_list_load(2,fn_get_list_id('SPX'),1)";
        std::unique_ptr<CResultSet> loaded(Session().Query(list, 0));
        std::vector<std::string> all;
        Session().GetWorkListSymbols(&all, 2);
        // Every seventh member is taken: indexes 0, 7, 14 up to 133. Twenty symbols therefore need
        // a list of at least 134; a shorter one gives fewer, and the benchmarks skip.
        for (size_t i = 0; i < all.size() && symbols.size() < 20; i += 7) symbols.push_back(all[i]);
    }
    return symbols;
}

CCompareDoc::Sources ServerSources() {
    CCompareDoc::Sources s;
    s.server = &Session();
    s.activeListSymbols = [] { return Symbols(); };
    s.activeListTitle = "Bench";
    s.dailyBars = [] { return kBars; };
    return s;
}

// A new view is made on each call, so legend, layout and time range are worked out again in every
// iteration.
void PaintView(CCompareDoc& doc, pv::gfx::ImageCanvas& canvas) {
    CCompareViewCore view(&doc);
    view.FillLegend(canvas);
    view.Layout(canvas, 1000, 600);
    view.SetTimeRange(0);
    view.PaintScreen(canvas, 1000, 600);
}

void ServerToPaintedView(benchmark::State& state) {
    // StandinUp comes first because Symbols queries the session that it sets up.
    if (!StandinUp() || Symbols().size() < 20) {
        state.SkipWithError("no stand-in");
        return;
    }
    pv::gfx::ImageCanvas canvas(1000, 600);
    for (auto _ : state) {
        CCompareDoc doc(COMPARE_REQUEST{}, ServerSources(), {0, 0, 0});
        // A document with fewer than 20 securities would time less work, so it ends the run as an
        // error.
        if (!doc.OnNewDocument(nullptr) || doc.m_symbolCount != 20) {
            state.SkipWithError("load failed");
            break;
        }
        PaintView(doc, canvas);
    }
}
BENCHMARK(ServerToPaintedView)->Unit(benchmark::kMillisecond);

void ServerOnly(benchmark::State& state) {
    if (!StandinUp() || Symbols().size() < 20) {
        state.SkipWithError("no stand-in");
        return;
    }
    std::vector<float> closes(kBars);
    for (auto _ : state) {
        std::string call = "get_dates(1,NULL)";
        int unused = 0;
        std::unique_ptr<CResultSet> last(Session().QueryDataEx(call, &unused));
        for (const std::string& s : Symbols()) {
            int date = 0;
            benchmark::DoNotOptimize(LoadCloseHistory(Session(), s, closes.data(), kBars, &date, 0));
        }
    }
}
BENCHMARK(ServerOnly)->Unit(benchmark::kMillisecond);

void ComputeAndPaint(benchmark::State& state) {
    if (!StandinUp() || Symbols().size() < 20) {
        state.SkipWithError("no stand-in");
        return;
    }
    // Filled before the timed loop, so the server's time stays out of the figures. It must outlive
    // each document, whose loadCloses holds it by reference.
    std::map<std::string, std::vector<float>> fetched;
    for (const std::string& s : Symbols()) {
        std::vector<float> c(kBars);
        int date = 0;
        LoadCloseHistory(Session(), s, c.data(), kBars, &date, 0);
        fetched[s] = c;
    }
    // The calendar's first entry serves as the last day; the fixed date is used only when the
    // calendar is empty.
    CKestroDay last(static_cast<int>(g_tradeDates.empty() ? 20261211 : g_tradeDates.front()));
    pv::gfx::ImageCanvas canvas(1000, 600);
    for (auto _ : state) {
        CCompareDoc::Sources s;
        s.loadCloses = [&](const std::string& symbol, float* out, int count, int) {
            const std::vector<float>& c = fetched[symbol];
            // The smaller of the two sizes bounds the copy, so a count above the 1,300 stored
            // closes does not read past them.
            std::copy(c.begin(), c.begin() + std::min<int>(count, static_cast<int>(c.size())), out);
            return count;
        };
        s.activeListSymbols = [] { return Symbols(); };
        s.dailyBars = [] { return kBars; };
        CCompareDoc doc(COMPARE_REQUEST{}, s, {0, 0, 0});
        // Bar count and last day are handed over here, before OnNewDocument, since these sources
        // name no server.
        doc.Init(kBars, last, {0, 0, 0});
        if (!doc.OnNewDocument(nullptr)) {
            state.SkipWithError("compute failed");
            break;
        }
        PaintView(doc, canvas);
    }
}
BENCHMARK(ComputeAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
