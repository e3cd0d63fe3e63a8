// The start-up sequence: command-line values, settings, the logon loop, the
// data server's calendar, updates, the local data object, bookmarks, quick
// buttons and the main frame.
#include "shell/Startup.h"

#include "shell/AppDde.h"
#include "shell/ShellTypes.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuickButtons.h"
#include "shell/QuoteHubStart.h"
#include "shell/SavedPassword.h"
#include "shell/Updates.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "platform/base/Codepage.h"
#include "platform/base/IniBatch.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/ServerWait.h"
#include "server/ResultSet.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

const char* const kTextLogonFailure = "Logon Failure - ";
const char* const kTextVerifyCredentials = "Verify Email Address and Password";
const char* const kTextErrorCode = "Error Code %d";
const char* const kTextSettingsUnusable =
    "The settings file could not be read: %s.\n\nThe program does not start with other settings in its place; "
    "move the file away or make it readable, then start again.";
const char* const kTextStartupStepsFailed =
    "These start-up steps failed; the program goes on without what they load:";

namespace {

constexpr int kDefaultMaxReplyMb = 512;

// The local database is the settings' data folder ([Paths] "Data") when it
// holds the index files; [Data] "Index Version", "Record Version" and
// "Record Bars" give the layout of its files. Without them every local lookup
// finds nothing and the loaders keep to the server.
void OpenLocalDataFolder(CKestroLocal& local) {
    const std::string folder = g_config.GetDataPath();
    if (folder.empty()) return;
    struct stat st;
    const std::string base = folder.back() == '/' ? folder : folder + "/";
    if (::stat((base + "kestro.sym").c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    local.m_indexVersion = g_config.GetProfileInt("Data", "Index Version", 1);
    g_priceRecordLayout.version = g_config.GetProfileInt("Data", "Record Version", 1);
    g_priceRecordLayout.barCount = g_config.GetProfileInt("Data", "Record Bars", 1300);
    local.OpenFolder(base);
}

bool IsDefaultText(const std::string& text) { return strcasecmp(text.c_str(), "default") == 0; }

std::string FeedSymbol(const std::string& symbol) { return g_config.GetFeedSymbol(symbol); }

} // namespace

std::string LogonCharsetProblem(const std::string& utf8, const char* field) {
    const char32_t bad = pv::FirstOutsideCp1252(utf8);
    if (bad == 0) return std::string();
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
    return std::string("The ") + field + " holds a character (" + code +
           ") that the KESTRO Server cannot receive.\n\nPlease use only letters, digits and signs of the "
           "Western European (Windows-1252) character set.";
}

namespace {

// A logon name or password from the command line (UTF-8) in the server's code
// page, as the logon dialog converts what is typed; one that does not fit is
// refused with a message and left out, so the dialog asks for it.
std::string CommandLineCredential(const std::string& utf8, const char* field) {
    const std::string problem = LogonCharsetProblem(utf8, field);
    if (problem.empty()) return pv::Utf8ToCp1252(utf8);
    pv::MessageBox("/" + std::string(field[0] == 'u' ? "USER" : "PASSWORD") + ": " + problem,
                   pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return std::string();
}

} // namespace

CStartup::CStartup(const CommandLine& commandLine, StartupHooks hooks)
    : m_cmd(commandLine), m_hooks(std::move(hooks)) {}

CStartup::~CStartup() {
    ForgetStartupReplies();
}

void CStartup::ForgetStartupReplies() {
    theApp.ForgetStartupReplies();
}

bool CStartup::Run() {
    if (!RunBeforeFrame()) return false;
    if (!m_hooks.createMainFrame || !m_hooks.createMainFrame()) {
        CloseSplash();
        m_end = StartupEnd::NoMainFrame;
        return false;
    }
    return RunAfterFrame();
}

void CStartup::DetachSplash() {
    RemoveWaitHook();
    m_hooks.splash = nullptr;
    theApp.m_pSplash = nullptr;
}

void CStartup::SetStatus(const std::string& text) {
    if (m_hooks.splash) m_hooks.splash->SetStatusText(text);
}

void CStartup::CloseSplash() {
    RemoveWaitHook();
    if (m_hooks.splash) m_hooks.splash->Close();
    m_hooks.splash = nullptr;
    theApp.m_pSplash = nullptr;
}

void CStartup::InstallWaitHook() {
    // Server calls of start-up wait with the splash repainting and its
    // Cancel button working.
    if (!m_hooks.splash) return;
    IStartupSplash* splash = m_hooks.splash;
    theApp.m_server.SetWaitHook([splash] { return splash->Waiting(); });
}

void CStartup::RemoveWaitHook() {
    if (m_hooks.splash) theApp.m_server.SetWaitHook(nullptr);
}

std::unique_ptr<CResultSet> CStartup::StepQuery(const char* step, const std::string& text) {
    std::string call = text;
    const unsigned before = theApp.m_server.FailureCount();
    std::unique_ptr<CResultSet> rs(theApp.m_server.Query(call, kServerData));
    if (!rs) NoteStepFailure(step, before, call);
    return rs;
}

void CStartup::NoteStepFailure(const char* step, unsigned failuresBefore, const std::string& errorText) {
    const CKestroServer& server = theApp.m_server;
    std::string reason;
    if (server.FailureCount() != failuresBefore)
        reason = server.LastFailure();
    else if (!errorText.empty())
        reason = "the server answered \"" + errorText + "\"";
    else
        return;  // the server answered without data: nothing failed
    m_failedSteps.push_back(std::string(step) + ": " + reason);
}

void CStartup::ReportFailedSteps() {
    if (m_failedSteps.empty()) return;
    std::string text = kTextStartupStepsFailed;
    text += "\n";
    for (const auto& line : m_failedSteps) text += "\n" + line;
    pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
}

std::uint32_t CStartup::DateFromText(const std::string& text) {
    const int date = ParseDateText(text);
    return date > 0 ? static_cast<std::uint32_t>(date) : 0;
}

std::vector<std::uint32_t> CStartup::TradeDates(const CResultSet& rs) {
    std::vector<std::uint32_t> dates;
    const int col = rs.FindColumn("trade_date");
    if (col < 0) return dates;
    dates.reserve(static_cast<size_t>(rs.GetStoredRowCount()));
    for (int r = 0; r < rs.GetStoredRowCount(); ++r)
        if (const std::uint32_t date = DateFromText(rs.GetCell(r, col))) dates.push_back(date);
    return dates;
}

std::string CStartup::LogonFailureText(int result, int connected, const std::string& message,
                                       const std::string& reason) {
    if (connected && !message.empty()) return kTextLogonFailure + message;
    if (result == 401) return std::string(kTextLogonFailure) + kTextVerifyCredentials;
    char text[48];
    std::snprintf(text, sizeof text, kTextErrorCode, result);
    std::string out = kTextLogonFailure + std::string(text);
    if (!reason.empty()) out += "\n\n" + reason;
    return out;
}

void CStartup::ReadServerSettings() {
    CKestroServer& server = theApp.m_server;
    // The backup question and the session's messages reach the user.
    server.SetPrompt(&theApp.m_serverPrompt);
    server.m_timeoutFactor = g_config.m_serverTimeout;
    // The largest reply taken, in megabytes; a value outside 1 to 4096 is a
    // damaged profile and gives the default.
    const int maxReplyMb = g_config.GetProfileInt("Settings", "Max Reply MB", kDefaultMaxReplyMb);
    server.m_maxReplyBytes =
        static_cast<long long>(maxReplyMb >= 1 && maxReplyMb <= 4096 ? maxReplyMb : kDefaultMaxReplyMb) * 1024 * 1024;
    if (m_cmd.m_outsideFeed) g_config.m_qsDtn = 1;
    const std::string http = g_config.GetProfileString("Settings", "HTTP Server", "");
    if (!http.empty()) {
        SetChosenHosts(server, http);
        server.m_host13 = http;
        server.m_edgarHost = http;
    }
    server.m_backupHost = g_config.GetProfileString("Settings", "HTTP Backup", CKestroServer::kDefaultBackupHost);
    // Hosts a logon reply may name beyond the logon host's domain.
    server.SetAllowedHosts(g_config.GetProfileString("Settings", "Allowed Hosts", ""));
    // A publish takes the [Snapshot] settings as they are at that moment.
    server.m_readSnapshotSettings = [](CKestroServer& s) {
        s.m_snapshotFolder = g_config.m_snapSubFolder;
        s.m_snapshotHistory = g_config.m_snapRecordHistory;
        s.m_snapshotMaxFiles = g_config.m_snapMaxFiles;
        s.m_snapshotRefreshRate = g_config.m_snapRefreshRate;
    };
    if (g_config.GetProfileInt("Settings", "Debug", 0)) server.m_msgLog.Enable(1);
    if (!m_cmd.m_server.empty() && !IsDefaultText(m_cmd.m_server)) SetChosenHosts(server, m_cmd.m_server);
    // A logon that moves the logon host stores the new one.
    server.SetLogonHostSaver([](const std::string& host) {
        if (strcasecmp(host.c_str(), "127.0.0.1") != 0) g_config.WriteProfileString("Settings", "HTTP Server", host);
    });
}

void CStartup::ReadNewsPlacement() {
    NEWS_PLACEMENT& news = theApp.m_newsStoryPlacement;
    const int x = g_config.GetProfileInt("News Story", "x", -50);
    if (x < -49) return;
    int wx = 0, wy = 0, ww = 0, wh = 0, maximized = 0;
    g_config.GetMainWindowPlacement(&wx, &wy, &ww, &wh, &maximized);
    // Brought into the ranges of the main window's placement.
    const int extent = CKestroConfig::kMaxWindowExtent;
    news.x = std::min(x, extent);
    news.y = std::clamp(g_config.GetProfileInt("News Story", "y", wy + wh / 2), -extent, extent);
    news.cx = std::clamp(g_config.GetProfileInt("News Story", "cx", 640), 0, extent);
    news.cy = std::clamp(g_config.GetProfileInt("News Story", "cy", 480), 0, extent);
    news.isDefault = 0;
}

int CStartup::LogonLoop() {
    CKestroServer& server = theApp.m_server;
    server.m_logonServerType = g_config.GetProfileInt("Settings", "Logon Server ID", 12);

    STARTUP_LOGON fields;
    fields.server = m_cmd.m_server;
    fields.email = !m_cmd.m_user.empty() ? CommandLineCredential(m_cmd.m_user, "user name")
                                         : g_config.GetProfileString("Settings", "Logon Name", "");
    const int storedSave = g_config.GetProfileInt("Settings", "Save Password", 0);
    fields.savePassword = storedSave;
    fields.password = m_cmd.m_password.empty() ? std::string() : CommandLineCredential(m_cmd.m_password, "password");
    if (fields.password.empty() && storedSave) fields.password = LoadSavedPassword();
    fields.profiles = ReadServerProfiles(ServerProfilePath(theApp.m_programFolder));

    for (;;) {
        fields.savePassword = storedSave;
        if (!m_hooks.logonDialog || m_hooks.logonDialog->DoModal(&fields) != pv::IDOK) return 0;

        const LogonServerChoice choice = ChooseLogonServer(fields.selection, fields.server, fields.profiles);
        if (choice.fromProfile) {
            g_config.m_endOfDayMode = choice.eod;
            m_saveCredentials = false;
        }
        ApplyLogonServer(server, choice);
        if (!choice.storeAsHttpServer.empty())
            g_config.WriteProfileString("Settings", "HTTP Server", choice.storeAsHttpServer);

        std::string message;
        // Each logon attempt asks its server again, even one given up on.
        ForgetCancelledHosts(server);
        const unsigned failuresBefore = server.FailureCount();
        const int result = server.Logon(fields.email, fields.password, &message, choice.setHosts ? 1 : 0);
        if (result == 1) break;
        // The message names what the transport met, so a server that cannot
        // be reached does not read like a refused password.
        const std::string reason = server.FailureCount() != failuresBefore ? server.LastFailure() : std::string();
        pv::MessageBox(LogonFailureText(result, server.m_connected, message, reason),
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }
    if (m_saveCredentials) {
        g_config.WriteProfileString("Settings", "Logon Name", fields.email);
        StoreSavedPassword(fields.savePassword ? fields.password : std::string());
        g_config.WriteProfileInt("Settings", "Save Password", fields.savePassword);
    }
    return 1;
}

void CStartup::LoadTradingDates() {
    SetStatus("Get Trading Dates");
    std::unique_ptr<CResultSet> rs = StepQuery("Get Trading Dates", CallBuilder("get_dates").Int(13000).Null().Text());
    if (!rs) return;
    const std::vector<std::uint32_t> dates = TradeDates(*rs);
    theApp.m_tradeDates.insert(theApp.m_tradeDates.end(), dates.begin(), dates.end());
    SetStatus("Initialize Trading Dates");
    BuildTradingCalendar(theApp.m_tradeDates);
}

void CStartup::LoadHolidays() {
    SetStatus("Get Holidays");
    std::unique_ptr<CResultSet> rs = StepQuery("Get Holidays", CallBuilder("view_holidays").Null().Text());
    if (rs) AddHolidays(TradeDates(*rs));
}

void CStartup::LoadBookmarks() {
    SetStatus("Load Configuration Settings");
    std::unique_ptr<CResultSet> rs =
        StepQuery("Load Configuration Settings", CallBuilder("lookup").Str("User Bookmarks").Text());
    if (!rs) return;
    for (int r = 0; r < rs->GetStoredRowCount(); ++r) {
        if (strcasecmp(rs->GetField(r, "on_browse").c_str(), "y") != 0) continue;
        const std::string url = rs->GetField(r, "url");
        if (g_config.m_webLinkText.empty() && !url.empty()) g_config.m_webLinkText = url;
        g_config.m_webLinks.push_back(url);
        g_config.m_webLinkDelimiters.push_back(rs->GetField(r, "delimit"));
    }
    theApp.m_startupBookmarks = std::move(rs);
}

void CStartup::LoadQuickButtons() { ::LoadQuickButtons(g_config, theApp.m_quickButtons); }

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

bool CStartup::RunBeforeFrame() {
    CKestroServer& server = theApp.m_server;
    // Step 1's switches (the hand-over to a running copy is the caller's).
    if (m_cmd.m_endOfDay) g_config.m_endOfDayMode = 1;
    if (m_cmd.m_noTimeout) server.m_timeoutsOn = 0;
    if (m_cmd.m_postLogin) server.m_logonByPost = 1;

    // Program folder, then settings.
    theApp.m_programFolder = m_hooks.programFolder.empty() ? pv::ExecutableDir() : m_hooks.programFolder;
    if (theApp.m_programFolder.empty() || theApp.m_programFolder.back() != '/') theApp.m_programFolder += '/';
    // A settings file in the start-up folder that cannot be read is refused:
    // silently taking the per-user store instead would leave its paths, data
    // folder and layout unused.
    std::string unusable;
    const std::string startFolder = pv::CurrentDir();
    if (!startFolder.empty() && !pv::ProfileFileUsable(pv::JoinPath(startFolder, ProfileStore::kIniFileName), &unusable)) {
        char text[1024];
        std::snprintf(text, sizeof text, kTextSettingsUnusable, unusable.c_str());
        pv::MessageBox(text, pv::MB_OK | pv::MB_ICONERROR);
        CloseSplash();
        m_end = StartupEnd::SettingsRefused;
        return false;
    }
    theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
    g_config.SetUserName(theApp.m_profile.UserName());
    g_config.Load(theApp.m_programFolder);
    if (m_cmd.m_endOfDay) g_config.m_endOfDayMode = 1;
    g_pServerSession = &server;
    g_feedSymbolTranslator = &FeedSymbol;
    // The chart data reads these settings through its own record.
    for (int i = 0; i < 3; ++i) g_chartDataSettings.viewExpanded[i] = g_config.m_viewExpanded[i];
    g_chartDataSettings.rsSymbol = g_config.GetRSSymbol();

    ReadServerSettings();
    // One Cancel on a server that does not answer skips every later step
    // that needs it; the steps are named together once the main window shows.
    SkipHostsAfterCancel(server, true);
    ReadNewsPlacement();
    theApp.m_appIcon = 3603;
    theApp.m_iconClassName = "KestroIconWindow";

    if (m_hooks.splash) {
        int x = 0, y = 0, w = 0, h = 0, maximized = 0;
        g_config.GetMainWindowPlacement(&x, &y, &w, &h, &maximized);
        m_hooks.splash->ShowCentred(x, y, w, h);
        theApp.m_pSplash = m_hooks.splash;
        InstallWaitHook();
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
        if (!g_config.m_endOfDayMode) theApp.m_realTime = server.m_realTimeEnabled;
        SetStatus("Connect to Data Server");
    } else {
        theApp.m_realTime = 0;
    }

    SetStatus("Check for program updates");
    const std::time_t now = m_hooks.clock ? m_hooks.clock() : std::time(nullptr);
    m_checkUpdates = UpdateCheckDue(g_config.m_checkForUpdate, g_config.m_lastFileCheckDate, now);
    LoadTradingDates();
    if (m_checkUpdates) {
        const int update = theApp.CheckProgramUpdates();
        if (update == 1) {
            CloseSplash();
            m_end = StartupEnd::UpdateInstalling;
            return false;
        }
        if (update == 2 && m_hooks.splash) m_hooks.splash->Repaint();
    }
    SetStatus("Update User Files");
    const unsigned failuresBefore = theApp.m_server.FailureCount();
    theApp.UpdateUserFiles();
    NoteStepFailure("Update User Files", failuresBefore);
    LoadHolidays();

    delete g_pLocalData;
    auto* local = new CKestroLocal();
    g_pLocalData = local;
    OpenLocalDataFolder(*local);
    theApp.m_activeFilter.AllocServerBits();
    SetStatus("");

    LoadBookmarks();
    if (g_config.m_marketListFile.empty())
        g_config.m_marketListFile = std::string(g_config.GetDocumentsPath()) + "sp500.lst";
    g_config.LoadTimeFrames();
    LoadQuickButtons();
    SetStatus("");
    // The main window's status bar and "Load RS Data" ask for the same
    // securities' records: one answer serves both until start-up ends.
    KeepSecurityInfoReplies(true);
    return true;
}

bool CStartup::RunAfterFrame() {
    RunWithFrame();
    ShowFrame();
    EndStartup();
    return true;
}

void CStartup::RunWithFrame() {
    LoadDefaultMacro();
    // Shell: the program's document types on the desktop (a document on the
    // command line opens once the main window shows).
    RegisterShellFileTypes(pv::DataHome(), theApp.m_programFolder + "palvenor");
    SetStatus("Load RS Data");
    const unsigned failuresBefore = theApp.m_server.FailureCount();
    // The quote hub's announcement refreshes the series again before
    // start-up ends: it takes these replies.
    if (auto* local = dynamic_cast<CKestroLocal*>(g_pLocalData)) local->KeepReferenceReplies(true);
    if (g_pLocalData) g_pLocalData->RefreshSecurity(g_config.GetRSSymbol());
    NoteStepFailure("Load RS Data", failuresBefore);
}

void CStartup::ShowFrame() {
    if (m_hooks.showMainFrame) m_hooks.showMainFrame();
    CloseSplash();
    LoadAccelerators();
    // The quote hub, the main window's hidden companion.
    if (theApp.m_pMainWnd && !theApp.m_quoteFactory) StartQuoteHub();
    if (m_hooks.activateIntradayTabs) m_hooks.activateIntradayTabs();
    // DDE: reconnects to the provider the last run left connected.
    ReconnectDdeQuotes();
    // The list-count panes show the active list.
    theApp.UpdateListCaptions(1, 0, 0);
    m_failuresAtShow = theApp.m_server.FailureCount();
}

void CStartup::EndStartup() {
    if (m_end == StartupEnd::Complete) return;
    NoteStepFailure("Open Main Window", m_failuresAtShow);
    // From here on each wait has a Cancel of its own.
    SkipHostsAfterCancel(theApp.m_server, false);
    m_end = StartupEnd::Complete;
    // A quote hub that announces itself later builds the status bar's panes
    // and refreshes the relative-strength series again: the same questions,
    // answered by start-up's replies unless something changed meanwhile.
    if (!m_hooks.keepRepliesForHub || !m_hooks.keepRepliesForHub()) ForgetStartupReplies();
    // A program that is being stopped asks nothing more.
    if (GetServerStop() == ServerStop::None) ReportFailedSteps();
}

void CStartup::LoadAccelerators() { theApp.m_accelerators = AcceleratorTable128(); }
