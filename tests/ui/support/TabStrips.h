#pragma once
// Reaching a tab of the program's own tab strips with the mouse, as a user
// does: a tab off the strip is brought into view with the strip's scroll
// buttons, then clicked. Header only, like the suites.
#include "app/ui/ITabWnd.h"
#include "platform/ui/MdiClient.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/WxTestEnv.h"

#include <algorithm>
#include <string>

namespace uitest {

// Tab `index` of a program's strip brought into view (its scroll buttons
// clicked as often as it takes: as much of the tab as the strip has room
// for), then clicked: true once it is the current tab; otherwise false with
// the reason in `why`.
inline bool ClickStripTab(CITabCtrl* strip, int index, std::string* why, int ms = 5000) {
    auto fail = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    const int left = strip->ScrollButtonsShown() * strip->ScrollButtonWidth();
    // The part of the tab the strip shows right of its buttons.
    auto shown = [&] {
        const wxRect r = strip->TabRect(index);
        return r.Intersect(wxRect(left, 0, std::max(0, strip->GetClientSize().x - left), r.height));
    };
    auto enough = [&] {
        const wxRect r = strip->TabRect(index);
        const int room = strip->GetClientSize().x - left;
        return !shown().IsEmpty() && shown().width >= std::min({r.width, room, 12});
    };
    for (int tries = 0; tries < 2 * strip->GetTabCount() + 2 && !enough(); ++tries) {
        const int bit = strip->TabRect(index).x < left ? 2 : 4;
        const wxRect button = strip->ScrollButtonRect(bit);
        if (button.IsEmpty())
            return fail("tab " + std::to_string(index) + " is off a strip without scroll buttons");
        const int first = strip->GetFirstVisible();
        Click(strip, button.GetPosition() + wxPoint(button.width / 2, button.height / 2));
        if (!PumpUntil([&] { return strip->GetFirstVisible() != first; }, ms))
            return fail("the scroll button " + std::to_string(bit) + " did not scroll from tab " +
                        std::to_string(first) + " towards tab " + std::to_string(index) + " in a strip " +
                        std::to_string(strip->GetClientSize().x) + " wide");
    }
    if (!enough())
        return fail("tab " + std::to_string(index) + " does not come into view in a strip " +
                    std::to_string(strip->GetClientSize().x) + " wide");
    // A busy display may lose a click while the bar settles: click again.
    for (int tries = 0; tries < 3; ++tries) {
        const wxRect r = shown();
        Click(strip, wxPoint(r.x + r.width / 2, r.y + r.height / 2));
        if (PumpUntil([&] { return strip->GetCurrent() == index; }, ms)) return true;
    }
    return fail("a click on tab " + std::to_string(index) + " did not make it current");
}

// Tab `index` of the workspace's strip (tabbed mode) clicked: true once its
// child is the active one.
inline bool ClickWorkspaceTab(pv::ui::MdiClient* mdi, int index, std::string* why, int ms = 5000) {
    wxWindow* strip = mdi->GetTabStrip();
    const wxRect r = mdi->TabRect(index);
    if (r.IsEmpty() || r.x < 0 || r.GetRight() >= strip->GetClientSize().x) {
        if (why)
            *why = "workspace tab " + std::to_string(index) + " at " + std::to_string(r.x) + ".." +
                   std::to_string(r.GetRight()) + " is off the strip " +
                   std::to_string(strip->GetClientSize().x) + " wide";
        return false;
    }
    Click(strip, wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    if (PumpUntil([&] { return mdi->SelectedTab() == index; }, ms)) return true;
    if (why) *why = "a click on workspace tab " + std::to_string(index) + " did not activate it";
    return false;
}

} // namespace uitest
