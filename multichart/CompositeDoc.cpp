/*
 * Turns data-server replies into the arrays a composite trend chart draws: one value per bar for
 * each loaded series, four price arrays, extremes per zoom range and a calendar axis. A new chart
 * reads the series lookup, asks for a list and series, loads values and prices from one reply,
 * then derives title and axis from what was loaded. That load fixes the bar count and last date,
 * and later series and overlays are fitted to them. The pane limits and titles are set by
 * selecting a series, so a load or a zoom change shows in them after the next selection. Members
 * with too few securities behind them are evened out by a rule based on the average member count.
 */
#include "multichart/CompositeDoc.h"

#include "server/KestroDay.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <strings.h>

namespace {

// Prices at or below this count as absent. An empty field reads as 0 and so falls under it.
constexpr float kCompositeMissing = 0.0001f;
constexpr int kCompositeAverageRows = 1250;
// The test against this is strict: 250 counted rows still give an average of 0, and 251 give a
// real one.
constexpr int kCompositeAverageMinRows = 250;

// atof gives 0 for text without a number, so an empty field cannot be told from a real zero here.
float CompositeFloat(const CResultSet& rs, int row, const char* column) {
    return static_cast<float>(std::atof(rs.GetField(row, column).c_str()));
}

// A member count as the reply gives it (beyond the int range: its end).
int CompositeCount(const CResultSet& rs, int row) {
    return ReplyAtoi(rs.GetField(row, "count"));
}

// A row with fewer members than half the average: counted in 64 bits, as
// twice a count may pass the int range.
bool CompositeThinRow(const CResultSet& rs, int row, int average) {
    // With an average of 31, a count of 15 is thin (30 < 31) and 16 is not (32). An average of 0
    // turns the rule off for counts of 0 and up.
    return 2 * static_cast<std::int64_t>(CompositeCount(rs, row)) < average;
}

// A price as a whole number, the int range's ends for prices beyond it and 0
// for none (a reply may send any float).
int CompositePriceInt(float price) {
    // NaN is the one value unequal to itself. It has to go first, since it would pass both range
    // tests below and reach the cast.
    if (!(price == price)) return 0;
    // The largest float below 2^31. Casting a float beyond the int range is undefined, so both
    // ends are cut off before the cast.
    if (price >= 2147483520.0f) return std::numeric_limits<int>::max();
    if (price <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(price);
}

// Both fields must be empty: a row with a count but no value is still a bar.
bool CompositeEmptyRow(const CResultSet& rs, int row) {
    return rs.GetFieldView(row, "ct_value").empty() && rs.GetFieldView(row, "count").empty();
}

// Extremes over values[first..last]; 0 and 10 when none.
void CompositeSpan(const std::vector<float>& values, int first, int last, float* minimum, float* maximum) {
    // The start values are crossed on purpose: if no bar is visited, hi stays below lo, and that
    // is how the empty case is recognised.
    float lo = 1000000.0f, hi = -100000.0f;
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(values.size()); ++i) {
        lo = std::min(lo, values[static_cast<std::size_t>(i)]);
        hi = std::max(hi, values[static_cast<std::size_t>(i)]);
    }
    if (hi < lo) {
        lo = 0.0f;
        hi = 10.0f;
    }
    *minimum = lo;
    *maximum = hi;
}

} // namespace

// Case is ignored, and unknown or empty text falls back to a line.
int CompositePlotKind(const std::string& text) {
    if (::strcasecmp(text.c_str(), "updn") == 0) return 1;
    if (::strcasecmp(text.c_str(), "cumulative") == 0) return 2;
    return 0;
}

// The ninth overlay and those after it share the grey of the first, so colours are not unique
// beyond eight.
std::uint32_t CompositeOverlayColour(int count) {
    static const std::uint32_t colours[8] = {0xC0C0C0, 0x0000FF, 0x00FFFF, 0x008000,
                                             0xFF00FF, 0x800080, 0xFF0080, 0x8000FF};
    return count >= 0 && count < 8 ? colours[count] : 0xC0C0C0;
}

