/*
 * Builds the charts' popup menu and answers the enabled state of its commands: Fill sets the
 * states once on a given menu, while BindStates keeps answering them through the owner's command
 * table.
 */
#include "intraday/InterChartMenuWnd.h"

namespace intraday_menu {

void Fill(wxMenu& menu, bool addChart, bool removeChart, bool properties) {
    menu.Append(kIdAddChart, "Add Chart...");
    menu.Append(kIdRemoveChart, "Remove Chart");
    menu.Append(kIdInterval1, "1 Min Interval");
    menu.Append(kIdInterval5, "5 Min Interval");
    menu.Append(kIdInterval15, "15 Min Interval");
    menu.Append(kIdProperties, "Properties...");
    menu.Enable(kIdAddChart, addChart);
    menu.Enable(kIdRemoveChart, removeChart);
    menu.Enable(kIdProperties, properties);
}

void BindStates(wxWindow* owner, pv::ui::CommandTable& table, std::function<bool(int id)> enabled) {
    for (int id : {kIdAddChart, kIdRemoveChart, kIdInterval1, kIdInterval5, kIdInterval15, kIdProperties})
        table.OnUpdate(id, [enabled](pv::ui::CommandState& s) { s.Enable(enabled(s.id)); });
    // The lambda holds `table` by reference, so the table must live as long as the binding.
    pv::ui::BindOwnerCommands(owner, [&table] { return &table; });
}

} // namespace intraday_menu
