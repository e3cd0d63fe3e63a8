// The chart data table: columns per time frame, headers from the chart's
// slots, the newest bar on the first row, and a cancel that leaves the rest
// of a sheet and the later sheets empty.
#include "multichart/DataTable.h"

#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "server/KestroDay.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test gets a chart of 300 synthetic daily bars, with the weekly and monthly frames loaded
// after it. Global state feeds the chart code, so SetUp puts the calendar, the settings and the
// view-bars pointer into a known state before any frame is loaded.
class DataTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        g_chartDataSettings = ChartDataSettings();
        bars_.SetViewBars(3, 0, 1300);
        bars_.Recompute();
        // bars_ dies with the fixture, so the earlier pointer is kept here and put back in
        // TearDown; otherwise g_pViewBars would dangle after the test.
        saved_ = g_pViewBars;
        g_pViewBars = &bars_;
        CKestroBlock b;
        b.m_ticker = "TBL";
        b.m_barCount = kBars;
        for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
            s->assign(kBars, 0.0f);
        for (int k = 0; k < kBars; ++k) {
            // Index 0 is the oldest bar and every price moves by one per bar, so a cell's value
            // tells which bar it came from: the last one, k = 299, closes at 309 with a volume of
            // 1299.
            b.m_closes[k] = 10.0f + static_cast<float>(k);
            b.m_opens[k] = b.m_closes[k] - 0.5f;
            b.m_highs[k] = b.m_closes[k] + 1.0f;
            b.m_lows[k] = b.m_closes[k] - 1.0f;
            b.m_volumes[k] = 1000.0f + static_cast<float>(k);
        }
        b.m_validBars = kBars;
        b.m_lastDate.SetYmd(20240315);
        chart_.LoadDaily(&b, nullptr, 0);
        chart_.LoadTimeFrame(TF_WEEKLY);
        chart_.LoadTimeFrame(TF_MONTHLY);
    }
    void TearDown() override { g_pViewBars = saved_; }
    // Gives frame tf `count` studies, the one at `unnamed` without a name.
    void AddStudies(int tf, int count, int unnamed = -1) {
        // The frame must already be loaded, because its bar count sizes the study's values.
        const int n = chart_.GetBarCount(tf);
        for (int j = 0; j < count; ++j) {
            PLOT_SLOT s;
            s.values.assign(static_cast<std::size_t>(n), static_cast<float>(j + 1));
            // The default of -1 matches no index, so every study gets a name unless the caller
            // picks one.
            if (j != unnamed) s.name = "Study " + std::to_string(j + 1);
            chart_.m_studies[tf].push_back(s);
        }
        // The count is set, not added to, so call this once per frame; a second call would leave
        // it smaller than the vector.
        chart_.m_studyCount[tf] = count;
    }
    static constexpr int kBars = 300;
    CViewBars bars_;
    CViewBars* saved_ = nullptr;
    CChartData chart_;
};

TEST_F(DataTableTest, ColumnsPerFrame) {
    AddStudies(TF_DAILY, 3);
    AddStudies(TF_WEEKLY, 2);
    CDataTableDoc doc;
    doc.Attach(&chart_, "TBL");
    EXPECT_EQ(doc.m_title, "Chart Data For TBL");
    struct Case {
        int t, columns;
        std::vector<std::string> titles;
    };
    // Six date, price and volume columns come first. Daily adds two bands, so three studies make 6
    // + 2 + 3 = 11, while weekly has no bands and stops at 6 + 2 = 8.
    const Case cases[] = {
        {0, 11, {"Date", "Last", "Open", "High", "Low", "Volume", "Upper Band", "Lower Band", "Study 1", "Study 2", "Study 3"}},
        {1, 8, {"Date", "Last", "Open", "High", "Low", "Volume", "Study 1", "Study 2"}},
        {2, 6, {"Date", "Last", "Open", "High", "Low", "Volume"}},
        {3, 6, {"Date", "Last", "Open", "High", "Low", "Volume"}},
    };
    // Setting the flag is enough to make the minute frame count as loaded; no intraday bars are
    // supplied.
    chart_.m_loaded[TF_MIN1] = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        ASSERT_EQ(doc.GetColumnCount(c.t), c.columns);
        for (int i = 0; i < c.columns; ++i) EXPECT_EQ(doc.GetColumnTitle(c.t, i), c.titles[static_cast<std::size_t>(i)]);
        // The date column is text, so it has no series of numbers behind it.
        EXPECT_EQ(doc.GetColumnValues(c.t, 0), nullptr);
        EXPECT_EQ(doc.GetRowCount(c.t), chart_.GetBarCount(c.t));
    }
    // Nothing beyond the minute sheet; nothing at all without a chart.
    EXPECT_EQ(doc.GetColumnCount(4), 1);
    // A document that was never attached still reports one column, with a blank title.
    CDataTableDoc empty;
    EXPECT_EQ(empty.GetRowCount(0), 0);
    EXPECT_EQ(empty.GetColumnCount(0), 1);
    EXPECT_EQ(empty.GetColumnTitle(0, 0), "");
    EXPECT_TRUE(empty.m_title.empty());
}

