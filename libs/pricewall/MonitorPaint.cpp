/*
 * Measures a monitor's cells, places them in the window and paints them. RecalcFormat measures
 * fields and headings in the monitor's font; RecalcLayout turns those measures and the client size
 * into cell size, visible and total counts and scroll limits. Hit testing and painting work from
 * these results, so a new font or field set needs both, in that order. Cells are numbered down the
 * columns: position = column * rows + row. PaintMonitor draws background, grid lines, headings,
 * cells and the focus frame, one over the other.
 */
#include "libs/pricewall/MonitorPaint.h"

#include "libs/pricewall/QuoteFields.h"

#include <algorithm>
#include <cstdio>

using pv::gfx::Bitmap;
using pv::gfx::Brush;
using pv::gfx::COLORREF;
using pv::gfx::RGB;

namespace {

constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kWhiteC = RGB(255, 255, 255);

// 5 x 5 letter patterns of the flag pictures, one row a string.
const char* const kLetterN[5] = {"X...X", "XX..X", "X.X.X", "X..XX", "X...X"};
const char* const kLetterS[5] = {".XXXX", "X....", ".XXX.", "....X", "XXXX."};
const char* const kLetterL[5] = {"X....", "X....", "X....", "X....", "XXXXX"};

// Draws a 9 x 9 tile with a white left and top edge and a black right and bottom edge, which makes
// it look raised. The 5 x 5 letter starts at (2, 2) and ends at (6, 6), leaving one pixel of tile
// colour inside the edges. The top right and bottom left corners are set twice and end white, as
// the pass for i = 8 comes last.
Bitmap MakeFlag(COLORREF tile, COLORREF letter, const char* const* pattern) {
    Bitmap b(9, 9, tile);
    for (int i = 0; i < 9; ++i) {
        b.SetPixel(i, 0, RGB(255, 255, 255));
        b.SetPixel(0, i, RGB(255, 255, 255));
        b.SetPixel(i, 8, RGB(0, 0, 0));
        b.SetPixel(8, i, RGB(0, 0, 0));
    }
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            if (pattern[y][x] == 'X') b.SetPixel(2 + x, 2 + y, letter);
    return b;
}

// Inverts each channel, so black gives white and (0, 0, 128) gives (255, 255, 127).
COLORREF Complement(COLORREF c) {
    return RGB(255 - pv::gfx::GetRValue(c), 255 - pv::gfx::GetGValue(c), 255 - pv::gfx::GetBValue(c));
}

// One-pixel lines on the edges that the grid's lines run along (left and
// right for vertical lines, top and bottom for horizontal ones, all four for
// both): `first` on the left and top, `second` on the right and bottom.
// Returns the rectangle inside them.
Rect EdgeLines(Canvas& dc, const Rect& r, int gridLines, const Brush& first, const Brush& second) {
    Rect in = r;
    if (gridLines == 0 || gridLines == 1) {
        dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, first);
        dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, second);
        in.left += 1;
        in.right -= 1;
    }
    if (gridLines == 0 || gridLines == 2) {
        // These run between the vertical lines, not over them, so with both directions on the
        // corners belong to the left and right lines. A rectangle {10, 10, 50, 30} with gridLines
        // 0 comes back as {11, 11, 49, 29}.
        dc.FillRect({in.left, r.top, in.right, r.top + 1}, first);
        dc.FillRect({in.left, r.bottom - 1, in.right, r.bottom}, second);
        in.top += 1;
        in.bottom -= 1;
    }
    return in;
}

int TextWidth(Canvas& dc, const std::string& s) { return dc.GetTextExtent(s).cx; }

// With `prefix` set, an ampersand marks the next letter for underlining, as DrawText does by
// default; without it the ampersand is printed.
void Text(Canvas& dc, const std::string& s, Rect r, unsigned align, bool prefix = false) {
    dc.DrawText(s, r, align | pv::gfx::DT_SINGLELINE | pv::gfx::DT_VCENTER | (prefix ? 0u : pv::gfx::DT_NOPREFIX));
}

} // namespace

