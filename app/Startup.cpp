// The start-up sequence: command-line values, settings, the logon loop, the
// data server's calendar, updates, the local data object, bookmarks, quick
// buttons and the main frame.
#include "app/Startup.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/SavedPassword.h"
#include "app/Updates.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/ResultSet.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>

const char* const kTextLogonFailure = "Logon Failure - ";
const char* const kTextVerifyCredentials = "Verify Email Address and Password";
const char* const kTextErrorCode = "Error Code %d";

namespace {

bool IsDefaultText(const std::string& text) { return strcasecmp(text.c_str(), "default") == 0; }

// A plain function, so that its address can be stored in g_feedSymbolTranslator.
std::string FeedSymbol(const std::string& symbol) { return g_config.GetFeedSymbol(symbol); }

// Runs a query built by the call builder on the data server; null without a
// result set.
std::unique_ptr<CResultSet> QueryData(const std::string& text) {
    std::string call = text;
    // The unique_ptr takes over the raw result set, so callers never delete it.
    return std::unique_ptr<CResultSet>(theApp.m_server.Query(call, kServerData));
}

} // namespace

// The splash and the logon dialog in the hooks are borrowed: the dialog must live until
// RunBeforeFrame returns, the splash until CloseSplash or DetachSplash.
CStartup::CStartup(const CommandLine& commandLine, StartupHooks hooks)
    : m_cmd(commandLine), m_hooks(std::move(hooks)) {}

// The whole sequence in one call. On false, m_end tells why. A window layer that makes the frame
// itself calls RunBeforeFrame, RunWithFrame and ShowFrame in that order instead.
bool CStartup::Run() {
    if (!RunBeforeFrame()) return false;
    if (!m_hooks.createMainFrame || !m_hooks.createMainFrame()) {
        CloseSplash();
        m_end = StartupEnd::NoMainFrame;
        return false;
    }
    return RunAfterFrame();
}

// Forgets the splash without closing it, for a window layer that ends it itself. SetStatus and
// CloseSplash then no longer reach it.
void CStartup::DetachSplash() {
    m_hooks.splash = nullptr;
    theApp.m_pSplash = nullptr;
}

void CStartup::SetStatus(const std::string& text) {
    if (m_hooks.splash) m_hooks.splash->SetStatusText(text);
}

// May be called again: the hook pointer is null after the first call.
void CStartup::CloseSplash() {
    if (m_hooks.splash) m_hooks.splash->Close();
    m_hooks.splash = nullptr;
    theApp.m_pSplash = nullptr;
}

// Turns a negative or zero parse result into 0, the value TradeDates skips.
std::uint32_t CStartup::DateFromText(const std::string& text) {
    const int date = ParseDateText(text);
    return date > 0 ? static_cast<std::uint32_t>(date) : 0;
}

// Keeps the row order but drops rows whose date does not parse, so the list can be shorter than
// the result set. Without a trade_date column it is empty.
std::vector<std::uint32_t> CStartup::TradeDates(const CResultSet& rs) {
    std::vector<std::uint32_t> dates;
    const int col = rs.FindColumn("trade_date");
    if (col < 0) return dates;
    dates.reserve(static_cast<size_t>(rs.GetStoredRowCount()));
    for (int r = 0; r < rs.GetStoredRowCount(); ++r)
        if (const std::uint32_t date = DateFromText(rs.GetCell(r, col))) dates.push_back(date);
    return dates;
}

// The server's own message comes first, even for a 401, but only when there was a connection.
// Result 500 without a message gives "Logon Failure - Error Code 500".
std::string CStartup::LogonFailureText(int result, int connected, const std::string& message) {
    if (connected && !message.empty()) return kTextLogonFailure + message;
    if (result == 401) return std::string(kTextLogonFailure) + kTextVerifyCredentials;
    char text[48];
    std::snprintf(text, sizeof text, kTextErrorCode, result);
    return kTextLogonFailure + std::string(text);
}

