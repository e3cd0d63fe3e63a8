/*
 * Turns quotes replies into price bars. A loader builds a view_quotes call, hands it to RunQuotes,
 * which accepts or rejects the reply by its row count, then finds the columns by name and converts
 * the rows. Rows come newest first and are stored against the end of the array, so the last
 * element is the newest bar and unused slots at the front stay zero. The loaders that return a
 * list of dates also date those front slots. The intraday loader instead places a row by its
 * distance in bars from the row stored before it, computed from their time stamps.
 */
#include "server/PriceHistory.h"

#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Column indexes of a quotes reply (-1 when the reply lacks the column).
struct Columns {
    explicit Columns(const CResultSet& rs)
        : date(rs.FindColumn("Date")), close(rs.FindColumn("Last Trade")), high(rs.FindColumn("High")),
          low(rs.FindColumn("Low")), open(rs.FindColumn("Opening")), volume(rs.FindColumn("Volume")),
          split(rs.FindColumn("Split Factor")) {}
    int date, close, high, low, open, volume, split;
};

// A missing column and a cell without a leading number both read as 0, so callers cannot tell them
// from a real zero.
float Cell(const CResultSet& rs, int row, int col) {
    if (col < 0) return 0;
    return static_cast<float>(std::atof(rs.GetCell(row, col).c_str()));
}

HISTORY_BAR RowBar(const CResultSet& rs, const Columns& c, int row) {
    // The values are positional and must follow the field order of HISTORY_BAR, which differs from
    // the member order of Columns.
    return HISTORY_BAR{Cell(rs, row, c.open),  Cell(rs, row, c.high),   Cell(rs, row, c.low),
                       Cell(rs, row, c.close), Cell(rs, row, c.volume), Cell(rs, row, c.split)};
}

// Runs the call and keeps the reply only with 1 to maxRows rows (any number
// of rows from 1 when maxRows is negative).
std::unique_ptr<CResultSet> RunQuotes(CKestroServer& server, std::string call, int kind, int maxRows,
                                      int passThrough) {
    std::unique_ptr<CResultSet> rs(server.Query(call, kind, passThrough));
    if (!rs) return nullptr;
    const int rows = rs->GetStoredRowCount();
    // The loaders compute their first slot as count minus rows, so a reply longer than maxRows
    // would give a negative index; it is refused whole rather than cut.
    if (rows < 1 || (maxRows >= 0 && rows > maxRows)) return nullptr;
    return rs;
}

CallBuilder QuotesCall(const std::string& symbol, int securityId) {
    CallBuilder call("view_quotes");
    // A positive id goes into the call directly; otherwise a nested fn_security_id call on the
    // symbol takes its place as the first argument.
    if (securityId > 0)
        call.Int(securityId);
    else
        call.Call(CallBuilder("fn_security_id").Str(symbol).Null());
    return call;
}

// Dates of slots first-1 .. 0, each one trading day before the next.
void BackFillDates(std::vector<uint32_t>& dates, int first) {
    // With first at 0 there is no slot to fill, and with first at the size no bar was stored, so
    // there is no date to count back from.
    if (first <= 0 || first >= static_cast<int>(dates.size())) return;
    CKestroDay day;
    day.SetYmd(static_cast<int>(dates[static_cast<std::size_t>(first)]));
    for (int i = first - 1; i >= 0; --i) dates[static_cast<std::size_t>(i)] = static_cast<uint32_t>(day.PrevTradingDay().GetYmd());
}

// Serial number of the day with weekday 1 in this day's week: serial 1004 with weekday 5 gives
// 1000. On weekday 1 or 0 the result is 0, which callers read as "no open week", so the next older
// row starts a new bar.
int WeekStart(const CKestroDay& day) {
    const int d = day.GetWeekday();
    return d > 1 ? day.m_serial - d + 1 : 0;
}

// Stores the first m rows (m <= count), newest first on the wire, into
// bars[count - m .. count - 1].
void FillDaily(const CResultSet& rs, int m, HISTORY_BAR* bars, int count, int* date, int* time,
               std::vector<uint32_t>& dates) {
    const Columns c(rs);
    const int first = count - m;
    if (c.close >= 0) {
        // Runs from the oldest row to the newest, so that *date and *time, overwritten on each
        // pass, end with the values of row 0.
        for (int row = m - 1; row >= 0; --row) {
            // With count 5 and m 3, first is 2: row 2 goes to slot 2, row 1 to slot 3 and row 0,
            // the newest, to slot 4.
            const int slot = first + (m - 1 - row);
            bars[slot] = RowBar(rs, c, row);
            const std::string text = c.date >= 0 ? rs.GetCell(row, c.date) : std::string();
            const int ymd = c.date >= 0 ? ParseDateText(text) : 0;
            dates[static_cast<std::size_t>(slot)] = static_cast<uint32_t>(ymd);
            if (date) *date = ymd;
            if (time) *time = ParseTimeText(text);
        }
    }
    BackFillDates(dates, first);
}

} // namespace