// The pictures are built on the first call and live to the end of the program, so the reference
// may be kept. An id other than 354 and 355 gives the N picture.
const Bitmap& MonitorFlagBitmap(int id) {
    static const Bitmap n = MakeFlag(kLightGrey, RGB(0, 0, 128), kLetterN);
    static const Bitmap s = MakeFlag(RGB(128, 0, 0), kWhiteC, kLetterS);
    static const Bitmap l = MakeFlag(RGB(0, 128, 0), kWhiteC, kLetterL);
    return id == 354 ? s : id == 355 ? l : n;
}

// ---- Layout

void MonitorLayout::RecalcFormat(CPricewallCore& m, Canvas* dc) {
    // The field list is renewed even without a canvas; the measures then stay as they were.
    m.m_fields = QuotePresetFields(m.m_nQuoteFormat, m.m_userFields);
    if (m.m_fields.empty()) m.m_fields = {0};
    if (!dc) return;
    // The cached widths belong to the font in use before this call.
    m_textWidths.clear();
    dc->SaveDC();
    dc->SelectFont(m.m_font.ToLogFont());
    pv::gfx::TextMetrics tm;
    dc->GetTextMetrics(tm);
    m_nFieldHeight = tm.tmHeight;
    m_sampleWidths.clear();
    // Runs one past the last field on purpose: the extra entry is the width SampleWidth gives for
    // an unknown field number.
    for (int f = 0; f <= kQuoteFieldCount; ++f) m_sampleWidths.push_back(TextWidth(*dc, QuoteFieldSample(f)));
    m_nFracWidth = TextWidth(*dc, GetFracExtStr(4));
    m_nPctFracWidth = TextWidth(*dc, GetFracExtStr(6));
    // The 1 is the pixel DrawQuoteCell leaves before its first text or flag. With flags 20 wide
    // and two fields of 50 and 40 the content is 111 wide.
    m_nContentWidth = m.m_bAlertFlags ? m.m_nFlagsWidth + 1 : 1;
    for (unsigned short f : m.m_fields) m_nContentWidth += SampleWidth(*dc, f);
    // Column headings are drawn with weight 700, so their height is measured with it. RestoreDC
    // then gives the caller's font back.
    dc->SelectFont(m.m_font.ToLogFont(700));
    dc->GetTextMetrics(tm);
    m_nHeadingHeight = tm.tmHeight;
    dc->RestoreDC(-1);
}

int MonitorLayout::SampleWidth(Canvas& dc, int field) const {
    // Until RecalcFormat has run with a canvas there is no table, and the text is measured in
    // whatever font the canvas has selected.
    if (m_sampleWidths.empty()) return TextWidth(dc, QuoteFieldSample(field));
    return m_sampleWidths[static_cast<std::size_t>(field >= 0 && field < kQuoteFieldCount ? field : kQuoteFieldCount)];
}

int MonitorLayout::FracWidth(Canvas& dc, int field) const {
    if (m_sampleWidths.empty()) return TextWidth(dc, GetFracExtStr(field));
    return field == 6 || field == 24 ? m_nPctFracWidth : m_nFracWidth;
}

// Remembers text widths for one canvas and one font, and starts again when either changes. The
// size limit keeps changing prices from growing the map without end. `font` must already be
// selected in `dc`: it serves as the key here and is not selected.
int MonitorLayout::CellTextWidth(Canvas& dc, const pv::gfx::LogFont& font, const std::string& s) const {
    constexpr std::size_t kMaxWidths = 8192;
    if (m_widthsCanvas != &dc || !(m_widthsFont == font) || m_textWidths.size() >= kMaxWidths) {
        m_textWidths.clear();
        m_widthsCanvas = &dc;
        m_widthsFont = font;
    }
    // One lookup serves both cases: a text that is new gets a placeholder of 0, which is then
    // replaced by the measured width.
    const auto [it, added] = m_textWidths.try_emplace(s, 0);
    if (added) it->second = TextWidth(dc, s);
    return it->second;
}

// In a single list that is not a fixed grid, cells flow from column to column as the window
// changes, so headings stay off there even when they are switched on.
bool MonitorLayout::AreColHeadingsVisible(const CPricewallCore& m) const {
    return (m.m_bSeparateLists || m.m_cellMatrix.IsFixed(0) == 1) && m.m_bColHeadings;
}

int MonitorLayout::HeadingHeight(const CPricewallCore& m) const {
    return (m.m_bFieldHeadings ? m_nFieldHeight : 0) + (AreColHeadingsVisible(m) ? m_nHeadingHeight : 0);
}

