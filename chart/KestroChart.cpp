// The chart object: loading a security, the accessors the views and the data
// window read, the axis boundary tables and the markup flush.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/ViewBars.h"
#include "platform/gfx/ColorName.h"
#include "series/RangeExtremes.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "store/AnnotationCalls.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <ctime>

using namespace pv::gfx;

// Holds one security and serves it to the views and drawing layers. Loading takes two steps:
// LoadSecurity fills m_record and the symbol, name and id, then LoadFromLocal builds the series,
// studies, annotations and axis tables from that record. The accessors and the in-view helpers at
// the end read those results, so they have little to give before both steps have run. The
// constructor takes its starting view from g_chartSettings and g_pViewBars, which must therefore
// be filled before a chart is made.
CKestroChart::CKestroChart() : m_record(std::make_unique<CKestroBlock>()) {
    const ChartSettings& s = g_chartSettings;
    m_macroView = s.defaultView;
    m_timeFrame = s.defaultInterval >= 0 && s.defaultInterval < 7 ? s.defaultInterval : 0;
    m_timeRange = s.defaultTimeFrame >= 0 && s.defaultTimeFrame < 4 ? s.defaultTimeFrame : 3;
    if (g_pViewBars) {
        m_firstBar = g_pViewBars->GetStartOffset(m_timeRange, m_timeFrame);
        m_barCapacity = g_pViewBars->GetMaxBars(m_timeFrame);
    }
    m_semiLog = s.semiLog;
    m_candlestick = s.candleStick;
    m_showAnnotations[0] = s.showAnnotations;
    m_showAnnotations[1] = s.GetChartOption(16);
    m_showAnnotations[2] = s.GetChartOption(17);
    m_showEps = s.GetChartOption(14);
}

// Markups are flushed by Close() or the next LoadSecurity, never here: a
// destructor runs too late to report a failed save.
CKestroChart::~CKestroChart() = default;

CKestroServer* CKestroChart::Server() const { return m_server ? m_server : g_pServerSession; }

// ---------------------------------------------------------------------------
// Loading

