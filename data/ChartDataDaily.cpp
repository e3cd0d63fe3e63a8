// Daily, weekly and monthly series of the chart data: the daily load from the
// security record, weekly and monthly bars from stored records and from the
// daily bars, the on-demand load of a frame from the server, and the merge of
// live quotes into the newest bars.
#include "data/ChartData.h"

#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "series/Indicators.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "store/OldTArrays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Average lengths in bars, indexed by frame: 0 daily, 1 weekly, 2 monthly. With only three
// entries, they must not be indexed with an intraday frame.
constexpr int kLongAverage[3] = {200, 104, 48};
constexpr int kMiddleAverage[3] = {50, 52, 24};
constexpr int kShortAverage[3] = {21, 26, 12};

// The quote's high or low corrected by the bad-tick guard: a value more than
// 25 % from the previous close p while the last is within 10 % of it.
void GuardTicks(float p, float last, float* high, float* low, bool lastWithin10AsStrict) {
    // Written as a negated comparison so that a NaN previous close also leaves here, as does any
    // price of 5 or less.
    if (!(p > 5.0f)) return;
    const double dl = std::fabs(static_cast<double>(last) - p) / p;
    // The two callers differ at exactly 10 %: LoadDaily passes true and excludes it, ApplyQuote
    // passes false and includes it.
    const bool lastNear = lastWithin10AsStrict ? dl < 0.1 : dl <= 0.1;
    if (!lastNear) return;
    // With p = 100 and last = 104, a high of 140 is 40 % away and becomes 104, while a low of 60
    // becomes 100. The replacement still encloses both the previous close and the last.
    if (std::fabs(static_cast<double>(*high) - p) / p > 0.25) *high = std::max(last, p);
    if (std::fabs(static_cast<double>(*low) - p) / p > 0.25) *low = std::min(last, p);
}

}  // namespace

// ---- frame buffers -----------------------------------------------------------

void CChartData::SizeFrame(int tf, int count) {
    // An unchanged count keeps the old contents, so a caller that needs empty buffers must also
    // call ZeroFrame. A changed count may reallocate, so take the FrameBars pointers after sizing.
    if (m_barCount[tf] != count) {
        m_buffersResized = 1;
        m_barCount[tf] = count;
        for (PLOT_SLOT& s : m_base[tf]) s.values.assign(static_cast<std::size_t>(count), 0.0f);
        m_extra[tf].assign(static_cast<std::size_t>(count), 0.0f);
        m_market[tf].assign(static_cast<std::size_t>(count), 0.0f);
        m_group[tf].assign(static_cast<std::size_t>(count), 0.0f);
    }
}

// The order close, open, high, low, volume is part of the contract: callers unpack the result by
// position, and swapping two members would still compile because they share a type.
CChartData::FRAME_BARS CChartData::FrameBars(int tf) {
    PLOT_SLOT* b = m_base[tf];
    return {b[SLOT_CLOSE].Values(), b[SLOT_OPEN].Values(), b[SLOT_HIGH].Values(), b[SLOT_LOW].Values(),
            b[SLOT_VOLUME].Values()};
}

void CChartData::ZeroFrame(int tf) {
    const std::size_t n = static_cast<std::size_t>(m_barCount[tf]);
    for (PLOT_SLOT& s : m_base[tf]) s.values.assign(n, 0.0f);
    m_extra[tf].assign(n, 0.0f);
    m_market[tf].assign(n, 0.0f);
    m_group[tf].assign(n, 0.0f);
}

// Gap rules of a loaded frame: the close forward, high and low from the close,
// the open, invalid volumes zeroed.
void CChartData::CleanFrame(int tf) {
    const int n = m_barCount[tf];
    if (n < 1) return;
    const auto [c, o, h, l, v] = FrameBars(tf);
    // The close goes first because the three fills after it read the repaired close, and the open
    // comes after high and low because its fill reads all three.
    FillGapsForward(c, n);
    FillGapsFromSeries(h, c, n);
    FillGapsFromSeries(l, c, n);
    FillOpenGaps(o, c, h, l, n);
    ZeroInvalidValues(v, n);
}

void CChartData::CalcFrameAverages(int tf) {
    const int n = m_barCount[tf];
    // Intraday frames leave here because the length tables end at the monthly frame.
    if (n < 1 || tf > TF_MONTHLY) return;
    const float* c = m_base[tf][SLOT_CLOSE].Values();
    const int fc = m_base[tf][SLOT_CLOSE].firstValid;
    CalcMovingAverage(c, m_base[tf][SLOT_LONG_AVERAGE].Values(), kLongAverage[tf], n, fc);
    CalcMovingAverage(c, m_base[tf][SLOT_MIDDLE_AVERAGE].Values(), kMiddleAverage[tf], n, fc);
    CalcMovingAverage(c, m_base[tf][SLOT_SHORT_AVERAGE].Values(), kShortAverage[tf], n, fc);
    // Volume uses a length of 50 bars in all three frames and starts from the volume slot's own
    // first valid bar, not the close's.
    CalcMovingAverage(m_base[tf][SLOT_VOLUME].Values(), m_base[tf][SLOT_VOLUME_AVERAGE].Values(), 50, n,
                      m_base[tf][SLOT_VOLUME].firstValid);
}

