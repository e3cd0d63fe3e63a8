#pragma once
// The filter commands of the main frame: Edit > Filter (32885), Filter the
// Active List (32884) and File > Save > Filter (34592), and the dialogs the
// application object's filter services open.
#include "filters/WorkFilter.h"

class wxWindow;
namespace pv::ui {
class CommandTable;
}

namespace filterwnd {

inline constexpr int kEditFilter = 32885;
inline constexpr int kFilterActiveList = 32884;
inline constexpr int kSaveFilter = 34592;

// The latest trading date up to today, YYYYMMDD.
int LatestTradingDate();
// Edit > Filter: the "Edit Filter" dialog over a copy of the active filter,
// then the application takes its outcome.
void RunEditFilter(wxWindow* parent);
// The "Save Filter" dialog with the server's access entries.
bool RunSaveFilter(wxWindow* parent, SAVE_FILTER_VALUES* values);
void RegisterFilterCommands(pv::ui::CommandTable& table, wxWindow* frame);

} // namespace filterwnd
