// The main frame's side of the stock profile: the current security with the
// chart that shows it (its record and notes go to the profile), and a chart
// whose data changed handing them on again.
#include "app/ui/MainFrame.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/StockProfile.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewCommands.h"
#include "listbar/IListView.h"
#include "profile/QuoteLineWnd.h"

#include <strings.h>

// The quote line's symbol drop is one message for every window that takes it.
static_assert(kWmLoadSymbol == WM_LOADSYMBOL && kWmListDropSymbol == WM_LOADSYMBOL,
              "the symbol dragged from the quote line arrives by one message");

namespace {

// The chart of a chart window whose data this is; null when no window
// shows it (a chart of a print run, a closed window).
CKestroChart* ChartOfChartData(const CMainFrame& frame, const CChartData* data) {
    if (!data || !frame.GetMdiClient()) return nullptr;
    for (pv::ui::MdiChildFrame* child : frame.GetMdiClient()->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child))
            if (CChartDoc* doc = f->GetDocument(); doc && &doc->m_chart.m_data == data) return &doc->m_chart;
    return nullptr;
}

profile::PROFILE_CHART ProfileChartOf(const CKestroChart* chart) {
    profile::PROFILE_CHART c;
    // Only a chart that loaded its security has a record worth taking.
    if (chart && chart->m_record && (chart->m_record->m_securityId >= 1 || chart->m_record->GetBarCount() > 0)) {
        c.record = chart->m_record.get();
        c.annotations = &chart->m_annotations;
    }
    return c;
}

} // namespace

void CMainFrame::OnCurrentSymbolChanged(const std::string& symbol, int id, CChartData* data, int flag) {
    // The status bar shows the symbol; the stock profile loads it (or keeps
    // it for when it is shown), taking over the record and the notes of the
    // chart that shows it.
    if (m_closing || symbol.empty()) return;
    if (m_statusBar) m_statusBar->SetCurrentSymbol(symbol);
    if (CStockProfile* profile = GetStockProfile(*this))
        profile->LoadSymbol(symbol, id, ProfileChartOf(ChartOfChartData(*this, data)), flag != 0);
}

void CMainFrame::UpdateProfileChartData(CChartData* data) {
    CKestroChart* chart = ChartOfChartData(*this, data);
    CStockProfile* profile = GetStockProfile(*this);
    if (!chart || !profile) return;
    profile->Loader().TakeChartData(chart->m_symbol, ProfileChartOf(chart));
}

void CMainFrame::OnChartAnnotationsChanged(const std::string& symbol) {
    // The topmost chart window that shows the symbol made the change.
    if (!GetMdiClient()) return;
    for (pv::ui::MdiChildFrame* child : GetMdiClient()->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child))
            if (CChartDoc* doc = f->GetDocument();
                doc && ::strcasecmp(doc->m_chart.m_symbol.c_str(), symbol.c_str()) == 0) {
                UpdateProfileChartData(&doc->m_chart.m_data);
                return;
            }
}
