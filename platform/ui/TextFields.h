#pragma once
// Text fields without the toolkit's emoji chooser: the program's fields take
// symbols, numbers, names and notes, and the chooser (its "Insert Emoji"
// menu item and Ctrl+. / Ctrl+;) failed a check when its field went before
// the chooser had filled itself, as when a dialog closed right after it was
// opened. One hook for every single-line and multi-line field, set once at
// start-up, before any window is made.
namespace pv::ui {

void KeepEmojiOutOfTextFields();

// The toolkit's font chooser (every Font... command) takes sizes up to about
// two million points in its size field and slider, far past what the font
// machinery holds once a size is scaled to the screen: such a size failed
// checks in the chooser's own preview and, kept in the settings, at every
// later start. One hook, set once at start-up, holds both to the largest
// height fonts are made at (pv::gfx::kLargestFontHeight pixels on a screen of
// 96 dots an inch).
void KeepChosenFontSizesInRange();
// That largest size in points.
int LargestChosenFontPoints();

} // namespace pv::ui
