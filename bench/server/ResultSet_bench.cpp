// Both result-set parsers on a generated reply of 10,000 rows x 30 columns
// (about 2 MB), against a plain memchr scan for line feeds over the same
// buffer in the same run. Each benchmark reports bytes per second; the
// ratio parser time / scan time is printed at the end.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "server/ResultSet.h"

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 30;

const std::string& Reply() {
    static const std::string reply = [] {
        std::string s = "result_set=0;delimiter=~;field_count=" + std::to_string(kCols) +
                        ";row_count=" + std::to_string(kRows) + ";\n";
        for (int c = 0; c < kCols; ++c) s += (c ? "~column_" : "column_") + std::to_string(c);
        s += '\n';
        unsigned x = 12345;
        char cell[32];
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                x = x * 1103515245u + 12345u;
                std::snprintf(cell, sizeof cell, "%u.%02u", (x >> 8) % 10000, (x >> 3) % 100);
                if (c) s += '~';
                s += cell;
            }
            s += '\n';
        }
        return s;
    }();
    return reply;
}

const std::vector<std::string>& ReplyLines() {
    static const std::vector<std::string> lines = [] {
        std::vector<std::string> v;
        SplitReplyLines(Reply(), &v);
        return v;
    }();
    return lines;
}

size_t CountLineFeeds(const std::string& s) {
    size_t n = 0;
    const char* p = s.data();
    const char* end = p + s.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p))))) {
        ++n;
        ++p;
    }
    return n;
}

double g_scanNs = 0, g_linesNs = 0, g_textNs = 0;

void Record(benchmark::State& state, double* slot, std::chrono::steady_clock::duration spent) {
    const double ns = std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
    *slot = ns;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Reply().size()));
}

void BM_MemchrLineFeeds(benchmark::State& state) {
    const std::string& reply = Reply();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(CountLineFeeds(reply));
    Record(state, &g_scanNs, std::chrono::steady_clock::now() - start);
}

void BM_ParseLineForm(benchmark::State& state) {
    const auto& lines = ReplyLines();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::unique_ptr<CResultSet> set(ParseResultSetLines(lines, 0));
        benchmark::DoNotOptimize(set.get());
    }
    Record(state, &g_linesNs, std::chrono::steady_clock::now() - start);
}

void BM_SplitAndParseLineForm(benchmark::State& state) {
    const std::string& reply = Reply();
    for (auto _ : state) {
        std::vector<std::string> lines;
        SplitReplyLines(reply, &lines);
        std::unique_ptr<CResultSet> set(ParseResultSetLines(lines, 0));
        benchmark::DoNotOptimize(set.get());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}

void BM_ParseTextForm(benchmark::State& state) {
    const std::string& reply = Reply();
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        std::string text = reply;  // the parser shortens its text
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CResultSet> set(ParseResultSetText(&text, 0));
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(set.get());
    }
    Record(state, &g_textNs, spent);
}

BENCHMARK(BM_MemchrLineFeeds)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseLineForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitAndParseLineForm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseTextForm)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::printf("reply: %d rows x %d columns, %zu bytes\n", kRows, kCols, Reply().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_scanNs > 0) {
        if (g_linesNs > 0) std::printf("line-form parser / memchr scan: %.1fx the time\n", g_linesNs / g_scanNs);
        if (g_textNs > 0) std::printf("text-form parser / memchr scan: %.1fx the time\n", g_textNs / g_scanNs);
    }
    return 0;
}
