// Market series of the relative-strength studies (the market index of the
// settings, aligned bar by bar with the chart) and the RS rank history.
#include "data/ChartData.h"

#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "series/Indicators.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

// Trading days from a to b, negative when b is the earlier.
int SignedTradingDays(CKestroDay a, CKestroDay b) {
    // A day that is not set counts as distance 0, so the callers shift nothing for it.
    if (a.m_serial == 0 || b.m_serial == 0) return 0;
    return a <= b ? a.TradingDaysBetween(b.m_serial) : -b.TradingDaysBetween(a.m_serial);
}

}  // namespace

// Takes the index from the local data object, refreshes it if needed and lines it up with the
// chart's bars. Without such an object the server fills the series and the result is 1 regardless;
// when the two dates lie too far apart the server's own result is returned. Either way m_market
// holds one value for each bar of the daily, weekly and monthly frames.
int CChartData::LoadMarketSeries(int live) {
    CKestroLocal* local = dynamic_cast<CKestroLocal*>(g_pLocalData);
    if (!local) {
        LoadMarketSeriesFromServer();
        return 1;
    }
    const std::string& rs = g_chartDataSettings.rsSymbol;
    const CKestroDay D = m_lastDaily;
    CKestroDay M(local->m_referenceDates[0]);
    // 1. a market series 51 trading days or more away from the chart (behind
    // it or ahead of it) comes from the server
    if (M.m_serial != 0 && D.m_serial != 0 && std::abs(SignedTradingDays(M, D)) >= 51) return LoadMarketSeriesFromServer();

    // 2. reload the index, or 3. bring its newest value up to date
    const int dn = m_barCount[TF_DAILY];
    // An index that merely lags the chart is reloaded at most once an hour, so that each call does
    // not ask for data that may not exist yet. Too few values or changed bar counts do not wait
    // for the hour.
    const long long now = static_cast<long long>(std::time(nullptr));
    if (static_cast<int>(local->m_referenceSeries[0].size()) < dn || local->ReferenceBarCountsChanged() ||
        (M < D && now - local->m_referenceTime >= 3600)) {
        local->RefreshSecurity(rs);
        // The date has to be read again after the refresh, because the shift in step 5 is computed
        // from it.
        M = CKestroDay(local->m_referenceDates[0]);
    } else if (M.m_serial != 0 && M.GetYmd() == ChartTodayYmd()) {
        // The hub's quote is preferred; the server's last close is asked for if that gives no
        // price, and it counts only when it is dated today. If both fail, the stored values stay.
        float price = 0;
        if (live && g_hQuoteFactory) {
            RTQUOTE q = {};
            QUOTE_REQUEST request = {};
            request.SetSymbol(g_feedSymbolTranslator ? g_feedSymbolTranslator(rs) : rs);
            request.quote = &q;
            if (pv::SendMessage(g_hQuoteFactory, WM_QF_GETQUOTE, 0, reinterpret_cast<pv::LPARAM>(&request)) == 0 &&
                static_cast<double>(q.last) > 0.0001)
                price = q.last;
        }
        if (!(static_cast<double>(price) > 0.0001) && g_pServerSession) {
            float close = 0;
            int date = 0;
            if (LoadCloseHistory(*g_pServerSession, rs, &close, 1, &date, 0) > 0 && static_cast<double>(close) > 0.0001 &&
                date == ChartTodayYmd())
                price = close;
        }
        // Today belongs to the current week and month as well, so the price replaces the newest
        // value of all three frames.
        if (static_cast<double>(price) > 0.0001)
            for (int tf = 0; tf < 3; ++tf)
                if (!local->m_referenceSeries[tf].empty()) local->m_referenceSeries[tf].back() = price;
    }
    // 4.
    m_marketSymbol = local->m_referenceSymbol;
    // 5. align each frame's market series with its bars
    for (int tf = 0; tf < 3; ++tf) {
        const int n = m_barCount[tf];
        const std::vector<float>& src = local->m_referenceSeries[tf];
        const int m = static_cast<int>(src.size());
        std::vector<float>& dst = m_market[tf];
        dst.assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
        if (n < 1 || m < 1) continue;
        // the source moves forward by the trading days the index lags the chart
        const int shift = tf == TF_DAILY ? SignedTradingDays(M, D) : 0;
        int lastCopied = -1;
        for (int j = 0; j < n; ++j) {
            // Both series are aligned at their ends. With n 500, m 600 and no shift, bar 0 takes
            // value 100 and bar 499 value 599. If the index is one trading day behind, the shift
            // is 1: bar 498 takes value 599 and bar 499 has no value of its own.
            const int g = j + (m - n) + shift;
            if (g <= 0) continue;
            if (g >= m) break;
            dst[static_cast<std::size_t>(j)] = src[static_cast<std::size_t>(g)];
            lastCopied = j;
        }
        // Bars newer than the index repeat its last value, so a ratio to the market does not fall
        // on a zero there.
        if (lastCopied >= 0)
            for (int j = lastCopied + 1; j < n; ++j) dst[static_cast<std::size_t>(j)] = dst[static_cast<std::size_t>(j - 1)];
    }
    return 1;
}

