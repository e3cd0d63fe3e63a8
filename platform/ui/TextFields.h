#pragma once
// Text fields without the toolkit's emoji chooser: the program's fields take
// symbols, numbers, names and notes, and the chooser (its "Insert Emoji"
// menu item and Ctrl+. / Ctrl+;) failed a check when its field went before
// the chooser had filled itself, as when a dialog closed right after it was
// opened. One hook for every single-line and multi-line field, set once at
// start-up, before any window is made.
namespace pv::ui {

void KeepEmojiOutOfTextFields();

} // namespace pv::ui
