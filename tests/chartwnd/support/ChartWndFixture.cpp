/*
 * Points the global data object, prompt and chart services at the scope's own members until its
 * destructor runs, so history loads get generated bars.
 */
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "data/KestroBlock.h"

#include <string>

namespace chartwnd_test {

int GeneratedData::LoadHistory(const char* symbol, CKestroBlock* b, int, int) {
    asked.push_back(symbol);
    if (refused.count(symbol)) return 0;
    b->m_ticker = symbol;
    b->m_companyName = std::string(symbol) + " Company";
    chart_test::FillBars(*b, bars, 20261130);
    // Refused and repeated requests count too: one refusal, then a load, gives id 2.
    b->m_securityId = static_cast<int>(asked.size());
    return 1;
}

ChartWndScope::ChartWndScope() {
    savedData_ = g_pLocalData;
    g_pLocalData = &data;
    savedPrompt_ = pv::SetPrompt(&prompt);
    g_chartServices = ChartServices();
    g_chartServices.statusText = [this](const std::string& text) { status.push_back(text); };
}

ChartWndScope::~ChartWndScope() {
    // The status callback holds this scope's pointer, so it must not outlive it.
    g_chartServices = ChartServices();
    pv::SetPrompt(savedPrompt_);
    g_pLocalData = savedData_;
}

} // namespace chartwnd_test
