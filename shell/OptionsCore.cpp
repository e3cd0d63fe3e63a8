/*
 * Fills the option pages from the settings and the server session, and after OK stores them and
 * tells the host what to refresh. LoadOptionsPages builds the one OPTIONS_PAGES value that the
 * sheet edits, together with a few old readings. ApplyOptions takes that value back: it first runs
 * the OK steps of the General, P&F and Snapshot pages that were shown, then works through the
 * other pages in a fixed order. A single changed flag gathers the chart edits along the way, so
 * the order of the steps decides which refresh codes are sent. Each host callback is tested before
 * use, so an empty one is simply skipped.
 */
#include "shell/OptionsCore.h"

#include "shell/KestroConfig.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"

#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

constexpr const char* kOptSettings = "Settings";

// The check list: text, and where the switch lives (a start-up switch
// number, or a member with its [Settings] key).
struct GENERAL_CHECK {
    const char* text;
    int startupSwitch;          // 0: a member
    // A pointer to member lets one loop read and store these switches without naming each field.
    int CKestroConfig::*member; // with startupSwitch 0
    const char* key;
    // When set, a changed value raises displayChanged on the General page, which ApplyOptions
    // turns into a chart refresh.
    bool setsDisplayFlag;
};
// The row order is the list order, and a row's index is also its index in GENERAL_PAGE::checks. A
// new row needs kGeneralChecks raised with it, or the initializer no longer fits the array.
const GENERAL_CHECK kGeneralCheckTable[kGeneralChecks] = {
    {"Run Stock Analysis At Startup", 1, nullptr, nullptr, false},
    {"Prompt to Save Kestro File Changes", 2, nullptr, nullptr, false},
    {"Alert Selection Sets Chart Symbol", 4, nullptr, nullptr, false},
    {"Alert Selection Sets Profile Symbol", 5, nullptr, nullptr, false},
    {"Group Pie Chart by Market Cap", 0, &CKestroConfig::m_groupByMkt, "Group By Mkt", false},
    {"Connect to DTN Quote Server", 0, &CKestroConfig::m_qsDtn, "QS DTN", false},
    {"Apply Price Semi-log Setting to RS", 0, &CKestroConfig::m_rsSemi, "RS Semi", true},
    {"Zoom Chart When Less Data Available", 0, &CKestroConfig::m_zoomDataAvailable, "Zoom Data Available", false},
    {"Show Date of Chart Commentary", 0, &CKestroConfig::m_showCommentaryDate, "Show Commentary Date", true},
    {"Prompt to Delete Chart Trendlines", 6, nullptr, nullptr, false},
    {"Show Bull/Bear Vorliks", 0, &CKestroConfig::m_showVorlikAnnotations, "Show Vorlik Annotations", true},
    {"Show Bull/Bear RS Vorliks", 0, &CKestroConfig::m_showRSVorlikAnnotations, "Show RS Vorlik Annotations", true},
};

std::string WithBackslash(std::string folder) {
    // An ending slash of either kind is accepted and '/' is added otherwise. An empty folder stays
    // empty, so it does not turn into the root.
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
    return folder;
}

// Stores and writes an int setting when it differs; true when it did.
bool StoreIfChanged(CKestroConfig& cfg, int& member, int value, const char* section, const char* key) {
    // An equal value writes nothing and returns false, which callers use to decide whether a
    // redraw is due.
    if (member == value) return false;
    member = value;
    cfg.WriteProfileInt(section, key, value);
    return true;
}

bool StoreColourIfChanged(CKestroConfig& cfg, uint32_t& member, uint32_t value, const char* key) {
    if (member == value) return false;
    member = value;
    cfg.WriteProfileLong(kOptSettings, key, value);
    return true;
}

} // namespace

std::string DefaultPrimaryHost() { return CKestroServer::kDefaultHost; }
std::string DefaultBackupHost() { return CKestroServer::kDefaultBackupHost; }

const char* GeneralCheckText(int index) {
    // An index outside the list gives an empty text, not a null pointer.
    return index >= 0 && index < kGeneralChecks ? kGeneralCheckTable[index].text : "";
}

std::string FormatVerticalLineDays(const std::vector<uint16_t>& days) {
    std::string text;
    for (uint16_t d : days) {
        if (!text.empty()) text += ", ";
        text += std::to_string(d);
    }
    return text;
}

