/*
 * Splits a statement grid into printed pages and draws them. The page box and the column widths
 * are measured on the target canvas with the print font, and PrintLayout turns them into rows per
 * page and column ranges. PrintGridPages measures again with the same helpers, so its cells match
 * the layout as long as the canvas and resolution are the same. Each helper that selects a font
 * puts the old one back before it returns.
 */
#include "fundamentals/FundPrint.h"

#include <algorithm>

using namespace pv::gfx;

namespace fund {

std::string PrintTitle(const CFundViewCore& view) {
    if (view.m_symbol.empty() && view.m_companyName.empty()) return view.m_title;
    std::string who = view.m_companyName.empty() ? view.m_symbol
                                                 : view.m_companyName + " (" + view.m_symbol + ")";
    return who + " - " + view.m_title;
}

namespace {

LogFont FundPrintFont(int dpi, bool bold) {
    LogFont f;
    f.faceName = "Arial";
    // Nine points in dots, with 36 added to round the division by 72: at 600 dpi, 5436 / 72 gives
    // 75. The negative sign asks for a character height instead of a cell height.
    f.height = -(9 * dpi + 36) / 72;
    if (bold) f.weight = FW_BOLD;
    return f;
}

struct FundPageBox {
    Rect body;
    int rowHeight = 0;
    int titleHeight = 0;
};

FundPageBox FundBoxOf(Canvas& dc, int pageW, int pageH, int dpi) {
    FundPageBox b;
    const int side = 18 * dpi / 72, edge = 72 * dpi / 72;
    const LogFont old = dc.SelectFont(FundPrintFont(dpi, false));
    TextMetrics tm;
    // Without usable metrics a sixth of an inch stands in for the text height; at 600 dpi the row
    // is then 100 + 25 = 125 dots.
    b.rowHeight = (dc.GetTextMetrics(tm) && tm.tmHeight > 0 ? tm.tmHeight : dpi / 6) + dpi / 24;
    dc.SelectFont(old);
    b.titleHeight = b.rowHeight * 2;
    b.body = Rect{side, edge + b.titleHeight, pageW - side, pageH - edge};
    return b;
}

// Each column is as wide as its widest shown text, header included, plus an eighth of an inch, and
// never under a quarter inch. Index 0 is the row header column.
std::vector<int> FundColumnWidths(const CFundViewCore& view, Canvas& dc, int dpi) {
    const LogFont old = dc.SelectFont(FundPrintFont(dpi, false));
    std::vector<int> widths(static_cast<std::size_t>(view.Cols() + 1), dpi / 4);
    for (int c = 0; c <= view.Cols(); ++c)
        for (int r = 0; r <= view.Rows(); ++r)
            widths[static_cast<std::size_t>(c)] =
                std::max(widths[static_cast<std::size_t>(c)], dc.GetTextExtent(view.Shown(r, c)).cx + dpi / 8);
    dc.SelectFont(old);
    return widths;
}

} // namespace

FUND_PRINT_LAYOUT PrintLayout(const CFundViewCore& view, Canvas& dc, int pageW, int pageH, int dpi) {
    FUND_PRINT_LAYOUT layout;
    const FundPageBox box = FundBoxOf(dc, pageW, pageH, dpi);
    // One row of the page goes to the repeated column headers: a body of 5000 dots with rows of
    // 100 holds 49 data rows.
    layout.rowsPerPage = std::max(1, box.body.Height() / std::max(1, box.rowHeight) - 1);
    layout.rowPages = std::max(1, (view.Rows() + layout.rowsPerPage - 1) / layout.rowsPerPage);
    const std::vector<int> widths = FundColumnWidths(view, dc, dpi);
    const int room = std::max(1, box.body.Width() - widths[0]);
    int first = 1, used = 0;
    for (int c = 1; c <= view.Cols(); ++c) {
        const int w = std::min(widths[static_cast<std::size_t>(c)], room);
        // A range closes before the column that would overflow it: with room for 1000, widths 400,
        // 400 and 300 give the pages 1-2 and 3-3. The test c > first keeps a range from being
        // empty when one column fills the whole room.
        if (used + w > room && c > first) {
            layout.columnPages.emplace_back(first, c - 1);
            first = c;
            used = 0;
        }
        used += w;
    }
    // A grid without columns gets the empty range 1-0, so there is still one page across and
    // Pages() is at least 1.
    layout.columnPages.emplace_back(first, view.Cols());
    return layout;
}

int PrintGridPages(const CFundViewCore& view, Canvas& dc, int pageW, int pageH, int dpi, bool pageNumbers, int from,
                   int to, const std::function<bool()>& nextPage) {
    const FUND_PRINT_LAYOUT layout = PrintLayout(view, dc, pageW, pageH, dpi);
    const FundPageBox box = FundBoxOf(dc, pageW, pageH, dpi);
    const std::vector<int> widths = FundColumnWidths(view, dc, dpi);
    const int pages = layout.Pages();
    from = std::clamp(from, 1, pages);
    to = std::clamp(to, 1, pages);
    const int step = to >= from ? 1 : -1;
    const std::string title = PrintTitle(view);
    int drawn = 0;
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kBlack);
    for (int page = from;; page += step) {
        // Asked only between pages, so the caller must have the first page ready; an empty
        // function means go on.
        if (drawn > 0 && nextPage && !nextPage()) break;
        dc.FillSolidRect(Rect{0, 0, pageW, pageH}, kWhite);
        // Title, bold and centred.
        LogFont old = dc.SelectFont(FundPrintFont(dpi, true));
        Rect head{box.body.left, 72 * dpi / 72, box.body.right, 72 * dpi / 72 + box.titleHeight};
        dc.DrawText(title, head, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        dc.SelectFont(FundPrintFont(dpi, false));
        // Pages run down the rows first: with 3 row pages, page 5 is row page 1 and column page 1,
        // both counted from 0.
        const int rowPage = (page - 1) % layout.rowPages;
        const auto [firstCol, lastCol] = layout.columnPages[static_cast<std::size_t>((page - 1) / layout.rowPages)];
        const int firstRow = rowPage * layout.rowsPerPage + 1;
        const int lastRow = std::min(view.Rows(), firstRow + layout.rowsPerPage - 1);
        std::vector<int> cols{0};
        for (int c = firstCol; c <= lastCol; ++c) cols.push_back(c);
        std::vector<int> rows{0};
        for (int r = firstRow; r <= lastRow; ++r) rows.push_back(r);
        int y = box.body.top;
        for (int r : rows) {
            int x = box.body.left;
            for (int c : cols) {
                // A column wider than what is left is cut at the right margin.
                const int w = std::min(widths[static_cast<std::size_t>(c)], box.body.right - x);
                if (w <= 0) break;
                Rect cell{x, y, x + w, y + box.rowHeight};
                if (r == 0 || c == 0) dc.FillSolidRect(cell, RGB(224, 224, 224));
                dc.FrameRect(cell, Brush::Solid(RGB(128, 128, 128)));
                Rect text{cell.left + dpi / 32, cell.top, cell.right - dpi / 32, cell.bottom};
                const bool number = r > 0 && c > 0 && view.Style(r, c) != kTextStyle;
                dc.DrawText(view.Shown(r, c), text,
                            (number ? DT_RIGHT : DT_LEFT) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
                x += w;
            }
            y += box.rowHeight;
        }
        if (pageNumbers) {
            Rect foot{box.body.left, pageH - 72 * dpi / 72 + box.rowHeight, box.body.right,
                      pageH - 72 * dpi / 72 + 3 * box.rowHeight};
            dc.DrawText("Page " + std::to_string(page), foot, DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
        }
        dc.SelectFont(old);
        ++drawn;
        if (page == to) break;
    }
    return drawn;
}

} // namespace fund
