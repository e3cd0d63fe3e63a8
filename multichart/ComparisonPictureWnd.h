#pragma once
// A Canvas picture as a toolkit bitmap, for the comparison and group windows.
#include "platform/gfx/Bitmap.h"

#include <wx/bitmap.h>

namespace multichart {
wxBitmap MultiChartPicture(const pv::gfx::Bitmap& bitmap);
}
