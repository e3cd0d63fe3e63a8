#pragma once
// Printing a report tab's grid onto a canvas of printer dots. The page
// carries a header line (the title at the left or centred, bold or not, and
// "Last Update: ..." at the right), the column headers, the rows of the page
// (with their row numbers when asked) and a footer line (today's date at the
// left and "Page n" at the right). The switches are the report print options
// of the settings. Columns keep their widths on screen; a report wider than
// the page is printed in bands of columns, the rows of each band page after
// page (down, then across). The hidden key column is never printed.
#include "platform/gfx/Canvas.h"
#include "reports/ReportGrid.h"

#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

struct REPORT_PRINT_SETUP {
    std::string title;
    // "Last Update: ..." text for the header's right (empty: none).
    std::string lastUpdate;
    bool date = true;         // option 1: today's date in the footer
    bool pageNumbers = true;  // option 3: "Page n" in the footer
    bool rowNumbers = true;   // option 4: a row-number column on every page
    bool boldTitle = true;    // option 5
    bool centreTitle = false; // option 6
    std::tm when{};           // the date printed
    // Reads the six switches from the report print options (1 to 6).
    static REPORT_PRINT_SETUP FromOptions(const std::function<bool(int option)>& option);
};

struct REPORT_PAGE_LAYOUT {
    int dpi = 300;
    int left = 0, top = 0, right = 0, bottom = 0;  // margins in dots
    int rowHeight = 1;
    int rowLabelWidth = 0;  // 0 without row numbers
    int rowsPerPage = 1;
    int rowPages = 1;
    std::vector<int> widths;                 // dots per visible column
    std::vector<std::pair<int, int>> bands;  // first and last column of each band
    int Pages() const { return rowPages * static_cast<int>(bands.size()); }
};

// `screenWidths`: the visible columns' widths on screen in pixels (96 to
// the inch); a missing width counts as 64.
REPORT_PAGE_LAYOUT LayoutReportPages(const CReportGrid& grid, const std::vector<int>& screenWidths, int pageW,
                                     int pageH, int dpi, bool rowNumbers);

// Draws pages from..to (1-based, clamped to the layout's). `nextPage` is
// called between two pages (false stops). Returns the pages drawn.
int PrintReportPages(const CReportGrid& grid, const REPORT_PAGE_LAYOUT& layout, const REPORT_PRINT_SETUP& setup,
                     pv::gfx::Canvas& dc, int pageW, int pageH, int from, int to,
                     const std::function<bool()>& nextPage);
