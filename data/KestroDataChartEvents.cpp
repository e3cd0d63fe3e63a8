// Chart events of one security: climax bars, earnings reports and legacy
// annotations as annotation records, and the local trendlines, cached for
// the last symbol asked for.
#include "data/ChartEvents.h"

#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"

#include <cstdio>
#include <cstring>

// Builds the chart events of one symbol into a cache and keeps them until another symbol is asked
// for. History goes into the cached block, then the daily chart, whose bars supply the climax
// dates and the closes used for split adjustment. Legacy annotations, climax bars and earnings
// reports end up in one list ordered by date, while trendlines stay with the chart. The steps
// depend on their order, since each reads what earlier ones left in the shared chart and block.
CChartEventCache::CChartEventCache() = default;
CChartEventCache::~CChartEventCache() = default;

namespace {

constexpr int kBuyingClimaxGlyph = 2750;
constexpr int kSellingClimaxGlyph = 2751;
constexpr int kEarningsCategory = 1;
constexpr int kClimaxCategory = 2;
constexpr int kMaxEarnings = 100;

// The daily close at the bar of a YYYYMMDD date; false when there is none.
bool CloseAt(const CChartData& chart, int ymd, float* close) {
    const int t = chart.GetBarIndex(TF_DAILY, CKestroDay(ymd));
    return chart.GetValue(TF_DAILY, SLOT_CLOSE, t, close) != 0;
}

// The label packs the quarter in its last digit and a two-digit year above it, so 983 prints as
// "3Q 98". Actual 0.55 against estimate 0.50 gives a ratio of 1.1 and appends " +10%".
std::string EarningsText(int label, float actual, float estimate) {
    char text[160];
    std::snprintf(text, sizeof text, "%dQ %02d Earnings $%0.2f/shr.\nFirst Call est. $%0.2f/shr.", label % 10,
                  (label / 10) % 100, static_cast<double>(actual), static_cast<double>(estimate));
    std::string out = text;
    // Both values must be positive, so a loss or a zero estimate gets no percentage and the
    // division is never by zero.
    if (static_cast<double>(actual) > 0.0001 && static_cast<double>(estimate) > 0.0001 && actual != estimate) {
        // The cast truncates toward zero, so a difference below one percent becomes 0 and is left
        // out.
        const int p = static_cast<int>((static_cast<double>(actual) / estimate - 1.0) * 100.0);
        if (p != 0) {
            std::snprintf(text, sizeof text, " %+d%%", p);
            out += text;
        }
    }
    return out;
}

// A zero flag yields the same glyph as an exact match, whatever the two amounts are.
int EarningsGlyph(int flag, float actual, float estimate) {
    if (flag == 0) return 18;
    if (actual > estimate) return 19;
    if (actual == estimate) return 18;
    return 22;
}

}  // namespace

