// Point and figure views: the grid layout and its mapping between prices,
// dates and pixels, the painter's SVG elements and pixels on hand-made
// column records, and a whole paint of the default macro's point and figure
// view with its objectives.
#include "shell/KestroConfig.h"
#include "chart/ChartPnF.h"
#include "chart/ChartSettings.h"
#include "chart/ChartSettingsFill.h"
#include "chart/KestroChart.h"
#include "platform/gfx/ColorName.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"
#include "series/PnFScale.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <regex>

using namespace pv::gfx;

namespace {

using chart_test::Count;

int YmdOf(int serial) {
    CKestroDay d;
    d.SetSerial(static_cast<unsigned short>(serial));
    return d.GetYmd();
}

// A record of columns ending at `boxes` (record 0 the anchor), one column a
// week from Monday 2 January 2023.
PNF_CHART Record(const std::vector<int>& boxes, float boxSize = 0.0f, int boxStep = 20, int daysApart = 5) {
    PNF_CHART r;
    r.boxSize = boxSize;
    r.boxStep = boxStep;
    CKestroDay day(20230102);
    for (int b : boxes) {
        r.columns.push_back({static_cast<int16_t>(b), day.m_serial, 0});
        day.AddTradingDays(daysApart);
    }
    r.columnCount = static_cast<int32_t>(r.columns.size());
    return r;
}

// An uptrend in a zigzag: X columns of 13 boxes (the first 9), O columns of 7.
std::vector<int> Uptrend(int columns, int start = 60) {
    std::vector<int> b{start};
    for (int k = 1; k < columns; ++k) b.push_back(k % 2 ? start + 3 * k + 6 : start + 3 * k - 4);
    return b;
}
// Its mirror: X tops and O bottoms falling 6 boxes a column pair.
std::vector<int> Downtrend(int columns, int start = 200) {
    std::vector<int> b{start};
    for (int k = 1; k < columns; ++k) b.push_back(k % 2 ? start - 3 * k + 4 : start - 3 * k - 6);
    return b;
}

class ChartPnFTest : public ::testing::Test {
protected:
    chart_test::ChartScope scope;
    ImageCanvas dc{900, 700};
    CKestroChart chart;
    CSvgSink sink;