// Needs the settings loaded. The stored host is applied before the one from /SERVER=, so the
// command line wins.
void CStartup::ReadServerSettings() {
    CKestroServer& server = theApp.m_server;
    server.m_timeoutFactor = g_config.m_serverTimeout;
    if (m_cmd.m_outsideFeed) g_config.m_qsDtn = 1;
    const std::string http = g_config.GetProfileString("Settings", "HTTP Server", "");
    if (!http.empty()) {
        SetChosenHosts(server, http);
        server.m_host13 = http;
        server.m_edgarHost = http;
    }
    server.m_backupHost = g_config.GetProfileString("Settings", "HTTP Backup", CKestroServer::kDefaultBackupHost);
    if (g_config.GetProfileInt("Settings", "Debug", 0)) server.m_msgLog.Enable(1);
    // "/SERVER=default", in any case, leaves the hosts chosen so far.
    if (!m_cmd.m_server.empty() && !IsDefaultText(m_cmd.m_server)) SetChosenHosts(server, m_cmd.m_server);
    // A logon that moves the logon host stores the new one.
    server.SetLogonHostSaver([](const std::string& host) {
        // A loopback host is not stored, so a session on the local machine does not replace the
        // server that later starts use.
        if (strcasecmp(host.c_str(), "127.0.0.1") != 0) g_config.WriteProfileString("Settings", "HTTP Server", host);
    });
}

void CStartup::ReadNewsPlacement() {
    NEWS_PLACEMENT& news = theApp.m_newsStoryPlacement;
    // The default of -50 marks a position that was never saved: it fails the test below and
    // isDefault stays set. A saved -49 still counts.
    const int x = g_config.GetProfileInt("News Story", "x", -50);
    if (x < -49) return;
    int wx = 0, wy = 0, ww = 0, wh = 0, maximized = 0;
    g_config.GetMainWindowPlacement(&wx, &wy, &ww, &wh, &maximized);
    news.x = x;
    // Without a saved y the window opens at the middle of the main window's height: a top of 100
    // and a height of 600 give 400.
    news.y = g_config.GetProfileInt("News Story", "y", wy + wh / 2);
    news.cx = g_config.GetProfileInt("News Story", "cx", 640);
    news.cy = g_config.GetProfileInt("News Story", "cy", 480);
    news.isDefault = 0;
}

