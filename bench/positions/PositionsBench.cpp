// The position sheet under live quotes: a sheet of 500 positions (a third of
// them short) whose symbols get quotes at the rate of a busy feed, 5,000
// updates a second spread over the symbols.
//
// - QuotePass: one quote that changes a row (the row's Last and Change
//   written, every formula recalculated, the row's colours brought up to
//   date) and the repaint's reading of the visible rows (40 rows of 16
//   formatted cells). The target is under 2 ms a pass.
// - Second: the 5,000 passes of one second of quotes; its time is the share
//   of a second the sheet takes.
// - Recalc: one recalculation of every formula alone.
#include "portfolio/PMonitorCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace pv::portfolio;

namespace {

constexpr int kBenchRows = 500;
constexpr int kVisibleRows = 40;

struct Sheet {
    CPMonitorCore m;
    std::vector<std::unique_ptr<RTQUOTE>> quotes;
    std::mt19937 random{7};

    Sheet() {
        m.m_services.subscribe = [this](const std::string& symbol) -> const RTQUOTE* {
            auto q = std::make_unique<RTQUOTE>();
            std::memset(q.get(), 0, sizeof(RTQUOTE));
            CopySymbolField(q->symbol, sizeof q->symbol, symbol);
            q->previousClose = 20.0f + static_cast<float>(quotes.size() % 97);
            q->last = q->previousClose;
            quotes.push_back(std::move(q));
            return quotes.back().get();
        };
        m.CreateSheet();
        m.ApplyRowCount(kBenchRows + 2);
        for (int i = 0; i < kBenchRows; ++i) {
            const int row = kFirstPositionRow + i;
            m.m_grid.SetNumberText(row, kColShares, std::to_string(100 + i));
            m.m_grid.SetNumberText(row, kColTotalCost, std::to_string(2000 + 13 * i));
            if (i % 3 == 0) m.m_grid.SetText(row, kColType, "Short");
            m.m_grid.SetText(row, kColSymbol, "S" + std::to_string(i));
            m.SetupPositionRow(row);
        }
        m.m_grid.Recalc();
    }
    // The next quote: a symbol at random, its last moved by a few cents.
    const RTQUOTE* Next() {
        RTQUOTE& q = *quotes[random() % quotes.size()];
        const float step = static_cast<float>(static_cast<int>(random() % 21) - 10) * 0.01f;
        q.last = q.last + step == q.last ? q.last + 0.01f : q.last + step;
        return &q;
    }
    std::size_t Repaint() const {
        std::size_t chars = 0;
        for (int r = 1; r <= kVisibleRows; ++r)
            for (int c = 1; c <= kPositionCols; ++c) chars += m.m_grid.DisplayText(r, c).size();
        return chars;
    }
};

void QuotePass(benchmark::State& state) {
    Sheet sheet;
    for (auto _ : state) {
        benchmark::DoNotOptimize(sheet.m.OnQuoteChange(sheet.Next()));
        benchmark::DoNotOptimize(sheet.Repaint());
    }
    state.counters["rows"] = kBenchRows;
}
BENCHMARK(QuotePass)->Unit(benchmark::kMicrosecond);

void Second(benchmark::State& state) {
    Sheet sheet;
    for (auto _ : state) {
        for (int i = 0; i < 5000; ++i) benchmark::DoNotOptimize(sheet.m.OnQuoteChange(sheet.Next()));
        benchmark::DoNotOptimize(sheet.Repaint());
    }
}
BENCHMARK(Second)->Unit(benchmark::kMillisecond);

void Recalc(benchmark::State& state) {
    Sheet sheet;
    for (auto _ : state) {
        sheet.m.m_grid.Recalc();
        benchmark::DoNotOptimize(sheet.m.m_grid.GetNumber(1, kColMktVal));
    }
}
BENCHMARK(Recalc)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