    void Lay(CChartLayout& l, const PNF_CHART& r, int width = 800, int height = 500) {
        l.m_timeFrame = TF_DAILY;
        l.CreateFonts(dc, width, height, height, 0, 0);
        l.LayoutPnF(dc, nullptr, &r, width, height);
    }
    std::string Paint(const PNF_CHART& r, CChartLayout& l) {
        sink.Clear();
        chart.m_svg = &sink;
        chart.DrawPnF(dc, &r, l);
        chart.m_svg = nullptr;
        return sink.Text();
    }
};

TEST_F(ChartPnFTest, BoxPricesOfTheVariableAndFixedScales) {
    struct Case {
        int box;
        float size;
        int step;
        float price;
    } cases[] = {{20, 0, 20, 5.0f},   {21, 0, 20, 5.5f},     {50, 0, 20, 20.0f},  {51, 0, 20, 21.0f},
                 {130, 0, 20, 100.0f}, {131, 0, 20, 102.0f}, {580, 0, 20, 1000.0f}, {581, 0, 20, 1020.0f},
                 {600, 0, 20, 1400.0f}, {581, 0, 50, 1050.0f}, {600, 0, 50, 2000.0f}, {21, 0.5f, 20, 10.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        const PNF_CHART r = Record({c.box}, c.size, c.step);
        // the painter's labels, the layout's mapping and the builder's box
        // numbers share one scale, the record's own box step above 1000
        EXPECT_FLOAT_EQ(GetPnFBoxPrice(c.box, r), c.price);
        CChartLayout l;
        Lay(l, r);
        EXPECT_FLOAT_EQ(static_cast<float>(l.PnFBoxToPrice(c.box)), c.price);
        EXPECT_EQ(PnFPriceToBox(c.price, 1, c.size, c.step), c.box);
    }
    EXPECT_EQ(PnFGridLabel(12.0), " 12");
    EXPECT_EQ(PnFGridLabel(12.5), " 12.5");
    EXPECT_EQ(PnFGridLabel(0.25), " 0.25");
    EXPECT_EQ(PnFGridLabel(1020.0), " 1020");
}

TEST_F(ChartPnFTest, BuilderKeepsTheStoredBoxStepInTheRecord) {
    std::vector<float> high(40), low(40);
    for (int i = 0; i < 40; ++i) {
        const float p = 1500.0f + 400.0f * static_cast<float>((i / 5) % 2 ? 5 - i % 5 : i % 5);
        high[static_cast<size_t>(i)] = p + 10;
        low[static_cast<size_t>(i)] = p - 10;
    }
    PnFFrame f;
    f.count = 40;
    f.high = high.data();
    f.low = low.data();
    f.boxStep = 50;
    CMacroSpec view;
    view.m_pnf = 1;
    PNF_CHART r;
    BuildPnFChart(f, r, view);
    ASSERT_GE(r.columnCount, 3);
    EXPECT_EQ(r.boxStep, 50);
    // the top of the first X column: the highest high (3510) rounded down to a 50 box
    EXPECT_FLOAT_EQ(GetPnFBoxPrice(r.columns[1].box, r), 3500.0f);
}

TEST_F(ChartPnFTest, LayoutFitsTheGridAndCentresTheLastColumn) {
    const PNF_CHART r = Record(Uptrend(41));
    CChartLayout l;
    Lay(l, r);
    const Size label = dc.GetTextExtent(" 0000.000 ");
    EXPECT_EQ(l.m_cellSize, l.m_boxPixels + 1);
    EXPECT_EQ(l.m_lastColumn, 39);
    EXPECT_EQ(l.m_firstColumn, 0);  // all 40 drawn columns fit
    EXPECT_EQ(l.m_gridRect.right - l.m_gridRect.left + 1, 40 * l.m_cellSize);
    const int rows = l.m_topBox - l.m_bottomBox + 1;
    EXPECT_EQ(rows % 5, 0);
    EXPECT_EQ(l.m_gridRect.bottom - l.m_gridRect.top, rows * l.m_cellSize + 1);
    EXPECT_LE(l.m_gridRect.right + label.cx, 800);
    EXPECT_GE(l.m_gridRect.top, 3 * label.cy);
    EXPECT_LE(l.m_gridRect.bottom, 500 - label.cy);
    // the range holds every column with room above and below
    const int lastBox = r.columns.back().box;
    EXPECT_GE(l.m_topBox, lastBox);
    EXPECT_LE(l.m_bottomBox, r.columns[1].box);
    EXPECT_LE(l.m_pnfFont.height, 5 * l.m_cellSize + 2);

    // the mapping: box rows and back, in view
    for (int b = l.m_bottomBox; b <= l.m_topBox; ++b) {
        const double price = l.PnFBoxToPrice(b);
        const int y = l.PnFPriceToY(price);
        EXPECT_EQ(y, (l.m_topBox - b) * l.m_cellSize + l.m_gridRect.top + 1);
        EXPECT_DOUBLE_EQ(l.PnFYToPrice(y), price) << b;
    }
}

TEST_F(ChartPnFTest, LayoutOfOneColumnManyColumnsRequestedAndExtraColumns) {
    {   // one column: a 4-pixel cell from the width, nothing to draw
        const PNF_CHART r = Record({60});
        CChartLayout l;
        Lay(l, r);
        EXPECT_EQ(l.m_cellSize, 4);
        EXPECT_LT(l.m_lastColumn, l.m_firstColumn);
        EXPECT_EQ(Paint(r, l).find("<ellipse"), std::string::npos);
    }
    {   // more columns than pixels: one-pixel cells, every column a line
        std::vector<int> zigzag{60};
        for (int k = 1; k < 900; ++k) zigzag.push_back(k % 2 ? 70 : 60);
        const PNF_CHART r = Record(zigzag);
        CChartLayout l;
        g_chartSettings.pfFitVert = 0;
        Lay(l, r, 400, 300);
        EXPECT_EQ(l.m_cellSize, 1);
        EXPECT_EQ(l.m_boxPixels, 1);
        const std::string svg = Paint(r, l);
        EXPECT_EQ(svg.find("<ellipse"), std::string::npos);
        const int drawn = l.m_lastColumn - l.m_firstColumn + 1;
        const std::regex vertical("<line x1=\"(\\d+)\" y1=\"\\d+\" x2=\"\\1\" y2=");
        EXPECT_EQ(std::distance(std::sregex_iterator(svg.begin(), svg.end(), vertical), std::sregex_iterator()),
                  drawn);
        g_chartSettings.pfFitVert = 1;
    }
    {   // requested columns and the extra (blank) columns at the right
        const PNF_CHART r = Record(Uptrend(41));
        CChartLayout l;
        l.m_requestedColumns = 10;
        Lay(l, r);
        EXPECT_EQ(l.m_firstColumn, 30);
        EXPECT_EQ(l.m_lastColumn, 39);
        CChartLayout e;
        e.m_requestedColumns = 10;
        e.m_extraColumns = 1;
        e.m_extraColumnCount = 5;
        Lay(e, r);
        EXPECT_EQ(e.m_firstColumn, 30);  // the same columns, five blank ones after them
        EXPECT_EQ(e.m_gridRect.right - e.m_gridRect.left + 1, 15 * e.m_cellSize);
    }
}

TEST_F(ChartPnFTest, FitToHeightDecidesTheRangeByTheLast150ColumnsThenWidens) {
    // 300 columns: the early 150 far below the later ones
    std::vector<int> b = Uptrend(150, 40);
    for (int k = 150; k < 300; ++k) b.push_back(k % 2 ? 400 + (k % 4) * 2 + 5 : 400 + (k % 4) * 2 - 4);
    const PNF_CHART r = Record(b);
    CChartLayout l;
    Lay(l, r, 1200, 700);
    // boxes sized from the height (more than 200 columns)
    const int uh = 700 - 4 * dc.GetTextExtent(" 0000.000 ").cy;
    EXPECT_GE(l.m_cellSize * (l.m_topBox - l.m_bottomBox + 1), uh / 2);
    EXPECT_LE(l.m_bottomBox, 396);
    EXPECT_GE(l.m_topBox, 413);
    // the widened range stops short of the first columns
    EXPECT_GT(l.m_bottomBox, 40);
    g_chartSettings.pfFitVert = 0;
    CChartLayout all;
    Lay(all, r, 1200, 700);
    EXPECT_LT(all.m_cellSize, 3);
    g_chartSettings.pfFitVert = 1;
}

TEST_F(ChartPnFTest, DatesToColumnsAndBack) {
    const PNF_CHART r = Record(Uptrend(21));
    CChartLayout l;
    Lay(l, r);
    const int S = l.m_cellSize, gl = l.m_gridRect.left;
    CKestroDay first(20230102), day3(20230102), mid(20230102), after;
    day3.AddTradingDays(15);
    mid.AddTradingDays(12);
    after.SetSerial(static_cast<unsigned short>(r.columns.back().day + 1));
    EXPECT_EQ(l.PnFDateToColumn(first), gl + (0 - l.m_firstColumn) * S);
    EXPECT_EQ(l.PnFDateToColumn(day3), gl + (3 - l.m_firstColumn) * S);
    EXPECT_EQ(l.PnFDateToColumn(mid), gl + (3 - l.m_firstColumn) * S);  // the first column on or after it
    EXPECT_EQ(l.PnFDateToColumn(after), 0);
    CKestroDay before(20221230);
    EXPECT_EQ(l.PnFDateToColumn(before), 0);
    EXPECT_EQ(l.PnFXToDate(l.PnFDateToColumn(day3)), day3.GetYmd());
    EXPECT_EQ(l.PnFXToDate(l.PnFDateToColumn(day3) + S - 1), day3.GetYmd());
    // left of the first shown column: earlier columns, then nothing
    CChartLayout part;
    part.m_requestedColumns = 5;
    Lay(part, r);
    ASSERT_EQ(part.m_firstColumn, 15);
    EXPECT_EQ(part.PnFXToDate(part.m_gridRect.left - part.m_cellSize), YmdOf(r.columns[14].day));
    EXPECT_EQ(part.PnFXToDate(part.m_gridRect.left - 16 * part.m_cellSize), 0);
    EXPECT_EQ(part.PnFXToDate(part.m_gridRect.right + 10 * part.m_cellSize), 0);
}

TEST_F(ChartPnFTest, ColumnsGridLabelsAndColours) {
    const PNF_CHART r = Record(Uptrend(21));
    CChartLayout l;
    Lay(l, r, 800, 600);
    ASSERT_LE(l.m_bottomBox, 62);
    ASSERT_GE(l.m_topBox, 123);
    ASSERT_GE(l.m_boxPixels, 2);
    g_chartSettings.pfTrendLines = 0;
    const std::string svg = Paint(r, l);
    // 10 X columns (9 + 9 x 13 boxes) of two lines a box, 10 O columns of 7 circles
    const size_t columns = svg.find("\t<g fill=\"none\" stroke=\"" + ColorName(chart.m_upColor) + "\"");
    ASSERT_NE(columns, std::string::npos);
    const std::string cols = svg.substr(columns, svg.find("\t</g>", columns) - columns);
    EXPECT_EQ(Count(cols, "<line x1="), 2 * 126);
    EXPECT_EQ(Count(cols, "<ellipse"), 70);
    EXPECT_EQ(Count(cols, "style=\"stroke:red\""), 70);
    // a grid line every fifth box down to the grid's bottom edge, labelled above the bottom row
    int lines = 0, labels = 0;
    for (int b = l.m_topBox; b >= l.m_bottomBox - 1; --b)
        if (b % 5 == 0) {
            ++lines;
            labels += b > l.m_bottomBox;
        }
    const std::string grid = svg.substr(0, columns);
    EXPECT_EQ(Count(grid, "<line x1="), lines);
    EXPECT_EQ(Count(grid, "<text fill="), labels);
    EXPECT_NE(grid.find("> 100</text>"), std::string::npos);  // box 130
    EXPECT_NE(grid.find("> 35</text>"), std::string::npos);   // box 65
    EXPECT_EQ(Count(svg, "<g"), Count(svg, "</g>"));

    // pixels: the settings' up colour for X, and black in black and white
    const int x = l.m_gridRect.left, y = l.m_gridRect.top + (l.m_topBox - r.columns[1].box) * l.m_cellSize + 1;
    EXPECT_EQ(dc.GetPixel(x, y), g_chartSettings.upColor);
    ImageCanvas mono(900, 700);
    l.m_color = 0;
    chart.DrawPnF(mono, &r, l);
    EXPECT_EQ(mono.GetPixel(x, y), kBlack);
    // dots on the rows between the lines (on the screen only: no SVG for them)
    const int dotRow = l.m_topBox % 5 == 1 ? 2 : 1;
    const int dotY = l.m_gridRect.top + dotRow * l.m_cellSize;
    ImageCanvas dotted(900, 700);
    l.m_color = 1;
    l.m_pnfDots = 1;
    sink.Clear();
    chart.m_svg = &sink;
    chart.DrawPnF(dotted, &r, l);
    chart.m_svg = nullptr;
    EXPECT_EQ(sink.Text(), svg);
    EXPECT_EQ(dotted.GetPixel(l.m_gridRect.left + 10 * l.m_cellSize, dotY), chart.m_gridColor);
    EXPECT_EQ(dc.GetPixel(l.m_gridRect.left + 10 * l.m_cellSize, dotY), kWhite);
    g_chartSettings.pfTrendLines = 1;
}

TEST_F(ChartPnFTest, ColumnsOutsideTheBoxRangeAreClampedOrLeftOut) {
    const PNF_CHART r = Record(Uptrend(21));
    CChartLayout l;
    Lay(l, r, 800, 600);
    // show boxes 61..90 only: column 19 (X 111..123) lies above, column 4 (X 69..81) is cut at 90
    const int rows = l.m_topBox - l.m_bottomBox + 1;
    l.m_topBox = 90;
    l.m_bottomBox = 91 - rows;
    g_chartSettings.pfTrendLines = 0;
    const std::string svg = Paint(r, l);
    const std::regex element("<(?:line x1|ellipse cx)=\"(\\d+)\" (?:y1|cy)=\"(\\d+)\"");
    int above = 0;
    const int x18 = l.m_gridRect.left + 18 * l.m_cellSize;
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
        const int ex = std::stoi((*it)[1]), ey = std::stoi((*it)[2]);
        EXPECT_GE(ey, l.m_gridRect.top - 1);
        EXPECT_LE(ey, l.m_gridRect.bottom);
        above += ex >= x18 && ex < x18 + l.m_cellSize;
    }
    EXPECT_EQ(above, 0);
    g_chartSettings.pfTrendLines = 1;
}

TEST_F(ChartPnFTest, YearAndWeekdayLabels) {
    // a column every 60 trading days: a new year every four or five columns
    const PNF_CHART r = Record(Uptrend(21), 0.0f, 20, 60);
    CChartLayout l;
    Lay(l, r, 800, 600);
    const std::string svg = Paint(r, l);
    const int x = l.m_gridRect.left;
    EXPECT_NE(svg.find(">24</text>"), std::string::npos);
    EXPECT_NE(svg.find(">26</text>"), std::string::npos);
    EXPECT_EQ(svg.find(">23</text>"), std::string::npos);  // the first column's own year
    // a label that would touch the previous one is skipped
    sink.Clear();
    chart.m_svg = &sink;
    const int right = chart.DrawPnFYearLabel(dc, 0, 7, l, x - 1);
    EXPECT_EQ(right, x + dc.GetTextExtent("07 ").cx);
    EXPECT_NE(sink.Text().find(">07</text>"), std::string::npos);
    EXPECT_NE(sink.Text().find("x=\"" + std::to_string(x) + "\" y=\""), std::string::npos);
    sink.Clear();
    EXPECT_EQ(chart.DrawPnFYearLabel(dc, 1, 8, l, right), right) << "column 1 lies within the label";
    EXPECT_EQ(sink.Text(), "");
    chart.DrawPnFDayLabel(dc, 2, 4, l);
    EXPECT_NE(sink.Text().find(">Th</text>"), std::string::npos);
    chart.m_svg = nullptr;
    // intraday columns are labelled by weekday
    l.m_timeFrame = TF_MIN5;
    const std::string intraday = Paint(Record(Uptrend(21), 0.0f, 20, 1), l);
    EXPECT_NE(intraday.find(">Tu</text>"), std::string::npos);
    EXPECT_EQ(intraday.find(">24</text>"), std::string::npos);
}

TEST_F(ChartPnFTest, TrendlinesAndHighPoles) {
    struct Case {
        const char* name;
        std::vector<int> boxes;
        int all;
        int solid, dashed;  // solid -1: none; dashed -1: more than one
    };
    std::vector<int> pullback = Uptrend(21);
    for (int b : {119, 113, 117}) pullback.push_back(b);
    const Case cases[] = {
        {"uptrend", Uptrend(21), 1, 1, -1},     // bull line; the O lows' falling lines
        {"uptrend, current lines only", Uptrend(21), 0, 1, 0},
        {"downtrend", Downtrend(21), 1, 1, -1}, // bear line; the X highs' rising lines
        {"downtrend, current lines only", Downtrend(21), 0, 1, 0},
        {"pullback, current lines only", pullback, 0, 2, 2},  // one each way
        {"four columns", {60, 70, 63, 72}, 1, 0, 0},
    };
    const std::string trendGroup = "\t<g fill=\"none\" stroke=\"" + ColorName(chart.m_textColor) + "\" stroke-width=\"1\" >\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_chartSettings.allPFLines = c.all;
        const PNF_CHART r = Record(c.boxes);
        CChartLayout l;
        Lay(l, r, 800, 600);
        const std::string svg = Paint(r, l);
        const size_t at = svg.find(trendGroup);
        ASSERT_NE(at, std::string::npos);
        const std::string lines = svg.substr(at, svg.find("\t</g>", at) - at);
        EXPECT_EQ(Count(lines, "<line x1="), c.solid);
        if (c.dashed < 0)
            EXPECT_GT(Count(lines, "stroke-dasharray"), 1);
        else
            EXPECT_EQ(Count(lines, "stroke-dasharray"), c.dashed);
        if (c.boxes.size() < 5) EXPECT_EQ(Count(svg, ">HP</text>"), 0);
    }
    g_chartSettings.allPFLines = 1;

