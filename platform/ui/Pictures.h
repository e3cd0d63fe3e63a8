#pragma once
// Pictures for toolbars and dialogs: the desktop's stock icons where one
// fits, and pictures drawn by our own code (antialiased vector drawing into a
// transparent bitmap) for the rest.
#include <wx/artprov.h>
#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/brush.h>
#include <wx/font.h>
#include <wx/graphics.h>
#include <wx/pen.h>

#include <functional>

namespace pv::ui {

// The desktop theme's icon, or a null bitmap when the theme has none.
wxBitmap StockPicture(const wxArtID& id, int size, const wxArtClient& client = wxART_TOOLBAR);

// Draws with `paint` on a transparent size x size bitmap. The painter gets a
// graphics context whose unit is 1/16 of the picture (0..16 on both axes).
wxBitmap DrawnPicture(int size, const std::function<void(wxGraphicsContext&)>& paint);

// A short text (one to three characters) on a rounded coloured plate, for
// numbered buttons and commands that no drawing expresses better.
wxBitmap BadgePicture(int size, const wxString& text, const wxColour& plate,
                      const wxColour& ink = *wxWHITE);

} // namespace pv::ui
