#pragma once
// Tools > Options without a window toolkit: what the pages of the options
// sheet show when it opens, the General page's own OK step, and the apply
// sequence after OK (which settings are written, which windows are told and
// which chart refreshes run). The sheet's windows (app/ui/OptionsSheet.cpp)
// only exchange these values with their controls.
#include "shell/FrameMessages.h"
#include "shell/OptionsFiles.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CKestroConfig;
class CKestroServer;

// The host names that stand in for the service's own hosts, and the former
// numeric address of its backup host, which the General page replaces.
inline constexpr const char* kFormerBackupAddress = "198.51.100.17";
std::string DefaultPrimaryHost();
std::string DefaultBackupHost();

// ---- General page ----
inline constexpr int kGeneralChecks = 12;
// The check list's texts, in list order.
const char* GeneralCheckText(int index);

struct GENERAL_PAGE {
    int checks[kGeneralChecks] = {};
    std::string downloadFolder;
    std::string primaryHost;
    std::string backupHost;
    int showSrvMsgs = 0;
    int useBackupSrv = 0;
    // The up-down's reading; outside 1-60 (also -1 for a bad entry) it is
    // not stored.
    int timeout = 20;
    int displayChanged = 0;
    int shown = 0;
};

// ---- Chart page ----
struct CHART_PAGE {
    uint32_t up = 0, down = 0, candleUp = 0, candleDown = 0, vlineColor = 0;
    int printTrendlines = 0;
    int annotations = 0;
    int option[21] = {}; // by chart option number (1-20); only the page's numbers are used
    int autoBrowse = 3;
    int vlineShow = 0;
    std::string daysText;
    int daysEdited = 0;
    int rdgline = 0;
    int volAtPrice = 0;
    int vlineHighLow = 0;
    int stopLoss = 0;
    int shown = 0;
};
// The chart option numbers the page shows, in the order the sheet applies them.
inline constexpr int kChartPageOptions[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 17, 18, 19, 20};

// ---- Monitors page ----
struct MONITORS_PAGE {
    int loadSaveMode = 0; // 0 auto, 1 prompt, 2 manual
    int setProfileSymbol = 1;
    int loadWhenLive = 1;
    int onTrade = 3;
    int setChart = 1;
    int refreshRate = 5000;
};
// The data exchange's check: 0-10000 milliseconds.
inline constexpr int kMaxMonitorRefresh = 10000;

// ---- Report page: by report switch number 1-8; 7 holds "Use End Of Day
// Pricing", the negation of "Report Live Quotes". ----
struct REPORT_PAGE {
    int option[9] = {};
};

// ---- Alarm Notify page (its window comes with the alarm windows) ----
struct ALARM_PAGE {
    int enableAlarms = 1;
    int enableSounds = 1;
    int monitoredOnly = 1;
};

// ---- P&F Chart page: stored by its own OK step ----
struct PNF_PAGE {
    int trendLines = 1;
    int allLines = 1;
    int fitVert = 1;
    int cellDots = 0;
    int addCols = 0;
    int extraCols = 30;
    int shown = 0;
};

struct STATUS_PAGE {
    STATUS_BAR_OPTIONS values;
    int shown = 0;
};

struct OPTIONS_PAGES {
    GENERAL_PAGE general;
    CHART_PAGE chart;
    MONITORS_PAGE monitors;
    REPORT_PAGE report;
    ALARM_PAGE alarm;
    STATUS_PAGE status;
    PNF_PAGE pnf;
    SNAPSHOT_PAGE snapshot;
    int snapshotShown = 0;
    std::vector<SNAPSHOT_PROFILE> snapshotProfiles;
    // Remembered when the pages were filled.
    int oldRefreshRate = 5000;
    int oldMsgLog = 0;
};

// What the apply sequence tells the rest of the program. Every member may be
// empty.
struct OPTIONS_HOST {
    std::function<void(int code)> updateChartWindows;
    std::function<void(const STATUS_BAR_OPTIONS& page)> setStatusBarOptions;
    std::function<void()> refreshReportHeaders;
    std::function<void(int show)> showServerMessagesTab;
    std::function<void(int flag)> applyMonitorOnTrade;
    std::function<void(int refresh, int kind)> pollAlarms;
    // The session moved to the backup host or back (WM_SERVER_SWITCHED).
    std::function<void()> serverSwitched;
    // A message box with a fixed text.
    std::function<void(const std::string& text)> message;
};

// Fills every page from the settings, the profile, the session and the
// status bar's current choices.
OPTIONS_PAGES LoadOptionsPages(const CKestroConfig& cfg, CKestroServer& server, const STATUS_BAR_OPTIONS& status);

// The Chart page's initial step: a delay outside 1-60 shows 3.
void InitChartPage(CHART_PAGE& page);

// The General page's OK step (only for a page that was shown).
void ApplyGeneralPage(GENERAL_PAGE& page, CKestroConfig& cfg, CKestroServer& server, const OPTIONS_HOST& host);

// The P&F Chart page's OK step: the five settings through their setters,
// "PF Fit Vert" written, then every chart redrawn (code 2).
void ApplyPnFPage(const PNF_PAGE& page, CKestroConfig& cfg, const OPTIONS_HOST& host);

// After OK: the page OK steps that store (General, when shown) and then the
// sheet's apply sequence, in order.
void ApplyOptions(OPTIONS_PAGES& pages, CKestroConfig& cfg, CKestroServer& server, const OPTIONS_HOST& host);

// The vertical-line days: "%d" joined by ", ", and the edited text cut into
// tokens at commas and blanks.
std::string FormatVerticalLineDays(const std::vector<uint16_t>& days);
std::vector<uint16_t> ParseVerticalLineDays(const std::string& text);
// Texts of this length or more are not taken.
inline constexpr std::size_t kMaxDaysText = 1024;

// "Use Backup Srv": switches the session to the backup host through a logon
// there (the session stays where it is when the backup host does not take
// it), or back to the data host. Either way the automatic failover is off
// afterwards. True when the session moved.
bool SwitchBackupServer(CKestroServer& server, bool on, const OPTIONS_HOST& host);

// "Clear Most Recently Used History": the server call, at once.
void ClearMruHistory(CKestroServer& server);