const char* DailyIntervalCode(int timeFrame) {
    switch (timeFrame) {
    case 1: return "3";
    case 2: return "2";
    default: return "4";
    }
}

const char* IntradayIntervalCode(int timeFrame) {
    switch (timeFrame) {
    case 4: return "8";
    case 5: return "6";
    case 6: return "5";
    default: return "9";
    }
}

int LoadPriceHistory(CKestroServer& server, const std::string& symbol, int securityId, HISTORY_BAR* bars,
                     int count, int* date, int* time, std::vector<uint32_t>* dates, int timeFrame,
                     int passThrough) {
    if (!bars || count <= 0 || !dates) return 0;
    // Cleared before the query, so the bars are zero after a failed call too, while dates is
    // resized only once a reply has been accepted.
    std::memset(bars, 0, sizeof(HISTORY_BAR) * static_cast<std::size_t>(count));
    CallBuilder call = QuotesCall(symbol, securityId);
    // *date is read here as an argument of the call and is overwritten later with a date from the
    // reply, so a caller that loads again must set it anew.
    call.Int(0).Int(0).Int(date ? *date : 0).Int(std::atoi(DailyIntervalCode(timeFrame))).Int(count).Int(7);
    auto rs = RunQuotes(server, call.Text(), kServerData, count, passThrough);
    if (!rs) return 0;
    dates->assign(static_cast<std::size_t>(count), 0);
    if (timeFrame != 1) {
        FillDaily(*rs, rs->GetStoredRowCount(), bars, count, date, time, *dates);
        return rs->GetStoredRowCount();
    }

    // Weekly: the rows are days, folded into calendar weeks.
    const Columns c(*rs);
    const int m = rs->GetStoredRowCount();
    int slot = count;
    int weekStart = 0;
    int made = 0;
    // slot is the bar being built and moves down from count; weekStart is the first serial of its
    // week. Without a closing price column the loop does not run and no bar is made.
    for (int row = 0; row < m && slot >= 0 && c.close >= 0; ++row) {
        const std::string text = c.date >= 0 ? rs->GetCell(row, c.date) : std::string();
        const int ymd = c.date >= 0 ? ParseDateText(text) : 0;
        CKestroDay day;
        day.SetYmd(ymd);
        const HISTORY_BAR b = RowBar(*rs, c, row);
        // The row lies in the week of the bar in progress. Rows get older, so the bar keeps the
        // close, split factor and date of its first row, while open is replaced each time and ends
        // as the open of the week's oldest day.
        if (weekStart > 0 && day.m_serial >= weekStart && slot < count) {
            HISTORY_BAR& w = bars[slot];
            w.high = std::max(w.high, b.high);
            if (b.low < w.low) w.low = b.low;
            w.open = b.open;
            w.volume += b.volume;
            continue;
        }
        // Tested after the folding above, so older days of the week in slot 0 are still added;
        // only a further week, which has no slot left, ends the loop.
        if (slot == 0) break;
        weekStart = WeekStart(day);
        --slot;
        bars[slot] = b;
        (*dates)[static_cast<std::size_t>(slot)] = static_cast<uint32_t>(ymd);
        if (time) *time = ParseTimeText(text);
        ++made;
    }
    BackFillDates(*dates, slot);
    if (date) *date = static_cast<int>((*dates)[static_cast<std::size_t>(count - 1)]);
    return made;
}