void LoadChartEventsInto(CKestroData& data, CChartEventCache& cache, const char* symbol) {
    if (!symbol) return;
    // 1. the cached symbol needs no work
    if (!cache.symbol.empty() && cache.symbol == symbol) return;
    // Cleared before any loading, so a failed load leaves no symbol to match and the next call
    // tries again.
    cache.symbol.clear();
    if (cache.chart) cache.chart->Reset();
    else cache.chart = std::make_unique<CChartData>();
    if (cache.block) cache.block->FreeBars();
    else cache.block = std::make_unique<CKestroBlock>();
    cache.events.clear();
    ++cache.builds;
    CChartData& chart = *cache.chart;
    CKestroBlock& block = *cache.block;

    // 2. history and the daily frame
    if (!data.LoadHistoryWithQuote(symbol, &block, -1)) return;
    chart.m_symbol = symbol;
    if (!chart.LoadDaily(&block, nullptr, 0)) return;
    // Set once the daily frame exists; from here on, a repeat call for this symbol returns early.
    cache.symbol = symbol;

    // 3. fundamentals holders, day serials, ranges, studies and scans
    data.LoadOldSeries(block.m_oldRecordDir, &chart.m_oldSeries);
    data.GetVariantValue(block.m_oldRecordDir, &chart.m_variant, &block);
    chart.LoadTrailingEps(&block);
    const int n = chart.GetBarCount(TF_DAILY);
    chart.m_daySerials.assign(static_cast<std::size_t>(n), 0);
    CKestroDay day = chart.m_lastDaily;
    // Walks back from the last daily bar, one trading day per bar. If the serial reaches 0, the
    // older bars keep the 0 assigned above.
    for (int i = n - 1; i >= 0 && day.m_serial != 0; --i) {
        chart.m_daySerials[static_cast<std::size_t>(i)] = day.m_serial;
        day.AddTradingDays(-1);
    }
    chart.CalcAllBaseRanges();
    chart.RecalcAllStudies();
    chart.CalcAllStudyRanges();
    chart.FindClimaxBars();
    chart.FindMarkerBars();

    // 4. legacy annotations of the local store
    if (CKestroLocal* local = dynamic_cast<CKestroLocal*>(&data)) local->LoadLegacyAnnotations(&block, &cache.events);

    // 5. split adjustment of their price levels
    for (auto& a : cache.events) {
        // Entries without a reference date or a positive reference close can't be scaled. The list
        // holds just the legacy annotations at this point.
        if (a->m_refDate <= 0 || !(static_cast<double>(a->m_refClose) > 0.0001)) continue;
        float v = 0;
        // Scales down, never up: with a reference close of 100 and a chart close of 50 for that
        // date, a price of 80 becomes 40.
        if (CloseAt(chart, a->m_refDate, &v) && v < a->m_refClose) a->m_price = a->m_price * v / a->m_refClose;
    }

    // 6. climax bars
    auto climax = [&](const std::vector<int>& bars, const char* text, int glyph) {
        for (int bar : bars) {
            auto a = std::make_unique<CAnnotation>();
            a->m_symbol = symbol;
            a->m_date = chart.GetBarDate(TF_DAILY, bar).GetYmd();
            a->m_text = text;
            a->m_bitmap = glyph;
            a->m_category = kClimaxCategory;
            // The list takes ownership here, so the annotation must be complete, its date above
            // all, before this call.
            InsertAnnotationByDate(cache.events, std::move(a));
        }
    };
    climax(chart.m_buyingClimaxBars, "Buying Climax", kBuyingClimaxGlyph);
    climax(chart.m_sellingClimaxBars, "Selling Climax", kSellingClimaxGlyph);

    // 7. earnings reports
    float actual[kMaxEarnings] = {}, estimate[kMaxEarnings] = {};
    int dates[kMaxEarnings] = {}, flags[kMaxEarnings] = {}, labels[kMaxEarnings] = {};
    // The five arrays run in parallel, one index per report, and share the capacity passed here.
    const int count = chart.m_oldSeries.GetEarningsSeries(actual, estimate, dates, flags, labels, kMaxEarnings);
    for (int e = 0; e < count && e < kMaxEarnings; ++e) {
        auto a = std::make_unique<CAnnotation>();
        a->m_symbol = symbol;
        a->m_localUser = static_cast<unsigned char>(CKestroLocal::kPublisherUser);
        CKestroLocal::SetOwnerKey(a.get(), CKestroLocal::kPublisherKey);
        a->m_access = 1;
        a->m_category = kEarningsCategory;
        CKestroDay d;
        d.SetYmd(dates[e]);
        a->m_date = d.GetYmd();
        a->m_text = EarningsText(labels[e], actual[e], estimate[e]);
        a->m_bitmap = EarningsGlyph(flags[e], actual[e], estimate[e]);
        // 8. newest first; after existing entries of the same date
        InsertAnnotationByDate(cache.events, std::move(a));
    }

    // 9. local trendlines, split-adjusted like the annotations
    data.LoadTrendlines(symbol, &chart.m_trendlines);
    for (auto& line : chart.m_trendlines) {
        if (line->m_createdDay.m_serial == 0 || !(static_cast<double>(line->m_refClose) > 0.0001)) continue;
        float v = 0;
        if (CloseAt(chart, line->m_createdDay.GetYmd(), &v) && v < line->m_refClose) {
            // One factor for both ends: a reference close of 60 and a chart close of 30 give 0.5,
            // moving a line from 40–50 to 20–25.
            const float f = v / line->m_refClose;
            line->m_startPrice *= f;
            line->m_endPrice *= f;
        }
    }
}
