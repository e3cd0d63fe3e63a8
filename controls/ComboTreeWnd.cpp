/*
 * Joins a field, a button and a tree in a popup window, and turns mouse, key and activation events
 * into opening, accepting or cancelling. Opening saves the selected path and attaches the parent
 * hook and the activation watch. Accepting copies the selected item's text to the field,
 * cancelling goes back to the saved path where it still finds an item, and both leave the tree
 * hidden and the hook and watch detached. Opening puts the focus in the field, so keys reach the
 * tree through the control's key handler. Create must succeed first, since it makes the windows
 * the other operations use.
 */
#include "controls/ComboTreeWnd.h"

#include "controls/PopupTextWnd.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

wxDEFINE_EVENT(EVT_COMBOTREE, wxCommandEvent);

using namespace controls;

namespace {

// The toolkit's tree under the path rules; top-level items are children of
// the tree's hidden root.
class WxPathTree : public PathTree {
public:
    explicit WxPathTree(wxTreeCtrl& tree) : m_tree(tree) {}
    // An item is the toolkit's id pointer kept as an integer, so an invalid id becomes 0, which
    // the path rules read as "no item", and no lookup table is needed.
    static Item Of(const wxTreeItemId& id) { return reinterpret_cast<Item>(id.GetID()); }
    static wxTreeItemId Id(Item item) { return wxTreeItemId(reinterpret_cast<void*>(item)); }

    Item FirstChild(Item parent) const override {
        const wxTreeItemId p = parent ? Id(parent) : m_tree.GetRootItem();
        if (!p.IsOk()) return 0;
        wxTreeItemIdValue cookie;
        return Of(m_tree.GetFirstChild(p, cookie));
    }
    Item NextSibling(Item item) const override { return Of(m_tree.GetNextSibling(Id(item))); }
    Item Parent(Item item) const override {
        const wxTreeItemId p = m_tree.GetItemParent(Id(item));
        // The hidden root is reported as 0, so a climb through the parents ends at the top-level
        // item and the root's own text never enters a path.
        return p.IsOk() && p != m_tree.GetRootItem() ? Of(p) : 0;
    }
    std::string Text(Item item) const override { return pv::ui::ToCp(m_tree.GetItemText(Id(item))); }
    Item InsertLast(Item parent, const std::string& text) override {
        const wxTreeItemId p = parent ? Id(parent) : m_tree.GetRootItem();
        return Of(m_tree.AppendItem(p, pv::ui::FromCp(text)));
    }

private:
    wxTreeCtrl& m_tree;
};

ParentEvent Classify(const wxEvent& e, int& id, bool& hasWindow) {
    const wxEventType t = e.GetEventType();
    id = e.GetId();
    hasWindow = e.GetEventObject() != nullptr;
    // A resize counts as a move: the popup is placed only on opening and would not follow the
    // control.
    if (t == wxEVT_MOVE || t == wxEVT_SIZE) return ParentEvent::Moved;
    if (t == wxEVT_LEFT_DOWN || t == wxEVT_RIGHT_DOWN || t == wxEVT_MIDDLE_DOWN) return ParentEvent::ButtonDown;
    // The combo tree's own notification is a command too. It carries the control's id and window,
    // which ParentEventClosesTree lets through, while one from a combo tree with another id closes
    // this one.
    if (t == wxEVT_BUTTON || t == wxEVT_MENU || t == wxEVT_CHECKBOX || t == wxEVT_RADIOBUTTON || t == wxEVT_CHOICE ||
        t == wxEVT_COMBOBOX || t == wxEVT_LISTBOX || t == wxEVT_TOOL || t == EVT_COMBOTREE)
        return ParentEvent::Command;
    return ParentEvent::Other;
}

} // namespace

// ---- the selection field: shows the chosen item's own text, takes no typing
class ComboTree::Field : public wxWindow {
public:
    explicit Field(ComboTree* combo) : wxWindow(combo, kComboTreeEditId), m_combo(combo) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            const bool focus = m_combo->HasFocusInside();
            const wxRect r(GetClientSize());
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxSystemSettings::GetColour(focus ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_WINDOW)));
            dc.DrawRectangle(r);
            dc.SetFont(GetFont());
            dc.SetTextForeground(wxSystemSettings::GetColour(focus ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_WINDOWTEXT));
            dc.DrawLabel(m_combo->m_fieldText, wxRect(r).Deflate(2, 0), wxALIGN_LEFT | wxALIGN_CENTRE_VERTICAL);
            if (focus) wxRendererNative::Get().DrawFocusRect(this, dc, wxRect(r).Deflate(1));
        });
        // On an open tree a click here accepts and closes. On a closed one it does not open the
        // tree, but it copies the selected item's text again and sends CBN_SELENDOK.
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            SetFocus();
            m_combo->AcceptSelection();
        });
        // The colours depend on the focus, so a change needs a repaint; Skip leaves the toolkit
        // its own focus handling.
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    }
    bool AcceptsFocus() const override { return true; }

