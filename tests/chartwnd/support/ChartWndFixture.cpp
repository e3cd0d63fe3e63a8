#include "tests/chartwnd/support/ChartWndFixture.h"

#include "chart/ChartSettings.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"

#include <cmath>

namespace chartwnd_test {

int GeneratedData::LoadHistory(const char* symbol, CKestroBlock* b, int, int) {
    asked.push_back(symbol);
    if (refused.count(symbol)) return 0;
    const int n = bars;
    b->m_ticker = symbol;
    b->m_companyName = std::string(symbol) + " Company";
    b->m_barCount = n;
    b->m_fromServer = 1;
    for (std::vector<float>* s : {&b->m_closes, &b->m_highs, &b->m_lows, &b->m_opens, &b->m_volumes})
        s->assign(static_cast<size_t>(n), 0.0f);
    for (int k = 0; k < n; ++k) {
        const float c = 20.0f + 8.0f * std::sin(k * 0.05f) + 2.0f * std::sin(k * 0.31f);
        const float o = c - 0.3f * std::sin(k * 0.7f);
        b->m_opens[k] = o;
        b->m_closes[k] = c;
        b->m_highs[k] = std::max(o, c) + 0.4f;
        b->m_lows[k] = std::min(o, c) - 0.4f;
        b->m_volumes[k] = 1000.0f + 300.0f * std::fabs(std::sin(k * 0.2f));
    }
    b->m_validBars = n;
    b->m_securityId = static_cast<int>(asked.size());
    b->m_lastDate.SetYmd(20261130);
    return 1;
}

ChartWndScope::ChartWndScope() {
    ClearTradingCalendar();
    g_chartDataSettings = ChartDataSettings();
    g_chartSettings = ChartSettings();
    g_chartMacro.ResetContents();
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    savedBars_ = g_pViewBars;
    g_pViewBars = &table;
    savedData_ = g_pLocalData;
    g_pLocalData = &data;
    savedPrompt_ = pv::SetPrompt(&prompt);
    g_chartServices = ChartServices();
    g_chartServices.statusText = [this](const std::string& text) { status.push_back(text); };
}

ChartWndScope::~ChartWndScope() {
    g_chartServices = ChartServices();
    pv::SetPrompt(savedPrompt_);
    g_pLocalData = savedData_;
    g_pViewBars = savedBars_;
    g_chartSettings = ChartSettings();
}

} // namespace chartwnd_test