std::vector<uint16_t> ParseVerticalLineDays(const std::string& text) {
    std::vector<uint16_t> days;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Either a comma or a blank ends a token. In "50, 200" the comma ends "50", the blank
        // right after it gives an empty token that is skipped, and "200" runs to the end of the
        // text.
        std::size_t end = text.find_first_of(", ", pos);
        if (end == std::string::npos) end = text.size();
        // A token that does not start with a number is stored as 0, because atoi reports no error.
        if (end > pos) days.push_back(static_cast<uint16_t>(std::atoi(text.substr(pos, end - pos).c_str())));
        pos = end + 1;
    }
    return days;
}

OPTIONS_PAGES LoadOptionsPages(const CKestroConfig& cfg, CKestroServer& server, const STATUS_BAR_OPTIONS& status) {
    OPTIONS_PAGES p;
    // General.
    GENERAL_PAGE& g = p.general;
    g.primaryHost = cfg.GetProfileString(kOptSettings, "HTTP Server", DefaultPrimaryHost().c_str());
    g.backupHost = cfg.GetProfileString(kOptSettings, "HTTP Backup", DefaultBackupHost().c_str());
    // The replaced address differs from the stored one, so ApplyGeneralPage writes the new name to
    // the profile if the page was shown.
    if (g.backupHost == kFormerBackupAddress) g.backupHost = DefaultBackupHost();
    g.showSrvMsgs = server.m_msgLog.IsEnabled() ? 1 : 0;
    // Kept for ApplyOptions, which compares the page with this reading to see whether the user
    // moved the switch.
    p.oldMsgLog = g.showSrvMsgs;
    g.downloadFolder = cfg.m_userDownloadFolder;
    g.useBackupSrv = server.m_onBackup ? 1 : 0;
    for (int i = 0; i < kGeneralChecks; ++i) {
        const GENERAL_CHECK& c = kGeneralCheckTable[i];
        // Any nonzero setting is shown as 1, and ApplyGeneralPage reduces the box to 0 or 1 in the
        // same way.
        g.checks[i] = (c.startupSwitch ? cfg.GetStartupOption(c.startupSwitch) : cfg.*c.member) ? 1 : 0;
    }
    g.timeout = cfg.m_serverTimeout;

    // Monitors.
    MONITORS_PAGE& m = p.monitors;
    m.setProfileSymbol = cfg.GetSetProfileSymbol();
    m.loadWhenLive = cfg.GetLoadWhenLive();
    m.loadSaveMode = cfg.GetLoadSaveMode();
    m.onTrade = cfg.GetNewOnTrade();
    m.setChart = cfg.m_setChart;
    m.refreshRate = cfg.GetProfileInt(kOptSettings, "Refresh Rate", 5000);
    p.oldRefreshRate = m.refreshRate;

    // Alarm Notify.
    p.alarm.enableAlarms = cfg.m_alarmsEnabled;
    p.alarm.enableSounds = cfg.GetAlarmSoundsEnabled();
    p.alarm.monitoredOnly = cfg.m_soundPopupOnMonitored;

    // Chart.
    CHART_PAGE& c = p.chart;
    c.printTrendlines = cfg.GetPrintTrendlines();
    c.annotations = cfg.GetShowAnnotations();
    // Only the numbers on the page are loaded. The other slots stay 0, and ApplyOptions must not
    // store them.
    for (int n : kChartPageOptions) c.option[n] = cfg.GetChartOption(n);
    c.autoBrowse = cfg.m_autoBrowseInterval;
    c.up = cfg.m_upColor;
    c.down = cfg.m_downColor;
    c.candleUp = cfg.m_candleUpColor;
    c.candleDown = cfg.m_candleDownColor;
    c.rdgline = cfg.m_showRdglineShading;
    c.volAtPrice = cfg.m_showVolAtPrice;
    c.stopLoss = cfg.m_showStopLoss;
    c.vlineShow = cfg.m_verticalLinesShow;
    c.vlineColor = cfg.m_verticalLinesColor;
    c.vlineHighLow = cfg.m_verticalLinesHighLow;
    c.daysText = FormatVerticalLineDays(cfg.m_verticalLineDays);

    // Report: switch 7 shown inverted.
    for (int n = 1; n <= 8; ++n) p.report.option[n] = cfg.GetReportPrintOption(n);
    // The page shows the opposite of the stored switch, so a stored 1 appears as 0. ApplyOptions
    // turns it back.
    p.report.option[7] = p.report.option[7] ? 0 : 1;

    p.status.values = status;

    // P&F Chart.
    p.pnf.trendLines = cfg.GetPFTrendLines();
    p.pnf.allLines = cfg.GetAllPFLines();
    p.pnf.fitVert = cfg.m_pfFitVert;
    p.pnf.cellDots = cfg.GetShowPFDots();
    p.pnf.addCols = cfg.GetAddPFCols();
    p.pnf.extraCols = cfg.GetPFExtraCols();

    // Snapshot: the server choice is the session's upload address.
    p.snapshot = LoadSnapshotPage(cfg);
    p.snapshot.serverText = server.m_snapshotHost;
    return p;
}

