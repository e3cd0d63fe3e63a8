/*
 * Swallows the character event of a fold key when it comes from a tree with a hidden root and no
 * other item has the focus; other events pass on to the usual handlers.
 */
#include "platform/ui/TreeKeys.h"

#include "platform/ui/EventFilters.h"

#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/treectrl.h>

namespace pv::ui {

namespace {

class HiddenRootFoldFilter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() != wxEVT_CHAR) return Event_Skip;
        // The cast relies on the test above, since wxEVT_CHAR events are wxKeyEvent objects.
        const int key = static_cast<wxKeyEvent&>(event).GetKeyCode();
        // '*' unfolds a folded item and folds an unfolded one, like '-'.
        const bool fold = key == '-' || key == WXK_SUBTRACT || key == WXK_NUMPAD_SUBTRACT || key == '*' ||
                          key == WXK_MULTIPLY || key == WXK_NUMPAD_MULTIPLY;
        if (!fold) return Event_Skip;
        auto* tree = dynamic_cast<wxTreeCtrl*>(event.GetEventObject());
        if (!tree || !tree->HasFlag(wxTR_HIDE_ROOT)) return Event_Skip;
        const wxTreeItemId current = tree->GetFocusedItem();
        // An invalid item counts like the hidden root: the key is swallowed then too.
        if (current.IsOk() && current != tree->GetRootItem()) return Event_Skip;
        return Event_Processed;  // nothing the user can see to fold
    }
};

} // namespace

void KeepFoldKeysOffHiddenRoots() {
    AddFilterOnce<HiddenRootFoldFilter>();
}

} // namespace pv::ui
