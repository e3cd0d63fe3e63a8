#pragma once
// The main frame's part of the application's tools: Run Trendline Analysis
// (33585) and its start-up form, Check Filter Alarms (36920), Import
// Trendlines (33743), the trendline default access (34410-34412) and flag
// (34408, 34409), the ATR table (36942), the Ridgeline comparison report
// (3044) and page (34597), the help commands (33870, 33871, 57666) and Make
// List Security (34320).
#include <string>

class CMainFrame;
class wxWindow;
namespace appcmd {
struct IMPORT_TREND_CHOICE;
}

void WireAppTools(CMainFrame& frame);
// The trendline analysis: the command's form, or the start-up form that can
// also load the daily filter-alarm digest.
void RunTrendlineTool(CMainFrame& frame, bool startup);

// "Import Trendlines" over `choice` (the folder starts as given); true on OK.
bool RunImportTrendDialog(wxWindow* parent, appcmd::IMPORT_TREND_CHOICE& choice);

// What "Make List Security" gives back on OK.
struct MAKE_LIST_SECURITY {
    std::string listId; // column 0 of the chosen list row
    std::string symbol; // "Security Symbol:"
    std::string title;  // the chosen list's text
};
// The dialog over the user's stored lists; true on OK with a list chosen.
bool RunMakeListSecurityDialog(wxWindow* parent, MAKE_LIST_SECURITY& out);
