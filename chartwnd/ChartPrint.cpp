/*
 * Prints a chart, or a list of stocks with one chart per cell, to a PDF. The two entry points at
 * the end set up the view's print state and hand over to RunPdf, which calls PreparePrinting once
 * and then PrintPage for each page in order. PrintPage takes margins, title, page number and frame
 * off the page and divides the rest into cells for PrintCell. The state keeps a running position
 * in the list, so pages can't be printed out of order. List printing loads each stock into the
 * view's own document.
 */
#include "chartwnd/ChartPrint.h"

#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameCore.h"
#include "chartwnd/ChartViewCore.h"
#include "data/KestroBlock.h"
#include "platform/gfx/PrinterCanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

using pv::gfx::Brush;
using pv::gfx::Canvas;
using pv::gfx::LogFont;
using pv::gfx::Pen;
using pv::gfx::Rect;

// The state is made on first use and then kept by the view, so all callers for one view share it.
CHART_PRINT_STATE& PrintState(CChartViewCore& view) {
    if (!view.m_printState) view.m_printState = std::make_shared<CHART_PRINT_STATE>();
    return *view.m_printState;
}

// Must agree with the grid in PrintCellRect. Custom rows and columns are held to 1 to 100, so the
// result is at least 1 and can be divided by.
int PrintCellsPerPage(int mode, int rows, int cols) {
    switch (mode) {
    case kPrintTwoTopBottom:
    case kPrintTwoSideBySide: return 2;
    case kPrintFour: return 4;
    case kPrintCustom: return std::clamp(rows, 1, 100) * std::clamp(cols, 1, 100);
    default: return 1;
    }
}

int PrintPageCount(int stocks, int mode, int rows, int cols) {
    if (stocks <= 0) return 0;
    const int per = PrintCellsPerPage(mode, rows, cols);
    // Rounds up: 5 stocks at 4 to a page give (5 + 3) / 4 = 2 pages.
    return (stocks + per - 1) / per;
}

Rect PrintCellRect(const Rect& area, int mode, int rows, int cols, int index) {
    int r = 1, c = 1;
    switch (mode) {
    case kPrintTwoTopBottom: r = 2; break;
    case kPrintTwoSideBySide: c = 2; break;
    case kPrintFour: r = c = 2; break;
    case kPrintCustom:
        r = std::clamp(rows, 1, 100);
        c = std::clamp(cols, 1, 100);
        break;
    default: break;
    }
    // Cells are numbered along the rows: in a 2 by 2 grid index 2 is the left cell of the second
    // row.
    index = std::clamp(index, 0, r * c - 1);
    const int row = index / c, col = index % c;
    const int w = area.Width(), h = area.Height();
    // Each edge is computed from the full size, so neighbours share it and no remainder is lost:
    // width 100 in 3 columns gives edges at 0, 33, 66 and 100.
    return {area.left + w * col / c, area.top + h * row / r, area.left + w * (col + 1) / c,
            area.top + h * (row + 1) / r};
}

// Keeps the first 31 characters at most.
std::string PrintDocumentName(const std::string& title) { return title.substr(0, 31); }

// 12 for cells up to 363 high, then one more for every further 52: a height of 520 gives 12 + 208
// / 52 = 16.
int PrintHeadingFontHeight(int cellHeight) { return 12 + std::max(0, (cellHeight - 312) / 52); }

float ParseMarginText(const std::string& text) {
    const char* s = text.c_str();
    char* end = nullptr;
    const float v = std::strtof(s, &end);
    // No number at all, an infinite value or NaN counts as a margin of 0.
    if (end == s || !std::isfinite(v)) return 0;
    while (*end == ' ' || *end == '\t') ++end;
    // Blanks may follow the number, but other text makes the whole entry 0: "0.5 " gives 0.5 and
    // "0.5x" gives 0. A negative number passes, and PrintPage ignores it.
    return *end ? 0 : v;
}

// Margins become text with three decimals because the choice holds them as typed;
// StorePrintListChoice turns them back into numbers.
PRINT_LIST_CHOICE PrintListChoiceFromSettings(const CKestroConfig& config) {
    PRINT_LIST_CHOICE c;
    float m[4];
    config.GetPrintMargins(&m[0], &m[1], &m[2], &m[3]);
    for (int i = 0; i < 4; ++i) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%0.3f", m[i]);
        c.margins[i] = buf;
    }
    c.mode = std::clamp(config.GetPrintListMode(), 0, 4);
    c.rows = config.GetPrintListRows();
    c.cols = config.GetPrintListCols();
    c.drawFrame = config.GetShowPgFrame();
    c.showPageNumbers = config.GetShowPgNums();
    c.showTitle = config.GetShowListTitle();
    return c;
}

