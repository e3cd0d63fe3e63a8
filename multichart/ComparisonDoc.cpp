/*
 * Loads closing prices for the chosen symbols, turns them into percent change from a base bar and
 * ranks the symbols by their newest value. Daily data arrives through OnNewDocument and LoadDaily,
 * weekly and monthly data together through LoadWeeklyMonthly. Each route runs one chain:
 * ComputeSeries writes ratios that are 100 at the base bar, FinishSeries takes the 100 off and
 * widens the value ranges, and SortOrder reads the finished last values. The closes stay in
 * m_closes, so moving the compare bar needs no new fetch. Date lookups and tick tables derive from
 * the bar counts, the last date and the daily date table, which must be set first.
 */
#include "multichart/ComparisonDoc.h"

#include "lists/LocalList.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <algorithm>
#include <memory>

COMPARE_REQUEST g_compareRequest;

namespace {

// The pair starts inverted, the minimum far above the maximum, so the first value seen replaces
// both. A pair still inverted after a pass was reached by no value.
constexpr float kCompareRangeLow = 1e12f;
constexpr float kCompareRangeHigh = -1e12f;

// Moves a date forward to the Friday of its week.
CKestroDay CompareFriday(CKestroDay d) {
    // Serial 0 means no date and passes unchanged. Weekday 5 is the Friday, so a Wednesday (3)
    // gains 2 serials.
    const int w = d.GetWeekday();
    if (d.m_serial != 0 && w < 5) d.m_serial = static_cast<unsigned short>(d.m_serial + (5 - w));
    return d;
}

// A list name that names no list: empty or "(untitled)".
bool CompareUntitled(const std::string& name) {
    return name.empty() || ::strcasecmp(name.c_str(), "(untitled)") == 0;
}

} // namespace

std::vector<std::string> ReadCompareListFile(const std::string& path) {
    CLocalList list;
    if (path.empty()) return {};
    const bool loaded = list.LoadFile(path);
    // Stands ahead of the early return, so that a failed load gets its message too.
    list.TellFileMessage();
    if (!loaded) return {};
    return list.m_symbols;
}

// The sources must be moved in before Init is called, because DailyBarCount asks them. Without a
// server, a reply row or a date of ten characters, last keeps its default value and Init still
// runs.
CCompareDoc::CCompareDoc(const COMPARE_REQUEST& request, Sources sources, const std::array<int, 3>& compareDates)
    : m_sources(std::move(sources)) {
    m_relative = request.relative;
    m_marketIndices = request.indices;
    m_listFile = request.listFile;
    m_requestSymbol = request.symbol;
    m_requestGroupSymbol = request.groupSymbol;
    m_requestGroupName = request.groupName;
    CKestroDay last;
    if (m_sources.server) {
        std::string call = BuildCall("get_dates", 1, SqlNull{});
        int unused = 0;
        std::unique_ptr<CResultSet> reply(m_sources.server->QueryDataEx(call, &unused));
        if (reply && reply->GetStoredRowCount() > 0) {
            const std::string text = reply->GetField(0, "trade_date");
            // The pieces are cut at fixed places: 2024-03-15 gives 2024 from position 0, 3 from
            // position 5 and 15 from position 8.
            if (text.size() == 10) {
                const int y = std::atoi(text.substr(0, 4).c_str());
                const int m = std::atoi(text.substr(5, 2).c_str());
                const int d = std::atoi(text.substr(8, 2).c_str());
                last.SetDate(y, m, d);
            }
        }
    }
    Init(DailyBarCount(), last, compareDates);
}

// A missing callback and a count of 0 or less both end in the default, so the result is above 0
// and can size the series.
int CCompareDoc::DailyBarCount() const {
    const int n = m_sources.dailyBars ? m_sources.dailyBars() : 0;
    return n > 0 ? n : kDefaultDailyBars;
}

