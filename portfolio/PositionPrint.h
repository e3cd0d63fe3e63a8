#pragma once
// Printing a position sheet onto a canvas of printer dots: the header line
// (title in bold at the left, "Last Update: ..." at the right), the column
// headers and the rows of the sheet in their colours, page after page, and
// the footer line (the date and "Page n" when the print layout holds their
// tokens). Columns are scaled to the page width between the margins, and
// the text shrinks with them on a narrow page; the margins are in points
// (1/72 inch). The page is the printable rectangle of the page the user
// chose, whatever its size and orientation.
#include "platform/gfx/Canvas.h"
#include "portfolio/PMonitorCore.h"

#include <ctime>
#include <functional>
#include <string>

namespace pv::portfolio {

// "$d{FORMAT}" becomes the date by the strftime format, "$p" the page.
std::string ExpandPrintTokens(const std::string& text, int page, const std::tm& when);

// The rows a print shows: TOTALS, CASH and the rows up to the last that
// holds a symbol.
int PrintedRows(const CPMonitorCore& m);

struct PositionPrintGeometry {
    int rowHeight = 0;
    int rowsPerPage = 1;  // position rows below the column headers
    int pages = 1;
};
PositionPrintGeometry PositionPageGeometry(const CPMonitorCore& m, int pageW, int pageH, int dpi);

// Draws the pages from..to (1-based; to below from runs backwards).
// `nextPage` is called between two pages (false stops). Returns the pages
// drawn.
int PrintPositionPages(const CPMonitorCore& m, pv::gfx::Canvas& dc, int pageW, int pageH, int dpi, const std::tm& when,
                       int from, int to, const std::function<bool()>& nextPage);

} // namespace pv::portfolio
