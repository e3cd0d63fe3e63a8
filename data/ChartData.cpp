// The chart data model: construction, reset, accessors, bar dates and times,
// and the per-range statistics of the base series.
#include "data/ChartData.h"

#include "data/KestroData.h"
#include "data/ViewBars.h"
#include "series/RangeExtremes.h"
#include "server/PriceHistory.h"

#include <algorithm>
#include <cstring>

ChartDataSettings g_chartDataSettings;
int g_intradayBusy = 0;

namespace {

const char* const kFrameNames[kTimeFrames] = {"Daily", "Weekly", "Monthly", "1 Min", "5 Min", "15 Min", "Hourly"};
const char* const kRangeNames[kTimeRanges] = {"50 Day", "6 Month", "1 Year", "2 Year"};
const char* const kBaseNames[kBaseSlots] = {"Last", "Open", "High", "Low", "Volume", "Upper Band",
                                            "Lower Band", "", "", "", "", "RS Rank"};

// The bar-count table: the data-access object's, else the shared one, else
// the built-in counts.
const CViewBars& ViewBarsTable() {
    static const CViewBars builtIn;
    if (g_pLocalData) return g_pLocalData->m_viewBars;
    if (g_pViewBars) return *g_pViewBars;
    return builtIn;
}

// Minutes since midnight of an hhmm value and back.
int ToMinutes(int hhmm) { return hhmm / 100 * 60 + hhmm % 100; }
int ToHhmm(int minutes) { return minutes / 60 * 100 + minutes % 60; }

int IntervalMinutes(int tf) {
    switch (tf) {
    case TF_MIN5: return 5;
    case TF_MIN15: return 15;
    case TF_HOURLY: return 60;
    default: return 1;
    }
}

// Bars in a session of 390 minutes, 9:30 to 16:00: 390 / 5 = 78 and 390 / 15 = 26. The 6.5 hours
// count as 7 hourly bars, labelled 10 to 16 by GetBarTime.
int BarsPerDay(int tf) {
    switch (tf) {
    case TF_MIN5: return 78;
    case TF_MIN15: return 26;
    case TF_HOURLY: return 7;
    default: return 390;
    }
}

}  // namespace

const char* TimeFrameName(int tf) { return tf >= 0 && tf < kTimeFrames ? kFrameNames[tf] : ""; }
const char* TimeRangeName(int range) { return range >= 0 && range < kTimeRanges ? kRangeNames[range] : ""; }

int ChartTodayYmd() { return CKestroDay::TodayYmd(); }

// ---- intraday time arithmetic ------------------------------------------------

int FloorToInterval(int code, int t) {
    const int h = t / 100, m = t % 100;
    switch (code) {
    // Only the minute digits are rounded down: 1037 gives 1035 here and 1030 for code 2.
    case 1: return h * 100 + (m / 5) * 5;
    case 2: return h * 100 + (m / 15) * 15;
    case 3: return h * 100;
    default: return t;
    }
}

// Gives the first boundary strictly after t, so a time already on one moves on: 1035 with code 1
// gives 1040.
int NextIntervalTime(int code, int t) {
    const int h = t / 100, m = t % 100;
    int next;
    switch (code) {
    case 0: next = m + 1; break;
    case 1: next = (m / 5 + 1) * 5; break;
    case 2: next = (m / 15 + 1) * 15; break;
    case 3: return (h + 1) * 100;
    default: return t;
    }
    // Minute 60 has to carry into the hour, as hhmm has no such minute: 1058 with code 2 gives 60,
    // hence 1100.
    return next >= 60 ? (h + 1) * 100 + (next - 60) : h * 100 + next;
}

int MinutesBetween(int a, int b) {
    if (a < b) std::swap(a, b);
    const int ha = a / 100, hb = b / 100;
    if (ha == hb) return a % 100 - b % 100;
    return (ha - hb) * 60 + (a % 100 - b % 100);
}

int HoursBetween(int a, int b) { return a / 100 - b / 100; }

CIntervalBlock::CIntervalBlock() {
    if (g_pLocalData) m_dayValue = g_pLocalData->m_dateCapacity;
}

void CIntervalBlock::Allocate(int interval, int count) {
    m_interval = interval;
    m_count = count;
    m_bars.clear();
    if (count >= 1) m_bars.assign(static_cast<std::size_t>(count), INTERVAL_BAR{0, 0, 0, 0, 0});
}