// Mode, rows and columns are brought into range here, whatever the choice holds.
void StorePrintListChoice(CKestroConfig& config, const PRINT_LIST_CHOICE& c) {
    config.SetPrintMargins(ParseMarginText(c.margins[0]), ParseMarginText(c.margins[1]), ParseMarginText(c.margins[2]),
                           ParseMarginText(c.margins[3]), 1);
    config.SetPrintListMode(std::clamp(c.mode, 0, 4), 1);
    config.SetShowPgFrame(c.drawFrame ? 1 : 0, 1);
    config.SetShowPgNums(c.showPageNumbers ? 1 : 0, 1);
    config.SetShowListTitle(c.showTitle ? 1 : 0, 1);
    config.SetPrintListRows(std::clamp(c.rows, 1, 100), 1);
    config.SetPrintListCols(std::clamp(c.cols, 1, 100), 1);
}

// ---- the job ----

int CChartPrinter::PreparePrinting() {
    // Run before the first page: it puts the list position back to the start and works out the
    // page count that RunPdf loops over.
    CHART_PRINT_STATE& s = PrintState(m_view);
    s.currentPage = 0;
    s.nextStock = 0;
    // Without a list the job is the one chart already in the document, on one page.
    if (!s.listPrinting || !s.list) {
        s.stockCount = 0;
        s.pageCount = 1;
        return 1;
    }
    s.stockCount = s.list->count ? std::max(0, s.list->count()) : 0;
    s.pageCount = PrintPageCount(s.stockCount, s.layoutMode, s.rows, s.cols);
    // The count and rewind callbacks are optional; without a count the list is taken as empty.
    if (s.list->rewind) s.list->rewind();
    return s.pageCount;
}

namespace {

LogFont Arial(int height, int weight = pv::gfx::FW_NORMAL) {
    LogFont lf;
    lf.height = height;
    lf.weight = weight;
    lf.faceName = "Arial";
    return lf;
}

// Also leaves the font selected in the canvas. PrintCell relies on that and draws its text
// straight after measuring.
int LineHeight(Canvas& dc, const LogFont& font) {
    dc.SelectFont(font);
    pv::gfx::TextMetrics tm;
    dc.GetTextMetrics(tm);
    return tm.tmHeight;
}

std::string PriceText(float v, int plus = 0) { return CKestroConfig::FormatPrice(v, plus); }

// The data line under the heading: close, change, high, low, the three
// averages of the frame and the bar's date.
std::string DataLine(const CKestroChart& chart, int tf, bool severalViews) {
    // One line stands for all views of a cell, so with several views it uses frame 0 whatever the
    // current view shows.
    const int frame = severalViews ? 0 : tf;
    const int bars = chart.GetBarCount(frame);
    if (bars <= 0) return {};
    CHART_BAR_VALUES v{};
    if (!chart.GetBarValues(frame, bars - 1, &v)) return {};
    static const char* const kAverages[3][3] = {
        {" MA200 ", " MA50 ", " MA21 "}, {" MA104 ", " MA52 ", " MA26 "}, {" MA48 ", " MA24 ", " MA12 "}};
    std::string line = chart.m_symbol + " " + PriceText(v.close) + " " + PriceText(v.netChange, 1) + " h " +
                       PriceText(v.high) + " l " + PriceText(v.low);
    // The table of average names has rows for frames 0 to 2 only; other frames get no averages.
    if (frame >= 0 && frame <= 2)
        for (int k = 0; k < 3; ++k) line += kAverages[frame][k] + PriceText(v.average[k]);
    CKestroDay day;
    if (v.date > 0) day.SetYmd(v.date);
    // With several views the date of the last daily data, where there is one, replaces the bar's
    // date.
    if (severalViews && chart.m_data.m_lastDaily.m_serial != 0) day = chart.m_data.m_lastDaily;
    if (day.m_serial != 0) line += " " + day.Format();
    return line;
}

} // namespace

