#pragma once
// The main window's placement brought onto the screen.
#include "shell/FramePlacement.h"

// The smallest main window: a saved size below it (0 in a damaged settings
// file) would leave a window of the menu bar alone.
inline constexpr int kMinFrameWidth = 400;
inline constexpr int kMinFrameHeight = 300;

// `placement` brought onto the screen's work area (x, y, width, height): at
// least the smallest size and at most the area's; a window less than half on
// the area, or with its top above it, is moved wholly onto it.
FRAME_PLACEMENT FitFramePlacement(FRAME_PLACEMENT placement, int areaX, int areaY, int areaWidth, int areaHeight);
