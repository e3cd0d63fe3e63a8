// Chart data: frame sizes, weekly and monthly folding, live quotes, accessors,
// intraday time arithmetic and history replies.
#include "data/ChartData.h"

#include "data/KestroData.h"
#include "data/ViewBars.h"
#include "store/OldTArrays.h"
#include "tests/chartdata/support/ChartFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

using chartdata_test::BarValues;
using chartdata_test::MakeBlock;

namespace {

// The settings' default view lengths: daily 50/130/260/1300, weekly
// 156/260/364/520, monthly 60/120/180/240.
class ChartDataTest : public ::testing::Test {
protected:
    // The view table has to be in place before a test constructs its CChartData, because the
    // constructor takes the bar counts from it.
    void SetUp() override {
        views_.Install();
    }
    void TearDown() override {
        // ApplyQuoteUpdatesEveryFrameAndLeavesTheQuoteAlone fixes today's date; clearing it here
        // keeps that date out of the tests that follow.
        CKestroDay::SetToday(0);
        views_.Restore();
    }
    chartdata_test::DefaultViewTable views_;
};

// A short record is padded up to the longest view, a long one sets the counts itself. 300 bars
// would make only 60 weeks, so the weekly frame stays at 520; 7800 bars are 30 times 260, which
// gives 1560 weeks and 360 months.
TEST_F(ChartDataTest, BarCountsPerFrame) {
    struct Case {
        int bars, daily, weekly, monthly;
    };
    // daily max(n, 1300); weekly max(520, 52n/260); monthly max(240, 12n/260)
    for (const Case& c : {Case{300, 1300, 520, 240}, Case{1300, 1300, 520, 240}, Case{7800, 7800, 1560, 360}}) {
        SCOPED_TRACE(c.bars);
        auto block = MakeBlock(c.bars, 20240315);
        CChartData cd;
        cd.LoadDaily(block.get(), nullptr, 0);
        EXPECT_EQ(cd.GetBarCount(TF_DAILY), c.daily);
        EXPECT_EQ(cd.GetBarCount(TF_WEEKLY), c.weekly);
        EXPECT_EQ(cd.GetBarCount(TF_MONTHLY), c.monthly);
        // The intraday counts do not depend on the record's length. They come to 2 sessions of 390
        // one-minute bars, 5 of 78, 10 of 26 and 20 of 7.
        EXPECT_EQ(cd.GetBarCount(TF_MIN1), 780);
        EXPECT_EQ(cd.GetBarCount(TF_MIN5), 390);
        EXPECT_EQ(cd.GetBarCount(TF_MIN15), 260);
        EXPECT_EQ(cd.GetBarCount(TF_HOURLY), 140);
        // Frames run from 0 to 6, and a frame outside them has no bars.
        EXPECT_EQ(cd.GetBarCount(7), 0);
        // With 300 bars in 1300 places the first 1000 are padding, so no series may report a valid
        // bar before index 1000.
        for (int key = 0; key < kBaseSlots; ++key)
            EXPECT_GE(cd.GetFirstValidBar(TF_DAILY, key), c.daily - c.bars);
        // right-aligned: the newest close is the record's newest close
        float v = 0;
        ASSERT_TRUE(cd.GetValue(TF_DAILY, SLOT_CLOSE, c.daily - 1, &v));
        EXPECT_EQ(v, block->m_closes.back());
        // range 3 starts at bar 0 with the expanded view, else count - 1300
        EXPECT_EQ(cd.m_rangeFirstBar[TF_DAILY][3], 0);
        EXPECT_EQ(cd.m_rangeFirstBar[TF_DAILY][0], c.daily - 50);
        // The shortest one-minute view shows the newest 60 of the 780 bars.
        EXPECT_EQ(cd.m_rangeFirstBar[TF_MIN1][0], 720);
    }
    // Only a record longer than the longest view tells the two settings apart: with 7800 bars
    // range 3 now starts at 6500 instead of 0, while with 1300 bars it would start at 0 either
    // way.
    g_chartDataSettings.viewExpanded[0] = 0;
    auto block = MakeBlock(7800, 20240315);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    EXPECT_EQ(cd.m_rangeFirstBar[TF_DAILY][3], 7800 - 1300);
}

// Each view asks for 5 bars, yet each of the seven frames ends up with 20.
TEST_F(ChartDataTest, ConstructorTakesAtLeastTwentyBars) {
    CViewBars table;
    for (int tf = 0; tf < 7; ++tf)
        for (int r = 0; r < 4; ++r) table.SetViewBars(r, tf, 5);
    table.Recompute();
    CViewBars* saved = g_pViewBars;
    // The table is a local, so it is the global one only while the constructor runs. The counts
    // checked afterwards were taken then and do not follow the pointer back.
    g_pViewBars = &table;
    CChartData cd;
    g_pViewBars = saved;
    for (int tf = 0; tf < 7; ++tf) EXPECT_EQ(cd.GetBarCount(tf), 20);
}

TEST_F(ChartDataTest, AccessorsRefuseKeysAndRangesOutside) {
    auto block = MakeBlock(300, 20240315);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    cd.CalcAllBaseRanges();
    // Keys 12 and 499 lie in the gap between the base slots and the study keys, which start at
    // 500.
    EXPECT_EQ(cd.GetSeries(0, 12), nullptr);
    EXPECT_EQ(cd.GetSeries(0, 499), nullptr);
    EXPECT_EQ(cd.GetSeries(0, 500), nullptr);  // no studies yet
    EXPECT_EQ(cd.GetSeries(0, -1), nullptr);
    // Starts at 1 so that the check for 0 further down shows that a refused call clears the output
    // instead of leaving an old value in it.
    float v = 1;
    EXPECT_FALSE(cd.GetValue(0, 12, 0, &v));
    // The frame has 1300 bars, so index 1300 is one past the newest.
    EXPECT_FALSE(cd.GetValue(0, 0, 1300, &v));
    EXPECT_FALSE(cd.GetValue(0, 0, -1, &v));
    // Only ranges 0 to 3 exist.
    EXPECT_FALSE(cd.GetRangeHigh(0, SLOT_CLOSE, 4, &v));
    EXPECT_EQ(v, 0);
    // Range 3 spans all 1300 bars, so its high must equal the highest of the record's 300; the
    // padding in front must not take part.
    ASSERT_TRUE(cd.GetRangeHigh(0, SLOT_HIGH, 3, &v));
    float hi = 0;
    for (float h : block->m_highs) hi = std::max(hi, h);
    EXPECT_EQ(v, hi);
    float low = 0;
    // No earnings were loaded, so there is no line to measure, even over the whole frame.
    EXPECT_FALSE(cd.GetEpsLineRange(0, 0, 1299, &hi, &low));
}

TEST_F(ChartDataTest, BarIndexAndDateOfTheDailyFrame) {
    auto block = MakeBlock(300, 20240315);  // a Friday
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    const int n = cd.GetBarCount(0);
    // Indexes count trading days back from the newest bar: Monday 11 March is four before Friday
    // the 15th, hence n - 5, and n - 6 is Friday the 8th because the weekend has no bars.
    EXPECT_EQ(cd.GetBarIndex(0, CKestroDay(20240315)), n - 1);
    EXPECT_EQ(cd.GetBarIndex(0, CKestroDay(20240311)), n - 5);
    // The result is not clamped to the frame, so a caller must check it before using it as an
    // index.
    EXPECT_EQ(cd.GetBarIndex(0, CKestroDay(20240318)), n);       // past the last bar
    EXPECT_EQ(cd.GetBarDate(0, n - 6).GetYmd(), 20240308);
    // weekly and monthly
    EXPECT_EQ(cd.GetBarIndex(TF_WEEKLY, CKestroDay(20240312)), cd.GetBarCount(1) - 1);
    // Thursday 7 March belongs to the week that ends on Friday the 8th, one bar before the newest.
    EXPECT_EQ(cd.GetBarIndex(TF_WEEKLY, CKestroDay(20240307)), cd.GetBarCount(1) - 2);
    EXPECT_EQ(cd.GetBarIndex(TF_MONTHLY, CKestroDay(20240105)), cd.GetBarCount(2) - 3);
    EXPECT_EQ(cd.GetBarDate(TF_WEEKLY, cd.GetBarCount(1) - 2).GetYmd(), 20240308);
    // A monthly bar carries the last trading day of its month, here 29 February, as a finished
    // weekly bar carries its Friday.
    EXPECT_EQ(cd.GetBarDate(TF_MONTHLY, cd.GetBarCount(2) - 2).GetYmd(), 20240229);
    // No intraday frame has been loaded, and -1 says that the date has no bar there.
    EXPECT_EQ(cd.GetBarIndex(TF_MIN1, CKestroDay(20240315)), -1);
    // with day serials, a date before the first serial counts back by trading days
    cd.m_daySerials = cd.BarSerials(0);
    // Dates older than bar 0 give a negative index, so three trading days before the first bar is
    // -3 and not 0.
    EXPECT_EQ(cd.GetBarIndex(0, CKestroDay(cd.GetBarDate(0, 0)).AddTradingDays(-3)), -3);
}

// Twelve days from Thursday 29 February to Friday 15 March 2024, prices
// chosen so that every folded value can be checked by hand.
BarValues HandBar(int k) {
    // The k % 3 term makes the highs uneven, so a fold that took the last day's high instead of
    // the largest would show: in the week of 4 March Thursday (k = 5) has 18 and Friday only 17.
    return BarValues{10.0f + k, 11.0f + k + static_cast<float>(k % 3), 9.0f + k, 10.5f + k, 100.0f * (k + 1)};
}

// A folded bar takes the first open, the highest high, the lowest low, the last close and the sum
// of the volumes. For 4 to 8 March (k = 2 to 6) that is 12, 18, 11, 16.5 and 300 + 400 + 500 + 600
// + 700 = 2500.
TEST_F(ChartDataTest, WeeklyAndMonthlyFoldingOfDailyBars) {
    auto block = MakeBlock(12, 20240315, HandBar);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    ASSERT_TRUE(cd.m_loaded[TF_WEEKLY]);
    ASSERT_TRUE(cd.m_loaded[TF_MONTHLY]);
    // Here back counts from the newest bar, which is 0, so the table below does not depend on the
    // padded length of a frame.
    auto bar = [&](int tf, int back) {
        const int i = cd.GetBarCount(tf) - 1 - back;
        BarValues v{};
        cd.GetValue(tf, SLOT_OPEN, i, &v.open);
        cd.GetValue(tf, SLOT_HIGH, i, &v.high);
        cd.GetValue(tf, SLOT_LOW, i, &v.low);
        cd.GetValue(tf, SLOT_CLOSE, i, &v.close);
        cd.GetValue(tf, SLOT_VOLUME, i, &v.volume);
        return v;
    };
    struct Expect {
        int tf, back;
        float open, high, low, close, volume;
    };
    const Expect table[] = {
        {TF_WEEKLY, 0, 17, 24, 16, 21.5f, 5000},   // 11-15 March
        {TF_WEEKLY, 1, 12, 18, 11, 16.5f, 2500},   // 4-8 March
        {TF_WEEKLY, 2, 10, 13, 9, 11.5f, 300},     // Thursday 29 February and Friday 1 March
        {TF_MONTHLY, 0, 11, 24, 10, 21.5f, 7700},  // 1-15 March
        {TF_MONTHLY, 1, 10, 11, 9, 10.5f, 100},    // 29 February
    };
    for (const Expect& e : table) {
        SCOPED_TRACE(testing::Message() << "frame " << e.tf << " back " << e.back);
        const BarValues v = bar(e.tf, e.back);
        EXPECT_FLOAT_EQ(v.open, e.open);
        EXPECT_FLOAT_EQ(v.high, e.high);
        EXPECT_FLOAT_EQ(v.low, e.low);
        EXPECT_FLOAT_EQ(v.close, e.close);
        EXPECT_FLOAT_EQ(v.volume, e.volume);
    }
    // nothing older than the daily bars
    EXPECT_EQ(bar(TF_WEEKLY, 3).close, 0);
    EXPECT_EQ(bar(TF_MONTHLY, 2).close, 0);
}

// The volume is in shares, while daily bars hold hundreds of shares. The previous close of 10 is
// the price that the tests' highs are meant to be judged against, and the hour and minute stay 0
// unless a test sets them.
RTQUOTE Quote(float last, float high, float low, int date) {
    RTQUOTE q = {};
    std::strcpy(q.symbol, "TEST");
    q.last = last;
    q.high = high;
    q.low = low;
    q.open = 10.1f;
    q.volume = 250000;
    q.previousClose = 10.0f;
    q.date = date;
    q.updated = 1;
    return q;
}

// Equal bars make any value that comes from a quote stand out; the volume of 1500 stands for
// 150000 shares.
BarValues FlatBar(int) { return BarValues{10, 10.2f, 9.8f, 10, 1500}; }

TEST_F(ChartDataTest, LiveQuoteOnTheLastDayReplacesTheNewestBar) {
    auto block = MakeBlock(300, 20240315, FlatBar);
    CChartData cd;
    RTQUOTE q = Quote(10.5f, 10.6f, 10.0f, 20240315);
    q.volume = 99;
    // The load corrects and converts quote values for the chart, so the byte comparison proves
    // that it works on its own copy and leaves the caller's quote as it was.
    const RTQUOTE before = q;
    cd.LoadDaily(block.get(), &q, 1);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_TRUE(cd.m_live);
    // The quote has the date of the record's last bar, so it overwrites that bar and the count
    // stays the same.
    const int k = cd.GetBarCount(0) - 1;
    float v = 0;
    cd.GetValue(0, SLOT_CLOSE, k, &v);
    EXPECT_FLOAT_EQ(v, 10.5f);
    cd.GetValue(0, SLOT_OPEN, k, &v);
    EXPECT_FLOAT_EQ(v, 10.1f);
    cd.GetValue(0, SLOT_VOLUME, k, &v);
    EXPECT_FLOAT_EQ(v, 1500);  // a volume below 100 shares is left alone
}

TEST_F(ChartDataTest, LiveQuoteOfTheNextDayAppendsABar) {
    // The record already fills all 1300 places, so the appended day has to push out the oldest
    // bar, and the first date becomes the record's second.
    auto block = MakeBlock(1300, 20240315, FlatBar);
    block->m_dates.resize(1300);
    CKestroDay d(20240315);
    // Dates are filled from the newest backwards, since only the last day is known; PrevTradingDay
    // skips the weekends.
    for (int k = 1299; k >= 0; --k, d.PrevTradingDay()) block->m_dates[k] = static_cast<uint32_t>(d.GetYmd());
    CChartData cd;
    // The high of 14 is 40 % above the previous close of 10 while the last price is only 5 % above
    // it, so the high counts as a bad tick and the last price takes its place.
    RTQUOTE q = Quote(10.5f, 14.0f, 10.3f, 20240318);
    const RTQUOTE before = q;
    cd.LoadDaily(block.get(), &q, 1);
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
    EXPECT_EQ(cd.m_lastDaily.GetYmd(), 20240318);
    ASSERT_EQ(cd.m_dailyDates.size(), 1300u);
    EXPECT_EQ(cd.m_dailyDates.back(), 20240318u);
    EXPECT_EQ(cd.m_dailyDates.front(), block->m_dates[1]);
    float v = 0;
    cd.GetValue(0, SLOT_HIGH, 1299, &v);
    EXPECT_FLOAT_EQ(v, 10.5f);  // spike more than 25 % away, last within 10 %
    // The flat bar that was the newest has moved one place back, unchanged.
    cd.GetValue(0, SLOT_CLOSE, 1298, &v);
    EXPECT_FLOAT_EQ(v, 10.0f);
}

TEST_F(ChartDataTest, ApplyQuoteUpdatesEveryFrameAndLeavesTheQuoteAlone) {
    // Fixes today to the quote's date so that the result does not depend on the day the test is
    // run.
    CKestroDay::SetToday(20240315);
    auto block = MakeBlock(300, 20240315, FlatBar);
    CChartData cd;
    RTQUOTE first = Quote(10.0f, 10.2f, 9.8f, 20240315);
    // Sets the starting point for the volume added later: 150000 shares, the same as the daily
    // bar's 1500 hundreds.
    first.volume = 150000;
    cd.LoadDaily(block.get(), &first, 1);
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) cd.LoadIntraday(tf);
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) {
        ASSERT_TRUE(cd.m_loaded[tf]);
        EXPECT_EQ(cd.m_intradayTime[tf - TF_MIN1], 931);  // live, no snapshot: one flat bar
    }

    RTQUOTE q = Quote(10.5f, 14.0f, 10.3f, 20240315);  // a bad high tick
    // Daily and intraday volumes use different units. The daily bar gets the day's total in
    // hundreds, 1600; an intraday bar gets the shares added since the previous quote, 160000 -
    // 150000 = 10000.
    q.volume = 160000;
    q.hour = 10;
    q.minute = 17;
    const RTQUOTE before = q;
    EXPECT_TRUE(cd.ApplyQuote(&q));
    EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);

    float v = 0;
    const int k = cd.GetBarCount(0) - 1;
    cd.GetValue(0, SLOT_CLOSE, k, &v);
    EXPECT_FLOAT_EQ(v, 10.5f);
    cd.GetValue(0, SLOT_HIGH, k, &v);
    EXPECT_FLOAT_EQ(v, 10.5f);  // corrected on the chart only
    cd.GetValue(0, SLOT_VOLUME, k, &v);
    EXPECT_FLOAT_EQ(v, 1600);
    for (int tf : {TF_WEEKLY, TF_MONTHLY}) {
        cd.GetValue(tf, SLOT_CLOSE, cd.GetBarCount(tf) - 1, &v);
        EXPECT_FLOAT_EQ(v, 10.5f) << tf;
        cd.GetValue(tf, SLOT_HIGH, cd.GetBarCount(tf) - 1, &v);
        EXPECT_FLOAT_EQ(v, 10.5f) << tf;  // the corrected high, not 14
    }
    // In each row k is how many bars the frame must shift, and so how far the flat bar ends up
    // from the newest one; time is the stamp expected on the newest bar.
    struct Bars {
        int tf, k, time;
    };
    // from the flat bar at 9:31 to 10:17 (10:15 for the five- and fifteen-minute
    // frames): 46 minutes, 44 / 5 = 8, 44 / 15 = 2 bars, 1 hour
    for (const Bars& b : {Bars{TF_MIN1, 46, 1017}, Bars{TF_MIN5, 8, 1015}, Bars{TF_MIN15, 2, 1015}, Bars{TF_HOURLY, 1, 1000}}) {
        SCOPED_TRACE(b.tf);
        const int n = cd.GetBarCount(b.tf);
        EXPECT_EQ(cd.m_intradayTime[b.tf - TF_MIN1], b.time);
        EXPECT_EQ(cd.m_intradayNewBar[b.tf - TF_MIN1], 1);
        cd.GetValue(b.tf, SLOT_CLOSE, n - 1, &v);
        EXPECT_FLOAT_EQ(v, 10.5f);
        cd.GetValue(b.tf, SLOT_VOLUME, n - 1, &v);
        EXPECT_FLOAT_EQ(v, 10000);  // shares added since the last quote (100 hundreds)
        cd.GetValue(b.tf, SLOT_CLOSE, n - 1 - b.k, &v);
        EXPECT_FLOAT_EQ(v, 10.0f);  // the flat bar moved back
        // The hourly frame moves by one bar only, so its n - 2 is the flat bar itself and there is
        // no skipped bar to check.
        if (b.k > 1) {
            cd.GetValue(b.tf, SLOT_CLOSE, n - 2, &v);
            EXPECT_FLOAT_EQ(v, 10.0f);  // skipped bars repeat the close
            cd.GetValue(b.tf, SLOT_VOLUME, n - 2, &v);
            EXPECT_EQ(v, 0);
        }
    }
    // a quote at 16:00 reaches no intraday frame
    RTQUOTE late = Quote(10.9f, 10.9f, 10.3f, 20240315);
    late.volume = 170000;
    late.hour = 16;
    late.minute = 0;
    cd.ApplyQuote(&late);
    // The stamp and the close are still those of the 10:17 quote, not 16:00 and 10.9.
    EXPECT_EQ(cd.m_intradayTime[0], 1017);
    cd.GetValue(TF_MIN1, SLOT_CLOSE, cd.GetBarCount(TF_MIN1) - 1, &v);
    EXPECT_FLOAT_EQ(v, 10.5f);
}