// Exactly 1300 bars still uses the shorter table: range 2 is 130 bars at 1300 and 260 bars at
// 1301. A range outside 1 to 3 means the whole chart.
int CompositeRangeLength(int bars, int range) {
    static const int longer[4] = {0, 1300, 260, 130};
    static const int shorter[4] = {0, 260, 130, 50};
    if (range < 1 || range > 3) return bars;
    return bars > 1300 ? longer[range] : shorter[range];
}

// Both outputs need room for kCompositeZoomRanges entries. A zoom range covers the newest bars, at
// the end of the array: with 200 bars, range 2 (130 bars) spans bars 70 to 199, while range 1 (260
// bars) does not fit and gets 0 for both ends.
void CompositeExtremes(const std::vector<float>& values, float* minimum, float* maximum) {
    const int n = static_cast<int>(values.size());
    CompositeSpan(values, 0, n - 1, &minimum[0], &maximum[0]);
    for (int r = 1; r < kCompositeZoomRanges; ++r) {
        const int len = CompositeRangeLength(n, r);
        if (n < len) {
            minimum[r] = maximum[r] = 0.0f;
            continue;
        }
        CompositeSpan(values, n - len, n - 1, &minimum[r], &maximum[r]);
    }
}

// Rows come newest first, so the row limit keeps the newest. A negative floor leaves no row out; a
// floor of 25.5 drops a count of 25 and keeps 26. The division cuts off the fraction.
int CompositeMemberAverage(const CResultSet& reply, int firstRow, int rows, double floor) {
    rows = std::min(rows, kCompositeAverageRows);
    long long sum = 0;
    int counted = 0;
    for (int r = firstRow; r < firstRow + rows; ++r) {
        const int c = CompositeCount(reply, r);
        if (floor >= 0 && c <= floor) continue;
        sum += c;
        ++counted;
    }
    return counted > kCompositeAverageMinRows ? static_cast<int>(sum / counted) : 0;
}

// ---- the document ----

std::string CCompositeDoc::DataCall(int seriesId, int listFlag, int listSecurityId, const char* kind) const {
    // A chosen list is passed by its security id. A set flag without a positive id falls back to
    // the active list's instance together with the I:SPX security.
    char call[160];
    if (listFlag == 1 && listSecurityId > 0)
        std::snprintf(call, sizeof call, "composite_trend_view(%d,NULL,%d,NULL,'%s')", seriesId, listSecurityId, kind);
    else
        std::snprintf(call, sizeof call, "composite_trend_view(%d,%d,fn_get_security_id('I:SPX'),NULL,'%s')", seriesId,
                      m_activeListInstance, kind);
    return call;
}

// The order matters: the choice and the load both read the lookup, the title needs the chosen
// list's description, and the axis needs the bar count and last date of the load. A data call
// without a reply does not make this false.
bool CCompositeDoc::OnNewDocument(const Chooser& choose) {
    LoadSeriesLookup();
    if (!ChooseListAndSeries(choose)) return false;
    LoadComposite();
    SetTitle();
    BuildDateAxis();
    return true;
}

// The first lookup row supplies the default series id, or 1 stands in when there is no usable row.
// An unset m_query counts as no reply.
void CCompositeDoc::LoadSeriesLookup() {
    std::string call = "lookup('Composite Trend Series')";
    m_lookup.reset(m_query ? m_query(call) : nullptr);
    m_seriesId = 1;
    int id = 0;
    if (m_lookup && m_lookup->GetStoredRowCount() > 0 && m_lookup->GetIntField(0, "series_id", &id)) m_seriesId = id;
}

// Without a directory reply the dialog is not shown and the defaults stand. An unset chooser
// counts as a cancel.
bool CCompositeDoc::ChooseListAndSeries(const Chooser& choose) {
    std::string call = "view_security_directory(NULL)";
    std::unique_ptr<CResultSet> dir(m_query ? m_query(call) : nullptr);
    if (!dir) return true;  // the browse list and the first series
    SELECT_ITEM_CHOICE c;
    c.title = "Select Composite Trend List";
    for (int r = 0; r < dir->GetStoredRowCount(); ++r) c.lists.push_back(dir->GetField(r, "security_desc"));
    const int lookupRows = m_lookup ? m_lookup->GetStoredRowCount() : 0;
    for (int r = 0; r < lookupRows; ++r) c.series.push_back(m_lookup->GetField(r, "series_desc"));
    if (!choose || !choose(c)) return false;
    // The lists were added in row order, so the chosen item is also the directory row.
    if (!c.currentBrowseList && c.item >= 0 && c.item < dir->GetStoredRowCount()) {
        m_listSecurityId = std::atoi(dir->GetField(c.item, "security_id").c_str());
        m_listDescription = dir->GetField(c.item, "security_desc");
        m_listChosen = 1;
    }
    // Index 0 needs no step here, as LoadSeriesLookup has already taken the id of row 0.
    if (c.seriesIndex > 0 && c.seriesIndex < lookupRows) {
        m_seriesIndex = c.seriesIndex;
        m_seriesId = std::atoi(m_lookup->GetField(c.seriesIndex, "series_id").c_str());
    }
    return true;
}

