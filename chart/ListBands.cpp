#include "chart/ListBands.h"

#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <cstdlib>
#include <memory>

int CListBands::LoadListBands(const std::string& symbol, CKestroChart* chart) {
    CKestroServer* server = chart && chart->m_server ? chart->m_server : g_pServerSession;
    if (!server || !chart || chart->m_securityId < 1) return 0;
    std::string call = CallBuilder("view_list_history_by_security").Int(chart->m_securityId).Text();
    std::unique_ptr<CResultSet> rs(server->Query(call, kServerData));
    if (!rs) return 0;
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) {
        const long key = std::atol(rs->GetField(row, "list_id").c_str());
        CBandInfo* band = nullptr;
        for (auto& b : m_bands)
            if (b->m_key == key) band = b.get();
        if (!band) {
            band = Add();
            band->m_key = key;
            band->m_row = GetCount() - 1;
            band->m_name = rs->GetField(row, "list_name");
            band->m_color = static_cast<pv::gfx::COLORREF>(std::strtoul(rs->GetField(row, "color").c_str(), nullptr, 10));
            const std::string sticky = rs->GetField(row, "sticky");
            band->m_sticky = sticky == "n" || sticky == "N" ? 0 : 1;
            band->m_stopLossPct = static_cast<float>(std::atof(rs->GetField(row, "stop_loss_pct").c_str()));
            band->m_stopLoss = band->m_stopLossPct > 0 ? 1 : 0;
        }
        CBandItem item;
        item.dateOn = std::atoi(rs->GetField(row, "date_on").c_str());
        item.dateOff = std::atoi(rs->GetField(row, "date_off").c_str());
        item.caption = band->m_name;
        item.tip = symbol + " " + band->m_name;
        band->m_items.push_back(item);
    }
    m_rowCount = GetCount();
    return GetCount();
}