// Only a load with a live quote makes the chart follow quotes. After a plain load the call returns
// false and the close stays at 10, not 11.
TEST_F(ChartDataTest, ApplyQuoteDoesNothingWithoutALiveLoad) {
    auto block = MakeBlock(300, 20240315, FlatBar);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    RTQUOTE q = Quote(11, 11, 11, 20240315);
    EXPECT_FALSE(cd.ApplyQuote(&q));
    float v = 0;
    cd.GetValue(0, SLOT_CLOSE, cd.GetBarCount(0) - 1, &v);
    EXPECT_FLOAT_EQ(v, 10);
}

TEST_F(ChartDataTest, SeedAverageOfAShortRecordReadsOnlyItsBars) {
    // Fewer than 200 bars with a seed block: the average takes the bars
    // there are (this runs under the address sanitizer).
    auto block = MakeBlock(40, 20240315, FlatBar);
    block->m_blockFlag = 1;
    // Stored seeds of 9 and closes of 10 show where each value comes from: slot 198 is the average
    // of the 40 closes, without the quote's 10.5, and slot 197 still comes from the block.
    // Dividing by 200 instead of 40 would give 2.
    for (int i = 0; i < 200; ++i) block->m_block[i] = 9.0f;
    CChartData cd;
    RTQUOTE q = Quote(10.5f, 10.6f, 10.4f, 20240318);
    cd.LoadDaily(block.get(), &q, 1);
    EXPECT_FLOAT_EQ(cd.m_seed[198], 10.0f);
    EXPECT_FLOAT_EQ(cd.m_seed[197], 9.0f);
}

