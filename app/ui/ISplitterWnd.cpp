/*
 * Keeps a requested sash position until the window has room for it, and reports layout passes made
 * during a user's drag. The split methods record the request in m_wantedSash, SizeWindows retries
 * it at each layout, and the end of a drag drops it. The sash events maintain m_tracking, which
 * SizeWindows reads to decide whether to notify.
 */
#include "app/ui/ISplitterWnd.h"

#include "platform/ui/ClassicIds.h"

#include <wx/treectrl.h>

#include <algorithm>

namespace {
// Makes the call before the id reaches the base class constructor, which runs ahead of the
// constructor's body.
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
        // the user placed the sash: the split's own size is his from now on
        if (m_tracking) m_wantedSash = 0;
        m_tracking = false;
    });
    Bind(wxEVT_TREE_SEL_CHANGED, [this](wxTreeEvent& e) { OnTreeSelChanged(e); });
}

CISplitterWnd::~CISplitterWnd() = default;

bool CISplitterWnd::SplitVertically(wxWindow* first, wxWindow* second, int sashPosition) {
    // Recorded before the split, since the toolkit lays out the panes during that call. Zero or a
    // negative position records no wish but still reaches the toolkit unchanged.
    m_wantedSash = std::max(sashPosition, 0);
    return wxSplitterWindow::SplitVertically(first, second, sashPosition);
}

bool CISplitterWnd::SplitHorizontally(wxWindow* first, wxWindow* second, int sashPosition) {
    m_wantedSash = std::max(sashPosition, 0);
    return wxSplitterWindow::SplitHorizontally(first, second, sashPosition);
}

void CISplitterWnd::SizeWindows() {
    if (m_wantedSash > 0 && IsSplit()) {
        // As much of the asked size as the window has beside the second
        // pane's least; the asked size once it fits.
        const wxSize size = GetClientSize();
        const int length = GetSplitMode() == wxSPLIT_VERTICAL ? size.x : size.y;
        // With a length of 500, a sash of 5 and no minimum, room is 494: a wish for 600 gets 494
        // for now and stays pending until the window grows.
        const int room = length - GetSashSize() - std::max(GetMinimumPaneSize(), 1);
        if (room >= m_wantedSash) {
            // False stops SetSashPosition from laying out the panes itself, which would enter this
            // method again.
            wxSplitterWindow::SetSashPosition(m_wantedSash, false);
            m_wantedSash = 0;
        } else if (room > std::max(GetMinimumPaneSize(), 1)) {
            wxSplitterWindow::SetSashPosition(room, false);
        }
    }
    wxSplitterWindow::SizeWindows();
    // Cleared at each layout, so an old answer does not linger when no notification is sent.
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
    // An event the callback claims is not skipped, so it goes no further.
    if (m_parentNotify && m_parentNotify(event))
        return;
    // Otherwise the parent hears of it as WM_TREESELCHANGED.
    if (pv::ui::MessageWindow* parent = pv::ui::MessageWindow::Of(GetParent()))
        pv::SendMessage(parent->GetSafeHwnd(), WM_TREESELCHANGED, static_cast<pv::WPARAM>(event.GetId()),
                        reinterpret_cast<pv::LPARAM>(&event));
    event.Skip();
}
