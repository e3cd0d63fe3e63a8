// The company search's rows from a 5,000-row reply, sorted by ticker and the
// visible page painted; a banded two-column list box of 2,000 rows painted
// one page further down each frame.
#include "controls/CompanySearch.h"
#include "controls/ListControls.h"

#include "platform/gfx/ImageCanvas.h"
#include "server/ResultSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times two list paints on an off-screen canvas, both through one routine that clears the page and
// draws rows from a given index until the page or the list ends. The search benchmark rebuilds its
// sorted rows from a fixed reply in each iteration; the scrolling one keeps its rows and moves the
// start index.
constexpr int kRowHeight = 16;
constexpr int kWidth = 480, kHeight = 300;

std::unique_ptr<CResultSet> Reply(int rows) {
    auto set = std::make_unique<CResultSet>(rows, 2);
    set->AddName("Ticker");
    set->AddName("Security Description");
    unsigned seed = 7;
    for (int r = 0; r < rows; ++r) {
        std::string ticker;
        for (int i = 0; i < 4; ++i) {
            // Unsigned wraparound makes the sequence repeatable, and the letter comes from the
            // upper bits because the low bits of such a generator repeat quickly. From seed 7 the
            // first step gives 3429651764, whose upper half 52332 leaves 20 modulo 26, a 'U'.
            seed = seed * 1103515245u + 12345u;
            ticker += static_cast<char>('A' + (seed >> 16) % 26);
        }
        set->BeginRow();
        set->AddCell(ticker);
        set->AddCell(ticker + " Holdings Corp operates in Software within the Technology sector.");
    }
    return set;
}

void PaintRows(pv::gfx::Canvas& dc, const std::vector<std::string>& rows, int first,
               const controls::LIST_BANDS& bands, const std::vector<int>& widths) {
    dc.FillSolidRect({0, 0, kWidth, kHeight}, pv::gfx::kWhite);
    // At 16 pixels a row, 300 pixels take 19 rows, the last one cut off at the bottom edge.
    for (int i = 0; i * kRowHeight < kHeight && first + i < static_cast<int>(rows.size()); ++i) {
        const int row = first + i;
        const pv::gfx::Rect box{0, i * kRowHeight, kWidth, (i + 1) * kRowHeight};
        // The colour follows the list index, not the screen position, so bands move with their
        // rows.
        dc.SetTextColor(controls::RowColour(row, bands, pv::gfx::kBlack));
        for (const controls::LIST_FIELD& f : controls::RowFields(rows[static_cast<size_t>(row)], widths, 2, box)) {
            pv::gfx::Rect r = f.box;
            dc.DrawTextUtf8(f.text, r, pv::gfx::DT_SINGLELINE | pv::gfx::DT_VCENTER | (f.right ? pv::gfx::DT_RIGHT : 0u));
        }
    }
}

void CompanySearchToPaintedList(benchmark::State& state) {
    const std::unique_ptr<CResultSet> reply = Reply(5000);
    pv::gfx::ImageCanvas canvas(kWidth, kHeight);
    const controls::LIST_BANDS plain;
    for (auto _ : state) {
        const auto rows = controls::SearchRows(reply.get(), true);
        std::vector<std::string> lines;
        lines.reserve(rows.size());
        // All 5,000 lines are joined, though only the first page is painted.
        for (const auto& r : rows) lines.push_back(r.ticker + "\t" + r.description);
        PaintRows(canvas, lines, 0, plain, {90, 390});
        benchmark::DoNotOptimize(canvas.GetBitmap().Data());
    }
}
BENCHMARK(CompanySearchToPaintedList)->Unit(benchmark::kMillisecond);

void BandedListScrollFrame(benchmark::State& state) {
    std::vector<std::string> rows;
    for (int i = 0; i < 2000; ++i) rows.push_back("SYM" + std::to_string(i) + "\t" + std::to_string(i * 0.25));
    controls::LIST_BANDS bands;
    bands.on = true;
    for (int i = 0; i < 6; ++i) bands.colours.push_back(pv::gfx::RGB(40 * i, 100, 200 - 30 * i));
    pv::gfx::ImageCanvas canvas(kWidth, kHeight);
    int first = 0;
    for (auto _ : state) {
        PaintRows(canvas, rows, first, bands, {200, 200});
        // Advances by the 18 whole rows, so the cut-off row leads the next frame. The start wraps
        // from 1998 to 16, and the frame at 1998 paints just two rows.
        first = (first + kHeight / kRowHeight) % 2000;
        benchmark::DoNotOptimize(canvas.GetBitmap().Data());
    }
}
BENCHMARK(BandedListScrollFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