    // the bull line starts one box below the lowest O low, in its column
    const PNF_CHART up = Record(Uptrend(21));
    CChartLayout l;
    Lay(l, up, 800, 600);
    std::string svg = Paint(up, l);
    const int S = l.m_cellSize, C = l.m_boxPixels;
    const int x0 = l.m_gridRect.left + C / 2 + S * (2 - l.m_firstColumn - 1);
    const int y0 = l.m_gridRect.top + (l.m_topBox - up.columns[2].box + 1) * S + C / 2 + 1;
    EXPECT_NE(svg.find("<line x1=\"" + std::to_string(x0) + "\" y1=\"" + std::to_string(y0) + "\""), std::string::npos);
    // "HP" over every O column that rose more than two boxes above the one before, and
    // fell back less than half as far as the next X column rises (needs boxes over 3 pixels)
    ASSERT_GT(C, 3);
    EXPECT_EQ(Count(svg, ">HP</text>"), 8);
    EXPECT_NE(svg.find("text-anchor=\"middle\" >\n\t\t<text x="), std::string::npos);
    g_chartSettings.pfTrendLines = 0;
    svg = Paint(up, l);
    EXPECT_EQ(Count(svg, "stroke-dasharray"), 0);
    EXPECT_EQ(svg.find(trendGroup), std::string::npos);
    g_chartSettings.pfTrendLines = 1;
}

