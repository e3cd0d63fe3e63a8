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

// The chart of the topmost chart window whose document `match` takes; null
// when none does.
template <class Match> CKestroChart* FindChart(const CMainFrame& frame, Match match) {
    if (!frame.GetMdiClient()) return nullptr;
    for (pv::ui::MdiChildFrame* child : frame.GetMdiClient()->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child))
            if (CChartDoc* doc = f->GetDocument(); doc && match(doc->m_chart)) return &doc->m_chart;
    return nullptr;
}

// The chart whose data this is; null when no window shows it (a chart of a
// print run, a closed window).
CKestroChart* ChartOfChartData(const CMainFrame& frame, const CChartData* data) {
    if (!data) return nullptr;
    return FindChart(frame, [data](const CKestroChart& chart) { return &chart.m_data == data; });
}

// The topmost chart that shows `symbol`.
CKestroChart* ChartShowing(const CMainFrame& frame, const std::string& symbol) {
    if (symbol.empty()) return nullptr;
    return FindChart(frame, [&](const CKestroChart& chart) {
        return ::strcasecmp(chart.m_symbol.c_str(), symbol.c_str()) == 0;
    });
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
    // The record of the chart that shows the security (the one named, else
    // the topmost showing it) serves both: its history is asked once.
    const profile::PROFILE_CHART chart = ProfileChartOf(ChartOfCurrentSymbol(*this, symbol, data));
    if (m_statusBar) m_statusBar->SetCurrentSymbol(symbol, chart.record);
    if (CStockProfile* profile = GetStockProfile(*this)) profile->LoadSymbol(symbol, id, chart, flag != 0);
}

const CKestroChart* ChartOfCurrentSymbol(const CMainFrame& frame, const std::string& symbol,
                                         const CChartData* data) {
    return data ? ChartOfChartData(frame, data) : ChartShowing(frame, symbol);
}

const CAnnotationList* ChartNotesOf(const CMainFrame& frame, const std::string& symbol) {
    return ProfileChartOf(ChartShowing(frame, symbol)).annotations;
}

void CMainFrame::UpdateProfileChartData(CChartData* data) {
    CKestroChart* chart = ChartOfChartData(*this, data);
    CStockProfile* profile = GetStockProfile(*this);
    if (!chart || !profile) return;
    profile->Loader().TakeChartData(chart->m_symbol, ProfileChartOf(chart));
}

void CMainFrame::OnChartAnnotationsChanged(const std::string& symbol) {
    // The topmost chart window that shows the symbol made the change.
    if (CKestroChart* chart = ChartShowing(*this, symbol)) UpdateProfileChartData(&chart->m_data);
}
