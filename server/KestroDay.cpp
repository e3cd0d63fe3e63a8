/*
 * Converts calendar dates to 16-bit serials that count weekdays only, and steps from one trading
 * day to another. Monday 1 January 1900 is serial 1 and each week takes five serials, so a weekend
 * date has none of its own and moves to a weekday beside it. The setters go through DayNumber and
 * SerialOf, and GetDate works the way back for the getters. The holiday set is one global shared
 * by all day objects: BuildTradingCalendar fills it from the gaps between trading dates, and the
 * stepping methods then pass over what it holds.
 */
#include "server/KestroDay.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace {

// The holiday set: one bit per 16-bit serial, so that a step can pass over a
// long run of holidays (a reply may leave decades without a trading day) a
// word at a time.
class HolidaySet {
public:
    bool count(uint16_t s) const { return (m_bits[s >> 6] >> (s & 63)) & 1u; }
    void insert(uint16_t s) {
        std::uint64_t& w = m_bits[s >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (s & 63);
        // Only a holiday that is new to the set changes the size and the version, so adding the
        // same date twice has no effect.
        if (!(w & bit)) {
            w |= bit;
            ++m_size;
            ++m_version;
        }
    }
    void clear() {
        // Clearing an empty set leaves the version as it was, since nothing a reader could have
        // derived from it has changed.
        if (m_size) ++m_version;
        m_bits.fill(0);
        m_size = 0;
    }
    std::size_t size() const { return m_size; }
    std::uint64_t version() const { return m_version; }
    // The next serial from `serial` in the direction of `step` (+1 or -1)
    // that is not a holiday, or false when every serial is one.
    bool NextFree(unsigned short& serial, int step) const {
        unsigned s = serial;
        // Counts the serials passed, so the search ends after one full circle of 65536 and
        // `serial` stays unchanged when nothing is free.
        for (int seen = 0; seen <= 0x10000;) {
            s = (s + static_cast<unsigned>(step)) & 0xFFFFu;
            ++seen;
            const std::uint64_t w = m_bits[s >> 6];
            if (w == ~std::uint64_t{0}) {
                // A whole word of holidays: on to its last serial this way.
                seen += step > 0 ? static_cast<int>(63 - (s & 63)) : static_cast<int>(s & 63);
                // Going forward from 130 in a full word, this moves to 191, and the next step
                // enters the following word at 192.
                s = step > 0 ? (s | 63u) : (s & ~63u);
                continue;
            }
            if (!((w >> (s & 63)) & 1u)) {
                serial = static_cast<unsigned short>(s);
                return true;
            }
        }
        return false;
    }

private:
    // Bit s & 63 of word s >> 6 stands for serial s; a 16-bit serial cannot index past the 1024
    // words.
    std::array<std::uint64_t, 0x10000 / 64> m_bits{};
    std::size_t m_size = 0;
    std::uint64_t m_version = 0;
};

HolidaySet g_holidayMap;
// A YYYYMMDD date that stands in for the clock in TodayYmd; 0 or less means the real date.
int g_todayOverride = 0;

// Day number: days since Sunday 31 December 1899, with every year divisible
// by four after 1900 taken as a leap year. Worked in 64 bits, so that any
// year, month and day a file or reply holds gives a number (far outside the
// serial range for absurd ones) instead of overflowing.
long long DayNumber(long long year, long long month, long long day) {
    if (year == 1900 && month == 1) return day;
    if (year == 1900 && month == 2) return day + 31;
    long long mp, yp;
    if (month >= 3) {
        mp = month - 3;
        yp = year;
    } else {
        mp = month + 9;
        yp = year - 1;
    }
    // Months run from March, so the leap day falls at the end of the counted year. For 2 January
    // 2024, mp is 10 and yp is 2023: 306 + 2 + 44925 + 59 = 45292.
    return (153 * mp + 2) / 5 + day + (1461 * yp - 2775900) / 4 + 59;
}

// The remainder of the day number by 7 is 0 for Sunday, 1 for Monday and 6 for Saturday. Backward,
// Saturday becomes 5, and Sunday's 5 * w + 0 is already the Friday before. Forward, Sunday becomes
// 1, and Saturday's 5 * w + 6 is already the next Monday. Day 45292 is 6470 weeks and 2 days, so
// its serial is 32352.
int SerialOf(int year, int month, int day, bool forward) {
    const long long n = DayNumber(year, month, day);
    long long r = n % 7;
    const long long w = n / 7;
    if (forward) {
        if (r == 0) r = 1;
    } else {
        if (r == 6) r = 5;
    }
    return static_cast<uint16_t>(5 * w + r);
}

// Splits YYYYMMDD / YYMMDD with the given two-digit cut.
void SplitYmd(int ymd, int cut, int* year, int* month, int* day) {
    int y = ymd / 10000;
    *month = (ymd % 10000) / 100;
    *day = ymd % 100;
    // With a cut of 50, 240102 is in 2024 and 700102 in 1970. A three-digit year counts from 1900,
    // so 1240102 is in 2024 as well.
    if (y < 1900) y = (y < cut) ? 2000 + y : 1900 + y;
    *year = y;
}

// The serial of YYYYMMDD / YYMMDD without the 16-bit cut: dates after the
// last serial (in March 2151) give more than 0xFFFF, so a caller can tell
// them from dates that wrapped around. 0 for a value below 1.
long long WideSerialOfYmd(int ymd) {
    if (ymd < 1) return 0;
    int y, m, d;
    SplitYmd(ymd, 50, &y, &m, &d);
    const long long n = DayNumber(y, m, d);
    long long r = n % 7;
    // Weekends fall back to Friday just as in the backward form of SerialOf, so both give the same
    // serial for a date in range.
    if (r == 6) r = 5;
    return 5 * (n / 7) + r;
}

bool FitsSerial(long long serial) { return serial >= 1 && serial <= 0xFFFF; }

// `from` must not lie past the end of the text, or substr throws; the two parsers check the length
// before they call this. A part that does not start with a number gives 0.
int AtolRange(const std::string& text, std::size_t from, std::size_t count) {
    return static_cast<int>(std::atol(text.substr(from, count).c_str()));
}

} // namespace

