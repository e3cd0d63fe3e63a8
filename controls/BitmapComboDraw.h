#pragma once
// The picture combo's items: a glyph-library picture centred in its item,
// its olive (128,128,0) pixels leaving the combo's background as it was, and
// clipped to the item when it is larger.
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace controls {

inline constexpr pv::gfx::COLORREF kGlyphTransparent = pv::gfx::RGB(128, 128, 0);

// The offset that centres a picture of `picture` pixels in `item` pixels (0
// when the item is not larger).
int CentreOffset(int item, int picture);

// Draws the picture transparently, centred in `item` and clipped to it.
void DrawBitmapComboItem(pv::gfx::Canvas& dc, const pv::gfx::Rect& item, const pv::gfx::Bitmap& picture);

// The item height: the larger of the height it has and the picture's height
// + 4 (unchanged without a picture).
int MeasureBitmapComboItem(int height, const pv::gfx::Bitmap* picture);

} // namespace controls
