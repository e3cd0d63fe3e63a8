#include "chartwnd/ChartFrameWnd.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"

#include <algorithm>

CChartFrame::CChartFrame(pv::ui::MdiClient* client, std::unique_ptr<CChartDoc> doc, const wxRect& rect)
    : pv::ui::MdiChildFrame(client, "Chart", rect), m_doc(std::move(doc)) {
    m_doc->m_frame = &m_core;
    m_core.m_doc = m_doc.get();
    m_core.activeView = [this]() -> CChartViewCore* { return m_active ? &m_active->Core() : nullptr; };
    m_core.isActive = [this] { return IsActive(); };
    m_core.onArrangementChanged = [this] {
        BuildPanes();
        std::vector<CChartViewCore*> panes;
        for (CChartView* v : m_views) panes.push_back(&v->Core());
        m_core.ApplyLayoutToViews(panes);
    };
    m_doc->onTitle = [this](const std::string& title) { SetTitle(pv::ui::FromCp(title)); };
    m_panes = new wxWindow(GetBody(), wxID_ANY);
    m_panes->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        LayoutPanes();
        e.Skip();
    });
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        m_panes->SetSize(GetBody()->GetClientSize());
        e.Skip();
    });
    m_panes->SetSize(GetBody()->GetClientSize());
    Bind(wxEVT_CLOSE_WINDOW, &CChartFrame::OnClose, this);
    m_core.ChooseTemplate();
    BuildPanes();
}

CChartFrame::~CChartFrame() {
    m_core.OnDestroy();
    // The views go with the window; the document after them.
    for (CChartView* v : m_views) v->Destroy();
    m_views.clear();
    m_active = nullptr;
    m_doc->m_frame = nullptr;
}

void CChartFrame::BuildPanes() {
    for (CChartView* v : m_views) v->Destroy();
    m_views.clear();
    const int count = ChartPaneCount(m_core.m_frameType);
    for (int k = 0; k < count; ++k) m_views.push_back(new CChartView(m_panes, m_doc.get(), this));
    m_active = m_views.front();
    LayoutPanes();
}

void CChartFrame::LayoutPanes() {
    const wxSize s = m_panes->GetClientSize();
    const std::vector<pv::gfx::Rect> rects = m_core.PaneRects(s.x, s.y);
    for (size_t k = 0; k < m_views.size() && k < rects.size(); ++k) {
        const pv::gfx::Rect& r = rects[k];
        // a one-pixel seam between panes
        const int gap = r.right < s.x ? 1 : 0, gapY = r.bottom < s.y ? 1 : 0;
        m_views[k]->SetSize(r.left, r.top, std::max(1, r.Width() - gap), std::max(1, r.Height() - gapY));
    }
}

void CChartFrame::SetActiveView(CChartView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) m_active = view;
}

int CChartFrame::GetPaneIndex(const CChartView* view) const {
    for (size_t k = 0; k < m_views.size(); ++k)
        if (m_views[k] == view) return static_cast<int>(k);
    return -1;
}

void CChartFrame::OnClose(wxCloseEvent& event) {
    // The markups are saved as the window closes; a failed save was told.
    m_doc->OnCloseDocument();
    event.Skip();
}

CChartFrame* OpenChartWindow(pv::ui::MdiClient* client, const std::string& path) {
    if (!client) return nullptr;
    auto doc = std::make_unique<CChartDoc>();
    if (!path.empty()) {
        std::string bytes;
        bool read = pv::ReadFileBounded(path, bytes, std::size_t(1) << 30);
        if (read) {
            pv::ArchiveReader ar(bytes);
            read = doc->Serialize(ar);
        }
        if (!read) {
            pv::MessageBox("Unable to open the chart document " + path, pv::MB_ICONEXCLAMATION);
            return nullptr;
        }
    }
    auto* frame = new CChartFrame(client, std::move(doc));
    CChartDoc* d = frame->GetDocument();
    if (path.empty() && !d->OnNewDocument()) {
        frame->Destroy();
        return nullptr;
    }
    if (frame->Core().m_frameType > 0) {
        std::vector<CChartViewCore*> panes;
        for (CChartView* v : frame->Views()) panes.push_back(&v->Core());
        frame->Core().ApplyLayoutToViews(panes);
    }
    frame->SetTitle(pv::ui::FromCp(d->GetTitle()));
    frame->Activate();
    // The new window is the active one: its symbol is the current security
    // (the window was made active before its symbol loaded).
    if (g_chartServices.setCurrentSymbol && !d->m_chart.m_symbol.empty())
        g_chartServices.setCurrentSymbol(d->m_chart.m_symbol, d->m_chart.m_securityId, &d->m_chart.m_data);
    for (CChartView* v : frame->Views()) v->Core().Paint();
    return frame;
}

void RegisterChartTemplate(pv::ui::MdiClient* client) {
    if (g_docTemplates.Templates().empty()) g_docTemplates.RegisterAll();
    if (DOC_TEMPLATE* t = g_docTemplates.Find(129))
        t->open = [client](const std::string& path) { return OpenChartWindow(client, path) != nullptr; };
}
