/*
 * Lays out and draws the results table on a canvas measured in printer dots. PrintGeometry works
 * out the row height, rows per page and page count, and PrintPages uses the same figures to place
 * the header, the table and the footer. Sizes given in points are converted with the printer's
 * dpi, so the layout holds at any resolution. The canvas's pens, brushes and fonts are changed as
 * cells are drawn and are not put back at the end.
 */
#include "filters/FilterResultsPrint.h"

#include <algorithm>
#include <cstdlib>

namespace filterresults {

namespace {

constexpr int kTopMargin = 72, kBottomMargin = 72, kSideMargin = 18;  // points

// Whole dots, rounded down: at 600 dpi the 72 point margin is 600 dots and the 18 point one 150.
int ToDots(int points, int dpi) { return points * dpi / 72; }

pv::gfx::LogFont ResultsPrintFont(int dpi, bool bold) {
    pv::gfx::LogFont f;
    // By the LOGFONT convention a negative height sets the character height without the internal
    // leading. At 600 dpi it is -75.
    f.height = -std::max(1, dpi * 9 / 72);  // 9 points
    f.weight = bold ? pv::gfx::FW_BOLD : pv::gfx::FW_NORMAL;
    f.faceName = "Arial";
    return f;
}

// A decimal COLORREF; false for an empty or damaged value.
bool ColourOf(const std::string& v, pv::gfx::COLORREF* c) {
    if (v.empty()) return false;
    char* end = nullptr;
    const unsigned long n = std::strtoul(v.c_str(), &end, 10);
    // The number must end where the text ends and fit into the 24 colour bits, else the cell gets
    // no swatch.
    if (!end || *end || n > 0xFFFFFFul) return false;
    *c = static_cast<pv::gfx::COLORREF>(n);
    return true;
}

} // namespace

std::string PrintTitle(const std::string& symbol, const std::string& name) {
    if (symbol.empty() && name.empty()) return "Filter Results";
    std::string title = name.empty() ? symbol : name + " (" + symbol + ")";
    return title + " - Filter Results";
}

// At 600 dpi on a page 6600 dots high, a row is 133 dots and the body 5400. That holds 40 rows, 39
// without the headers, so 100 rows take 3 pages.
PRINT_GEOMETRY PrintGeometry(const PRINT_TABLE& t, int pageH, int dpi) {
    PRINT_GEOMETRY g;
    g.rowHeight = std::max(1, dpi * 16 / 72);
    const int body = pageH - ToDots(kTopMargin, dpi) - ToDots(kBottomMargin, dpi);
    // At least 1, even on a page too small for a row, because the page count divides by it.
    g.rowsPerPage = std::max(1, body / g.rowHeight - 1);  // less the column headers
    const int rows = static_cast<int>(t.rows.size());
    g.pages = std::max(1, (rows + g.rowsPerPage - 1) / g.rowsPerPage);
    return g;
}

int PrintPages(const PRINT_TABLE& t, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi, int from, int to,
               const std::function<bool()>& nextPage) {
    using namespace pv::gfx;
    const PRINT_GEOMETRY g = PrintGeometry(t, pageH, dpi);
    from = std::clamp(from, 1, g.pages);
    // Clamped after `from`, which is its lower bound; a `to` before `from` prints just the one
    // page.
    to = std::clamp(to, from, g.pages);
    const int top = ToDots(kTopMargin, dpi), bottom = ToDots(kBottomMargin, dpi), side = ToDots(kSideMargin, dpi);
    const int width = std::max(1, pageW - 2 * side);
    // The pane's widths at the printer's resolution (a screen pixel is a
    // point), scaled down to the page when wider.
    std::vector<int> x(1, side);
    // Adds up the same rounded widths as the loop below, so the scaled columns cannot pass the
    // right margin. With 4800 dots available and a total of 6000, a column of 1200 shrinks to 960.
    long total = 0;
    for (const PRINT_COLUMN& c : t.columns) total += std::max(c.width, 0) * dpi / 72;
    for (const PRINT_COLUMN& c : t.columns) {
        long w = std::max(c.width, 0) * dpi / 72;
        if (total > width) w = w * width / total;
        // The edges number one more than the columns: column c lies between x[c] and x[c + 1].
        x.push_back(x.back() + static_cast<int>(w));
    }
    dc.SetBkMode(TRANSPARENT);
    int drawn = 0;
    for (int page = from; page <= to; ++page) {
        // Asked before each page but the first, so a refusal ends the run with the earlier pages
        // complete and counted. An empty function means no question.
        if (drawn && nextPage && !nextPage()) break;
        ++drawn;
        dc.SetTextColor(kBlack);
        // Page header: the title, bold, in the middle.
        dc.SelectFont(ResultsPrintFont(dpi, true));
        // The title sits in the top margin, one row above the table: from 334 to 467 dots at 600
        // dpi, with the table starting at 600.
        Rect head{side, top - 2 * g.rowHeight, pageW - side, top - g.rowHeight};
        dc.DrawTextUtf8(t.title, head, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
        if (t.pageNumbers) {
            dc.SelectFont(ResultsPrintFont(dpi, false));
            Rect foot{side, pageH - bottom + g.rowHeight, pageW - side, pageH - bottom + 2 * g.rowHeight};
            dc.DrawTextUtf8("Page " + std::to_string(page), foot, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER | DT_VCENTER);
        }
        // A null row draws the column headers: grey background, bold and centred text, whatever
        // the column's kind.
        auto drawRow = [&](const std::vector<std::string>* row, int y) {
            for (std::size_t c = 0; c < t.columns.size(); ++c) {
                const Rect box{x[c], y, x[c + 1], y + g.rowHeight};
                // Columns without width take no space and draw nothing, yet keep their index so
                // that cells and columns stay matched.
                if (box.right <= box.left) continue;
                dc.FillRect(box, Brush::Solid(row ? kWhite : RGB(192, 192, 192)));
                dc.SelectPen(Pen::Solid(RGB(128, 128, 128)));
                dc.SelectBrush(Brush::Hollow());
                // The extra dot carries the border into the neighbouring cell, so that adjoining
                // cells share a line.
                dc.Rectangle(box.left, box.top, box.right + 1, box.bottom + 1);
                // A row with fewer values than columns gets empty cells for the rest; those keep
                // their background and border.
                const std::string value = row ? (c < row->size() ? (*row)[c] : std::string()) : t.columns[c].header;
                if (value.empty()) continue;
                const PrintCell kind = row ? t.columns[c].kind : PrintCell::Text;
                const int mid = (box.left + box.right) / 2, middle = (box.top + box.bottom) / 2;
                const int half = std::max(2, g.rowHeight / 4);
                if (kind == PrintCell::Check) {
                    dc.SelectPen(Pen::Solid(kBlack, std::max(1, dpi / 150)));
                    // The hollow brush is still selected from the cell border, so the box stays
                    // unfilled. An empty cell never gets here and shows no box.
                    dc.Rectangle(mid - half, middle - half, mid + half, middle + half);
                    if (value == "1") {
                        dc.MoveTo(mid - half / 2, middle);
                        dc.LineTo(mid - half / 6, middle + half / 2);
                        dc.LineTo(mid + half / 2, middle - half / 2);
                    }
                    continue;
                }
                COLORREF colour = 0;
                if (kind == PrintCell::Colour) {
                    if (!ColourOf(value, &colour)) continue;
                    dc.SelectPen(Pen::Solid(kBlack));
                    dc.SelectBrush(Brush::Solid(colour));
                    dc.Rectangle(box.left + half, middle - half, box.right - half, middle + half);
                    continue;
                }
                dc.SelectFont(ResultsPrintFont(dpi, row == nullptr));
                Rect text{box.left + dpi / 36, box.top, box.right - dpi / 36, box.bottom};
                // A text wider than its column is cut at the column's edge.
                const int saved = dc.SaveDC();
                // Limits the text to its cell. The saved state must be restored afterwards, or the
                // clip would also cut off the cells drawn later.
                dc.IntersectClipRect(box);
                dc.DrawTextUtf8(value, text,
                                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | (row ? DT_LEFT : DT_CENTER));
                dc.RestoreDC(saved);
            }
        };
        drawRow(nullptr, top);
        const int first = (page - 1) * g.rowsPerPage;
        for (int i = 0; i < g.rowsPerPage && first + i < static_cast<int>(t.rows.size()); ++i)
            drawRow(&t.rows[static_cast<std::size_t>(first + i)], top + (i + 1) * g.rowHeight);
    }
    return drawn;
}

} // namespace filterresults
