#pragma once
// The indices board's model (no window toolkit): the 76 symbols of the board
// (indices, exchange-traded funds and interest rates), which of them are
// subscribed and which have a cell, the layout of titles, names and cells
// from the font's metrics, the texts and colours of a cell from its quote,
// and the cell under a point.
#include "platform/gfx/GdiTypes.h"
#include "quotes/QuoteRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace indices {

inline constexpr int kEntries = 76;
inline constexpr int kTotalRows = 23;
extern const std::array<const char*, kEntries> kSymbols;

// Entries 43 and 44 are neither subscribed nor shown.
constexpr bool IsSubscribed(int entry) { return entry >= 0 && entry < kEntries && entry != 43 && entry != 44; }
// The interest-rate entries: values a tenth, three decimals, colours inverted.
constexpr bool IsRate(int entry) { return entry >= 49 && entry <= 52; }

// What the layout needs of the font.
struct Metrics {
    int averageWidth = 1;  // the average character width
    int height = 1;        // the character height
    std::function<int(const std::string&)> textWidth;
};

struct Label {
    std::string text;
    pv::gfx::Rect box;   // a title is centred in its box, a name left-aligned
    bool centred = false;
};

struct Cell {
    int entry = -1;
    pv::gfx::Rect box;
};

// The board's layout, unscrolled (row and column offsets move it).
struct Layout {
    int unit = 1, rowHeight = 1;
    int lastWidth = 0, changeWidth = 0, percentWidth = 0, cellWidth = 0;
    int totalColumns = 0;  // in units
    std::vector<Label> labels;
    std::vector<Cell> cells;  // one per entry with a cell and a display symbol
    const Cell* CellOf(int entry) const;
};

// `shown(entry)` says whether an entry has a display symbol (an empty alias
// takes no cell; the other cells keep their places).
Layout MakeLayout(const Metrics& m, const std::function<bool(int)>& shown);

// The texts and colours of one cell from its quote.
struct CellLook {
    pv::gfx::COLORREF fill = 0, ink = 0;
    std::string last, change, percent;
    bool delayed = false;
};
inline constexpr pv::gfx::COLORREF kBack = 0xC0C0C0, kRiseFill = 0x008000, kFallFill = 0x000080,
                                   kSameFill = 0xC0C0C0, kWhiteInk = 0xFFFFFF, kSameInk = 0x008000,
                                   kFrameDark = 0x808080, kFrameLight = 0xFFFFFF;
CellLook LookOf(int entry, const RTQUOTE& q);

// The cell whose box shrunk by 1 strictly holds the point (board
// coordinates, unscrolled), or -1.
int EntryAt(const Layout& layout, int x, int y);

// The scroll limits: the highest row and column offsets for a view of
// `rows` x `columns` (0 when everything fits).
int MaxRowOffset(int visibleRows);
int MaxColumnOffset(const Layout& layout, int visibleColumns);

} // namespace indices
