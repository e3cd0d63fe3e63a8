/*
 * Prints a report grid in two steps: LayoutReportPages turns page size, dpi and screen widths into
 * margins, column bands and rows per page, all in printer dots, and PrintReportPages draws from
 * those figures. Pages run down the rows of one band before the next band starts, so a page number
 * alone yields its band and first row. The layout has to come from the same grid and page size as
 * the drawing, because its band columns index the grid directly.
 */
#include "reports/ReportPrint.h"

#include <algorithm>

namespace {

// Margins in points: an inch above and below, a quarter inch at the sides.
constexpr int kRptMarginTop = 72, kRptMarginSide = 18;

// Multiplies before dividing, since 18 / 72 alone would be 0 in integers: 18 points at 300 dpi
// give 5400 / 72 = 75 dots.
int RptPointsToDots(int points, int dpi) { return points * dpi / 72; }

pv::gfx::LogFont RptPrintFont(int dpi, bool bold) {
    pv::gfx::LogFont f;
    // By the LOGFONT convention a negative height is the character height without internal
    // leading; 300 dpi gives -33. The minimum of 1 avoids 0, which would ask for a default size.
    f.height = -std::max(1, dpi * 8 / 72);  // 8 points
    f.weight = bold ? pv::gfx::FW_BOLD : pv::gfx::FW_NORMAL;
    f.faceName = "Arial";
    return f;
}

} // namespace

// Title, last update and print date keep their defaults here, so the caller fills them in before
// printing.
REPORT_PRINT_SETUP REPORT_PRINT_SETUP::FromOptions(const std::function<bool(int)>& option) {
    REPORT_PRINT_SETUP s;
    s.date = option(1);
    // option 2 (the last update) is the caller's: it knows the date.
    s.pageNumbers = option(3);
    // PrintReportPages does not look at this switch: it takes effect only when passed to
    // LayoutReportPages, whose rowLabelWidth turns the number column on.
    s.rowNumbers = option(4);
    s.boldTitle = option(5);
    s.centreTitle = option(6);
    return s;
}

REPORT_PAGE_LAYOUT LayoutReportPages(const CReportGrid& grid, const std::vector<int>& screenWidths, int pageW,
                                     int pageH, int dpi, bool rowNumbers) {
    REPORT_PAGE_LAYOUT l;
    l.dpi = std::max(dpi, 1);
    l.top = l.bottom = RptPointsToDots(kRptMarginTop, l.dpi);
    l.left = l.right = RptPointsToDots(kRptMarginSide, l.dpi);
    l.rowHeight = std::max(1, l.dpi * 12 / 72);
    const int width = std::max(1, pageW - l.left - l.right);
    // Row numbers take the room of the widest number.
    if (rowNumbers) l.rowLabelWidth = std::min(width / 4, (static_cast<int>(std::to_string(grid.Rows()).size()) + 2) *
                                                              l.dpi * 5 / 72);
    // With 1200 rows at 300 dpi the labels take (4 + 2) * 300 * 5 / 72 = 125 dots, and never more
    // than a quarter of the width.
    const int room = std::max(1, width - l.rowLabelWidth);
    for (int c = 0; c < grid.Columns(); ++c) {
        const int px = c < static_cast<int>(screenWidths.size()) ? screenWidths[static_cast<std::size_t>(c)] : 64;
        // 64 screen pixels become 200 dots at 300 dpi. The upper bound keeps a very wide column
        // within one page.
        l.widths.push_back(std::clamp(px * l.dpi / 96, 1, room));
    }
    // Bands: as many columns as fit the width, at least one.
    for (int c = 0; c < grid.Columns();) {
        // The first column enters without a width test, so c moves on in every round and the loop
        // ends. Widths 200, 300 and 400 in a room of 600 give the bands 0..1 and 2..2.
        int used = 0, last = c;
        while (last < grid.Columns() && (last == c || used + l.widths[static_cast<std::size_t>(last)] <= room))
            used += l.widths[static_cast<std::size_t>(last++)];
        l.bands.emplace_back(c, last - 1);
        c = last;
    }
    // A grid without columns gets one empty band, which keeps Pages() at 1 or more, as the page
    // clamps in PrintReportPages need.
    if (l.bands.empty()) l.bands.emplace_back(0, -1);
    // The header line and the column headers stand in the top margin.
    const int body = pageH - l.top - l.bottom;
    l.rowsPerPage = std::max(1, body / l.rowHeight);
    // Rounds up: 120 rows at 54 a page give 173 / 54 = 3 pages. An empty grid still gets one page.
    l.rowPages = std::max(1, (grid.Rows() + l.rowsPerPage - 1) / l.rowsPerPage);
    return l;
}

