#include "app/ui/DetachBar.h"

#include "app/ui/MainFrame.h"
#include "platform/ui/ClassicIds.h"
#include "platform/ui/DockHost.h"

#include <algorithm>

namespace {
wxDEFINE_EVENT(PV_EVT_CLEAR_UNBOUND, wxCommandEvent);
}  // namespace

void ClearUnboundHandlers(wxWindow* window) {
    if (!window) return;
    wxCommandEvent nobody(PV_EVT_CLEAR_UNBOUND);
    window->GetEventHandler()->ProcessEventLocally(nobody);
}

CDetachBar::CDetachBar(CMainFrame* frame, int id)
    : wxPanel(frame, (pv::ui::AllowClassicCommandIds(), id), wxDefaultPosition, wxSize(300, 200), wxTAB_TRAVERSAL | wxBORDER_NONE),
      m_frame(frame) {
    // Never squeezed below what a hosted window with scroll bars can take
    // (a floating pane starts out tiny).
    SetMinSize(wxSize(160, 100));
    Bind(wxEVT_SIZE, &CDetachBar::OnSize, this);
}

CDetachBar::~CDetachBar() {
    Release();
    if (m_frame)
        std::erase(m_frame->m_detachBars, this);
}

void CDetachBar::Host(wxWindow* window) {
    m_hosted = window;
    pv::ui::ParkScrolledViews(window);
    window->Reparent(this);
    // The whole client area from its corner: the window may come from a
    // place of its old parent's (a tab page of a bar not laid out yet
    // reaches up past its top).
    window->SetSize(wxRect(GetClientSize()));
    window->Show();
    // The bar goes away with its window.
    window->Bind(wxEVT_DESTROY, &CDetachBar::OnHostedDestroy, this);
}

void CDetachBar::OnHostedDestroy(wxWindowDestroyEvent& e) {
    e.Skip();
    if (e.GetWindow() != m_hosted)
        return;
    m_hosted = nullptr;
    CMainFrame* frame = m_frame;
    const int id = GetId();
    CallAfter([frame, id, this] {
        if (frame && frame->Docks().HasBar(id))
            frame->Docks().RemoveBar(id);
        Destroy();
    });
}

wxWindow* CDetachBar::Release() {
    wxWindow* w = m_hosted;
    if (w) {
        w->Unbind(wxEVT_DESTROY, &CDetachBar::OnHostedDestroy, this);
        ClearUnboundHandlers(w);
    }
    m_hosted = nullptr;
    return w;
}

bool CDetachBar::OnHide() {
    if (m_hosted && m_frame && !m_frame->m_closing) {
        wxWindow* w = Release();
        m_frame->ReattachWindow(w, 0);
        return false;
    }
    return true;
}

void CDetachBar::OnSize(wxSizeEvent& event) {
    const wxSize size = GetClientSize();
    if (m_hosted && size.x >= 40 && size.y >= 40)
        m_hosted->SetSize(wxRect(size));
    event.Skip();
}