bool LoadPriceHistoryAlloc(CKestroServer& server, const std::string& symbol, int securityId, int* count,
                           int* date, int* time, std::vector<uint32_t>* dates, int timeFrame, bool allBars,
                           std::vector<HISTORY_BAR>* bars, int passThrough) {
    if (!count || !bars || !dates) return false;
    bars->clear();
    CallBuilder call = QuotesCall(symbol, securityId);
    call.Int(0).Int(0).Int(0).Int(std::atoi(DailyIntervalCode(timeFrame))).Int(allBars ? 0 : *count).Int(7);
    // Without allBars a zero or negative *count gives a limit of 0, which refuses any reply; -1
    // lifts the upper limit.
    auto rs = RunQuotes(server, call.Text(), kServerData, allBars ? -1 : std::max(*count, 0), passThrough);
    if (!rs) return false;
    // Every bar the reply holds: its announced row count sizes nothing beyond
    // the rows it sent.
    const int m = rs->GetStoredRowCount();
    if (m < 1) return false;
    // With *count 100 and 40 rows the vectors get 100 entries, the rows fill slots 60 to 99 and
    // *count stays 100. With allBars, 250 rows make 250 entries and *count becomes 250.
    const int size = std::max(*count, m);
    bars->assign(static_cast<std::size_t>(size), HISTORY_BAR{});
    if (m >= *count) *count = m;
    dates->assign(static_cast<std::size_t>(size), 0);
    FillDaily(*rs, m, bars->data(), size, date, time, *dates);
    return true;
}

int LoadCloseHistory(CKestroServer& server, const std::string& symbol, float* closes, int count, int* date,
                     int timeFrame) {
    if (!closes || count <= 0) return 0;
    std::fill(closes, closes + count, 0.0f);
    CallBuilder call("view_quotes");
    call.Call(CallBuilder("fn_security_id").Str(symbol).Null());
    call.Int(0).Int(0).Int(date ? *date : 0).Int(std::atoi(DailyIntervalCode(timeFrame))).Int(count).Int(2);
    auto rs = RunQuotes(server, call.Text(), kServerData, count, 0);
    if (!rs) return 0;
    const int m = rs->GetStoredRowCount();
    const int dateCol = rs->FindColumn("Date");
    const int closeCol = rs->FindColumn("Last Trade");
    // The closes stay zero and *date is left as it was, although the row count is returned.
    if (closeCol < 0) return m;
    auto rowDate = [&](int row) { return dateCol >= 0 ? ParseDateText(rs->GetCell(row, dateCol)) : 0; };
    if (timeFrame == 1) {
        int slot = count;
        int weekStart = 0;
        for (int row = 0; row < m; ++row) {
            const int ymd = rowDate(row);
            if (row == 0 && date) *date = ymd;
            CKestroDay day;
            day.SetYmd(ymd);
            // The first row seen of a week is its newest day, whose close is the week's close, so
            // the older days are passed over.
            if (weekStart > 0 && day.m_serial >= weekStart) continue;
            if (slot == 0) break;
            weekStart = WeekStart(day);
            closes[--slot] = Cell(*rs, row, closeCol);
        }
        // This is the number of daily rows read, not the number of weekly closes stored.
        return m;
    }
    const int first = count - m;
    for (int row = m - 1; row >= 0; --row) {
        closes[first + (m - 1 - row)] = Cell(*rs, row, closeCol);
        if (date) *date = rowDate(row);
    }
    return m;
}

namespace {

// hhmm of a raw bar time labelled by the end of its bar.
int LabelBarTime(int hhmm, int timeFrame) {
    // The minutes are rounded up past the current interval, even from an exact multiple: for time
    // frame 4, 931 and 934 become 935 and 935 becomes 940. For time frame 5, 945 gives minute 60,
    // which carries to 1000.
    int h = hhmm / 100, m = hhmm % 100;
    switch (timeFrame) {
    case 4: m = (m / 5 + 1) * 5; break;
    case 5: m = (m / 15 + 1) * 15; break;
    case 6: return (h + 1) * 100;
    default: return hhmm;
    }
    if (m >= 60) {
        m -= 60;
        ++h;
    }
    return h * 100 + m;
}

} // namespace