private:
    ComboTree* m_combo;
};

// ---- the drop-down button: a combo-box arrow
class ComboTree::Button : public wxWindow {
public:
    explicit Button(ComboTree* combo) : wxWindow(combo, kComboTreeButtonId), m_combo(combo) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
            dc.Clear();
            int flags = m_pressed ? static_cast<int>(wxCONTROL_PRESSED) : 0;
            if (!IsEnabled()) flags |= wxCONTROL_DISABLED;
            wxRendererNative::Get().DrawComboBoxDropButton(this, dc, wxRect(GetClientSize()), flags);
        });
        Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
            m_pressed = true;
            Refresh();
        });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) {
            // A release counts only after a press on the button, so a drag that began elsewhere
            // and ends here does nothing.
            if (!m_pressed) return;
            m_pressed = false;
            Refresh();
            if (m_combo->IsDropped()) m_combo->AcceptSelection();
            else m_combo->OpenDropDown();
        });
    }
    bool AcceptsFocus() const override { return false; }

private:
    ComboTree* m_combo;
    bool m_pressed = false;
};

bool ComboTreeHook::WindowProc(wxEvent& event) {
    if (!m_combo.IsDropped()) return false;
    int id = 0;
    bool hasWindow = false;
    const ParentEvent kind = Classify(event, id, hasWindow);
    if (!ParentEventClosesTree(kind, id, hasWindow, m_combo.GetId())) return false;
    // the parent handles the event as usual, after the tree closes
    m_combo.NotifyParent(CBN_KILLFOCUS);
    // Cancelling hides the tree, which detaches this hook while it is still handling the event, so
    // only the return follows.
    m_combo.CancelSelection();
    return false;
}

bool ComboTreeTip::WindowProc(wxEvent& event) {
    if (event.GetEventType() == wxEVT_MOTION) {
        auto& m = static_cast<wxMouseEvent&>(event);
        OnMouseMove(m.GetX(), m.GetY());
    } else if (event.GetEventType() == wxEVT_LEFT_DOWN) {
        if (m_combo.m_tip) m_combo.m_tip->HideTip();
    } else if (event.GetEventType() == wxEVT_LEAVE_WINDOW) {
        // Forgetting the item lets its tip come up again when the pointer returns to it;
        // OnMouseMove shows none for an item equal to the last one.
        m_last = wxTreeItemId();
    }
    return false;
}

void ComboTreeTip::OnMouseMove(int x, int y) {
    wxTreeCtrl* tree = m_combo.m_tree;
    CPopupText* tip = m_combo.m_tip;
    if (!tree || !tip) return;
    int flags = 0;
    wxTreeItemId item = tree->HitTest(wxPoint(x, y), flags);
    // Only the label and the icon count as the item; the indent, the expand button and the space
    // beside the text count as no item.
    if (!(flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON))) item = wxTreeItemId();
    // Moves within one item skip this block while the tip has not been left; otherwise each of
    // them would hide the tip.
    if (!item.IsOk() || item != m_last || tip->HasLeft()) {
        tip->HideTip();
        wxRect text;
        if (item.IsOk() && tree->GetBoundingRect(item, text, true)) {
            wxClientDC dc(tree);
            dc.SetFont(tree->GetFont());
            const wxString label = tree->GetItemText(item);
            const int width = dc.GetTextExtent(label).x;
            // The width is measured from the font, so the rectangle can pass the tree's edge: a
            // label 150 wide at x = 60 ends at 210, which a client width of 200 cuts off, and the
            // tip's rectangle runs from 57 to 213.
            const pv::gfx::Rect full{text.x, text.y, text.x + width, text.y + text.height};
            if (item != m_last && TipNeeded(full, tree->GetClientSize().x)) {
                const pv::gfx::Rect r = TipRect(full);
                const wxPoint at = tree->ClientToScreen(wxPoint(r.left, r.top));
                tip->Move(at);
                tip->SetTipText(label);
                tip->ShowDelayed(200);
            }
        }
    }
    m_last = item;
}

ComboTree::ComboTree() = default;

wxWindow* ComboTree::GetField() const { return m_field; }
wxWindow* ComboTree::GetButton() const { return m_button; }