// The order matters: DateToBar reads m_barCount and m_lastDate, and the daily tick table reads the
// dates that BuildDailyDates stores.
void CCompareDoc::Init(int dailyBars, CKestroDay lastDate, const std::array<int, 3>& compareDates) {
    m_barCount = {dailyBars > 0 ? dailyBars : kDefaultDailyBars, kWeeklyBars, kMonthlyBars};
    m_lastDate = lastDate;
    SetRangeStarts();
    // Dates for an empty window too (a ".icp" file, no symbols).
    BuildDailyDates();
    BuildTickTables();
    for (int tf = 0; tf < kFrames; ++tf) {
        int bar = 0;
        if (compareDates[static_cast<size_t>(tf)] > 0) {
            bar = DateToBar(tf, CKestroDay(compareDates[static_cast<size_t>(tf)]));
            // A stored date outside the window falls back to the oldest bar, not to the nearer
            // end.
            if (bar < 0 || bar > m_barCount[static_cast<size_t>(tf)] - 1) bar = 0;
        }
        m_compareBar[static_cast<size_t>(tf)] = bar;
        m_loaded[static_cast<size_t>(tf)] = 0;
        for (int r = 0; r < kRanges; ++r) m_rangeMin[tf][r] = m_rangeMax[tf][r] = 0;
    }
}

// Each start is a bar index, and its range runs from there to the newest bar. With 1300 daily bars
// the starts are 0, 1040, 1170 and 1250, so the ranges hold 1300, 260, 130 and 50 bars. The weekly
// and monthly starts are constants because those bar counts are; the daily row must be redone when
// m_barCount[0] changes.
void CCompareDoc::SetRangeStarts() {
    const int n = m_barCount[0];
    const int daily[kRanges] = {0, n - 260, n - 130, n - 50};
    const int weekly[kRanges] = {0, 156, 260, 364};
    const int monthly[kRanges] = {0, 120, 180, 204};
    for (int r = 0; r < kRanges; ++r) {
        m_rangeStart[0][r] = daily[r];
        m_rangeStart[1][r] = weekly[r];
        m_rangeStart[2][r] = monthly[r];
    }
}

// Needed before a frame's series are finished again: FinishSeries only widens a range and would
// keep the old extremes.
void CCompareDoc::ResetRanges(int tf) {
    for (int r = 0; r < kRanges; ++r) {
        m_rangeMin[tf][r] = kCompareRangeLow;
        m_rangeMax[tf][r] = kCompareRangeHigh;
    }
}

// Runs after the last FinishSeries of a frame. A range no value reached becomes 0 to 0, so the
// inverted start values do not get into the view's scale.
void CCompareDoc::EmptyRangesToZero(int tf) {
    for (int r = 0; r < kRanges; ++r)
        if (m_rangeMax[tf][r] < m_rangeMin[tf][r]) m_rangeMin[tf][r] = m_rangeMax[tf][r] = 0;
}

// ---- choosing and loading ----

std::vector<std::string> CCompareDoc::ChooseSymbols() {
    // The first match wins: market indices, list file, requested symbol with its optional group,
    // active list. Names of an earlier choice go first, since DisplayName looks them up by
    // position and would put them on the new symbols.
    m_displayNames.clear();
    if (m_marketIndices) return {"I:DJI", "QQQ", "I:SPX", "I:RUT"};
    if (!m_listFile.empty()) return ReadCompareListFile(m_listFile);
    if (m_requestSymbol.empty())
        return m_sources.activeListSymbols ? m_sources.activeListSymbols() : std::vector<std::string>{};
    std::vector<std::string> symbols{m_requestSymbol};
    if (!m_requestGroupSymbol.empty()) {
        symbols.push_back(m_requestGroupSymbol);
        // The empty first entry makes DisplayName fall back to the symbol itself; only the group
        // shows a name.
        if (!m_requestGroupName.empty()) m_displayNames = {std::string(), m_requestGroupName};
    }
    return symbols;
}