// ---- construction ------------------------------------------------------------

CChartData::CChartData() {
    const CViewBars& table = ViewBarsTable();
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        // A frame starts with at least 20 bars, and all its series get this same length, because
        // m_barCount is later used to index them.
        const int n = std::max(table.GetMaxBars(tf), 20);
        m_barCount[tf] = n;
        for (int r = 0; r < kTimeRanges; ++r) m_rangeFirstBar[tf][r] = std::max(0, table.GetStartOffset(r, tf));
        for (int s = 0; s < kBaseSlots; ++s) {
            m_base[tf][s].values.assign(static_cast<std::size_t>(n), 0.0f);
            if (tf == TF_DAILY || (s != SLOT_UPPER_BAND && s != SLOT_LOWER_BAND)) m_base[tf][s].name = kBaseNames[s];
        }
        m_extra[tf].assign(static_cast<std::size_t>(n), 0.0f);
        m_market[tf].assign(static_cast<std::size_t>(n), 0.0f);
        m_group[tf].assign(static_cast<std::size_t>(n), 0.0f);
    }
}

CChartData::~CChartData() = default;

// Forgets the security but keeps the bar counts, the price buffers and m_lastDaily. With m_loaded
// at 0, CalcBaseRanges passes over the frames, and with m_daySerials empty, daily dates are
// counted from m_lastDaily.
void CChartData::Reset() {
    m_securityId = -1;
    m_securityTypeId = 0;
    m_exchangeId = 0;
    m_trendlines.clear();
    m_daySerials.clear();
    m_oldSeries.Clear();
    m_oldSeries2.Clear();
    m_variant.Clear();
    std::fill(std::begin(m_epsValues), std::end(m_epsValues), 0.0f);
    std::fill(std::begin(m_epsDates), std::end(m_epsDates), 0);
    m_epsCount = 0;
    m_weeklyMarker = 0;
    m_dailyMarker = 0;
    std::fill(std::begin(m_markerDates), std::end(m_markerDates), 0);
    ClearNewHighLowFlags();
    std::fill(std::begin(m_intradayNewBar), std::end(m_intradayNewBar), 0);
    m_webAddress.clear();
    m_marketSymbol.clear();
    m_secondName.clear();
    m_rsRank = -1;
    m_prevRsRank = -1;
    m_storedPnf.lastSignal = 0;
    m_storedPnf.signalDate = CKestroDay();
    std::fill(std::begin(m_loaded), std::end(m_loaded), 0);
    std::fill(std::begin(m_intradayLoaded), std::end(m_intradayLoaded), 0);
}

void CChartData::ClearNewHighLowFlags() { std::memset(m_newHighLow, 0, sizeof m_newHighLow); }

// ---- accessors ---------------------------------------------------------------

int CChartData::GetBarCount(int tf) const { return tf >= 0 && tf < kTimeFrames ? m_barCount[tf] : 0; }

PLOT_SLOT* CChartData::GetSlot(int tf, int key) {
    return const_cast<PLOT_SLOT*>(static_cast<const CChartData*>(this)->GetSlot(tf, key));
}

const PLOT_SLOT* CChartData::GetSlot(int tf, int key) const {
    if (tf < 0 || tf >= kTimeFrames) return nullptr;
    if (key >= 0 && key < kBaseSlots) return &m_base[tf][key];
    const int j = key - kStudyKeyBase;
    // Key 503 is study 3. The index is checked against both the count and the vector, since the
    // two are stored separately.
    if (j >= 0 && j < m_studyCount[tf] && j < static_cast<int>(m_studies[tf].size())) return &m_studies[tf][static_cast<std::size_t>(j)];
    return nullptr;
}

float* CChartData::GetSeries(int tf, int key) {
    PLOT_SLOT* s = GetSlot(tf, key);
    return s ? s->Values() : nullptr;
}

const float* CChartData::GetSeries(int tf, int key) const {
    const PLOT_SLOT* s = GetSlot(tf, key);
    return s ? s->Values() : nullptr;
}

// The bar must lie inside both the buffer and the frame's count. On failure out is left untouched,
// unlike in the range getters, which zero it first; out may be null.
BOOL CChartData::GetValue(int tf, int key, int i, float* out) const {
    const PLOT_SLOT* s = GetSlot(tf, key);
    if (!s || s->values.empty() || i < 0 || i >= static_cast<int>(s->values.size()) || i >= m_barCount[tf]) return 0;
    if (out) *out = s->values[static_cast<std::size_t>(i)];
    return 1;
}