bool LoadIntradayBars(CKestroServer& server, const std::string& symbol, INTERVAL_BAR* bars, int count, int* date,
                      int* time, int securityId, int timeFrame) {
    if (!bars || count <= 0) return false;
    std::memset(bars, 0, sizeof(INTERVAL_BAR) * static_cast<std::size_t>(count));
    CallBuilder fn("fn_Get_Security_ID");
    fn.Str(symbol);
    if (securityId > 0)
        fn.Int(securityId);
    else
        fn.Null();
    // Asks for a quarter more rows than bars, 125 for 100, because rows on holidays or outside the
    // session are dropped below.
    const int rows = count + count / 4;
    CallBuilder call("view_quotes");
    call.Call(fn).Int(0).Int(0).Int(0).Int(std::atoi(IntradayIntervalCode(timeFrame))).Int(rows).Int(6);
    auto rs = RunQuotes(server, call.Text(), kServerInterval, rows, 0);
    if (!rs) return false;

    const int dateCol = rs->FindColumn("trade_date");
    const int cols[5] = {rs->FindColumn("open"), rs->FindColumn("high"), rs->FindColumn("low"),
                         rs->FindColumn("last"), rs->FindColumn("volume")};
    auto rowBar = [&](int row) {
        return INTERVAL_BAR{Cell(*rs, row, cols[0]), Cell(*rs, row, cols[1]), Cell(*rs, row, cols[2]),
                            Cell(*rs, row, cols[3]), Cell(*rs, row, cols[4])};
    };
    // Hourly labels fall on full hours, so 1000 is the earliest one accepted; the other time
    // frames start at 931.
    const int sessionStart = timeFrame == 6 ? 1000 : 931;
    bool stored = false;
    int k = count - 1;
    int64_t prevStamp = 0;
    const int m = rs->GetStoredRowCount();
    for (int row = 0; row < m; ++row) {
        const std::string text = dateCol >= 0 ? rs->GetCell(row, dateCol) : std::string();
        const int ymd = ParseDateText(text);
        const int t = LabelBarTime(ParseTimeText(text), timeFrame);
        // Date 20240105 and time 935 give 20240105093500. The cast comes first because the product
        // does not fit an int.
        const int64_t stamp = (static_cast<int64_t>(ymd) * 10000 + t) * 100;
        CKestroDay day;
        day.SetYmd(ymd);
        const bool usable = !day.IsHoliday() && t >= sessionStart && t <= 1600;
        // Until a usable row turns up, *date and *time follow every row, so they end on the newest
        // usable one, which goes into the last slot.
        if (!stored) {
            if (date) *date = ymd;
            if (time) *time = t;
            if (!usable) continue;
            bars[k] = rowBar(row);
            prevStamp = stamp;
            stored = true;
            if (k <= 0) break;
            continue;
        }
        if (!usable) continue;
        const int n = IntradayBarsBetween(stamp, prevStamp, timeFrame);
        // A row with the same stamp as the last stored one, or a later one on the same day, gives
        // less than 1 and is dropped, which keeps the slots in time order.
        if (n < 1) continue;
        prevStamp = stamp;
        k -= n;
        if (k >= 0) {
            const INTERVAL_BAR b = rowBar(row);
            bars[k] = b;
            // With k at 10 and n of 3 the row goes to slot 7, and slots 8 and 9 become flat bars
            // at its close with no volume.
            for (int j = k + 1; j <= k + n - 1 && j < count; ++j) bars[j] = INTERVAL_BAR{b.close, b.close, b.close, b.close, 0};
        }
        if (k <= 0) break;
    }
    return stored;
}

int IntradayBarsBetween(int64_t first, int64_t second, int timeFrame) {
    if (first == second) return 0;
    const int d1 = static_cast<int>(first / 1000000), d2 = static_cast<int>(second / 1000000);
    const int h1 = static_cast<int>(first / 10000 % 100), m1 = static_cast<int>(first / 100 % 100);
    const int h2 = static_cast<int>(second / 10000 % 100), m2 = static_cast<int>(second / 100 % 100);
    const int length = timeFrame == 4 ? 5 : timeFrame == 5 ? 15 : timeFrame == 6 ? 60 : 1;
    CKestroDay day1, day2;
    day1.SetYmd(d1);
    day2.SetYmd(d2);
    const int r = day1.TradingDaysBetween(day2.m_serial);
    if (r == 0) {
        // Hourly labels carry no minutes, so the hours alone decide: 1000 to 1300 is 3 bars.
        if (timeFrame == 6) return h2 - h1;
        return ((h2 - h1) * 60 + (m2 - m1)) / length;
    }
    // A full day has seven hourly labels, 10 to 16. From 1500 to 1000 with r at 1 this is 0 + 1 +
    // 1 = 2 bars: 1600 and 1000.
    if (timeFrame == 6) return 7 * (r - 1) + (16 - h1) + (h2 - 9);
    const int a = h1 == 16 ? 1 : (60 - m1) + 60 * (15 - h1);
    const int b = h2 == 9 ? m2 - 31 : m2 + 29 + 60 * (h2 - 10);
    return (390 * (r - 1) + a + b) / length;
}

void* LoadTicks(CKestroServer&, const std::string&, int, int, int* count) {
    if (count) *count = 0;
    return nullptr;
}
