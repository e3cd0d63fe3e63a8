#pragma once
// The application's trendline and alarm tools without a window toolkit: the
// trendline analysis (the command and the start-up form that can also load
// the daily filter-alarm digest), Check Filter Alarms, the default access of
// new trendlines, the trendline flag word and the import of the previous
// local trendline format. The dialogs and the windows the results open come
// in through TREND_TOOLS_HOST, which the main frame fills.
#include "chartwnd/TrendUploadDlg.h"

#include <functional>
#include <string>

namespace appcmd {

struct TREND_TOOLS_HOST {
    // "Trendline Analysis" ("Stock Analysis" in start-up mode); true on OK.
    std::function<bool(TREND_ANALYSIS_OPTIONS& options)> analysisDialog;
    // "Analysis Results": kTrendResultsBrowse, kTrendResultsReport or any
    // other code for "Close"; the check boxes are read back in every case.
    std::function<int(TREND_RESULTS& results)> resultsDialog;
    // "Browse Charts": the topmost chart browses, or a new chart opens.
    std::function<void()> browse;
    // "Run  Trend Report": the server report "Trendline Report" in a window.
    std::function<void()> trendReport;
    // The wait cursor around the digest query.
    std::function<void(bool on)> busy;
};

// The work list's lowest instance after the active list was emptied: the
// active instance + 1, or 3 when that instance is below 2.
int WorkListMinimum(int activeInstance);
// "1 Stock has a Filter Alarm" or "%d Stocks have Filter Alarms".
std::string FilterAlarmsText(int count);
// filter_alarm_view(NULL,NULL,'FILTER_ITEM','DAILY_DIGEST',second,first).
std::string FilterAlarmDigestCall(int secondList, int firstList);

// 33585: the save prompt for the stock list, the options dialog, the server's
// analysis into the active and work lists and the results. False when the
// user stopped it (the save prompt or the options dialog cancelled).
bool RunTrendlineAnalysis(const TREND_TOOLS_HOST& host);
// The start-up form: violations and (when ticked) the daily filter-alarm
// digest go into four scratch lists first; after the results dialog the
// ticked kinds are merged into the active and work lists.
bool RunStartupTrendlineAnalysis(const TREND_TOOLS_HOST& host);
// 36920: the triggered filter alarms into the active and work lists; the
// count is shown in an OK box. False when the save prompt was cancelled.
bool CheckFilterAlarms();

// 34410-34412: the access new trendlines get (id - 34410), stored; -1 for
// another id.
int TrendlineAccessOf(int commandId);
void SetTrendlineAccess(int commandId);
bool TrendlineAccessTicked(int commandId);
// 34408 sets and 34409 clears the trendline flag word; 34408 is ticked while
// it is set, 34409 while it is clear.
void SetTrendlineFlag(int commandId);
bool TrendlineFlagTicked(int commandId);
int TrendlineFlag();

// 33743: the choices of "Import Trendlines".
struct IMPORT_TREND_CHOICE {
    enum { kAll = 0, kByUserName = 1, kByUserNumber = 2 };
    std::string folder; // the data folder of the previous installation
    int mode = kAll;
    int userNumber = 0;
};
// "1 Trendline was imported." or "%d Trendlines were imported."
std::string ImportedTrendlinesText(int count);
// Imports into the local trendline store and shows the count; -1 when there
// is no local store.
int ImportLegacyTrendlines(const IMPORT_TREND_CHOICE& choice);

} // namespace appcmd