// A size of 0 or less means "the same window as before", which lets a caller redo the layout after
// a change of format or content.
void MonitorLayout::RecalcLayout(CPricewallCore& m, int cx, int cy) {
    if (cx <= 0 || cy <= 0) {
        cx = m_nClientWidth;
        cy = m_nClientHeight;
    } else {
        m_nClientWidth = cx;
        m_nClientHeight = cy;
    }
    // Horizontal lines alone need no gap between columns, and vertical lines alone none between
    // rows.
    m.m_nColGap = m.m_nGridLines == 2 ? 0 : m.m_nLineWidth;
    m.m_nRowGap = m.m_nGridLines == 1 ? 0 : m.m_nLineWidth;
    m.m_nCellInset = m.m_nGridType == 2 ? 2 : 1;
    m.m_nMargin = 0;
    const int gx = GapX(m), gy = GapY(m), H = HeadingHeight(m);
    // Adds what DrawQuoteCell takes away again around the content. A flat cell loses one pixel a
    // side. A 3D cell loses that too, plus one a side where edge lines run, and has two pixels to
    // spare. A field height of 16 and a content width of 100 with vertical 3D lines give a cell 20
    // high and 106 wide.
    int h = m_nFieldHeight + 2, w = m_nContentWidth + 2;
    if (m.m_nGridType == 2) {
        if (m.m_nGridLines == 1) {
            h += 2;
            w += 4;
        } else if (m.m_nGridLines == 2) {
            h += 4;
            w += 2;
        } else {
            h += 4;
            w += 4;
        }
    }
    m_nCellWidth = w;
    m_nCellHeight = h;
    // Counts whole rows only. With cy 400, headings 16, gap 1 and cell height 18 it is 383 / 19 =
    // 20. The minimum of 1 keeps later divisions valid in a tiny window.
    m.m_nVisRows = std::max(1, (cy - H - gy) / std::max(1, gy + h));
    const int W = cx - gx, P = std::max(1, w + gx);
    // Unlike rows, a column cut by the right edge counts as visible. A width of 300 with a pitch
    // of 107 gives 2 full and 3 visible columns.
    m.m_nFullCols = std::max(1, W / P);
    m.m_nVisCols = std::max(1, W / P + (W % P > 0 ? 1 : 0));
    const CQuoteCellMatrix& mx = m.m_cellMatrix;
    if (mx.m_bSeparate) {
        // There is an empty column after the last list once the lists fill the window: 5 lists
        // with 3 visible columns give 6, while 2 lists give 3.
        m.m_nRows = std::max(mx.MaxRows(), m.m_nVisRows);
        m.m_nCols = mx.ListCount() >= m.m_nVisCols ? mx.ListCount() + 1 : m.m_nVisCols;
    } else if (mx.IsFixed(0) == 1) {
        // A fixed grid keeps its own size whatever the window shows.
        m.m_nRows = mx.List(0)->m_nFixedRows;
        m.m_nCols = mx.List(0)->FixedCols();
    } else {
        // A flowing list makes its columns as tall as the window. 100 cells in 20 rows give 100 /
        // 20 + 1 = 6 columns, so there is room for a remainder or for the next cell.
        m.m_nRows = m.m_nVisRows;
        const int n = mx.TotalCount();
        m.m_nCols = n / m.m_nRows >= m.m_nVisCols ? n / m.m_nRows + 1 : m.m_nVisCols;
    }
    // Counted in full columns, so that scrolling to the end brings the last column completely into
    // view.
    m_nHScrollMax = std::max(0, m.m_nCols - m.m_nFullCols);
    m_nVScrollMax = m.m_bVScroll ? std::max(0, m.m_nRows - m.m_nVisRows) : 0;
    if (m.m_pNotifyWnd) {
        PWN_SCROLLRANGE_RECORD r{};
        r.maximum = m_nHScrollMax;
        r.hdr.hwndFrom = m.GetSafeHwnd();
        r.hdr.idFrom = static_cast<pv::UINT_PTR>(m.m_nCtrlId);
        r.hdr.code = PWN_SCROLLRANGE;
        m.m_pNotifyWnd->Notify(r.hdr);
    }
    // Never below 0: a window larger than a fixed grid shows it from the
    // top-left.
    m.m_nFirstCol = std::max(0, std::min(m.m_nFirstCol, m.m_nCols - m.m_nFullCols));
    m.m_nFirstRow = std::max(0, std::min(m.m_nFirstRow, m.m_nRows - m.m_nVisRows));
}

