#pragma once
// Ctrl+Page Down and Ctrl+Page Up show a property sheet's next and previous
// page whichever of its controls has the keyboard, as a sheet's user expects.
// The toolkit turns the page only while its tabs have the keyboard: a list,
// a tree or a number field on a page took the keys for itself, so a sheet
// opened with its first page's list current did not turn at all. One filter
// for every sheet of the program, set once at start-up.
namespace pv::ui {

void TurnSheetPagesFromAnyControl();

} // namespace pv::ui
