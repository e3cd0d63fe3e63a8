// Chart layout: value and bar mapping, the price scale steps, fonts and panes.
#include "chart/ChartLayout.h"

#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "platform/gfx/ImageCanvas.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pv::gfx;

namespace {

// Pins down the arithmetic that turns prices and bar numbers into pixels and back. The free
// mapping functions are checked on plain numbers without a fixture; the later tests mostly fill
// CChartLayout's fields by hand, run a calculation and read the results from the same object.
// Order matters there: the plot edges and bar range are set before CalcBarWidth, the pane rows and
// font height before CalcPriceScale. Rows grow downwards, so a higher price gives a smaller y.
TEST(ChartScaleFunctions, LinearAndLogMappingTables) {
    struct Case {
        double v, lo, hi;
        int top, bottom, linear, log;
    };
    // pane rows 0..100: the top is the high end
    for (const Case& c : {Case{10, 10, 110, 0, 100, 100, 100}, Case{110, 10, 110, 0, 100, 0, 0},
                          Case{60, 10, 110, 0, 100, 50, 25}, Case{100, 10, 1000, 0, 100, 91, 50}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(ValueToPixel(c.v, c.lo, c.hi, c.top, c.bottom), c.linear);
        // The value 100 in 10..1000 lies 90/990 of the way up a linear pane, about 9 rows above
        // the bottom, but half way up in decades, hence rows 91 and 50.
        EXPECT_EQ(ValueToPixelLog(c.v, c.lo, c.hi, c.top, c.bottom), c.log);
        // A whole row cannot give back the exact value, so the tolerance is what one of the 100
        // rows is worth, 9.9 for the range 10..1000.
        EXPECT_NEAR(PixelToValue(c.linear, c.lo, c.hi, c.top, c.bottom), c.v, (c.hi - c.lo) / 100);
    }
    EXPECT_NEAR(ChartLog10(1000.0), 3.0, 1e-12);
    EXPECT_DOUBLE_EQ(InterpolatePrice(5, 0, 10, 10, 20), 15);
    EXPECT_DOUBLE_EQ(InterpolatePrice(5, 0, 10, 20, 10), 15);
    // Half way on a log scale is the geometric mean, sqrt(10 * 1000) = 100, where a straight line
    // would give 505.
    EXPECT_NEAR(InterpolatePriceLog(5, 0, 10, 10, 1000), 100, 1e-9);
}

TEST(ChartScaleFunctions, NanAndInfinityNeverReachPixels) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(ValueToPixel(nan, 0, 10, 0, 100), 100);
    EXPECT_EQ(ValueToPixel(inf, 0, 10, 0, 100), 100 - 1000000);
    EXPECT_EQ(ValueToPixel(5, 5, 5, 0, 100), 100);     // empty range
    EXPECT_EQ(ValueToPixelLog(-1, 1, 10, 0, 100), 100);  // no log of a negative value
    // Converting NaN or an out-of-range double to int is undefined in C++, so NaN must become 0
    // and large values stop at a million either way. Fractions drop towards zero: -2.9 gives -2,
    // not -3.
    const std::pair<double, int> truncs[] = {
        {nan, 0},         {-inf, -1000000},     {inf, 1000000}, {1e6, 1000000}, {1e6 + 0.5, 1000000},
        {-1e6, -1000000}, {-1e6 - 1, -1000000}, {2.9, 2},       {-2.9, -2}};
    for (const auto& [v, want] : truncs)
        EXPECT_EQ(PixelTrunc(v), want) << v;
}

class ChartLayoutTest : public ::testing::Test {
protected:
    chart_test::ChartScope scope;
};

TEST_F(ChartLayoutTest, BarWidthAndBarToPixelAtTheEdges) {
    CChartLayout l;
    l.m_plotLeft = 50;
    l.m_plotRight = 551;
    l.m_firstBar = 0;
    l.m_lastBar = 499;
    l.CalcBarWidth();
    // One pixel column stays out of the division: (551 - 50 - 1) / 500 bars is exactly 1.
    EXPECT_DOUBLE_EQ(l.m_barWidth, 1.0);
    EXPECT_EQ(l.BarToX(0), 51);
    EXPECT_EQ(l.BarToLeftX(0), 50);
    EXPECT_EQ(l.BarToX(499), 550);
    EXPECT_EQ(l.XToBar(50), 0);
    EXPECT_EQ(l.XToBar(60), 10);
    // wide bars: 10 pixels a bar
    l.m_lastBar = 49;
    l.CalcBarWidth();
    EXPECT_DOUBLE_EQ(l.m_barWidth, 10.0);
    EXPECT_EQ(l.BarToX(3), 50 + 35);
    EXPECT_EQ(l.XToBarUp(86), 4);    // a hair right of bar 3's centre
    EXPECT_EQ(l.XToBarDown(86), 3);
    EXPECT_EQ(l.XToBarDown(94), 3);
    EXPECT_EQ(l.XToBarDown(95), 4);  // nearly a whole bar further
    EXPECT_EQ(l.BarToSlot(49, 50), 49);
    // no bars: no width, no division by zero
    l.m_firstBar = 10;
    // The bar count is now 8 - 10 + 1 = -1; XToBar must then answer with the first bar.
    l.m_lastBar = 8;
    l.CalcBarWidth();
    EXPECT_EQ(l.m_barWidth, 0);
    EXPECT_EQ(l.XToBar(100), 10);
}

TEST_F(ChartLayoutTest, AxisFontFollowsTheChartHeight) {
    ImageCanvas dc(800, 600);
    dc.SetResolution(96, 96);
    for (auto [height, font] : {std::pair{312, 12}, {364, 13}, {260, 12}}) {
        CChartLayout l;
        l.CreateFonts(dc, 800, height, height, 0, 0);
        EXPECT_EQ(l.m_axisFont.height, font) << height;
        EXPECT_GT(l.m_fontHeight, 0);
        EXPECT_EQ(l.m_plotTop, l.m_fontHeight + (l.m_fontHeight + 1) / 2);
        EXPECT_EQ(l.m_plotBottom, height - 2 * l.m_fontHeight);
        EXPECT_LT(l.m_plotRight, 800);
    }
    // very tall charts: the character height stops at 13 points
    CChartLayout l;
    l.CreateFonts(dc, 800, 2000, 2000, 0, 0);
    // A negative height asks for character height rather than cell height; 13 points at 96 dpi are
    // 17.33 pixels, so -17.
    EXPECT_EQ(l.m_axisFont.height, -MulDiv(13, 96, 72));
}

TEST_F(ChartLayoutTest, PriceScaleStepsAndTheSemiLogFloor) {
    CKestroChart chart;
    CChartLayout l;
    l.m_fontHeight = 13;
    l.m_paneTop = 0;
    l.m_paneBottom = 400;
    struct Case {
        double min, max;
        int semi, price, bottom;
        double lo, step;
    };
    // A linear scale may start at 0, but a logarithm has no zero: 15..3000 with step 100 starts at
    // 0 when linear and at 9 on a semi-log price pane. A pane that is not a price pane keeps 0
    // even with the semi-log flag set.
    for (const Case& c : {Case{10.3, 29.7, 0, 1, 400, 10, 1}, Case{0.3, 2.0, 1, 1, 30, 0.25, 1},
                          Case{15, 3000, 1, 1, 400, 9, 100}, Case{15, 3000, 0, 1, 400, 0, 100},
                          Case{0.3, 2.0, 1, 0, 30, 0, 1}, Case{0.3, 2.0, 1, 1, 400, 0.2, 0.1}}) {
        SCOPED_TRACE(c.min);
        l.m_paneBottom = c.bottom;
        chart.m_paneMin = c.min;
        chart.m_paneMax = c.max;
        l.m_semiLog = c.semi;
        l.m_pricePane = c.price;
        ASSERT_TRUE(l.CalcPriceScale(chart));
        EXPECT_NEAR(l.m_scaleMin, c.lo, 1e-9);
        EXPECT_NEAR(l.m_labelStep, c.step, 1e-9);
        EXPECT_LE(l.m_labelCount, c.bottom / 13 + 1);
        EXPECT_GE(l.m_scaleMax, c.max);
        EXPECT_TRUE(l.CalcPixelsPerUnit());
    }
    // a pane too small for one label, an empty range and NaN fail
    l.m_paneBottom = 10;
    EXPECT_FALSE(l.CalcPriceScale(chart));
    l.m_paneBottom = 400;
    chart.m_paneMin = chart.m_paneMax = 5;
    EXPECT_FALSE(l.CalcPriceScale(chart));
    chart.m_paneMax = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(l.CalcPriceScale(chart));
}

TEST_F(ChartLayoutTest, PaneRecordsAndInvertedTopPane) {
    CChartLayout l;
    l.m_plotTop = 20;
    l.m_plotBottom = 220;
    l.SetPaneCount(2);
    l.m_paneTop = 20;
    l.m_paneBottom = 120;
    l.m_scaleMin = 0;
    l.m_scaleMax = 100;
    // Stores the live pane rows and value range as record 0, so SetPaneCount has to come first;
    // with two panes, index 2 is out of range.
    l.SavePaneScale(0);
    int y = 0;
    ASSERT_TRUE(l.ValueToYInPane(75, 0, &y));
    EXPECT_EQ(y, 45);
    double v = 0;
    ASSERT_TRUE(l.YToValueInPane(45, 0, &v));
    EXPECT_NEAR(v, 75, 1);
    EXPECT_FALSE(l.ValueToYInPane(1, 2, &y));
    EXPECT_EQ(l.PriceToY(75), 45);
    g_chartSettings.inverted = 1;
    // Mirroring swaps distances from the two pane edges: 20 + 120 - 45 = 95.
    EXPECT_EQ(l.PriceToY(75), 20 + 120 - 45);
    l.m_paneTop = 120;
    l.m_paneBottom = 220;
    EXPECT_EQ(l.PriceToY(75), 145);  // only the pane at the plot top is mirrored
}

} // namespace
