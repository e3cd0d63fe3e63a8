#pragma once
// The context menu of the intraday charts (menu 3003), shared by the minute
// chart and the tick chart: its command ids and the menu itself.
#include "platform/ui/CommandRouter.h"

#include <wx/menu.h>

#include <functional>

namespace intraday_menu {
constexpr int kMenuId = 3003;
constexpr int kIdAddChart = 32970;
constexpr int kIdRemoveChart = 32971;
constexpr int kIdProperties = 32973;
constexpr int kIdInterval1 = 32986;
constexpr int kIdInterval5 = 32987;
constexpr int kIdInterval15 = 32988;

// Fills `menu` with "Add Chart...", "Remove Chart", the three interval items
// (which have no action) and "Properties...", each chart command enabled as
// given.
void Fill(wxMenu& menu, bool addChart, bool removeChart, bool properties);

// Makes `owner` the first link of its menu's routing: the update events of
// the six ids are answered with `enabled` (asked at each pass), so that the
// main frame's router, which does not know them, never greys them out.
void BindStates(wxWindow* owner, pv::ui::CommandTable& table, std::function<bool(int id)> enabled);
} // namespace intraday_menu
