/*
 * Checks two decisions about saved frame state: whether a stored placement replaces the current
 * one, and whether the stored menu version calls for a reset, which also raises the caller's
 * number so that a repeated call answers false.
 */
#include "shell/FramePlacement.h"

#include <gtest/gtest.h>

TEST(FramePlacement, SavedPlacementRule) {
    const FRAME_PLACEMENT current{5, 6, 700, 500, 1};
    // First start: the defaults (0, 0, 800 x 600 maximised) are above -25.
    EXPECT_EQ(ChooseFramePlacement(current, kDefaultFramePlacement),
              (FRAME_PLACEMENT{0, 0, 800, 600, 1}));
    // One coordinate above -25 is enough.
    EXPECT_EQ(ChooseFramePlacement(current, {-30, 10, 640, 480, 0}),
              (FRAME_PLACEMENT{-30, 10, 640, 480, 0}));
    EXPECT_EQ(ChooseFramePlacement(current, {10, -300, 640, 480, 0}),
              (FRAME_PLACEMENT{10, -300, 640, 480, 0}));
    // With the -25 pair below, this fixes the limit as strict: -24 is accepted, -25 is not.
    EXPECT_EQ(ChooseFramePlacement(current, {-24, -24, 640, 480, 0}),
              (FRAME_PLACEMENT{-24, -24, 640, 480, 0}));
    // Both at -25 or below: the window keeps its rectangle.
    EXPECT_EQ(ChooseFramePlacement(current, {-25, -25, 640, 480, 0}), current);
    EXPECT_EQ(ChooseFramePlacement(current, {-32000, -32000, 160, 24, 0}), current);
}

TEST(FramePlacement, MenuResetHappensOnce) {
    int version = 1000;
    EXPECT_TRUE(NeedsMenuReset(&version));
    EXPECT_EQ(version, 1001);
    EXPECT_FALSE(NeedsMenuReset(&version));
    EXPECT_EQ(version, 1001);
    int fresh = 0;
    EXPECT_TRUE(NeedsMenuReset(&fresh));
    // A version above 1001 is neither reset nor lowered, so the test is for older, not for
    // different.
    int newer = 1002;
    EXPECT_FALSE(NeedsMenuReset(&newer));
    EXPECT_EQ(newer, 1002);
}