// The first argument picks the interval: 0 is one minute, 1 five, 2 fifteen and 3 an hour. Times
// are hours times 100 plus minutes, so they carry at 60: five minutes on from the 10:55 step is
// 1100, not 1060.
TEST(IntradayTime, IntervalArithmetic) {
    EXPECT_EQ(FloorToInterval(2, 1044), 1030);
    EXPECT_EQ(FloorToInterval(1, 1044), 1040);
    EXPECT_EQ(FloorToInterval(3, 1044), 1000);
    EXPECT_EQ(FloorToInterval(0, 1044), 1044);
    EXPECT_EQ(NextIntervalTime(1, 1058), 1100);
    EXPECT_EQ(NextIntervalTime(0, 1059), 1100);
    EXPECT_EQ(NextIntervalTime(2, 1044), 1045);
    EXPECT_EQ(NextIntervalTime(3, 1044), 1100);
    // Plain subtraction would give 585; 9:45 to 15:30 is 5 hours 45 minutes, or 345 minutes, in
    // either order of the arguments.
    EXPECT_EQ(MinutesBetween(1530, 945), 345);
    EXPECT_EQ(MinutesBetween(945, 1530), 345);
    // The span is 5 hours 45 minutes, so the result is not the number of whole hours elapsed,
    // which would be 5.
    EXPECT_EQ(HoursBetween(1530, 945), 6);
}