void InitChartPage(CHART_PAGE& page) {
    // A stored 0 or 61 both become 3, while 1 and 60 are kept.
    if (page.autoBrowse < 1 || page.autoBrowse > 60) page.autoBrowse = 3;
    page.shown = 1;
}

bool SwitchBackupServer(CKestroServer& server, bool on, const OPTIONS_HOST& host) {
    if (on) {
        std::string session, message;
        // Only a result of 1 counts as a logon. On any other result, or with no backup host, the
        // function returns before the session, the flags or the failover setting are touched.
        if (server.m_backupHost.empty() ||
            server.LogonHost(server.m_backupHost, server.m_user, server.m_password, &session, &message) != 1) {
            if (host.message) host.message(kTextBackupUnreachable);
            return false;
        }
        server.ReplaceSession(server.m_backupHost, session);
        // The old state must be saved before the next line overwrites it.
        server.m_prevConnected = server.m_connected;
        server.m_connected = 1;
        server.m_onBackup = 1;
    } else {
        // Going back only clears the flag here; no logon is made and the session is not replaced.
        server.m_onBackup = 0;
    }
    // Reached only after a successful switch in either direction, so a refused logon leaves the
    // failover setting as it was.
    server.m_failoverAllowed = 0;
    if (host.serverSwitched) host.serverSwitched();
    return true;
}

void ClearMruHistory(CKestroServer& server) { server.Execute(CallBuilder("mru_clear").Null().Text(), kServerData); }

void ApplyGeneralPage(GENERAL_PAGE& g, CKestroConfig& cfg, CKestroServer& server, const OPTIONS_HOST& host) {
    // A row takes one of three ways: start-up switches go through their setter, the market cap
    // grouping is written each time, and the other members are written only when they differ.
    for (int i = 0; i < kGeneralChecks; ++i) {
        const GENERAL_CHECK& c = kGeneralCheckTable[i];
        const int value = g.checks[i] ? 1 : 0;
        if (c.startupSwitch) {
            cfg.SetStartupOption(c.startupSwitch, value, 1);
        } else if (c.member == &CKestroConfig::m_groupByMkt) {
            cfg.m_groupByMkt = value;
            cfg.WriteProfileInt(kOptSettings, c.key, value);
        } else if (StoreIfChanged(cfg, cfg.*c.member, value, kOptSettings, c.key) && c.setsDisplayFlag) {
            // ApplyOptions reads this flag after the page's step and starts its own changed flag
            // from it.
            g.displayChanged = 1;
        }
    }
    // An empty box keeps the stored folder.
    if (!g.downloadFolder.empty()) {
        const std::string folder = WithBackslash(g.downloadFolder);
        // The slash is added before comparing, so the same folder typed without one does not count
        // as a change. Case is ignored, so a change of case alone is not stored.
        if (strcasecmp(folder.c_str(), cfg.m_userDownloadFolder.c_str()) != 0) {
            cfg.m_userDownloadFolder = folder;
            cfg.WriteProfileString("Paths", "User Download", folder);
        }
    }
    // The fallback is the same default that the page was filled with, so an untouched default host
    // is not written to the profile.
    if (g.primaryHost != cfg.GetProfileString(kOptSettings, "HTTP Server", DefaultPrimaryHost().c_str()))
        cfg.WriteProfileString(kOptSettings, "HTTP Server", g.primaryHost);
    if (g.backupHost != cfg.GetProfileString(kOptSettings, "HTTP Backup", DefaultBackupHost().c_str()))
        cfg.WriteProfileString(kOptSettings, "HTTP Backup", g.backupHost);
    // Both sides are reduced to true or false first. The switch runs only when the box disagrees
    // with the session, so pressing OK without touching it makes no new logon.
    if ((g.useBackupSrv != 0) != (server.m_onBackup != 0)) SwitchBackupServer(server, g.useBackupSrv != 0, host);
    // Anything outside 1 to 60 leaves the setting, the profile and the running session alone.
    if (g.timeout >= 1 && g.timeout <= 60) {
        cfg.m_serverTimeout = g.timeout;
        cfg.WriteProfileInt(kOptSettings, "Server Timeout", g.timeout);
        server.m_timeoutFactor = g.timeout;
    }
}

