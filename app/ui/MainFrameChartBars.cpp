// The main frame's chart data windows: a CPopQuote in each of the "Chart
// Quote" and "Chart Area" bars, sized by what they show, and the dispatch of
// the records the chart views send them; and the charts' browsing of the
// active list through its server cursor.
#include "app/ui/MainFrame.h"

#include "shell/KestroApp.h"
#include "chartwnd/ChartDataWnd.h"
#include "chartwnd/ChartServices.h"
#include "lists/ISList.h"
#include "res/CommandIds.h"

namespace {

CPopQuote* FillBar(pv::ui::DockHost& docks, int id, bool area) {
    wxWindow* bar = docks.GetBarWindow(id);
    if (!bar) return nullptr;
    auto* quote = new CPopQuote(bar, area);
    docks.SetBarContents(id, quote);
    return quote;
}

} // namespace

void CMainFrame::MakeChartBars() {
    m_chartQuote = FillBar(*m_docks, ids::kBarChartQuote, false);
    m_chartArea = FillBar(*m_docks, ids::kBarChartArea, true);
    for (auto [id, quote] : {std::pair{ids::kBarChartQuote, m_chartQuote}, std::pair{ids::kBarChartArea, m_chartArea}}) {
        if (!quote) continue;
        // the docking frame takes the size the bar wants
        auto fit = [this, id = id](const wxSize& size) {
            wxAuiPaneInfo& pane = m_docks->Pane(id);
            pane.MinSize(size).BestSize(size);
            if (pane.frame) pane.frame->SetClientSize(size);
            pane.FloatingSize(pane.frame ? pane.frame->GetSize() : size + wxSize(8, 24));
            m_docks->Update();
        };
        quote->onResize = fit;
        fit(quote->CalcBarSize());
    }
    if (m_chartQuote) m_chartQuote->onPopupLeave = [this] { ShowChartQuote(0); };
    g_chartServices.setPopupData = [this](int kind, const void* record, int onlyIfVisible) {
        SetPopupQuoteData(kind, record, onlyIfVisible);
    };
    g_chartServices.showChartArea = [this](int show) { ShowChartArea(show); };
    g_chartServices.setListViewTitle = [this](const std::string& symbol, int position) {
        SetListViewTitle(symbol, position);
    };
}

void CMainFrame::SetPopupQuoteData(int kind, const void* data, int onlyIfVisible) {
    if (kind >= kPopupAreaKind) {
        if (m_chartArea) m_chartArea->SetMeasure(static_cast<const AREA_STATS*>(data));
        return;
    }
    if (!m_chartQuote || kind < 0 || kind > kPopupTwoValueKind) return;
    if (onlyIfVisible && !IsChartQuoteVisible()) return;
    m_chartQuote->SetData(kind, data);
}
