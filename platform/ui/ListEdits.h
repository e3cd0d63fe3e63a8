#pragma once
// The toolkit's list forgets an edit of an item's label that began while the
// one before was still ending (the earlier one's end clears the list's note
// of the open edit): that edit's field keeps its handler pushed, and the list
// would destroy the field with it (a failed check, and the handler lost).
// Called as the list's owner goes, before the list does: such a field's
// handler is taken off and deleted; the edit the list knows of ends as the
// list goes. Header-only, for every library that owns such a list.
#include <wx/listctrl.h>
#include <wx/textctrl.h>

namespace pv::ui {

inline void DropForgottenLabelEdits(wxListCtrl* list) {
    if (!list) return;
    const wxTextCtrl* current = list->GetEditControl();
    for (wxWindow* inner : list->GetChildren())
        for (wxWindow* child : inner->GetChildren())
            if (auto* field = dynamic_cast<wxTextCtrl*>(child); field && field != current)
                while (field->GetEventHandler() != field) field->PopEventHandler(true);
}

} // namespace pv::ui
