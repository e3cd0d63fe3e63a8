// Printing a chart and a stock list to PDF (page counts read back with
// pdfinfo), the arithmetic of pages and cells, the Print Stock List settings,
// and the thumbnail chart's caption, scale and bar layout.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chartwnd/support/PdfPages.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chart/ThumbChart.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartPrint.h"
#include "chartwnd/ChartViewCore.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingCanvas.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <set>

using chartwnd_test::ChartWndScope;
using chartwnd_test::HavePdfInfo;
using chartwnd_test::PdfPages;
using pv::gfx::Rect;

namespace {

// A scratch folder in the build tree for pictures a person looks at.
std::string PictureDir() {
    const char* bin = std::getenv("PV_BINARY_DIR");
    std::string dir = std::string(bin ? bin : PV_BINARY_DIR) + "/chartprint-pictures";
    std::system(("mkdir -p '" + dir + "'").c_str());
    return dir;
}

// A chart document with one view, loaded with a symbol; the settings in a
// folder of the test's own.
struct PrintFixture {
    ChartWndScope scope;
    pvtest::TempDir dir;
    CChartDoc doc;
    CChartViewCore view{&doc};
    PrintFixture() {
        theApp.m_profile.Choose(dir.Path(), dir / "registry");
        view.OnCreate();
        view.Resize(640, 400);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
    }
};

// A list of fixed symbols as the active list.
struct FixedList {
    std::vector<std::string> symbols;
    int position = -1;
    PrintListSource source;
    explicit FixedList(std::vector<std::string> s) : symbols(std::move(s)) {
        source.count = [this] { return static_cast<int>(symbols.size()); };
        source.rewind = [this] { position = -1; };
        source.next = [this](std::string& symbol, int& id) {
            if (symbols.empty()) return false;
            position = (position + 1) % static_cast<int>(symbols.size());
            symbol = symbols[static_cast<size_t>(position)];
            id = -1;
            return true;
        };
        source.title = [] { return std::string("Growth Stocks"); };
    }
};

} // namespace

TEST(ChartPrintPages, CountsCellsAndNames) {
    struct Case {
        int stocks, mode, rows, cols, pages;
    } cases[] = {
        {5, kPrintOnePerPage, 1, 1, 5}, {5, kPrintTwoTopBottom, 1, 1, 3}, {5, kPrintTwoSideBySide, 1, 1, 3},
        {5, kPrintFour, 1, 1, 2},       {5, kPrintCustom, 3, 2, 1},       {7, kPrintCustom, 3, 2, 2},
        {0, kPrintFour, 1, 1, 0},       {1, kPrintCustom, 0, 0, 1},       {4, kPrintFour, 9, 9, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintPageCount(c.stocks, c.mode, c.rows, c.cols), c.pages)
            << c.stocks << " stocks, mode " << c.mode << " " << c.rows << "x" << c.cols;

    const Rect page{10, 20, 1010, 820};
    EXPECT_EQ(PrintCellRect(page, kPrintOnePerPage, 1, 1, 0), page);
    EXPECT_EQ(PrintCellRect(page, kPrintTwoTopBottom, 1, 1, 1), (Rect{10, 420, 1010, 820}));
    EXPECT_EQ(PrintCellRect(page, kPrintTwoSideBySide, 1, 1, 1), (Rect{510, 20, 1010, 820}));
    EXPECT_EQ(PrintCellRect(page, kPrintFour, 1, 1, 2), (Rect{10, 420, 510, 820}));
    // custom 3 rows x 2 columns: cell 3 is the second row's right one
    EXPECT_EQ(PrintCellRect(page, kPrintCustom, 3, 2, 3), (Rect{510, 286, 1010, 553}));

    EXPECT_EQ(PrintDocumentName(std::string(40, 'x')), std::string(31, 'x'));
    EXPECT_EQ(PrintDocumentName("ZEL"), "ZEL");
    EXPECT_EQ(PrintHeadingFontHeight(624), 18);
    EXPECT_EQ(PrintHeadingFontHeight(300), 12);
}

TEST(ChartPrintSettings, ChoiceFromAndToTheSettings) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    theApp.m_profile.Choose(dir.Path(), dir / "registry");
    g_config.SetPrintMargins(0.125f, 0.25f, 0.5f, 1.0f, 0);
    PRINT_LIST_CHOICE c = PrintListChoiceFromSettings(g_config);
    EXPECT_EQ(c.margins[0], "0.125");
    EXPECT_EQ(c.margins[3], "1.000");
    c.mode = kPrintCustom;
    c.rows = 3;
    c.cols = 250;
    c.margins[0] = "abc";
    c.margins[1] = "0.75";
    c.drawFrame = 0;
    StorePrintListChoice(g_config, c);
    float m[4];
    g_config.GetPrintMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 0.0f);  // no number: stored as 0
    EXPECT_EQ(m[1], 0.75f);
    EXPECT_EQ(g_config.GetPrintListMode(), kPrintCustom);
    EXPECT_EQ(g_config.GetPrintListCols(), 100);
    EXPECT_EQ(g_config.GetShowPgFrame(), 0);
    // written at once
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Print List Rows", 0), 3);
    EXPECT_EQ(ParseMarginText(" 0.5 "), 0.5f);
    EXPECT_EQ(ParseMarginText("1in"), 0.0f);
    g_config.SetShowPgFrame(1, 0);
    g_config.SetPrintListMode(0, 0);
    g_config.SetPrintListCols(2, 0);
    g_config.SetPrintMargins(0.125f, 0.125f, 0.125f, 0.125f, 0);
}

