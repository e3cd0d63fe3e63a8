#pragma once
// The header of a report list stays over its columns when the list is
// turned sideways. The toolkit's list (wxListCtrl on GTK) draws its header
// again as each scroll step comes, before the step moves the rows: after
// the mouse wheel's sideways turn the header showed the columns where they
// stood one step before, so a click on "Count" as drawn sorted by the
// column beside it. One filter for every list of the program, set once at
// start-up, draws the header again once the step is done.
namespace pv::ui {

void KeepListHeadersOverTheirColumns();

} // namespace pv::ui
