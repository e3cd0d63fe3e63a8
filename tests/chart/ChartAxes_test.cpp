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

namespace {

// The time axis of one intraday paint as its SVG shows it: hour labels on
// the first line under the plot, weekday names on the second, dashed day
// lines and dotted hour lines (x of the left edge of their bar).
struct TimeAxis {
    std::vector<std::pair<int, std::string>> hours, days;  // label centre x, text
    std::vector<int> dayLines, hourLines;
    std::vector<std::string> HourTexts() const {
        std::vector<std::string> out;
        for (const auto& h : hours) out.push_back(h.second);
        return out;
    }
    std::vector<std::string> DayTexts() const {
        std::vector<std::string> out;
        for (const auto& d : days) out.push_back(d.second);
        return out;
    }
};

TimeAxis PaintTimeAxis(CKestroChart& chart, int tf, int first, int last, int width, CChartLayout& l) {
    pv::gfx::ImageCanvas dc(width, 400);
    chart_test::SetUpLayout(l, dc, tf, first, last, width, 400);
    dc.SelectFont(l.m_axisFont);
    pv::gfx::TextMetrics tm;
    dc.GetTextMetrics(tm);
    CSvgSink sink;
    chart.m_svg = &sink;
    chart.DrawDateAxis(dc, l);
    chart.m_svg = nullptr;
    TimeAxis axis;
    const std::string& svg = sink.Text();
    static const std::regex line("<line stroke-dasharray=\"([0-9,]+)\" x1=\"(-?\\d+)\"");
    for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it)
        ((*it)[1] == "18,6" ? axis.dayLines : axis.hourLines).push_back(std::stoi((*it)[2]));
    static const std::regex text("<text fill=\"[^\"]*\" stroke=\"none\" x=\"(-?\\d+)\" y=\"(\\d+)\">([^<]*)</text>");
    for (std::sregex_iterator it(svg.begin(), svg.end(), text), end; it != end; ++it) {
        const std::string t = (*it)[3];
        const int x = std::stoi((*it)[1]) + dc.GetTextExtent(t).cx / 2;
        const int y = std::stoi((*it)[2]);
        if (y == l.m_plotBottom + tm.tmHeight - 1) axis.hours.push_back({x, t});
        else if (y == l.m_plotBottom + 2 * tm.tmHeight - 2) axis.days.push_back({x, t});
        else ADD_FAILURE() << "label " << t << " on neither line: y " << y;
    }
    return axis;
}

struct IntradayCase {
    int tf;
    int perDay;
    int firstTime;  // hhmm of a day's first bar
};

// Two whole trading days in view, wide enough for every label: one dashed
// line where the second day begins, the closing "4" there, each hour of the
// session labelled, the weekday names under their own day.
TEST_F(ChartAxesTest, IntradayFramesMarkTheDayEdgeHoursAndWeekdays) {
    const IntradayCase cases[] = {
        {TF_MIN1, 390, 931}, {TF_MIN5, 78, 935}, {TF_MIN15, 26, 945}, {TF_HOURLY, 7, 1000}};
    g_chartSettings.chartOptions[3] = 1;
    for (const IntradayCase& c : cases) {
        SCOPED_TRACE(c.tf);
        auto chart = MakeChart(300, 20240315);  // Friday
        chart_test::LoadIntradayDays(*chart, c.tf, 3);
        const int n = chart->GetBarCount(c.tf);
        ASSERT_GE(n, 2 * c.perDay);
        const int friday = n - c.perDay;
        // the frame's bar clock: Friday begins at the open, Thursday closed at 16:00
        EXPECT_EQ(chart->GetBarTime(c.tf, friday), c.firstTime);
        EXPECT_EQ(chart->m_data.GetBarDate(c.tf, friday).GetYmd(), 20240315);
        EXPECT_EQ(chart->GetBarTime(c.tf, friday - 1), 1600);
        EXPECT_EQ(chart->m_data.GetBarDate(c.tf, friday - 1).GetYmd(), 20240314);

        CChartLayout l;
        const TimeAxis axis = PaintTimeAxis(*chart, c.tf, n - 2 * c.perDay, n - 1, 1800, l);
        const int edge = l.BarToLeftX(friday);
        EXPECT_EQ(axis.dayLines, std::vector<int>{edge});
        EXPECT_EQ(axis.DayTexts(), (std::vector<std::string>{"Thurs", "Fri"}));
        ASSERT_EQ(axis.days.size(), 2u);
        EXPECT_LT(axis.days[0].first, edge);
        EXPECT_GT(axis.days[1].first, edge);
        // the close of Thursday is labelled at the edge
        bool closeAtEdge = false;
        for (const auto& h : axis.hours) closeAtEdge |= h.first == edge && h.second == "4";
        EXPECT_TRUE(closeAtEdge) << ::testing::PrintToString(axis.HourTexts());
        // every hour of each session, and none outside it
        for (const auto& h : axis.hours) {
            static const std::vector<std::string> session = {"10", "11", "12", "1", "2", "3", "4"};
            EXPECT_TRUE(Has(session, h.second)) << h.second;
        }
        for (const char* hour : {"10", "11", "12", "1", "2", "3"})
            EXPECT_EQ(std::count_if(axis.hours.begin(), axis.hours.end(), [&](const auto& h) { return h.second == hour; }),
                      2)
                << hour;
        // a dotted line at each labelled hour within a session
        EXPECT_EQ(axis.hourLines.size(), c.tf == TF_HOURLY ? axis.hours.size() : axis.hours.size() - 1);
    }
}

