// A saved filter over every security to the list bar's first page, end to
// end against the stand-in server on loopback: the filter loaded into the
// work filter, run over every security into the active list's instance,
// the count read from the instance table and the list browser's first page
// of 40 rows fetched, as the "Load Filter" combo and the list bar do. The
// stand-in's universe is its 300 generated securities; the figures are the
// stand-in's (Python and SQLite), not the real server's.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "filters/WorkFilter.h"
#include "lists/ListBrowser.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "bench/support/StandinLogon.h"
#include "tests/lists/support/BrowserHarness.h"

namespace {

struct View : pv::test::RecordingView {
    View() { perPage = 40; }
};

void SavedFilterEndToEnd(benchmark::State& state) {
    benchsupport::StandinLogon& s = benchsupport::TheStandin();
    if (!s.ok) return state.SkipWithError("no stand-in");
    View view;
    pv::test::TestHost host;
    CListBrowser browser{host, view};
    host.browser = &browser;
    host.active.EnsureInstance();
    int count = 0;
    for (auto _ : state) {
        int unused = 0;
        std::string load = workfilter::LoadCall(1);
        std::unique_ptr<CResultSet> loaded(s.server.QueryDataEx(load, &unused));
        workfilter::RUN_ARGS args;
        args.source = 0;  // every security
        args.result = host.active.m_instanceId;
        std::string run = workfilter::ExecuteCall(args);
        std::unique_ptr<CResultSet> ran(s.server.QueryDataEx(run, &unused));
        std::string clear = BuildCall("work_list_clear", 0);
        std::unique_ptr<CResultSet> table(s.server.QueryDataEx(clear, &unused));
        for (int r = 0; table && r < table->GetStoredRowCount(); ++r)
            if (table->GetField(r, "instance_id") == std::to_string(host.active.m_instanceId))
                table->GetIntField(r, "security_count", &count);
        host.active.m_count = count;
        host.UpdateListCaptions(true, true, true);
        browser.OnCacheHint(0);
    }
    state.counters["passed"] = count;
    host.history.Clear(host.active);
    host.active.ReleaseInstance();
}
BENCHMARK(SavedFilterEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
