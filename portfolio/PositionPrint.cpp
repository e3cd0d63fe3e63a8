/*
 * Lays out and draws the positions sheet on paper. A text scale is worked out from the sheet's
 * column widths and the page width, and from it the row height, the rows per page and the number
 * of pages. Printing uses that same geometry, so a page range chosen from it fits as long as the
 * sheet, page size and dpi stay the same. The sheet itself is only read.
 */
#include "portfolio/PositionPrint.h"

#include <algorithm>
#include <cmath>

namespace pv::portfolio {

namespace {

int PointsToDots(int points, int dpi) { return points * dpi / 72; }

// The sheet's column widths (pixels) as the page lays them out.
int SheetWidthOf(const std::vector<int>& widths, int col) {
    return col < static_cast<int>(widths.size()) ? std::max(widths[static_cast<std::size_t>(col)], 0) : 64;
}

// How much the text shrinks on a narrow page: the font keeps its 7 points
// while a pixel of the sheet's columns prints at 0.55 points or more (as on
// a landscape letter page) and shrinks with the columns on a narrower page,
// to 4 points at the least, so that the columns' texts still fit.
double TextScale(const CPMonitorCore& m, int pageW, int dpi) {
    const SheetGrid::PrintLayout& l = m.m_grid.Layout();
    int total = 0;
    for (int c = 1; c <= kPositionCols; ++c)
        total += SheetWidthOf(m.m_grid.Widths(), c);
    const int width = pageW - PointsToDots(l.margins[1], dpi) - PointsToDots(l.margins[3], dpi);
    if (total <= 0 || width <= 0 || dpi <= 0) return 1;
    // A printable width of 396 points for 1200 sheet pixels is 0.33 points per pixel, and 0.33 /
    // 0.55 = 0.6 gives a font of 4.2 points.
    const double pointsPerPixel = width * 72.0 / dpi / total;
    return std::clamp(pointsPerPixel / 0.55, 4.0 / 7.0, 1.0);
}

pv::gfx::LogFont PrintFont(int dpi, bool bold, double scale) {
    pv::gfx::LogFont f;
    // The height is negative, which in GDI asks for a character height rather than a cell height.
    // At 600 dpi and full scale it is 4200 / 72, cut to 58.
    f.height = -std::max(1, static_cast<int>(dpi * 7 * scale / 72)); // 7 points, scaled
    f.weight = bold ? pv::gfx::FW_BOLD : pv::gfx::FW_NORMAL;
    f.faceName = "Arial";
    return f;
}

} // namespace

// Empty rows between positions are counted; only those after the last symbol are dropped. The
// result is at least 1, so the page count cannot come to 0.
int PrintedRows(const CPMonitorCore& m) {
    // TOTALS, CASH and the rows up to the last that holds a symbol.
    int last = std::min(kCashRow, m.m_grid.RowCount());
    for (int r = m.m_grid.RowCount(); r > last; --r)
        if (!m.m_grid.GetValue(r, kColSymbol).empty()) {
            last = r;
            break;
        }
    return std::max(last, 1);
}

// $p becomes the page number and $d{...} the date as strftime formats it, so "Page $p" prints as
// "Page 3" on the third page. A $ that starts neither is copied as it is, and so is the rest of a
// text whose brace is not closed.
std::string ExpandPrintTokens(const std::string& text, int page, const std::tm& when) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '$' && i + 1 < text.size() && text[i + 1] == 'p') {
            out += std::to_string(page);
            ++i;
        } else if (text[i] == '$' && i + 2 < text.size() && text[i + 1] == 'd' && text[i + 2] == '{') {
            const std::size_t close = text.find('}', i + 3);
            if (close == std::string::npos) {
                out += text.substr(i);
                break;
            }
            const std::string format = text.substr(i + 3, close - i - 3);
            char buf[128] = {};
            if (!format.empty()) std::strftime(buf, sizeof buf, format.c_str(), &when);
            out += buf;
            i = close;
        } else {
            out += text[i];
        }
    }
    return out;
}

PositionPrintGeometry PositionPageGeometry(const CPMonitorCore& m, int pageW, int pageH, int dpi) {
    const SheetGrid::PrintLayout& l = m.m_grid.Layout();
    PositionPrintGeometry g;
    g.rowHeight = std::max(1, static_cast<int>(dpi * 12 * TextScale(m, pageW, dpi) / 72));
    const int top = PointsToDots(l.margins[0], dpi), bottom = PointsToDots(l.margins[2], dpi);
    const int body = pageH - top - bottom - 2 * g.rowHeight;  // the column headers and a gap
    // At 600 dpi and full scale a row is 100 dots, so a body of 4300 holds 43 rows, less one 42.
    // The least of 1 protects the division for the page count, which rounds up: 100 rows make (100
    // + 41) / 42 = 3 pages.
    g.rowsPerPage = std::max(1, body / g.rowHeight - 1);
    const int rows = PrintedRows(m);
    g.pages = (rows + g.rowsPerPage - 1) / g.rowsPerPage;
    return g;
}