void CCompareDoc::MakeTitle() {
    const std::string& rs = m_sources.rsSymbol;
    if (m_marketIndices) {
        m_title = m_relative ? "Comparison Relative to " + rs + " of Market Indices" : "Comparison of Market Indices";
        return;
    }
    const std::string list = m_listFile.empty() ? m_sources.activeListTitle : std::string("(untitled)");
    if (m_relative) {
        m_title = "Comparison Relative to " + rs;
        if (!CompareUntitled(list)) m_title += " of " + list;
    } else {
        m_title = CompareUntitled(list) ? "Comparison of Active Stock List" : "Comparison of " + list;
    }
}

// A cancelled load returns before m_loaded[0] and the title are touched.
bool CCompareDoc::OnNewDocument(ICompareProgress* progress) {
    if (!LoadDaily(ChooseSymbols(), progress)) return false;
    m_loaded[0] = 1;
    MakeTitle();
    return true;
}

// Walks back from the newest bar, one trading day per bar. Once the serial is down to 1, or is 0
// from the start, the remaining older bars repeat it, because a further step would leave the valid
// range of an unsigned serial.
void CCompareDoc::BuildDailyDates() {
    const int n = m_barCount[0];
    m_dailyDates.assign(static_cast<size_t>(n), 0);
    CKestroDay d = m_lastDate;
    for (int i = n - 1; i >= 0; --i) {
        m_dailyDates[static_cast<size_t>(i)] = d.m_serial;
        if (d.m_serial > 1) d.AddTradingDays(-1);
    }
}

// The callback goes before the server. With neither, 0 rows are reported and the caller's
// zero-filled buffer stays as it is.
int CCompareDoc::LoadCloses(const std::string& symbol, float* closes, int count, int tf) {
    if (m_sources.loadCloses) return m_sources.loadCloses(symbol, closes, count, tf);
    if (!m_sources.server) return 0;
    int date = 0;
    return LoadCloseHistory(*m_sources.server, symbol, closes, count, &date, tf);
}

// m_symbolCount takes the full number at once, while m_symbols and the slots grow by one per turn.
// After a cancel they can be shorter than the count, which is why GetSeries and DisplayName check
// the vector sizes as well.
bool CCompareDoc::LoadDaily(const std::vector<std::string>& symbols, ICompareProgress* progress) {
    m_symbolCount = static_cast<int>(symbols.size());
    m_symbols.clear();
    m_values[0].clear();
    m_closes[0].clear();
    ResetRanges(0);
    bool ok = true;
    if (!symbols.empty()) {
        // The count is asked for anew and may differ from the one Init used. Range starts, dates
        // and ticks all depend on it, and the compare bar has to lie inside it.
        m_barCount[0] = DailyBarCount();
        SetRangeStarts();
        const int n = m_barCount[0];
        if (m_compareBar[0] >= n) m_compareBar[0] = 0;
        BuildDailyDates();
        BuildTickTables();
        if (progress) progress->Begin(m_symbolCount);
        for (const std::string& symbol : symbols) {
            if (progress && progress->Cancelled()) {
                ok = false;
                break;
            }
            m_symbols.push_back(symbol);
            // Both slots begin as zeros with firstValid at n. A symbol without rows keeps that
            // state, and FinishSeries then has no bar to visit.
            COMPARE_SLOT closes{std::vector<float>(static_cast<size_t>(n), 0.0f), n};
            COMPARE_SLOT values{std::vector<float>(static_cast<size_t>(n), 0.0f), n};
            const int rows = LoadCloses(symbol, closes.data.data(), n, 0);
            if (rows > 0) {
                int f = 0;
                while (f < n && !(closes.data[static_cast<size_t>(f)] > 0.0001f)) ++f;
                closes.firstValid = values.firstValid = f;
                if (f < n) ComputeSeries(0, closes, f, values.data);
            }
            m_closes[0].push_back(std::move(closes));
            m_values[0].push_back(std::move(values));
            if (progress) progress->Step();
        }
        // Finishing waits until the whole list is in. After a cancel the values stay plain ratios,
        // the ranges become 0 and no ranking is made.
        if (ok)
            for (COMPARE_SLOT& v : m_values[0]) FinishSeries(0, v, m_rangeMin[0], m_rangeMax[0], false);
        if (progress) progress->End();
    }
    EmptyRangesToZero(0);
    if (ok) SortOrder(0);
    return ok;
}