// The list last given to BuildTradingCalendar, kept as it came, with any dates that the holiday
// set leaves out.
std::vector<uint32_t> g_tradeDates;

CKestroDay::CKestroDay(int ymd) {
    if (ymd < 1) return;
    int y, m, d;
    // The two-digit cut is 70 here but 50 in SetYmd, so 600102 is in 2060 when constructed and in
    // 1960 when set.
    SplitYmd(ymd, 70, &y, &m, &d);
    SetDate(y, m, d);
}

CKestroDay& CKestroDay::Copy(const CKestroDay& other) {
    m_serial = other.m_serial;
    return *this;
}

CKestroDay& CKestroDay::SetSerial(unsigned short serial) {
    m_serial = serial;
    return *this;
}

// A weekend date moves back to Friday, so GetDate may return another day than was set: Saturday 6
// January 2024 is stored as Friday the 5th.
int CKestroDay::SetDate(int year, int month, int day) {
    m_serial = static_cast<unsigned short>(SerialOf(year, month, day, false));
    return m_serial;
}

// As SetDate, but a weekend moves on to Monday: 6 January 2024 is stored as the 8th.
int CKestroDay::SetDateForward(int year, int month, int day) {
    m_serial = static_cast<unsigned short>(SerialOf(year, month, day, true));
    return m_serial;
}

int CKestroDay::SetYmd(int ymd) {
    if (ymd < 1) {
        m_serial = 0;
        return 0;
    }
    int y, m, d;
    SplitYmd(ymd, 50, &y, &m, &d);
    return SetDate(y, m, d);
}

int CKestroDay::SetYmdForward(int ymd) {
    if (ymd < 1) {
        m_serial = 0;
        return 0;
    }
    int y, m, d;
    SplitYmd(ymd, 50, &y, &m, &d);
    return SetDateForward(y, m, d);
}

