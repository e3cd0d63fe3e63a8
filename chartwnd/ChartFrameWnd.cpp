#include "chartwnd/ChartFrameWnd.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "platform/base/Paths.h"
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
    m_panes->Bind(wxEVT_LEFT_DOWN, &CChartFrame::OnBarMouse, this);
    m_panes->Bind(wxEVT_LEFT_UP, &CChartFrame::OnBarMouse, this);
    m_panes->Bind(wxEVT_MOTION, &CChartFrame::OnBarMouse, this);
    m_barCapture =
        std::make_unique<pv::ui::MouseCapture>(m_panes, [this] { m_dragColumn = m_dragRow = false; });
    GetBody()->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        LayoutBody();
        e.Skip();
    });
    CreateScalingBar();
    Bind(wxEVT_CLOSE_WINDOW, &CChartFrame::OnClose, this);
    m_core.ChooseTemplate();
    BuildPanes();
}

CChartFrame::~CChartFrame() {
    // Nothing of the window hears an event from here on (its scaling bar's
    // fields reach the frame's core).
    SendDestroyEvent();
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
    // the keys go to the new views, not to the body the old ones left
    TakeInput();
}

void CChartFrame::LayoutPanes() {
    const wxSize s = m_panes->GetClientSize();
    const std::vector<pv::gfx::Rect> rects = m_core.PaneRects(s.x, s.y);
    for (size_t k = 0; k < m_views.size() && k < rects.size(); ++k) {
        const pv::gfx::Rect& r = rects[k];
        // the splitter bars between panes
        const int gap = r.right < s.x ? kBar : 0, gapY = r.bottom < s.y ? kBar : 0;
        m_views[k]->SetSize(r.left, r.top, std::max(1, r.Width() - gap), std::max(1, r.Height() - gapY));
    }
}

void CChartFrame::OnBarMouse(wxMouseEvent& event) {
    const wxSize s = m_panes->GetClientSize();
    const wxPoint p = event.GetPosition();
    const int type = m_core.m_frameType;
    if (event.LeftDown()) {
        // a bar is the strip left of a column's or above a row's first pixel
        m_dragColumn = false;
        m_dragRow = false;
        for (const pv::gfx::Rect& r : m_core.PaneRects(s.x, s.y)) {
            if (r.right < s.x && p.x >= r.right - kBar && p.x < r.right && p.y >= r.top && p.y < r.bottom)
                m_dragColumn = true;
            if (r.bottom < s.y && p.y >= r.bottom - kBar && p.y < r.bottom && p.x >= r.left && p.x < r.right)
                m_dragRow = true;
        }
        if ((m_dragColumn || m_dragRow) && !m_barCapture->Take()) m_dragColumn = m_dragRow = false;
        return;
    }
    if (!m_barCapture->Held()) return;
    if (event.Dragging() || event.LeftUp()) {
        // columns are the outer splitter's but for 1x2 h and 2x1 h; rows
        // are the outer one's for 1x1 h, 1x2 h and 2x1 h
        const bool columnsOuter = type != 4 && type != 6;
        const bool rowsOuter = type == 2 || type == 4 || type == 6;
        float p1 = m_core.m_work[0], p2 = m_core.m_work[1];
        if (m_dragColumn && s.x > 0) (columnsOuter ? p1 : p2) = std::clamp(p.x + kBar / 2, 1, s.x - 1) / float(s.x);
        if (m_dragRow && s.y > 0) (rowsOuter ? p1 : p2) = std::clamp(p.y + kBar / 2, 1, s.y - 1) / float(s.y);
        const int outerExtent = columnsOuter && type != 2 ? s.x : s.y;
        const int innerExtent = columnsOuter ? s.y : s.x;
        m_core.OnSplitterMoved(s.x, s.y, static_cast<int>(outerExtent * p1), static_cast<int>(innerExtent * p2));
        LayoutPanes();
    }
    if (event.LeftUp()) m_barCapture->Release();
}

void CChartFrame::SetActiveView(CChartView* view) {
    if (std::find(m_views.begin(), m_views.end(), view) != m_views.end()) m_active = view;
}

wxWindow* CChartFrame::InputWindow() const {
    if (m_active && m_active->IsShownOnScreen()) return m_active;
    return pv::ui::MdiChildFrame::InputWindow();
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

CChartFrame* OpenChartWindow(pv::ui::MdiClient* client, const std::string& asked) {
    if (!client) return nullptr;
    const std::string path = asked.empty() ? asked : pv::FindFileAnyCase(asked);
    auto doc = std::make_unique<CChartDoc>();
    if (!path.empty()) {
        std::string bytes;
        bool read = pv::ReadFileBounded(path, bytes, std::size_t(1) << 30);
        if (read) {
            pv::ArchiveReader ar(bytes);
            read = doc->Serialize(ar);
        }
        if (read) doc->SetPathName(path);
        if (!read) {
            pv::MessageBox("Unable to open the chart document " + pv::FileNameText(path), pv::MB_ICONEXCLAMATION);
            return nullptr;
        }
    }
    auto* frame = new CChartFrame(client, std::move(doc));
    CChartDoc* d = frame->GetDocument();
    // The panes take their views and ranges before the symbol loads: the load
    // then sets each range by the data there is (a short history starts at
    // its first bar, as in a window that was open).
    if (frame->Core().m_frameType > 0) {
        std::vector<CChartViewCore*> panes;
        for (CChartView* v : frame->Views()) panes.push_back(&v->Core());
        frame->Core().ApplyLayoutToViews(panes);
    }
    // A chart read from its file shows the range it was saved at (in its
    // first pane; the others of a window of several keep their own).
    if (!path.empty())
        if (CChartView* v = frame->GetActiveView()) v->Core().SetTimeRange(d->m_chart.m_timeRange);
    if (path.empty() && !d->OnNewDocument()) {
        frame->Destroy();
        return nullptr;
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
