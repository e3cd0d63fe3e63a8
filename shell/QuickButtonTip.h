#pragma once
// The tool tip of a quick button (buttons 1 to 9 of the "Quick Buttons"
// toolbar): its title, else the file names of what it runs, else "Quick n".
#include <string>

struct QUICK_BUTTON_TIP_SOURCE {
    std::string title;
    int listCode = 0;
    std::string listPath;
    std::string filterPath;
    std::string customPath;
    std::string reportPath;
    std::string quantPath;
};

// `index` counts from 0. The text fits a tool tip buffer of 80 characters
// (at most 79 are returned).
std::string QuickButtonTip(const QUICK_BUTTON_TIP_SOURCE& button, int index);
