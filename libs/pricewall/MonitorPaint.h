#pragma once
// Painting a quote monitor on the Canvas: the grid's layout arithmetic, the
// paint pass over the visible cells and the painting of one cell (colours by
// change, the 3D look, trade display, alert flags, fields with aligned
// decimal points).
#include "libs/pricewall/PricewallCore.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <unordered_map>
#include <vector>

using pv::gfx::Canvas;
using pv::gfx::Rect;

// The geometry of a monitor's grid in a window of a given size. The window
// keeps one and recomputes it on a resize and after a content change.
class MonitorLayout {
public:
    // Text metrics of the fonts and the cell content width (measured).
    void RecalcFormat(CPricewallCore& m, Canvas* canvas);
    // Rows, columns and the visible part for a client area of cx x cy;
    // sets the monitor's m_nRows, m_nCols, m_nVisRows, m_nVisCols,
    // m_nFullCols and clamps its first row and column.
    void RecalcLayout(CPricewallCore& m, int cx, int cy);
    bool AreColHeadingsVisible(const CPricewallCore& m) const;
    int HeadingHeight(const CPricewallCore& m) const;
    int GapX(const CPricewallCore& m) const { return m.m_nGridType > 0 ? m.m_nColGap : 0; }
    int GapY(const CPricewallCore& m) const { return m.m_nGridType > 0 ? m.m_nRowGap : 0; }
    Rect CellRect(const CPricewallCore& m, int col, int row) const;
    bool VisibleCellRect(const CPricewallCore& m, int col, int row, Rect& r) const;
    bool VisibleCellRect(const CPricewallCore& m, const CQuoteCell* cell, Rect& r) const;
    // The flat index at a point, -1 for none.
    int PtToCell(const CPricewallCore& m, int x, int y) const;

    int m_nCellWidth = 0, m_nCellHeight = 0;
    int m_nContentWidth = 0, m_nFieldHeight = 0, m_nHeadingHeight = 0;
    int m_nHScrollMax = 0, m_nVScrollMax = 0;
    // The widths of the field samples in the cell font (field ids 0..25 and
    // one for any other id), and of the two decimals samples; measured by
    // RecalcFormat with a canvas, measured when painting otherwise.
    int SampleWidth(Canvas& dc, int field) const;
    int FracWidth(Canvas& dc, int field) const;
    std::vector<int> m_sampleWidths;
    int m_nFracWidth = 0, m_nPctFracWidth = 0;
    int m_nClientWidth = 0, m_nClientHeight = 0;

    // The width of a cell text in `font` (the font selected into `dc`),
    // measured once and then kept: most cells show the same texts paint
    // after paint. The widths are dropped when the canvas or the font
    // changes, after RecalcFormat and when too many have gathered.
    int CellTextWidth(Canvas& dc, const pv::gfx::LogFont& font, const std::string& s) const;

private:
    mutable std::unordered_map<std::string, int> m_textWidths;
    mutable const Canvas* m_widthsCanvas = nullptr;
    mutable pv::gfx::LogFont m_widthsFont;
};

// The alert-flag pictures: 353 (N), 354 (stop, S), 355 (limit, L), 9 x 9.
const pv::gfx::Bitmap& MonitorFlagBitmap(int id);

// Paints one cell into `rect`; for the active cell `rect` becomes the part
// it filled.
void DrawQuoteCell(const CPricewallCore& m, const MonitorLayout& layout, Canvas& dc, Rect& rect,
                   const CQuoteCell* cell, bool active, bool selected);
// The paint pass: everything in `update` (client coordinates).
void PaintMonitor(const CPricewallCore& m, const MonitorLayout& layout, Canvas& dc, const Rect& update);
