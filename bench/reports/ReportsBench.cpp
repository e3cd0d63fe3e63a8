// The report grid with a reply of 10,000 rows by 30 columns: parsed, filled
// and formatted with its column definitions and its columns measured (the
// longest cell of each); sorting one column of each kind; the text export.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "reports/ReportGrid.h"
#include "server/ResultSet.h"

namespace {

constexpr int kRows = 10000;
constexpr int kCols = 30;

// A reply body in the line form: the key column, a ticker, a name, a date
// serial and numbers in the styles of the definitions.
std::string ReplyBody() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> price(1, 500);
    std::string body = "result_set=0;delimiter=~;field_count=" + std::to_string(kCols + 1) +
                       ";row_count=" + std::to_string(kRows) + ";\nsecurity_id~Ticker~Company Name~Last Date";
    for (int c = 3; c < kCols; ++c) body += "~Col " + std::to_string(c);
    body += "\n";
    char buf[64];
    for (int r = 0; r < kRows; ++r) {
        body += std::to_string(100000 + r) + "~K" + std::to_string(r) + "~Company " + std::to_string(r * 7919 % 10007) +
                "~" + std::to_string(45000 + r % 900);
        for (int c = 3; c < kCols; ++c) {
            std::snprintf(buf, sizeof buf, "~%.4f", (c % 2 ? -1 : 1) * price(rng));
            body += buf;
        }
        body += "\n";
    }
    return body;
}

std::unique_ptr<CResultSet> Definitions() {
    auto d = std::make_unique<CResultSet>(kCols, 4);
    for (const char* n : {"decimals", "Attrib", "report_column_style_id", "data_type"}) d->AddName(n);
    const char* styles[] = {"2", "3", "4", "5", "7", "8", "9"};
    for (int c = 0; c < kCols; ++c) {
        d->BeginRow();
        d->AddCell("2");
        d->AddCell(c % 3 == 0 ? "1" : "0");
        d->AddCell(c < 2 ? "" : c == 2 ? "6" : styles[c % 7]);
        d->AddCell(c < 2 ? "string" : "float");
    }
    return d;
}

std::unique_ptr<CResultSet> Parse(const std::string& text) {
    std::string body = text;
    return std::unique_ptr<CResultSet>(ParseReplyBody(&body, 0));
}

void FillAndFit(benchmark::State& state) {
    const std::string body = ReplyBody();
    const auto defs = Definitions();
    for (auto _ : state) {
        auto reply = Parse(body);
        CReportGrid grid;
        grid.Fill(*reply, defs.get());
        std::size_t widest = 0;
        for (int c = 0; c < grid.Columns(); ++c) widest += grid.Cell(grid.LongestCell(c), c).size();
        benchmark::DoNotOptimize(widest);
    }
}
BENCHMARK(FillAndFit)->Unit(benchmark::kMillisecond);

void Sort(benchmark::State& state) {
    const std::string body = ReplyBody();
    const auto defs = Definitions();
    auto reply = Parse(body);
    CReportGrid grid;
    grid.Fill(*reply, defs.get());
    const int col = static_cast<int>(state.range(0));
    bool ascending = false;
    for (auto _ : state) {
        grid.Sort(col, ascending = !ascending);
        benchmark::ClobberMemory();
    }
}
// Text (the company name), date (the serial shown as a date), number.
BENCHMARK(Sort)->ArgName("col")->Arg(1)->Arg(2)->Arg(5)->Unit(benchmark::kMillisecond);

void Export(benchmark::State& state) {
    const std::string body = ReplyBody();
    const auto defs = Definitions();
    auto reply = Parse(body);
    CReportGrid grid;
    grid.Fill(*reply, defs.get());
    for (auto _ : state) benchmark::DoNotOptimize(grid.ExportText());
}
BENCHMARK(Export)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("PV_NO_KEEP")) KeepReplyMemory();  // as the program does at start
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