// ---- the daily load ----------------------------------------------------------

int CChartData::LoadDaily(CKestroBlock* block, const RTQUOTE* quoteIn, int merge) {
    // 1. flags and ids
    m_live = 0;
    m_seedPresent = 0;
    m_bandsComputed = 0;
    m_buffersResized = 0;
    // The live flag is already cleared at this point, so after a call with a null block ApplyQuote
    // ignores quotes until a later load sets it again.
    if (!block) return 1;
    m_securityTypeId = block->m_securityTypeId;
    m_exchangeId = block->m_exchangeCode;

    // 2. older daily records of the local database in front of the bars
    COldTArrays old;
    int haveOld = 0;
    if (g_pLocalData) haveOld = g_pLocalData->LoadOldKind3(block->m_oldRecordDir, &old);
    // The merge comes before GetBarCount below, so that the frame sizes follow the block as it
    // stands after merging.
    if (haveOld && old.GetSeriesLength(4) > 0) {
        const int len = old.GetSeriesLength(4);
        DatedSeries dated;
        std::vector<int> dates(static_cast<std::size_t>(len));
        old.GetSeries(4, dates.data(), len);
        dated.dates.assign(dates.begin(), dates.end());
        auto named = [&](const char* code, std::vector<float>& out) {
            // A series that cannot be read is handed over as an empty vector rather than as zeros,
            // which would look like real values of 0.
            out.assign(static_cast<std::size_t>(len), 0.0f);
            if (old.GetNamedSeries(code, 4, out.data(), len) <= 0) out.clear();
        };
        named("hii", dated.hii);
        named("loi", dated.loi);
        named("cli", dated.cli);
        named("voi", dated.voi);
        named("opi", dated.opi);
        block->MergeDatedSeries(&dated);
    }

    // 3. bar counts
    int n = block->GetBarCount();
    const int recordBars = n;
    // Only the frame size uses this fallback. recordBars keeps the real count, and the later steps
    // test it to avoid copying from an empty record.
    if (n < 1) n = 550;
    const CViewBars* table = g_pLocalData ? &g_pLocalData->m_viewBars : g_pViewBars;
    static const CViewBars builtIn;
    if (!table) table = &builtIn;
    // Weekly and monthly counts scale from 260 daily bars a year: n = 2600 gives 52 * 2600 / 260 =
    // 520 weeks and 120 months, unless the view table asks for more. The intraday counts are
    // fixed.
    const int counts[kTimeFrames] = {std::max(n, table->GetMaxBars(0)),
                                     std::max(table->GetMaxBars(1), 52 * n / 260),
                                     std::max(table->GetMaxBars(2), 12 * n / 260),
                                     780, 390, 260, 140};
    // 4. buffers
    for (int tf = 0; tf < kTimeFrames; ++tf) {
        SizeFrame(tf, counts[tf]);
        // Needed in addition to SizeFrame, which leaves the previous security's values in place
        // when the count has not changed.
        ZeroFrame(tf);
    }
    // 5. range first bars
    static const int kIntradayRanges[4][4] = {{720, 600, 390, 0}, {342, 312, 156, 0}, {208, 130, 78, 0}, {126, 105, 70, 0}};
    // A range is stored as the index of its first bar, not as a length: 1000 bars with a view of
    // 260 start at 740. A view longer than the frame starts at 0.
    for (int tf = 0; tf < 3; ++tf) {
        for (int r = 0; r < kTimeRanges; ++r)
            m_rangeFirstBar[tf][r] = std::max(0, m_barCount[tf] - table->GetViewBars(r, tf));
        if (g_chartDataSettings.viewExpanded[tf]) m_rangeFirstBar[tf][3] = 0;
    }
    // These table entries are first-bar indexes as well, tied to the fixed intraday counts: 720 of
    // 780 one-minute bars shows the last 60. Changing those counts means changing this table.
    for (int f = 0; f < 4; ++f)
        for (int r = 0; r < kTimeRanges; ++r) m_rangeFirstBar[TF_MIN1 + f][r] = kIntradayRanges[f][r];

    // 6. daily series, right-aligned
    const int count = m_barCount[TF_DAILY];
    // offset is the number of empty bars in front of a short record: 300 record bars in a frame of
    // 550 start at index 250. Dates, valid bars and the seed are all placed with it.
    const int offset = recordBars > 0 && recordBars < count ? count - recordBars : 0;
    const int dropped = recordBars > count ? recordBars - count : 0;
    const auto [close, open, high, low, volume] = FrameBars(TF_DAILY);
    float* extra = m_extra[0].data();
    if (recordBars > 0) {
        block->GetCloses(close, count);
        block->GetOpens(open, count);
        block->GetHighs(high, count);
        block->GetLows(low, count);
        block->GetVolumes(volume, count);
        block->GetExtraSeries(extra, count);
    }

    // 7. the 200-day seed; its average takes the oldest closes there are (at
    // most 200) and never reads before the first bar
    double seedAverage = 0;
    const bool hasSeed = block->m_blockFlag != 0;
    if (hasSeed) {
        m_seedPresent = 1;
        if (merge && recordBars > 0 && static_cast<int>(block->m_closes.size()) >= recordBars) {
            const int m = std::min(200, recordBars);
            double sum = 0;
            for (int i = 0; i < m; ++i) sum += block->m_closes[static_cast<std::size_t>(i)];
            // The divisor is the number of closes summed: 200 closes use the factor 0.005, while a
            // record of 120 bars divides by 120.
            seedAverage = m == 200 ? sum * 0.005 : sum / m;
        }
    }

    // 8. daily dates
    m_dailyDates.clear();
    // Dates are taken over only if the block has exactly one per bar; otherwise m_dailyDates stays
    // empty, and the later steps test for that.
    if (recordBars > 0 && static_cast<int>(block->m_dates.size()) == recordBars) {
        m_dailyDates.assign(static_cast<std::size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            const int src = i - offset + dropped;
            if (src >= 0 && src < recordBars) m_dailyDates[static_cast<std::size_t>(i)] = block->m_dates[static_cast<std::size_t>(src)];
        }
        // The empty bars in front of the record are dated by stepping back one trading day at a
        // time from its first date, so that every bar has a date and the order stays ascending.
        if (offset > 0) {
            CKestroDay d(static_cast<int>(m_dailyDates[static_cast<std::size_t>(offset)]));
            for (int i = offset - 1; i >= 0; --i) m_dailyDates[static_cast<std::size_t>(i)] = static_cast<uint32_t>(d.PrevTradingDay().GetYmd());
        }
    }

    // 9. first valid bar, last date, seed block
    int firstValid;
    if (block->GetBarsAfterMark() < 1) {
        // Starting at count means "no valid bar" if the scan finds no close above zero.
        firstValid = count;
        for (int i = 0; i < count; ++i)
            if (static_cast<double>(close[i]) >= 0.00001) {
                firstValid = i;
                break;
            }
    } else {
        // A stored valid-bar count outside the record reaches no further than
        // the bars there are (none valid).
        firstValid = static_cast<int>(std::clamp<long long>(block->GetBarsAfterMark() + offset - dropped, 0, count));
    }
    for (PLOT_SLOT& s : m_base[0]) s.firstValid = firstValid;
    int ymd = block->GetLastDateYmd();
    // Expands short years. 991231 has year part 99 and becomes 19991231; 1030115 has year part
    // 103, which is reduced to 3 and becomes 20030115. Year parts from 70 up count as 19xx, lower
    // ones as 20xx.
    if (ymd > 0 && ymd / 10000 < 1900) ymd = (ymd / 10000 % 100 >= 70 ? 19000000 : 20000000) + ymd % 1000000;
    m_lastDaily = CKestroDay();
    if (ymd > 0) m_lastDaily.SetYmd(ymd);
    if (m_seed.empty()) m_seed.assign(200, 0.0f);
    // Without a seed the array keeps its earlier contents, which is why its later use depends on
    // m_seedPresent and not on the array.
    if (hasSeed) block->GetRawBlock(m_seed.data());

    // 10. the live quote of the current trading day; a local copy takes the
    // corrections, the quote hub's record is left as it is
    bool appended = false;
    RTQUOTE quote = {};
    if (merge && quoteIn) {
        quote = *quoteIn;
        // A quote without a date counts as one of today.
        const int d = quote.date > 0 ? quote.date : ChartTodayYmd();
        CKestroDay qd;
        qd.SetYmd(d);
        CKestroDay next = m_lastDaily;
        next.NextTradingDay();
        // A quote of the last stored day overwrites the newest bar, and a later one appends a bar.
        // An older one changes no bar, though the chart still goes live below.
        if (qd == m_lastDaily && count > 0) {
            // All three prices must be present, otherwise the stored bar stays as it is; a partial
            // quote would put zeros into it.
            if (quote.last > 0.0001f && quote.low > 0.0001f && quote.high > 0.0001f) {
                close[count - 1] = quote.last;
                open[count - 1] = quote.open;
                high[count - 1] = quote.high;
                low[count - 1] = quote.low;
            }
            // Quote volumes are in shares and bar volumes in hundreds: 250000 shares are stored as
            // 2500.
            if (quote.volume >= 100) volume[count - 1] = quote.volume * 0.01f;
        } else if (qd > m_lastDaily && qd >= next && count > 0) {
            appended = true;
            float* group = m_group[0].data();
            // Moves the daily series one bar to the left: the oldest bar drops out and the last
            // slot is free. The frame keeps its size, so pointers and range indexes stay valid.
            for (float* s : {close, open, high, low, volume, extra, group}) std::memmove(s, s + 1, sizeof(float) * static_cast<std::size_t>(count - 1));
            const int k = count - 1;
            if (static_cast<double>(quote.last) > 0.0001) {
                if (!(static_cast<double>(quote.high) > 0.0001)) quote.high = quote.last;
                if (!(static_cast<double>(quote.low) > 0.0001)) quote.low = quote.last;
                close[k] = quote.last;
                open[k] = quote.open;
                high[k] = quote.high;
                low[k] = quote.low;
                volume[k] = quote.volume * 0.01f;
                // The newest bar gets factor 1, so the division in step 11 leaves its quoted
                // prices unchanged.
                extra[k] = 1.0f;
            } else {
                // Without a last price the new day becomes a flat bar at the previous close with
                // no volume, so the chart shows no drop to zero.
                const float p = k > 0 ? close[k - 1] : 0.0f;
                close[k] = open[k] = high[k] = low[k] = p;
                volume[k] = 0;
                extra[k] = k > 0 ? extra[k - 1] : 0.0f;
            }
            m_lastQuote = quote;
            if (hasSeed) {
                // The seed must move with the bars. In a full record, bar 199 now sits at index
                // 198, and its 200-bar average is the mean of the 200 oldest closes, which is
                // seedAverage.
                std::memmove(m_seed.data(), m_seed.data() + 1, sizeof(float) * 199);
                m_seed[198] = static_cast<float>(seedAverage);
            }
            // The last date and the date list advance together with the shifted bars; if one were
            // left behind, date lookups would be off by a bar.
            m_lastDaily = next;
            if (!m_dailyDates.empty()) {
                m_dailyDates.erase(m_dailyDates.begin());
                m_dailyDates.push_back(static_cast<uint32_t>(next.GetYmd()));
            }
            // The valid data moved one bar to the left as well. At 0 there is nothing to lower,
            // because the oldest bar was dropped.
            if (firstValid > 0) {
                for (PLOT_SLOT& s : m_base[0]) s.firstValid = firstValid - 1;
                firstValid -= 1;
            }
        }
        m_live = 1;
    }

    // 11. split factors or gap rules
    if (g_chartDataSettings.unadjustedPrices) {
        // Undoes the split adjustment: with a factor of 0.5 a price of 50 becomes 100 and a volume
        // of 2000 becomes 1000. Volume goes the opposite way, which keeps price times volume
        // unchanged.
        DivideSeries(close, extra, count);
        DivideSeries(high, extra, count);
        DivideSeries(low, extra, count);
        DivideSeries(open, extra, count);
        MultiplySeries(volume, extra, count);
        m_gapFilled = 0;
    } else {
        CleanFrame(TF_DAILY);
        m_gapFilled = 1;
    }

    // 12. spike filter on a bar appended from the quote
    if (!g_chartDataSettings.unadjustedPrices && appended && quote.previousClose > 5.0f) {
        const int k = count - 1;
        GuardTicks(quote.previousClose, close[k], &high[k], &low[k], true);
    }

    // 13. RS ranks
    m_rsRank = block->m_ranks[0] >= 0 ? block->m_ranks[0] : -1;
    m_prevRsRank = -1;
    if (m_rsHistory[TF_DAILY]) LoadRsRankHistory(TF_DAILY);

    // 14. daily trading bands
    float up = 0, dn = 0;
    if (count > 0 && CalcKestroBandWidths(close, &up, &dn, 21, 250, 85, count)) {
        // The widths are percentages: 8 up and 7 down give the factors 1.08 and 0.93, which are
        // applied to the average below.
        m_upperBandFactor = (up + 100.0f) * 0.01f;
        m_lowerBandFactor = (100.0f - dn) * 0.01f;
        // A temporary average is the centre line of the bands, because the short-average slot is
        // not calculated until step 19.
        std::vector<float> average(static_cast<std::size_t>(count), 0.0f);
        CalcMovingAverage(close, average.data(), 21, count, m_base[0][SLOT_CLOSE].firstValid);
        CalcPercentBands(average.data(), m_base[0][SLOT_UPPER_BAND].Values(), m_base[0][SLOT_LOWER_BAND].Values(),
                         m_upperBandFactor, m_lowerBandFactor, count);
        m_bandsComputed = 1;
    }

    // 15. weekly and monthly frames from stored records and the daily bars
    if (m_dailyDates.empty()) {
        LoadStoredFrame(TF_WEEKLY, old, block);
        LoadStoredFrame(TF_MONTHLY, old, block);
    }
    // 16. gap rules of the loaded weekly and monthly frames
    for (int tf = TF_WEEKLY; tf <= TF_MONTHLY; ++tf)
        if (m_barCount[tf] >= 1 && m_loaded[tf]) CleanFrame(tf);

    // 17. the record's stored point & figure chart
    CopyStoredPnF(block);

    // 18. market series
    LoadMarketSeries(m_live);

    // 19. averages
    m_loaded[TF_DAILY] = 1;
    for (int tf = 0; tf < 3; ++tf)
        if (m_barCount[tf] > 0 && m_loaded[tf]) CalcFrameAverages(tf);
    if (m_seedPresent && m_base[0][SLOT_CLOSE].firstValid == 0 && dropped == 0) {
        float* avg = m_base[0][SLOT_LONG_AVERAGE].Values();
        // The first 199 bars have no full 200-bar window, so the seed supplies their long average.
        // This has to follow CalcFrameAverages, which writes the same slot.
        for (int k = 0; k < 199 && offset + k < count; ++k) avg[offset + k] = m_seed[static_cast<std::size_t>(k)];
    }
    if (m_live && count >= 2) {
        float* va = m_base[0][SLOT_VOLUME_AVERAGE].Values();
        // The live day's volume is still growing and would pull the average down, so the newest
        // bar repeats the value before it.
        va[count - 1] = va[count - 2];
    }
    return 1;
}

