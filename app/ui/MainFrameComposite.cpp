// The main frame's part of the multi-security charts: the composite trend
// chart's and the chart data table's document templates, "Composite Trend
// Chart" (33606), the program's progress box for the data table's sheets,
// and the routing that gives these windows their commands while active.
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ProgressDlg.h"
#include "chartwnd/DocTemplates.h"
#include "multichart/CompositeWnd.h"
#include "multichart/DataTableWnd.h"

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
    multichart::RegisterDataTableTemplate(m_mdi);
    multichart::RegisterCompositeTemplates(m_mdi);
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
    // A composite or data table window, while active, takes commands first.
    auto previous = m_router.activeTarget;
    m_router.activeTarget = [this, previous]() -> pv::ui::CommandTarget* {
        pv::ui::MdiChildFrame* child = m_mdi ? m_mdi->GetActiveChild() : nullptr;
        if (auto* c = dynamic_cast<multichart::CCompositeFrame*>(child)) return c;
        if (auto* d = dynamic_cast<multichart::CDataTableFrame*>(child)) return d;
        return previous ? previous() : nullptr;
    };
}
