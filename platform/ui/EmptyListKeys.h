#pragma once
// The keys that move in a list (Home, End, the arrows, Page Up and Down,
// Space) end at a list of the toolkit's (wxVListBox) while it has no rows:
// the list makes row 0 (or the last of none) current for them, which it
// then reports as an invalid index. Header-only, for every library that
// owns such a list.
#include <wx/odcombo.h>
#include <wx/vlbox.h>

namespace pv::ui {

inline void KeepMoveKeysOffEmptyList(wxVListBox& list) {
    list.Bind(wxEVT_KEY_DOWN, [&list](wxKeyEvent& e) {
        switch (e.GetKeyCode()) {
        case WXK_HOME:
        case WXK_END:
        case WXK_UP:
        case WXK_DOWN:
        case WXK_PAGEUP:
        case WXK_PAGEDOWN:
        case WXK_SPACE:
            if (list.GetItemCount() == 0) return;
            break;
        default:
            break;
        }
        e.Skip();
    });
}

// The same for the list an owner-drawn combo box opens (made with the combo,
// shown on its first opening), which takes the keys while it shows.
inline void KeepMoveKeysOffEmptyList(wxOwnerDrawnComboBox& combo) {
    if (auto* popup = dynamic_cast<wxVListBoxComboPopup*>(combo.GetPopupControl()))
        KeepMoveKeysOffEmptyList(*popup);
}

} // namespace pv::ui