// An empty or absent reply leaves the document's bars and series as they were.
void CCompositeDoc::LoadComposite() {
    std::string call = DataCall(m_seriesId, m_listChosen, m_listSecurityId, "CT_OHLCV");
    std::unique_ptr<CResultSet> reply(m_query ? m_query(call) : nullptr);
    if (reply && reply->GetStoredRowCount() > 0) LoadReply(*reply);
}

void CCompositeDoc::FillValues(const CResultSet& reply, int firstRow, int lastRow, int average, int plot,
                               std::vector<float>* values) const {
    values->assign(static_cast<std::size_t>(std::max(m_barCount, 0)), 0.0f);
    float raw = 0.0f, sum = 0.0f;
    // Walks from the oldest row towards the newest. If the rows run out first, the remaining bars
    // keep the 0 assigned above.
    for (int i = 0; i < m_barCount && lastRow - i >= firstRow; ++i) {
        const int row = lastRow - i;
        // A thin row (few members) repeats the value the bar before took.
        if (i == 0 || !CompositeThinRow(reply, row, average)) raw = CompositeFloat(reply, row, "ct_value");
        // A repeated value is summed again: rows 2, 9 (thin) and 3 give 2, 2, 3 as a line and 2,
        // 4, 7 as cumulative. The first bar takes its own value even when thin, having none before
        // it.
        sum += raw;
        (*values)[static_cast<std::size_t>(i)] = plot == 2 ? sum : raw;
    }
}

