/*
 * Works out states, hits, colours and column boxes for the owner-drawn lists from plain numbers
 * and strings. Nothing is kept between calls, so painting and mouse handling agree as long as they
 * pass the same measurements.
 */
#include "controls/ListControls.h"

#include <algorithm>

namespace controls {

int NormalCheckState(int state) { return state >= 0 && state <= 2 ? state : 0; }

int NextCheckState(int state) { return (NormalCheckState(state) + 1) % 3; }

CHECK_HIT CheckListHitTest(int topIndex, int rowHeight, int rowCount, int pictureWidth, int x, int y) {
    // A negative y is refused before the division, which rounds toward zero and would put -5 on
    // the top row.
    if (rowHeight <= 0 || y < 0) return {};
    // With top row 5 and rows 18 high, y 40 falls on row 5 + 2 = 7.
    const int row = topIndex + y / rowHeight;
    if (row < 0 || row >= rowCount) return {};
    return {row, x < pictureWidth + 2};
}

int CheckListRowHeight(int textHeight, int pictureHeight, int extra) {
    return std::max(textHeight, pictureHeight + extra);
}

pv::gfx::COLORREF RowColour(int row, const LIST_BANDS& bands, pv::gfx::COLORREF textColour) {
    const int count = static_cast<int>(bands.colours.size());
    if (!bands.on || count == 0 || row < 0) return textColour;
    // With three repeating bands row 5 takes band 2; without repeating, rows from 3 on keep the
    // text colour.
    if (bands.repeat) return bands.colours[static_cast<size_t>(row % count)];
    return row < count ? bands.colours[static_cast<size_t>(row)] : textColour;
}

std::vector<LIST_FIELD> RowFields(std::string_view text, const std::vector<int>& widths, int columnCount,
                                  const pv::gfx::Rect& row) {
    std::vector<LIST_FIELD> fields;
    if (columnCount < 2 || static_cast<int>(widths.size()) != columnCount) {
        fields.push_back({std::string(text), row, false});
        return fields;
    }
    int left = row.left;
    size_t from = 0;
    // Allowing `from` to equal the size gives a trailing tab its empty last field: "A\t" yields
    // "A" and "". Text after the last column's tab is dropped.
    for (int c = 0; c < columnCount && from <= text.size(); ++c) {
        const size_t tab = text.find('\t', from);
        const size_t end = tab == std::string_view::npos ? text.size() : tab;
        pv::gfx::Rect box{left, row.top, std::min(left + widths[static_cast<size_t>(c)], row.right), row.bottom};
        // In a row from 0 to 100 with widths of 60, the boxes are 0-60 and 60-100; a third would
        // start at 120 and is reduced to zero width.
        if (box.right < box.left) box.right = box.left;
        fields.push_back({std::string(text.substr(from, end - from)), box, c > 0});
        left += widths[static_cast<size_t>(c)];
        if (tab == std::string_view::npos) break;
        from = tab + 1;
    }
    return fields;
}

pv::gfx::Rect SelectionBox(const std::vector<int>& widths, int columnCount, const pv::gfx::Rect& row) {
    if (columnCount < 2) return row;
    int total = 0;
    for (int w : widths) total += w;
    return {row.left, row.top, row.left + total, row.bottom};
}

std::string ListClipboardText(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows) text += r + "\r\n";
    return text;
}

bool IsListCopyKey(int key, bool ctrl) { return ctrl && (key == 'C' || key == 'c'); }

} // namespace controls