// Returns the number of pages drawn. With to below from the pages come out in descending order.
// nextPage is asked between pages, not before the first, and a false answer ends the printing.
int PrintPositionPages(const CPMonitorCore& m, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi, const std::tm& when,
                       int from, int to, const std::function<bool()>& nextPage) {
    using namespace pv::gfx;
    const SheetGrid& grid = m.m_grid;
    const SheetGrid::PrintLayout& l = grid.Layout();
    const PositionPrintGeometry g = PositionPageGeometry(m, pageW, pageH, dpi);
    from = std::clamp(from, 1, g.pages);
    to = std::clamp(to, 1, g.pages);
    const int step = to < from ? -1 : 1;
    const int top = PointsToDots(l.margins[0], dpi), left = PointsToDots(l.margins[1], dpi);
    const int bottom = PointsToDots(l.margins[2], dpi), right = PointsToDots(l.margins[3], dpi);
    const int width = pageW - left - right;
    const double scale = TextScale(m, pageW, dpi);
    // Column widths in proportion to the sheet's.
    const std::vector<int>& widths = grid.Widths();
    int total = 0;
    for (int c = 1; c <= kPositionCols; ++c)
        total += SheetWidthOf(widths, c);
    // x[c] is the left edge of column c and x[c + 1] its right edge, hence two entries more than
    // there are columns, with index 0 unused.
    std::vector<int> x(kPositionCols + 2, left);
    for (int c = 1; c <= kPositionCols; ++c)
        x[static_cast<std::size_t>(c + 1)] =
            x[static_cast<std::size_t>(c)] + (total ? SheetWidthOf(widths, c) * width / total : 0);
    dc.SetBkMode(TRANSPARENT);
    int drawn = 0;
    for (int page = from;; page += step) {
        if (drawn && nextPage && !nextPage()) break;
        ++drawn;
        // Header line 1: title (bold) left, the rest right.
        dc.SetTextColor(kBlack);
        for (int part = 0; part < 3; ++part) {
            const std::string text = ExpandPrintTokens(l.header[0][part], page, when);
            if (text.empty() || IsUndatedLastUpdate(text)) continue;
            dc.SelectFont(PrintFont(dpi, l.headerBold[0][part], scale));
            // The header lies in the top margin, between three and two row heights above the
            // column headers, so it needs a margin of at least three rows to stay on the page.
            Rect r{left, top - 3 * g.rowHeight, pageW - right, top - 2 * g.rowHeight};
            dc.DrawTextUtf8(text, r, DT_SINGLELINE | DT_NOPREFIX | (part == 0 ? DT_LEFT : part == 1 ? DT_CENTER : DT_RIGHT));
        }
        // Footer line 3.
        dc.SelectFont(PrintFont(dpi, false, scale));
        for (int part = 0; part < 3; ++part) {
            const std::string text = ExpandPrintTokens(l.footer[2][part], page, when);
            if (text.empty()) continue;
            Rect r{left, pageH - bottom + g.rowHeight, pageW - right, pageH - bottom + 2 * g.rowHeight};
            dc.DrawTextUtf8(text, r, DT_SINGLELINE | DT_NOPREFIX | (part == 0 ? DT_LEFT : part == 1 ? DT_CENTER : DT_RIGHT));
        }
        // The column headers, then the rows of this page.
        auto drawRow = [&](int row, int y) {
            for (int c = 1; c <= kPositionCols; ++c) {
                const SheetCell& cell = grid.Cell(row, c);
                const Rect box{x[static_cast<std::size_t>(c)], y, x[static_cast<std::size_t>(c + 1)], y + g.rowHeight};
                if (box.right <= box.left) continue;
                const COLORREF back = row == 0 ? 0xC0C0C0 : cell.style.hasBack ? cell.style.back : kWhite;
                dc.FillRect(box, Brush::Solid(back));
                dc.SelectPen(Pen::Solid(0x808080));
                dc.MoveTo(box.left, box.bottom - 1);
                dc.LineTo(box.right, box.bottom - 1);
                dc.SetTextColor(row == 0 ? kBlack : cell.style.hasText ? cell.style.text : kBlack);
                dc.SelectFont(PrintFont(dpi, row == 0 || row <= kCashRow || cell.style.bold, scale));
                Rect text{box.left + 2, box.top, box.right - 2, box.bottom};
                const unsigned align = cell.style.align == CellAlign::Right    ? DT_RIGHT
                                       : cell.style.align == CellAlign::Centre ? DT_CENTER
                                                                               : DT_LEFT;
                // A text wider than its column is cut at the column's edge.
                const int saved = dc.SaveDC();
                // A clip region can only be narrowed this way, so without the restore below the
                // next cell would be clipped to nothing.
                dc.IntersectClipRect(box);
                dc.DrawTextUtf8(grid.DisplayText(row, c), text,
                                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (row == 0 ? DT_CENTER : align));
                dc.RestoreDC(saved);
            }
        };
        drawRow(0, top);
        // With 42 rows to a page, page 2 starts at sheet row 43. The column headers are drawn
        // again on each page and push its rows down by one row height.
        const int first = 1 + (page - 1) * g.rowsPerPage;
        for (int i = 0; i < g.rowsPerPage; ++i) {
            const int row = first + i;
            if (row > PrintedRows(m)) break;
            drawRow(row, top + (i + 1) * g.rowHeight);
        }
        if (page == to) break;
    }
    return drawn;
}

} // namespace pv::portfolio
