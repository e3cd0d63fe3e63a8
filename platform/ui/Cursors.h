#pragma once
// The program's mouse cursors by their resource numbers (the chart tools'
// pencil 2020, magnifiers 2022 and 2023, brackets 2024, level lines 2618,
// dot and arrow 2619, Gann days 3589, hollow cross 3598, open and grabbing
// hands 3669 and 3670, parallel pencil 3698, pointing hand 3508, ...). Where
// the desktop has a cursor that shows the same thing it is used; the others
// are small black-and-white pictures drawn here, 32 x 32 with a hot spot.
#include <wx/cursor.h>
#include <wx/image.h>

#include <vector>

namespace pv::ui {

// The cursor of a resource number; the arrow for a number the table does not
// know. Made once and kept.
wxCursor ProgramCursor(int id);

// The picture of a cursor drawn here (32 x 32, black ink with a white edge
// on transparency; the hot spot in the image's cursor options), or an
// invalid image for a cursor the desktop provides.
wxImage ProgramCursorImage(int id);

// The resource numbers of the cursors drawn here.
std::vector<int> DrawnCursorIds();

} // namespace pv::ui