// The result tells of the daily series alone. Each frame begins with zeros, and a failed weekly or
// monthly request leaves them without changing the result.
BOOL CChartData::LoadMarketSeriesFromServer() {
    const std::string& rs = g_chartDataSettings.rsSymbol;
    const int n = m_barCount[TF_DAILY];
    m_market[TF_DAILY].assign(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
    BOOL ok = 0;
    if (g_pServerSession && n > 0) {
        std::vector<HISTORY_BAR> bars(static_cast<std::size_t>(n));
        std::vector<uint32_t> dates;
        // Up to the chart's last daily date; while live, up to the newest.
        int date = m_live || m_lastDaily.m_serial == 0 ? 0 : m_lastDaily.GetYmd(), time = 0;
        const int got = LoadPriceHistory(*g_pServerSession, rs, -1, bars.data(), n, &date, &time, &dates, 0);
        if (got > 0) {
            CKestroBlock block;
            if (block.LoadFromServer(rs, -1, bars.data(), n, date, time, &dates, 0)) {
                // The quote must be merged before GetCloses copies the closes out, or the newest
                // one would miss it.
                if (m_live) block.MergeQuoteRecord(rs.c_str());
                block.GetCloses(m_market[TF_DAILY].data(), n);
                ok = 1;
            }
        }
    }
    for (int tf = TF_WEEKLY; tf <= TF_MONTHLY; ++tf) {
        const int count = m_barCount[tf];
        std::vector<float> buffer(static_cast<std::size_t>(std::max(count, 0)), 0.0f);
        if (g_pServerSession && count > 0) {
            int date = 0;
            if (LoadCloseHistory(*g_pServerSession, rs, buffer.data(), count, &date, tf) > 0) FillGapsForward(buffer.data(), count);
        }
        m_market[tf] = std::move(buffer);
    }
    return ok;
}

// Asks for as many rank rows as the frame has bars and writes them from the newest bar backwards,
// row 0 being the newest. A failed query, a missing column or an unreadable date returns before
// the slot is touched.
void CChartData::LoadRsRankHistory(int tf) {
    if (tf < 0 || tf > TF_MONTHLY || !g_pServerSession) return;
    const int count = m_barCount[tf];
    if (count < 1) return;
    const int code = tf == TF_DAILY ? 4 : tf == TF_WEEKLY ? 3 : 2;
    CallBuilder call("view_quant_rank_results");
    if (m_securityId >= 1) call.Int(m_securityId);
    else call.Call(CallBuilder("fn_get_security_id").Str(m_symbol));
    call.Int(1).Int(0).Int(0).Int(code).Int(count);
    std::string text = call.Text();
    std::unique_ptr<CResultSet> rs(g_pServerSession->Query(text, kServerData));
    if (!rs || rs->GetStoredRowCount() < 1) return;
    const int dateCol = rs->FindColumn("trade_date");
    if (dateCol < 0) return;
    const int ymd = ParseDateText(rs->GetCell(0, dateCol));
    if (ymd <= 0) return;
    CKestroDay rowDate;
    rowDate.SetYmd(ymd);
    if (rowDate.m_serial == 0) return;
    int o;
    // o is the number of bars by which the newest row lags the chart: 12 trading days are 2 weeks,
    // and a January row under a March chart is 2 months. It is negative when the rows run ahead of
    // the chart.
    if (tf == TF_DAILY) o = SignedTradingDays(rowDate, m_lastDaily);
    else if (tf == TF_WEEKLY) o = SignedTradingDays(rowDate, m_lastDaily) / 5;
    else o = (m_lastDaily.GetYear() - rowDate.GetYear()) * 12 + (m_lastDaily.GetMonth() - rowDate.GetMonth());
    const int spx = rs->FindColumn("spx");
    if (spx < 0) return;
    float* out = m_base[tf][SLOT_RS_RANK].Values();
    if (!out) return;
    const int rows = rs->GetStoredRowCount();
    for (int i = count - 1; i >= 0; --i) {
        // With count 100 and o 2, bar 97 takes row 0 and bars 98 and 99 come out negative and are
        // passed over. A negative o skips the newest rows instead, as o = -1 gives bar 99 row 1.
        const int r = (count - 1 - i) - o;
        if (r < 0 || r >= count) continue;
        out[i] = r < rows ? static_cast<float>(std::atof(rs->GetCell(r, spx).c_str())) : 0.0f;
    }
    // The bars newer than the first row repeat its value: in the example above, bars 98 and 99
    // take that of bar 97.
    if (o > 0 && o < count)
        for (int i = count - o; i < count; ++i) out[i] = out[count - o - 1];
}