// Works in two passes over both frames: the first makes room and fetches, the second computes. As
// many close slots as symbols means the fetch was done, so later calls, such as those from
// SetCompareBar, only recompute.
bool CCompareDoc::LoadWeeklyMonthly() {
    for (int tf = 1; tf < kFrames; ++tf) {
        auto& values = m_values[static_cast<size_t>(tf)];
        auto& closes = m_closes[static_cast<size_t>(tf)];
        const int n = m_barCount[static_cast<size_t>(tf)];
        const bool fetch = closes.size() != static_cast<size_t>(m_symbolCount);
        values.resize(static_cast<size_t>(m_symbolCount));
        if (fetch) closes.assign(static_cast<size_t>(m_symbolCount), COMPARE_SLOT{});
        for (int j = 0; j < m_symbolCount; ++j) {
            COMPARE_SLOT& v = values[static_cast<size_t>(j)];
            // Zeroed on every call, because ComputeSeries can return without writing; FinishSeries
            // would then take 100 off values that were finished before.
            v.data.assign(static_cast<size_t>(n), 0.0f);
            if (!fetch) continue;
            COMPARE_SLOT& c = closes[static_cast<size_t>(j)];
            c.data.assign(static_cast<size_t>(n), 0.0f);
            c.firstValid = v.firstValid = n;
            const std::string& symbol = m_symbols[static_cast<size_t>(j)];
            const int rows = LoadCloses(symbol, c.data.data(), n, tf);
            if (rows > 0) {
                int f = 0;
                while (f < n && !(c.data[static_cast<size_t>(f)] > 0.0f)) ++f;
                c.firstValid = v.firstValid = f;
            }
        }
    }
    for (int tf = 1; tf < kFrames; ++tf) {
        // Has to be set before SortOrder, which ranks a frame not marked as loaded as if its
        // values were all 0.
        m_loaded[static_cast<size_t>(tf)] = 1;
        ResetRanges(tf);
        for (int j = 0; j < m_symbolCount; ++j) {
            COMPARE_SLOT& v = m_values[static_cast<size_t>(tf)][static_cast<size_t>(j)];
            ComputeSeries(tf, m_closes[static_cast<size_t>(tf)][static_cast<size_t>(j)], 0, v.data);
            FinishSeries(tf, v, m_rangeMin[tf], m_rangeMax[tf], true);
        }
        EmptyRangesToZero(tf);
        SortOrder(tf);
    }
    return true;
}

bool CCompareDoc::RecalcDaily(ICompareProgress* progress) {
    const int n = m_barCount[0];
    if (m_compareBar[0] >= n) m_compareBar[0] = 0;
    // Computed apart and taken whole: a Cancel leaves the chart as it was.
    std::vector<COMPARE_SLOT> scratch(static_cast<size_t>(m_symbolCount));
    // The ranges are gathered locally for the same reason as the series: m_rangeMin and m_rangeMax
    // must still fit the old chart after a cancel.
    float mins[kRanges], maxs[kRanges];
    for (int r = 0; r < kRanges; ++r) {
        mins[r] = kCompareRangeLow;
        maxs[r] = kCompareRangeHigh;
    }
    if (progress) progress->Begin(m_symbolCount);
    bool ok = true;
    for (int j = 0; j < m_symbolCount && j < static_cast<int>(m_closes[0].size()); ++j) {
        if (progress && progress->Cancelled()) {
            ok = false;
            break;
        }
        COMPARE_SLOT& v = scratch[static_cast<size_t>(j)];
        v.data.assign(static_cast<size_t>(n), 0.0f);
        ComputeSeries(0, m_closes[0][static_cast<size_t>(j)], 0, v.data);
        FinishSeries(0, v, mins, maxs, true);
        if (progress) progress->Step();
    }
    if (progress) progress->End();
    if (!ok) return false;
    m_values[0] = std::move(scratch);
    for (int r = 0; r < kRanges; ++r) {
        m_rangeMin[0][r] = mins[r];
        m_rangeMax[0][r] = maxs[r];
    }
    EmptyRangesToZero(0);
    SortOrder(0);
    return true;
}

