#pragma once
// A splitter window that tells its owner when its layout changes while the
// user drags a bar, and hands tree selection changes of its panes to its
// parent.
#include "platform/base/Messages.h"
#include "platform/ui/MessageWindow.h"

#include <wx/splitter.h>

#include <functional>

inline constexpr pv::UINT SPN_LAYOUTCHANGED = 1149;
inline constexpr pv::UINT WM_TREESELCHANGED = pv::WM_APP + 3;

class CISplitterWnd : public wxSplitterWindow {
public:
    CISplitterWnd(wxWindow* parent, wxWindowID id);
    ~CISplitterWnd() override;

    // The window told about layout changes (null for none).
    pv::HWND m_notifyTarget = nullptr;
    // Set while the user drags a splitter bar.
    bool m_tracking = false;
    // Set by a parent whose own notification handling takes tree selection
    // changes (the alert list, top-ten, list and insider splitters): true
    // when it handled the event.
    std::function<bool(wxEvent&)> m_parentNotify;

    // The handle of the splitter (the sender of its notifications).
    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }

    // Splits as the toolkit's splitter does, and keeps `sashPosition` as the
    // first pane's size until the window is large enough to give it (a pane
    // split before its window has its size would otherwise keep the small
    // size the toolkit cut it to); a drag of the sash by the user ends that.
    bool SplitVertically(wxWindow* first, wxWindow* second, int sashPosition = 0);
    bool SplitHorizontally(wxWindow* first, wxWindow* second, int sashPosition = 0);

    void SizeWindows() override;
    // The answer of the notify target to the last layout notification.
    pv::LRESULT m_lastAnswer = 0;

private:
    void OnTreeSelChanged(wxEvent& event);
    pv::ui::MessageWindow m_msg;
    int m_wantedSash = 0; // the first pane's size the split asked for, until given
};