TEST_F(ChartPnFTest, PointAndFigureViewPaintsWithItsObjectives) {
    // a rise in waves: an upward long-term count, no short-term one
    auto c = chart_test::MakeChart(700, 20240315, [](int k) {
        const float base = 10.0f + 0.03f * k + 3.0f * std::sin(k * 0.05f);
        return chart_test::Bar{base, base + 0.3f, base - 0.3f, base, 1000.0f};
    });
    int view = -1;
    for (int v = 0; v < g_chartMacro.GetViewCount(TF_DAILY); ++v)
        if (g_chartMacro.GetView(TF_DAILY, v)->IsPointFigure()) view = v;
    ASSERT_GE(view, 0);
    const CMacroSpec* spec = g_chartMacro.GetView(TF_DAILY, view);
    ASSERT_GE(spec->m_pnfChartIndex, 0);
    const PNF_CHART& r = c->m_data.m_pnfCharts[TF_DAILY][static_cast<size_t>(spec->m_pnfChartIndex)];
    ASSERT_FALSE(r.stValid);
    ASSERT_TRUE(r.ltValid);

    ImageCanvas canvas(900, 600);
    CChartLayout l;
    chart_test::SetUpLayout(l, canvas, TF_DAILY, 0, c->GetBarCount(TF_DAILY) - 1, 900, 600);
    l.m_viewIndex = view;
    sink.Clear();
    c->m_svg = &sink;
    EXPECT_EQ(c->Draw(canvas, l), 0) << "no price pane: no overlay layers";
    c->m_svg = nullptr;
    const std::string svg = sink.Text();

    auto price = [](int valid, float p) {
        char b[32];
        std::snprintf(b, sizeof b, "%0.2f", static_cast<double>(p));
        return valid ? std::string(b) : std::string("N/A");
    };
    const std::string text = "Price Objective(ST,LT): " + price(r.stValid, r.stObjective) + ", " +
                             price(r.ltValid, r.ltObjective) + " " +
                             (r.direction == 1 ? "Last Signal: Sell" : "Last Signal: Buy");
    EXPECT_NE(svg.find(">" + text + "</text>"), std::string::npos) << text;
    EXPECT_NE(svg.find(">TEST Daily - Var Box, 3 Box Reversal - "), std::string::npos);
    EXPECT_GT(Count(svg, "<ellipse"), 10);
    EXPECT_GT(Count(svg, "<line x1="), 20);
    EXPECT_EQ(Count(svg, "<g"), Count(svg, "</g>"));
    EXPECT_NE(text.find("Price Objective(ST,LT): N/A, 35.00 Last Signal: Buy"), std::string::npos);
    EXPECT_EQ(l.m_lastColumn, r.columnCount - 2);
}

TEST(ChartPnFSettings, FilledFromTheSettingsObject) {
    CKestroConfig c;
    c.m_pfTrendLines = 0;
    c.m_allPFLines = 0;
    c.m_pfFitVert = 0;
    c.m_showPFDots = 1;
    c.m_addPFCols = 1;
    c.m_pfExtraCols = 12;
    ChartSettings s;
    FillChartSettings(c, s);
    EXPECT_EQ(s.pfTrendLines, 0);
    EXPECT_EQ(s.allPFLines, 0);
    EXPECT_EQ(s.pfFitVert, 0);
    EXPECT_EQ(s.showPFDots, 1);
    EXPECT_EQ(s.addPFCols, 1);
    EXPECT_EQ(s.pfExtraCols, 12);
}

} // namespace