// Weekly (frame 1, stored array 3) or monthly (frame 2, stored array 2) bars
// from the security's stored records, completed from the daily bars.
void CChartData::LoadStoredFrame(int tf, const COldTArrays& old, const CKestroBlock* block) {
    const int count = m_barCount[tf];
    const int array = tf == TF_WEEKLY ? 3 : 2;
    const int len = old.GetSeriesLength(array);
    // Leaving before m_loaded is set keeps the frame open for LoadTimeFrame, which skips frames
    // already marked as loaded.
    if (count < 1 || (len <= 0 && block->m_validBars < 1)) return;
    m_loaded[tf] = 1;
    const auto [c, o, h, l, v] = FrameBars(tf);

    if (len > 0) {
        std::vector<int> dates(static_cast<std::size_t>(len));
        old.GetSeries(array, dates.data(), len);
        std::vector<float> hi(len), lo(len), cl(len), vo(len), op(len);
        old.GetNamedSeries("hii", array, hi.data(), len);
        old.GetNamedSeries("loi", array, lo.data(), len);
        old.GetNamedSeries("cli", array, cl.data(), len);
        old.GetNamedSeries("voi", array, vo.data(), len);
        const bool hasOpen = tf == TF_WEEKLY && old.GetNamedSeries("opi", array, op.data(), len) == len;
        // Stored prices follow the daily prices on the newest stored date.
        double ratio = 1.0;
        const int db = GetBarIndex(TF_DAILY, CKestroDay(dates[static_cast<std::size_t>(len - 1)]));
        float dc = 0;
        // Brings stored bars to the scale of the daily prices: a daily close of 50 against a
        // stored 100 gives 0.5, so prices halve and volumes double. If no daily close is found for
        // that date, the ratio stays 1.
        if (GetValue(TF_DAILY, SLOT_CLOSE, db, &dc) && dc > 0 && cl[len - 1] > 0 && dc != cl[len - 1])
            ratio = static_cast<double>(dc) / cl[len - 1];
        for (int k = 0; k < len; ++k) {
            const int b = GetBarIndex(tf, CKestroDay(dates[static_cast<std::size_t>(k)]));
            if (b < 0 || b >= count) continue;
            c[b] = static_cast<float>(cl[k] * ratio);
            h[b] = static_cast<float>(hi[k] * ratio);
            l[b] = static_cast<float>(lo[k] * ratio);
            v[b] = static_cast<float>(vo[k] / ratio);
            // Without a complete weekly open series the open is the close of the bar before, or
            // the bar's own close if there is none. That relies on the records being in ascending
            // order, so that c[b - 1] is already set.
            if (hasOpen) o[b] = static_cast<float>(op[k] * ratio);
            else o[b] = b > 0 && static_cast<double>(c[b - 1]) > 0.00001 ? c[b - 1] : c[b];
        }
    }
    // Runs last so that the periods covered by daily bars replace the stored ones.
    FoldDailyBars(tf);
}

