#include "platform/ui/AcceleratorKeys.h"

#include "platform/ui/EventFilters.h"

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/textctrl.h>
#include <wx/textentry.h>
#include <wx/weakref.h>
#include <wx/window.h>

namespace pv::ui {

namespace {

// Whether an accelerator table of the window or of a parent up to its
// top-level window maps the key: the windows the toolkit asks.
bool AcceleratorMaps(wxWindow* window, const wxKeyEvent& key) {
    for (wxWindow* w = window; w; w = w->GetParent()) {
        const wxAcceleratorTable* table = w->GetAcceleratorTable();
        if (table && table->IsOk() && table->GetCommand(key) != -1) return true;
        if (w->IsTopNavigationDomain(wxWindow::Navigation_Accel)) break;
    }
    return false;
}

// A text field takes its clipboard and undo keys and does what they mean
// there; a read-only field only its copy keys.
bool TextFieldTakes(wxWindow* window, const wxKeyEvent& key) {
    auto* text = dynamic_cast<wxTextEntry*>(window);
    const EditKey what = text ? EditKeyOf(key) : EditKey::None;
    if (what == EditKey::None) return false;
    const bool editable = text->IsEditable();
    // A read-only text box still selects and copies; a combo or number
    // field that cannot be edited has no text of its own to copy.
    if (what == EditKey::Copy && (editable || dynamic_cast<wxTextCtrl*>(window))) {
        text->Copy();
        return true;
    }
    if (!editable) return false;
    switch (what) {
    case EditKey::Cut:
        text->Cut();
        break;
    case EditKey::Paste:
        text->Paste();
        break;
    case EditKey::Undo:
        text->Undo();
        break;
    default:
        return false;
    }
    return true;
}

class AcceleratorKeyFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN)
            return WasOffered(static_cast<wxKeyEvent&>(event)) ? Event_Ignore : Event_Skip;
        if (type != wxEVT_CHAR_HOOK || &event == m_hook) return Event_Skip;
        m_offered = Offered();
        auto& key = static_cast<wxKeyEvent&>(event);
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!window || !AcceleratorMaps(window, key)) return Event_Skip;
        wxWeakRef<wxWindow> focus(window);
        // The window hooks first, as the toolkit has them.
        m_hook = &event;
        const bool hooked = window->GetEventHandler()->ProcessEvent(event);
        m_hook = nullptr;
        if (hooked || !focus) return Event_Processed;
        // Then the control's own keys, and its parents' up to its top-level
        // window, as the toolkit hands on a key a widget leaves. Each is
        // offered a key that stays with it: a key that climbed on its own
        // would come back round where a window hands its keys down (a
        // drop-down's popup gives them to the list inside it).
        for (wxWindow* w = focus.get(); w; w = w->GetParent()) {
            wxKeyEvent down(wxEVT_KEY_DOWN, key);
            down.StopPropagation();
            down.SetEventObject(focus.get());
            wxWeakRef<wxWindow> here(w);
            if (w->HandleWindowEvent(down) || !focus || !here) return Event_Processed;
            if (w->IsTopLevel()) break;
        }
        if (TextFieldTakes(focus.get(), key)) return Event_Processed;
        // The accelerator's now. When it does not take the key either, the
        // toolkit sends the control the key again: it has had it.
        m_offered = {focus, key.GetKeyCode(), key.GetModifiers(), key.GetTimestamp()};
        return Event_Ignore;
    }

private:
    struct Offered {
        wxWeakRef<wxWindow> window;
        int code = 0;
        int modifiers = 0;
        long timestamp = 0;
    };
    bool WasOffered(const wxKeyEvent& key) {
        const bool same = m_offered.window && key.GetEventObject() == m_offered.window.get() &&
                          key.GetKeyCode() == m_offered.code && key.GetModifiers() == m_offered.modifiers &&
                          key.GetTimestamp() == m_offered.timestamp;
        if (same) m_offered = Offered();
        return same;
    }

    const wxEvent* m_hook = nullptr;
    Offered m_offered;
};

} // namespace

EditKey EditKeyOf(const wxKeyEvent& key) {
    const int code = key.GetKeyCode();
    switch (key.GetModifiers()) {
    case wxMOD_CONTROL:
        if (code == 'C' || code == WXK_INSERT) return EditKey::Copy;
        if (code == 'X') return EditKey::Cut;
        if (code == 'V') return EditKey::Paste;
        if (code == 'Z') return EditKey::Undo;
        return EditKey::None;
    case wxMOD_SHIFT:
        if (code == WXK_DELETE) return EditKey::Cut;
        if (code == WXK_INSERT) return EditKey::Paste;
        return EditKey::None;
    case wxMOD_ALT:
        return code == WXK_BACK ? EditKey::Undo : EditKey::None;
    default:
        return EditKey::None;
    }
}

void OfferAcceleratorKeysToTheFocusFirst() {
    AddFilterOnce<AcceleratorKeyFilter>();
}

} // namespace pv::ui
