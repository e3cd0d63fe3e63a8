// The main frame's part of the multi-security charts: the composite trend
// chart's, the chart data table's and the composite data table's document
// templates, "Composite Trend Chart" (33606), the program's progress box for
// the data table's sheets, and the routing that gives these windows their
// commands while active.
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgressDlg.h"
#include "chartwnd/ChartDataWindow.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/DocTemplates.h"
#include "platform/base/Prompt.h"
#include "multichart/CompositeWnd.h"
#include "multichart/DataTableWnd.h"
#include "res/StringTable.h"

namespace {

// A sheet's progress box over the program's progress dialog.
class CDataTableProgressBox : public IDataTableProgress {
public:
    CDataTableProgressBox(wxWindow* owner, int sheet, int range) : m_box(static_cast<unsigned>(3001 + sheet)) {
        m_shown = m_box.Create(owner);
        if (m_shown) m_box.SetRange(0, range);
    }
    ~CDataTableProgressBox() override {
        if (m_shown) m_box.DestroyWindow();
    }
    bool Cancelled() override { return m_shown && m_box.CheckCancelButton(); }
    void Step() override {
        if (m_shown) m_box.StepIt();
    }

private:
    CProgressDlg m_box;
    bool m_shown = false;
};

} // namespace

void CMainFrame::WireComposite() {
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    // The chart data table of the topmost chart window; a ".cdt" file gives empty sheets.
    if (DOC_TEMPLATE* t = g_docTemplates.Find(137))
        t->open = [this](const std::string& path) {
            CChartData* data = nullptr;
            std::string symbol;
            if (path.empty()) {
                CChartFrame* chart = GetTopChartFrame();
                if (!chart) {
                    pv::MessageBox(res::LoadString(3053).data(), pv::MB_OK);
                    return false;
                }
                if (CChartDoc* d = chart->GetDocument()) {
                    data = &d->m_chart.m_data;
                    symbol = d->m_chart.m_symbol;
                }
            }
            return multichart::OpenDataTableWindow(m_mdi, path, data, symbol) != nullptr;
        };
    if (DOC_TEMPLATE* t = g_docTemplates.Find(134))
        t->open = [this](const std::string& path) { return multichart::OpenCompositeWindow(m_mdi, path) != nullptr; };
    // The composite data table: its ".csv" file keeps nothing, the grid shows empty.
    if (DOC_TEMPLATE* t = g_docTemplates.Find(140))
        t->open = [this](const std::string& path) {
            return multichart::OpenCompositeDataTableWindow(m_mdi, path) != nullptr;
        };
    // The composite's read-out and pop-up go to the "Chart Quote" bar as the charts' do.
    multichart::g_compositeServices.setPopupQuote = [](const COMPOSITE_READOUT& r, int onlyIfVisible) {
        if (!g_chartServices.setPopupData) return;
        POPUP_TWO_VALUES record;
        record.date = r.date;
        record.symbol = r.label1;
        record.text2 = r.label2;
        record.value1 = r.value1;
        record.value2 = r.value2;
        g_chartServices.setPopupData(7, &record, onlyIfVisible);
    };
    multichart::g_compositeServices.showChartQuote = [](bool show) {
        if (g_chartServices.showChartQuote) g_chartServices.showChartQuote(show);
    };
    multichart::g_compositeServices.isChartQuoteVisible = [] {
        return g_chartServices.isChartQuoteVisible && g_chartServices.isChartQuoteVisible();
    };
    multichart::g_compositeServices.moveChartQuote = [](int x, int y) {
        if (g_chartServices.moveChartQuote) g_chartServices.moveChartQuote(x, y);
    };
    multichart::g_dataTableProgress = [this](int sheet, int range) -> std::unique_ptr<IDataTableProgress> {
        return std::make_unique<CDataTableProgressBox>(this, sheet, range);
    };
    // The template whose document name is "Composite" opens a new chart.
    m_commands.On(composite_cmd::kNewComposite, [](int) {
        for (const DOC_TEMPLATE& t : g_docTemplates.Templates())
            if (t.Field(1) == "Composite" && t.open) {
                t.open(std::string());
                return;
            }
    });
    // A composite chart takes the chart keys (Ctrl+C copies, Ctrl+P prints,
    // the other chart keys are accepted and ignored).
    m_activeTakesChartKeys = [this] {
        return m_mdi && dynamic_cast<multichart::CCompositeFrame*>(m_mdi->GetActiveChild()) != nullptr;
    };
    // A composite or data table window, while active, takes commands first.
    auto previous = m_router.activeTarget;
    m_router.activeTarget = [this, previous]() -> pv::ui::CommandTarget* {
        pv::ui::MdiChildFrame* child = m_mdi ? m_mdi->GetActiveChild() : nullptr;
        if (auto* c = dynamic_cast<multichart::CCompositeFrame*>(child)) return c;
        if (auto* d = dynamic_cast<multichart::CDataTableFrame*>(child)) return d;
        return previous ? previous() : nullptr;
    };
}