// After CalcSlotRanges, a base slot without data gives the number of bars scanned, one past the
// last, so test the result before using it as an index.
int CChartData::GetFirstValidBar(int tf, int key) const {
    const PLOT_SLOT* s = GetSlot(tf, key);
    return s ? s->firstValid : 0;
}

BOOL CChartData::GetRangeHigh(int tf, int key, int range, float* out) const {
    if (out) *out = 0;
    const PLOT_SLOT* s = GetSlot(tf, key);
    if (!s || range < 0 || range >= kTimeRanges || !s->valid[range]) return 0;
    if (out) *out = s->high[range];
    return 1;
}

BOOL CChartData::GetRangeLow(int tf, int key, int range, float* out) const {
    if (out) *out = 0;
    const PLOT_SLOT* s = GetSlot(tf, key);
    if (!s || range < 0 || range >= kTimeRanges || !s->valid[range]) return 0;
    if (out) *out = s->low[range];
    return 1;
}

BOOL CChartData::GetEpsLineHigh(int tf, int range, float* out) const {
    if (out) *out = 0;
    if (tf < 0 || tf > 2 || range < 0 || range >= kTimeRanges || !m_epsValid[tf][range]) return 0;
    if (out) *out = m_epsHigh[tf][range];
    return 1;
}

BOOL CChartData::GetEpsLineLow(int tf, int range, float* out) const {
    if (out) *out = 0;
    if (tf < 0 || tf > 2 || range < 0 || range >= kTimeRanges || !m_epsValid[tf][range]) return 0;
    if (out) *out = m_epsLow[tf][range];
    return 1;
}

// Places each earnings date on a bar and takes in those from fromBar to toBar, both included.
// Values are multiplied by 20, so 1.25 counts as 25.
BOOL CChartData::GetEpsLineRange(int tf, int fromBar, int toBar, float* high, float* low) const {
    float hi = 0, lo = 0;
    bool any = false;
    const int n = std::clamp(m_epsCount, 0, 60);
    for (int e = 0; e < n; ++e) {
        const int b = GetBarIndex(tf, CKestroDay(m_epsDates[e]));
        if (b < fromBar || b > toBar) continue;
        const float v = m_epsValues[e] * 20.0f;
        // The first hit sets both ends, so a run of negative earnings gives a negative high, not
        // the starting 0.
        if (!any || v > hi) hi = v;
        if (!any || v < lo) lo = v;
        any = true;
    }
    if (high) *high = any ? hi : 0;
    if (low) *low = any ? lo : 0;
    return any ? 1 : 0;
}

// ---- bar dates ---------------------------------------------------------------

namespace {

// The serial moved forward to its Friday.
unsigned short ToFriday(CKestroDay d) {
    // Serial 0 means no date and has to stay 0; the sum below would turn it into a day that looks
    // real.
    if (d.m_serial == 0) return 0;
    return static_cast<unsigned short>(d.m_serial + (5 - d.GetWeekday()));
}

}  // namespace

// Counts from the newest bar, count - 1. The result is not clamped: a later date can give count or
// more, and one before the oldest bar a negative index, so callers must check it.
int CChartData::GetBarIndex(int tf, CKestroDay date) const {
    const int count = GetBarCount(tf);
    if (count <= 0 || date.m_serial == 0) return -1;
    switch (tf) {
    case TF_DAILY: {
        if (!m_daySerials.empty() && date.m_serial >= m_daySerials.front() && date.m_serial <= m_daySerials.back()) {
            // One before the first later serial is the last bar on or before the date. With
            // serials 100, 101, 103 and date 102 that is 1, and in a frame of 5 bars 1 + (5 - 3) =
            // 3.
            auto it = std::upper_bound(m_daySerials.begin(), m_daySerials.end(), date.m_serial);
            const int idx = static_cast<int>(it - m_daySerials.begin()) - 1;
            // Serials of a shorter table than the frame sit at its newest end.
            return idx < 0 ? -1 : idx + (count - static_cast<int>(m_daySerials.size()));
        }
        if (date < m_lastDaily) return count - 1 - date.TradingDaysBetween(m_lastDaily.m_serial);
        return count - 1 + m_lastDaily.TradingDaysBetween(date.m_serial);
    }
    case TF_WEEKLY: {
        // Moving both dates to their Friday gives every day of a week the same bar; two weeks
        // earlier is -10 / 5 = -2 bars.
        const int last = ToFriday(m_lastDaily), d = ToFriday(date);
        return count - 1 + (d - last) / 5;
    }
    case TF_MONTHLY: {
        // With the newest bar in March, the December before gives -12 + 9 = -3, three bars back.
        const int months = (date.GetYear() - m_lastDaily.GetYear()) * 12 + (date.GetMonth() - m_lastDaily.GetMonth());
        if ((date < m_lastDaily && months > 0) || (date > m_lastDaily && months < 0)) return -1;
        return count - 1 + months;
    }
    default: return -1;
    }
}

