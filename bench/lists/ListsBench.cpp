// The list browser against the stand-in server: rows per second when paging
// through the 10,000-row list a screen at a time, and the round trips of a
// quick sort and a quick filter (the call and the first page after it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "bench/support/StandinLogon.h"
#include "lists/ListBrowser.h"
#include "server/KestroServer.h"
#include "tests/lists/support/BrowserHarness.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

namespace {

struct View : pv::test::RecordingView {
    View() { perPage = 40; }
};
using Host = pv::test::TestHost;

// One logged-on session for the whole program.
benchsupport::StandinLogon& TheSession() { return benchsupport::TheStandin(); }

struct Shown {
    View view;
    Host host;
    CListBrowser browser{host, view};
    explicit Shown(int listId) {
        host.browser = &browser;
        host.active.Load(listId, true);
        host.UpdateListCaptions(true, true, true);
    }
    ~Shown() {
        host.history.Clear(host.active);
        host.active.ReleaseInstance();
    }
};

void PageTenThousandRows(benchmark::State& state) {
    if (!TheSession().ok) return state.SkipWithError("no stand-in");
    Shown shown(70000);
    long rows = 0;
    for (auto _ : state) {
        shown.browser.Refresh(false);
        for (int first = 0; first < shown.browser.RowCount(); first += shown.browser.PageSize())
            shown.browser.OnCacheHint(first);
        if (shown.browser.RowsLoaded() != 10000) return state.SkipWithError("short list");
        rows += shown.browser.RowsLoaded();
    }
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    state.counters["calls/iter"] = (10000.0 + shown.browser.PageSize() - 1) / shown.browser.PageSize();
}
BENCHMARK(PageTenThousandRows)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void QuickSortRoundTrip(benchmark::State& state) {
    if (!TheSession().ok) return state.SkipWithError("no stand-in");
    Shown shown(static_cast<int>(state.range(0)));
    int sort = 1;
    for (auto _ : state) {
        shown.browser.QuickSort(sort);
        shown.browser.OnCacheHint(0);
        sort = sort == 1 ? 2 : 1;
    }
}
BENCHMARK(QuickSortRoundTrip)->Arg(14)->Arg(70000)->ArgName("list")->Unit(benchmark::kMillisecond)->UseRealTime();

void QuickFilterRoundTrip(benchmark::State& state) {
    if (!TheSession().ok) return state.SkipWithError("no stand-in");
    Shown shown(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        shown.browser.QuickFilter(3);  // symbols A to M
        shown.browser.OnCacheHint(0);
        shown.browser.OnHistoryBack();
    }
}
BENCHMARK(QuickFilterRoundTrip)->Arg(14)->Arg(70000)->ArgName("list")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
