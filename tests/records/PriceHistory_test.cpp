/*
 * Runs the price history loaders against a scripted HTTP session, checking both the call text they
 * send and how they turn a reply into bars. Replies list rows newest first, while the output
 * arrays run oldest to newest, so rows fill the array from its end. Slots before the oldest row
 * stay at zero, and the daily and weekly loads date them backwards by trading days. The trading
 * calendar is global and shapes those dates, so the fixture clears it before and after each test.
 * The date argument is both input and output, which matters when one variable is used for several
 * loads.
 */
#include "server/KestroDay.h"
#include "server/PriceHistory.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using records_test::Reply;
using records_test::ScriptedHttp;
using records_test::SetUpSession;

// The loader finds columns by these header names and not by position, as the test with missing
// columns shows.
const std::vector<std::string> kDaily = {"Date", "Opening", "High", "Low", "Last Trade", "Volume", "Split Factor"};

// Builds one reply row in the order of kDaily, with midnight as its time and a split factor of 1.
std::vector<std::string> Day(const char* date, float o, float h, float l, float c, float v) {
    return {std::string(date) + " 00:00:00", std::to_string(o), std::to_string(h), std::to_string(l),
            std::to_string(c), std::to_string(v), "1"};
}

class PriceHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearTradingCalendar();
        SetUpSession(server, http);
    }
    void TearDown() override { ClearTradingCalendar(); }
    // The same body answers each call until Answer is used again. The lambda holds its own copy
    // because it outlives the argument.
    void Answer(const std::string& body) {
        http.answer = [body](const std::string&) { return body; };
    }
    CKestroServer server;
    ScriptedHttp http;
};

TEST_F(PriceHistoryTest, CallTexts) {
    // With an empty reply the loads fail, but the calls are still recorded, and these texts are
    // what is compared.
    Answer("");
    HISTORY_BAR bars[10];
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    LoadPriceHistory(server, "IBM", 1234, bars, 10, &date, &time, &dates, 0);
    // A date that is not zero goes into the call as the newest day wanted. It is set back to 0
    // below for the calls that follow.
    date = 20070305;
    LoadPriceHistory(server, "O'NEIL", 0, bars, 10, &date, &time, &dates, 1);
    date = 0;
    // An id of -1 is treated like 0: the call then looks the security up by symbol.
    LoadPriceHistory(server, "IBM", -1, bars, 10, &date, &time, &dates, 2);
    int count = 50;
    std::vector<HISTORY_BAR> alloc;
    // With the flag set, the row count sent is 0 in place of the 50 in count, which asks for the
    // whole history.
    LoadPriceHistoryAlloc(server, "IBM", 1234, &count, &date, &time, &dates, 0, true, &alloc);
    LoadPriceHistoryAlloc(server, "IBM", 0, &count, &date, &time, &dates, 1, false, &alloc);
    float closes[5];
    LoadCloseHistory(server, "IBM", closes, 5, &date, 0);
    INTERVAL_BAR ibars[100];
    // Intraday loads ask for a quarter more rows than there are bars, in whole numbers: 100 gives
    // 125, 10 gives 12 and 8 gives 10.
    LoadIntradayBars(server, "IBM", ibars, 100, &date, &time, 0, 4);
    LoadIntradayBars(server, "IBM", ibars, 10, &date, &time, 77, 6);
    LoadIntradayBars(server, "IBM", ibars, 8, &date, &time, 77, 3);
    LoadIntradayBars(server, "IBM", ibars, 8, &date, &time, 77, 5);
    // The fifth argument is the frame code: 0, 1 and 2 are sent as 4, 3 and 2, and the intraday
    // frames 3, 4, 5 and 6 as 9, 8, 6 and 5. The sixth is the row count. The quote in O'NEIL is
    // sent with a backslash before it.
    const std::vector<std::string> want = {
        "view_quotes(1234,0,0,0,4,10,7)",
        "view_quotes(fn_security_id('O\\'NEIL',NULL),0,0,20070305,3,10,7)",
        "view_quotes(fn_security_id('IBM',NULL),0,0,0,2,10,7)",
        "view_quotes(1234,0,0,0,4,0,7)",
        "view_quotes(fn_security_id('IBM',NULL),0,0,0,3,50,7)",
        "view_quotes(fn_security_id('IBM',NULL),0,0,0,4,5,2)",
        "view_quotes(fn_Get_Security_ID('IBM',NULL),0,0,0,8,125,6)",
        "view_quotes(fn_Get_Security_ID('IBM',77),0,0,0,5,12,6)",
        "view_quotes(fn_Get_Security_ID('IBM',77),0,0,0,9,10,6)",
        "view_quotes(fn_Get_Security_ID('IBM',77),0,0,0,6,10,6)",
    };
    EXPECT_EQ(http.calls, want);
    int n = 3;
    EXPECT_EQ(LoadTicks(server, "IBM", 0, 0, &n), nullptr);
    EXPECT_EQ(n, 0);
}

