#pragma once
// Overlapping MDI of our own: a client area that holds child frames with a
// caption drawn by us, moved and sized with the mouse, minimised, maximised,
// stacked in z-order and activated like a desktop's windows, and arranged by
// tiling and cascading. The toolkit's own MDI on GTK shows tabs only.
// In the tabbed (workbook) mode every child is shown maximised and a strip of
// tabs at the bottom, one per child, switches between them.
#include "platform/ui/MdiLayout.h"
#include "platform/ui/MouseCapture.h"

#include <wx/event.h>
#include <wx/weakref.h>
#include <wx/window.h>

#include <functional>
#include <utility>
#include <vector>

class wxMenu;

namespace pv::ui {

class MdiChildFrame;
class MdiTabStrip;

// Sent (as a command event that travels up to the frame) whenever the active
// child changes; GetEventObject() is the new active child or null.
wxDECLARE_EVENT(EVT_MDI_ACTIVATED, wxCommandEvent);

class MdiClient : public wxWindow {
public:
    // Ids of the Window menu's list of children (nine at most) and of its
    // "More Windows..." item (the frame routes them to ActivateByMenuId).
    static constexpr int kFirstChildMenuId = 0xFF00;
    static constexpr int kMaxMenuChildren = 9;
    static constexpr int kMoreWindowsMenuId = kFirstChildMenuId + kMaxMenuChildren;

    MdiClient(wxWindow* parent, wxWindowID id = wxID_ANY);
    ~MdiClient() override;

    // Children in z-order, the topmost first (minimised ones included).
    const std::vector<MdiChildFrame*>& ZOrder() const { return m_zorder; }
    // Children in the order they were created (the Window menu's order).
    const std::vector<MdiChildFrame*>& Children() const { return m_created; }
    MdiChildFrame* GetActiveChild() const { return m_active; }

    void ActivateChild(MdiChildFrame* child);
    void TileChildren(bool sideBySide);
    void CascadeChildren();
    void ArrangeIcons();
    // Asks each child to close (each may refuse); true when none is left.
    bool CloseAll();

    // The children the Window menu lists: the first nine in the order they
    // were made; with more, the active one takes the ninth place when it is
    // not among them, so it is always listed.
    std::vector<MdiChildFrame*> MenuChildren() const;
    // The child listed under a menu id (null for none).
    MdiChildFrame* MenuChild(int id) const;
    // Puts the list of children at the end of `menu` (a separator, then
    // "&1 title" ... with the active one checked, then "&More Windows..."
    // when there are more than nine), replacing an earlier list.
    void UpdateWindowMenu(wxMenu* menu) const;
    // A listed child comes up; "More Windows..." shows every child in the
    // "Select Window" dialog and brings the chosen one up.
    bool ActivateByMenuId(int id);

    // Called by a press on the empty client area (not on a child).
    std::function<void()> onEmptyAreaClick;
    // Called whenever a child comes or goes, a child's title changes or
    // another child becomes active: the owner keeps its Window menu's list
    // current with it, so the menu has its items before it opens (a menu
    // that grows while it opens shows only part of them, with scroll arrows).
    std::function<void()> onChildrenChanged;

    // The tabbed (workbook) mode. Turning it on maximises every child and
    // shows the tab strip; turning it off hides the strip and gives the
    // children back the overlapping layout they had.
    void SetTabbedMode(bool on);
    bool IsTabbedMode() const { return m_tabbed; }
    // The text of a child's tab; the child's title when not set.
    std::function<wxString(MdiChildFrame*)> tabLabel;
    wxString TabLabel(MdiChildFrame* child) const;
    // The tabs (in the order of Children()), the selected one (the active
    // child's, -1 when none) and a tab's place in the strip's coordinates.
    std::vector<wxString> TabLabels() const;
    int SelectedTab() const;
    wxRect TabRect(int index) const;
    wxWindow* GetTabStrip() const;
    // Activates the child of a tab (restored from an icon, and maximised in
    // the tabbed mode); false for no such tab.
    bool ActivateTab(int index);
    // Redraws the tab strip after a child's label changed.
    void RefreshTabs();

    // The rectangle that tiling and maximising use: the client area less the
    // tab strip and the row of minimised children.
    wxRect WorkArea() const;

