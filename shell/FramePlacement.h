#pragma once
// The main window's placement rule and the one-time menu reset.
struct FRAME_PLACEMENT {
    int left = 0;
    int top = 0;
    int width = 800;
    int height = 600;
    int maximized = 1;
    bool operator==(const FRAME_PLACEMENT&) const = default;
};

// The defaults read when the profile holds no placement.
inline constexpr FRAME_PLACEMENT kDefaultFramePlacement{0, 0, 800, 600, 1};

// `current` is the window's rectangle as created (maximised flag set);
// `saved` the placement read from the settings with the defaults above. The
// saved values are used when the saved left or the saved top is above -25;
// otherwise the window keeps its current rectangle.
FRAME_PLACEMENT ChooseFramePlacement(const FRAME_PLACEMENT& current, const FRAME_PLACEMENT& saved);

// The menu version at which the menu bar was last reset to the resource menus.
inline constexpr int kMenuVersion = 1001;
// True (and *version set to kMenuVersion) when the stored version is older:
// the caller resets the menu bar and writes the new version.
bool NeedsMenuReset(int* version);
