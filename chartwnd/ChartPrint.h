#pragma once
// Printing a chart view, without a window toolkit: the page count of a job,
// the cells of a page, the Print Stock List choices and their settings, and
// the composition of one printed page (page furniture, one chart per cell
// with its heading) on any Canvas. The window layer runs the toolkit's print
// loop over these; PrintChartToPdf runs the same pages into a PDF file.
#include "platform/gfx/Canvas.h"

#include <functional>
#include <string>
#include <vector>

class CChartViewCore;
class CKestroConfig;

// Cell arrangements of Print Stock List.
enum : int {
    kPrintOnePerPage = 0,
    kPrintTwoTopBottom = 1,
    kPrintTwoSideBySide = 2,
    kPrintFour = 3,
    kPrintCustom = 4,
};

// The active list as printing reads it.
struct PrintListSource {
    // Number of securities.
    std::function<int()> count;
    // Browse position back before the first security.
    std::function<void()> rewind;
    // The next security (the first after a rewind); false when none.
    std::function<bool(std::string& symbol, int& id)> next;
    // The list's title ("" when untitled).
    std::function<std::string()> title;
};

// The list-printing state of a chart view (on only while Print Stock List prints).
struct CHART_PRINT_STATE {
    int listPrinting = 0;
    int layoutMode = kPrintOnePerPage;
    int rows = 2;
    int cols = 2;
    int nextStock = 0;
    int stockCount = 0;
    int currentPage = 0;
    int pageCount = 1;
    // The list being printed (only while list printing).
    const PrintListSource* list = nullptr;
    // The printing dialog's document line (the security being printed).
    std::function<void(const std::string&)> progressDocument;
};

// The view's list-printing state (made at the first call).
CHART_PRINT_STATE& PrintState(CChartViewCore& view);

// Charts on a page of an arrangement (rows x columns for the custom one, each 1-100).
int PrintCellsPerPage(int mode, int rows, int cols);
// Pages of a list of `stocks` securities: one chart per page n, two charts
// n / 2, four n / 4, custom n / (rows x columns), rounded up.
int PrintPageCount(int stocks, int mode, int rows, int cols);
// Cell `index` of a page area in an arrangement (row by row).
pv::gfx::Rect PrintCellRect(const pv::gfx::Rect& area, int mode, int rows, int cols, int index);
// The document name a print job is given: the title cut to 31 characters.
std::string PrintDocumentName(const std::string& title);
// The heading font of a cell: 12 pixels, one more for every 52 pixels of cell height above 312.
int PrintHeadingFontHeight(int cellHeight);

// What the "Print Stock List" dialog shows and returns.
struct PRINT_LIST_CHOICE {
    int mode = kPrintOnePerPage;
    int rows = 1;
    int cols = 1;
    std::string margins[4];  // left, top, right, bottom in inches ("%0.3f")
    int showTitle = 0;
    int showPageNumbers = 0;
    int drawFrame = 0;
};
// The dialog filled from the settings.
PRINT_LIST_CHOICE PrintListChoiceFromSettings(const CKestroConfig& config);
// OK of the dialog: every value written to the settings at once. A margin
// that is no number is stored as 0; rows and columns are kept within 1-100.
void StorePrintListChoice(CKestroConfig& config, const PRINT_LIST_CHOICE& choice);
// A margin text as a number (0 when it is none).
float ParseMarginText(const std::string& text);

// One print job of a chart view: the page count (OnPreparePrinting) and each
// page (the view's drawing on a printing canvas).
class CChartPrinter {
public:
    explicit CChartPrinter(CChartViewCore& view) : m_view(view) {}
    // Pages of the job: 1 for the view itself; with list printing the pages of
    // the list's securities (the list is rewound, next stock is 0).
    int PreparePrinting();
    // Composes page `page` (from 1) on the canvas.
    void PrintPage(pv::gfx::Canvas& dc, int page);

private:
    // One cell: heading, data line and the document's charts.
    void PrintCell(pv::gfx::Canvas& dc, const pv::gfx::Rect& cell);
    CChartViewCore& m_view;
};

// Page size of printing to a PDF file: US Letter.
inline constexpr double kPrintPaperWidth = 8.5;
inline constexpr double kPrintPaperHeight = 11.0;
// Dots per inch of the printing canvas: the screen's, so that chart fonts
// and pens keep their proportions on paper.
inline constexpr int kPrintDpi = 96;

// Told before each page (page from 1, pages of the job): false stops the job
// (the user's Cancel), and the document is dropped.
using PrintPageHook = std::function<bool(int page, int pages)>;
// The error text of a job the user stopped.
inline constexpr const char* kPrintAborted = "printing was cancelled";

// The whole job (pages 1 .. page count) into a PDF file, landscape or
// portrait. False with *error when the file cannot be written.
bool PrintChartToPdf(CChartViewCore& view, const std::string& path, bool landscape, std::string* error = nullptr,
                     const PrintPageHook& hook = {});
// Print Stock List into a PDF file: list printing on with the choice's
// arrangement, the pages, list printing off. False with *error on failure
// (an empty list: "No stocks in the active list").
bool PrintStockListToPdf(CChartViewCore& view, const PrintListSource& list, const PRINT_LIST_CHOICE& choice,
                         const std::string& path, bool landscape, std::string* error = nullptr,
                         const PrintPageHook& hook = {});

// The message of an empty active list.
inline constexpr const char* kNoStocksInList = "No stocks in the active list";
