#pragma once
// Arrangement arithmetic of the MDI client: tiling, cascading, the row of
// minimised children and the workbook tab strip. No toolkit here, so the
// rules are tested headless.
#include <vector>

namespace pv::ui {

// The show state of a child window.
enum class MdiState { Normal, Minimised, Maximised };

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

// Workbook tab strip: one tab per child in creation order, from the left of
// `strip`. A tab is its text width plus `padding` on each side, kept between
// `minWidth` and `maxWidth`; when the tabs do not fit, the wider ones give up
// width first (none below `minWidth`).
std::vector<MdiRect> TabStripRects(const std::vector<int>& textWidths, const MdiRect& strip,
                                   int padding, int minWidth, int maxWidth);
// The tab under (x, y), or -1.
int TabAt(const std::vector<MdiRect>& tabs, int x, int y);

// The window that takes the activation when the active one closes or is
// minimised: the first in z-order (topmost first, the leaving one already
// out) that is not minimised, else the topmost; -1 when none is left.
int NextActiveIndex(const std::vector<MdiState>& zorderStates);

// The states the children take when the tabbed mode ends: each the state it
// had before the mode (children made during the mode: Normal). One window at
// most stays maximised: the active one, when any window was maximised before
// the mode. The active window is never left minimised.
std::vector<MdiState> StatesAfterTabbedMode(const std::vector<MdiState>& before, int activeIndex);

} // namespace pv::ui