// Folds the daily bars into the frame's newest bars: newest first, a running
// bar gathers the days of one week (month) and is written at each boundary.
void CChartData::FoldDailyBars(int tf) {
    const int count = m_barCount[tf];
    const int dn = m_barCount[TF_DAILY];
    if (dn < 1 || count < 1) return;
    const float* dc = m_base[0][SLOT_CLOSE].Values();
    const float* dopen = m_base[0][SLOT_OPEN].Values();
    const float* dh = m_base[0][SLOT_HIGH].Values();
    const float* dl = m_base[0][SLOT_LOW].Values();
    const float* dv = m_base[0][SLOT_VOLUME].Values();
    const auto [c, o, h, l, v] = FrameBars(tf);
    const std::vector<uint16_t> serials = BarSerials(TF_DAILY);
    auto day = [&](int i) { return CKestroDay().SetSerial(serials[static_cast<std::size_t>(i)]); };
    auto samePeriod = [&](int later, int earlier) {
        const CKestroDay a = day(later), b = day(earlier);
        // Going back from Friday to Monday of one week, 5 >= 1 and the distance is 4, so they
        // match. From Monday back to the previous Friday, 1 >= 5 fails. The distance test
        // separates weeks when the weekday alone would not.
        if (tf == TF_WEEKLY) return a.GetWeekday() >= b.GetWeekday() && a.m_serial - b.m_serial < 5;
        return a.GetMonth() == b.GetMonth() && a.GetYear() == b.GetYear();
    };
    int target = count - 1;
    int newest = dn - 1;
    // The walk runs backwards, so the running close is final from the period's newest day, while
    // the open is overwritten by every older day until the boundary.
    float rc = dc[newest], ro = dopen[newest], rh = dh[newest], rl = dl[newest], rv = dv[newest];
    const int first = m_base[0][SLOT_CLOSE].firstValid;
    for (int i = dn - 2; i >= first && i >= 0 && target >= 0; --i) {
        if (samePeriod(i + 1, i)) {
            ro = dopen[i];
            rh = std::max(rh, dh[i]);
            // A low of zero counts as missing: it never replaces a real low, and a real low
            // replaces it.
            if (dl[i] > 0 && (rl <= 0 || dl[i] < rl)) rl = dl[i];
            rv += dv[i];
            continue;
        }
        c[target] = rc;
        o[target] = ro;
        h[target] = rh;
        l[target] = rl;
        v[target] = rv;
        --target;
        rc = dc[i];
        ro = dopen[i];
        rh = dh[i];
        rl = dl[i];
        rv = dv[i];
        // Remembers the newest day of the running bar, from which its period is looked up after
        // the loop.
        newest = i;
    }
    if (target < 0) return;
    // The oldest running bar may cover only part of its period: a stored bar
    // of the same period wins.
    const int periodBar = GetBarIndex(tf, day(newest));
    // Example: the daily bars begin on a Wednesday. The running bar then lacks Monday and Tuesday,
    // so a stored bar for that week is kept; only an empty slot is filled with the partial bar.
    if (periodBar == target && static_cast<double>(c[target]) >= 0.00001) return;
    c[target] = rc;
    o[target] = ro;
    h[target] = rh;
    l[target] = rl;
    v[target] = rv;
}

