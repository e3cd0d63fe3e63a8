#pragma once
// The decisions of the owner-drawn lists: the three-state check list (a
// picture per row that a click or Space cycles) and the banded, columned
// list box (colour bands by row, tab-separated columns, copy to the
// clipboard).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/GdiTypes.h"

namespace controls {

// ---- The three-state check list (CGraphicCheckList).

// The notification code a row's state change by the user sends.
inline constexpr int kCheckStateChanged = 40;

// A row: its filter id, kept whole in 32 bits (ids above 65,535 exist), and
// its state (0 blank, 1 check mark, 2 cross).
struct CHECK_ROW {
    std::uint32_t filterId = 0;
    int state = 0;
};

// The state a state stands for: anything outside 0..2 is 0.
int NormalCheckState(int state);
// The state after a click or Space: 0 -> 1 -> 2 -> 0.
int NextCheckState(int state);

// Where a point of the list falls: the row (-1: below the last row) and
// whether it is on the row's picture.
struct CHECK_HIT {
    int row = -1;
    bool onPicture = false;
};
CHECK_HIT CheckListHitTest(int topIndex, int rowHeight, int rowCount, int pictureWidth, int x, int y);

// The row height: the larger of the text height and the picture height plus
// `extra` (2 for a list a dialog made, 1 for one that makes its own window).
int CheckListRowHeight(int textHeight, int pictureHeight, int extra);

// ---- The banded, columned list box (CIListBox).

struct LIST_BANDS {
    std::vector<pv::gfx::COLORREF> colours;
    bool on = false;      // rows take their text colour from the bands
    bool repeat = true;   // row i uses band i mod the count; else only rows below the count
};
// The text colour of row `row`.
pv::gfx::COLORREF RowColour(int row, const LIST_BANDS& bands, pv::gfx::COLORREF textColour);

// One drawn field of a row: its text, its box and whether it is right-aligned.
struct LIST_FIELD {
    std::string text;
    pv::gfx::Rect box;
    bool right = false;
};
// The fields of a row: with two or more columns and as many widths, the
// text is cut at tabs, the first field left-aligned over the first width,
// each further one right-aligned over its own, every box clipped at the
// row's right edge; otherwise the whole text, left-aligned over the row.
std::vector<LIST_FIELD> RowFields(std::string_view text, const std::vector<int>& widths, int columnCount,
                                  const pv::gfx::Rect& row);
// The part of a selected row that is filled: the whole row, or only the sum
// of the column widths with two or more columns.
pv::gfx::Rect SelectionBox(const std::vector<int>& widths, int columnCount, const pv::gfx::Rect& row);

// What the copy puts on the clipboard: every row followed by "\r\n".
std::string ListClipboardText(const std::vector<std::string>& rows);
// Only Ctrl+C copies the list.
bool IsListCopyKey(int key, bool ctrl);
// A typed letter opens the symbol entry.
inline bool IsSymbolEntryChar(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

} // namespace controls