// Works for cells scrolled out of view as well; their rectangles lie outside the cell area. With
// gap 1, width 100 and first column 2, column 4 spans 203 to 303, the right edge being exclusive.
Rect MonitorLayout::CellRect(const CPricewallCore& m, int col, int row) const {
    const int gx = GapX(m), gy = GapY(m), H = HeadingHeight(m);
    Rect r;
    r.left = gx + (col - m.m_nFirstCol) * (gx + m_nCellWidth);
    r.top = H + gy + (row - m.m_nFirstRow) * (gy + m_nCellHeight);
    r.right = r.left + m_nCellWidth;
    r.bottom = r.top + m_nCellHeight;
    return r;
}

bool MonitorLayout::VisibleCellRect(const CPricewallCore& m, int col, int row, Rect& r) const {
    // On false `r` is left untouched.
    if (col < m.m_nFirstCol || col >= m.m_nFirstCol + m.m_nVisCols || row < m.m_nFirstRow ||
        row >= m.m_nFirstRow + m.m_nVisRows)
        return false;
    r = CellRect(m, col, row);
    return true;
}

bool MonitorLayout::VisibleCellRect(const CPricewallCore& m, const CQuoteCell* cell, Rect& r) const {
    // A negative position means the cell is not in the current view. With separate lists the
    // position is the row within the cell's own column. Otherwise it counts through the whole
    // grid: position 45 with 20 rows is column 2, row 5.
    const int p = m.m_cellMatrix.PositionOf(cell);
    if (p < 0) return false;
    const int R = std::max(m.m_nRows, 1);
    if (m.m_cellMatrix.m_bSeparate) return VisibleCellRect(m, cell->m_nCol, p, r);
    return VisibleCellRect(m, p / R, p % R, r);
}

// Gives the position of the cell under a point, or -1 over the headings or past the visible cells.
// A gap belongs to the cell on its left or above it: with width 100 and gap 1, x = 101 is still
// the first visible column and x = 102 the second.
int MonitorLayout::PtToCell(const CPricewallCore& m, int x, int y) const {
    const int gx = GapX(m), gy = GapY(m), H = HeadingHeight(m);
    int col = -1, row = -1;
    if (x > 0) {
        int edge = m_nCellWidth + 2 * gx;
        for (int i = 0; i < m.m_nVisCols; ++i, edge += gx + m_nCellWidth)
            if (x < edge) {
                col = i;
                break;
            }
    }
    if (col >= 0 && y > H) {
        int edge = H + m_nCellHeight + 2 * gy;
        for (int i = 0; i < m.m_nVisRows; ++i, edge += gy + m_nCellHeight)
            if (y < edge) {
                row = i;
                break;
            }
    }
    if (col < 0 || row < 0) return -1;
    col += m.m_nFirstCol;
    row += m.m_nFirstRow;
    return col * std::max(m.m_nRows, 1) + row;
}

// ---- One cell