void CKestroDay::GetDate(int* year, int* month, int* day) const {
    // Serial 0, which SetYmd stores for a value below 1, wraps to 65535 here and reads as 14 March
    // 2151, so a caller must test for 0 before using the date.
    unsigned int b = static_cast<uint16_t>(m_serial - 1);
    // Turns weekdays back into calendar days since 1 January 1900: serial 32352 gives 32351, then
    // 6470 * 7 + 1 = 45291.
    b = (b / 5) * 7 + (b % 5);
    if (b <= 30) {
        *year = 1900;
        *month = 1;
        *day = static_cast<int>(b) + 1;
        return;
    }
    if (b <= 58) {
        *year = 1900;
        *month = 2;
        *day = static_cast<int>(b) - 30;
        return;
    }
    // Undoes DayNumber in quarter days, where four years are 1461 days. For 45291, t is 180931,
    // which is 123 years and a rest of 1228; then u is 1537, mp is 10 and the day is 2.
    const int t = static_cast<int>(4 * b) - 233;
    int y = t / 1461 + 1900;
    const int u = ((t % 1461) / 4) * 5 + 2;
    const int mp = u / 153;
    *day = (u % 153) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February of the following year:
    // the example ends as 2 January 2024.
    if (mp < 10) {
        *month = mp + 3;
    } else {
        *month = mp - 9;
        ++y;
    }
    *year = y;
}

int CKestroDay::GetYear() const {
    int y, m, d;
    GetDate(&y, &m, &d);
    return y;
}

int CKestroDay::GetMonth() const {
    int y, m, d;
    GetDate(&y, &m, &d);
    return m;
}

int CKestroDay::GetDay() const {
    int y, m, d;
    GetDate(&y, &m, &d);
    return d;
}

int CKestroDay::GetDecade() const {
    const int y = GetYear();
    return y - (y % 10);
}

int CKestroDay::GetQuarter() const { return (GetMonth() - 1) / 3 + 1; }

int CKestroDay::GetWeekday() const {
    // Monday is 1 and Friday 5; a Friday's serial is a multiple of five, hence the 0.
    const int r = m_serial % 5;
    return r == 0 ? 5 : r;
}

int CKestroDay::GetYmd() const {
    int y, m, d;
    GetDate(&y, &m, &d);
    return y * 10000 + m * 100 + d;
}

