#pragma once
// A Canvas picture as a toolkit bitmap, for the comparison and group windows.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/KeptPicture.h"

#include <wx/bitmap.h>

class wxDC;

namespace multichart {
wxBitmap MultiChartPicture(const pv::gfx::Bitmap& bitmap);
// Puts a view's kept picture on its paint context (the toolkit's clip
// keeps it to the part the paint draws).
void ShowPicture(wxDC& dc, const pv::gfx::KeptPicture& picture);
}