TEST_F(PriceHistoryTest, DailyRowsFillTheNewestSlotsAndBackDateTheRest) {
    // Friday 2 March becomes a holiday, so back-dating has to step from Monday the 5th straight to
    // Thursday the 1st.
    AddHolidays({20070302});
    Answer(Reply(kDaily, {Day("2007-03-07", 3, 3.5f, 2.5f, 3.2f, 300), Day("2007-03-06", 2, 2.5f, 1.5f, 2.2f, 200),
                          Day("2007-03-05", 1, 1.5f, 0.5f, 1.2f, 100)}));
    HISTORY_BAR bars[8];
    std::vector<uint32_t> dates;
    int date = 0, time = -1;
    // Three rows for eight slots: the rows take slots 5 to 7, and slots 0 to 4 keep zero prices
    // but still get dates.
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 8, &date, &time, &dates, 0), 3);
    EXPECT_EQ(date, 20070307);
    EXPECT_EQ(time, 0);
    EXPECT_EQ(dates, (std::vector<uint32_t>{20070223, 20070226, 20070227, 20070228, 20070301, 20070305, 20070306,
                                            20070307}));
    for (int i = 0; i < 5; ++i) EXPECT_FLOAT_EQ(bars[i].close, 0.0f);
    EXPECT_FLOAT_EQ(bars[5].close, 1.2f);
    EXPECT_FLOAT_EQ(bars[5].open, 1.0f);
    EXPECT_FLOAT_EQ(bars[7].high, 3.5f);
    EXPECT_FLOAT_EQ(bars[7].volume, 300.0f);
    EXPECT_FLOAT_EQ(bars[7].splitFactor, 1.0f);

    // More rows than asked: the reply is ignored whole; bars cleared, dates kept.
    std::vector<uint32_t> before = dates;
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 2, &date, &time, &dates, 0), 0);
    EXPECT_FLOAT_EQ(bars[1].close, 0.0f);
    EXPECT_EQ(dates, before);

    // Without a reply.
    Answer("");
    EXPECT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 8, &date, &time, &dates, 0), 0);
}

TEST_F(PriceHistoryTest, MissingColumnsLeaveZeros) {
    // High stands after Last Trade here, so reading by position would swap the two.
    Answer(Reply({"Date", "Last Trade", "High"}, {{"20070305", "5", "6"}}));
    HISTORY_BAR bars[2];
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 2, &date, &time, &dates, 0), 1);
    EXPECT_FLOAT_EQ(bars[1].splitFactor, 0.0f);
    EXPECT_FLOAT_EQ(bars[1].low, 0.0f);
    EXPECT_FLOAT_EQ(bars[1].close, 5.0f);
    EXPECT_EQ(dates[1], 20070305u);
    // A reply without its close column stores no row.
    Answer(Reply({"Date", "High"}, {{"20070305", "6"}}));
    // The return value still counts the row, although nothing was stored from it.
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 2, &date, &time, &dates, 0), 1);
    EXPECT_FLOAT_EQ(bars[1].high, 0.0f);
}

