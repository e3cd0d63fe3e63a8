// Date axis label choice by the room a bar has, across month and year edges,
// and the signal annotations made from the scans' bar lists.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "platform/gfx/ImageCanvas.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <regex>

using chart_test::MakeChart;

namespace {

// The texts of the axis label group of an SVG paint of the date axis.
std::vector<std::string> AxisLabels(CKestroChart& chart, int tf, int first, int last, int width) {
    pv::gfx::ImageCanvas dc(width, 400);
    CChartLayout l;
    chart_test::SetUpLayout(l, dc, tf, first, last, width, 400);
    CSvgSink sink;
    chart.m_svg = &sink;
    dc.SelectFont(l.m_axisFont);
    chart.DrawDateAxis(dc, l);
    chart.m_svg = nullptr;
    std::vector<std::string> out;
    static const std::regex text("<text x=\"-?\\d+\" y=\"\\d+\">([^<]*)</text>");
    for (std::sregex_iterator it(sink.Text().begin(), sink.Text().end(), text), end; it != end; ++it)
    {
        std::string t = (*it)[1];
        for (size_t p = t.find("&apos;"); p != std::string::npos; p = t.find("&apos;")) t.replace(p, 6, "'");
        out.push_back(t);
    }
    return out;
}

bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

class ChartAxesTest : public ::testing::Test {
protected:
    chart_test::ChartScope scope;
};

TEST_F(ChartAxesTest, DailyLabelsNarrowFromMonthNamesToDecades) {
    // 1300 daily bars ending 2024-03-15: month and year boundaries in view
    auto chart = MakeChart(1300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    // 3 months in 1600 pixels: full month names, years on the second line
    auto wide = AxisLabels(*chart, TF_DAILY, n - 66, n - 1, 1600);
    EXPECT_TRUE(Has(wide, "January")) << ::testing::PrintToString(wide);
    EXPECT_TRUE(Has(wide, "February"));
    EXPECT_TRUE(Has(wide, "'23"));   // the year that ended at the January boundary
    // a year in 600 pixels: three-letter months
    auto mid = AxisLabels(*chart, TF_DAILY, n - 260, n - 1, 600);
    EXPECT_TRUE(Has(mid, "Jun")) << ::testing::PrintToString(mid);
    EXPECT_FALSE(Has(mid, "June"));
    // five years in 500 pixels: quarters or years, never month names
    auto narrow = AxisLabels(*chart, TF_DAILY, 0, n - 1, 500);
    EXPECT_FALSE(Has(narrow, "Jan"));
    bool years = false;
    for (const auto& s : narrow) years |= s.size() == 3 && s[0] == '\'';
    EXPECT_TRUE(years) << ::testing::PrintToString(narrow);
    // the vertical grid: a dashed line where the year changes
    pv::gfx::ImageCanvas dc(1600, 400);
    CChartLayout l;
    chart_test::SetUpLayout(l, dc, TF_DAILY, n - 66, n - 1, 1600, 400);
    CSvgSink sink;
    chart->m_svg = &sink;
    chart->DrawDateAxis(dc, l);
    chart->m_svg = nullptr;
    EXPECT_NE(sink.Text().find("stroke-dasharray=\"18,6\""), std::string::npos);
    EXPECT_NE(sink.Text().find("stroke-dasharray=\"3,3\""), std::string::npos);
}

TEST_F(ChartAxesTest, WeeklyAndMonthlyFrames) {
    auto chart = MakeChart(1300, 20240315);
    const int w = chart->GetBarCount(TF_WEEKLY);
    auto weekly = AxisLabels(*chart, TF_WEEKLY, w - 52, w - 1, 1000);
    EXPECT_TRUE(Has(weekly, "Jun") || Has(weekly, "June")) << ::testing::PrintToString(weekly);
    const int m = chart->GetBarCount(TF_MONTHLY);
    auto monthly = AxisLabels(*chart, TF_MONTHLY, m - 60, m - 1, 800);
    ASSERT_FALSE(monthly.empty());
    for (const auto& s : monthly) EXPECT_EQ(s[0], '\'') << s;  // years or decades only
    EXPECT_TRUE(Has(monthly, "'22"));
}

TEST_F(ChartAxesTest, SignalAnnotationsStayNewestFirstClimaxBeforeVorlik) {
    auto chart = MakeChart(300, 20240315);
    const int n = chart->GetBarCount(TF_DAILY);
    chart->m_annotations.clear();
    chart->m_data.m_buyingClimaxBars = {n - 5};
    chart->m_data.m_sellingClimaxBars = {};
    chart->m_data.m_bullBars = {n - 10, n - 5};
    chart->m_data.m_bearBars = {};
    chart->m_data.m_rsBullBars = {};
    chart->m_data.m_rsBearBars = {n - 1};
    chart->AddSignalAnnotations();
    ASSERT_EQ(chart->m_annotations.size(), 4u);
    EXPECT_EQ(chart->m_annotations[0]->m_text, "RS Bear Vorlik");
    EXPECT_EQ(chart->m_annotations[0]->m_bitmap, 3728);
    EXPECT_EQ(chart->m_annotations[0]->m_category, 4);
    EXPECT_EQ(chart->m_annotations[1]->m_text, "Buying Climax");  // same day: the climax first
    EXPECT_EQ(chart->m_annotations[1]->m_bitmap, 2750);
    EXPECT_EQ(chart->m_annotations[2]->m_text, "Bull Vorlik");
    EXPECT_EQ(chart->m_annotations[1]->m_date, chart->m_annotations[2]->m_date);
    EXPECT_EQ(chart->m_annotations[3]->m_category, 3);
    EXPECT_EQ(chart->m_annotations[1]->m_date, chart->m_data.GetBarDate(TF_DAILY, n - 5).GetYmd());
}

} // namespace

namespace {

uint32_t Word(float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

TEST_F(ChartAxesTest, EarningsAnnotationsTextPercentAndPicture) {
    auto chart = MakeChart(1300, 20240315);
    struct Report {
        float actual, estimate;
        int code, date, flag;
    };
    const Report reports[] = {{1.12f, 1.00f, 234, 20240201, 1}, {0.95f, 1.00f, 233, 20231101, 1},
                              {1.00f, 1.00f, 232, 20230801, 1}, {1.10f, 1.00f, 231, 20230501, 0},
                              {1.005f, 1.00f, 224, 20230201, 1}, {2.0f, 1.0f, 881, 19880201, 1}};
    const int n = static_cast<int>(std::size(reports));
    auto a = std::make_unique<OLD_SERIES_ARRAY>();
    a->codeCount = 5;
    a->valueCount = n;
    a->spacing = 1;
    a->codes = "AEFEEFQYLEDLESL";
    a->values.resize(static_cast<size_t>(5 * n));
    for (int i = 0; i < n; ++i) {
        a->values[static_cast<size_t>(i)] = Word(reports[i].actual);
        a->values[static_cast<size_t>(n + i)] = Word(reports[i].estimate);
        a->values[static_cast<size_t>(2 * n + i)] = static_cast<uint32_t>(reports[i].code);
        a->values[static_cast<size_t>(3 * n + i)] = static_cast<uint32_t>(reports[i].date);
        a->values[static_cast<size_t>(4 * n + i)] = static_cast<uint32_t>(reports[i].flag);
        a->dates.push_back(reports[i].date);
    }
    chart->m_data.m_oldSeries.m_table[1] = std::move(a);
    chart->m_annotations.clear();
    chart->AddEarningsAnnotations();
    // the 1988 report lies before the monthly history and is skipped
    ASSERT_EQ(chart->m_annotations.size(), 5u);
    const auto& list = chart->m_annotations;
    EXPECT_EQ(list[0]->m_text, "4Q 23 Earnings $1.12/shr.\nFirst Call est. $1.00/shr. +12%");
    EXPECT_EQ(list[0]->m_bitmap, 19);
    EXPECT_EQ(list[0]->m_category, 1);
    EXPECT_EQ(list[0]->m_access, 1);
    EXPECT_EQ(list[1]->m_text, "3Q 23 Earnings $0.95/shr.\nFirst Call est. $1.00/shr. -5%");
    EXPECT_EQ(list[1]->m_bitmap, 22);
    EXPECT_EQ(list[2]->m_text, "2Q 23 Earnings $1.00/shr.\nFirst Call est. $1.00/shr.");
    EXPECT_EQ(list[2]->m_bitmap, 18);
    EXPECT_EQ(list[3]->m_bitmap, 18);  // no estimate flag
    EXPECT_NE(list[3]->m_text.find("+10%"), std::string::npos);
    EXPECT_EQ(list[4]->m_text, "4Q 22 Earnings $1.00/shr.\nFirst Call est. $1.00/shr.");  // under 1%: no percentage
}

} // namespace