void CCompositeDoc::LoadReply(const CResultSet& reply) {
    const int n = reply.GetStoredRowCount();
    if (n <= 0) return;
    // Row 0 is the newest, so a longer reply loses its oldest rows.
    m_barCount = std::min(n, kCompositeMaxBars);
    m_skippedRows = 0;
    // One empty row at the top is stepped over. SelectSeries later uses m_skippedRows to line up
    // other replies with this one.
    if (CompositeEmptyRow(reply, 0)) {
        m_skippedRows = 1;
        --m_barCount;
    }
    while (m_barCount > 0 && CompositeEmptyRow(reply, m_skippedRows + m_barCount - 1)) --m_barCount;
    // The member filter: a composite whose oldest rows have few members
    // starts where enough members count.
    int average = CompositeMemberAverage(reply, m_skippedRows, m_barCount, -1);
    // The second pass leaves out rows at or below half the first average, so a thin early history
    // does not pull the average down. If it gives 120, oldest rows are dropped while their count
    // is below 60. Thin rows further in stay, and FillValues bridges them. With 250 or fewer rows
    // left to count the average becomes 0, which ends both trimming and bridging.
    if (average > 25) {
        average = CompositeMemberAverage(reply, m_skippedRows, m_barCount, average / 2.0);
        if (average > 25)
            while (m_barCount >= 1 && CompositeThinRow(reply, m_skippedRows + m_barCount - 1, average))
                --m_barCount;
    }
    m_memberAverage = average;
    m_lastDate = ParseDateText(reply.GetField(m_skippedRows, "trade_date"));
    // The oldest kept row, which becomes bar 0.
    const int last = m_skippedRows + m_barCount - 1;

    // The series: the chosen one with values, the others named only.
    m_series.clear();
    // It pointed into the vector just cleared, so it must not outlive the elements.
    m_current = nullptr;
    const int lookupRows = m_lookup ? m_lookup->GetStoredRowCount() : 0;
    // Without a lookup one unnamed line series is still made, so that the index below has an
    // element to refer to.
    for (int r = 0; r < std::max(lookupRows, 1); ++r) {
        CCompData s;
        if (r < lookupRows) {
            s.name = m_lookup->GetField(r, "series_desc");
            s.plot = CompositePlotKind(m_lookup->GetField(r, "plot"));
            s.seriesId = std::atoi(m_lookup->GetField(r, "series_id").c_str());
        } else {
            s.seriesId = m_seriesId;
        }
        s.listFlag = m_listChosen;
        s.listSecurityId = m_listSecurityId;
        m_series.push_back(std::move(s));
    }
    if (m_seriesIndex >= static_cast<int>(m_series.size())) m_seriesIndex = 0;
    CCompData& cur = m_series[static_cast<std::size_t>(m_seriesIndex)];
    cur.seriesId = m_seriesId;
    FillValues(reply, m_skippedRows, last, average, cur.plot, &cur.values);
    CompositeExtremes(cur.values, cur.minimum, cur.maximum);
    // Taken after the last push_back, as growing the vector would move the elements and leave the
    // pointer dangling.
    m_current = &cur;

    // The prices, with the gaps filled from the close.
    const auto count = static_cast<std::size_t>(std::max(m_barCount, 0));
    m_last.assign(count, 0.0f);
    m_open.assign(count, 0.0f);
    m_high.assign(count, 0.0f);
    m_low.assign(count, 0.0f);
    float lo = 10000.0f, hi = -10000.0f;
    m_firstValidBar = 0;
    bool found = false;
    for (int i = 0; i < m_barCount; ++i) {
        const int row = last - i;
        const auto b = static_cast<std::size_t>(i);
        const float close = CompositeFloat(reply, row, "last");
        // A missing close repeats the bar before; missing closes at the start stay 0. The close is
        // settled first because the other three prices fall back to it: a row of zeros after a
        // close of 50 becomes 50 in all four.
        m_last[b] = close > kCompositeMissing ? close : (i > 0 ? m_last[b - 1] : 0.0f);
        const float open = CompositeFloat(reply, row, "open");
        m_open[b] = open > kCompositeMissing ? open : m_last[b];
        const float high = CompositeFloat(reply, row, "high");
        // Also covers a missing high, which reads as 0 and is raised to the close.
        m_high[b] = high < m_last[b] ? m_last[b] : high;
        const float low = CompositeFloat(reply, row, "low");
        m_low[b] = low > kCompositeMissing ? low : m_last[b];
        for (float v : {m_last[b], m_open[b], m_high[b], m_low[b]}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // Marks where closes begin; SelectSeries hands this bar to both panes as their first.
        if (!found && m_last[b] >= kCompositeMissing) {
            m_firstValidBar = i;
            found = true;
        }
    }
    if (hi < lo) {
        lo = 0.0f;
        hi = 10.0f;
    }
    m_priceMin[0] = CompositePriceInt(lo);
    m_priceMax[0] = CompositePriceInt(hi);
    float rmin[kCompositeZoomRanges], rmax[kCompositeZoomRanges];
    // The zoom ranges use closes alone, so highs and lows may lie outside them. Entry 0 is not
    // copied, as the whole chart's limits above come from all four prices.
    CompositeExtremes(m_last, rmin, rmax);
    for (int r = 1; r < kCompositeZoomRanges; ++r) {
        m_priceMin[r] = CompositePriceInt(rmin[r]);
        m_priceMax[r] = CompositePriceInt(rmax[r]);
    }
}

void CCompositeDoc::SetTitle() {
    m_title = m_listDescription.empty() ? "Composite Trends" : "Composite Trends - " + m_listDescription;
}

// Dates are counted in trading days back from m_lastDate and not read from the rows, so this must
// run after the bar count is final.
void CCompositeDoc::BuildDateAxis() {
    m_monthBars.clear();
    m_months.clear();
    m_quarterBars.clear();
    m_quarters.clear();
    m_yearBars.clear();
    m_years.clear();
    m_serials.clear();
    m_smallestMonth = m_smallestQuarter = m_smallestYear = 32767;
    if (m_barCount <= 0) return;
    CKestroDay day(m_lastDate);
    day.AddTradingDays(-(m_barCount - 1));
    int month = day.GetMonth(), year = day.GetYear();
    m_serials.push_back(static_cast<std::uint16_t>(day.m_serial));
    // Bar 0 has no bar before it to compare with, so it is not recorded as a boundary.
    for (int i = 1; i < m_barCount; ++i) {
        day.NextTradingDay();
        m_serials.push_back(static_cast<std::uint16_t>(day.m_serial));
        const int m = day.GetMonth(), y = day.GetYear();
        if (m != month) {
            m_monthBars.push_back(i);
            m_months.push_back(m);
        }
        // Months 1 to 3 give 0 and 4 to 6 give 1, so March to April is a change. The year test
        // separates equal quarters of different years.
        if ((m - 1) / 3 != (month - 1) / 3 || y != year) {
            m_quarterBars.push_back(i);
            m_quarters.push_back((m - 1) / 3 + 1);
        }
        if (y != year) {
            m_yearBars.push_back(i);
            m_years.push_back(y);
        }
        month = m;
        year = y;
    }
    auto smallest = [](const std::vector<int>& bars) {
        int s = 32767;
        // Measures between neighbouring boundaries, leaving out the partial periods at both ends:
        // bars 12, 33 and 52 give 19. Fewer than two boundaries leave 32767.
        for (std::size_t k = 1; k < bars.size(); ++k) s = std::min(s, bars[k] - bars[k - 1]);
        return s;
    };
    m_smallestMonth = smallest(m_monthBars);
    m_smallestQuarter = smallest(m_quarterBars);
    m_smallestYear = smallest(m_yearBars);
}

// Loads a series on its first selection and keeps the values for later ones. An index out of range
// keeps the current series but still refreshes the panes, so the call also serves to apply a
// changed m_zoomRange, which must be 0 to 3.
bool CCompositeDoc::SelectSeries(int index) {
    if (index >= 0 && index < static_cast<int>(m_series.size())) {
        m_seriesIndex = index;
        m_current = &m_series[static_cast<std::size_t>(index)];
        CCompData& s = *m_current;
        if (!s.HasValues()) {
            std::string call = DataCall(s.seriesId, s.listFlag, s.listSecurityId, "CT_LAST");
            std::unique_ptr<CResultSet> reply(m_query ? m_query(call) : nullptr);
            const int rows = reply ? reply->GetStoredRowCount() : 0;
            if (rows > 0) {
                int first = 0;
                // This reply may lack the empty top row the first one had. If its top row already
                // bears the last date there is nothing to skip.
                if (m_skippedRows == 1) first = ParseDateText(reply->GetField(0, "trade_date")) == m_lastDate ? 0 : 1;
                const int last = std::min(first + m_barCount - 1, rows - 1);
                // One pass without a floor: the starting bar is already fixed, so the average
                // serves just to bridge thin rows.
                const int average = last >= first ? CompositeMemberAverage(*reply, first, last - first + 1, -1) : 0;
                FillValues(*reply, first, last, average, s.plot, &s.values);
                CompositeExtremes(s.values, s.minimum, s.maximum);
                // These bars are drawn from zero, so the whole-chart range has to reach down to
                // it.
                if (s.plot == 1 && s.minimum[0] > 0.0f) s.minimum[0] = 0.0f;
            }
        }
    }
    // Pane 1 shows the series and pane 0 the prices. A series without values leaves pane 1 as it
    // was.
    if (m_current && m_current->HasValues()) {
        m_paneMin[1] = m_current->minimum[m_zoomRange];
        m_paneMax[1] = m_current->maximum[m_zoomRange];
        m_paneFirstBar[1] = m_firstValidBar;
        m_paneTitle[1] = m_current->name;
    }
    if (HasPrices()) {
        m_paneMin[0] = static_cast<float>(m_priceMin[m_zoomRange]);
        m_paneMax[0] = static_cast<float>(m_priceMax[m_zoomRange]);
        m_paneFirstBar[0] = m_firstValidBar;
        m_paneTitle[0] = m_listDescription.empty() ? "Closing Price" : m_listDescription + " - Close";
    }
    return true;
}

// The overlay belongs to the current series, not to the chart. Without a current series or any
// reply rows nothing is added. A row outside the lookup gives series 1, unnamed and drawn as a
// line.
bool CCompositeDoc::AddOverlay(int listFlag, int listSecurityId, int seriesRow) {
    if (!m_current) return false;
    CCompOverlay o;
    o.seriesId = 1;
    if (m_lookup && seriesRow >= 0 && seriesRow < m_lookup->GetStoredRowCount()) {
        o.seriesId = std::atoi(m_lookup->GetField(seriesRow, "series_id").c_str());
        o.name = m_lookup->GetField(seriesRow, "series_desc");
        o.plot = CompositePlotKind(m_lookup->GetField(seriesRow, "plot"));
    }
    o.listFlag = listFlag;
    o.listSecurityId = listSecurityId;
    std::string call = DataCall(o.seriesId, listFlag, listSecurityId, "CT_LAST");
    std::unique_ptr<CResultSet> reply(m_query ? m_query(call) : nullptr);
    const int rows = reply ? reply->GetStoredRowCount() : 0;
    if (rows <= 0) return false;
    o.values.assign(static_cast<std::size_t>(std::max(m_barCount, 0)), 0.0f);
    float sum = 0.0f;
    for (int i = 0; i < m_barCount; ++i) {
        const int row = m_barCount - 1 - i;
        // Bars older than the reply get 0: with 1000 bars and 900 rows, bar 99 asks for row 900
        // and gets 0, and bar 100 takes row 899.
        const float v = row < rows ? CompositeFloat(*reply, row, "ct_value") : 0.0f;
        sum += v;
        o.values[static_cast<std::size_t>(i)] = o.plot == 2 ? sum : v;
    }
    CompositeExtremes(o.values, o.minimum, o.maximum);
    // Counted before the overlay is added, so the first one gets colour 0.
    o.colour = CompositeOverlayColour(static_cast<int>(m_current->overlays.size()));
    m_current->overlays.push_back(std::move(o));
    return true;
}

// Overlays are not included. If no bar falls in the range, the start values come back with max
// below min, which a caller can test for; there is no 0 to 10 fallback as in CompositeSpan.
void CCompositeDoc::GetRangeExtremes(int pane, int firstBar, int lastBar, float* max, float* min) const {
    float hi = -100000.0f, lo = 1000000.0f;
    const std::vector<float>* highs = pane == 1 ? (m_current ? &m_current->values : nullptr) : &m_high;
    const std::vector<float>* lows = pane == 1 ? highs : &m_low;
    if (highs) {
        const int n = static_cast<int>(std::min(highs->size(), lows->size()));
        for (int i = std::max(firstBar, 0); i <= lastBar && i < n; ++i) {
            hi = std::max(hi, (*highs)[static_cast<std::size_t>(i)]);
            lo = std::min(lo, (*lows)[static_cast<std::size_t>(i)]);
        }
    }
    *max = hi;
    *min = lo;
}

// Kinds 0 to 3 are close, open, high and low. An unknown kind or a bar outside the array gives 0.
float CCompositeDoc::GetPrice(int kind, int bar) const {
    const std::vector<float>* a = nullptr;
    switch (kind) {
    case 0: a = &m_last; break;
    case 1: a = &m_open; break;
    case 2: a = &m_high; break;
    case 3: a = &m_low; break;
    default: return 0.0f;
    }
    return bar >= 0 && bar < static_cast<int>(a->size()) ? (*a)[static_cast<std::size_t>(bar)] : 0.0f;
}

float CCompositeDoc::GetPaneValue(int pane, int bar) const {
    const std::vector<float>* a = pane == 1 ? (m_current ? &m_current->values : nullptr) : &m_last;
    // The array size is checked as well, since m_barCount starts at its default while the arrays
    // are still empty.
    if (!a || bar < 0 || bar >= m_barCount || bar >= static_cast<int>(a->size())) return 0.0f;
    return (*a)[static_cast<std::size_t>(bar)];
}

// The bar is not range-checked. With 1300 bars, bar 1290 lies 9 trading days before the last date.
int CCompositeDoc::BarDate(int bar) const {
    CKestroDay day(m_lastDate);
    day.AddTradingDays(-(m_barCount - 1 - bar));
    return day.GetYmd();
}