// The watch comes off first because the top-level window and the application can outlive the
// control and would call a handler that is gone. The hooks are released before the toolkit
// destroys the child windows.
ComboTree::~ComboTree() {
    WatchActivation(false);
    m_hook.reset();
    m_tipHook.reset();
    if (m_tip) m_tip->HideTip();
}

bool ComboTree::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, int dropWidth,
                       int dropHeight) {
    if (!parent) return false;
    m_dropWidth = dropWidth;
    m_dropHeight = dropHeight;
    if (!wxControl::Create(parent, id, pos, size, wxBORDER_SUNKEN | wxTAB_TRAVERSAL | wxCLIP_CHILDREN))
        return false;
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    // The windows are held as plain pointers: each belongs to its parent window, which deletes it,
    // so the destructor does not.
    m_drop = new wxPopupWindow(this, wxBORDER_SIMPLE);
    m_tree = new wxTreeCtrl(m_drop, kComboTreeTreeId, wxPoint(0, 0), wxSize(dropWidth, dropHeight),
                            wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT | wxTR_HIDE_ROOT | wxTR_SINGLE | wxBORDER_NONE);
    // The hidden root has to exist before any path is used, as top-level items are added under it.
    m_tree->AddRoot("");
    m_drop->SetClientSize(dropWidth, dropHeight);
    // The parent hook is only made here and is attached while the tree is open; the tip's hook is
    // attached to the tree at once.
    m_hook = std::make_unique<ComboTreeHook>(*this);
    m_tip = new CPopupText(m_tree);
    m_tipHook = std::make_unique<ComboTreeTip>(*this);
    m_tipHook->HookWindow(m_tree);
    m_button = new Button(this);
    m_field = new Field(this);
    m_field->SetFont(parent->GetFont());

    // This runs before the tree handles the press, so CBN_SELCHANGE goes out while GetCurrentPath
    // still gives the old item. Skip then lets the tree select the new one.
    m_tree->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        int flags = 0;
        const wxTreeItemId item = m_tree->HitTest(e.GetPosition(), flags);
        if (item.IsOk() && (flags & (wxTREE_HITTEST_ONITEMLABEL | wxTREE_HITTEST_ONITEMICON)) &&
            item != m_tree->GetSelection())
            NotifyParent(CBN_SELCHANGE);
        e.Skip();
    });
    // The parent hears CBN_DBLCLK first, then CBN_SELENDOK from accepting, and the tree closes
    // last.
    m_tree->Bind(wxEVT_TREE_ITEM_ACTIVATED, [this](wxTreeEvent&) {
        NotifyParent(CBN_DBLCLK);
        AcceptSelection();
    });
    m_tree->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
        // Returning without Skip keeps the space key from the tree.
        if (e.GetKeyCode() == WXK_SPACE) return;
        const wxTreeItemId before = m_tree->GetSelection();
        e.Skip();
        // The tree acts on the key only after this handler returns, so the comparison waits until
        // then; the captured id shows whether the key moved the selection.
        CallAfter([this, before] {
            if (m_tree->GetSelection() != before) NotifyParent(CBN_SELCHANGE);
        });
    });
    Bind(wxEVT_CHAR_HOOK, &ComboTree::OnCharHook, this);
    Bind(wxEVT_SIZE, &ComboTree::OnSize, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent&) { m_field->SetFocus(); });
    // The children were made after the control got its size, so a direct call places them without
    // waiting for a resize.
    wxSizeEvent se(GetSize());
    OnSize(se);
    return true;
}

void ComboTree::OnSize(wxSizeEvent& e) {
    const wxSize c = GetClientSize();
    // The button is as wide as a scroll bar but no wider than the client area: with a bar of 17, a
    // width of 120 leaves the field 103, and a width of 10 leaves it 0.
    const int bw = std::min(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this), c.x);
    if (m_button) m_button->SetSize(c.x - bw, 0, bw, c.y);
    if (m_field) m_field->SetSize(0, 0, c.x - bw, c.y);
    e.Skip();
}

bool ComboTree::HasFocusInside() const {
    const wxWindow* f = wxWindow::FindFocus();
    return f && (f == this || f == m_field || f == m_button);
}

wxTreeItemId ComboTree::FindItem(const std::string& path) {
    if (path.empty()) return {};
    WxPathTree t(*m_tree);
    return WxPathTree::Id(FindOrAddPath(t, path));
}