// Draws one cell: heading, optional data line, then the document's views in their shares of what
// is left. In a list job it first takes the next stock and loads it into the document, so each
// call moves the list on by one.
void CChartPrinter::PrintCell(Canvas& dc, const Rect& cell) {
    CChartDoc* doc = m_view.GetDocument();
    CHART_PRINT_STATE& s = PrintState(m_view);
    const int dpx = dc.GetDeviceCaps(pv::gfx::LOGPIXELSX), dpy = dc.GetDeviceCaps(pv::gfx::LOGPIXELSY);
    Rect inner{cell.left + dpx / 16, cell.top + dpy / 32, cell.right - dpx / 16, cell.bottom - dpy / 32};
    if (s.listPrinting && s.list && s.list->next) {
        std::string symbol;
        int id = -1;
        const bool listed = s.list->next(symbol, id);
        symbol = ChartSymbolCase(symbol);
        const bool loaded = listed && doc->LoadSymbol(symbol, id);
        // Counted even when loading fails, so that a failed stock uses up its cell and the count
        // of those remaining stays right.
        ++s.nextStock;
        if (!loaded) {
            // never the previous security's chart under this one's place
            dc.SetBkMode(pv::gfx::TRANSPARENT);
            dc.SetTextColor(pv::gfx::kBlack);
            dc.SetTextAlign(pv::gfx::TA_LEFT | pv::gfx::TA_TOP);
            dc.SelectFont(Arial(PrintHeadingFontHeight(cell.Height()), pv::gfx::FW_BOLD));
            dc.TextOut(inner.left, inner.top, "Unable to load data for symbol " + symbol);
            return;
        }
        // Reported after loading, when the document's title belongs to the new stock.
        if (s.progressDocument) s.progressDocument(PrintDocumentName(doc->GetTitle()));
    }
    const CKestroChart& chart = doc->m_chart;
    const std::vector<CChartViewCore*>& views = doc->Views();
    const bool several = views.size() > 1;

    // heading: "Name (SYMBOL)", and the data line
    const int fontHeight = PrintHeadingFontHeight(cell.Height());
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    dc.SetTextColor(pv::gfx::kBlack);
    dc.SetTextAlign(pv::gfx::TA_LEFT | pv::gfx::TA_TOP);
    const int heading = LineHeight(dc, Arial(fontHeight, pv::gfx::FW_BOLD));
    std::string name;
    if (const CKestroBlock* record = chart.GetSecurityRecord()) name = record->m_companyName;
    const std::string title = name.empty() ? chart.m_symbol : name + " (" + chart.m_symbol + ")";
    int y = inner.top;
    dc.TextOut(inner.left, y, title);
    y += heading;
    if (g_config.GetChartOption(11)) {
        const int regular = LineHeight(dc, Arial(fontHeight));
        dc.TextOut(inner.left, y, DataLine(chart, m_view.m_layout.m_timeFrame, several));
        y += regular;
    }

    // the charts of the document's views in their share of the chart area
    const Rect area{inner.left + dpx / 50, y, inner.right - dpx / 50, cell.bottom - dpy / 50};
    if (area.Width() <= 0 || area.Height() <= 0 || views.empty()) return;
    std::vector<Rect> shares;
    // The frame divides the area as its panes are arranged, with rectangles relative to the area's
    // corner.
    if (several && doc->m_frame) shares = doc->m_frame->PaneRects(area.Width(), area.Height());
    // Without one rectangle per view the views are stacked in equal bands: 3 views in a height of
    // 300 start at 0, 100 and 200. The drawing loop indexes shares by view, so the counts must
    // match.
    if (shares.size() != views.size()) {
        shares.clear();
        const int n = static_cast<int>(views.size());
        for (int i = 0; i < n; ++i)
            shares.push_back({0, area.Height() * i / n, area.Width(), area.Height() * (i + 1) / n});
    }
    // Either the user's option or a canvas with no colours is enough for black and white.
    const bool mono = g_config.GetChartOption(15) || dc.GetDeviceCaps(pv::gfx::NUMCOLORS) == 2 ||
                      dc.IsMonochrome();
    for (std::size_t i = 0; i < views.size(); ++i) {
        CChartViewCore* v = views[i];
        const int tf = v->m_layout.m_timeFrame;
        // A view without bars leaves its share blank. The test also keeps the upper bound of the
        // clamps below from becoming negative.
        if (chart.GetBarCount(tf) <= 0) continue;
        // Drawing works on a copy, so print fonts, colours and bar range do not reach the layout
        // on screen.
        auto layout = std::make_unique<CChartLayout>(v->m_layout);
        layout->m_color = mono ? 0 : 1;
        layout->m_trendlines = g_config.GetPrintTrendlines();
        // a printed point & figure chart: room for the extra columns and the
        // cell dots, as the print options of the P&F page ask
        layout->m_extraColumns = g_config.GetAddPFCols() ? 1 : 0;
        layout->m_extraColumnCount = std::max(0, g_config.GetPFExtraCols());
        layout->m_pnfDots = g_config.GetShowPFDots() ? 1 : 0;
        layout->m_printing = 1;
        // Relative to 96 dots per inch and never below 1: 600 dpi gives 6.25.
        layout->m_printScale = std::max(1.0, static_cast<double>(dpy) / 96.0);
        // The last bar is put in range first because it then bounds the first bar. A newly loaded
        // stock may have fewer bars than the one the range was set for.
        layout->m_lastBar = std::clamp(layout->m_lastBar, 0, chart.GetBarCount(tf) - 1);
        layout->m_firstBar = std::clamp(layout->m_firstBar, 0, layout->m_lastBar);
        // The copied rectangles belong to the screen drawing and would be wrong at print size.
        layout->m_bandRects.clear();
        layout->m_markupRects.clear();
        layout->m_drawnMarkups.clear();
        const Rect share = shares[i];
        const int saved = dc.SaveDC();
        const pv::gfx::Point org = dc.GetViewportOrg();
        // Moves the origin to the share's corner, added to the origin already set, so that the
        // layout can draw from 0,0. The clip rectangle is given in these moved coordinates and
        // keeps a chart out of its neighbours.
        dc.SetViewportOrg(org.x + area.left + share.left, org.y + area.top + share.top);
        dc.IntersectClipRect({0, 0, share.Width(), share.Height()});
        layout->CreateFonts(dc, share.Width(), share.Height(), share.Height(), 0, 0);
        doc->Draw(dc, *layout);
        if (g_chartSettings.showMarkup && (layout->m_recorded || layout->m_pointFigure))
            doc->m_chart.DrawMarkups(dc, *layout);
        // Undoes origin and clip before the next view adds its own offset.
        dc.RestoreDC(saved);
    }
}

