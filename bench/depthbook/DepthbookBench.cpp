// The level II window's core under a busy book: one symbol, 200 makers a
// side, records from the test hub as at 1,000 updates a second. Measured:
// the model's work per record (update, move, colour levels; the paint is
// coalesced to the display's frames and not part of it), and a full paint
// of the window at 1280x800 onto the back buffer's canvas.
#include "libs/depthbook/MarketBook.h"
#include "platform/gfx/ImageCanvas.h"
#include "tools/depthhost/TestHub.h"

#include <benchmark/benchmark.h>

namespace {

// The window's handle: records go straight to the book.
struct Window : pv::MessageTarget {
    CMarketBook* book = nullptr;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_DEPTHBOOK_CHANGE) return book->OnDepthbookChange(reinterpret_cast<const OLD_MKT_MAKER*>(lParam));
        return 0;
    }
};

struct Book {
    CDepthTestHub hub;
    Window window;
    CMarketBook book;
    explicit Book(int width, int height) {
        hub.FillFixture("ZEL", 200, 24.5f, true);
        window.book = &book;
        book.m_hWnd = window.GetSafeHwnd();
        book.OnCreate();
        book.OnSize(width, height);
        book.InitRealTime(hub.GetSafeHwnd());
        book.SetSymbol("ZEL", 1);
    }
};

void RecordUpdate(benchmark::State& state) {
    Book b(1280, 800);
    for (auto _ : state) b.hub.Step(b.window.GetSafeHwnd(), "ZEL");
    state.counters["makers"] = b.book.m_nMakerCount;
}
BENCHMARK(RecordUpdate)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void FullPaint(benchmark::State& state) {
    Book b(1280, 800);
    pv::gfx::ImageCanvas canvas(1280, 800);
    for (auto _ : state) {
        b.book.Paint(canvas);
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = b.book.m_nVisibleRows;
}
BENCHMARK(FullPaint)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
