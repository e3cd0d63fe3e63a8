// The composite trend chart over a 500-member list ("Broad Market 500" of the
// stand-in, ten years of trading days): the server's CT_OHLCV reply timed
// apart (the stand-in's Python and SQLite on loopback, not the real
// server's), then the reply made into a painted view as the window does:
// the rows kept and filtered, the series and prices, the date axis, the
// panes, the layout and the picture of a 1,200 x 800 window.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "multichart/CompositeDoc.h"
#include "multichart/CompositeView.h"
#include "server/KestroServer.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

namespace {

constexpr const char* kCompositeCall = "composite_trend_view(1,NULL,900099,NULL,'CT_OHLCV')";

struct CompositeSession {
    pv::test::StandinServer standin;
    CKestroServer server;
    std::unique_ptr<CResultSet> lookup;
    std::unique_ptr<CResultSet> reply;
    double firstCallMs = 0;
    bool ok = false;
    CompositeSession() {
        if (!standin.Start()) return;
        pv::test::PointSessionAt(server, standin);
        std::string message;
        if (server.Logon("demo", "demo", &message, 0) != 1 || !pv::test::LoadCalendarFrom(server)) return;
        std::string call = "lookup('Composite Trend Series')";
        lookup.reset(server.Query(call, kServerData));
        call = kCompositeCall;
        const auto start = std::chrono::steady_clock::now();
        reply.reset(server.Query(call, kServerData));
        firstCallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ok = lookup && reply && reply->GetStoredRowCount() > 0;
    }
};

CompositeSession& TheCompositeSession() {
    static CompositeSession session;
    return session;
}

// The server's part: the call and its reply parsed (the stand-in keeps the
// computed days after the first call; that first call is a counter of its own).
void CompositeServerCall(benchmark::State& state) {
    CompositeSession& s = TheCompositeSession();
    if (!s.ok) return state.SkipWithError("no stand-in");
    for (auto _ : state) {
        std::string call = kCompositeCall;
        std::unique_ptr<CResultSet> reply(s.server.Query(call, kServerData));
        benchmark::DoNotOptimize(reply.get());
    }
    state.counters["first call ms"] = s.firstCallMs;
    state.counters["rows"] = s.reply->GetStoredRowCount();
}
BENCHMARK(CompositeServerCall)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reply made into the document and the view of a 1,200 x 800 window.
void LoadView(const CompositeSession& s, CCompositeDoc& doc, CCompositeViewCore& view) {
    doc.m_lookup = std::make_unique<CResultSet>(*s.lookup);
    doc.m_seriesId = 1;
    doc.LoadReply(*s.reply);
    doc.SetTitle();
    doc.BuildDateAxis();
    view.Size(1200, 800);
    view.InitialUpdate();
}

// The reply to a painted view (target under 200 ms).
void CompositeToPaintedView(benchmark::State& state) {
    CompositeSession& s = TheCompositeSession();
    if (!s.ok) return state.SkipWithError("no stand-in");
    int bars = 0;
    for (auto _ : state) {
        CCompositeDoc doc;
        CCompositeViewCore view(&doc);
        LoadView(s, doc, view);
        const pv::gfx::Bitmap& picture = view.Paint();
        benchmark::DoNotOptimize(picture.Data());
        bars = doc.m_barCount;
    }
    state.counters["bars"] = bars;
    state.counters["members"] = 500;
}
BENCHMARK(CompositeToPaintedView)->Unit(benchmark::kMillisecond)->UseRealTime();

// File > Print of that view: the letter page at 300 dots an inch written to a
// PDF file (the window thread waits for it, so it must stay well under the
// 2 s a user takes for a hung window).
void CompositePrintToPdf(benchmark::State& state) {
    CompositeSession& s = TheCompositeSession();
    if (!s.ok) return state.SkipWithError("no stand-in");
    CCompositeDoc doc;
    CCompositeViewCore view(&doc);
    LoadView(s, doc, view);
    const std::string path = std::filesystem::temp_directory_path() / "composite-bench.pdf";
    for (auto _ : state) {
        std::string error;
        if (!PrintCompositeToPdf(view, path, true, &error)) return state.SkipWithError(error.c_str());
    }
    state.counters["PDF KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    std::filesystem::remove(path);
}
BENCHMARK(CompositePrintToPdf)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