// A narrow view of a week: the weekday names shrink to their first letter
// and the hours are labelled every few hours only.
TEST_F(ChartAxesTest, NarrowIntradayViewShortensWeekdaysAndThinsHours) {
    auto chart = MakeChart(300, 20240315);
    chart_test::LoadIntradayDays(*chart, TF_MIN5, 5);
    const int n = chart->GetBarCount(TF_MIN5);
    CChartLayout l;
    const TimeAxis axis = PaintTimeAxis(*chart, TF_MIN5, n - 5 * 78, n - 1, 110, l);
    EXPECT_EQ(axis.DayTexts(), (std::vector<std::string>{"M", "T", "W", "T", "F"}));
    // not even four hours make room for "4:00": every fifth hour change
    const std::vector<std::string> hours = axis.HourTexts();
    EXPECT_EQ(std::count(hours.begin(), hours.end(), "10"), 5) << ::testing::PrintToString(hours);
    EXPECT_EQ(std::count(hours.begin(), hours.end(), "3"), 5);
    for (const char* skipped : {"11", "12", "1", "2"}) EXPECT_FALSE(Has(hours, skipped)) << skipped;
}

// Day edges across a weekend and the turn of the year: each day is named
// after its own date, and a view that starts mid-session names that day.
TEST_F(ChartAxesTest, IntradayDaysAcrossTheWeekendAndTheYearEdge) {
    auto chart = MakeChart(300, 20240102);  // Tuesday; Friday 29 December and Monday 1 January before it
    chart_test::LoadIntradayDays(*chart, TF_MIN15, 3);
    const int n = chart->GetBarCount(TF_MIN15);
    EXPECT_EQ(chart->m_data.GetBarDate(TF_MIN15, n - 3 * 26).GetYmd(), 20231229);
    EXPECT_EQ(chart->m_data.GetBarDate(TF_MIN15, n - 2 * 26).GetYmd(), 20240101);
    g_chartSettings.chartOptions[3] = 0;
    CChartLayout l;
    const TimeAxis axis = PaintTimeAxis(*chart, TF_MIN15, n - 3 * 26 + 13, n - 1, 1200, l);
    EXPECT_EQ(axis.DayTexts(), (std::vector<std::string>{"Fri", "Mon", "Tues"}));
    EXPECT_EQ(axis.dayLines.size(), 0u);  // the grid option is off
    int closes = 0;
    for (const auto& h : axis.hours) closes += h.second == "4";
    EXPECT_EQ(closes, 2);
}

// The hourly frame labels the hour that ended at each bar's left edge, from
// the first bar in view on: a view starting at a session's first bar marks
// the previous close there ("4"), never an hour before the open.
TEST_F(ChartAxesTest, HourlyViewStartingAtTheOpenLabelsThePreviousClose) {
    auto chart = MakeChart(300, 20240315);
    chart_test::LoadIntradayDays(*chart, TF_HOURLY, 2);
    const int n = chart->GetBarCount(TF_HOURLY);
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        chart->m_hourlyMode = mode;
        CChartLayout l;
        const TimeAxis axis = PaintTimeAxis(*chart, TF_HOURLY, n - 14, n - 1, 1000, l);
        ASSERT_FALSE(axis.hours.empty());
        EXPECT_EQ(axis.hours.front().first, l.BarToLeftX(n - 14));
        EXPECT_EQ(axis.hours.front().second, mode == 2 ? "5" : "4");
        EXPECT_FALSE(Has(axis.HourTexts(), "9"));
        EXPECT_EQ(mode == 2, !Has(axis.HourTexts(), "10")) << ::testing::PrintToString(axis.HourTexts());
    }
}

} // namespace