// ---- the stored point & figure chart -----------------------------------------

void CChartData::CopyStoredPnF(const CKestroBlock* block) {
    STORED_PNF& p = m_storedPnf;
    p.spare = 0;
    p.topBox = p.bottomBox = p.boxRows = 0;
    // Takes the smaller of the stated count and the actual vector size, so the loop stays inside
    // m_columns.
    const int entries = std::min(block->m_columnCount, static_cast<int>(block->m_columns.size()));
    if (entries <= 0) {
        p.columns.assign(70, 0);
        p.allocated = 70;
        p.boxStep = 20;
        p.lastColumn = 0;
        return;
    }
    p.allocated = std::max(70, entries);
    p.columns.assign(static_cast<std::size_t>(p.allocated), 0);
    std::vector<int> ends(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        const PNF_COLUMN& col = block->m_columns[static_cast<std::size_t>(i)];
        // Packs the box into the low 16 bits and the month key into the high 16: box 5 and key 3
        // give 196613. The cast to uint16_t keeps a negative box from spreading its sign bits over
        // the month key.
        p.columns[static_cast<std::size_t>(i)] = static_cast<int32_t>(static_cast<uint16_t>(col.box) | (static_cast<uint32_t>(static_cast<uint16_t>(col.monthKey)) << 16));
        ends[static_cast<std::size_t>(i)] = col.box;
    }
    p.boxStep = block->m_boxStep;
    p.lastColumn = entries - 1;
    p.date = CKestroDay();
    if (block->m_pnfDate > 0) p.date.SetYmd(block->m_pnfDate);
    p.lastSignal = 0;
    p.signalDate = CKestroDay();
    CalcPnFBoxRange(ends.data(), entries, p.topBox, p.bottomBox, p.boxRows);
}

