#pragma once
// A key of a window's accelerator table goes first to the control that has
// the keyboard: a control that handles the key (a grid's or a list's Ctrl+C,
// a monitor's Delete, a text field's clipboard and undo keys) acts on it, and
// the window's accelerator acts only when the control leaves the key. The
// toolkit looks the accelerators up before the control hears of the key, so
// with the chart keys installed Ctrl+C in a grid put the chart's picture on
// the clipboard.
//
// The order for a key that an accelerator table of the window chain maps:
// the window hooks (wxEVT_CHAR_HOOK) as ever; then the control's own key
// handling (a wxEVT_KEY_DOWN its handlers take, without Skip); then a text
// field takes its copy keys (Ctrl+C, Ctrl+Insert) and, while editable, its
// cut, paste and undo keys (Ctrl+X, Shift+Delete, Ctrl+V, Shift+Insert,
// Ctrl+Z, Alt+Backspace); only then the accelerator. A control that leaves
// the key does not hear it twice. One filter for every window of the
// program, set once at start-up.
class wxKeyEvent;

namespace pv::ui {

void OfferAcceleratorKeysToTheFocusFirst();

// The clipboard and undo keys of text fields and grids: Ctrl+C and
// Ctrl+Insert copy, Ctrl+X and Shift+Delete cut, Ctrl+V and Shift+Insert
// paste, Ctrl+Z and Alt+Backspace undo.
enum class EditKey { None, Copy, Cut, Paste, Undo };
EditKey EditKeyOf(const wxKeyEvent& key);

} // namespace pv::ui
