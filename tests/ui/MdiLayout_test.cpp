/*
 * Checks the pure rectangle arithmetic that places MDI windows, with no window or toolkit running:
 * tiling, cascading and the slots of minimised icons. Each test passes a fixed area and compares
 * the returned rectangles with exact numbers or with bounds.
 */
#include "platform/ui/MdiLayout.h"

#include <gtest/gtest.h>

#include <algorithm>

using pv::ui::MdiRect;

namespace {

bool Overlap(const MdiRect& a, const MdiRect& b) {
    // Strict comparisons let tiles share an edge: one ending at x = 500 and one starting there do
    // not overlap.
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

} // namespace

TEST(MdiLayout, TilesCoverTheAreaWithoutOverlap) {
    // An odd width leaves a remainder to hand out: two columns get 500 and 501, so the exact area
    // sum below catches a lost pixel.
    const MdiRect area{0, 0, 1001, 603};
    for (bool sideBySide : {true, false})
        for (int n = 1; n <= 10; ++n) {
            const auto rects = pv::ui::TileRects(n, area, sideBySide);
            ASSERT_EQ(static_cast<int>(rects.size()), n);
            long long covered = 0;
            for (int i = 0; i < n; ++i) {
                covered += static_cast<long long>(rects[i].w) * rects[i].h;
                for (int j = i + 1; j < n; ++j)
                    EXPECT_FALSE(Overlap(rects[i], rects[j])) << n << " " << i << "," << j;
            }
            EXPECT_EQ(covered, 1001LL * 603) << n;
        }
    // Two windows side by side: two columns of full height.
    const auto two = pv::ui::TileRects(2, area, true);
    EXPECT_EQ(two[0], (MdiRect{0, 0, 500, 603}));
    EXPECT_EQ(two[1], (MdiRect{500, 0, 501, 603}));
    // Four make a 2 x 2 grid.
    const auto four = pv::ui::TileRects(4, {0, 0, 800, 600}, true);
    EXPECT_EQ(four[3], (MdiRect{400, 300, 400, 300}));
}

TEST(MdiLayout, CascadeStepsAndWrapsInsideTheArea) {
    const MdiRect area{0, 0, 900, 600};
    // Without wrapping, the last of 30 would start at x = 29 * 25 = 725 and, at least 600 wide,
    // pass the right edge at 900.
    const auto rects = pv::ui::CascadeRects(30, area, 25);
    for (const MdiRect& r : rects) {
        EXPECT_GE(r.w, 600);
        EXPECT_LE(r.x + r.w, area.w);
        EXPECT_LE(r.y + r.h, area.h);
    }
    EXPECT_EQ(rects[1].x - rects[0].x, 25);
    EXPECT_EQ(rects[1].y - rects[0].y, 25);
    // The diagonal starts again at the corner once it would leave the area.
    EXPECT_TRUE(std::any_of(rects.begin() + 1, rects.end(), [](const MdiRect& r) { return r.x == 0; }));
}

TEST(MdiLayout, IconsFillRowsFromTheBottom) {
    const MdiRect area{0, 0, 500, 400};
    EXPECT_EQ(pv::ui::IconSlot(0, area, 160, 30), (MdiRect{0, 370, 160, 30}));
    EXPECT_EQ(pv::ui::IconSlot(2, area, 160, 30), (MdiRect{320, 370, 160, 30}));
    // Three icons of 160 fit in 500, so index 3 starts the next row up, at 400 - 2 * 30 = 340.
    EXPECT_EQ(pv::ui::IconSlot(3, area, 160, 30), (MdiRect{0, 340, 160, 30}));
}
