#pragma once
// Printing a quote monitor: every cell, black on white, in printed columns
// under a title line (and the field headings), with the date and the page
// number in each page's footer. Everything is in the printer's device
// units; the pages go to a print job (a PDF file or a printer's pages).
#include "libs/pricewall/PricewallCore.h"
#include "platform/gfx/Canvas.h"

#include <string>
#include <vector>

// The pages of one print run.
class IMonitorPrintJob {
public:
    virtual ~IMonitorPrintJob() = default;
    // Before each page but the first: the previous page ends and a new one
    // begins. False when the job failed (the run stops).
    virtual bool NextPage() = 0;
};

struct MonitorPrintGeometry {
    int h = 0;       // text height of the printer font
    int m = 0;       // average character width: the left and right margin
    int W = 0;       // width of a printed cell
    int top0 = 0;    // 2h, or 3h with field headings
    int R = 1;       // rows per page
    int C = 1;       // columns per page
    int PerPage() const { return R * C; }
};

// The printer font: the cell font scaled from the screen's resolution to
// the printer's.
pv::gfx::LogFont MonitorPrinterFont(const CPricewallCore& m, int printerDpiX, int printerDpiY, int screenDpi = 96);
// The geometry for a page of horzres x vertres with the printer font
// selected into `dc`.
MonitorPrintGeometry ComputePrintGeometry(const CPricewallCore& m, pv::gfx::Canvas& dc, int horzres, int vertres);
// The cells in the monitor's flat order (every list in column order with
// separate lists, else the current list), each list in its current order.
std::vector<const CQuoteCell*> PrintOrder(const CPricewallCore& m);
// The title line: the title, else the file name without its folder, else
// `windowText`.
std::string PrintTitle(const CPricewallCore& m, const std::string& windowText);
// "MM/DD/YY" of the date of printing.
std::string PrintDate(int year, int month, int day);

// Prints the monitor: the pages of every cell; the date is taken once by
// the caller. Returns the number of pages (0 for a monitor without cells,
// which starts no page; -1 when the job failed). With `onlyPage` above 0
// only that page is drawn and the job is not asked for pages (a printer
// that asks for its pages one by one).
int PrintMonitorPages(const CPricewallCore& m, pv::gfx::Canvas& dc, int horzres, int vertres, const std::string& title,
                      const std::string& date, IMonitorPrintJob* job, int onlyPage = 0);

// One cell, text only, into `rect` with the printer font selected. A cell in
// the dark half of a blink still prints.
void PrintQuoteCell(const CPricewallCore& m, pv::gfx::Canvas& dc, const pv::gfx::Rect& rect, const CQuoteCell* cell);