void ApplyPnFPage(const PNF_PAGE& page, CKestroConfig& cfg, const OPTIONS_HOST& host) {
    cfg.SetAddPFCols(page.addCols, 1);
    cfg.SetPFExtraCols(page.extraCols, 1);
    cfg.SetPFTrendLines(page.trendLines, 1);
    cfg.SetAllPFLines(page.allLines, 1);
    cfg.SetShowPFDots(page.cellDots, 1);
    // This field is set directly, so its profile entry needs its own write on the next line.
    cfg.m_pfFitVert = page.fitVert;
    cfg.WriteProfileInt(kOptSettings, "PF Fit Vert", page.fitVert);
    if (host.updateChartWindows) host.updateChartWindows(2);
}

void ApplyOptions(OPTIONS_PAGES& p, CKestroConfig& cfg, CKestroServer& server, const OPTIONS_HOST& host) {
    // The pages' own OK steps, in tab order, for the pages that were shown.
    if (p.general.shown) ApplyGeneralPage(p.general, cfg, server, host);
    if (p.pnf.shown) ApplyPnFPage(p.pnf, cfg, host);
    if (p.snapshotShown) StoreSnapshotPage(p.snapshot, p.snapshotProfiles, cfg, server);
    // From here on, changed means that a code 4 refresh is owed. It is sent at step 11 unless a
    // code 7 refresh takes its place.
    bool changed = p.general.displayChanged != 0;
    auto refresh = [&](int code) {
        if (host.updateChartWindows) host.updateChartWindows(code);
    };

    // 1. Monitors.
    const MONITORS_PAGE& m = p.monitors;
    cfg.SetSetProfileSymbol(m.setProfileSymbol, 1);
    cfg.SetLoadSaveMode(m.loadSaveMode, 1);
    cfg.SetLoadWhenLive(m.loadWhenLive, 1);
    cfg.SetNewOnTrade(m.onTrade, 1);
    // Written whether it changed or not, unlike the refresh rate below.
    cfg.m_setChart = m.setChart;
    cfg.WriteProfileInt("Quote Monitors", "Set Chart", m.setChart);
    if (m.refreshRate != p.oldRefreshRate) cfg.WriteProfileInt(kOptSettings, "Refresh Rate", m.refreshRate);

    // 2. Alarm Notify.
    const ALARM_PAGE& a = p.alarm;
    if (a.enableAlarms != cfg.m_alarmsEnabled) {
        cfg.m_alarmsEnabled = a.enableAlarms;
        cfg.WriteProfileInt("Alarm Notify", "Alarms Enabled", a.enableAlarms);
        // Polling starts only when alarms go from off to on; switching them off, or leaving them
        // on, does not call the host.
        if (a.enableAlarms && host.pollAlarms) host.pollAlarms(1, 0);
    }
    cfg.SetAlarmSoundsEnabled(a.enableSounds, 1);
    cfg.m_soundPopupOnMonitored = a.monitoredOnly;
    cfg.WriteProfileInt("Alarm Notify", "Sound and Popup on Monitored", a.monitoredOnly);

    // 3. Chart switches.
    CHART_PAGE& c = p.chart;
    // The chart values are applied even if the page was never opened. They then still hold what
    // LoadOptionsPages read, so the comparisons below find no difference.
    cfg.SetAutoBrowseInterval(c.autoBrowse);
    if (c.annotations != cfg.GetShowAnnotations()) {
        cfg.SetShowAnnotations(c.annotations, 1);
        changed = true;
    }
    if (c.printTrendlines != cfg.GetPrintTrendlines()) {
        cfg.SetPrintTrendlines(c.printTrendlines, 1);
        changed = true;
    }
    // Stores one chart option if it differs and says whether it did, so each caller chooses if
    // that option needs a redraw.
    auto setOption = [&](int n) {
        if (c.option[n] == cfg.GetChartOption(n)) return false;
        cfg.SetChartOption(n, c.option[n], 1);
        return true;
    };
    for (int n : {1, 2, 3, 4, 5, 6, 7, 12, 18, 17})
        if (setOption(n)) changed = true;
    // 4. Volume at price.
    if (StoreIfChanged(cfg, cfg.m_showVolAtPrice, c.volAtPrice, kOptSettings, "Show Vol At Price")) {
        // The code 7 refresh goes out at once and replaces the one owed for earlier edits, so
        // changed is cleared. Edits in later steps can set it again: a new volume switch and a new
        // candle colour together send 7 here and 4 at step 11.
        refresh(7);
        changed = false;
    }
    // 5. Stop-loss lines and the colours.
    if (StoreIfChanged(cfg, cfg.m_showStopLoss, c.stopLoss, kOptSettings, "Show StopLoss")) changed = true;
    // If either colour differs both are stored, with 1 selecting up and 0 selecting down.
    if (c.up != cfg.m_upColor || c.down != cfg.m_downColor) {
        cfg.SetUpDownColor(1, c.up);
        cfg.SetUpDownColor(0, c.down);
        changed = true;
    }
    if (StoreColourIfChanged(cfg, cfg.m_candleUpColor, c.candleUp, "Candle Up Color")) changed = true;
    if (StoreColourIfChanged(cfg, cfg.m_candleDownColor, c.candleDown, "Candle Down Color")) changed = true;
    // 6. Ridgeline bands.
    if (StoreIfChanged(cfg, cfg.m_showRdglineShading, c.rdgline, kOptSettings, "Show Rdgline Shading")) {
        // As with volume at price, this refresh also covers what was owed so far, including the
        // colours above.
        refresh(7);
        changed = false;
    }
    // 7. Options that need no redraw, then bold trendlines.
    for (int n : {11, 19, 8, 10, 15}) setOption(n);
    // Unlike the options in the loop above, this one asks for a redraw.
    if (setOption(20)) changed = true;
    // 8. Vertical lines.
    if (StoreIfChanged(cfg, cfg.m_verticalLinesShow, c.vlineShow, kOptSettings, "Vertical Lines - Show")) changed = true;
    if (StoreColourIfChanged(cfg, cfg.m_verticalLinesColor, c.vlineColor, "Vertical Lines - Color")) changed = true;
    // 9. The day list, only when its text was edited.
    if (c.daysEdited && c.daysText.size() < kMaxDaysText) {
        // The list in memory holds the parsed numbers while the profile keeps the text as typed,
        // so separators and blanks are preserved there.
        cfg.m_verticalLineDays = ParseVerticalLineDays(c.daysText);
        cfg.WriteProfileString(kOptSettings, "Vertical Lines - Days", c.daysText);
        changed = true;
    }
    // 10.
    if (StoreIfChanged(cfg, cfg.m_verticalLinesHighLow, c.vlineHighLow, kOptSettings,
                       "Vertical Lines - High/Low Range"))
        changed = true;
    // 11. Trailing earnings, else the annotation switches.
    if (setOption(14))
        refresh(7);
    else if (changed)
        refresh(4);

    // 12. Report switches.
    bool reportChanged = false;
    // Number 7 is left out because the page holds it inverted; it is handled on its own below.
    for (int n : {1, 2, 3, 4, 5, 6, 8})
        if (p.report.option[n] != cfg.GetReportPrintOption(n)) {
            cfg.SetReportPrintOption(n, p.report.option[n], 1);
            reportChanged = true;
        }
    // Equal values mean a change here, since the page holds the negation. A stored 1 loads as 0;
    // if the user turns it on, the page holds 1, which equals the stored 1, and 0 is written.
    if (cfg.GetReportPrintOption(7) == p.report.option[7]) {
        cfg.SetReportPrintOption(7, p.report.option[7] ? 0 : 1, 1);
        reportChanged = true;
    }
    // 13. Status bar, only when its page was opened.
    if (p.status.shown && host.setStatusBarOptions) host.setStatusBarOptions(p.status.values);
    // 14.
    if (reportChanged && host.refreshReportHeaders) host.refreshReportHeaders();
    // 15. The server messages.
    if (p.general.showSrvMsgs != p.oldMsgLog) {
        // The log is switched before the host shows or hides its tab, and the choice is then
        // stored under the "Debug" key.
        server.m_msgLog.Enable(p.general.showSrvMsgs);
        if (host.showServerMessagesTab) host.showServerMessagesTab(p.general.showSrvMsgs);
        cfg.WriteProfileInt(kOptSettings, "Debug", p.general.showSrvMsgs);
    }
    // 16.
    if (host.applyMonitorOnTrade) host.applyMonitorOnTrade(0);
}