// ---- a frame from the server -------------------------------------------------

int CChartData::LoadTimeFrame(int tf) {
    if (tf < 0 || tf > TF_MONTHLY) return 1;
    const int count = m_barCount[tf];
    if (m_loaded[tf] || count < 1) return 1;
    // Set before the request, so an offline or failed attempt also counts as loaded and is not
    // repeated while the flag stays set.
    m_loaded[tf] = 1;
    if (!g_pServerSession || !g_pServerSession->IsLoggedOn()) return 1;
    std::vector<HISTORY_BAR> bars(static_cast<std::size_t>(count));
    std::vector<uint32_t> dates;
    // Up to the chart's last daily date while the live flag is clear; up to
    // the newest record while live quotes run.
    int date = m_live || m_lastDaily.m_serial == 0 ? 0 : m_lastDaily.GetYmd();
    int time = 0;
    const int got = LoadPriceHistory(*g_pServerSession, m_symbol, m_securityId, bars.data(), count, &date, &time,
                                     &dates, tf, 0);
    if (got <= 0) return 1;
    int placed = std::min(got, count);
    const int dn = m_barCount[TF_DAILY];
    bool running = false;
    if (m_lastDaily.m_serial != 0 && date > 0 && tf != TF_DAILY) {
        CKestroDay newest(date);
        if (tf == TF_WEEKLY) {
            CKestroDay friday;
            // Finds the Friday of the newest server bar's week: a Wednesday has weekday 3, so 2
            // days are added. If the chart's last day is on or after the next trading day, a new
            // week has begun.
            friday.SetSerial(static_cast<unsigned short>(newest.m_serial + (5 - newest.GetWeekday())));
            running = m_lastDaily >= friday.NextTradingDay();
        } else {
            CKestroDay monthEnd = newest;
            monthEnd.LastTradingDayOfMonth();
            running = monthEnd < m_lastDaily && (m_lastDaily.GetMonth() != newest.GetMonth() || m_lastDaily.GetYear() != newest.GetYear());
        }
    }
    const auto [c, o, h, l, v] = FrameBars(tf);
    float* x = m_extra[tf].data();
    const float* dc = m_base[0][SLOT_CLOSE].Values();
    if (running) {
        // Frees the last slot for the period that the server's bars do not yet include; the daily
        // bar fills it below.
        std::memmove(bars.data(), bars.data() + 1, sizeof(HISTORY_BAR) * static_cast<std::size_t>(count - 1));
        placed = std::min(placed + 1, count);
    }
    for (int k = 0; k < count; ++k) {
        const HISTORY_BAR& b = bars[static_cast<std::size_t>(k)];
        c[k] = b.close;
        o[k] = b.open;
        h[k] = b.high;
        l[k] = b.low;
        v[k] = b.volume * 0.01f;
        x[k] = b.splitFactor;
    }
    if (dn > 0 && tf != TF_DAILY) {
        const int k = count - 1, d = dn - 1;
        if (running) {
            // The branches differ in what the server knows: a new period is taken from the newest
            // daily bar, while a period already present takes over its close and has only its high
            // and low widened.
            c[k] = dc[d];
            o[k] = m_base[0][SLOT_OPEN].values[d];
            h[k] = m_base[0][SLOT_HIGH].values[d];
            l[k] = m_base[0][SLOT_LOW].values[d];
            v[k] = m_base[0][SLOT_VOLUME].values[d];
            x[k] = 1.0f;
        } else if (static_cast<double>(dc[d]) > 0.0001) {
            c[k] = dc[d];
            h[k] = std::max(h[k], m_base[0][SLOT_HIGH].values[d]);
            const float dl = m_base[0][SLOT_LOW].values[d];
            if (dl > 0 && (l[k] <= 0 || dl < l[k])) l[k] = dl;
        }
    }
    // The bars lie at the end of the frame: 300 placed in 550 make bar 250 the first valid one.
    // The averages below start from this index.
    const int first = std::max(0, count - placed);
    for (PLOT_SLOT& s : m_base[tf]) s.firstValid = first;
    CleanFrame(tf);
    if (m_rsHistory[tf]) LoadRsRankHistory(tf);
    CalcFrameAverages(tf);
    return 1;
}

