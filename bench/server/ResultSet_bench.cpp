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

struct Span {
    uint32_t begin;
    uint32_t size;
};

// The baseline: the same bytes split into the same cells (offset and length
// of each, at line feeds and delimiters) by the plainest loop, with no
// header, no names and no line-form rules.
size_t SplitCells(const std::string& s, std::vector<Span>* cells) {
    cells->clear();
    const char* base = s.data();
    const size_t len = s.size();
    size_t at = s.find('\n', s.find('\n') + 1) + 1;  // past the header and the names
    size_t start = at;
    for (; at < len; ++at) {
        const char c = base[at];
        if (c == '~' || c == '\n') {
            cells->push_back(Span{static_cast<uint32_t>(start), static_cast<uint32_t>(at - start)});
            start = at + 1;
        }
    }
    return cells->size();
}

double g_splitNs = 0, g_bodyNs = 0, g_linesNs = 0, g_textNs = 0;

void Record(benchmark::State& state, double* slot, std::chrono::steady_clock::duration spent) {
    const double ns = std::chrono::duration<double, std::nano>(spent).count() / static_cast<double>(state.iterations());
    *slot = ns;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(Reply().size()));
}

void BM_SplitCellsBaseline(benchmark::State& state) {
    const std::string& reply = Reply();
    std::vector<Span> cells;
    cells.reserve(static_cast<size_t>(kRows) * kCols);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(SplitCells(reply, &cells));
    Record(state, &g_splitNs, std::chrono::steady_clock::now() - start);
}

// What a call does with its reply: the body parsed once, in place.
void BM_ParseReplyBody(benchmark::State& state) {
    const std::string& reply = Reply();
    std::chrono::steady_clock::duration spent{};
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = reply;  // the set takes the body
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<CResultSet> set(ParseReplyBody(&body, 0));
        spent += std::chrono::steady_clock::now() - start;
        benchmark::DoNotOptimize(set.get());
    }
    Record(state, &g_bodyNs, spent);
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

// One cell of 50 MB: parsed once, then read through a view many times.
void BM_SingleCell50MB(benchmark::State& state) {
    static const std::string reply = "result_set=0;delimiter=~;field_count=1;row_count=1;\nattachment_data\n" +
                                     std::string(50u << 20, 'x') + "\n";
    for (auto _ : state) {
        state.PauseTiming();
        std::string body = reply;
        state.ResumeTiming();
        std::unique_ptr<CResultSet> set(ParseReplyBody(&body, 0));
        size_t total = 0;
        for (int i = 0; i < 100; ++i) total += set->GetFieldView(0, "attachment_data").size();
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}

BENCHMARK(BM_SplitCellsBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseReplyBody)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseLineForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitAndParseLineForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParseTextForm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SingleCell50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    KeepReplyMemory();  // as the program does at start
    std::printf("reply: %d rows x %d columns, %zu bytes\n", kRows, kCols, Reply().size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_splitNs > 0) {
        const double mb = static_cast<double>(Reply().size());
        auto line = [&](const char* what, double ns) {
            if (ns > 0) std::printf("%-28s %6.2f GB/s  %5.2fx the split baseline\n", what, mb / ns, ns / g_splitNs);
        };
        line("split baseline", g_splitNs);
        line("reply body (line form)", g_bodyNs);
        line("line array (line form)", g_linesNs);
        line("text form", g_textNs);
    }
    return 0;
}
