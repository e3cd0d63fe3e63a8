/*
 * Settles which rectangle the main window takes and whether its menu bar is due for a one-time
 * reset. One function picks between the current and the saved placement, another fits a placement
 * to a given area. They share no state and hand back their results by value or through the version
 * pointer.
 */
#include "shell/FramePlacement.h"

#include "shell/FrameFit.h"

#include <algorithm>

FRAME_PLACEMENT ChooseFramePlacement(const FRAME_PLACEMENT& current, const FRAME_PLACEMENT& saved) {
    if (saved.left > -25 || saved.top > -25)
        return saved;
    return current;
}

bool NeedsMenuReset(int* version) {
    if (*version >= kMenuVersion)
        return false;
    *version = kMenuVersion;
    return true;
}

FRAME_PLACEMENT FitFramePlacement(FRAME_PLACEMENT p, int areaX, int areaY, int areaWidth, int areaHeight) {
    if (areaWidth <= 0 || areaHeight <= 0) areaX = 0, areaY = 0, areaWidth = 800, areaHeight = 600;
    // The minimum is capped at the area's own size, because std::clamp needs a lower bound no
    // higher than its upper one.
    p.width = std::clamp(p.width, std::min(kMinFrameWidth, areaWidth), areaWidth);
    p.height = std::clamp(p.height, std::min(kMinFrameHeight, areaHeight), areaHeight);
    // 64-bit sums: positions come from the settings and may be at the ends of int.
    // A window mostly on the area, its title bar on it, stays where it was put.
    const long long visibleWidth = std::min<long long>(static_cast<long long>(p.left) + p.width,
                                                       static_cast<long long>(areaX) + areaWidth) -
                                   std::max(p.left, areaX);
    const long long visibleHeight = std::min<long long>(static_cast<long long>(p.top) + p.height,
                                                        static_cast<long long>(areaY) + areaHeight) -
                                    std::max(p.top, areaY);
    // On an area from 0 to 1920, a window 800 wide at left -100 shows 700 pixels and stays; at
    // -500 it shows 300, less than half, and moves to 0.
    if (visibleWidth * 2 >= p.width && visibleHeight * 2 >= p.height && p.top >= areaY) return p;
    const long long right = static_cast<long long>(areaX) + areaWidth - p.width;
    const long long bottom = static_cast<long long>(areaY) + areaHeight - p.height;
    p.left = static_cast<int>(std::clamp<long long>(p.left, areaX, right));
    p.top = static_cast<int>(std::clamp<long long>(p.top, areaY, bottom));
    return p;
}
