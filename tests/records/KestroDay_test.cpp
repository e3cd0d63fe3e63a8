/*
 * Checks CKestroDay, which keeps a date as a 16-bit serial that counts weekdays from Monday 1
 * January 1900 as 1, together with the trading calendar built around it. A date goes in through
 * SetDate, SetYmd or a constructor, becomes a serial, and is read back as year, month and day.
 * Weekends have no serial, so a setter has to choose the Friday before or the Monday after.
 * Holidays are global state laid over the serials, which is why the fixture clears them around
 * each test.
 */
#include "server/KestroDay.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Works on a fresh temporary each time, so no serial from an earlier check can leak into the
// result.
int Serial(int y, int m, int d) { return CKestroDay().SetDate(y, m, d); }
int Ymd(int serial) { return CKestroDay().SetSerial(static_cast<unsigned short>(serial)).GetYmd(); }

class KestroDayTest : public ::testing::Test {
protected:
    // The calendar and g_tradeDates are globals. Without this reset, holidays from an earlier test
    // would change the trading-day counts here.
    void SetUp() override {
        ClearTradingCalendar();
        g_tradeDates.clear();
    }
    void TearDown() override { ClearTradingCalendar(); }
};

// Walks the real calendar beside a plain counter. ASSERT is used in the loop because one slip
// would shift the serials after it and report thousands of failures.
TEST_F(KestroDayTest, EveryWeekdayFrom1900To2099ConvertsBothWays) {
    using namespace std::chrono;
    int expected = 0;
    for (sys_days d = sys_days{year{1900} / January / 1}; d <= sys_days{year{2099} / December / 31}; d += days{1}) {
        const weekday wd{d};
        if (wd == Saturday || wd == Sunday) continue;
        ++expected;
        const year_month_day ymd{d};
        const int y = int(ymd.year()), m = int(unsigned(ymd.month())), dd = int(unsigned(ymd.day()));
        ASSERT_EQ(Serial(y, m, dd), expected) << y << "-" << m << "-" << dd;
        CKestroDay day;
        // Serials go up to 52179 here, past the signed 16-bit limit of 32767, so the cast has to
        // be unsigned.
        day.SetSerial(static_cast<unsigned short>(expected));
        int gy, gm, gd;
        day.GetDate(&gy, &gm, &gd);
        ASSERT_EQ(gy * 10000 + gm * 100 + gd, y * 10000 + m * 100 + dd) << expected;
        ASSERT_EQ(day.GetWeekday(), int(wd.c_encoding()));
    }
    // The 200 years hold 73049 days, which is 10435 full weeks plus Monday to Thursday: 10435 * 5
    // + 4 = 52179.
    EXPECT_EQ(expected, 52179);
}

TEST_F(KestroDayTest, WorkedValuesAndEdges) {
    EXPECT_EQ(Serial(1900, 1, 1), 1);
    EXPECT_EQ(Serial(1900, 1, 5), 5);
    // 5 January is a Friday and 8 January the following Monday. Their serials 5 and 6 are
    // neighbours because the weekend is not counted.
    EXPECT_EQ(Serial(1900, 1, 8), 6);
    EXPECT_EQ(Serial(1999, 12, 31), 26090);
    EXPECT_EQ(Serial(2000, 1, 3), 26091);
    EXPECT_EQ(Serial(2000, 2, 29), 26132);
    EXPECT_EQ(Serial(2026, 12, 11), 33120);
    EXPECT_EQ(Serial(2099, 12, 31), 52179);
    // 65535 is the largest 16-bit serial, a Friday. Serial 0 reads as the Monday that would follow
    // it.
    EXPECT_EQ(Ymd(65535), 21510311);
    EXPECT_EQ(Ymd(0), 21510314);
    EXPECT_EQ(CKestroDay().GetWeekday(), 5);
}

