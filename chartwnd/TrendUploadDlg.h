#pragma once
// The trendline dialogs' choices and what their openers do with them: the
// access that local trendlines get when they are uploaded to the server and
// the upload itself, the options of the server's trendline analysis with
// its call, and the results box. No window toolkit: the dialog windows show
// this state and forward clicks; tests drive it headless.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CKestroData;
class CKestroServer;
class CResultSet;

// "Upload Trendlines": the access combo's items and the ids behind them.
struct ACCESS_CHOICES {
    std::vector<std::string> names;
    std::vector<int> ids;
    bool fromServer = false;  // the items came from lookup('Access')
    int selected = -1;        // the combo's selection
};
// The server's access lookup, one item per row ("access_name", "access_id",
// 0 when missing), the first selected; without a reply "Private", "Shared"
// and "Read Only" (0, 1, 2) with nothing selected.
ACCESS_CHOICES LoadAccessChoices(CKestroServer& server);
// OK: the id of the selected row of the server's items; 0 otherwise.
int ChosenAccess(const ACCESS_CHOICES& choices);

// One trendline the server refused.
struct TREND_REFUSAL {
    std::string symbol;
    int startYmd = 0;
    int endYmd = 0;
    int code = 0;  // the server's negative answer
};
struct TREND_UPLOAD_RESULT {
    int symbols = 0;   // symbols of the store
    int sent = 0;      // trendlines sent
    int stored = 0;    // taken by the server
    bool cancelled = false;
    bool noStore = false;  // no local trendlines were found
    std::vector<TREND_REFUSAL> refusals;
};
// Every trendline of the local store, symbol by symbol, stored on the server
// with the chosen access (2 ms between stores from the second symbol on).
// The index is loaded from `userPath` when the data object holds none.
// `step` is called after each symbol with (done, total); false cancels.
TREND_UPLOAD_RESULT UploadLocalTrendlines(CKestroServer& server, CKestroData& data, const std::string& userPath,
                                          int access, const std::function<bool(int, int)>& step = nullptr);
// What the user is told at the end: the count stored and each refusal.
std::string UploadReport(const TREND_UPLOAD_RESULT& result);

// "Trendline Analysis" / "Stock Analysis".
struct TREND_ANALYSIS_OPTIONS {
    int since = 0;         // yyyymmdd
    int stockMode = 0;     // start-up form: "Stock Analysis", filter alarms shown
    int updateDate = 0;    // "Update Last Trend Analysis Date"
    int filterAlarms = 0;  // "Check Filter Alarms"
};
// A server date text as yyyymmdd: "2024-03-15 10:00:00" and "20240315" give
// 20240315; 0 when it is too short or not above 0.
int ParseTrendlineDate(const std::string& text);
// The user's last trendline analysis date from view_logon_info() (the row of
// the session's workstation); 0 when there is none.
int LastTrendlineDate(CKestroServer& server);
// "run_trendline_analysis(date, list, list)": the date only when it is to be
// stored and above 0, NULL otherwise.
std::string TrendAnalysisCall(const TREND_ANALYSIS_OPTIONS& options, int firstList, int secondList);
// "1 Stock has a trend line violation." or "%d Stocks have trend line violations."
std::string ViolationsText(int count);

// "Analysis Results".
struct TREND_RESULTS {
    std::string violationsText;
    std::string alarmsText;
    int stockCount = 0;
    int haveViolations = 0;
    int haveAlarms = 0;
    int showListChoice = 0;
    int loadViolations = 0;
    int loadAlarms = 0;
    // "Browse Charts" and "Run  Trend Report".
    bool ActionsEnabled() const { return stockCount >= 1; }
    // The dialog's start: the boxes checked when there is something to load.
    void OnInitDialog() {
        if (!showListChoice) return;
        loadViolations = haveViolations ? 1 : 0;
        loadAlarms = haveAlarms ? 1 : 0;
    }
};
// Result codes of the results box besides OK ("Close").
inline constexpr int kTrendResultsBrowse = -2;
inline constexpr int kTrendResultsReport = -3;
// F1 on the results dialog opens this help context.
inline constexpr int kTrendResultsHelpContext = 13;
