#include "app/ui/ISplitterWnd.h"

#include "platform/ui/ClassicIds.h"

#include <wx/treectrl.h>

namespace {
int ClassicId(int id) {
    pv::ui::AllowClassicCommandIds();
    return id;
}
} // namespace

CISplitterWnd::CISplitterWnd(wxWindow* parent, wxWindowID id)
    : wxSplitterWindow(parent, ClassicId(id), wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE) {
    m_msg.Attach(this);
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& e) {
        m_tracking = true;
        e.Skip();
    });
    Bind(wxEVT_SPLITTER_SASH_POS_CHANGED, [this](wxSplitterEvent& e) {
        e.Skip();
        m_tracking = false;
    });
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) { OnTreeSelChanged(e); });
}

CISplitterWnd::~CISplitterWnd() = default;

void CISplitterWnd::SizeWindows() {
    wxSplitterWindow::SizeWindows();
    m_lastAnswer = 0;
    if (m_tracking && m_notifyTarget) {
        pv::NMHDR hdr;
        hdr.hwndFrom = GetSafeHwnd();
        hdr.idFrom = static_cast<pv::UINT_PTR>(GetId());
        hdr.code = SPN_LAYOUTCHANGED;
        m_lastAnswer = pv::SendMessage(m_notifyTarget, pv::WM_NOTIFY, static_cast<pv::WPARAM>(GetId()),
                                       reinterpret_cast<pv::LPARAM>(&hdr));
    }
}

void CISplitterWnd::OnTreeSelChanged(wxEvent& event) {
    if (m_parentNotify && m_parentNotify(event))
        return;
    // Otherwise the parent hears of it as WM_TREESELCHANGED.
    if (pv::ui::MessageWindow* parent = pv::ui::MessageWindow::Of(GetParent()))
        pv::SendMessage(parent->GetSafeHwnd(), WM_TREESELCHANGED, static_cast<pv::WPARAM>(event.GetId()),
                        reinterpret_cast<pv::LPARAM>(&event));
    event.Skip();
}