int PrintReportPages(const CReportGrid& grid, const REPORT_PAGE_LAYOUT& l, const REPORT_PRINT_SETUP& setup,
                     pv::gfx::Canvas& dc, int pageW, int pageH, int from, int to,
                     const std::function<bool()>& nextPage) {
    using namespace pv::gfx;
    const int pages = l.Pages();
    // `from` is settled first because it is the lower bound for `to`; a reversed range prints the
    // single page `from`.
    from = std::clamp(from, 1, pages);
    to = std::clamp(to, from, pages);
    const int dpi = l.dpi, h = l.rowHeight;
    char today[64] = {};
    std::strftime(today, sizeof today, "%x", &setup.when);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    // One line of text, vertically centred in its box.
    auto text = [&](const std::string& s, Rect box, bool bold, unsigned align) {
        dc.SelectFont(RptPrintFont(dpi, bold));
        dc.DrawText(s, box, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP | align);
    };
    int drawn = 0;
    for (int page = from; page <= to; ++page) {
        if (drawn && nextPage && !nextPage()) break;
        ++drawn;
        const auto& band = l.bands[static_cast<std::size_t>((page - 1) / l.rowPages)];
        // With 3 row pages of 54 rows, page 5 is band 4 / 3 = 1 and starts at row 4 % 3 * 54 = 54.
        const int firstRow = (page - 1) % l.rowPages * l.rowsPerPage;
        // Header line: the title and the last update.
        const Rect head{l.left, l.top - 3 * h, pageW - l.right, l.top - 2 * h};
        if (!setup.title.empty()) text(setup.title, head, setup.boldTitle, setup.centreTitle ? DT_CENTER : DT_LEFT);
        if (!setup.lastUpdate.empty()) text(setup.lastUpdate, head, false, DT_RIGHT);
        // Footer line: the date and the page.
        const Rect foot{l.left, pageH - l.bottom + h, pageW - l.right, pageH - l.bottom + 2 * h};
        if (setup.date && today[0]) text(today, foot, false, DT_LEFT);
        if (setup.pageNumbers) text("Page " + std::to_string(page), foot, false, DT_RIGHT);
        // One line of cells: -1 the column headers.
        auto drawLine = [&](int row, int y) {
            // The running left edge: each call of `cell` moves it on, so cells must be drawn from
            // left to right.
            int x = l.left;
            auto cell = [&](int w, const std::string& content, unsigned align, bool bold, COLORREF back) {
                const Rect box{x, y, x + w, y + h};
                x += w;
                if (back != kWhite) dc.FillRect(box, Brush::Solid(back));
                dc.SelectPen(Pen::Solid(0x808080));
                dc.MoveTo(box.left, box.bottom - 1);
                dc.LineTo(box.right, box.bottom - 1);
                if (content.empty()) return;
                // A text wider than its column is cut at the column's edge.
                const int saved = dc.SaveDC();
                // Text is drawn with DT_NOCLIP, so this region does the cutting. Without the
                // restore below, the next cell would be clipped to its overlap with this one.
                dc.IntersectClipRect(box);
                text(content, Rect{box.left + dpi / 36, box.top, box.right - dpi / 36, box.bottom}, bold, align);
                dc.RestoreDC(saved);
            };
            const COLORREF labels = 0xE0E0E0;
            if (l.rowLabelWidth > 0)
                cell(l.rowLabelWidth, row < 0 ? std::string() : std::to_string(row + 1), DT_RIGHT, false, labels);
            for (int c = band.first; c <= band.second; ++c) {
                const int w = l.widths[static_cast<std::size_t>(c)];
                if (row < 0) {
                    cell(w, grid.Header(c), DT_CENTER, true, labels);
                    continue;
                }
                const COLUMN_FORMAT& f = grid.Format(c);
                const unsigned align = f.RightAligned() ? DT_RIGHT : f.kind == COLUMN_FORMAT::Centred ? DT_CENTER : DT_LEFT;
                cell(w, grid.Cell(row, c), align, f.bold, kWhite);
            }
        };
        drawLine(-1, l.top - h);
        for (int i = 0; i < l.rowsPerPage && firstRow + i < grid.Rows(); ++i) drawLine(firstRow + i, l.top + i * h);
    }
    return drawn;
}