// Asks until a logon succeeds (1) or the dialog is cancelled or absent (0). Name and password from
// the command line go before the stored ones, and the saved password is loaded only when the
// stored setting allows it.
int CStartup::LogonLoop() {
    CKestroServer& server = theApp.m_server;
    server.m_logonServerType = g_config.GetProfileInt("Settings", "Logon Server ID", 12);

    STARTUP_LOGON fields;
    fields.server = m_cmd.m_server;
    fields.email = !m_cmd.m_user.empty() ? m_cmd.m_user : g_config.GetProfileString("Settings", "Logon Name", "");
    const int storedSave = g_config.GetProfileInt("Settings", "Save Password", 0);
    fields.savePassword = storedSave;
    fields.password = m_cmd.m_password;
    if (fields.password.empty() && storedSave) fields.password = LoadSavedPassword();
    fields.profiles = ReadServerProfiles(ServerProfilePath(theApp.m_programFolder));

    for (;;) {
        // Put back on each round, so the tick of a refused try does not carry over, while the
        // other fields keep what the dialog returned.
        fields.savePassword = storedSave;
        if (!m_hooks.logonDialog || m_hooks.logonDialog->DoModal(&fields) != pv::IDOK) return 0;

        const LogonServerChoice choice = ChooseLogonServer(fields.selection, fields.server, fields.profiles);
        // A server profile brings its own end-of-day mode and turns off the saving of credentials
        // after the loop.
        if (choice.fromProfile) {
            g_config.m_endOfDayMode = choice.eod;
            m_saveCredentials = false;
        }
        ApplyLogonServer(server, choice);
        // Written before the logon is tried, so the host stays stored even when the logon is
        // refused.
        if (!choice.storeAsHttpServer.empty())
            g_config.WriteProfileString("Settings", "HTTP Server", choice.storeAsHttpServer);

        std::string message;
        const int result = server.Logon(fields.email, fields.password, &message, choice.setHosts ? 1 : 0);
        // Only 1 is success; every other result shows its text and brings the dialog back.
        if (result == 1) break;
        pv::MessageBox(LogonFailureText(result, server.m_connected, message), pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }
    if (m_saveCredentials) {
        g_config.WriteProfileString("Settings", "Logon Name", fields.email);
        // With saving switched off an empty text is handed over in place of the password.
        StoreSavedPassword(fields.savePassword ? fields.password : std::string());
        g_config.WriteProfileInt("Settings", "Save Password", fields.savePassword);
    }
    return 1;
}

// Appends to m_tradeDates and builds the calendar from the whole list. Without a reply both stay
// as they are.
void CStartup::LoadTradingDates() {
    SetStatus("Get Trading Dates");
    std::unique_ptr<CResultSet> rs = QueryData(CallBuilder("get_dates").Int(13000).Null().Text());
    if (!rs) return;
    const std::vector<std::uint32_t> dates = TradeDates(*rs);
    theApp.m_tradeDates.insert(theApp.m_tradeDates.end(), dates.begin(), dates.end());
    SetStatus("Initialize Trading Dates");
    BuildTradingCalendar(theApp.m_tradeDates);
}

// Must come after LoadTradingDates, since the holidays are added to the calendar built there.
void CStartup::LoadHolidays() {
    SetStatus("Get Holidays");
    std::unique_ptr<CResultSet> rs = QueryData(CallBuilder("view_holidays").Null().Text());
    if (rs) AddHolidays(TradeDates(*rs));
}

void CStartup::LoadBookmarks() {
    SetStatus("Load Configuration Settings");
    std::unique_ptr<CResultSet> rs = QueryData(CallBuilder("lookup").Str("User Bookmarks").Text());
    if (!rs) return;
    for (int r = 0; r < rs->GetStoredRowCount(); ++r) {
        if (strcasecmp(rs->GetField(r, "on_browse").c_str(), "y") != 0) continue;
        const std::string url = rs->GetField(r, "url");
        // The first bookmark with an address fills the link text, but only where the settings gave
        // none.
        if (g_config.m_webLinkText.empty() && !url.empty()) g_config.m_webLinkText = url;
        g_config.m_webLinks.push_back(url);
        // Pushed in step with m_webLinks, so one index serves both lists; even an empty address
        // gets its entry.
        g_config.m_webLinkDelimiters.push_back(rs->GetField(r, "delimit"));
    }
}

void CStartup::LoadQuickButtons() {
    for (int k = 1; k <= 9; ++k) {
        char section[32];
        std::snprintf(section, sizeof section, "Quick Button %d", k);
        // Sections count from 1 and the array from 0: "Quick Button 9" fills element 8, the last
        // one.
        QUICK_BUTTON& b = theApp.m_quickButtons[static_cast<size_t>(k - 1)];
        b.listCode = g_config.GetProfileInt(section, "List Code", 0);
        b.listPath = g_config.GetProfileString(section, "List Path", "");
        b.reportPath = g_config.GetProfileString(section, "Report Path", "");
        b.filterPath = g_config.GetProfileString(section, "Filter Path", "");
        b.customPath = g_config.GetProfileString(section, "Custom Path", "");
        b.quantPath = g_config.GetProfileString(section, "Quant Path", "");
        b.actionCode = g_config.GetProfileInt(section, "Action Code", 0);
        b.title = g_config.GetProfileString(section, "Title", "");
        // Cleared first, so that loading again does not append the names a second time.
        b.reportNames.clear();
        const int count = g_config.GetProfileInt(section, "Report Count", 0);
        // A count beyond any real list is a damaged profile; read what is there.
        for (int i = 0; i < count && i < 1000; ++i) {
            char key[32];
            // The keys count from 1: a count of 2 reads "Report 1" and "Report 2", and a zero or
            // negative count reads none.
            std::snprintf(key, sizeof key, "Report %d", i + 1);
            b.reportNames.push_back(g_config.GetProfileString(section, key, ""));
        }
    }
}

// Loads the configured macro, or default.chm from the documents folder when no path is set. On
// failure both the macro and its path setting are emptied. It runs once the frame exists, because
// the hook passes the title to the main window.
void CStartup::LoadDefaultMacro() {
    std::string path = g_config.GetChartMacro();
    if (path.empty()) path = std::string(g_config.GetDocumentsPath()) + "default.chm";
    if (g_chartMacro.LoadFile(path)) {
        if (m_hooks.setMacroComboFile) m_hooks.setMacroComboFile(g_chartMacro.GetTitle());
        return;
    }
    g_chartMacro.ResetContents();
    g_config.SetChartMacro("", 1);
}

// Everything that needs no main window. The order matters: the profile store is chosen before the
// settings are read, the settings supply the hosts for the logon, and the data queries follow the
// logon. Each false return has set m_end and closed the splash.
bool CStartup::RunBeforeFrame() {
    CKestroServer& server = theApp.m_server;
    // Step 1's switches (the hand-over to a running copy is the caller's).
    if (m_cmd.m_endOfDay) g_config.m_endOfDayMode = 1;
    if (m_cmd.m_noTimeout) server.m_timeoutsOn = 0;
    if (m_cmd.m_postLogin) server.m_logonByPost = 1;

    // Program folder, then settings.
    theApp.m_programFolder = m_hooks.programFolder.empty() ? pv::ExecutableDir() : m_hooks.programFolder;
    // Guarantees the trailing slash, so that file names can be appended directly: "/opt/app"
    // becomes "/opt/app/".
    if (theApp.m_programFolder.empty() || theApp.m_programFolder.back() != '/') theApp.m_programFolder += '/';
    theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
    g_config.SetUserName(theApp.m_profile.UserName());
    g_config.Load(theApp.m_programFolder);
    // Set a second time after Load, so that /EOD stands whatever the settings hold.
    if (m_cmd.m_endOfDay) g_config.m_endOfDayMode = 1;
    g_pServerSession = &server;
    g_feedSymbolTranslator = &FeedSymbol;
    // The chart data reads these settings through its own record.
    for (int i = 0; i < 3; ++i) g_chartDataSettings.viewExpanded[i] = g_config.m_viewExpanded[i];
    g_chartDataSettings.rsSymbol = g_config.GetRSSymbol();

    ReadServerSettings();
    ReadNewsPlacement();
    theApp.m_appIcon = 3603;
    theApp.m_iconClassName = "KestroIconWindow";

    if (m_hooks.splash) {
        int x = 0, y = 0, w = 0, h = 0, maximized = 0;
        // Centres the splash on the main window's saved place, where the frame is expected to
        // appear.
        g_config.GetMainWindowPlacement(&x, &y, &w, &h, &maximized);
        m_hooks.splash->ShowCentred(x, y, w, h);
        theApp.m_pSplash = m_hooks.splash;
    }
    // The grid windows' toolkit needs no set-up of its own.
    SetStatus("Init Grid Resources");
    SetStatus("Load Annotations");
    g_hGlyphLib = m_hooks.loadGlyphLibrary ? m_hooks.loadGlyphLibrary() : nullptr;

    SetStatus("Logon to Kestro Server");
    if (!LogonLoop()) {
        CloseSplash();
        m_end = StartupEnd::LogonCancelled;
        return false;
    }
    server.m_snapshotHost = g_config.GetProfileString("Snapshot", "Server Address", "");
    if (server.m_loggedOn) {
        // In end-of-day mode the logon's answer is left out and m_realTime keeps its initial 0.
        if (!g_config.m_endOfDayMode) theApp.m_realTime = server.m_realTimeEnabled;
        SetStatus("Connect to Data Server");
    } else {
        theApp.m_realTime = 0;
    }

    SetStatus("Check for program updates");
    // The clock hook lets a caller supply the time on which the update check depends.
    const std::time_t now = m_hooks.clock ? m_hooks.clock() : std::time(nullptr);
    m_checkUpdates = UpdateCheckDue(g_config.m_checkForUpdate, g_config.m_lastFileCheckDate, now);
    LoadTradingDates();
    if (m_checkUpdates) {
        const int update = theApp.CheckProgramUpdates();
        // With 1 the updater is running, so start-up has to end here. The other results go on;
        // after 2 the splash is drawn again, as a question may have covered it.
        if (update == 1) {
            CloseSplash();
            m_end = StartupEnd::UpdateInstalling;
            return false;
        }
        if (update == 2 && m_hooks.splash) m_hooks.splash->Repaint();
    }
    SetStatus("Update User Files");
    theApp.UpdateUserFiles();
    LoadHolidays();

    // Deleting null does nothing on a first run, and a repeated run does not leak the earlier
    // object. ExitInstance deletes the last one.
    delete g_pLocalData;
    g_pLocalData = new CKestroLocal();
    theApp.m_activeFilter.AllocServerBits();
    SetStatus("");

    LoadBookmarks();
    // The fallback applies only where the settings name no market list.
    if (g_config.m_marketListFile.empty())
        g_config.m_marketListFile = std::string(g_config.GetDocumentsPath()) + "sp500.lst";
    g_config.LoadTimeFrames();
    LoadQuickButtons();
    SetStatus("");
    return true;
}

bool CStartup::RunAfterFrame() {
    RunWithFrame();
    ShowFrame();
    return true;
}

// Work that needs the frame but not its display, so a caller can run it while the splash still
// shows. The refresh uses the local data object made in RunBeforeFrame.
void CStartup::RunWithFrame() {
    LoadDefaultMacro();
    SetStatus("Load RS Data");
    if (g_pLocalData) g_pLocalData->RefreshSecurity(g_config.GetRSSymbol());
}

// The frame shows before the splash closes, so the screen is not left without a window between
// them. Complete is set only after the accelerators are in place.
void CStartup::ShowFrame() {
    if (m_hooks.showMainFrame) m_hooks.showMainFrame();
    CloseSplash();
    LoadAccelerators();
    m_end = StartupEnd::Complete;
}

void CStartup::LoadAccelerators() { theApp.m_accelerators = AcceleratorTable128(); }