void CChartPrinter::PrintPage(Canvas& dc, int page) {
    CHART_PRINT_STATE& s = PrintState(m_view);
    s.currentPage = page;
    const int w = dc.GetDeviceCaps(pv::gfx::HORZRES), h = dc.GetDeviceCaps(pv::gfx::VERTRES);
    const int dpx = dc.GetDeviceCaps(pv::gfx::LOGPIXELSX), dpy = dc.GetDeviceCaps(pv::gfx::LOGPIXELSY);
    dc.FillRect({0, 0, w, h}, Brush::Solid(pv::gfx::kWhite));
    Rect area{0, 0, w, h};
    // A single chart gets the whole page; the margins, title, page number and frame below are for
    // lists only.
    if (!s.listPrinting) {
        PrintCell(dc, area);
        return;
    }
    float m[4];
    g_config.GetPrintMargins(&m[0], &m[1], &m[2], &m[3]);
    // Margins are in inches, in the order left, top, right, bottom: 0.5 at 600 dpi takes 300 off a
    // side. Values of 0 or less change nothing.
    if (m[0] > 0) area.left += static_cast<int>(m[0] * dpx);
    if (m[1] > 0) area.top += static_cast<int>(m[1] * dpy);
    if (m[2] > 0) area.right -= static_cast<int>(m[2] * dpx);
    if (m[3] > 0) area.bottom -= static_cast<int>(m[3] * dpy);
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    dc.SetTextColor(pv::gfx::kBlack);
    const std::string listTitle = s.list && s.list->title ? s.list->title() : std::string();
    if (g_config.GetShowListTitle() && !listTitle.empty()) {
        const int line = LineHeight(dc, pv::gfx::PointFont(100, "Arial", dpy));
        // The band is one and a half lines high with the text in its middle: a line of 40 gives a
        // band of 60 and starts 10 down.
        const int band = line * 3 / 2;
        dc.SetTextAlign(pv::gfx::TA_RIGHT | pv::gfx::TA_TOP);
        dc.TextOut(area.right, area.top + (band - line) / 2, listTitle);
        area.top += band;
    }
    if (g_config.GetShowPgNums()) {
        const int line = LineHeight(dc, pv::gfx::PointFont(80, "Arial", dpy));
        const int band = line * 3 / 2;
        char text[32];
        std::snprintf(text, sizeof text, "Page %d", page);
        dc.SetTextAlign(pv::gfx::TA_RIGHT | pv::gfx::TA_TOP);
        dc.TextOut(area.right, area.bottom - band + (band - line) / 2, text);
        // Title and page number are taken off before the frame is drawn, so the frame encloses
        // only the cells.
        area.bottom -= band;
    }
    dc.SetTextAlign(pv::gfx::TA_LEFT | pv::gfx::TA_TOP);
    if (g_config.GetShowPgFrame()) {
        const Brush black = Brush::Solid(pv::gfx::kBlack);
        dc.FillRect({area.left, area.top, area.right, area.top + 2}, black);
        dc.FillRect({area.left, area.bottom - 2, area.right, area.bottom}, black);
        dc.FillRect({area.left, area.top, area.left + 2, area.bottom}, black);
        dc.FillRect({area.right - 2, area.top, area.right, area.bottom}, black);
        // The cells start inside the border, which is 2 wide on each side.
        area = {area.left + 2, area.top + 2, area.right - 2, area.bottom - 2};
    }
    const int per = PrintCellsPerPage(s.layoutMode, s.rows, s.cols);
    // The last page may be part full: with 5 stocks at 4 to a page, page 2 draws min(4, 5 - 4) = 1
    // cell. The number is fixed before the loop because PrintCell moves nextStock on.
    const int cells = std::min(per, s.stockCount - s.nextStock);
    for (int i = 0; i < cells; ++i) PrintCell(dc, PrintCellRect(area, s.layoutMode, s.rows, s.cols, i));
}