TEST_F(ChartDataTest, HistoryReplyLinesFillAnIntradayFrame) {
    auto block = MakeBlock(300, 20240315, FlatBar);
    CChartData cd;
    cd.m_symbol = "TEST";
    cd.LoadDaily(block.get(), nullptr, 0);
    // Lines come newest first, and the prices after the stamp run high, low, open, close, so the
    // first line closes at 10.55. The second line's symbol differs only in case and still counts.
    const std::vector<std::string> reply = {
        "TEST,2024-03-15 16:00:00,10.6,10.4,10.5,10.55,900,30",
        "test,2024-03-15 15:58:00,10.5,10.3,10.4,10.45,800,20",
        "TEST,2024-03-15 15:57:00,bad",                          // too few fields
        "TEST,2024-3-15 15:57:00,10.5,10.3,10.4,10.4,700,10",     // stamp of another length
        "TEST,2024-03-15 15:56:00,10.5,10.3,10.4,10.35,700,10",
        "TEST,2024-03-15 09:30:00,10.5,10.3,10.4,10.30,700,10",  // 9:30 itself is not used
        "OTHER,2024-03-15 09:31:00,10.5,10.3,10.4,10.3,700,10",  // ends the reading
    };
    cd.MergeIntradayQuote(TF_MIN1, &reply);
    const int n = cd.GetBarCount(TF_MIN1);
    float v = 0;
    cd.GetValue(TF_MIN1, SLOT_CLOSE, n - 1, &v);
    EXPECT_FLOAT_EQ(v, 10.55f);
    cd.GetValue(TF_MIN1, SLOT_CLOSE, n - 2, &v);  // 15:59: flat at the 15:58 close
    EXPECT_FLOAT_EQ(v, 10.45f);
    cd.GetValue(TF_MIN1, SLOT_VOLUME, n - 2, &v);
    EXPECT_EQ(v, 0);
    cd.GetValue(TF_MIN1, SLOT_CLOSE, n - 3, &v);
    EXPECT_FLOAT_EQ(v, 10.45f);
    // Both 15:57 lines are refused, but that minute keeps its place at n - 4, so the 15:56 bar is
    // at n - 5.
    cd.GetValue(TF_MIN1, SLOT_CLOSE, n - 5, &v);
    EXPECT_FLOAT_EQ(v, 10.35f);
    // Had the 9:30 line or the one after it been used, the first valid bar would lie hundreds of
    // minutes earlier.
    EXPECT_EQ(cd.GetFirstValidBar(TF_MIN1, SLOT_CLOSE), n - 5);
    EXPECT_EQ(cd.m_intradayTime[0], 1600);
    EXPECT_EQ(cd.m_intradayDate[0], 20240315);
    // No line had this stamp; the time is counted back from the newest bar at 16:00.
    EXPECT_EQ(cd.GetBarTime(TF_MIN1, n - 2), 1559);

    const std::vector<std::string> hourly = {"TEST,2024-03-15 16:30:00,10.6,10.4,10.5,10.55,900,30"};
    cd.MergeIntradayQuote(TF_HOURLY, &hourly);
    // The 16:30 stamp of the reply is kept as 16:00 in the hourly frame.
    EXPECT_EQ(cd.m_intradayTime[3], 1600);
    cd.GetValue(TF_HOURLY, SLOT_CLOSE, cd.GetBarCount(TF_HOURLY) - 1, &v);
    EXPECT_FLOAT_EQ(v, 10.55f);
    // loaded once: a second reply changes nothing
    const std::vector<std::string> again = {"TEST,2024-03-15 15:00:00,1,1,1,1,1,1"};
    cd.MergeIntradayQuote(TF_HOURLY, &again);
    cd.GetValue(TF_HOURLY, SLOT_CLOSE, cd.GetBarCount(TF_HOURLY) - 1, &v);
    EXPECT_FLOAT_EQ(v, 10.55f);
}