TEST_F(PriceHistoryTest, WeeklyFoldsDaysIntoCalendarWeeks) {
    // Friday 9 March back to Monday 5 March, then Friday 2 March (newest first).
    Answer(Reply(kDaily, {Day("2007-03-09", 14, 15, 13, 14.5f, 5), Day("2007-03-08", 13, 16, 12.5f, 14, 4),
                          Day("2007-03-07", 12, 13, 11, 12.5f, 3), Day("2007-03-06", 11, 12, 10, 11.5f, 2),
                          Day("2007-03-05", 10, 11, 9.5f, 10.5f, 1), Day("2007-03-02", 9, 10, 8, 9.5f, 7)}));
    HISTORY_BAR bars[6];
    std::vector<uint32_t> dates;
    int date = 0, time = 0;
    // The return value counts weeks, not the six rows. The newest week takes its close from
    // Friday, its open from Monday, its high of 16 from Thursday and its low of 9.5 from Monday;
    // its volume is 5 + 4 + 3 + 2 + 1 = 15.
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 6, &date, &time, &dates, 1), 2);
    EXPECT_FLOAT_EQ(bars[5].close, 14.5f);
    EXPECT_FLOAT_EQ(bars[5].open, 10.0f);
    EXPECT_FLOAT_EQ(bars[5].high, 16.0f);
    EXPECT_FLOAT_EQ(bars[5].low, 9.5f);
    EXPECT_FLOAT_EQ(bars[5].volume, 15.0f);
    EXPECT_FLOAT_EQ(bars[4].close, 9.5f);
    EXPECT_EQ(dates[5], 20070309u);
    // A weekly bar carries the date of its newest day.
    EXPECT_EQ(dates[4], 20070302u);
    EXPECT_EQ(dates[3], 20070301u);  // back-filled by trading days
    EXPECT_EQ(date, 20070309);

    // A week whose newest row is a Monday is a bar of its own.
    Answer(Reply(kDaily, {Day("2007-03-05", 10, 11, 9.5f, 10.5f, 1), Day("2007-03-02", 9, 10, 8, 9.5f, 7),
                          Day("2007-03-01", 8, 9, 7, 8.5f, 6)}));
    ASSERT_EQ(LoadPriceHistory(server, "IBM", 1, bars, 6, &date, &time, &dates, 1), 2);
    EXPECT_FLOAT_EQ(bars[5].close, 10.5f);
    EXPECT_FLOAT_EQ(bars[4].close, 9.5f);
    EXPECT_FLOAT_EQ(bars[4].open, 8.0f);
    // Friday's 7 plus Thursday's 6. The Monday row belongs to the next week and is left out.
    EXPECT_FLOAT_EQ(bars[4].volume, 13.0f);
}

TEST_F(PriceHistoryTest, AllocatingLoader) {
    Answer(Reply(kDaily, {Day("2007-03-06", 2, 2.5f, 1.5f, 2.2f, 200), Day("2007-03-05", 1, 1.5f, 0.5f, 1.2f, 100)}));
    std::vector<HISTORY_BAR> bars;
    std::vector<uint32_t> dates;
    int count = 1, date = 0, time = 0;
    // Two rows do not fit a count of 1, so the load fails. With the flag set in the next call,
    // count is an output and becomes 2.
    EXPECT_FALSE(LoadPriceHistoryAlloc(server, "IBM", 1, &count, &date, &time, &dates, 0, false, &bars));
    ASSERT_TRUE(LoadPriceHistoryAlloc(server, "IBM", 1, &count, &date, &time, &dates, 0, true, &bars));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[1].close, 2.2f);
    count = 4;
    ASSERT_TRUE(LoadPriceHistoryAlloc(server, "IBM", 1, &count, &date, &time, &dates, 0, false, &bars));
    EXPECT_EQ(count, 4);
    ASSERT_EQ(bars.size(), 4u);
    EXPECT_FLOAT_EQ(bars[3].close, 2.2f);
    // Four slots for two rows: the two leading slots are dated back from Monday 5 March, which
    // makes slot 1 Friday the 2nd.
    EXPECT_EQ(dates[1], 20070302u);
    EXPECT_EQ(date, 20070306);
}