TEST(ChartPrintPdf, AChartIsOnePageAndAListFillsItsPages) {
    if (!HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
    PrintFixture f;
    const std::string chart = f.dir / "chart.pdf";
    std::string error;
    ASSERT_TRUE(PrintChartToPdf(f.view, chart, true, &error)) << error;
    EXPECT_EQ(PdfPages(chart), 1);

    FixedList list({"AAA", "BBB", "CCC", "DDD", "EEE"});
    PRINT_LIST_CHOICE two;
    two.mode = kPrintTwoTopBottom;
    const std::string listPdf = f.dir / "list.pdf";
    f.scope.data.asked.clear();
    ASSERT_TRUE(PrintStockListToPdf(f.view, list.source, two, listPdf, false, &error)) << error;
    EXPECT_EQ(PdfPages(listPdf), 3);
    // every security printed once, in list order; list printing is off again
    EXPECT_EQ(f.scope.data.asked, (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD", "EEE"}));
    EXPECT_EQ(PrintState(f.view).listPrinting, 0);
    EXPECT_EQ(PrintState(f.view).nextStock, 5);

    // a document of two views prints both on its one page
    {
        CChartViewCore second(&f.doc);
        second.OnCreate();
        second.Resize(640, 200);
        ASSERT_TRUE(PrintChartToPdf(f.view, f.dir / "two.pdf", true, &error)) << error;
        EXPECT_EQ(PdfPages(f.dir / "two.pdf"), 1);
    }

    PRINT_LIST_CHOICE grid;
    grid.mode = kPrintCustom;
    grid.rows = 3;
    grid.cols = 2;
    ASSERT_TRUE(PrintStockListToPdf(f.view, list.source, grid, f.dir / "grid.pdf", true, &error)) << error;
    EXPECT_EQ(PdfPages(f.dir / "grid.pdf"), 1);

    // the pictures of a printed chart page and a list page
    const std::string pictures = PictureDir();
    std::system(("pdftoppm -r 60 -png -singlefile '" + chart + "' '" + pictures + "/print-chart-page' 2>/dev/null")
                    .c_str());
    PRINT_LIST_CHOICE four;
    four.mode = kPrintFour;
    ASSERT_TRUE(PrintStockListToPdf(f.view, list.source, four, f.dir / "four.pdf", true, &error)) << error;
    std::system(("pdftoppm -r 60 -png -singlefile '" + (f.dir / "four.pdf") + "' '" + pictures +
                 "/print-stock-list-page' 2>/dev/null")
                    .c_str());
}

TEST(ChartPrintPdf, EmptyListUnloadableSecurityAndUnwritableFile) {
    PrintFixture f;
    FixedList empty({});
    std::string error;
    EXPECT_FALSE(PrintStockListToPdf(f.view, empty.source, PRINT_LIST_CHOICE(), f.dir / "x.pdf", true, &error));
    EXPECT_EQ(error, kNoStocksInList);
    // a security that does not load takes its cell without the previous chart
    if (HavePdfInfo()) {
        f.scope.data.refused = {"BAD"};
        FixedList list({"AAA", "BAD", "CCC"});
        PRINT_LIST_CHOICE one;
        ASSERT_TRUE(PrintStockListToPdf(f.view, list.source, one, f.dir / "bad.pdf", true, &error)) << error;
        EXPECT_EQ(PdfPages(f.dir / "bad.pdf"), 3);
        EXPECT_EQ(f.doc.m_chart.m_symbol, "CCC");
    }
    error.clear();
    EXPECT_FALSE(PrintChartToPdf(f.view, f.dir / "no/such/folder/x.pdf", true, &error));
    EXPECT_FALSE(error.empty());
}

namespace {

// What a printed point & figure chart shows on its page: the cell size (the
// step of the cell dots), the right edge of the grid (the last dot column),
// the right edge of the X and O marks and the number of cell dots.
struct PnFPage {
    int cell = 0;
    int gridRight = 0;
    int marksRight = 0;
    int dots = 0;
};

PnFPage PrintPnFPage(CChartViewCore& view) {
    pv::gfx::RecordingCanvas dc(1056, 816, kPrintDpi);
    CChartPrinter printer(view);
    EXPECT_EQ(printer.PreparePrinting(), 1);
    printer.PrintPage(dc, 1);
    PnFPage page;
    std::set<int> dotX;
    for (const pv::gfx::DrawRecord& r : dc.Records()) {
        const bool mark = r.pen.color == g_chartSettings.upColor || r.pen.color == g_chartSettings.downColor;
        if (r.op == pv::gfx::DrawRecord::Op::Ellipse && r.rect.Width() == 2 && r.rect.Height() == 2 && !mark) {
            ++page.dots;
            dotX.insert(r.rect.left + 1);
        } else if (mark && r.op == pv::gfx::DrawRecord::Op::Ellipse) {
            page.marksRight = std::max(page.marksRight, r.rect.right);
        } else if (mark && r.op == pv::gfx::DrawRecord::Op::Polyline) {
            for (const pv::gfx::Point& p : r.points) page.marksRight = std::max(page.marksRight, p.x);
        }
    }
    if (dotX.size() > 1) {
        page.cell = *std::next(dotX.begin()) - *dotX.begin();
        page.gridRight = *dotX.rbegin();
    }
    return page;
}

} // namespace

// A point & figure chart on paper: the cell dots and the empty columns at
// the right come from the print options of the P&F settings.
TEST(ChartPrintPnF, DotsAndExtraColumnsFromThePrintOptions) {
    PrintFixture f;
    int pnfView = -1;
    for (int v = 0; v < g_chartMacro.GetViewCount(0); ++v)
        if (g_chartMacro.GetView(0, v)->IsPointFigure()) pnfView = v;
    ASSERT_GE(pnfView, 0);
    f.view.m_layout.m_viewIndex = pnfView;
    f.view.m_layout.m_timeFrame = 0;
    const int mono = g_config.GetChartOption(15);
    const int trendlines = g_chartSettings.pfTrendLines;
    g_config.SetChartOption(15, 0, 0);
    g_chartSettings.pfTrendLines = 0;

    g_config.SetShowPFDots(0, 0);
    g_config.SetAddPFCols(0, 0);
    const PnFPage plain = PrintPnFPage(f.view);
    EXPECT_EQ(plain.dots, 0);
    EXPECT_GT(plain.marksRight, 0);

    // dots in every cell between the grid lines; the last column reaches the grid's right
    g_config.SetShowPFDots(1, 0);
    const PnFPage dotted = PrintPnFPage(f.view);
    EXPECT_GT(dotted.dots, 100);
    ASSERT_GT(dotted.cell, 1);
    EXPECT_LE(dotted.gridRight - dotted.marksRight, 2 * dotted.cell);

    // 30 extra columns stay empty at the right of the grid, with smaller cells
    g_config.SetAddPFCols(1, 0);
    g_config.SetPFExtraCols(30, 0);
    const PnFPage extra = PrintPnFPage(f.view);
    ASSERT_GT(extra.cell, 1);
    EXPECT_LT(extra.cell, dotted.cell);
    const int empty = (extra.gridRight - extra.marksRight) / extra.cell;
    EXPECT_GE(empty, 29);
    EXPECT_LE(empty, 31);
    // the switch off: the count does not matter
    g_config.SetAddPFCols(0, 0);
    EXPECT_EQ(PrintPnFPage(f.view).cell, dotted.cell);
    // the screen's layout is left as it was
    EXPECT_EQ(f.view.m_layout.m_extraColumns, 0);
    EXPECT_EQ(f.view.m_layout.m_pnfDots, 0);

    // the picture of the printed page
    if (HavePdfInfo()) {
        g_config.SetAddPFCols(1, 0);
        std::string error;
        const std::string pdf = f.dir / "pnf.pdf";
        ASSERT_TRUE(PrintChartToPdf(f.view, pdf, true, &error)) << error;
        EXPECT_EQ(PdfPages(pdf), 1);
        std::system(("pdftoppm -r 80 -png -singlefile '" + pdf + "' '" + PictureDir() + "/print-pnf-page' 2>/dev/null")
                        .c_str());
    }
    g_config.SetShowPFDots(0, 0);
    g_config.SetAddPFCols(0, 0);
    g_config.SetPFExtraCols(30, 0);
    g_config.SetChartOption(15, mono, 0);
    g_chartSettings.pfTrendLines = trendlines;
}

TEST(ThumbChartLayout, Captions) {
    struct Case {
        int tf, bars;
        const char* text;
    } cases[] = {
        {1, 104, "2 Yrs "}, {1, 30, "30 Wks"}, {1, 52, "1 Yr"},   {1, 60, "1 Yr"},    {0, 390, "1.5 Yrs"},
        {0, 520, "2 Years"}, {0, 550, "2 Yrs"}, {0, 130, "6 Mo"},  {0, 100, "100 Days"}, {0, 260, "1 Yr"},
        {0, 786, "3 Yrs"},  {2, 6, "6 Mo"},    {2, 12, "1 Yr"},   {2, 36, "3 Yrs"},   {3, 100, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ThumbCaption(c.tf, c.bars), c.text) << c.tf << " " << c.bars;
}

TEST(ThumbChartLayout, ScaleAndBars) {
    THUMB_SCALE s;
    // 110 pixels of 13-pixel labels: 8 fit; 20.3 .. 37.9 in steps of 5
    ASSERT_TRUE(CalcThumbScale(110, 13, 20.3, 37.9, false, &s));
    EXPECT_DOUBLE_EQ(s.step, 5);
    EXPECT_DOUBLE_EQ(s.bottom, 20);
    EXPECT_DOUBLE_EQ(s.top, 40);
    EXPECT_EQ(s.count, 5);
    // flat: no scale; no room for a label: none
    EXPECT_FALSE(CalcThumbScale(110, 13, 5, 5, false, &s));
    EXPECT_FALSE(CalcThumbScale(10, 13, 1, 5, false, &s));
    // semi-log: a bottom of 0 becomes a positive value below the low
    ASSERT_TRUE(CalcThumbScale(110, 13, 3.5, 90, true, &s));
    EXPECT_GT(s.bottom, 0);
    EXPECT_LT(s.bottom, 3.5);
    // one label row: the count never exceeds two
    ASSERT_TRUE(CalcThumbScale(13, 13, 1, 100, false, &s));
    EXPECT_LE(s.count, 2);
    EXPECT_EQ(ThumbScaleLabel(2.5, 0.5, 10), "2.50");
    EXPECT_EQ(ThumbScaleLabel(2.5, 0.005, 10), "2.500");
    EXPECT_EQ(ThumbScaleLabel(40, 5, 40), " 40");

    CThumbChart t;
    t.m_bars = 50;
    t.m_leftMargin = 2;
    t.m_pitch = t.BarPitch(124, 22);
    EXPECT_DOUBLE_EQ(t.m_pitch, 2.0);
    EXPECT_EQ(t.BarX(0), 3);   // trunc(0 + 1 + 0.5) + 2
    EXPECT_EQ(t.BarX(49), 101);
}

TEST(ThumbChartDraw, BarsCaptionOnlyAndBackgroundOnly) {
    ChartWndScope scope;
    auto colours = [](const pv::gfx::Bitmap& b) {
        std::set<uint32_t> c;
        for (int i = 0; i < b.Width() * b.Height(); ++i) c.insert(b.Data()[i] & 0xFFFFFF);
        return c;
    };
    const uint32_t yellow = 0xFFFF00;  // 0x00FFFF as COLORREF, stored as RGB
    CThumbChart t;
    t.m_timeFrame = 0;
    t.m_bars = 60;
    ASSERT_TRUE(t.LoadSymbol("ZEL"));
    EXPECT_LT(t.m_low, t.m_high);
    pv::gfx::ImageCanvas dc(160, 120);
    t.Draw(dc, {0, 0, 160, 120});
    EXPECT_TRUE(colours(dc.GetBitmap()).count(yellow));
    EXPECT_GT(t.m_scaleWidth, 0);
    EXPECT_GT(t.m_labelCount, 1);

    scope.data.refused = {"NONE"};
    CThumbChart empty;
    empty.m_timeFrame = 0;
    empty.m_bars = 60;
    EXPECT_TRUE(empty.LoadSymbol("NONE"));
    pv::gfx::ImageCanvas dc2(160, 120);
    empty.Draw(dc2, {0, 0, 160, 120});
    const std::set<uint32_t> c2 = colours(dc2.GetBitmap());
    EXPECT_FALSE(c2.count(yellow));
    EXPECT_GT(c2.size(), 1u);  // the caption on the background

    empty.m_bars = 0;
    g_chartSettings.chartOptions[18] = 0;  // a solid background
    pv::gfx::ImageCanvas dc3(160, 120);
    empty.Draw(dc3, {0, 0, 160, 120});
    EXPECT_EQ(colours(dc3.GetBitmap()).size(), 1u);

    // a page of thumbnails as the list bar shows them (gradient background)
    g_chartSettings.chartOptions[18] = 1;
    const char* symbols[] = {"ZEL", "ABC", "QRS", "MNO", "XYZ", "DEF"};
    pv::gfx::ImageCanvas page(3 * 164 + 4, 2 * 132 + 4, 0xC0C0C0);
    for (int i = 0; i < 6; ++i) {
        scope.data.bars = 200 + 60 * i;
        CThumbChart one;
        one.m_timeFrame = 0;
        one.m_bars = i % 2 ? 130 : 60;
        one.LoadSymbol(symbols[i]);
        const int x = 4 + (i % 3) * 164, y = 4 + (i / 3) * 132;
        one.Draw(page, {x, y, x + 160, y + 128});
    }
    pv::gfx::WritePng(page.GetBitmap(), PictureDir() + "/thumbnail-charts.png");
}