TEST_F(ChartDataTest, ResetKeepsBuffersAndClearsTheSecurity) {
    auto block = MakeBlock(300, 20240315);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    cd.m_securityId = 7;
    cd.m_epsCount = 3;
    cd.m_webAddress = "x";
    cd.Reset();
    EXPECT_EQ(cd.m_securityId, -1);
    EXPECT_EQ(cd.m_epsCount, 0);
    EXPECT_TRUE(cd.m_webAddress.empty());
    EXPECT_FALSE(cd.m_loaded[0]);
    // A reset leaves the bar count and the series pointers valid, so a non-null series does not
    // mean that a security is loaded; m_loaded tells that.
    EXPECT_EQ(cd.GetBarCount(0), 1300);
    EXPECT_NE(cd.GetSeries(0, SLOT_CLOSE), nullptr);
}

}  // namespace

namespace {

TEST(ChartDataRecords, EmptyAndUndatedRecordsLoadWithoutData) {
    ClearTradingCalendar();
    CKestroBlock empty;
    CChartData cd;
    cd.LoadDaily(&empty, nullptr, 0);
    EXPECT_GE(cd.GetBarCount(0), 550);  // 550 bars when the record has none
    // A first valid bar equal to the count is how a series says that it has no valid bar at all.
    EXPECT_EQ(cd.GetFirstValidBar(0, SLOT_CLOSE), cd.GetBarCount(0));
    cd.CalcAllBaseRanges();
    float v = 1;
    EXPECT_FALSE(cd.GetRangeHigh(0, SLOT_CLOSE, 0, &v));
    // Must get through a frame that has bars but no valid one.
    cd.RecalcAllStudies();

    // A last date of 0 leaves the bars without days. The prices are still right-aligned and
    // readable, but no bar can be given a date, hence the serial 0 at the end.
    auto undated = MakeBlock(30, 0);
    CChartData cd2;
    cd2.LoadDaily(undated.get(), nullptr, 0);
    cd2.CalcAllBaseRanges();
    ASSERT_TRUE(cd2.GetValue(0, SLOT_CLOSE, cd2.GetBarCount(0) - 1, &v));
    EXPECT_EQ(v, undated->m_closes.back());
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) cd2.LoadIntraday(tf);
    EXPECT_EQ(cd2.GetBarDate(TF_WEEKLY, 3).m_serial, 0);
}

}  // namespace