int CKestroChart::LoadSecurity(const std::string& symbolIn, int securityId, void* progress) {
    if (!m_record) return 0;
    if (symbolIn.empty() && securityId < 1) return 0;
    std::string symbol = symbolIn;
    // A symbol typed wholly in lower case is raised to capitals, so "ibm" becomes "IBM". One
    // capital is enough to keep the text as it is, as in "BRKb".
    bool anyUpper = false;
    for (char c : symbol) anyUpper |= std::isupper(static_cast<unsigned char>(c)) != 0;
    if (!anyUpper)
        for (char& c : symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    // The load goes into a separate block, so m_record is not touched until it has succeeded.
    auto block = std::make_unique<CKestroBlock>();
    int ok = 0;
    if (g_pLocalData) {
        const int pass = progress ? 1 : 0;
        ok = m_setLastDate ? g_pLocalData->LoadHistoryTo(symbol.c_str(), block.get(), m_lastDate, securityId, pass)
                           : g_pLocalData->LoadHistory(symbol.c_str(), block.get(), securityId, pass);
    }
    if (!ok) {
        CKestroServer* server = Server();
        if (!server) return 0;
        // An id below 1 means none was given, so the symbol is the key.
        std::string call = securityId < 1
                               ? CallBuilder("view_security_info").Str(symbol).Null().Int(1).Text()
                               : CallBuilder("view_security_info_by_id").Int(securityId).Int(1).Text();
        CResultSet* rs = server->Query(call, kServerData);
        if (!rs) return 0;
        // the record takes the result set over (and frees it on a failed read)
        if (!block->ReadSecurityInfo(symbol, rs)) return 0;
    }
    // Must come before ClearAnnotations, which empties m_markups. A failed save does not stop the
    // load; it is noted in m_lastFlushFailed.
    FlushMarkups();
    m_record->CopyFrom(block.get());
    m_companyName = m_record->m_companyName;
    // The record's own ticker wins over the text typed, which matters most after a lookup by id,
    // where that text may be empty.
    m_symbol = m_record->m_ticker.empty() ? symbol : m_record->m_ticker;
    m_securityId = m_record->m_securityId;
    ClearAnnotations();
    return 1;
}

void CKestroChart::LoadServerMarkups() {
    CKestroServer* server = Server();
    if (!server || m_symbol.empty()) return;
    // LoadAnnotations fills four lists, but only the markups are wanted here; the other three are
    // dropped on return.
    CAnnotationList annotations;
    CTrendlineList trendlines, stopLosses;
    m_markups.clear();
    LoadAnnotations(*server, m_symbol, std::string(), &annotations, &trendlines, &m_markups, &stopLosses, 19,
                    m_securityId);
}

// The order matters. Reset comes before anything is put into m_data, and the RS history flags are
// set before the loads that read them. RecalcAll needs the bars from LoadDaily, BuildAxisTables
// needs the marker bars, and the signal annotations need the lists that RecalcAll finds.
void CKestroChart::LoadFromLocal(const RTQUOTE* quote, long quoteTime) {
    m_data.Reset();
    m_data.m_symbol = m_symbol;
    m_data.m_securityId = m_securityId;
    m_data.LoadTrailingEps(m_record.get());
    // the daily, weekly and monthly loads fetch the RS rank history
    for (int tf = TF_DAILY; tf <= TF_MONTHLY; ++tf) m_data.m_rsHistory[tf] = 1;
    if (CKestroServer* server = Server()) {
        // Both servers list a note kept as an attachment: fetched once.
        AttachmentTexts fetched;
        LoadAnnotations(*server, m_symbol, std::string(), &m_annotations, &m_data.m_trendlines, &m_markups,
                        &m_stopLosses, 19, m_securityId, &fetched);
        // The second server is asked by the record's m_cik, with -1 for the security id. It adds
        // to the same lists and shares the fetched texts.
        LoadAnnotations(*server, m_symbol, m_record ? m_record->m_cik : std::string(), &m_annotations,
                        &m_data.m_trendlines, &m_markups, &m_stopLosses, kServerEdgar, -1, &fetched);
    }
    LoadDaily(quote, quoteTime);
    RecalcAll();
    m_data.FindMarkerBars();
    ResetColors();
    BuildAxisTables();
    AddSignalAnnotations();
    AddEarningsAnnotations();
    m_listBands.LoadListBands(m_symbol, this);
}

// Loads the daily bars, merges a live quote of a newer day into the record and fills m_daySerials
// with one serial for each bar. A quoteTime of 0 means there is no live quote to merge.
int CKestroChart::LoadDaily(const RTQUOTE* quote, long quoteTime) {
    m_data.LoadDaily(m_record.get(), quote, quoteTime != 0 ? 1 : 0);
    if (quoteTime != 0 && quote && m_record) {
        const CKestroDay last(m_record->GetLastDateYmd());
        std::time_t qt = static_cast<std::time_t>(quoteTime);
        std::tm q{};
        localtime_r(&qt, &q);
        std::tm d{};
        d.tm_year = last.GetYear() - 1900;
        d.tm_mon = last.GetMonth() - 1;
        d.tm_mday = last.GetDay();
        // The last bar's date gets the quote's time of day, so the comparison below turns on the
        // date alone. With a last bar on the 5th and a quote at 10:30 on the 6th, 10:30 on the 5th
        // is earlier and the days differ, so the quote is merged.
        d.tm_hour = q.tm_hour;
        d.tm_min = q.tm_min;
        d.tm_sec = q.tm_sec;
        // -1 lets mktime work out for itself whether daylight saving time applies on that date.
        d.tm_isdst = -1;
        const std::time_t lt = std::mktime(&d);
        if (lt < qt && d.tm_mday != q.tm_mday) {
            // MergeLiveQuote takes a pointer it could write through, so the caller's const quote
            // is copied first.
            RTQUOTE copy = *quote;
            m_record->MergeLiveQuote(&copy);
        }
    }
    // the daily bar-date table
    const int n = m_data.GetBarCount(TF_DAILY);
    m_data.m_daySerials.assign(static_cast<size_t>(std::max(n, 0)), 0);
    // Stored dates are used only if there is exactly one for each bar. Otherwise the dates are
    // counted back from the last daily one, a trading day at a time.
    if (static_cast<int>(m_data.m_dailyDates.size()) == n) {
        for (int i = 0; i < n; ++i)
            m_data.m_daySerials[static_cast<size_t>(i)] =
                CKestroDay(static_cast<int>(m_data.m_dailyDates[static_cast<size_t>(i)])).m_serial;
    } else {
        CKestroDay d = m_data.m_lastDaily;
        for (int i = n - 1; i >= 0; --i) {
            m_data.m_daySerials[static_cast<size_t>(i)] = d.m_serial;
            d.AddTradingDays(-1);
        }
    }
    m_data.CalcAllBaseRanges();
    return 1;
}

// Intraday bars have to be fetched before the frame can be built from them. The study ranges come
// last because they are taken from the recalculated studies.
int CKestroChart::LoadTimeFrame(int timeFrame) {
    if (timeFrame >= TF_MIN1 && timeFrame <= TF_HOURLY) m_data.LoadIntraday(timeFrame);
    m_data.LoadTimeFrame(timeFrame);
    m_data.CalcBaseRanges(timeFrame);
    m_data.RecalcAllStudies();
    m_data.CalcStudyRanges(timeFrame);
    return 1;
}

// The studies come first, as the ranges and the signal searches work on their results.
int CKestroChart::RecalcAll() {
    m_data.RecalcAllStudies();
    m_data.CalcAllStudyRanges();
    m_data.FindClimaxBars();
    m_data.FindVorlikSignals();
    m_data.FindRsVorlikSignals();
    return 1;
}

void CKestroChart::LoadMarketSeries() { m_data.LoadMarketSeries(m_data.m_live); }

void CKestroChart::RefreshListBands() {
    // The old bands go first, or the reload would add to them.
    m_listBands.RemoveAll();
    m_listBands.LoadListBands(m_symbol, this);
}

BOOL CKestroChart::ApplyQuote(const RTQUOTE* quote) { return m_data.ApplyQuote(quote); }

// Saves each markup not yet saved. One failure does not stop the rest: that markup stays unsaved
// and is tried again at the next call. Returns 1 only if none is left unsaved, so with no server
// it returns 0 as soon as there is one to save.
BOOL CKestroChart::FlushMarkups() {
    BOOL all = 1;
    CKestroServer* server = Server();
    for (auto& m : m_markups) {
        if (!m || m->m_saved) continue;
        if (!server || SaveCommentary(*server, m.get()) != 0) {
            all = 0;
            continue;
        }
        m->m_saved = 1;
    }
    m_lastFlushFailed = all ? 0 : 1;
    return all;
}

void CKestroChart::ClearAnnotations() {
    m_annotations.clear();
    m_markups.clear();
    m_stopLosses.clear();
    m_gannDays.clear();
    m_listBands.RemoveAll();
    m_listBands.ClearItems();
}

void CKestroChart::ResetColors() {
    m_upColor = RGB(0, 255, 0);
    m_downColor = RGB(255, 0, 0);
    m_bkCopy2 = RGB(0, 0, 128);
    m_gridCopy = RGB(0, 128, 0);
    m_textCopy = RGB(255, 255, 255);
}

// ---------------------------------------------------------------------------
// Accessors

void CKestroChart::GetCik(std::string& out) const { out = m_record ? m_record->m_cik : std::string(); }

// The arguments are range then frame, but the table is indexed by frame first. An index out of
// bounds gives 0, the first bar.
int CKestroChart::GetRangeStart(int range, int tf) const {
    if (range < 0 || range > 3 || tf < 0 || tf > 6) return 0;
    return m_data.m_rangeFirstBar[tf][range];
}

int CKestroChart::GetEarliestRangeStart(int tf) const {
    int v = GetRangeStart(0, tf);
    for (int r = 1; r < 4; ++r) v = std::min(v, GetRangeStart(r, tf));
    return v;
}

int CKestroChart::GetLatestRangeStart(int tf) const {
    int v = GetRangeStart(0, tf);
    for (int r = 1; r < 4; ++r) v = std::max(v, GetRangeStart(r, tf));
    return v;
}

// The chart keeps ownership; the pointer is good only while the trendline stays in the list.
CTrendline* CKestroChart::GetTrendline(int i) const {
    if (i < 0 || i >= GetTrendlineCount()) return nullptr;
    return m_data.m_trendlines[static_cast<size_t>(i)].get();
}

// Finds the extremes of a series between two bars, both included. The bars are clipped to the
// series; if no usable value is left, it returns 0 with both results 0.
int CKestroChart::GetRangeHighLow(int tf, int key, int fromBar, int toBar, float* high, float* low) const {
    *high = *low = 0;
    const float* s = m_data.GetSeries(tf, key);
    const int n = m_data.GetBarCount(tf);
    if (!s || n <= 0) return 0;
    if (fromBar < 0) fromBar = 0;
    if (toBar > n - 1) toBar = n - 1;
    // Zeros at the start of a series mean that it has no values yet. In 0, 0, 5, 7, 3 the search
    // starts at bar 2, so the low is 3 and not 0.
    int first = 0;
    while (first <= toBar && s[first] == 0) ++first;
    int start = std::max(first, fromBar);
    // values that are not finite (a damaged file, a study dividing by 0) are left out
    while (start <= toBar && !std::isfinite(s[start])) ++start;
    if (start > toBar) return 0;
    float hi = s[start], lo = s[start];
    // The bar at start has already seeded hi and lo, so the fold begins one later; its end is
    // exclusive, hence toBar + 1.
    FoldRangeExtremes(s, start + 1, toBar + 1, hi, lo, true);
    *high = hi;
    *low = lo;
    return 1;
}

namespace {

// Lets a series that the frame does not have read as 0. The index is not checked, so callers clamp
// it first.
float At(const float* s, int i) { return s ? s[i] : 0.0f; }

} // namespace

int CKestroChart::GetQuoteRecord(int tf, int bar, CHART_QUOTE_RECORD* out) const {
    std::memset(out, 0, sizeof *out);
    // Copying one byte less than the size leaves the last zero of the memset as the terminator of
    // a long symbol.
    std::strncpy(out->symbol, m_symbol.c_str(), sizeof out->symbol - 1);
    const int n = m_data.GetBarCount(tf);
    if (n <= 0) return 1;  // an empty frame gives the empty record
    bar = std::clamp(bar, 0, n - 1);
    out->date = m_data.GetBarDate(tf, bar).GetYmd();
    if (tf >= TF_MIN1) out->time = m_data.GetBarTime(tf, bar);
    out->open = At(GetSeries(tf, SLOT_OPEN), bar);
    out->high = At(GetSeries(tf, SLOT_HIGH), bar);
    out->low = At(GetSeries(tf, SLOT_LOW), bar);
    out->close = At(GetSeries(tf, SLOT_CLOSE), bar);
    // Daily, weekly and monthly volumes are kept in hundreds, so 1234 is reported as 123400;
    // intraday volumes are kept in full.
    out->volume = At(GetSeries(tf, SLOT_VOLUME), bar) * (tf < TF_MIN1 ? 100.0f : 1.0f);
    // the per-bar extra series of the frame (the daily split factors)
    const std::vector<float>& extra = m_data.m_extra[tf];
    if (static_cast<int>(extra.size()) == n) out->split = extra[static_cast<size_t>(bar)];
    out->gapFilled = m_data.m_gapFilled ? 1 : 0;
    return 1;
}

// Like GetQuoteRecord, it clamps the bar and returns 1 even for an empty frame, with the symbol
// alone filled in. Values that do not apply to the frame stay 0.
int CKestroChart::GetBarValues(int tf, int bar, CHART_BAR_VALUES* out) const {
    std::memset(out, 0, sizeof *out);
    std::strncpy(out->symbol, m_symbol.c_str(), sizeof out->symbol - 1);
    const int n = m_data.GetBarCount(tf);
    if (n <= 0) return 1;
    bar = std::clamp(bar, 0, n - 1);
    out->date = m_data.GetBarDate(tf, bar).GetYmd();
    if (tf >= TF_MIN1) out->time = m_data.GetBarTime(tf, bar);
    const float* close = GetSeries(tf, SLOT_CLOSE);
    out->open = At(GetSeries(tf, SLOT_OPEN), bar);
    out->high = At(GetSeries(tf, SLOT_HIGH), bar);
    out->low = At(GetSeries(tf, SLOT_LOW), bar);
    out->close = At(close, bar);
    if (bar > 0 && close) {
        const float prev = close[bar - 1];
        // Without a positive close before it, a bar keeps a change of 0. From 50 to 51 the net
        // change is 1 and the percent change 2.
        if (prev > 0) {
            out->netChange = out->close - prev;
            out->percentChange = out->netChange / prev * 100.0f;
        }
    }
    // The three averages lie in consecutive slots from SLOT_LONG_AVERAGE on.
    for (int k = 0; k < 3; ++k) out->average[k] = At(GetSeries(tf, SLOT_LONG_AVERAGE + k), bar);
    if (tf == TF_DAILY) {
        out->upperBand = At(GetSeries(tf, SLOT_UPPER_BAND), bar);
        out->lowerBand = At(GetSeries(tf, SLOT_LOWER_BAND), bar);
    }
    out->volume = At(GetSeries(tf, SLOT_VOLUME), bar) * (tf < TF_MIN1 ? 100.0f : 1.0f);
    if (tf == TF_DAILY) {
        out->averageVolume = At(GetSeries(tf, SLOT_VOLUME_AVERAGE), bar) * 100.0f;
        // Both volumes are scaled by 100 already, so the ratio holds. A volume equal to the
        // average gives 100.
        if (out->averageVolume > 0) out->volumePercent = out->volume / out->averageVolume * 100.0f;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Axis boundary tables

void CKestroChart::BuildAxisTables() {
    for (AXIS_TABLES& t : m_axis) t = AXIS_TABLES{};
    m_minQuarterGap = m_minMonthGap = 32767;
    const int markers[3] = {m_data.m_dailyMarkerBar, m_data.m_weeklyMarkerBar, m_data.m_monthlyMarkerBar};
    for (int tf = 0; tf < 3; ++tf) {
        AXIS_TABLES& t = m_axis[tf];
        int end = m_data.GetBarCount(tf);
        // A marker bar beyond the bar count stretches the walk up to and including it, so the
        // tables also hold period starts after the last loaded bar.
        if (markers[tf] > end) end = markers[tf] + 1;
        const int perYear = tf == 0 ? 260 : tf == 1 ? 52 : 12;
        // This only saves reallocations: 2600 daily bars make room for 12 years.
        const size_t reserve = static_cast<size_t>(std::max(end, 0) / perYear + 2);
        t.years.reserve(reserve);
        // Starting from the date before bar 0 makes bar 0 a boundary only if a period really
        // begins there.
        CKestroDay prev = m_data.GetBarDate(tf, -1);
        for (int k = 0; k < end; ++k) {
            const CKestroDay d = m_data.GetBarDate(tf, k);
            if (d.GetYear() != prev.GetYear()) t.years.push_back(k);
            if (d.GetDecade() != prev.GetDecade()) t.decades.push_back(k);
            // The year is compared too, or a gap from one first quarter to the next year's would
            // go unseen.
            if (d.GetQuarter() != prev.GetQuarter() || d.GetYear() != prev.GetYear()) t.quarters.push_back(k);
            // Each monthly bar is a month of its own, so that frame gets no month table.
            if (tf < 2 && (d.GetMonth() != prev.GetMonth() || d.GetYear() != prev.GetYear())) t.months.push_back(k);
            prev = d;
        }
    }
    // The smallest distance in bars between neighbouring boundaries: 10, 73 and 130 give 57. With
    // fewer than two boundaries it stays 32767.
    auto minGap = [](const std::vector<int>& v) {
        int g = 32767;
        for (size_t i = 1; i < v.size(); ++i) g = std::min(g, v[i] - v[i - 1]);
        return g;
    };
    m_minQuarterGap = minGap(m_axis[0].quarters);
    m_minMonthGap = minGap(m_axis[0].months);
}

std::string CKestroChart::SvgName(COLORREF c, const CChartLayout& layout) const {
    return ColorName(layout.m_color ? c : kBlack);
}

// Gives the later of the first nonzero bar and the first bar in view, or -1 if the series is all
// zeros. With values from bar 12 on, a view from bar 5 gives 12 and a view from bar 40 gives 40.
int FirstDrawableBar(const float* series, int count, const CChartLayout& layout) {
    int f = 0;
    while (f < count && series[f] == 0) ++f;
    if (f >= count) return -1;
    return std::max(f, layout.m_firstBar);
}

// True means that the series has values, not that some fall in view: first can lie after last when
// the values begin to the right of the view, so loops must run from first to last and allow for
// none.
bool GetSeriesInView(const CKestroChart& chart, int source, const CChartLayout& layout, SeriesInView* out) {
    const int tf = layout.m_timeFrame;
    out->values = chart.GetSeries(tf, source);
    const int count = chart.GetBarCount(tf);
    if (!out->values) return false;
    out->first = FirstDrawableBar(out->values, count, layout);
    out->last = std::min(layout.m_lastBar, count - 1);
    return out->first >= 0;
}

// All four price series must exist, but the high alone decides where the bars begin. As above,
// first may lie after last.
bool GetPriceBarsInView(const CKestroChart& chart, const CChartLayout& layout, PriceBarsInView* out) {
    const int tf = layout.m_timeFrame;
    out->high = chart.GetSeries(tf, SLOT_HIGH);
    out->low = chart.GetSeries(tf, SLOT_LOW);
    out->close = chart.GetSeries(tf, SLOT_CLOSE);
    out->open = chart.GetSeries(tf, SLOT_OPEN);
    const int count = chart.GetBarCount(tf);
    if (!out->high || !out->low || !out->close || !out->open) return false;
    out->first = FirstDrawableBar(out->high, count, layout);
    if (out->first < 0) return false;
    out->last = std::min(layout.m_lastBar, count - 1);
    return true;
}
