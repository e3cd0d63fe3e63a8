#pragma once
// Printing the financial statement grid onto a canvas of printer dots: the
// print title in bold centred at the top of every page, the grid's cells
// (its header row and row headers repeated on each page), page after page
// down the rows and then across the columns, and "Page n" at the bottom
// when the report print option asks for it. Margins are in points (1/72
// inch): 72 at the top and bottom, 18 at the sides.
#include "fundamentals/FundGrid.h"
#include "platform/gfx/Canvas.h"

#include <functional>
#include <string>

namespace fund {

// "Company (SYM) - title", "SYM - title" without a company, the title
// alone without either.
std::string PrintTitle(const CFundViewCore& view);

struct FUND_PRINT_LAYOUT {
    int rowsPerPage = 1;
    int rowPages = 1;
    std::vector<std::pair<int, int>> columnPages;  // first and last column of each page across
    int Pages() const { return rowPages * static_cast<int>(columnPages.size()); }
};
FUND_PRINT_LAYOUT PrintLayout(const CFundViewCore& view, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi);

// Draws pages from..to (1-based; to below from runs backwards); `nextPage`
// runs between two pages (false stops). Returns the pages drawn.
int PrintGridPages(const CFundViewCore& view, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi, bool pageNumbers,
                   int from, int to, const std::function<bool()>& nextPage);

} // namespace fund