TEST_F(PriceHistoryTest, AllBarsAreTheRowsTheReplyHolds) {
    // The header announces 2^31 - 1 rows; two came.
    std::string body = Reply(kDaily, {Day("2007-03-06", 2, 2.5f, 1.5f, 2.2f, 200), Day("2007-03-05", 1, 1.5f, 0.5f, 1.2f, 100)});
    // The length 12 in the replace below is that of this exact text. The assert keeps a changed
    // header format from breaking the edit unnoticed.
    const std::size_t at = body.find("row_count=2;");
    ASSERT_NE(at, std::string::npos);
    body.replace(at, 12, "row_count=2147483647;");
    Answer(body);
    std::vector<HISTORY_BAR> bars;
    std::vector<uint32_t> dates;
    int count = 1, date = 0, time = 0;
    // Bars must be sized by the rows that were read. Sizing them by the announced count would ask
    // for memory for over two billion bars.
    ASSERT_TRUE(LoadPriceHistoryAlloc(server, "IBM", 1, &count, &date, &time, &dates, 0, true, &bars));
    EXPECT_EQ(count, 2);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_FLOAT_EQ(bars[0].close, 1.2f);
    EXPECT_FLOAT_EQ(bars[1].close, 2.2f);
    // A header without rows gives no bars.
    Answer(Reply(kDaily, {}).replace(Reply(kDaily, {}).find("row_count=0;"), 12, "row_count=5;"));
    EXPECT_FALSE(LoadPriceHistoryAlloc(server, "IBM", 1, &count, &date, &time, &dates, 0, true, &bars));
    EXPECT_TRUE(bars.empty());
}

TEST_F(PriceHistoryTest, ClosesOnly) {
    Answer(Reply({"Date", "Last Trade"}, {{"2007-03-09 00:00:00", "5"}, {"2007-03-08 00:00:00", "4"},
                                          {"2007-03-02 00:00:00", "3"}}));
    // The nines show that unused leading slots are really set to zero.
    float closes[5] = {9, 9, 9, 9, 9};
    int date = 0;
    ASSERT_EQ(LoadCloseHistory(server, "IBM", closes, 5, &date, 0), 3);
    EXPECT_EQ(std::vector<float>(closes, closes + 5), (std::vector<float>{0, 0, 3, 4, 5}));
    EXPECT_EQ(date, 20070309);
    // Weekly closes keep the newest row of a week: 9 March wins over 8 March, then comes 2 March.
    // The return value is still the three rows, unlike LoadPriceHistory, which returns the number
    // of weekly bars.
    ASSERT_EQ(LoadCloseHistory(server, "IBM", closes, 5, &date, 1), 3);
    EXPECT_EQ(std::vector<float>(closes, closes + 5), (std::vector<float>{0, 0, 0, 3, 5}));
    EXPECT_EQ(LoadCloseHistory(server, "IBM", closes, 2, &date, 0), 0);
}

