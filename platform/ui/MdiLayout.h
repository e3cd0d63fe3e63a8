#pragma once
// Arrangement arithmetic of the MDI client: tiling, cascading and the row of
// minimised children. No toolkit here, so the rules are tested headless.
#include <vector>

namespace pv::ui {

struct MdiRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const MdiRect&) const = default;
};

// Tiles `count` windows over `area`. sideBySide: the windows stand next to
// each other in columns (up to three windows make one row; more make
// floor(sqrt(count)) columns, the later columns taking the extra windows);
// otherwise the same with rows and columns swapped (windows one above
// another). The rectangles cover the area without gaps or overlaps.
std::vector<MdiRect> TileRects(int count, const MdiRect& area, bool sideBySide);

// Cascades `count` windows from the top-left corner of `area`, each moved by
// `step` pixels right and down; every window has the same size, at least two
// thirds of the area, and the diagonal starts again at the corner when the
// next window would leave the area.
std::vector<MdiRect> CascadeRects(int count, const MdiRect& area, int step);

// The place of minimised child number `index` (0 first) of the given size,
// filled in rows from the bottom-left corner of `area` upward.
MdiRect IconSlot(int index, const MdiRect& area, int iconWidth, int iconHeight);

} // namespace pv::ui