// The reverse of GetBarIndex. Daily, weekly and monthly indexes beyond the newest bar run on into
// later dates, while intraday ones give the newest bar's date.
CKestroDay CChartData::GetBarDate(int tf, int i) const {
    const int count = GetBarCount(tf);
    CKestroDay d = m_lastDaily;
    switch (tf) {
    case TF_DAILY: {
        const int n = static_cast<int>(m_daySerials.size());
        if (n > 0) {
            // The serial table covers the newest n bars of the frame.
            const int j = i - (count - n);
            if (j >= 0 && j < n) return CKestroDay().SetSerial(m_daySerials[static_cast<std::size_t>(j)]);
            if (j < 0) return CKestroDay().SetSerial(m_daySerials.front()).AddTradingDays(j);
            return CKestroDay().SetSerial(m_daySerials.back()).AddTradingDays(j - (n - 1));
        }
        return d.AddTradingDays(i - (count - 1));
    }
    case TF_WEEKLY: {
        if (d.m_serial == 0) return d;
        const int s = static_cast<int>(d.m_serial) - (count - 1 - i) * 5;
        // This test must come before the cast to unsigned short, where a negative value would wrap
        // to a late date.
        if (s < 1) return CKestroDay();
        d.SetSerial(static_cast<unsigned short>(s));
        d.SetSerial(ToFriday(d));
        return d;
    }
    case TF_MONTHLY: {
        if (d.m_serial == 0) return d;
        const int back = count - 1 - i;
        if (back > 0) d.SubtractMonths(back);
        else if (back < 0) d.AddMonths(-back);
        // Reached for the newest bar too, so that bar is dated at its month's end even when
        // m_lastDaily falls earlier.
        d.LastTradingDayOfMonth();
        return d;
    }
    case TF_MIN1: case TF_MIN5: case TF_MIN15: case TF_HOURLY: {
        const int f = tf - TF_MIN1;
        CKestroDay last(m_intradayDate[f]);
        const int k = count - 1 - i;
        if (k <= 0 || last.m_serial == 0) return last;
        const int perDay = BarsPerDay(tf);
        // Whole sessions come off first, then the rest. For five-minute bars, k = 100 is 1 session
        // and r = 22, or 110 minutes: from 11:00 that reaches 9:10, before the open, so one more
        // day is taken; from 12:00 it is not.
        int days = k / perDay;
        const int r = k % perDay;
        const int t = m_intradayTime[f];
        if (tf == TF_HOURLY) {
            int hour = t / 100;
            for (int s = 0; s < r; ++s) {
                --hour;
                // The label below 10 is 16 of the trading day before: from 11 with r = 3 the steps
                // are 10, 16, 15.
                if (hour <= 9) {
                    hour = 16;
                    ++days;
                }
            }
        } else if (ToMinutes(t) - r * IntervalMinutes(tf) <= 9 * 60 + 30) {
            ++days;
        }
        return last.AddTradingDays(-days);
    }
    default: return CKestroDay();
    }
}

