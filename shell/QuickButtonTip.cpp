/*
 * Builds the tool tip from the title or, without one, from the file names of the button's paths,
 * joined with spaces and cut to fit.
 */
#include "shell/QuickButtonTip.h"

namespace {

// The part after the last '\' or '/', the whole text when there is none.
std::string FileName(const std::string& path) {
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

} // namespace

std::string QuickButtonTip(const QUICK_BUTTON_TIP_SOURCE& b, int index) {
    std::string text;
    if (!b.title.empty()) {
        text = b.title;
    } else {
        auto add = [&](const std::string& path) {
            if (!path.empty())
                text += FileName(path) + " ";
        };
        // The list path counts only with list code 1; a path left under another code is not shown.
        if (b.listCode == 1)
            add(b.listPath);
        add(b.filterPath);
        add(b.customPath);
        add(b.reportPath);
        add(b.quantPath);
        // Index 0 gives "Quick 1".
        if (text.empty())
            text = "Quick " + std::to_string(index + 1);
    }
    if (text.size() > 79)
        text.resize(79);
    return text;
}