    static int CaptionHeight();

private:
    friend class MdiChildFrame;
    void AddChild(MdiChildFrame* child);
    void RemoveChild(MdiChildFrame* child);
    void BringToTop(MdiChildFrame* child);
    // Draws the client's child windows in z-order (a cairo_t).
    void DrawChildren(void* cairo);
    void NotifyActivated();
    void NotifyChildrenChanged();
    void ChooseWindow();
    // Puts the keys on the active child's input window (MdiChildFrame::InputWindow).
    void GiveInput(MdiChildFrame* child);
    void OnSize(wxSizeEvent& event);
    void OnMouseDown(wxMouseEvent& event);
    void OnPaint(wxPaintEvent& event);
    // The client area less the tab strip.
    wxRect OpenArea() const;
    void PlaceTabStrip();

    std::vector<MdiChildFrame*> m_zorder;
    std::vector<MdiChildFrame*> m_created;
    MdiChildFrame* m_active = nullptr;
    unsigned long m_drawHandler = 0;
    bool m_destroying = false; // being destroyed: nothing is activated any more
    bool m_tabbed = false;
    MdiTabStrip* m_strip = nullptr;
    // The state each child had when the tabbed mode was turned on.
    std::vector<std::pair<MdiChildFrame*, MdiState>> m_stateBefore;
};

class MdiChildFrame : public wxWindow {
public:
    using State = MdiState;

    MdiChildFrame(MdiClient* client, const wxString& title, const wxRect& rect = wxRect());
    ~MdiChildFrame() override;

    // The window that holds the child's contents; a single child of it is
    // sized to fill it.
    wxWindow* GetBody() const { return m_body; }
    // The window of the contents that takes the keys while this child is
    // active: the one that last had the focus, else the body. A child whose
    // contents are a view names its active view. Activating a child gives
    // this window the focus unless the focus is on another of its contents
    // already; the body itself takes no key.
    virtual wxWindow* InputWindow() const;
    MdiClient* GetClient() const { return m_client; }

    void SetTitle(const wxString& title);
    wxString GetTitle() const { return m_title; }

    State GetState() const { return m_state; }
    bool IsActive() const { return m_active; }
    void Activate() { m_client->ActivateChild(this); }
    void Minimise();
    void Maximise();
    void Restore();
    // Moves and sizes the window inside the client; a minimised or maximised
    // window is restored first.
    void SetNormalRect(const wxRect& r);
    // The least size a drag of the border leaves the window: its caption, and
    // a body that holds its single child whole (a tab strip's tabs and
    // arrows stay in view).
    wxSize LeastSize() const;

    // Hit-test regions of the frame's own parts.
    enum class Hit { None, Caption, Close, MaxRestore, Minimise, Left, Right, Top, Bottom,
                     TopLeft, TopRight, BottomLeft, BottomRight, Body };
    Hit HitTestFrame(const wxPoint& p) const;

    static constexpr int kBorder = 4;

protected:
    // Gives the input window the focus while this child is the active one
    // (after the contents were made or made again).
    void TakeInput();

private:
    friend class MdiClient;
    void SetActiveLook(bool active);
    void Layout2();
    // The least size the body's single child is laid out in (the toolkit's,
    // or its sizer's); (0, 0) for a body without one.
    wxSize ContentsLeastSize() const;
    // The first layout of the body and its contents, once the frame is made
    // and opened.
    void FirstLayout();
    wxRect ButtonRect(int index) const; // 0 close, 1 max/restore, 2 minimise
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnCaptureLost();
    void OnChildFocus(wxChildFocusEvent& event);
    void OnCloseWindow(wxCloseEvent& event);
    void OnBodyMouseDown(wxMouseEvent& event);

    MdiClient* m_client;
    wxWindow* m_body;
    wxWeakRef<wxWindow> m_lastFocus; // the contents' window that last had the focus
    wxString m_title;
    State m_state = State::Normal;
    bool m_active = false;
    wxRect m_restore;
    // Mouse tracking.
    Hit m_drag = Hit::None;
    wxPoint m_dragStartMouse; // screen coordinates
    wxRect m_dragStartRect;   // client coordinates
    Hit m_pressedButton = Hit::None;
    MouseCapture m_capture{this, [this] { OnCaptureLost(); }};
};

} // namespace pv::ui