std::vector<uint16_t> CChartData::BarSerials(int tf) const {
    const int n = GetBarCount(tf);
    std::vector<uint16_t> out(static_cast<std::size_t>(std::max(n, 0)), 0);
    if (n <= 0) return out;
    if (tf != TF_DAILY) {
        for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = GetBarDate(tf, i).m_serial;
        return out;
    }
    // Used only with exactly one serial per bar, since a shorter table would not line up by index;
    // stored dates come next, then stepping back from m_lastDaily.
    if (static_cast<int>(m_daySerials.size()) == n) return m_daySerials;
    if (static_cast<int>(m_dailyDates.size()) == n) {
        for (int i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = CKestroDay(static_cast<int>(m_dailyDates[static_cast<std::size_t>(i)])).m_serial;
        return out;
    }
    CKestroDay d = m_lastDaily;
    for (int i = n - 1; i >= 0 && d.m_serial != 0; --i) {
        out[static_cast<std::size_t>(i)] = d.m_serial;
        d.PrevTradingDay();
    }
    return out;
}

int CChartData::GetBarTime(int tf, int i) const {
    if (tf < TF_MIN1 || tf > TF_HOURLY) return 0;
    const int f = tf - TF_MIN1;
    const int count = GetBarCount(tf);
    const int perDay = BarsPerDay(tf);
    int k = (count - 1 - i) % perDay;
    // A bar past the newest leaves a negative remainder, which is moved into the session: -1
    // becomes 77 for five-minute bars.
    if (k < 0) k += perDay;
    const int last = m_intradayTime[f];
    if (tf == TF_HOURLY) {
        int hour = last / 100;
        for (int s = 0; s < k; ++s) {
            --hour;
            if (hour < 10) hour = 16;
        }
        return hour * 100;
    }
    const int step = IntervalMinutes(tf);
    const int open = 9 * 60 + 30, close = 16 * 60;
    int t = ToMinutes(last);
    // Walks back bar by bar, with close + 1 standing for 16:00: five-minute bars from 9:40 with k
    // = 3 pass 9:35, 16:00 and 15:55.
    for (int s = 0; s < k; ++s) {
        if (t == close + 1) t = close - step;          // after 16:00 the count runs on from 15:59
        else if (t - step <= open) t = close + 1;     // the step that reaches 9:30 gives 16:00
        else t -= step;
    }
    // Has to precede the rounding up, which would make 16:05 of 16:01 for five-minute bars.
    if (t == close + 1) t = close;
    if (step > 1) t = (t + step - 1) / step * step;  // bar end
    return ToHhmm(t);
}

// Returns a bar index, not a distance: count - 1 less the bars back to an earlier time, or plus
// the bars on to a later one. A frame that is not intraday gives -1.
int CChartData::CountBarsBetween(int tf, int date, int hhmm) const {
    if (tf < TF_MIN1 || tf > TF_HOURLY) return -1;
    const int f = tf - TF_MIN1;
    const int count = GetBarCount(tf);
    int t = hhmm, lastT = m_intradayTime[f];
    const int step = IntervalMinutes(tf);
    if (tf == TF_MIN5 || tf == TF_MIN15) {
        // Rounds up to the bar's end, 1032 to 1035 for five minutes, so times within one bar
        // compare as equal.
        auto up = [step](int v) { return ToHhmm((ToMinutes(v) + step - 1) / step * step); };
        t = up(t);
        lastT = up(lastT);
    }
    // Date and time form one number, YYYYMMDDhhmmss with seconds 00, so 935 adds 93500. A date
    // times a million needs 64 bits.
    const int64_t point = static_cast<int64_t>(date) * 1000000 + t * 100;
    const int64_t last = static_cast<int64_t>(m_intradayDate[f]) * 1000000 + lastT * 100;
    if (point < last) return count - 1 - IntradayBarsBetween(point, last, tf);
    return count - 1 + IntradayBarsBetween(last, point, tf);
}

// ---- ranges ------------------------------------------------------------------

void CChartData::CalcSlotRanges(int tf, PLOT_SLOT& slot, bool study) {
    const int n = std::min(m_barCount[tf], static_cast<int>(slot.values.size()));
    const float* v = slot.Values();
    // n stands for no data found. An empty buffer makes n 0, so each range is skipped below and
    // the null v is not read.
    int first = n;
    if (v) {
        for (int i = 0; i < n; ++i) {
            // Prices and volumes start above 0, which means no data; a study may be negative, so
            // there anything but 0 counts.
            if (study ? v[i] != 0.0f : v[i] > 0.0f) {
                first = i;
                break;
            }
        }
    }
    if (!study) slot.firstValid = first;
    for (int r = 0; r < kTimeRanges; ++r) {
        slot.valid[r] = 0;
        slot.high[r] = 0;
        slot.low[r] = 0;
        if (first >= n) continue;
        // The later of the range's start and the first data: a start of 50 with data from 80 gives
        // 80.
        const int from = std::max(m_rangeFirstBar[tf][r], first);
        if (from >= n) continue;
        float hi = v[from], lo = v[from];
        auto scan = [&](const std::vector<float>& s) {
            const int m = std::min(n, static_cast<int>(s.size()));
            // Each line is cut to its own length, so an absent second or third line leaves hi and
            // lo alone.
            if (from < m) FoldRangeExtremes(s.data(), from, m, hi, lo, false);
        };
        scan(slot.values);
        if (study) {
            scan(slot.line2);
            scan(slot.line3);
        }
        slot.high[r] = hi;
        slot.low[r] = lo;
        slot.valid[r] = 1;
    }
}

int CChartData::CalcBaseRanges(int tf) {
    if (tf < 0 || tf >= kTimeFrames || !m_loaded[tf]) return 1;
    for (PLOT_SLOT& s : m_base[tf]) CalcSlotRanges(tf, s, false);
    return 1;
}

void CChartData::CalcEpsRanges() {
    for (int tf = 0; tf < 3; ++tf) {
        for (int r = 0; r < kTimeRanges; ++r) {
            float hi = 0, lo = 0;
            m_epsValid[tf][r] = GetEpsLineRange(tf, m_rangeFirstBar[tf][r], m_barCount[tf] - 1, &hi, &lo);
            m_epsHigh[tf][r] = hi;
            m_epsLow[tf][r] = lo;
        }
    }
}

int CChartData::CalcAllBaseRanges() {
    for (int tf = 0; tf < kTimeFrames; ++tf) CalcBaseRanges(tf);
    CalcEpsRanges();
    return 1;
}

// Recalculates the five bar series and flags ranges whose high rose or low fell. Flags are only
// set here, one shared by both directions, and stay until ClearNewHighLowFlags. It does not test
// m_loaded itself.
int CChartData::UpdateLastBarRanges(int tf) {
    if (tf < 0 || tf >= kTimeFrames) return 1;
    for (int s = SLOT_CLOSE; s <= SLOT_VOLUME; ++s) {
        PLOT_SLOT& slot = m_base[tf][s];
        float oldHigh[kTimeRanges], oldLow[kTimeRanges];
        int oldValid[kTimeRanges];
        // The old ranges are copied first because CalcSlotRanges overwrites them, and the flags
        // come from comparing the two.
        std::copy(std::begin(slot.high), std::end(slot.high), oldHigh);
        std::copy(std::begin(slot.low), std::end(slot.low), oldLow);
        std::copy(std::begin(slot.valid), std::end(slot.valid), oldValid);
        CalcSlotRanges(tf, slot, false);
        if (s != SLOT_HIGH && s != SLOT_LOW) continue;
        for (int r = 0; r < kTimeRanges; ++r) {
            // A range that had no data before has nothing to be compared with, so its first values
            // raise no flag.
            if (!oldValid[r] || !slot.valid[r]) continue;
            if (s == SLOT_HIGH && slot.high[r] > oldHigh[r]) m_newHighLow[tf][r] = 1;
            if (s == SLOT_LOW && slot.low[r] < oldLow[r]) m_newHighLow[tf][r] = 1;
        }
    }
    // The newest bar of the end-of-day frames against the frame's ranges.
    for (int f = 0; f < 3; ++f) {
        // Runs for all three frames whatever tf is, so a daily update can also widen weekly and
        // monthly ranges. Bar m - 1 must exist in both buffers.
        const int m = m_barCount[f];
        if (m < 1) continue;
        PLOT_SLOT& hi = m_base[f][SLOT_HIGH];
        PLOT_SLOT& lo = m_base[f][SLOT_LOW];
        if (hi.values.empty() || lo.values.empty()) continue;
        const float h = hi.values[static_cast<std::size_t>(m - 1)], l = lo.values[static_cast<std::size_t>(m - 1)];
        for (int r = 0; r < kTimeRanges; ++r) {
            if (hi.valid[r] && h > hi.high[r]) {
                hi.high[r] = h;
                m_newHighLow[f][r] = 1;
            }
            // A low of 0 is missing data and must not become the range's low; a high of 0 cannot
            // exceed a valid one.
            if (lo.valid[r] && l > 0 && l < lo.low[r]) {
                lo.low[r] = l;
                m_newHighLow[f][r] = 1;
            }
        }
    }
    return 1;
}

int CChartData::UpdateIntradayRanges() {
    for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf)
        if (m_barCount[tf] > 0 && m_loaded[tf]) UpdateLastBarRanges(tf);
    // The daily frame is updated whether or not it is marked loaded, even when no intraday frame
    // is.
    UpdateLastBarRanges(TF_DAILY);
    return 1;
}

