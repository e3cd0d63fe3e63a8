/*
 * Keeps the current placement unless saved left or top exceeds -25, and raises an outdated menu
 * version once.
 */
#include "app/FramePlacement.h"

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