std::string ComboTree::GetCurrentPath() const {
    WxPathTree t(*m_tree);
    const wxTreeItemId sel = m_tree->GetSelection();
    return sel.IsOk() ? PathOf(t, WxPathTree::Of(sel)) : std::string();
}

// Unlike FindItem this adds nothing: a path that does not match leaves the selection alone and
// gives an invalid id.
wxTreeItemId ComboTree::SelectPath(const std::string& path) {
    WxPathTree t(*m_tree);
    const wxTreeItemId item = WxPathTree::Id(FindPath(t, path));
    if (item.IsOk()) m_tree->SelectItem(item);
    return item;
}

// The parent's handlers run before this returns, so they see the control as it is at that moment:
// at CBN_SELENDOK, for example, the field text is new but an open tree is still open.
void ComboTree::NotifyParent(int code) {
    wxWindow* parent = GetParent();
    if (!parent) return;
    wxCommandEvent e(EVT_COMBOTREE, GetId());
    e.SetInt(code);
    e.SetEventObject(this);
    parent->GetEventHandler()->ProcessEvent(e);
}

void ComboTree::OpenDropDown() {
    m_field->SetFocus();
    const wxRect r = GetScreenRect();
    // A control that lies on no display falls back to display 0.
    const wxRect screen = wxDisplay(wxDisplay::GetFromWindow(this) == wxNOT_FOUND ? 0u
                                        : static_cast<unsigned>(wxDisplay::GetFromWindow(this))).GetGeometry();
    // wxRect's right and bottom are the last pixels inside, the other rectangle's are one past
    // them: x = 100 with width 50 gives 149, hence the + 1 to 150.
    const pv::gfx::Rect at = DropDownRect({r.x, r.y, r.GetRight() + 1, r.GetBottom() + 1}, m_dropWidth, m_dropHeight,
                                          screen.GetRight() + 1, screen.GetBottom() + 1);
    m_drop->SetSize(at.left, at.top, at.Width(), at.Height());
    m_tree->SetSize(0, 0, m_drop->GetClientSize().x, m_drop->GetClientSize().y);
    m_drop->Show();
    // Saved before CBN_DROPDOWN goes out, so a handler that changes the selection does not change
    // what cancelling returns to. A path, unlike an item id, can still be found after the tree is
    // refilled.
    m_savedPath = GetCurrentPath();
    m_dropped = true;
    NotifyParent(CBN_DROPDOWN);
    m_hook->HookWindow(GetParent());
    WatchActivation(true);
    Refresh();
    m_field->Refresh();
}

void ComboTree::HideDropDown() {
    // Cleared first, so an event raised by hiding the popup finds the tree closed and cannot
    // cancel it a second time.
    m_dropped = false;
    if (m_tip) m_tip->HideTip();
    m_drop->Hide();
    m_hook->HookWindow(nullptr);
    WatchActivation(false);
    Refresh();
    m_field->Refresh();
}

// Without a selection the field keeps its text and no CBN_SELENDOK is sent, but an open tree still
// closes.
void ComboTree::AcceptSelection() {
    const wxTreeItemId sel = m_tree->GetSelection();
    if (sel.IsOk()) {
        m_fieldText = m_tree->GetItemText(sel);
        m_field->Refresh();
        NotifyParent(CBN_SELENDOK);
    }
    // Tested after the notification, as the parent's handler may have closed the tree already.
    if (m_dropped) HideDropDown();
}

// The saved path is selected before CBN_SELENDCANCEL, so a handler reads the result. The field
// text needs no restoring, since only accepting changes it.
void ComboTree::CancelSelection() {
    SelectPath(m_savedPath);
    NotifyParent(CBN_SELENDCANCEL);
    HideDropDown();
}

// While open, the control's top-level window losing the activation (another
// window of the program or another program became the active one) and the
// program losing it close the tree as the user working elsewhere does.
void ComboTree::WatchActivation(bool on) {
    // An earlier watch is removed first, so repeated calls cannot bind the handler twice. The
    // window is remembered so that the handler comes off the one it was bound to.
    if (m_watchedTop) {
        m_watchedTop->Unbind(wxEVT_ACTIVATE, &ComboTree::OnDeactivated, this);
        m_watchedTop = nullptr;
        if (wxTheApp) wxTheApp->Unbind(wxEVT_ACTIVATE_APP, &ComboTree::OnDeactivated, this);
    }
    if (!on) return;
    m_watchedTop = wxGetTopLevelParent(this);
    if (!m_watchedTop) return;
    m_watchedTop->Bind(wxEVT_ACTIVATE, &ComboTree::OnDeactivated, this);
    if (wxTheApp) wxTheApp->Bind(wxEVT_ACTIVATE_APP, &ComboTree::OnDeactivated, this);
}

