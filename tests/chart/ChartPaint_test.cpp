// The draw pipeline and the painters on small charts: the SVG elements each
// painter writes, pixels where SVG does not show the drawing, headings,
// signals and earnings annotations, and values that are not finite.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "platform/gfx/ImageCanvas.h"
#include "series/ChartMacro.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <regex>
#include <string>

using namespace pv::gfx;
using chart_test::MakeChart;

namespace {

using chart_test::Count;

class ChartPaintTest : public ::testing::Test {
protected:
    chart_test::ChartScope scope;
};

TEST_F(ChartPaintTest, HeadingRangeTexts) {
    CKestroChart chart;
    chart.m_symbol = "ZEL";
    CChartLayout l;
    struct Case {
        int tf, bars;
        const char* heading;
    };
    for (const Case& c : {Case{0, 130, "ZEL Daily - 6 Months"}, Case{0, 390, "ZEL Daily - 1.5 Years"},
                          Case{0, 520, "ZEL Daily - 2 Years"}, Case{0, 50, "ZEL Daily - 50 Days"},
                          Case{0, 1300, "ZEL Daily - 5 Years"}, Case{0, 550, "ZEL Daily - 2 Years"},
                          Case{1, 52, "ZEL Weekly - 1 Year "}, Case{1, 78, "ZEL Weekly - 1.5 Years"},
                          Case{1, 30, "ZEL Weekly - 30 Weeks"}, Case{2, 60, "ZEL Monthly - 5 Years"},
                          Case{2, 6, "ZEL Monthly - 6 Months"}, Case{3, 390, "ZEL 1 Min - 1 Day"},
                          Case{3, 120, "ZEL 1 Min - 2 Hrs"}, Case{3, 45, "ZEL 1 Min - 45 Min"},
                          Case{4, 156, "ZEL 5 Min - 2 Days"}, Case{4, 30, "ZEL 5 Min - 2.5 Hrs"},
                          Case{5, 26, "ZEL 15 Min - 1 Day"}, Case{5, 8, "ZEL 15 Min - 2 Hrs"},
                          Case{5, 6, "ZEL 15 Min - 1.5 Hrs"}, Case{6, 14, "ZEL Hourly - 2 Days"},
                          Case{6, 1, "ZEL Hourly - 1 Hr"}, Case{6, 10, "ZEL Hourly - 1.4 Days"}}) {
        l.m_timeFrame = c.tf;
        l.m_firstBar = 100;
        l.m_lastBar = 100 + c.bars - 1;
        EXPECT_EQ(chart.DrawTitle(nullptr, l), c.heading) << c.tf << " " << c.bars;
    }
    // point and figure headings
    CMacroSpec pnf;
    pnf.m_pnf = 1;
    pnf.m_pnfDefault = 0;
    pnf.m_variableBox = 0;
    pnf.m_boxSize = 0.5f;
    pnf.m_reversal = 3;
    l.m_timeFrame = 0;
    EXPECT_EQ(chart.DrawTitle(&pnf, l), "ZEL Daily - 0.500 Box, 3 Box Reversal");
    pnf.m_pnfDefault = 1;
    EXPECT_EQ(chart.DrawTitle(&pnf, l), "ZEL Daily - Var Box, 3 Box Reversal");
}

// Paints view `view` of the default macro into an image and as SVG.
struct Painted {
    std::string svg;
    int result = 0;
    std::unique_ptr<ImageCanvas> dc;
};
Painted Paint(CKestroChart& chart, int tf, int view, int first, int last, int width = 800, int height = 500) {
    Painted p;
    p.dc = std::make_unique<ImageCanvas>(width, height);
    CChartLayout l;
    chart_test::SetUpLayout(l, *p.dc, tf, first, last, width, height);
    l.m_viewIndex = view;
    CSvgSink sink;
    chart.m_svg = &sink;
    p.result = chart.Draw(*p.dc, l);
    chart.m_svg = nullptr;
    p.svg = sink.Text();
    return p;
}

TEST_F(ChartPaintTest, DefaultDailyViewPaintsPanesAxesAndScale) {
    auto chart = MakeChart(600, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    ASSERT_GT(g_chartMacro.GetViewCount(0), 0);
    for (int v = 0; v < g_chartMacro.GetViewCount(0); ++v) {
        SCOPED_TRACE(v);
        if (g_chartMacro.GetView(0, v)->IsPointFigure()) continue;
        Painted p = Paint(*chart, 0, v, n - 130, n - 1);
        EXPECT_NE(p.svg.find("<rect x=\"0\" y=\"0\" width=\"800\" height=\"500\""), std::string::npos);
        EXPECT_NE(p.svg.find("TEST Daily - 6 Months"), std::string::npos);
        EXPECT_GT(Count(p.svg, "<tspan"), 2);           // price labels
        EXPECT_NE(p.svg.find("id=\"vgrid\""), std::string::npos);
        EXPECT_EQ(Count(p.svg, "<g"), Count(p.svg, "</g>"));
    }
}

TEST_F(ChartPaintTest, BarWidthRegimesOfOhlcBarsAndCandles) {
    auto chart = MakeChart(600, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    // 40 bars in 800 pixels: wide bars (bodies); all 1300: thin lines
    Painted wide = Paint(*chart, 0, 0, n - 40, n - 1);
    EXPECT_GE(Count(wide.svg, "\t\t<rect x="), 40);
    Painted thin = Paint(*chart, 0, 0, 0, n - 1);
    EXPECT_NE(thin.svg.find("<g fill=\"none\" stroke=\"yellow\" stroke-width=\"1\">"), std::string::npos);
    g_chartSettings.candleStick = 1;
    CChartLayout l;
    ImageCanvas dc(800, 500);
    chart_test::SetUpLayout(l, dc, 0, n - 40, n - 1, 800, 500);
    l.m_candlesticks = 1;
    CSvgSink sink;
    chart->m_svg = &sink;
    chart->Draw(dc, l);
    chart->m_svg = nullptr;
    // one wick a bar, then a body (rect or a flat line)
    EXPECT_GE(Count(sink.Text(), "<line x1="), 40);
    EXPECT_NE(sink.Text().find("<g fill=\"white\" stroke=\"yellow\" stroke-width=\"1\" >"), std::string::npos);
}

TEST_F(ChartPaintTest, HashLineHistogramAndDepartureElements) {
    auto chart = MakeChart(300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    ImageCanvas dc(400, 300);
    CChartLayout l;
    chart_test::SetUpLayout(l, dc, 0, n - 30, n - 1, 400, 300);
    l.m_paneTop = 50;
    l.m_paneBottom = 250;
    l.m_scaleMin = -10;
    l.m_scaleMax = 10;
    CSvgSink sink;
    chart->m_svg = &sink;
    chart->DrawHashLine(dc, 0, 0x0000FF, 0, 9, l);
    EXPECT_NE(sink.Text().find("style=\"fill:none;stroke:red;stroke-width:5\"/>"), std::string::npos);
    // the hash line is drawn 5 pixels wide
    const int y = l.PriceToY(0);
    EXPECT_EQ(dc.GetPixel(l.m_plotLeft + 10, y - 2), RGB(255, 0, 0));
    EXPECT_EQ(dc.GetPixel(l.m_plotLeft + 10, y + 2), RGB(255, 0, 0));
    sink.Clear();
    // a series above and below 0: a Departure closes areas at the crossings
    float* s = chart->m_data.GetSeries(0, SLOT_VOLUME_AVERAGE);
    ASSERT_NE(s, nullptr);
    for (int i = 0; i < n; ++i) s[i] = i % 10 < 5 ? 5.0f : -5.0f;
    chart->DrawDeparture(dc, SLOT_VOLUME_AVERAGE, 0x00FF00, 0x0000FF, kNoBorder, 0, l, 0);
    EXPECT_GE(Count(sink.Text(), "<polygon fill=\"rgb(0,255,0)\""), 2);
    EXPECT_GE(Count(sink.Text(), "<polygon fill=\"red\""), 2);
    sink.Clear();
    chart->DrawHistogram(dc, SLOT_VOLUME_AVERAGE, 0x00FF00, 0x0000FF, kNoBorder, 0, l, 0);
    EXPECT_EQ(Count(sink.Text(), "<rect x="), 30);
    EXPECT_EQ(Count(sink.Text(), "style=\"fill:red\""), 15);
    chart->m_svg = nullptr;
}

TEST_F(ChartPaintTest, NotFiniteValuesPaintWithoutFault) {
    auto chart = MakeChart(300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    float* close = chart->m_data.GetSeries(0, SLOT_CLOSE);
    float* high = chart->m_data.GetSeries(0, SLOT_HIGH);
    close[n - 3] = std::numeric_limits<float>::quiet_NaN();
    high[n - 5] = std::numeric_limits<float>::infinity();
    close[n - 7] = -std::numeric_limits<float>::infinity();
    for (int v = 0; v < g_chartMacro.GetViewCount(0); ++v) {
        Painted p = Paint(*chart, 0, v, n - 60, n - 1);
        EXPECT_EQ(p.svg.find("nan"), std::string::npos);
        EXPECT_EQ(p.svg.find("inf"), std::string::npos);
    }
    // the price range comes from the finite values
    float hi = 0, lo = 0;
    ASSERT_TRUE(chart->GetRangeHighLow(0, SLOT_HIGH, n - 60, n - 1, &hi, &lo));
    EXPECT_LT(hi, 100.0f);
}

TEST_F(ChartPaintTest, HeadingTextIsEscapedInSvg) {
    auto chart = MakeChart(300, 20240315);
    chart->m_symbol = "A&B<C>";
    const int n = chart->GetBarCount(TF_DAILY);
    Painted p = Paint(*chart, 0, 0, n - 60, n - 1);
    EXPECT_NE(p.svg.find("A&amp;B&lt;C&gt; Daily"), std::string::npos);
    EXPECT_EQ(p.svg.find("A&B"), std::string::npos);
    EXPECT_EQ(JsEscape("it's \"x\"\n</script>"), "it\\'s \\\"x\\\"\\n\\x3C/script\\x3E");
    EXPECT_EQ(XmlEscape(JsEscape("a'b&")), "a\\&apos;b\\x26");
}

// The sink formats the painters' elements itself where it can: every form
// reads as the C library's printf would write it.
#define EXPECT_SINK_AS_PRINTF(...)                                                                                     \
    do {                                                                                                               \
        CSvgSink sink;                                                                                                 \
        sink.Printf(__VA_ARGS__);                                                                                      \
        char want[1024];                                                                                               \
        std::snprintf(want, sizeof want, __VA_ARGS__);                                                                 \
        EXPECT_EQ(sink.Text(), want);                                                                                  \
    } while (0)

TEST(SvgSink, WritesWhatPrintfWrites) {
    EXPECT_SINK_AS_PRINTF("%d,%d ", 0, -1);
    EXPECT_SINK_AS_PRINTF("%d,%d ", std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    EXPECT_SINK_AS_PRINTF("\t\t<line x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" style=\"stroke:%s\" />\n", 12, 340, 12, 5,
                          "#FF00FF");
    EXPECT_SINK_AS_PRINTF("<stop offset=\"100%%\" style=\"%s%s\" />", "", "x");
    EXPECT_SINK_AS_PRINTF("%s", std::string(700, 'a').c_str());
    EXPECT_SINK_AS_PRINTF("no conversion");
    // forms the quick path leaves to the library
    EXPECT_SINK_AS_PRINTF("%5d|%-4d|%02X|%.3f|%ld", 42, -7, 10, 2.5, 1234567890123L);
    EXPECT_SINK_AS_PRINTF("%d %s %x", 1, "b", 255u);
    EXPECT_SINK_AS_PRINTF("%d%s", 1, std::string(900, 'z').c_str());
}

} // namespace

namespace {

// The pixels of column x from y0 to y1 (inclusive) that differ between two
// pictures of the same size.
int ColumnDifferences(ImageCanvas& a, ImageCanvas& b, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y <= y1; ++y) n += a.GetPixel(x, y) != b.GetPixel(x, y);
    return n;
}

} // namespace

// The open tick of a wide bar thickens with the height of the device the
// picture is for: one line up to 1023 pixels, two up to 2000, and a 600 dpi
// printed page's height / 512 lines beyond that. The picture is the same
// size each time; only the device (the screen, or the printer's page) differs.
TEST_F(ChartPaintTest, BarTicksFollowTheDevicesResolution) {
    auto chart = MakeChart(300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    auto paint = [&](int deviceWidth, int deviceHeight, CChartLayout& l) {
        auto dc = std::make_unique<ImageCanvas>(800, 500);
        dc->SetDeviceSize(deviceWidth, deviceHeight);
        chart_test::SetUpLayout(l, *dc, 0, n - 40, n - 1, 800, 500);
        chart->Draw(*dc, l);
        return dc;
    };
    CChartLayout l;
    const auto screen = paint(1024, 768, l);
    ASSERT_GT(l.m_barWidth, 14);
    const int bar = n - 20;
    const int x = l.BarToX(bar), iw = static_cast<int>(l.m_barWidth);
    int yo = 0;
    ASSERT_TRUE(l.ValueToYInPane(chart->GetSeries(0, 1)[bar], l.m_pricePane, &yo));
    // inside both forms of the open tick, left of the bar's body
    const int column = x - iw / 3;
    struct Case {
        int width, height, extraLines;
    };
    for (const Case& c : {Case{1280, 1024, 1}, Case{1920, 2000, 1}, Case{5100, 6600, 11}, Case{4960, 7016, 12}}) {
        CChartLayout other;
        const auto dc = paint(c.width, c.height, other);
        EXPECT_EQ(ColumnDifferences(*screen, *dc, column, yo - 20, yo + 20), c.extraLines) << c.height;
    }
}

// The security's currency name is written above the price labels, centred
// between the plot's right edge (plus a blank) and the labels' right end, one
// line high; that rectangle is what the view's hover tips test against. A
// name wider than the labels keeps the rectangle.
TEST_F(ChartPaintTest, CurrencyNameAboveThePriceLabels) {
    auto chart = MakeChart(300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    chart->m_record->m_currencyName.clear();
    Painted plain = Paint(*chart, 0, 0, n - 130, n - 1);
    // the labels' right end, as the SVG anchors them
    const std::size_t at = plain.svg.find("<tspan x=\"");
    ASSERT_NE(at, std::string::npos);
    const int labelsRight = std::atoi(plain.svg.c_str() + at + 10);
    for (const char* name : {"USD", "Canadian Dollars"}) {
        SCOPED_TRACE(name);
        chart->m_record->m_currencyName = name;
        ImageCanvas dc(800, 500);
        CChartLayout l;
        chart_test::SetUpLayout(l, dc, 0, n - 130, n - 1, 800, 500);
        chart->Draw(dc, l);
        const Rect r = l.m_currencyRect;
        EXPECT_EQ(r.right, labelsRight);
        EXPECT_GT(r.left, l.m_plotRight);
        EXPECT_LT(r.left, l.m_plotRight + 10);  // one blank
        EXPECT_EQ(r.top, l.m_chartTop);
        EXPECT_GT(r.Height(), 6);
        EXPECT_LT(r.Height(), 30);
        // The name's ink lies in the rectangle, centred in it (the SVG form
        // leaves the name out).
        int left = 800, right = -1, outside = 0;
        for (int y = l.m_chartTop; y < l.m_chartTop + 40; ++y)
            for (int x = l.m_plotRight + 1; x < 800; ++x) {
                if (dc.GetPixel(x, y) == plain.dc->GetPixel(x, y)) continue;
                if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) {
                    ++outside;
                } else {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        EXPECT_EQ(outside, 0);
        ASSERT_GE(right, left);
        if (std::string(name) == "USD") {
            EXPECT_NEAR(left - r.left, r.right - 1 - right, 3);
        }
    }
}
