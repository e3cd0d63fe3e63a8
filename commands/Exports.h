#pragma once
// What the application writes for the user outside its windows, without a
// window toolkit: the ATR table (trailing-stop levels of every security of
// the active list as comma-separated text), the weekly Ridgeline comparison
// report (an HTML page of the positive and negative lists and their weekly
// changes that are in the active list) and the Ridgeline page's address.
// Both files go into the documents folder; the windows they need (progress,
// the HTML window) come in through the hosts.
#include <array>
#include <functional>
#include <string>
#include <vector>

struct HISTORY_BAR;

namespace appcmd {

// ---- ATR table ----

// Bars per series.
inline constexpr int kAtrBars = 520;

// One line of the table.
struct ATR_ROW {
    std::string symbol;
    float close = 0;  // the newest weekly close (or this week's so far)
    float up4 = 0;    // upside trailing stop, offset 3 x ATR(4)
    float up8 = 0;    // upside trailing stop, offset 3 x ATR(8)
    float down4 = 0;  // downside trailing stop, offset 3 x ATR(4)
    float down8 = 0;  // downside trailing stop, offset 3 x ATR(8)
};

// Whether the newest daily bar (YYYYMMDD) falls after the week of the newest
// weekly bar: on or after the first trading day after that week's Friday.
bool RunsIntoNewerWeek(int dailyYmd, int weeklyYmd);
// The stops of one security from kAtrBars daily and weekly bars each (oldest
// first, the newest last, zero bars in front of a short history) and the
// dates of their newest bars.
ATR_ROW ComputeAtrRow(const std::string& symbol, const HISTORY_BAR* daily, int dailyYmd, const HISTORY_BAR* weekly,
                      int weeklyYmd);
// "%s,%0.3f,%0.3f,%0.3f,%0.3f,%0.3f\n".
std::string AtrLine(const ATR_ROW& row);
// The table's file: "atrdump.csv" in the documents folder.
std::string AtrTablePath(const std::string& documentsFolder);

struct ATR_TABLE_HOST {
    // kAtrBars bars of time frame 0 (daily) or 1 (weekly) into `bars`, oldest
    // first; the bars loaded (0 for none) and the newest bar's date.
    std::function<int(const std::string& symbol, int securityId, int timeFrame, HISTORY_BAR* bars, int* newestYmd)>
        loadBars;
    // The next symbol of the active list (`first` for the first); empty when none.
    std::function<std::string(bool first, int* securityId)> nextSymbol;
    // Called before each symbol with (done, total); false: cancelled.
    std::function<bool(int done, int total)> step;
};
struct ATR_TABLE_RESULT {
    std::string path;
    bool opened = false; // the file could be created
    int lines = 0;
    bool cancelled = false;
};
// Writes the table of `count` securities into `path`. Nothing is written for
// a count below 1; a file that cannot be created writes nothing.
ATR_TABLE_RESULT WriteAtrTable(const std::string& path, int count, const ATR_TABLE_HOST& host);
// 36942 over the active list and the server session; `step` as above.
ATR_TABLE_RESULT ExportAtrTable(const std::function<bool(int done, int total)>& step);

// ---- weekly Ridgeline comparison report ----

// &, <, >, " and ' as HTML entities.
std::string HtmlEscape(const std::string& text);
// The list title as part of a file name: characters that could leave the
// folder or that file systems refuse ('/', '\\', ':', '*', '?', '"', '<',
// '>', '|', control characters) become '_'.
std::string SafeTitleForFileName(const std::string& title);
// documents folder + "mktcomp" (+ "_" + the safe title when there is one) + ".htm".
std::string ComparisonReportPath(const std::string& documentsFolder, const std::string& listTitle);

// The six sections' symbols: positive list, its additions and deletions,
// negative list, its additions and deletions.
using COMPARISON_SECTIONS = std::array<std::vector<std::string>, 6>;
// The whole page, every symbol HTML-escaped.
std::string ComparisonReportHtml(const COMPARISON_SECTIONS& sections);
// The sections from the server: each list kept to the symbols that are also
// in the active list (instance `activeInstance`).
COMPARISON_SECTIONS LoadComparisonSections(int activeInstance);
// 3044: writes the report for the active list and opens it with `open`
// (path). False when the file could not be created (nothing is shown).
bool RunComparisonReport(const std::function<void(const std::string& path)>& open);

// The "file://" address of an absolute path: every byte but letters,
// digits, '/', '-', '_', '.' and '~' percent-encoded (a '#' or '?' of a
// list title stays part of the name).
std::string FileUrl(const std::string& path);

// ---- Ridgeline page ----

// The Ridgeline page on the web host ("http://" + host unless the host names
// its scheme) + "/ridgeline/ridgeline.xml"; empty without a host.
std::string RidgelineUrl(const std::string& webHost);

} // namespace appcmd