// ---- live quotes -------------------------------------------------------------

BOOL CChartData::ApplyQuote(const RTQUOTE* quoteIn) {
    if (!m_live || !quoteIn) return 0;
    const int count = m_barCount[TF_DAILY];
    if (count < 1) return 0;
    // The quote hub's record is shared by every quote window: the corrections
    // below go to a copy.
    RTQUOTE quote = *quoteIn;
    const auto [close, open, high, low, volume] = FrameBars(TF_DAILY);
    const int k = count - 1;

    // 2. volume increment
    float v = quote.volume * 0.01f - volume[k];
    // The quote carries the day's total, so v is the increase in hundreds: 1250000 shares against
    // a bar of 12400 gives 100. A total that falls counts as no trade.
    if (v < 0 || quote.volume < 0) v = 0;
    // If the daily bar had no volume yet, the increase would be the whole day's total, so none of
    // it is credited to the current intraday bar.
    const float addedShares = static_cast<double>(volume[k]) > 0.0001 ? v * 100.0f : 0.0f;

    // 3. the newest daily bar
    m_lastQuote.last = close[k];
    m_lastQuote.high = high[k];
    m_lastQuote.low = low[k];
    m_lastQuote.open = open[k];
    m_lastQuote.volume = volume[k];
    close[k] = quote.last;
    high[k] = quote.high;
    low[k] = quote.low;
    if (static_cast<double>(quote.open) > 0.0001) open[k] = quote.open;
    if (static_cast<double>(quote.volume) > 0.001) volume[k] = quote.volume * 0.01f;

    // 4. bad-tick guard
    if (count >= 2) {
        const float p = close[k - 1];
        float qh = high[k], ql = low[k];
        GuardTicks(p, quote.last, &qh, &ql, false);
        high[k] = qh;
        low[k] = ql;
        // The quote copy gets the same correction as the daily bar because the weekly and monthly
        // bars below take their high and low from it.
        GuardTicks(p, quote.last, &quote.high, &quote.low, false);
    }

    // 5. weekly and monthly newest bars
    for (int tf = TF_WEEKLY; tf <= TF_MONTHLY; ++tf) {
        const int n = m_barCount[tf];
        if (n < 1 || !m_loaded[tf]) continue;
        m_base[tf][SLOT_CLOSE].values[n - 1] = quote.last;
        float& h = m_base[tf][SLOT_HIGH].values[n - 1];
        float& l = m_base[tf][SLOT_LOW].values[n - 1];
        if (quote.high > h) h = quote.high;
        if (quote.low > 0 && (quote.low < l || l <= 0)) l = quote.low;
        // Adds the increment, not the quote's total, which would count the day's volume again with
        // every quote.
        m_base[tf][SLOT_VOLUME].values[n - 1] += v;
    }

    // 6. intraday frames, on trades during the session
    bool newMinuteBar = false;
    const int t = quote.hour * 100 + quote.minute;
    // Times are hour * 100 + minute, so 14:05 is 1405. The upper limit of 1599 admits everything
    // up to 15:59 and excludes 16:00.
    if (quote.updated == 1 && t >= 930 && t <= 1599) {
        const int today = ChartTodayYmd();
        for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) {
            if (m_barCount[tf] < 1 || !m_loaded[tf]) continue;
            // The flag is cleared to see whether this quote starts a bar. An earlier mark is put
            // back afterwards, so that it is not lost before it is used.
            const int before = m_intradayNewBar[tf - TF_MIN1];
            m_intradayNewBar[tf - TF_MIN1] = 0;
            ApplyQuoteIntraday(tf, quote, addedShares, today);
            if (tf == TF_MIN1 && m_intradayNewBar[0]) newMinuteBar = true;
            if (!m_intradayNewBar[tf - TF_MIN1]) m_intradayNewBar[tf - TF_MIN1] = before;
        }
    }
    // 7. studies of the intraday frames after a new minute bar
    if (newMinuteBar) RecalcIntradayStudies();
    // 8.
    return UpdateIntradayRanges();
}