TEST_F(PriceHistoryTest, BarsBetweenStamps) {
    AddHolidays({20070306});
    // Frames 3, 4, 5 and 6 are bars of 1, 5, 15 and 60 minutes. The night, and here the holiday on
    // 6 March, add no bars, so 15:00 to 10:00 is two hourly steps: 16:00 and 10:00. A second stamp
    // earlier than the first gives a negative count.
    struct Case { int64_t a, b; int frame; int want; } cases[] = {
        {20070305160000, 20070307093500, 4, 1},   // 16:00 to 9:35 on the next trading day
        {20070305100000, 20070305100000, 4, 0},
        {20070305100000, 20070305103000, 4, 6},
        {20070305103000, 20070305100000, 4, -6},
        {20070305100000, 20070305103000, 3, 30},
        {20070305100000, 20070305110000, 5, 4},
        {20070305110000, 20070305150000, 6, 4},
        {20070305150000, 20070307100000, 6, 2},
        {20070305155900, 20070307093100, 3, 1},   // over the holiday
        {20070305155900, 20070307093100, 4, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IntradayBarsBetween(c.a, c.b, c.frame), c.want) << c.a << " " << c.b;
}

const std::vector<std::string> kIntraday = {"trade_date", "open", "high", "low", "last", "volume"};

// The prices follow from the close: open is 0.5 below, high 1 above and low 1 below. The volume of
// 100 tells a traded bar from a flat one, which has 0.
std::vector<std::string> Minute(const char* stamp, float c) {
    return {stamp, std::to_string(c - 0.5f), std::to_string(c + 1), std::to_string(c - 1), std::to_string(c), "100"};
}

TEST_F(PriceHistoryTest, IntradayLabelsSessionAndFlatGapBars) {
    Answer(Reply(kIntraday, {Minute("2007-03-06 16:00:00", 99),      // label 16:05: after the session
                             Minute("2007-03-06 10:10:00", 12),      // label 10:15
                             Minute("2007-03-06 09:55:00", 11),      // label 10:00 (two empty bars between)
                             Minute("2007-03-06 09:30:00", 10),      // label 9:35
                             Minute("2007-03-05 15:55:00", 9)}));    // label 16:00 the day before
    INTERVAL_BAR bars[10];
    int date = 0, time = 0;
    // Rows are stamped with the start of a bar, and the loader labels it by its end, five minutes
    // later. Counting back from 10:15 in slot 9, 10:00 is slot 6, 9:35 is slot 1 and 16:00 of the
    // day before is slot 0.
    ASSERT_TRUE(LoadIntradayBars(server, "IBM", bars, 10, &date, &time, 1, 4));
    EXPECT_EQ(date, 20070306);
    EXPECT_EQ(time, 1015);
    // 10:15 newest; 10:05 and 10:10 had no trades and repeat 10:00's close.
    EXPECT_FLOAT_EQ(bars[9].close, 12.0f);
    for (int i : {7, 8}) {
        EXPECT_FLOAT_EQ(bars[i].close, 11.0f) << i;
        EXPECT_FLOAT_EQ(bars[i].open, 11.0f) << i;
        EXPECT_FLOAT_EQ(bars[i].high, 11.0f) << i;
        EXPECT_FLOAT_EQ(bars[i].volume, 0.0f) << i;
    }
    EXPECT_FLOAT_EQ(bars[6].close, 11.0f);
    EXPECT_FLOAT_EQ(bars[6].volume, 100.0f);
    // 9:35, then 9:40 .. 9:55 flat.
    for (int i = 2; i <= 5; ++i) EXPECT_FLOAT_EQ(bars[i].volume, 0.0f) << i;
    EXPECT_FLOAT_EQ(bars[5].close, 10.0f);
    EXPECT_FLOAT_EQ(bars[1].close, 10.0f);
    EXPECT_FLOAT_EQ(bars[1].volume, 100.0f);
    // 16:00 the day before is one bar before 9:35.
    EXPECT_FLOAT_EQ(bars[0].close, 9.0f);

    // A reply with more rows than count + count / 4 is ignored.
    INTERVAL_BAR few[3];
    // The limit for three bars is 3 + 3 / 4 = 3 rows, and the reply has five.
    EXPECT_FALSE(LoadIntradayBars(server, "IBM", few, 3, &date, &time, 1, 4));

    // Hourly labels: 9:00 .. 15:59 become 10:00 .. 16:00; a raw 16:00 is dropped.
    Answer(Reply(kIntraday, {Minute("2007-03-06 16:00:00", 99), Minute("2007-03-06 15:00:00", 15),
                             Minute("2007-03-06 09:00:00", 9)}));
    // A session has seven hourly labels, 10:00 to 16:00, so these slots hold exactly one day.
    INTERVAL_BAR hours[7];
    ASSERT_TRUE(LoadIntradayBars(server, "IBM", hours, 7, &date, &time, 1, 6));
    EXPECT_EQ(time, 1600);
    EXPECT_FLOAT_EQ(hours[6].close, 15.0f);
    EXPECT_FLOAT_EQ(hours[0].close, 9.0f);
    EXPECT_FLOAT_EQ(hours[1].close, 9.0f);
    EXPECT_FLOAT_EQ(hours[1].volume, 0.0f);

    // One-minute bars: 9:30 itself is outside the session.
    Answer(Reply(kIntraday, {Minute("2007-03-06 09:30:00", 9)}));
    INTERVAL_BAR one[4];
    EXPECT_FALSE(LoadIntradayBars(server, "IBM", one, 4, &date, &time, 1, 3));
    // The time is taken from the row even though the load reports failure.
    EXPECT_EQ(time, 930);
}

} // namespace
