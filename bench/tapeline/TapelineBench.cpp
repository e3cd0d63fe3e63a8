// The tickers at 60 frames a second: one scroll tick (3 pixels) of 40
// visible stock-ticker rows sliding at 1920 pixels with its repaint, a tape
// item added and painted, and a re-flow of 1,000 tape items into a new width.
// The back buffer and its pixel moves are the windows' own (BackBuffer).
#include "libs/tapeline/BackBufferWnd.h"
#include "libs/tapeline/StockTickerCore.h"
#include "libs/tapeline/TapeCore.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace tapeline;

// The stock ticker's view over a back buffer, as CStockTicker does it.
struct BufferView : StockView {
    // Not owned; it has to be set before the first Render, which paints through it.
    CStockTickerCore* core = nullptr;
    BackBuffer back;
    // The buffer supplies the canvas and the box to paint, and the core draws into it. All
    // painting of this view passes through here.
    void Render(const pv::gfx::Rect& r) {
        back.Render(r, [this](pv::gfx::Canvas& c, const pv::gfx::Rect& box) { core->Paint(c, box); });
    }
    bool IsWindowVisible() const override { return true; }
    // Only the uncovered part is painted: with dx = 3 and a right edge at 1920, that is columns
    // 1917 to 1919.
    void ScrollStrip(const pv::gfx::Rect& strip, int dx) override {
        // The move comes first; painting before it would shift the new pixels left along with the
        // old ones.
        back.MoveLeft(strip, dx);
        Render(pv::gfx::Rect{strip.right - dx, strip.top, strip.right, strip.bottom});
    }
    // Left empty, so band scrolling adds no pixel work to the measured tick.
    void ScrollBand(const pv::gfx::Rect&, int) override {}
    // Widens the request to the full buffer width and keeps only its top and bottom.
    void RepaintRect(const pv::gfx::Rect& r) override { Render(pv::gfx::Rect{0, r.top, back.Width(), r.bottom}); }
    void RepaintAll() override { Render(pv::gfx::Rect{0, 0, back.Width(), back.Height()}); }
    // No real timers exist here; the benchmark calls OnTimer itself.
    void SetTimer(int, int) override {}
    void KillTimer(int) override {}
    void SetScrollRange(int, int) override {}
};

void BM_StockTickerScrollTick(benchmark::State& state) {
    pv::gfx::ImageCanvas measure(8, 8);
    CStockTickerCore core;
    BufferView view;
    // View and core point at each other. These links and the measuring canvas are set before
    // OnCreate and OnSize, which do not receive them as arguments.
    view.core = &core;
    core.m_pMeasure = &measure;
    core.m_pView = &view;
    core.OnCreate();
    const int rows = 40;
    // Buffer and core must be given the same size. The row height is read from the core, after
    // OnCreate.
    view.back.Resize(1920, rows * core.m_nRowHeight, 0);
    core.OnSize(1920, rows * core.m_nRowHeight);
    // Sized once and never grown, because the rows keep pointers to its elements.
    std::vector<RTQUOTE> quotes(rows);
    for (int i = 0; i < rows; ++i) {
        core.AddTicker("S" + std::to_string(i));
        RTQUOTE& q = quotes[static_cast<std::size_t>(i)];
        q = RTQUOTE{};
        q.last = 20.0f + i;
        q.change = 0.25f;
        q.bid = q.last - 0.01f;
        q.ask = q.last + 0.01f;
        core.GetRow(i)->m_pQuote = &q;
        core.m_mapSymbols[core.GetRow(i)->m_strSymbol] = core.GetRow(i);
    }
    view.RepaintAll();
    // Refills every row. The pending scroll is set last so that 600 replaces whatever the twelve
    // quote changes left there.
    auto feed = [&] {
        for (int i = 0; i < rows; ++i) {
            for (int t = 0; t < 12; ++t) core.OnQuoteChange(100, &quotes[static_cast<std::size_t>(i)]);
            core.GetRow(i)->m_nPendingScroll = 600;  // every row keeps sliding
        }
    };
    feed();
    for (auto _ : state) {
        core.OnTimer(CStockTickerCore::kScrollTimer);
        // An empty scroll list would leave the following ticks with nothing to slide, so the rows
        // are refilled with the clock stopped.
        if (!core.m_pScrollList) {
            state.PauseTiming();
            feed();
            state.ResumeTiming();
        }
    }
    // Fixed text; it has to be changed by hand together with the row count or the width.
    state.SetLabel("40 rows, 3 px, 1920 px wide");
}
BENCHMARK(BM_StockTickerScrollTick)->Unit(benchmark::kMicrosecond);

// The base needs its qualified name because this struct has the same name and hides it.
struct TapeView : tapeline::TapeView {
    CTickerTapeCore* core = nullptr;
    BackBuffer back;
    void Render(const pv::gfx::Rect& r) {
        back.Render(r, [this](pv::gfx::Canvas& c, const pv::gfx::Rect& box) { core->Paint(c, box); });
    }
    // Moves the band up by dy, then paints the dy rows uncovered at its bottom. The order matters
    // as in ScrollStrip.
    void ScrollBandUp(int top, int bottom, int dy) override {
        back.MoveRows(top, bottom, -dy);
        Render(pv::gfx::Rect{0, bottom - dy, back.Width(), bottom});
    }
    void RepaintRect(const pv::gfx::Rect& r) override { Render(r); }
};

// Varies the item with i, repeatably: i = 25 gives MSFT at 20.25 with a size of 100 * (1 + 5) =
// 600.
CTickerData Trade(int i) {
    CTickerData d;
    std::strncpy(d.m_strSymbol, i % 2 ? "MSFT" : "IBM", sizeof d.m_strSymbol - 1);
    d.m_fLast = 20.0f + static_cast<float>(i % 100) * 0.01f;
    d.m_fChange = 0.5f;
    d.m_fTradeSize = static_cast<float>(100 * (1 + i % 20));
    return d;
}

void BM_TapeAddItemAndPaint(benchmark::State& state) {
    pv::gfx::ImageCanvas measure(8, 8);
    CTickerTapeCore tape;
    TapeView view;
    view.core = &tape;
    tape.CreatePage();
    tape.ReCalcLayout(&measure, 1200, 120);
    tape.OnSize(1200, 120, &measure);
    view.back.Resize(1200, 120, 0);
    int i = 0;
    // i runs on across iterations, so consecutive items differ. Building the trade is part of the
    // measured time.
    for (auto _ : state) tape.AddQuote(Trade(i++), &measure, &view);
}
BENCHMARK(BM_TapeAddItemAndPaint)->Unit(benchmark::kMicrosecond);

void BM_TapeReflowThousand(benchmark::State& state) {
    pv::gfx::ImageCanvas measure(8, 8);
    CTickerTapeCore tape;
    tape.CreatePage();
    tape.ReCalcLayout(&measure, 1200, 120);
    tape.OnSize(1200, 120, &measure);
    // Filled without a view and before the loop, so neither painting nor adding is measured.
    for (int i = 0; i < 1000; ++i) tape.AddQuote(Trade(i), &measure, nullptr);
    int width = 1200;
    for (auto _ : state) {
        // Alternates between 900 and 1200, starting from the width already laid out, so that each
        // OnSize call brings a real change of width.
        width = width == 1200 ? 900 : 1200;
        tape.OnSize(width, 120, &measure);
    }
    state.SetLabel("1,000 items");
}
BENCHMARK(BM_TapeReflowThousand)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