// The bar is stored before the recompute because ComputeSeries reads it from m_compareBar. The
// inner max keeps the upper bound of clamp from falling below 0. A weekly or monthly move
// recomputes both of these frames and takes no cancel.
bool CCompareDoc::SetCompareBar(int tf, int bar, ICompareProgress* progress) {
    if (tf < 0 || tf >= kFrames) return false;
    const int last = m_barCount[static_cast<size_t>(tf)] - 1;
    bar = std::clamp(bar, 0, std::max(0, last));
    const int before = m_compareBar[static_cast<size_t>(tf)];
    m_compareBar[static_cast<size_t>(tf)] = bar;
    if (tf == 0) {
        if (!RecalcDaily(progress)) {
            m_compareBar[0] = before;
            return false;
        }
        return true;
    }
    return LoadWeeklyMonthly();
}

// ---- the series ----

void CCompareDoc::ComputeSeries(int tf, const COMPARE_SLOT& closes, int start, std::vector<float>& value) const {
    const int n = m_barCount[static_cast<size_t>(tf)];
    if (static_cast<int>(closes.data.size()) < n || static_cast<int>(value.size()) < n) return;
    // A symbol that starts after the compare bar is measured from its own first close: compare bar
    // 100 and first valid bar 300 make 300 the base. A symbol without closes has firstValid at n
    // and stops at the next test.
    const int b = std::max(m_compareBar[static_cast<size_t>(tf)], closes.firstValid);
    if (b < 0 || b >= n) return;
    const float* close = closes.data.data();
    if (m_relative) {
        const std::vector<float>* ref = m_sources.reference ? m_sources.reference(tf) : nullptr;
        if (!ref) return;
        // Aligned at the newest bar.
        const int shift = static_cast<int>(ref->size()) - n;
        // With 1200 reference values and n = 1300 the shift is -100: bar 1299 reads value 1199,
        // and bars below 100 read 0, which stands for no reference.
        auto refAt = [ref, shift](int i) {
            const int k = i + shift;
            return k >= 0 && k < static_cast<int>(ref->size()) ? (*ref)[static_cast<size_t>(k)] : 0.0f;
        };
        if (!(refAt(b) > 0.0001f)) return;
        // The base ratio. Close 50 against reference 1000 gives 0.05; a later 66 against 1100
        // gives 0.06, so the value is 120.
        const float a = close[b] / refAt(b);
        if (!(a > 0.0f)) return;
        for (int i = start; i < n; ++i) {
            const float r = refAt(i);
            // A bar without a reference close repeats the value before it, which keeps the line
            // flat across the gap. Bar 0 has nothing before it and takes 100, meaning no change.
            if (r > 0.0001f)
                value[static_cast<size_t>(i)] = close[i] / r / a * 100.0f;
            else
                value[static_cast<size_t>(i)] = i == 0 ? 100.0f : value[static_cast<size_t>(i - 1)];
        }
        return;
    }
    if (!(close[b] > 0.0f)) return;
    for (int i = start; i < n; ++i) value[static_cast<size_t>(i)] = close[i] / close[b] * 100.0f;
}