namespace {

bool RunPdf(CChartViewCore& view, const std::string& path, bool landscape, std::string* error,
            const PrintPageHook& hook) {
    CChartPrinter printer(view);
    const int pages = printer.PreparePrinting();
    // Landscape swaps the paper's width and height.
    const double w = landscape ? kPrintPaperHeight : kPrintPaperWidth;
    const double h = landscape ? kPrintPaperWidth : kPrintPaperHeight;
    auto pdf = pv::gfx::PrinterCanvas::CreatePdf(path, w, h, kPrintDpi, false, error);
    if (!pdf) return false;
    for (int page = 1; page <= pages; ++page) {
        // The hook is asked before each page, and a false answer ends the job with kPrintAborted
        // as the error text. An empty hook lets every page through.
        if (hook && !hook(page, pages)) {
            if (error) *error = kPrintAborted;
            return false;
        }
        // Saved and restored round each page so that fonts, colours and alignment set on one do
        // not carry over to the next.
        const int saved = pdf->SaveDC();
        printer.PrintPage(*pdf, page);
        pdf->RestoreDC(saved);
        if (!pdf->NewPage()) {
            if (error) *error = "the page could not be written";
            return false;
        }
    }
    return pdf->Finish(error);
}

} // namespace

bool PrintChartToPdf(CChartViewCore& view, const std::string& path, bool landscape, std::string* error,
                     const PrintPageHook& hook) {
    // Clears list mode first, since the state outlives a job and decides what PreparePrinting and
    // PrintPage do.
    PrintState(view).listPrinting = 0;
    PrintState(view).list = nullptr;
    return RunPdf(view, path, landscape, error, hook);
}

bool PrintStockListToPdf(CChartViewCore& view, const PrintListSource& list, const PRINT_LIST_CHOICE& choice,
                         const std::string& path, bool landscape, std::string* error,
                         const PrintPageHook& hook) {
    // An empty list is turned down before the print state is touched or a PDF is created.
    if (!list.count || list.count() <= 0) {
        if (error) *error = kNoStocksInList;
        return false;
    }
    CHART_PRINT_STATE& s = PrintState(view);
    s.listPrinting = 1;
    s.layoutMode = std::clamp(choice.mode, 0, 4);
    s.rows = std::clamp(choice.rows, 1, 100);
    s.cols = std::clamp(choice.cols, 1, 100);
    // Only a pointer to the caller's list is kept, so it is cleared once RunPdf returns, whether
    // or not the job succeeded.
    s.list = &list;
    const bool ok = RunPdf(view, path, landscape, error, hook);
    s.listPrinting = 0;
    s.list = nullptr;
    return ok;
}
