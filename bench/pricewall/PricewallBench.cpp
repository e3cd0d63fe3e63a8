// The quote monitor core on one core: a hub pass of 500 changed symbols
// (updates, moves of the changed cells, alarm tests, then the basket end's
// full sort), 500 cells painted to an image, the blink pass over 2,000
// cells, and reading a 5,000-cell monitor file without a hub.
#include "libs/pricewall/MonitorPaint.h"
#include "platform/base/EventLoop.h"
#include "platform/gfx/ImageCanvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>

namespace {

class BenchHub : public pv::MessageTarget {
public:
    explicit BenchHub(pv::EventLoop* loop) : pv::MessageTarget(loop) {}
    ~BenchHub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message != WM_QF_SUBSCRIBE) return 0;
        auto* r = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        auto& q = quotes[r->symbol];
        if (!q) {
            q = std::make_unique<RTQUOTE>();
            CopySymbolField(q->symbol, sizeof q->symbol, r->symbol);
            q->last = 50;
            q->previousClose = 50;
            q->volume = 1000;
        }
        r->quote = q.get();
        return 0;
    }
    std::map<std::string, std::unique_ptr<RTQUOTE>> quotes;
};

std::string Symbol(int i) { return "S" + std::to_string(10000 + i); }

struct Monitor {
    pv::FakeEventLoop loop;
    BenchHub hub{&loop};
    CPricewallCore m{&loop};
    explicit Monitor(int cells) {
        m.SetQuoteFactory(hub.GetSafeHwnd());
        for (int i = 0; i < cells; ++i) m.AddSymbol(Symbol(i) + " l=1000 s=1", -1);
        m.m_cellMatrix.SetSortMode(kSortPctGainers, 0);
    }
};

void BM_HubPass500(benchmark::State& state) {
    Monitor mon(500);
    std::mt19937 rnd(3);
    std::vector<RTQUOTE*> records;
    for (auto& [s, q] : mon.hub.quotes) records.push_back(q.get());
    for (auto _ : state) {
        for (RTQUOTE* q : records) {
            // A trade a few ticks from the last one, as a busy feed sends them.
            q->last = std::max(1.0f, q->last + static_cast<float>(static_cast<int>(rnd() % 21) - 10) * 0.01f);
            q->change = q->last - q->previousClose;
            q->volume += 100;
            mon.m.OnQuoteChange(100, q);
        }
        mon.m.OnQBasketEnd();
    }
}
BENCHMARK(BM_HubPass500)->Unit(benchmark::kMicrosecond);

// `cold`: every paint measures its texts anew, as the first paint after a
// font change does; otherwise the layout keeps the widths between paints.
void PaintCells(benchmark::State& state, bool cold) {
    Monitor mon(500);
    for (auto& [s, q] : mon.hub.quotes) {
        q->change = static_cast<float>(s.back() % 3) - 1;
        mon.m.OnQuoteChange(0, q.get());
    }
    pv::gfx::ImageCanvas dc(1870, 1400);
    MonitorLayout layout;
    layout.RecalcFormat(mon.m, &dc);
    layout.RecalcLayout(mon.m, 1870, 1400);
    state.counters["cells"] = mon.m.m_nVisRows * mon.m.m_nVisCols;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            layout.RecalcFormat(mon.m, &dc);
            state.ResumeTiming();
        }
        PaintMonitor(mon.m, layout, dc, {0, 0, 1870, 1400});
    }
}
void BM_Paint500Cells(benchmark::State& state) { PaintCells(state, false); }
BENCHMARK(BM_Paint500Cells)->Unit(benchmark::kMillisecond);
void BM_Paint500CellsCold(benchmark::State& state) { PaintCells(state, true); }
BENCHMARK(BM_Paint500CellsCold)->Unit(benchmark::kMillisecond);

void BM_BlinkPass2000(benchmark::State& state) {
    Monitor mon(2000);
    std::vector<CQuoteCell*> cells;
    mon.m.m_cellMatrix.ForEachCell([&](CQuoteCell* c) { cells.push_back(c); });
    for (auto _ : state) {
        for (std::size_t i = 0; i < cells.size(); i += 4) cells[i]->m_nBlink = 4;  // a quarter blinking
        mon.m.OnBlinkTimer();
    }
}
BENCHMARK(BM_BlinkPass2000)->Unit(benchmark::kMicrosecond);

void BM_ReadMonitorFile5000(benchmark::State& state) {
    CPricewallCore src;
    for (int i = 0; i < 5000; ++i) src.AddSymbol(Symbol(i) + (i % 10 == 0 ? " l=100 s=10" : ""), -1);
    const std::string bytes = src.Serialize();
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        MonitorData d;
        MonitorFileInfo info;
        benchmark::DoNotOptimize(ReadMonitorFile(bytes, d, info));
    }
}
BENCHMARK(BM_ReadMonitorFile5000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
