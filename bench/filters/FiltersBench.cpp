// Filters, the program's own work:
//  - a 10-item custom filter (".cfi") read and run over the 10,000
//    securities of a local data folder (ten value files, written once by
//    tools/datafix into a temporary folder);
//  - a live "Edit Filter" run: the run call made and its 191-item reply
//    parsed and read into the results (the session's Execute);
//  - a saved filter over every security to the list bar's first page: the
//    filter's items read into the active filter's bits, the run call over
//    every security, the result count from the instance table, and the
//    first page of 40 rows parsed and read as the list bar shows it.
// The server is replaced by canned reply bodies: what is timed is parsing
// and the program's steps, not the round trips.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "data/KestroLocal.h"
#include "filters/CustomFilter.h"
#include "filters/FilterCatalog.h"
#include "filters/LocalFilter.h"
#include "filters/WorkFilter.h"
#include "lists/LocalList.h"
#include "bench/support/CannedReply.h"
#include "server/ResultSet.h"

namespace {

constexpr int kSecurities = 10000;
// Fields of the filter and the stems of their value files.
constexpr int kFields[10] = {0, 1, 2, 3, 4, 5, 6, 7, 13, 14};
const char* const kStems[10] = {"EPS4Q", "PE", "YIELD", "MKTCAP", "SALES", "SALSHR", "CASH", "ANNDIV", "BOOK", "PTOBK"};

// Five characters, as the version-1 symbol index holds them.
std::string Symbol(int i) {
    char s[16];
    std::snprintf(s, sizeof s, "S%04d", i);
    return s;
}

// The data folder and the filter file, made once.
struct Folder {
    std::filesystem::path dir;
    std::string cfi;
    CKestroLocal local;
    CLocalList all;
    bool ok = false;
    Folder() {
        dir = std::filesystem::temp_directory_path() / ("pv-filters-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::mt19937 rng(11);
        std::uniform_real_distribution<double> value(0, 100);
        std::string spec = "{\"barCount\": 2, \"securities\": [";
        for (int i = 0; i < kSecurities; ++i) spec += (i ? ",{\"symbol\":\"" : "{\"symbol\":\"") + Symbol(i) + "\"}";
        spec += "], \"values\": {";
        for (int f = 0; f < 10; ++f) {
            spec += std::string(f ? "," : "") + "\"" + kStems[f] + "\": {";
            for (int i = 0; i < kSecurities; ++i) {
                char v[48];
                std::snprintf(v, sizeof v, "%s\"%s\": %.3f", i ? "," : "", Symbol(i).c_str(), value(rng));
                spec += v;
            }
            spec += "}";
        }
        spec += "}}";
        const std::string specPath = (dir / "spec.json").string();
        std::ofstream(specPath) << spec;
        const std::string cmd = std::string("'" PV_PYTHON "' '" PV_SOURCE_DIR "/tools/datafix/datafix.py' '") +
                                specPath + "' '" + dir.string() + "/' > /dev/null";
        if (std::system(cmd.c_str()) != 0) return;
        if (local.OpenFolder(dir.string() + "/") != 1) return;
        g_pLocalData = &local;
        all.m_useListRules = false;
        for (int i = 0; i < kSecurities; ++i) all.AddSymbol(Symbol(i));
        // Ten ranges; together they keep some hundreds of securities.
        CCustomFilter filter;
        for (int f = 0; f < 10; ++f) {
            // Market cap and sales are kept in millions in their files.
            const float scale = kFields[f] == 3 || kFields[f] == 4 ? 1e6f : 1.0f;
            filter.m_items.push_back({kFields[f], 1, 1, 5.0f * scale, 95.0f * scale});
        }
        cfi = (dir / "Ten Items.cfi").string();
        ok = filter.SaveFile(cfi);
    }
    ~Folder() {
        g_pLocalData = nullptr;
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

void CustomFilterReadAndRun(benchmark::State& state) {
    Folder& f = TheFolder();
    if (!f.ok) return state.SkipWithError("no data folder (tools/datafix)");
    int passed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CLocalList list = f.all;
        state.ResumeTiming();
        CCustomFilter filter;
        if (!filter.LoadFile(f.cfi) || filter.GetItemCount() != 10) return state.SkipWithError("filter not read");
        if (!f.local.RunIndexFilter(&list, &filter)) return state.SkipWithError("run failed");
        passed = list.GetCount();
    }
    state.counters["passed"] = passed;
}
BENCHMARK(CustomFilterReadAndRun)->Unit(benchmark::kMillisecond);

using benchsupport::ReplyBody;

// The reply of "work_filter_execute": one row per item with what it took
// away and what remained.
std::string RunReply(int items) {
    std::vector<std::vector<std::string>> rows;
    int remaining = 5000;
    for (int i = 0; i < items; ++i) {
        const int affected = remaining / 40;
        remaining -= affected;
        rows.push_back({std::to_string(i + 1), "Condition number " + std::to_string(i + 1) + " of the catalogue",
                        i % 3 ? "Y" : "N", std::to_string(affected), std::to_string(remaining)});
    }
    return ReplyBody({"filter_id", "filter_desc", "filter_state", "affected", "remaining"}, rows);
}

CResultSet* Parse(const std::string& text) {
    std::string body = text;
    return ParseReplyBody(&body, 0);
}

void LiveDialogRun(benchmark::State& state) {
    static const std::string reply = RunReply(191);
    CLocalFilter filter;
    workfilter::CWorkFilterSession session([](std::string&) { return Parse(reply); }, filter);
    workfilter::RUN_ARGS args;
    args.filterDate = 20261211;
    args.latestDate = 20261211;
    args.source = 12;
    args.result = 13;
    std::size_t rows = 0;
    for (auto _ : state) {
        const workfilter::RUN_RESULT r = session.Execute(args);
        rows += r.rows.size();
        benchmark::DoNotOptimize(r.passed);
    }
    if (rows != 191 * static_cast<std::size_t>(state.iterations())) state.SkipWithError("short reply");
}
BENCHMARK(LiveDialogRun)->Unit(benchmark::kMicrosecond);

// A catalogue whose "filter_view_detail" is a canned reply of 12 items.
class CannedCatalog : public IFilterCatalog {
public:
    bool IsLoaded() const override { return true; }
    void Load() override {}
    int GetBitsetBytes() const override { return kDefaultServerBitsetBytes; }
    int GetServerFilterId(int) const override { return 0; }
    const unsigned char* GetSecurityBits(const std::string&) const override { return nullptr; }
    std::unique_ptr<CResultSet> ViewDetail(int) override {
        static const std::string body = [] {
            std::vector<std::vector<std::string>> rows;
            for (int i = 0; i < 12; ++i)
                rows.push_back({std::to_string(3 + i * 37), "Condition " + std::to_string(i), i % 4 ? "y" : "n"});
            return ReplyBody({"filter_id", "filter_desc", "filter_state"}, rows);
        }();
        return std::unique_ptr<CResultSet>(Parse(body));
    }
};

void SavedFilterToFirstPage(benchmark::State& state) {
    static const std::string run = RunReply(12);
    static const std::string instances =
        ReplyBody({"instance_id", "security_count", "list_id"}, {{"2", "7", "-1"}, {"13", "412", "-1"}});
    static const std::string page = [] {
        std::vector<std::vector<std::string>> rows;
        for (int i = 0; i < 40; ++i)
            rows.push_back({std::to_string(100000 + i), Symbol(i), "Company " + std::to_string(i), "us",
                            std::to_string(20 + i) + ".25", "+0.50", "1250000", "20261211"});
        return ReplyBody({"security_id", "Ticker", "Company Name", "composite_code", "Last", "Change", "Volume",
                     "Last Date"},
                    rows);
    }();
    CannedCatalog catalog;
    g_pFilterCatalog = &catalog;
    CLocalFilter active;
    active.AllocServerBits();
    std::size_t cells = 0;
    for (auto _ : state) {
        // The saved filter becomes the active filter ...
        active.LoadFromServer(70001, "HIGHDIV", "High Dividend");
        // ... and runs over every security into the result instance.
        workfilter::RUN_ARGS args;
        args.passAll = true;
        args.source = 0;
        args.result = 13;
        std::string call = workfilter::ExecuteCall(args);
        benchmark::DoNotOptimize(call);
        std::unique_ptr<CResultSet> runReply(Parse(run));
        const workfilter::RUN_RESULT r = workfilter::ReadRun(runReply.get());
        // The count from the instance table.
        std::unique_ptr<CResultSet> table(Parse(instances));
        int count = 0;
        for (int row = 0; row < table->GetStoredRowCount(); ++row)
            if (table->GetField(row, "instance_id") == "13") table->GetIntField(row, "security_count", &count);
        // The first page as the list bar reads it.
        std::unique_ptr<CResultSet> rows(Parse(page));
        for (int row = 0; row < rows->GetStoredRowCount(); ++row)
            for (int c = 0; c < rows->GetStoredColCount(); ++c)
                cells += rows->GetCellView(row, c).size();
        benchmark::DoNotOptimize(r.passed);
        benchmark::DoNotOptimize(count);
    }
    g_pFilterCatalog = nullptr;
    benchmark::DoNotOptimize(cells);
}
BENCHMARK(SavedFilterToFirstPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
