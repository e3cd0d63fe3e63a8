#pragma once
// The filter commands of the main frame: Edit > Filter (32885), Filter the
// Active List (32884) and File > Save > Filter (34592), and the dialogs the
// application object's filter services open.
#include "filters/WorkFilter.h"

#include <string>

class wxControl;
class wxWindow;
namespace pv::ui {
class CommandTable;
}

namespace filterwnd {

inline constexpr int kEditFilter = 32885;
inline constexpr int kFilterActiveList = 32884;
inline constexpr int kSaveFilter = 34592;
inline constexpr int kLoadFilter = 32931;

// The latest trading date up to today, YYYYMMDD.
int LatestTradingDate();
// Edit > Filter: the "Edit Filter" dialog over a copy of the active filter,
// then the application takes its outcome.
void RunEditFilter(wxWindow* parent);
// The "Save Filter" dialog with the server's access entries.
bool RunSaveFilter(wxWindow* parent, SAVE_FILTER_VALUES* values);
// The "Load Filter" combo of a toolbar.
wxControl* MakeFilterCombo(wxWindow* bar, int id, int width);
// The main frame's text for the combo (its title; empty for " <no filter>").
void ShowFilterComboText(wxWindow* frame, const std::string& title);
void RegisterFilterCommands(pv::ui::CommandTable& table, wxWindow* frame);

} // namespace filterwnd
