#pragma once
// Printing the filter results pane onto a canvas of printer dots: the title
// in bold in the middle of the page header, the column headers and the
// pane's rows (texts, check boxes as boxes, colour wells as swatches) page
// after page, and "Page n" in the middle of the footer when the report
// print option asks for page numbers. Margins are in points (1/72 inch):
// 72 at top and bottom, 18 left and right; columns keep the pane's widths,
// scaled down when wider than the page.
#include "platform/gfx/Canvas.h"

#include <functional>
#include <string>
#include <vector>

namespace filterresults {

// "Name (SYM) - Filter Results", "SYM - Filter Results" without a name,
// "Filter Results" with neither.
std::string PrintTitle(const std::string& symbol, const std::string& name);

enum class PrintCell { Text, Check, Colour };

struct PRINT_COLUMN {
    std::string header;  // UTF-8
    int width = 0;       // screen pixels; 0 leaves the column out
    PrintCell kind = PrintCell::Text;
};

// What the pane prints: its visible columns and every row's cell values as
// the grid holds them (UTF-8; check boxes "1" or "0", colour wells a
// decimal COLORREF, empty cells empty).
struct PRINT_TABLE {
    std::string title;
    bool pageNumbers = false;
    std::vector<PRINT_COLUMN> columns;
    std::vector<std::vector<std::string>> rows;
};

struct PRINT_GEOMETRY {
    int rowHeight = 1;
    int rowsPerPage = 1;  // rows below the column headers
    int pages = 1;        // at least one, an empty table prints its headers
};
PRINT_GEOMETRY PrintGeometry(const PRINT_TABLE& t, int pageH, int dpi);

// Draws the pages from..to (1-based, clamped to the pages there are);
// `nextPage` runs between two pages (false stops). Returns the pages drawn.
int PrintPages(const PRINT_TABLE& t, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi, int from, int to,
               const std::function<bool()>& nextPage);

} // namespace filterresults