void CChartData::ApplyQuoteIntraday(int tf, const RTQUOTE& quote, float addedShares, int today) {
    const int f = tf - TF_MIN1;
    const int count = m_barCount[tf];
    const int code = tf - TF_MIN1;
    const int t = quote.hour * 100 + quote.minute;
    const auto [c, o, h, l, v] = FrameBars(tf);
    const bool newBar = m_intradayDate[f] < today || t >= NextIntervalTime(code, m_intradayTime[f]);
    if (newBar) {
        int k = std::max(1, CountNewBars(tf, today, t));
        if (k < count) {
            // Shifts by the number of intervals passed. With k = 3 in 780 bars, slots 777 and 778
            // become flat bars at the last close with no volume, and 779 takes the quote.
            for (float* s : {c, o, h, l, v}) std::memmove(s, s + k, sizeof(float) * static_cast<std::size_t>(count - k));
            const float prev = count - k - 1 >= 0 ? c[count - k - 1] : 0.0f;
            for (int j = count - k; j < count - 1; ++j) {
                c[j] = o[j] = h[j] = l[j] = prev;
                v[j] = 0;
            }
        } else {
            // The gap spans the whole frame, so no old bar would remain after a shift.
            for (float* s : {c, o, h, l, v}) std::fill(s, s + count, 0.0f);
        }
        c[count - 1] = o[count - 1] = h[count - 1] = l[count - 1] = quote.last;
        v[count - 1] = addedShares;
        // Stores the start of the interval rather than the quote's time, so the next boundary does
        // not depend on when the first trade came.
        m_intradayTime[f] = static_cast<int16_t>(FloorToInterval(code, t));
        m_intradayDate[f] = today;
        m_intradayNewBar[f] = 1;
        for (PLOT_SLOT& s : m_base[tf]) s.firstValid = std::max(0, s.firstValid - k);
    } else {
        h[count - 1] = std::max(h[count - 1], quote.last);
        if (quote.last > 0 && (l[count - 1] <= 0 || quote.last < l[count - 1])) l[count - 1] = quote.last;
        c[count - 1] = quote.last;
        v[count - 1] += addedShares;
    }
}