namespace {

// A data-access object whose old-format weekly records of the security are
// two stored weeks at twice the daily prices.
class StoredWeeks : public CKestroData {
public:
    int LoadOldKind3(const OLD_RECORD_ENTRY*, COldTArrays* out) override {
        auto* a = new OLD_SERIES_ARRAY;
        a->codeCount = 5;
        a->valueCount = 2;
        a->codes = "hiiloicliopivoi";
        a->dates = {20240223, 20240301};
        // The values are kept as the bit patterns of floats, so they need bit_cast; an ordinary
        // conversion would store 21 as the integer 21.
        auto f = [](float v) { return std::bit_cast<uint32_t>(v); };
        // Values are laid out field by field with two weeks each: high, low, close, open, volume.
        // The close of the second week is therefore at index 2 * 2 + 1 and is 23.
        a->values = {f(21), f(25), f(19), f(21), f(20), f(23), f(19.5f), f(22), f(1000), f(3000)};
        // The table takes ownership of the array, so nothing here deletes it.
        out->m_table[3].reset(a);
        return 1;
    }
};

TEST_F(ChartDataTest, StoredWeeksFollowTheDailyPricesAndKeepTheirPartialWeek) {
    StoredWeeks data;
    data.m_viewBars = views_.table;
    // The load reaches the stored weeks through this global. It points at a local object and is
    // cleared right after the load, before that object goes away.
    g_pLocalData = &data;
    auto block = MakeBlock(12, 20240315, HandBar);
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    g_pLocalData = nullptr;
    const int n = cd.GetBarCount(TF_WEEKLY);
    auto at = [&](int key, int i) {
        float v = 0;
        cd.GetValue(TF_WEEKLY, key, i, &v);
        return v;
    };
    // ratio: daily close of 1 March (11.5) over the stored close (23)
    EXPECT_FLOAT_EQ(at(SLOT_CLOSE, n - 4), 10.0f);
    // The ratio 11.5 / 23 is 0.5, so prices are halved and volumes doubled: a high of 21 becomes
    // 10.5 and a volume of 1000 becomes 2000.
    EXPECT_FLOAT_EQ(at(SLOT_HIGH, n - 4), 10.5f);
    EXPECT_FLOAT_EQ(at(SLOT_LOW, n - 4), 9.5f);
    EXPECT_FLOAT_EQ(at(SLOT_OPEN, n - 4), 9.75f);
    EXPECT_FLOAT_EQ(at(SLOT_VOLUME, n - 4), 2000.0f);
    // the week of 1 March: the stored bar, not the two days the daily bars hold
    EXPECT_FLOAT_EQ(at(SLOT_CLOSE, n - 3), 11.5f);
    // The close is 11.5 from either source, so the low and the volume decide: the two daily bars
    // alone would give 9 and 300.
    EXPECT_FLOAT_EQ(at(SLOT_LOW, n - 3), 10.5f);
    EXPECT_FLOAT_EQ(at(SLOT_VOLUME, n - 3), 6000.0f);
    // the newer weeks from the daily bars
    EXPECT_FLOAT_EQ(at(SLOT_CLOSE, n - 2), 16.5f);
    EXPECT_FLOAT_EQ(at(SLOT_CLOSE, n - 1), 21.5f);
}

}  // namespace