// Works in place on fresh output of ComputeSeries; a second pass over the same data would take off
// another 100. The extremes are gathered through mins and maxs, so calling it for one symbol after
// another yields the range of the whole chart.
void CCompareDoc::FinishSeries(int tf, COMPARE_SLOT& slot, float* mins, float* maxs, bool refind) const {
    const int n = m_barCount[static_cast<size_t>(tf)];
    std::vector<float>& v = slot.data;
    if (static_cast<int>(v.size()) < n) return;
    if (refind) {
        int f = 0;
        while (f < n && !(v[static_cast<size_t>(f)] > 0.0f)) ++f;
        slot.firstValid = f;
    }
    const int f = slot.firstValid;
    for (int i = f; i < n; ++i) {
        float& x = v[static_cast<size_t>(i)];
        // A gap repeats the previous bar, which is already finished because the loop runs upwards.
        // Bar 0 has no previous bar and must take the first branch whatever its value.
        if (i == 0 || x > 0.0f)
            x -= 100.0f;
        else
            x = v[static_cast<size_t>(i - 1)];
        for (int r = 0; r < kRanges; ++r) {
            if (r > 0 && i < m_rangeStart[tf][r]) continue;
            mins[r] = std::min(mins[r], x);
            maxs[r] = std::max(maxs[r], x);
        }
    }
}

// Highest last value first, so the series have to be finished by now. Last values 5, 12 and -3
// give the order 1, 0, 2. The stable sort keeps equal values in list order.
void CCompareDoc::SortOrder(int tf) {
    std::vector<std::pair<float, int>> pairs;
    pairs.reserve(static_cast<size_t>(m_symbolCount));
    for (int j = 0; j < m_symbolCount; ++j)
        pairs.emplace_back(m_loaded[static_cast<size_t>(tf)] || tf == 0 ? GetLastValue(tf, j) : 0.0f, j);
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int>& order = m_sortOrder[static_cast<size_t>(tf)];
    order.clear();
    for (const auto& p : pairs) order.push_back(p.second);
}

// Maps a rank to a symbol index. Outside the table it returns the position itself, so callers
// still have to check the index against m_symbols.
int CCompareDoc::GetOrder(int tf, int position) const {
    if (tf < 0 || tf >= kFrames) return position;
    const std::vector<int>& order = m_sortOrder[static_cast<size_t>(tf)];
    if (position < 0 || position >= static_cast<int>(order.size())) return position;
    return order[static_cast<size_t>(position)];
}

// The pointer leads into m_values and must not be kept across a load or recompute, which can
// replace the buffer. Null means a bad index or a slot without data.
const float* CCompareDoc::GetSeries(int tf, int symbol) const {
    if (tf < 0 || tf >= kFrames || symbol < 0 || symbol >= m_symbolCount) return nullptr;
    const auto& values = m_values[static_cast<size_t>(tf)];
    if (symbol >= static_cast<int>(values.size()) || values[static_cast<size_t>(symbol)].data.empty()) return nullptr;
    return values[static_cast<size_t>(symbol)].data.data();
}

int CCompareDoc::GetFirstValid(int tf, int symbol) const {
    // Without a series the answer is the bar count, so a loop from here to the last bar does
    // nothing.
    if (!GetSeries(tf, symbol)) return m_barCount[static_cast<size_t>(std::clamp(tf, 0, 2))];
    return m_values[static_cast<size_t>(tf)][static_cast<size_t>(symbol)].firstValid;
}

float CCompareDoc::GetLastValue(int tf, int symbol) const {
    const float* s = GetSeries(tf, symbol);
    if (!s) return 0.0f;
    return s[m_barCount[static_cast<size_t>(tf)] - 1];
}

std::string CCompareDoc::DisplayName(int symbol) const {
    if (symbol >= 0 && symbol < static_cast<int>(m_displayNames.size()) &&
        !m_displayNames[static_cast<size_t>(symbol)].empty())
        return m_displayNames[static_cast<size_t>(symbol)];
    if (symbol >= 0 && symbol < static_cast<int>(m_symbols.size())) return m_symbols[static_cast<size_t>(symbol)];
    return {};
}

// ---- dates ----