void DrawQuoteCell(const CPricewallCore& m, const MonitorLayout& layout, Canvas& dc, Rect& rect, const CQuoteCell* cell,
                   bool active, bool selected) {
    // The copy lets colour, flags and texts of one drawing agree. Without a quote it is empty, so
    // `quote` is tested before its values count.
    const RTQUOTE* quote = cell ? cell->m_pQuote : nullptr;
    const RTQUOTE q = quote ? *quote : RTQUOTE{};
    COLORREF fill = m.m_crBack, text = m.m_crText;
    // Selection wins over the quote's colours, and missing volume wins over a change. A traded
    // symbol with no change keeps the normal colours.
    if (selected) {
        fill = m.m_crText;
        text = m.m_crBack;
    } else if (quote) {
        if (!(q.volume > 0.001f)) {
            fill = m.m_crNoVolBack;
            text = m.m_crNoVolText;
        } else if (q.change > 0) {
            fill = m.m_crUpBack;
            text = m.m_crUpText;
        } else if (q.change < 0) {
            fill = m.m_crDownBack;
            text = m.m_crDownText;
        }
    }
    // Comes after the choice of colours, so a selected cell that blinks shows the normal colours
    // for the moment.
    if (m.m_nTradeMode == 1 && cell && cell->m_nBlink > 0) std::swap(fill, text);

    Rect area = rect;
    const bool grid3d = m.m_nGridType == 2;
    const bool vert = m.m_nGridLines == 1, horz = m.m_nGridLines == 2;
    // `rect` is the caller's and may shrink to what is filled; `area` is where the content goes.
    // Active and inactive cells end with the same `area`, so the text does not shift when the
    // focus moves.
    if (grid3d && !active) {
        const Rect in = EdgeLines(dc, rect, m.m_nGridLines, Brush::Solid(kGrey), Brush::Solid(kWhiteC));
        dc.FillSolidRect(in, fill);
        area = in;
        area.Inflate(-1, -1);
    } else if (grid3d) {
        Rect in = rect;
        // The ring left unfilled is for the focus frame of PaintMonitor: one pixel for the frame
        // on each side, and one more where the black edge lines run.
        in.Inflate(vert ? -2 : horz ? -1 : -2, vert ? -1 : -2);
        dc.FillSolidRect(in, fill);
        rect = in;
        area = in;
    } else {
        // The ring of m_nCellInset pixels stays open for the focus frame.
        if (active) rect.Inflate(-m.m_nCellInset, -m.m_nCellInset);
        dc.FillSolidRect(rect, fill);
        area = rect;
        if (!active) area.Inflate(-m.m_nCellInset, -m.m_nCellInset);
    }
    if (!cell) return;

    // The caller's font, colour and mode come back at the end.
    const pv::gfx::LogFont oldFont = dc.GetFont();
    const pv::gfx::LogFont font = m.m_font.ToLogFont();
    if (!(oldFont == font)) dc.SelectFont(font);
    const COLORREF oldText = dc.SetTextColor(text);
    const int oldMode = dc.SetBkMode(pv::gfx::TRANSPARENT);
    // Both ways out from here on, the label's and the normal one, have to call this.
    auto restore = [&] {
        dc.SetBkMode(oldMode);
        dc.SetTextColor(oldText);
        if (!(oldFont == font)) dc.SelectFont(oldFont);
    };

    if (cell->IsLabel()) {
        Rect r = area;
        r.left += 1;
        Text(dc, cell->m_strSymbol, r, pv::gfx::DT_CENTER, true);
        restore();
        return;
    }
    // In mode 0 the content is left out while the countdown is odd. From 4 it shows at 4, hides at
    // 3, shows at 2, hides at 1 and stays visible at 0.
    if (m.m_nTradeMode != 0 || cell->m_nBlink % 2 == 0) {
        int x = area.left + 1;
        if (m.m_bAlertFlags) {
            if (quote && cell->m_pAlarm) {
                const int y = std::max(area.top, area.top + (area.Height() - 9) / 2);
                int fx = x;
                if (cell->m_pAlarm->IsStopFlagSet(q.low)) {
                    dc.BitBlt(fx, y, 9, 9, MonitorFlagBitmap(354), 0, 0, pv::gfx::SRCCOPY);
                    // The second flag stands beside the first with one pixel between them; a limit
                    // flag alone takes the first place.
                    fx += 10;
                }
                if (cell->m_pAlarm->IsLimitFlagSet(q.high))
                    dc.BitBlt(fx, y, 9, 9, MonitorFlagBitmap(355), 0, 0, pv::gfx::SRCCOPY);
            }
            // The width is reserved with or without a flag, so the fields of all cells in a column
            // line up.
            x += m.m_nFlagsWidth;
        }
        const int fieldsLeft = x;
        // One text call a field: the text's top centres it in the cell, each
        // field clips its own text.
        int textHeight = layout.m_nFieldHeight;
        if (textHeight <= 0) {
            pv::gfx::TextMetrics tm;
            dc.GetTextMetrics(tm);
            textHeight = tm.tmHeight;
        }
        const int y = area.top + (area.Height() - textHeight) / 2;
        // `width` is the text's width: a text that fits its field needs no clip.
        auto draw = [&](const std::string& t, int at, const Rect& clip, int width) {
            if (at >= clip.left && at + width <= clip.right)
                dc.TextOut(at, y, t);
            else
                dc.ExtTextOut(at, y, pv::gfx::ETO_CLIPPED, &clip, t);
        };
        if (quote) {
            std::string s;
            for (unsigned short f : m.m_fields) {
                const int w = layout.SampleWidth(dc, f);
                GetQuoteFieldStr(cell, q, f, s, m.m_nGainerPct, m.m_nLoserPct);
                const Rect field{x, area.top, x + w, area.bottom};
                // Advanced before the empty text is skipped, so a field without a value still
                // takes its width.
                x += w;
                if (s.empty()) continue;
                const int tw = layout.CellTextWidth(dc, font, s);
                if (f == 0) {
                    draw(s, field.left, field, tw);
                } else if (!IsDecimalField(f) || f == 6 || f == 24 || f == 25) {
                    // Right-aligned; a text that is too long loses its beginning to the clip.
                    draw(s, field.right - tw, field, tw);
                } else {
                    // The decimal point at the start of the decimals' width.
                    const int wholeRight = field.right - layout.FracWidth(dc, f);
                    const auto dot = s.find('.');
                    // `head` reaches up to and including the point, so points line up down a
                    // column. In a field from 0 to 60 with 20 for the decimals, "12.5" whose "12."
                    // is 15 wide starts at 25. A text without a point ends at 40.
                    const int head = dot == std::string::npos ? tw : layout.CellTextWidth(dc, font, s.substr(0, dot + 1));
                    // A whole part too wide for its room starts at the left edge instead, so that
                    // the leading digits stay and the end is cut.
                    if (dot != std::string::npos && head > wholeRight - field.left)
                        draw(s, field.left, field, tw);
                    else
                        draw(s, wholeRight - head, field, tw);
                }
            }
        } else {
            // A cell with no quote shows its symbol alone, clipped to the width of field 0.
            const Rect field{x, area.top, x + layout.SampleWidth(dc, 0), area.bottom};
            draw(cell->m_strSymbol, field.left, field, layout.CellTextWidth(dc, font, cell->m_strSymbol));
        }
        // In mode 2 a two-pixel line underlines the fields, but not the flags, while the countdown
        // runs.
        if (m.m_nTradeMode == 2 && cell->m_nBlink > 0)
            dc.FillSolidRect({fieldsLeft, area.bottom - 3, area.right, area.bottom - 1}, text);
    }
    restore();
}

