#include "app/ui/TickSplit.h"

#include "shell/KestroConfig.h"
#include "app/ui/ISplitterWnd.h"
#include "intraday/InterChartWnd.h"
#include "intraday/TickChartWnd.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/sizer.h>

CTickSplit::CTickSplit(const std::string& symbol, const std::string& feedSymbol, int ticks)
    : m_symbol(symbol), m_feedSymbol(feedSymbol), m_ticks(ticks) {}

bool CTickSplit::Create(wxWindow* parent, int id) {
    if (!wxWindow::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE,
                          pv::ui::FromCp(m_symbol)))
        return false;
    SetLabel(pv::ui::FromCp(m_symbol));  // the window text
    m_splitter = new CISplitterWnd(this, kSplitterId);
    m_minute = new CInterChart;
    m_minute->SetSymbol(m_symbol);
    m_minute->SetFeedSymbol(m_feedSymbol);
    m_minute->m_inTickPair = true;
    m_minute->Create(m_splitter, wxID_ANY, m_symbol);
    m_tick = new CTickChart;
    // the title's prices in the program's price format
    m_tick->Core().formatPrice = [](float v) { return CKestroConfig::FormatPrice(v, 0); };
    m_tick->SetPreferredTicks(m_ticks);
    m_tick->Create(m_splitter, wxID_ANY, m_symbol);
    // the tick chart's visible range shows as the minute chart's band
    m_tick->onRangeBand = [minute = m_minute](float bottom, float top) { minute->SetRangeBand(bottom, top); };
    // the minute chart's "Properties..." are the pair's: its tick chart's
    m_minute->onProperties = [tick = m_tick] { tick->OnMenuCommand(CTickChart::kIdProperties); };
    m_splitter->SetMinimumPaneSize(kMinimumColumn);
    m_splitter->SplitVertically(m_minute, m_tick, kColumnWidth);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_splitter, 1, wxEXPAND);
    SetSizer(sizer);
    return true;
}