int CCompareDoc::DateToBar(int tf, CKestroDay d) const {
    const int n = m_barCount[static_cast<size_t>(std::clamp(tf, 0, 2))];
    if (tf == 1) {
        const CKestroDay a = CompareFriday(d), b = CompareFriday(m_lastDate);
        // Both dates move to their Fridays first, so any two days of one week share a bar. Five
        // serials make a week: a Friday 10 serials before the last one gives n - 3.
        return n - 1 + (static_cast<int>(a.m_serial) - static_cast<int>(b.m_serial)) / 5;
    }
    if (tf == 2) {
        // Only year and month count: from March 2024 back to November 2023 is -12 + 8 = -4 bars.
        const int months = (d.GetYear() - m_lastDate.GetYear()) * 12 + (d.GetMonth() - m_lastDate.GetMonth());
        return n - 1 + months;
    }
    const int between = m_lastDate.TradingDaysBetween(d.m_serial);
    // The distance carries no direction, so the comparison picks the side: with n = 1300 and 5
    // days between, 1294 for an earlier date and 1304 for a later one.
    return d < m_lastDate ? n - between - 1 : n + between - 1;
}

CKestroDay CCompareDoc::BarToDate(int tf, int bar) const {
    const int n = m_barCount[static_cast<size_t>(std::clamp(tf, 0, 2))];
    const int k = n - bar - 1;
    // The newest bar and anything beyond it show the last date itself, even in the middle of a
    // week or month.
    if (k <= 0) return m_lastDate;
    if (tf == 1) {
        CKestroDay d = m_lastDate;
        const int serial = static_cast<int>(d.m_serial) - 5 * k;
        // Held at 0 because a negative number would wrap in the unsigned short; CompareFriday then
        // leaves the 0 alone.
        d.m_serial = static_cast<unsigned short>(std::max(0, serial));
        return CompareFriday(d);
    }
    if (tf == 2) {
        CKestroDay d = m_lastDate;
        if (d.m_serial == 0) return d;
        d.SubtractMonths(k);
        d.LastTradingDayOfMonth();
        return d;
    }
    if (bar >= 0 && bar < static_cast<int>(m_dailyDates.size())) {
        CKestroDay d;
        d.m_serial = m_dailyDates[static_cast<size_t>(bar)];
        return d;
    }
    CKestroDay d;
    if (!m_dailyDates.empty()) d.m_serial = m_dailyDates.front();
    // Bars before the window step back from the oldest stored date, as BuildTickTables needs for
    // bar -1. The test keeps the serial from running below 1.
    if (bar < 0 && d.m_serial > static_cast<unsigned>(-bar)) d.AddTradingDays(bar);
    return d;
}

// A tick is the first bar of a new period, found by comparing each bar's date with that of the bar
// before.
void CCompareDoc::BuildTickTables() {
    for (int tf = 0; tf < kFrames; ++tf) {
        auto& months = m_monthTicks[static_cast<size_t>(tf)];
        auto& quarters = m_quarterTicks[static_cast<size_t>(tf)];
        auto& years = m_yearTicks[static_cast<size_t>(tf)];
        auto& decades = m_decadeTicks[static_cast<size_t>(tf)];
        months.clear();
        quarters.clear();
        years.clear();
        decades.clear();
        const int n = m_barCount[static_cast<size_t>(tf)];
        // Starting from the bar before the window gives bar 0 a tick only if a period really
        // begins there.
        CKestroDay prev = BarToDate(tf, -1);
        for (int j = 0; j < n; ++j) {
            const CKestroDay d = BarToDate(tf, j);
            if (d.GetYear() != prev.GetYear()) years.push_back(j);
            if (d.GetDecade() != prev.GetDecade()) decades.push_back(j);
            if (d.GetQuarter() != prev.GetQuarter()) quarters.push_back(j);
            if (tf < 2 && d.GetMonth() != prev.GetMonth()) months.push_back(j);
            prev = d;
        }
    }
    // Smallest distance in bars between neighbouring ticks, which the view needs to tell whether a
    // label fits. Fewer than two ticks leave 32767.
    auto minGap = [](const std::vector<int>& ticks) {
        int gap = 32767;
        for (size_t i = 1; i < ticks.size(); ++i) gap = std::min(gap, ticks[i] - ticks[i - 1]);
        return gap;
    };
    m_minQuarterGap = minGap(m_quarterTicks[0]);
    m_minMonthGap = minGap(m_monthTicks[0]);
}