namespace {

TEST(IntradayTime, BarTimesAndNewBarsAcrossTheSessionEdge) {
    ClearTradingCalendar();
    CChartData cd;
    const int n5 = cd.GetBarCount(TF_MIN5);
    // The date and time of the newest bar are set by hand, without a load, because the times of
    // the older bars are counted back from these two values.
    cd.m_intradayDate[TF_MIN5 - TF_MIN1] = 20240315;
    cd.m_intradayTime[TF_MIN5 - TF_MIN1] = 1000;
    EXPECT_EQ(cd.GetBarTime(TF_MIN5, n5 - 1), 1000);
    // Four steps of five minutes back from 10:00.
    EXPECT_EQ(cd.GetBarTime(TF_MIN5, n5 - 5), 940);
    EXPECT_EQ(cd.GetBarTime(TF_MIN5, n5 - 7), 1600);  // the step that reaches 9:30: the day before's last bar
    EXPECT_EQ(cd.GetBarTime(TF_MIN5, n5 - 8), 1555);
    EXPECT_EQ(cd.GetBarDate(TF_MIN5, n5 - 8).GetYmd(), 20240314);
    const int nh = cd.GetBarCount(TF_HOURLY);
    cd.m_intradayDate[TF_HOURLY - TF_MIN1] = 20240315;
    cd.m_intradayTime[TF_HOURLY - TF_MIN1] = 1100;
    EXPECT_EQ(cd.GetBarTime(TF_HOURLY, nh - 2), 1000);
    // Two hours back would be 9:00, but the first hourly bar of a day is stamped 10:00, so the
    // count goes on at 16:00 of the day before.
    EXPECT_EQ(cd.GetBarTime(TF_HOURLY, nh - 3), 1600);
    EXPECT_EQ(cd.GetBarDate(TF_HOURLY, nh - 3).GetYmd(), 20240314);
    // new bars from the last bar to a later date and time
    cd.m_intradayDate[0] = 20240314;
    cd.m_intradayTime[0] = 1559;
    EXPECT_EQ(cd.CountNewBars(TF_MIN1, 20240315, 935), 2 + 5);
    // Friday 15 March now lies between as a full session of 390 minutes; the weekend adds nothing.
    EXPECT_EQ(cd.CountNewBars(TF_MIN1, 20240318, 935), 2 + 5 + 390);  // one trading day between
    // A time before the newest bar gives 0, not a negative count.
    EXPECT_EQ(cd.CountNewBars(TF_MIN1, 20240314, 1500), 0);
    cd.m_intradayDate[3] = 20240314;
    cd.m_intradayTime[3] = 1600;
    EXPECT_EQ(cd.CountNewBars(TF_HOURLY, 20240315, 1035), 1);
    // The result is the index of the bar at that time, not a distance: 15:50 is nine minutes
    // before the newest bar at 15:59, so nine places before the last index.
    EXPECT_EQ(cd.CountBarsBetween(TF_MIN1, 20240314, 1550), cd.GetBarCount(TF_MIN1) - 1 - 9);
}

}  // namespace