// ---- The paint pass

void PaintMonitor(const CPricewallCore& m, const MonitorLayout& L, Canvas& dc, const Rect& update) {
    // `update` decides which headings and cells are drawn. Background and grid lines are drawn for
    // the whole client area.
    if (update.IsEmpty()) return;
    const bool grid3d = m.m_nGridType == 2;
    const COLORREF B = grid3d ? kLightGrey : m.m_crBack;
    const int cw = L.m_nClientWidth, ch = L.m_nClientHeight;
    const int gx = L.GapX(m), gy = L.GapY(m), H = L.HeadingHeight(m);
    // A fixed grid may be smaller than the window, so the last cell is bounded by the grid too.
    // The space beyond it is filled as background.
    const int lastCol = std::min(m.m_nFirstCol + m.m_nVisCols - 1, m.m_nCols - 1);
    const int lastRow = std::min(m.m_nFirstRow + m.m_nVisRows - 1, m.m_nRows - 1);
    const Rect lastCell = L.CellRect(m, lastCol, lastRow);
    // 1. Everything outside the cells.
    dc.FillSolidRect({lastCell.right, 0, cw, ch}, B);
    dc.FillSolidRect({0, lastCell.bottom, cw, ch}, B);
    dc.FillSolidRect({0, 0, cw, H + gy}, B);
    dc.FillSolidRect({0, 0, gx, ch}, B);
    // 2. Grid lines.
    if (m.m_nGridType > 0) {
        const Brush line = Brush::Solid(kLightGrey);
        if (m.m_nColGap > 0)
            for (int c = m.m_nFirstCol - 1; c <= lastCol; ++c) {
                // The loop starts one before the first column to draw the line on that column's
                // left; the other lines follow the right edge of their column.
                const int x = c < m.m_nFirstCol ? L.CellRect(m, m.m_nFirstCol, 0).left - gx : L.CellRect(m, c, 0).right;
                dc.FillRect({x, 0, x + m.m_nLineWidth, ch}, line);
            }
        if (m.m_nRowGap > 0)
            for (int r = m.m_nFirstRow - 1; r <= lastRow; ++r) {
                const int y = r < m.m_nFirstRow ? H : L.CellRect(m, 0, r).bottom;
                dc.FillRect({L.CellRect(m, m.m_nFirstCol, 0).left - 1, y, lastCell.right + 1, y + m.m_nLineWidth}, line);
            }
    }
    // 3. Headings.
    if (H > 0) {
        dc.SaveDC();
        dc.SetBkMode(pv::gfx::TRANSPARENT);
        // A 3D monitor has a light grey surface whatever its background colour, so its headings
        // are black.
        dc.SetTextColor(grid3d ? pv::gfx::kBlack : m.m_crText);
        for (int c = m.m_nFirstCol; c <= lastCol; ++c) {
            const Rect cell = L.CellRect(m, c, m.m_nFirstRow);
            // A column whose headings lie outside the update keeps them.
            if (Rect{cell.left, 0, cell.right, H}.Intersect(update).IsEmpty()) continue;
            int top = 0;
            // Column headings take the upper line and push the field headings below them.
            if (L.AreColHeadingsVisible(m)) {
                dc.SelectFont(m.m_font.ToLogFont(700));
                char buf[32];
                std::snprintf(buf, sizeof buf, "Column %d", c + 1);
                const std::string h = m.m_bSeparateLists ? m.m_cellMatrix.Heading(c, true) : std::string(buf);
                Text(dc, h, {cell.left, top, cell.right, top + L.m_nHeadingHeight}, pv::gfx::DT_CENTER);
                top += L.m_nHeadingHeight;
            }
            if (m.m_bFieldHeadings) {
                dc.SelectFont(m.m_font.ToLogFont());
                int x = cell.left + 1 + (m.m_bAlertFlags ? m.m_nFlagsWidth : 0);
                for (unsigned short f : m.m_fields) {
                    const int w = L.SampleWidth(dc, f);
                    Text(dc, QuoteFieldHeading(f), {x, top, x + w, top + L.m_nFieldHeight}, pv::gfx::DT_CENTER, true);
                    x += w;
                }
            }
        }
        dc.RestoreDC(-1);
    }
    // 4. Cells.
    const bool editing = m.m_edit.m_bEditing;
    const int R = std::max(m.m_nRows, 1);
    for (int c = m.m_nFirstCol; c <= lastCol; ++c)
        for (int r = m.m_nFirstRow; r <= lastRow; ++r) {
            Rect rect = L.CellRect(m, c, r);
            if (rect.Intersect(update).IsEmpty()) continue;
            // A selection is a run in this numbering, so it continues at the top of the next
            // column: with 20 rows, 18 to 21 covers the last two cells of the first column and the
            // first two of the second.
            const int flat = c * R + r;
            // While a symbol is being edited no cell counts as active, so the cell is filled like
            // any other and the focus frame is left out.
            const bool active = m.m_nActiveCell >= 0 && flat == m.m_nActiveCell && !editing;
            const bool selected = m.m_bSelection && flat >= m.m_nSelFirst && flat <= m.m_nSelLast;
            DrawQuoteCell(m, L, dc, rect, c < 0 || r < 0 ? nullptr : m.GetCell(flat), active, selected);
        }
    // 5. The focus frame.
    if (m.m_nActiveCell >= 0 && !editing) {
        Rect r = L.CellRect(m, m.m_nActiveCell / R, m.m_nActiveCell % R);
        // The opposite of the plain fill, which is the text colour when there is a selection: on a
        // black background the frame is white.
        const COLORREF frame = Complement(m.m_bSelection ? m.m_crText : m.m_crBack);
        if (grid3d) {
            const Brush black = Brush::Solid(pv::gfx::kBlack);
            // The black lines go into the ring DrawQuoteCell left open, and the frame follows just
            // inside them.
            r = EdgeLines(dc, r, m.m_nGridLines, black, black);
        }
        dc.FrameRect(r, Brush::Solid(frame));
    }
}
