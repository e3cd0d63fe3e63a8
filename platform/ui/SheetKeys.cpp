/*
 * Installs one program-wide event filter that sees key presses before the focused control does. It
 * finds the sheet from the control's top-level window and turns its book; keys it has no use for
 * go on as usual.
 */
#include "platform/ui/SheetKeys.h"

#include "platform/ui/EventFilters.h"

#include <wx/bookctrl.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/propdlg.h>
#include <wx/toplevel.h>

namespace pv::ui {

namespace {

class SheetPageKeyFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_KEY_DOWN) return Event_Skip;
        const auto& key = static_cast<wxKeyEvent&>(event);
        // An exact match: Ctrl+Shift+Page Down is left to the control.
        if (key.GetModifiers() != wxMOD_CONTROL) return Event_Skip;
        const int code = key.GetKeyCode();
        const bool next = code == WXK_PAGEDOWN || code == WXK_NUMPAD_PAGEDOWN;
        const bool previous = code == WXK_PAGEUP || code == WXK_NUMPAD_PAGEUP;
        if (!next && !previous) return Event_Skip;
        auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
        auto* sheet = window ? dynamic_cast<wxPropertySheetDialog*>(wxGetTopLevelParent(window)) : nullptr;
        wxBookCtrlBase* book = sheet ? sheet->GetBookCtrl() : nullptr;
        if (!book || book->GetPageCount() < 2) return Event_Skip;
        // True goes forward, false back, and the selection wraps: forward from the last page shows
        // the first.
        book->AdvanceSelection(next);
        return Event_Processed;
    }
};

} // namespace

void TurnSheetPagesFromAnyControl() {
    AddFilterOnce<SheetPageKeyFilter>();
}

} // namespace pv::ui