std::string CKestroDay::FormatYmd() const {
    int y, m, d;
    GetDate(&y, &m, &d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
    return buf;
}

// Years since 1900 followed by the month: 20240102 gives 12401. Keys rise with time, also across
// 2000, where 9912 is followed by 10001.
int CKestroDay::GetMonthKey() const { return (GetYmd() - 19000000) / 100; }

std::string CKestroDay::Format(const char* format) const {
    int y, m, d;
    GetDate(&y, &m, &d);
    if (!format) format = "%.2d/%.2d/%.2d";
    char buf[128];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The format receives three ints in the order month, day, two-digit year, and its conversions
    // must match them. Output beyond 127 characters is cut off.
    std::snprintf(buf, sizeof buf, format, m, d, y % 100);
#pragma GCC diagnostic pop
    return buf;
}

bool CKestroDay::IsHoliday() const { return IsHolidaySerial(m_serial); }

bool CKestroDay::IsHolidaySerial(int serial) {
    return g_holidayMap.count(static_cast<uint16_t>(serial)) != 0;
}

// Counts serials, so five days are one week; holidays are not passed over, and the result wraps at
// 16 bits.
CKestroDay& CKestroDay::AddDays(int n) {
    m_serial = static_cast<unsigned short>(m_serial + n);
    return *this;
}

CKestroDay& CKestroDay::SubtractDays(int n) {
    m_serial = static_cast<unsigned short>(m_serial - n);
    return *this;
}

// To the next serial in `step`'s direction that is not a holiday; when
// holidays cover every serial the day moves one step.
static void StepTradingDay(unsigned short& serial, int step) {
    if (!g_holidayMap.NextFree(serial, step)) serial = static_cast<unsigned short>(serial + step);
}

CKestroDay& CKestroDay::NextTradingDay() {
    StepTradingDay(m_serial, 1);
    return *this;
}

CKestroDay& CKestroDay::PrevTradingDay() {
    StepTradingDay(m_serial, -1);
    return *this;
}

CKestroDay& CKestroDay::AddTradingDays(int n) {
    if (n > 0) {
        for (int i = 0; i < n; ++i) NextTradingDay();
    } else {
        for (int i = 0; i < -n; ++i) PrevTradingDay();
    }
    return *this;
}

// Counts the serials from the earlier to the later day, less the holidays strictly between them;
// the two ends are not tested. From 10 to 15 with a holiday at 12 the result is 4, whichever day
// comes first.
int CKestroDay::TradingDaysBetween(unsigned short otherSerial) const {
    const int lo = m_serial < otherSerial ? m_serial : otherSerial;
    const int hi = m_serial < otherSerial ? otherSerial : m_serial;
    int count = hi - lo;
    for (int s = lo + 1; s < hi; ++s)
        if (IsHolidaySerial(s)) --count;
    return count < 0 ? 0 : count;
}

int CKestroDay::CalendarDaysBetween(CKestroDay other) const {
    int y1, m1, d1, y2, m2, d2;
    GetDate(&y1, &m1, &d1);
    other.GetDate(&y2, &m2, &d2);
    if (y1 * 10000 + m1 * 100 + d1 > y2 * 10000 + m2 * 100 + d2) {
        std::swap(y1, y2);
        std::swap(m1, m2);
        std::swap(d1, d2);
    }
    // Within one month the difference of the days is enough. Otherwise, from 30 January to 1 March
    // 2024, the parts below add up to 1 + 29 + 1 = 31.
    if (y1 == y2 && m1 == m2) return d2 - d1;
    // Rest of the earlier month, whole months and years between, then the
    // days into the later month.
    int days = DaysInMonth(m1, y1) - d1;
    int y = y1, m = m1 + 1;
    if (m > 12) {
        m = 1;
        ++y;
    }
    while (y < y2) {
        // From January of a year before the last one, the whole year is added at once.
        if (m == 1) {
            days += DaysInYear(y);
            ++y;
            continue;
        }
        days += DaysInMonth(m, y);
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    while (m < m2) days += DaysInMonth(m++, y);
    return days + d2;
}

// Looks only at year and month, so 31 January to 1 February counts as 1. Comparing the serials
// first keeps the result from being negative.
int CKestroDay::MonthsBetween(CKestroDay other) const {
    int y1, m1, d1, y2, m2, d2;
    GetDate(&y1, &m1, &d1);
    other.GetDate(&y2, &m2, &d2);
    if (m_serial < other.m_serial) return (y2 - y1) * 12 + (m2 - m1);
    return (y1 - y2) * 12 + (m1 - m2);
}

CKestroDay& CKestroDay::AddMonths(int n) {
    int y, m, d;
    GetDate(&y, &m, &d);
    m += n;
    // Only a month past 12 is carried into the year, so n must not take it below 1. November 2024
    // plus 14 gives month 25: two years on and month 1, January 2026.
    if (m > 12) {
        y += (m - 13) / 12 + 1;
        m = (m - 13) % 12 + 1;
    }
    SetDate(y, m, d);
    return *this;
}

CKestroDay& CKestroDay::SubtractMonths(int n) {
    int y, m, d;
    GetDate(&y, &m, &d);
    m -= n;
    if (m < 1) {
        // Month 0 is December of the year before. February minus 14 gives -12, which is December
        // two years back.
        y = y - 1 - (-m) / 12;
        m = 12 - ((-m) % 12);
    }
    // The original day is dropped for the 15th, which each month has; a weekend moves it back to
    // the 13th at the earliest, so the month stays right.
    SetDate(y, m, 15);
    return *this;
}

CKestroDay& CKestroDay::PrevQuarter() {
    int y, m, d;
    GetDate(&y, &m, &d);
    m -= 3;
    if (m < 1) {
        m += 12;
        --y;
    }
    SetDate(y, m, d);
    // SetDate has already dealt with weekends; this deals with a holiday on the day reached.
    if (IsHoliday()) PrevTradingDay();
    return *this;
}

CKestroDay& CKestroDay::LastTradingDayOfMonth() {
    const int month = GetMonth();
    // Steps to the first weekday of the next month and then back to the nearest trading day. When
    // the month has no trading day, the result lies in an earlier one.
    do {
        m_serial = static_cast<unsigned short>(m_serial + 1);
    } while (GetMonth() == month);
    return PrevTradingDay();
}

int CKestroDay::DaysInYear(int year) {
    return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 366 : 365;
}

int CKestroDay::DaysInMonth(int month, int year) {
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) return DaysInYear(year) == 366 ? 29 : 28;
    // Guards the table index; an invalid month has 0 days.
    if (month < 1 || month > 12) return 0;
    return kDays[month - 1];
}

CKestroDay CKestroDay::Today() {
    CKestroDay day;
    // On a Saturday or Sunday this becomes the Friday before, whereas TodayYmd returns the
    // calendar date itself.
    day.SetYmd(TodayYmd());
    return day;
}

int CKestroDay::TodayYmd() {
    if (g_todayOverride > 0) return g_todayOverride;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

void CKestroDay::SetToday(int ymd) { g_todayOverride = ymd; }

int BuildTradingCalendar(const std::vector<uint32_t>& tradingDates) {
    g_holidayMap.clear();
    g_tradeDates = tradingDates;
    // Without trading dates no holiday is known, and each weekday counts as a trading day.
    if (tradingDates.empty()) return 1;
    // A date outside the serial range (before 1900 or after March 2151) would
    // wrap around and turn every serial between into a holiday: it is left out.
    int prev = 0;
    // Walks from the back, so the list must come newest first; in rising order no gap would be
    // found. Between 20231229 (serial 32350) and 20240102 (32352), serial 32351 becomes a holiday.
    // Days before the first and after the last date stay free.
    for (std::size_t i = tradingDates.size(); i-- > 0;) {
        const long long wide = WideSerialOfYmd(static_cast<int>(tradingDates[i]));
        if (!FitsSerial(wide)) continue;
        const int cur = static_cast<int>(wide);
        if (prev > 0 && cur - prev > 1)
            for (int s = prev + 1; s < cur; ++s) g_holidayMap.insert(static_cast<uint16_t>(s));
        prev = cur;
    }
    return 1;
}

// Adds to the set as it stands, so it has to run after BuildTradingCalendar, which empties it.
int AddHolidays(const std::vector<uint32_t>& holidayDates) {
    for (uint32_t ymd : holidayDates) {
        const long long serial = WideSerialOfYmd(static_cast<int>(ymd));
        if (FitsSerial(serial)) g_holidayMap.insert(static_cast<uint16_t>(serial));
    }
    return 1;
}

void ClearTradingCalendar() { g_holidayMap.clear(); }

std::size_t HolidayCount() { return g_holidayMap.size(); }

std::uint64_t TradingCalendarVersion() {
    return g_holidayMap.version();
}

// Reads the parts at 0, 5 and 8 from a dashed date or a 19-character date and time, and at 0, 4
// and 6 from compact text: 2024-01-02 and 20240102 both give 20240102. Other text shorter than 8
// characters gives 0; month and day are not checked for range.
int ParseDateText(const std::string& text) {
    const std::size_t len = text.size();
    if (len == 19 || (len >= 10 && text.find('-') != std::string::npos))
        return AtolRange(text, 0, 4) * 10000 + AtolRange(text, 5, 2) * 100 + AtolRange(text, 8, 2);
    if (len < 8) return 0;
    return AtolRange(text, 0, 4) * 10000 + AtolRange(text, 4, 2) * 100 + AtolRange(text, 6, 2);
}

// Gives hours and minutes as HHMM, so 10:30:00 is 1030. Text without a time gives 0, the same as
// midnight.
int ParseTimeText(const std::string& text) {
    if (text.size() != 19) return 0;
    return AtolRange(text, 11, 2) * 100 + AtolRange(text, 14, 2);
}