TEST_F(KestroDayTest, WeekendRules) {
    // back is the serial from SetDate, which moves a weekend to its Friday; forward is the one
    // from SetDateForward, which moves it to Monday. For Saturday 6 January 1900 these are 5 and
    // 6.
    struct Case { int y, m, d, back, forward; } cases[] = {
        {1900, 1, 6, 5, 6},
        {1900, 1, 7, 5, 6},
        {2006, 7, 1, Serial(2006, 6, 30), Serial(2006, 7, 3)},
        {2006, 7, 2, Serial(2006, 6, 30), Serial(2006, 7, 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CKestroDay().SetDate(c.y, c.m, c.d), c.back);
        EXPECT_EQ(CKestroDay().SetDateForward(c.y, c.m, c.d), c.forward);
    }
    EXPECT_EQ(Ymd(Serial(2006, 7, 1)), 20060630);
    EXPECT_EQ(Ymd(CKestroDay().SetDateForward(2006, 7, 2)), 20060703);
}

TEST_F(KestroDayTest, TwoDigitYearCuts) {
    CKestroDay d;
    // Zero and negative input both give serial 0 instead of a converted date.
    EXPECT_EQ(d.SetYmd(0), 0);
    EXPECT_EQ(d.m_serial, 0);
    EXPECT_EQ(d.SetYmd(-5), 0);
    EXPECT_EQ(CKestroDay(0).m_serial, 0);
    d.SetYmd(991231);
    EXPECT_EQ(d.GetYmd(), 19991231);
    // SetYmd changes century between 49 and 50: 491231 is in 2049, while 501231 is in 1950.
    d.SetYmd(491231);
    EXPECT_EQ(d.GetYmd(), 20491231);
    d.SetYmd(501231);
    EXPECT_EQ(d.GetYmd(), 19501229);  // a Sunday, kept as its Friday
    // Day 0 is accepted and means the day before the 1st, so 2000-01-00 becomes 31 December 1999.
    d.SetYmd(100);
    EXPECT_EQ(d.GetYmd(), 19991231);  // year 2000, month 1, day 0
    d.SetYmd(691231);
    EXPECT_EQ(d.GetYmd(), 19691231);
    // The constructor cuts two-digit years elsewhere than SetYmd does: 69 is 2069 here but 1969
    // just above. The two are not interchangeable for six-digit dates.
    EXPECT_EQ(CKestroDay(691231).GetYmd(), 20691231);
    EXPECT_EQ(CKestroDay(491231).GetYmd(), 20491231);
    EXPECT_EQ(CKestroDay(20070305).GetYmd(), 20070305);
    EXPECT_EQ(d.SetYmdForward(20070303), Serial(2007, 3, 5));
}

TEST_F(KestroDayTest, MonthArithmetic) {
    // AddMonths keeps the day and lets it run over: 31 January 2001 becomes 31 February, which is
    // 3 March, a Saturday, so Friday 2 March. SubtractMonths lands on the 15th whatever the
    // starting day, again moved back to Friday from a weekend.
    struct Case { int start; int n; bool add; int want; } cases[] = {
        {20010131, 1, true, 20010302},
        {20000131, 1, true, 20000302},
        {20011115, 14, true, 20030115},
        {20011217, 1, true, 20020117},
        {20010301, 1, false, 20010215},
        {20010330, 1, false, 20010215},
        {20010110, 13, false, 19991215},
        {20010110, 12, false, 20000114},  // 15 January 2000 is a Saturday
        {20020110, 12, false, 20010115},
    };
    for (const Case& c : cases) {
        CKestroDay d(c.start);
        if (c.add) d.AddMonths(c.n); else d.SubtractMonths(c.n);
        EXPECT_EQ(d.GetYmd(), c.want) << c.start << (c.add ? " + " : " - ") << c.n;
    }
    // PrevQuarter keeps the day, unlike SubtractMonths: 31 February 2001 runs over to Saturday 3
    // March and is stored as Friday 2 March.
    EXPECT_EQ(CKestroDay(20010531).PrevQuarter().GetYmd(), 20010302);
    // MonthsBetween ignores the day of the month and the order of the dates, so two neighbouring
    // days in different months are 1 apart.
    EXPECT_EQ(CKestroDay(20000131).MonthsBetween(CKestroDay(20000201)), 1);
    EXPECT_EQ(CKestroDay(20000201).MonthsBetween(CKestroDay(20000131)), 1);
    EXPECT_EQ(CKestroDay(20001215).MonthsBetween(CKestroDay(20010115)), 1);
    EXPECT_EQ(CKestroDay(20001215).MonthsBetween(CKestroDay(20001215)), 0);
    EXPECT_EQ(CKestroDay(19991231).CalendarDaysBetween(CKestroDay(20000103)), 3);
    EXPECT_EQ(CKestroDay(20000301).CalendarDaysBetween(CKestroDay(20000228)), 2);
    // Three years with the leap year 2000 make 1096 days, and 15 January to 20 March adds 64.
    EXPECT_EQ(CKestroDay(19980115).CalendarDaysBetween(CKestroDay(20010320)), 1160);
    EXPECT_EQ(CKestroDay::DaysInYear(1900), 365);
    EXPECT_EQ(CKestroDay::DaysInYear(2000), 366);
    EXPECT_EQ(CKestroDay::DaysInMonth(2, 2004), 29);
    EXPECT_EQ(CKestroDay::DaysInMonth(2, 2100), 28);
}

TEST_F(KestroDayTest, Formats) {
    CKestroDay d(20070305);
    EXPECT_EQ(d.Format(), "03/05/07");
    EXPECT_EQ(d.Format("%d/%d/%.2d"), "3/5/07");
    EXPECT_EQ(d.FormatYmd(), "20070305");
    // The key is (2007 - 1900) * 100 + 3.
    EXPECT_EQ(d.GetMonthKey(), 10703);
    EXPECT_EQ(d.GetQuarter(), 1);
    EXPECT_EQ(d.GetDecade(), 2000);
    EXPECT_EQ(CKestroDay(20071001).GetQuarter(), 4);
}

TEST_F(KestroDayTest, CalendarFromTradingDates) {
    // Weekdays missing between the oldest and newest date become holidays. Here that is Thursday 4
    // January; the weekend of the 6th is no gap.
    BuildTradingCalendar({20070109, 20070108, 20070105, 20070103});
    EXPECT_EQ(HolidayCount(), 1u);
    EXPECT_TRUE(CKestroDay(20070104).IsHoliday());
    EXPECT_EQ(g_tradeDates.front(), 20070109u);
    BuildTradingCalendar({});
    EXPECT_EQ(HolidayCount(), 0u);
    EXPECT_EQ(CKestroDay(20070104).TradingDaysBetween(CKestroDay(20070110).m_serial), 4);
    // 7 July 2007 is a Saturday, so the holiday lands on the Friday before it.
    AddHolidays({20070707});
    EXPECT_TRUE(CKestroDay(20070706).IsHoliday());
    // A new build drops holidays added before it.
    BuildTradingCalendar({20070709, 20070705});
    EXPECT_TRUE(CKestroDay(20070706).IsHoliday());
    BuildTradingCalendar({20070710, 20070709});
    EXPECT_FALSE(CKestroDay(20070706).IsHoliday());
}

TEST_F(KestroDayTest, TradingDayStepsOverHolidays) {
    AddHolidays({20070706, 20070629});  // two Fridays
    CKestroDay thu(20070705);
    EXPECT_EQ(CKestroDay(thu).AddTradingDays(3).GetYmd(), 20070711);
    EXPECT_EQ(CKestroDay(20070702).AddTradingDays(-1).GetYmd(), 20070628);
    // A step of 0 does not move off a holiday.
    EXPECT_EQ(CKestroDay(20070706).AddTradingDays(0).GetYmd(), 20070706);
    EXPECT_EQ(CKestroDay(20070705).NextTradingDay().GetYmd(), 20070709);
    EXPECT_EQ(CKestroDay(20070709).PrevTradingDay().GetYmd(), 20070705);
    // AddDays steps by weekday serials and ignores holidays, so it stops on the holiday that
    // NextTradingDay passes over.
    EXPECT_EQ(CKestroDay(20070705).AddDays(1).GetYmd(), 20070706);

    const CKestroDay fri(20070713), mon(20070716);
    EXPECT_EQ(fri.TradingDaysBetween(fri.m_serial), 0);
    EXPECT_EQ(fri.TradingDaysBetween(mon.m_serial), 1);
    EXPECT_EQ(thu.TradingDaysBetween(CKestroDay(20070709).m_serial), 1);
    EXPECT_EQ(CKestroDay(20070709).TradingDaysBetween(thu.m_serial), 1);

    // AddHolidays adds to the holidays already set; it does not replace them.
    AddHolidays({20070831});
    EXPECT_EQ(CKestroDay(20070815).LastTradingDayOfMonth().GetYmd(), 20070830);
    EXPECT_EQ(CKestroDay(20070705).LastTradingDayOfMonth().GetYmd(), 20070731);
}

TEST_F(KestroDayTest, DatesPastTheLastSerialMakeNoHolidays) {
    // 2151-03-11 is the last serial; 2151-03-14 would wrap round to serial 0
    // and, with the same dates as holidays, leave no trading day at all.
    const std::vector<uint32_t> dates = {21510314, 21510311, 19000101};
    BuildTradingCalendar(dates);
    AddHolidays(dates);
    EXPECT_EQ(HolidayCount(), 65535u);  // serials 1 to 65535; never serial 0
    // With serials 1 to 65535 taken, serial 0 is the one day left that can end a search in either
    // direction.
    CKestroDay day(20240105);
    day.NextTradingDay();
    EXPECT_FALSE(day.IsHoliday());
    day = CKestroDay(20240105);
    day.PrevTradingDay();
    EXPECT_FALSE(day.IsHoliday());
    EXPECT_FALSE(CKestroDay(20240105).AddTradingDays(-2).IsHoliday());
    // Years far beyond the calendar give some serial, without overflow.
    CKestroDay far;
    // Nothing is compared here; the calls just have to return.
    far.SetDate(2000000000, 1, 1);
    far.SetDate(2024, 2147483647, 2147483647);
}

TEST_F(KestroDayTest, ReplyDateTexts) {
    // Times come back as hours and minutes without seconds, so 14:30:00 is 1430. A text without a
    // time gives 0, the same as midnight.
    struct Case { const char* text; int date; int time; } cases[] = {
        {"2007-03-05 00:00:00", 20070305, 0},
        {"2007-03-05 14:30:00", 20070305, 1430},
        {"20070305", 20070305, 0},
        {"2007/3/5", 20070000, 0},
        {"07-3-5", 0, 0},
        {"2007-03-05", 20070305, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseDateText(c.text), c.date) << c.text;
        EXPECT_EQ(ParseTimeText(c.text), c.time) << c.text;
    }
}

TEST_F(KestroDayTest, TodayCanBePinned) {
    // The pinned date is a Saturday: Today moves it to Friday, while TodayYmd returns it as given.
    CKestroDay::SetToday(20070707);
    EXPECT_EQ(CKestroDay::Today().GetYmd(), 20070706);
    EXPECT_EQ(CKestroDay::TodayYmd(), 20070707);
    // Zero removes the pin, so later tests see the real date again.
    CKestroDay::SetToday(0);
    EXPECT_NE(CKestroDay::Today().m_serial, 0);
}

} // namespace