void ComboTree::OnDeactivated(wxActivateEvent& e) {
    e.Skip();
    if (e.GetActive() || !m_dropped) return;
    // Decided once the events of the moment are handled: the display can
    // take the activation away and give it straight back (the keyboard focus
    // passing from the window to the pointer's window, which is the same one).
    CallAfter([this] {
        // The tree may have been closed between the event and this delayed call.
        if (!m_dropped) return;
        auto* top = wxDynamicCast(m_watchedTop, wxTopLevelWindow);
        if (top && top->IsActive()) return;
        // On a display whose keyboard focus follows the pointer, the pointer
        // entering the tree (or its tip) takes the activation from the
        // window: that is still the user working in the control.
        const wxPoint at = wxGetMousePosition();
        if (m_drop->GetScreenRect().Contains(at) || (m_tip && m_tip->IsShown() && m_tip->GetScreenRect().Contains(at)))
            return;
        // The same order as in the parent hook: CBN_KILLFOCUS, then CBN_SELENDCANCEL from
        // cancelling.
        NotifyParent(CBN_KILLFOCUS);
        CancelSelection();
    });
}

// Does the tree's key handling while the focus is in the field. With nothing selected, the first
// top-level item is chosen whatever the key.
void ComboTree::MoveInTree(int key) {
    wxTreeItemId sel = m_tree->GetSelection();
    wxTreeItemId next;
    if (!sel.IsOk()) {
        wxTreeItemIdValue cookie;
        next = m_tree->GetFirstChild(m_tree->GetRootItem(), cookie);
    } else if (key == WXK_DOWN) {
        next = m_tree->GetNextVisible(sel);
    } else if (key == WXK_UP) {
        next = m_tree->GetPrevVisible(sel);
        // The hidden root is no valid target, so Up on the first item leaves the selection there.
        if (next == m_tree->GetRootItem()) next = wxTreeItemId();
    } else if (key == WXK_RIGHT) {
        if (m_tree->ItemHasChildren(sel)) m_tree->Expand(sel);
        return;
    } else if (key == WXK_LEFT) {
        // With Group/Sub selected and Sub expanded, the first Left collapses Sub, the second
        // selects Group and the third collapses Group.
        if (m_tree->IsExpanded(sel)) m_tree->Collapse(sel);
        else if (m_tree->GetItemParent(sel) != m_tree->GetRootItem()) next = m_tree->GetItemParent(sel);
    }
    // At either end of the tree there is no next item, so nothing is selected and the parent hears
    // nothing.
    if (next.IsOk() && next != sel) {
        m_tree->SelectItem(next);
        m_tree->EnsureVisible(next);
        NotifyParent(CBN_SELCHANGE);
    }
}

void ComboTree::OnCharHook(wxKeyEvent& e) {
    KEY_INPUT k;
    k.alt = e.AltDown();
    k.shift = e.ShiftDown();
    // ComboTreeKeyAction tests virtual-key codes, so the toolkit's codes are translated here; both
    // Enter keys become 13.
    switch (e.GetKeyCode()) {
    case WXK_DOWN: k.key = 0x28; break;
    case WXK_UP: k.key = 0x26; break;
    case WXK_F4: k.key = 0x73; break;
    case WXK_TAB: k.key = 9; break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER: k.key = 13; break;
    case WXK_ESCAPE: k.key = 27; break;
    default: k.key = e.GetKeyCode(); break;
    }
    switch (ComboTreeKeyAction(m_dropped, k)) {
    case ComboTreeKey::Open: OpenDropDown(); return;
    case ComboTreeKey::Accept: AcceptSelection(); return;
    case ComboTreeKey::Cancel: CancelSelection(); return;
    case ComboTreeKey::AcceptTabNext:
    // Accepting comes before the fall through to Navigate, so CBN_SELENDOK is sent and the tree
    // closed before the focus moves on.
    case ComboTreeKey::AcceptTabPrevious: AcceptSelection(); [[fallthrough]];
    case ComboTreeKey::TabNext:
    case ComboTreeKey::TabPrevious: Navigate(k.shift ? wxNavigationKeyEvent::IsBackward : wxNavigationKeyEvent::IsForward); return;
    // MoveInTree compares with the toolkit's codes, so it gets the event's code, not the
    // translated one. The key is not skipped and ends here.
    case ComboTreeKey::ToTree: MoveInTree(e.GetKeyCode()); return;
    case ComboTreeKey::None: e.Skip(); return;
    }
}
