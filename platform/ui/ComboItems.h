#pragma once
// The entries of the program's owner-drawn toolbar combos: an icon, then the
// text, on the highlight colours when selected.
#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/string.h>

namespace pv::ui {

// Draws `icon` 4 pixels in, vertically centred, and `text` 2 pixels after
// it as one line.
void DrawIconEntry(wxDC& dc, const wxRect& rect, const wxBitmap& icon, const wxString& text, bool selected);

} // namespace pv::ui
