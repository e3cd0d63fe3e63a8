#pragma once
// The trading-day calendar: a date held as a weekday serial (Mondays to
// Fridays counted from Monday 1 January 1900 = 1, 0 = no date) and the
// process-wide set of exchange holidays that trading-day steps skip.
#include <cstdint>
#include <string>
#include <vector>

class CKestroDay {
public:
    CKestroDay() = default;
    // From YYYYMMDD or YYMMDD; a two-digit year below 70 is 20yy, other years
    // below 1900 are 19yy. A value below 1 gives serial 0.
    CKestroDay(int ymd);
    CKestroDay(const CKestroDay& other) = default;
    CKestroDay& operator=(const CKestroDay& other) = default;

    CKestroDay& Copy(const CKestroDay& other);
    CKestroDay& SetSerial(unsigned short serial);

    // Each returns the new serial. SetDate moves a weekend to the Friday
    // before, SetDateForward to the Monday after. Out-of-range months and
    // days roll over through the day-count formula.
    int SetDate(int year, int month, int day);
    int SetDateForward(int year, int month, int day);
    // YYYYMMDD or YYMMDD with a two-digit year below 50 as 20yy, else 19yy.
    int SetYmd(int ymd);
    int SetYmdForward(int ymd);

    void GetDate(int* year, int* month, int* day) const;
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetDecade() const;
    int GetQuarter() const;
    int GetWeekday() const;  // 1 Monday ... 5 Friday
    int GetYmd() const;
    std::string FormatYmd() const;
    int GetMonthKey() const;  // (year - 1900) * 100 + month
    // printf format taking month, day and year % 100 as three ints, in that
    // order; null means "%.2d/%.2d/%.2d".
    std::string Format(const char* format = nullptr) const;

    bool IsHoliday() const;
    static bool IsHolidaySerial(int serial);

    CKestroDay& AddDays(int n);
    CKestroDay& SubtractDays(int n);
    CKestroDay& NextTradingDay();
    CKestroDay& PrevTradingDay();
    CKestroDay& AddTradingDays(int n);
    int TradingDaysBetween(unsigned short otherSerial) const;
    int CalendarDaysBetween(CKestroDay other) const;
    int MonthsBetween(CKestroDay other) const;
    CKestroDay& AddMonths(int n);
    CKestroDay& SubtractMonths(int n);
    CKestroDay& PrevQuarter();
    CKestroDay& LastTradingDayOfMonth();

    static int DaysInYear(int year);
    static int DaysInMonth(int month, int year);

    // Today's local date (a weekend counts as its Friday). Tests may pin it
    // with SetToday(YYYYMMDD); SetToday(0) returns to the clock.
    static CKestroDay Today();
    // Today's local calendar date as YYYYMMDD (a weekend stays as it is).
    static int TodayYmd();
    static void SetToday(int ymd);

    bool operator==(const CKestroDay& o) const { return m_serial == o.m_serial; }
    bool operator!=(const CKestroDay& o) const { return m_serial != o.m_serial; }
    bool operator<(const CKestroDay& o) const { return m_serial < o.m_serial; }
    bool operator<=(const CKestroDay& o) const { return m_serial <= o.m_serial; }
    bool operator>(const CKestroDay& o) const { return m_serial > o.m_serial; }
    bool operator>=(const CKestroDay& o) const { return m_serial >= o.m_serial; }

    unsigned short m_serial = 0;
};

// Builds the holiday set from the server's trading dates (YYYYMMDD, newest
// first): every weekday missing between two consecutive dates is a holiday.
// Also keeps the list as g_tradeDates. Returns 1.
int BuildTradingCalendar(const std::vector<uint32_t>& tradingDates);
// Enters each YYYYMMDD date (weekends count as their Friday). Returns 1.
int AddHolidays(const std::vector<uint32_t>& holidayDates);
// Empties the holiday set (the trading-date list stays).
void ClearTradingCalendar();
// Number of serials in the holiday set.
std::size_t HolidayCount();
// A number that changes whenever the holiday set does: what was computed
// from trading-day steps under one version holds while it is unchanged.
std::uint64_t TradingCalendarVersion();

// The trading dates the calendar was built from, newest first.
extern std::vector<uint32_t> g_tradeDates;

// Dates in server replies: a text of 19 characters, or of 10 or more holding
// '-', is YYYY-MM-DD; one of 8 or more is YYYYMMDD; anything else gives 0.
// Parts are read by character position with atol. Result YYYYMMDD.
int ParseDateText(const std::string& text);
// hhmm from a 19-character "YYYY-MM-DD hh:mm:ss" text; 0 for any other length.
int ParseTimeText(const std::string& text);
