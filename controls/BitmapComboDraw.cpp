/*
 * Draws a picture centred in a combo box item and clipped to it, and works out the height an item
 * needs to hold its picture.
 */
#include "controls/BitmapComboDraw.h"

#include <algorithm>

namespace controls {

int CentreOffset(int item, int picture) { return item > picture ? (item - picture) / 2 : 0; }

void DrawBitmapComboItem(pv::gfx::Canvas& dc, const pv::gfx::Rect& item, const pv::gfx::Bitmap& picture) {
    if (picture.IsEmpty() || item.IsEmpty()) return;
    const int x = item.left + CentreOffset(item.Width(), picture.Width());
    const int y = item.top + CentreOffset(item.Height(), picture.Height());
    // An oversized picture has offset 0 and loses its right or bottom part: 30 wide in an item of
    // 20 draws its first 20 columns.
    const int w = std::min(picture.Width(), item.right - x);
    const int h = std::min(picture.Height(), item.bottom - y);
    if (w <= 0 || h <= 0) return;
    dc.TransparentBlt(x, y, w, h, picture, 0, 0, w, h, kGlyphTransparent);
}

int MeasureBitmapComboItem(int height, const pv::gfx::Bitmap* picture) {
    if (!picture || picture->IsEmpty()) return height;
    // When the picture sets the height, centring leaves 2 above and 2 below it.
    return std::max(height, picture->Height() + 4);
}

} // namespace controls
