/*
 * Fills a security's list and filter bands through the band set in m_core, then copies them into
 * the CBandInfo objects that callers read. Loading and showing a filter take the same path: point
 * the core's queries at a server session, hand it the security's id and bar lookups, let it work,
 * then rebuild the copies with Sync. The core holds the lasting state, so edits made to a copy are
 * lost at the next Sync.
 */
#include "chart/ListBands.h"

#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cstdlib>
#include <memory>

// Without a record both lookups stay empty. Otherwise they hold a raw record pointer and must not
// be called after the chart replaces its record.
BAND_SECURITY CListBands::SecurityOf(const std::string& symbol, CKestroChart* chart) {
    BAND_SECURITY sec;
    sec.symbol = symbol;
    sec.securityId = chart ? chart->m_securityId : 0;
    CKestroBlock* record = chart ? chart->GetSecurityRecord() : nullptr;
    if (record) {
        sec.barIndexOfDate = [record](int date) { return record->GetBarIndexOfDate(CKestroDay(date)); };
        sec.closeAt = [record](int bar) { return record->GetValue(0, bar); };
    }
    return sec;
}

namespace {
// The band set's queries go to the chart's session.
void UseSession(CBandSet& core, CKestroChart* chart) {
    // Chosen anew on each load or show, so a changed m_server counts from the next one.
    CKestroServer* server = chart && chart->m_server ? chart->m_server : g_pServerSession;
    core.m_query = [server](const std::string& call) -> std::unique_ptr<CResultSet> {
        if (!server) return nullptr;
        std::string text = call;
        int unused = 0;
        return std::unique_ptr<CResultSet>(server->QueryDataEx(text, &unused));
    };
}
}  // namespace

int CListBands::LoadListBands(const std::string& symbol, CKestroChart* chart) {
    // Bands already held stay untouched here.
    if (!chart) return 0;
    UseSession(m_core, chart);
    m_core.LoadListBands(SecurityOf(symbol, chart));
    Sync();
    return GetCount();
}

void CListBands::ShowFilterBand(const std::string& symbol, CKestroChart* chart, int filterId,
                                pv::gfx::COLORREF colour) {
    UseSession(m_core, chart);
    m_core.ShowFilterBand(SecurityOf(symbol, chart), filterId, colour);
    Sync();
}

void CListBands::Sync() {
    // Destroys the old copies, so pointers from GetBand do not outlive a Sync.
    m_bands.clear();
    for (int i = 0; i < m_core.GetBandCount(); ++i) {
        const BAND_INFO* from = m_core.GetBand(i);
        CBandInfo* band = Add();
        band->m_name = from->m_name;
        band->m_key = from->m_key;
        band->m_color = from->m_color;
        band->m_row = from->m_row;
        band->m_sticky = from->m_sticky ? 1 : 0;
        band->m_visible = from->m_visible ? 1 : 0;
        band->m_stopLoss = from->m_hasStopLoss ? 1 : 0;
        band->m_stopLossPct = from->m_stopLossPct;
        for (const BAND_ITEM& it : from->m_items) {
            CBandItem item;
            item.dateOn = it.m_dateOn;
            item.dateOff = it.m_dateOff;
            item.caption = from->m_name;
            item.tip = it.m_text;
            item.highlight = it.m_highlight ? 1 : 0;
            band->m_items.push_back(item);
        }
    }
    m_rowCount = m_core.m_rowCount;
}