TEST_F(DataTableTest, NewestBarOnTheFirstRow) {
    AddStudies(TF_DAILY, 2, 1);
    CDataTableDoc doc;
    doc.Attach(&chart_, "TBL");
    DATA_SHEET sheet;
    int steps = 0;
    // The fill receives the progress object as a unique_ptr, so the tally lives in the test and is
    // reached through a pointer.
    struct Counting : IDataTableProgress {
        int* steps;
        bool Cancelled() override { return false; }
        void Step() override { ++*steps; }
    };
    int range = 0;
    FillDataSheet(doc, TF_DAILY, &sheet, [&](int, int r) {
        range = r;
        auto p = std::make_unique<Counting>();
        p->steps = &steps;
        return p;
    });
    const int n = chart_.GetBarCount(TF_DAILY);
    ASSERT_EQ(sheet.rows, n);
    ASSERT_EQ(sheet.cols, 10);
    EXPECT_EQ(range, 10);
    // The range is the column count, ten, yet only nine steps are reported.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(sheet.Cell(0, 0), "03/15/24");
    EXPECT_EQ(sheet.Cell(0, 1), "309.000000");  // the newest close
    EXPECT_EQ(sheet.Cell(0, 5), "1299.000000"); // its volume
    EXPECT_EQ(sheet.Cell(1, 1), "308.000000");
    EXPECT_EQ(sheet.headers[8], "Study 1");
    // a study without a name: a blank column
    EXPECT_EQ(sheet.headers[9], "");
    // AddStudies filled this study with 2.0, so the missing name alone blanks the cells.
    EXPECT_EQ(sheet.Cell(0, 9), "");
    EXPECT_FALSE(doc.m_cancelled);
}

TEST_F(DataTableTest, MinuteSheetShowsTimes) {
    CDataTableDoc doc;
    doc.Attach(&chart_, "TBL");
    DATA_SHEET sheet;
    // without intraday data the minute sheet stays empty
    FillDataSheet(doc, TF_MIN1, &sheet, nullptr);
    EXPECT_EQ(sheet.rows, 0);
    chart_.m_loaded[TF_MIN1] = 1;
    FillDataSheet(doc, TF_MIN1, &sheet, nullptr);
    ASSERT_GT(sheet.rows, 0);
    // Row 0 shows the last bar, index rows - 1. The time is one hhmm number: 935 gives 935 / 100 =
    // 9 and 935 % 100 = 35, shown as 09:35.
    const int hhmm = chart_.GetBarTime(TF_MIN1, sheet.rows - 1);
    char want[16];
    std::snprintf(want, sizeof want, "%02d:%02d", hhmm / 100, hhmm % 100);
    EXPECT_EQ(sheet.Cell(0, 0), want);
}

TEST_F(DataTableTest, CancelLeavesTheRestEmpty) {
    CDataTableDoc doc;
    doc.Attach(&chart_, "TBL");
    struct CancelAfter : IDataTableProgress {
        int left = 2;
        // With left at 2 the first two checks pass and the third cancels; the count then goes
        // negative, so later checks cancel too.
        bool Cancelled() override { return left-- <= 0; }
        void Step() override {}
    };
    DATA_SHEET daily, weekly;
    FillDataSheet(doc, TF_DAILY, &daily, [](int, int) { return std::make_unique<CancelAfter>(); });
    EXPECT_TRUE(doc.m_cancelled);
    EXPECT_EQ(daily.Cell(0, 1), "309.000000");
    EXPECT_EQ(daily.headers[2], "Open");
    EXPECT_EQ(daily.headers[3], "");
    EXPECT_EQ(daily.Cell(0, 3), "");
    // a later sheet gets its counts and nothing else
    bool asked = false;
    // The cancelled flag lives in the document, not the sheet, so the next fill on the same
    // document stops before it asks for a progress object.
    FillDataSheet(doc, TF_WEEKLY, &weekly, [&](int, int) {
        asked = true;
        return std::make_unique<CancelAfter>();
    });
    EXPECT_FALSE(asked);
    EXPECT_EQ(weekly.rows, chart_.GetBarCount(TF_WEEKLY));
    EXPECT_EQ(weekly.cols, 6);
    EXPECT_EQ(weekly.Cell(0, 0), "");
}

TEST_F(DataTableTest, EmptyFrameGivesAnEmptySheet) {
    CChartData none;
    CDataTableDoc doc;
    doc.Attach(&none, "X");
    DATA_SHEET sheet;
    FillDataSheet(doc, TF_MIN1, &sheet, nullptr);
    EXPECT_EQ(sheet.rows, 0);
    // Reading a cell of a sheet without rows gives an empty string.
    EXPECT_EQ(sheet.Cell(0, 0), "");
}

} // namespace
