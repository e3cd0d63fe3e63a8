// The whole start-up against the stand-in, with the windows replaced by
// recording ones: the logon loop, the hosts, the calendar, the splash texts.
#include "tests/startup/support/StartupFixture.h"

#include "shell/AppDde.h"
#include "data/KestroData.h"
#include "series/ChartMacro.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "server/ServerWait.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <unistd.h>

namespace startup_test {
namespace {

using Dlg = ScriptedLogonDialog;

bool HasCall(const std::vector<pv::test::StandinRequest>& calls, const std::string& text) {
    return std::any_of(calls.begin(), calls.end(), [&](const auto& r) { return r.call == text; });
}

TEST_F(StartupPeer, ReachesTheMainFrameLoggedOnWithCalendarAndStoredCredentials) {
    m_dialog.steps = {Dlg::Answer("demo", "demo", "", -1, 1)};
    ASSERT_TRUE(RunStartup());
    EXPECT_EQ(m_end, StartupEnd::Complete);
    EXPECT_EQ(m_frames, 1);
    EXPECT_TRUE(m_frameShownWithSplash);
    EXPECT_EQ(m_splash.closed, 1);
    EXPECT_EQ(theApp.m_pSplash, nullptr);
    EXPECT_TRUE(m_prompt.texts.empty());
    EXPECT_EQ(theApp.m_server.m_loggedOn, 1);
    EXPECT_EQ(theApp.m_realTime, 1);

    // The splash texts in their order.
    const std::vector<std::string> expected = {
        "Init Grid Resources", "Load Annotations", "Logon to Kestro Server", "Connect to Data Server",
        "Check for program updates", "Get Trading Dates", "Initialize Trading Dates", "Update User Files",
        "Get Holidays", "", "Load Configuration Settings", "", "Load RS Data"};
    EXPECT_EQ(m_splash.texts, expected);

    // The calendar holds the stand-in's trading dates, newest first.
    const auto calls = m_standin->Calls();
    EXPECT_TRUE(HasCall(calls, "wp_get_dates(13000,NULL)"));
    EXPECT_TRUE(HasCall(calls, "wp_view_holidays(NULL)"));
    EXPECT_TRUE(HasCall(calls, "wp_lookup('User Bookmarks')"));
    ASSERT_GT(theApp.m_tradeDates.size(), 2000u);
    EXPECT_EQ(g_tradeDates, theApp.m_tradeDates);
    EXPECT_GT(theApp.m_tradeDates.front(), theApp.m_tradeDates.back());
    EXPECT_EQ(theApp.m_tradeDates.back(), 20161201u);
    EXPECT_EQ(theApp.m_tradeDates.front(), 20261130u);
    EXPECT_TRUE(CKestroDay(20251225).IsHoliday());
    EXPECT_FALSE(CKestroDay(20251224).IsHoliday());
    EXPECT_GT(HolidayCount(), 0u);
    EXPECT_NE(g_pLocalData, nullptr);

    // The accelerator table is in place once the frame shows.
    ASSERT_EQ(theApp.m_accelerators.size(), 50u);
    EXPECT_EQ(theApp.m_accelerators.front().command, 57634); // Ctrl+C: copy
    EXPECT_EQ(theApp.m_accelerators.front().modifiers, ACCEL_ENTRY::kControl);
    EXPECT_EQ(theApp.m_accelerators.back().key, 'Z');

    // A profile was not used: the credentials are stored; the password only
    // in the password store.
    EXPECT_EQ(ProfileText("Settings", "Logon Name"), "demo");
    EXPECT_EQ(ProfileNumber("Settings", "Save Password"), 1);
    EXPECT_NE(ProfileText("Settings", "Password"), "demo");
    EXPECT_EQ(LoadSavedPassword(), "demo");
}

TEST_F(StartupPeer, DialogIsSeededFromTheCommandLineBeforeTheProfile) {
    Profile("Settings", "Logon Name", "stored@kestro.invalid");
    ProfileInt("Settings", "Save Password", 1);
    StoreSavedPassword("stored-secret");
    m_dialog.steps = {Dlg::Cancel()};
    EXPECT_FALSE(RunStartup("/USER=demo /PASSWORD=typed /SERVER=" + m_standin->Host()));
    ASSERT_EQ(m_dialog.seen.size(), 1u);
    EXPECT_EQ(m_dialog.seen[0].email, "demo");
    EXPECT_EQ(m_dialog.seen[0].password, "typed");
    EXPECT_EQ(m_dialog.seen[0].server, m_standin->Host());
    EXPECT_EQ(m_dialog.seen[0].savePassword, 1);

    ResetApp();
    m_dialog = ScriptedLogonDialog();
    m_dialog.steps = {Dlg::Cancel()};
    m_splash = RecordingSplash();
    EXPECT_FALSE(RunStartup());
    ASSERT_EQ(m_dialog.seen.size(), 1u);
    EXPECT_EQ(m_dialog.seen[0].email, "stored@kestro.invalid");
    EXPECT_EQ(m_dialog.seen[0].password, "stored-secret");
    EXPECT_TRUE(m_dialog.seen[0].server.empty());

    // Without "Save Password" the stored password is not offered.
    ResetApp();
    ProfileInt("Settings", "Save Password", 0);
    m_dialog = ScriptedLogonDialog();
    EXPECT_FALSE(RunStartup());
    ASSERT_EQ(m_dialog.seen.size(), 1u);
    EXPECT_TRUE(m_dialog.seen[0].password.empty());
    EXPECT_EQ(m_dialog.seen[0].savePassword, 0);
}

TEST_F(StartupPeer, RefusedLogonShowsTheReasonAndTheDialogAgainThenCancelEnds) {
    m_dialog.steps = {Dlg::Answer("demo", "wrong"), Dlg::Keep(), Dlg::Cancel()};
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(m_end, StartupEnd::LogonCancelled);
    EXPECT_EQ(m_frames, 0);
    EXPECT_EQ(m_splash.closed, 1);
    ASSERT_EQ(m_dialog.seen.size(), 3u);
    // The second showing keeps what the user typed.
    EXPECT_EQ(m_dialog.seen[1].email, "demo");
    EXPECT_EQ(m_dialog.seen[1].password, "wrong");
    ASSERT_EQ(m_prompt.texts.size(), 2u); // two refusals, nothing for the cancel
    EXPECT_EQ(m_prompt.texts[0], "Logon Failure - Invalid Email Address or Password");
    EXPECT_EQ(m_prompt.types[0] & pv::kMbIconMask, pv::MB_ICONEXCLAMATION);
    EXPECT_EQ(ProfileText("Settings", "Logon Name"), "<none>");
}

TEST_F(StartupPeer, UnreachableServerGivesTheResultCodeAndTheReason) {
    m_dialog.steps = {Dlg::Answer("demo", "demo", "127.0.0.1:1")};
    EXPECT_FALSE(RunStartup("/NOTIMEOUT"));
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0].rfind("Logon Failure - Error Code -1\n\n127.0.0.1:1: ", 0), 0u) << m_prompt.texts[0];
    EXPECT_GT(m_prompt.texts[0].size(), std::string("Logon Failure - Error Code -1\n\n127.0.0.1:1: ").size());
    // A typed server is stored, except 127.0.0.1 itself.
    EXPECT_EQ(ProfileText("Settings", "HTTP Server"), "127.0.0.1:1");
}

// Steps whose server calls fail are named with what the transport met, once
// the main window shows; start-up goes on as before.
TEST_F(StartupPeer, FailedStepsAreReportedAndStartUpGoesOn) {
    ProfileInt("Settings", "Check for update", 2);
    ASSERT_TRUE(m_standin->AddFault("iproc:status=500"));
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    EXPECT_TRUE(RunStartup());
    EXPECT_EQ(m_end, StartupEnd::Complete);
    EXPECT_TRUE(theApp.m_tradeDates.empty());
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    const std::string& text = m_prompt.texts[0];
    EXPECT_EQ(text.rfind(kTextStartupStepsFailed, 0), 0u) << text;
    const std::string why = ": " + m_standin->Host() + " answered HTTP 500";
    for (const char* step : {"Get Trading Dates", "Get Holidays", "Load Configuration Settings"})
        EXPECT_NE(text.find(std::string("\n") + step + why), std::string::npos) << step << "\n" << text;
    EXPECT_EQ(m_prompt.types[0] & pv::kMbIconMask, pv::MB_ICONEXCLAMATION);
}

// A call that hangs lets the splash repaint and stops at its Cancel button;
// the cancelled step is reported, not taken as done.
TEST_F(StartupPeer, AHangingStepIsCancelledFromTheSplash) {
    ProfileInt("Settings", "Check for update", 2);
    ASSERT_TRUE(m_standin->AddFault("iproc:delay=30:count=1"));
    int waitsInStep = 0;
    m_splash.waiting = [&](const std::string& status) {
        return status != "Get Trading Dates" || ++waitsInStep < 5;
    };
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(RunStartup());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(waitsInStep, 5);
    EXPECT_TRUE(theApp.m_tradeDates.empty());
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_NE(m_prompt.texts[0].find("\nGet Trading Dates: cancelled"), std::string::npos) << m_prompt.texts[0];
    // The later steps of that server are not asked after the Cancel.
    EXPECT_NE(m_prompt.texts[0].find("\nGet Holidays: " + m_standin->Host() + " did not answer; skipped after Cancel"),
              std::string::npos)
        << m_prompt.texts[0];
    // Once start-up is over, calls no longer wait on the splash, nor skip.
    EXPECT_FALSE(theApp.m_server.GetWaitHook());
    EXPECT_FALSE(SkipsHostsAfterCancel(theApp.m_server));
}

// A server that takes the logon and then never answers: one Cancel on the
// splash skips every later step that needs it, start-up reaches the main
// window, and one message names the steps. Only the cancelled request was
// sent after the logon.
TEST_F(StartupPeer, OneCancelSkipsTheStepsOfAServerThatNeverAnswers) {
    ProfileInt("Settings", "Check for update", 0);
    ASSERT_TRUE(m_standin->AddFault("iproc:stall"));
    ASSERT_TRUE(m_standin->AddFault("status:stall"));
    int cancels = 0;
    m_splash.waiting = [&](const std::string&) {
        // Cancel once the stand-in has the request that hangs.
        if (m_standin->Calls().empty()) return true;
        ++cancels;
        return false;
    };
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    m_standin->ClearLog();
    EXPECT_TRUE(RunStartup());
    EXPECT_EQ(m_end, StartupEnd::Complete);
    EXPECT_EQ(m_frames, 1);
    EXPECT_EQ(cancels, 1);
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    const std::string& text = m_prompt.texts[0];
    EXPECT_EQ(text.rfind(kTextStartupStepsFailed, 0), 0u) << text;
    for (const char* step : {"Get Holidays", "Load Configuration Settings"})
        EXPECT_NE(text.find(std::string("\n") + step + ": " + m_standin->Host() + " did not answer; skipped after Cancel"),
                  std::string::npos)
            << step << "\n" << text;
    int sentAfterLogon = 0;
    bool loggedOn = false;
    for (const auto& r : m_standin->Requests()) {
        if (r.logon == "accepted") loggedOn = true;
        else if (loggedOn) ++sentAfterLogon;
    }
    EXPECT_EQ(sentAfterLogon, 1);
    m_standin->ClearFaults();
}

// A settings file over the size any settings file may have is refused with
// a message naming it; the per-user store does not silently take its place.
TEST_F(StartupPeer, ASettingsFileOverTheCapIsRefusedByName) {
    const std::string ini = m_dir / "start/KESTRO32.INI";
    {
        std::FILE* f = std::fopen(ini.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("[Settings]\r\nUse Ini File=1\r\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(::truncate(ini.c_str(), (64LL << 20) + 1), 0);
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    EXPECT_FALSE(RunStartup());
    EXPECT_EQ(m_end, StartupEnd::SettingsRefused);
    EXPECT_TRUE(m_dialog.seen.empty());
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_NE(m_prompt.texts[0].find(ini), std::string::npos) << m_prompt.texts[0];
    EXPECT_NE(m_prompt.texts[0].find("larger than"), std::string::npos) << m_prompt.texts[0];
    ::unlink(ini.c_str());
}

// Command-line credentials go into the server's code page as typed ones do;
// a character it cannot hold is refused instead of being sent as '?'.
TEST_F(StartupPeer, CommandLineCredentialsAreConvertedOrRefused) {
    m_dialog.steps = {Dlg::Cancel()};
    EXPECT_FALSE(RunStartup("/USER=j\xc3\xbcrgen /PASSWORD=\xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c"));
    ASSERT_EQ(m_dialog.seen.size(), 1u);
    EXPECT_EQ(m_dialog.seen[0].email, "j\xfcrgen");
    EXPECT_TRUE(m_dialog.seen[0].password.empty());
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_NE(m_prompt.texts[0].find("password holds a character (U+043F)"), std::string::npos) << m_prompt.texts[0];
    EXPECT_EQ(LogonCharsetProblem("j\xc3\xbcrgen \xe2\x82\xac", "user name"), "");
    EXPECT_NE(LogonCharsetProblem("a\xe2\x80\x8b", "user name").find("user name holds a character (U+200B)"),
              std::string::npos);
}

TEST_F(StartupPeer, ServerDefaultKeepsTheHostsAndLoopbackIsNeverStored) {
    m_dialog.steps = {Dlg::Answer("demo", "wrong", "127.0.0.1"), Dlg::Cancel()};
    EXPECT_FALSE(RunStartup("/SERVER=default"));
    ASSERT_GE(m_dialog.seen.size(), 1u);
    EXPECT_EQ(m_dialog.seen[0].server, "default");
    EXPECT_EQ(theApp.m_server.m_dataHost, "127.0.0.1"); // the typed text was used
    EXPECT_EQ(ProfileText("Settings", "HTTP Server"), m_standin->Host());

    // "default" on the command line and in the dialog: the stored host stays.
    ResetApp();
    m_dialog = ScriptedLogonDialog();
    m_dialog.steps = {Dlg::Answer("demo", "demo", "default")};
    EXPECT_TRUE(RunStartup("/SERVER=default"));
    EXPECT_EQ(theApp.m_server.m_dataHost, m_standin->Host());
    EXPECT_EQ(theApp.m_server.m_logonHost, m_standin->Host());
}

TEST_F(StartupPeer, ProfileEntryOnceMeansNoCredentialsAreStored) {
    // A server profile pointing at the stand-in, chosen first with a wrong
    // password; the typed server then logs on.
    const std::string port = std::to_string(m_standin->Port());
    pvtest::WriteFile(m_dir / "program/palvenor.cfg",
                      "[Local]\nip_address=127.0.0.1\nport=" + port + "\neod=yes\napi=\n"
                      "[Web]\nip_address=web.kestro.invalid\nport=80\n[Secure]\nip_address=secure.kestro.invalid\nport=443\n");
    m_dialog.steps = {Dlg::Answer("demo", "wrong", "", 4), Dlg::Answer("demo", "demo", m_standin->Host(), -1, 1)};
    ASSERT_TRUE(RunStartup());
    ASSERT_EQ(m_dialog.seen.size(), 2u);
    ASSERT_EQ(m_dialog.seen[0].profiles.size(), 3u);
    EXPECT_EQ(ServerProfileHost(m_dialog.seen[0].profiles[1]), "web.kestro.invalid");
    EXPECT_EQ(ServerProfileHost(m_dialog.seen[0].profiles[2]), "secure.kestro.invalid:443");
    EXPECT_EQ(g_config.m_endOfDayMode, 1);
    EXPECT_EQ(theApp.m_realTime, 0); // end-of-day mode keeps live quotes off
    EXPECT_EQ(ProfileText("Settings", "Logon Name"), "<none>");
    EXPECT_EQ(ProfileNumber("Settings", "Save Password"), -999);
    EXPECT_TRUE(LoadSavedPassword().empty());
}

TEST_F(StartupPeer, BookmarksAndQuickButtonsAreRead) {
    Profile("Quick Button 3", "Title", "Movers");
    ProfileInt("Quick Button 3", "List Code", 17);
    ProfileInt("Quick Button 3", "Report Count", 2);
    Profile("Quick Button 3", "Report 1", "first.isr");
    Profile("Quick Button 3", "Report 2", "second.isr");
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    const QUICK_BUTTON& b = theApp.m_quickButtons[2];
    EXPECT_EQ(b.title, "Movers");
    EXPECT_EQ(b.listCode, 17);
    EXPECT_EQ(b.reportNames, (std::vector<std::string>{"first.isr", "second.isr"}));
    EXPECT_TRUE(theApp.m_quickButtons[0].title.empty());
    // Only the bookmark marked "on_browse" = y becomes a web link.
    EXPECT_EQ(g_config.m_webLinks, (std::vector<std::string>{"http://127.0.0.1/profile?symbol="}));
    EXPECT_EQ(g_config.m_webLinkDelimiters, (std::vector<std::string>{""}));
    EXPECT_EQ(g_config.m_webLinkText, "http://127.0.0.1/profile?symbol=");
    EXPECT_NE(g_config.m_marketListFile.find("sp500.lst"), std::string::npos);
}

// A relative-strength symbol of 100,000 characters in the settings file
// (KESTRO32.INI, whose reads keep 511 characters of it): start-up's "Load RS
// Data" asks the server for the default one, and no call carries the stored
// text or a piece of it.
TEST_F(StartupPeer, AnRsSymbolThatFailsTheRuleLoadsTheDefault) {
    const std::string ini = m_dir / "start/KESTRO32.INI";
    pvtest::WriteFile(ini, "[Settings]\r\nUse Ini File=1\r\nHTTP Server=" + m_standin->Host() +
                               "\r\nRS Symbol=" + std::string(100000, 'K') +
                               "\r\n[Paths]\r\nUser Download=" + (m_dir / "userfiles/") + "\r\n");
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    ::unlink(ini.c_str());
    EXPECT_EQ(g_config.GetRSSymbol(), "I:SPX");
    bool asked = false;
    for (const auto& r : m_standin->Calls()) {
        EXPECT_EQ(r.call.find("KKKK"), std::string::npos) << r.call.substr(0, 80);
        asked |= r.call.find("'I:SPX'") != std::string::npos;
    }
    EXPECT_TRUE(asked);
}

// A DDE link left connected is tried again at the end of start-up; this
// system has no DDE, so it stays off, without a message.
TEST_F(StartupPeer, TheDdeLinkLeftConnectedIsTriedAgainAndStaysOffQuietly) {
    DisconnectDdeQuotes();
    ProfileInt("DDE Settings", "Connected", 1);
    Profile("DDE Settings", "Formula", "QLINK|QUOTE!SYM");
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    EXPECT_TRUE(DdeClient().HasInstance());  // tried
    EXPECT_EQ(DdeClient().Profile().m_formula, "QLINK|QUOTE!SYM");
    EXPECT_FALSE(DdeClient().IsConnected());
    EXPECT_EQ(theApp.m_ddeQuotesOn, 0);
    EXPECT_EQ(theApp.m_ddeChartQuoteActive, 0);
    EXPECT_TRUE(m_prompt.texts.empty());
    DisconnectDdeQuotes();
}

TEST_F(StartupPeer, MainFrameThatCannotBeMadeEndsStartUp) {
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    StartupHooks hooks = Hooks();
    hooks.createMainFrame = [] { return false; };
    CStartup startup(CommandLine::Scan(""), hooks);
    EXPECT_FALSE(startup.Run());
    EXPECT_EQ(startup.m_end, StartupEnd::NoMainFrame);
    EXPECT_EQ(m_splash.closed, 1);
}

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

TEST_F(StartupPeer, DefaultChartMacroLoadsFromTheDocumentsFolderOrFallsBack) {
    // A macro named in the settings that is gone: the built-in one, and the
    // setting is emptied.
    Profile("Settings", "Chart Macro", m_dir / "gone.chm");
    m_dialog.steps = {ScriptedLogonDialog::Answer("demo", "demo")};
    std::string comboTitle = "<none>";
    StartupHooks hooks = Hooks();
    hooks.setMacroComboFile = [&](const std::string& title) { comboTitle = title; };
    ASSERT_TRUE(CStartup(CommandLine::Scan(""), hooks).Run());
    EXPECT_EQ(comboTitle, "<none>");
    EXPECT_EQ(ProfileText("Settings", "Chart Macro"), "");

    // default.chm in the documents folder is loaded and named in the combo.
    ASSERT_TRUE(g_chartMacro.SaveFile(m_dir / "userfiles/default.chm"));
    ResetApp();
    m_dialog = ScriptedLogonDialog();
    m_dialog.steps = {ScriptedLogonDialog::Answer("demo", "demo")};
    ASSERT_TRUE(CStartup(CommandLine::Scan(""), hooks).Run());
    EXPECT_EQ(comboTitle, "default");
}

} // namespace
// A prompt that answers Yes to every question and records the texts.
class YesPrompt : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string&, unsigned type) override {
        texts.push_back(text);
        return (type & pv::kMbButtonMask) == pv::MB_YESNO ? pv::IDYES : pv::IDOK;
    }
    std::vector<std::string> texts;
};

TEST_F(StartupPeer, SessionTakesItsPromptAndSettingsFromStartUp) {
    pv::test::StandinServer backup;
    ASSERT_TRUE(backup.Start()) << backup.Error();
    Profile("Settings", "HTTP Backup", backup.Host());
    Profile("Settings", "Allowed Hosts", "10.0.0.5, *.partner.example");
    Profile("Snapshot", "Sub Folder", "charts");
    Profile("Snapshot", "Server Address", "http://" + m_standin->Host());
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    CKestroServer& server = theApp.m_server;
    EXPECT_EQ(server.m_allowedHosts.size(), 2u);

    // A publish reads the [Snapshot] settings as they are then; the image
    // host's logon posts its form.
    const std::string image = m_dir / "chart.png";
    pvtest::WriteFile(image, "png bytes");
    m_standin->ClearLog();
    std::string url;
    ASSERT_EQ(server.PublishFile(image, "chart.png", &url), 0);
    EXPECT_NE(url.find("/000042/charts/chart.png"), std::string::npos) << url;
    g_config.m_snapSubFolder = "other";
    ASSERT_EQ(server.PublishFile(image, "chart.png", &url), 0);
    EXPECT_NE(url.find("/000042/other/chart.png"), std::string::npos) << url;
    int posts = 0;
    for (const auto& r : m_standin->Requests()) {
        if (r.path.rfind("/login", 0) != 0) continue;
        EXPECT_EQ(r.method, "POST") << r.path;
        EXPECT_EQ(r.path.find("pwd="), std::string::npos) << r.path;
        ++posts;
    }
    EXPECT_EQ(posts, 1);

    // Four data requests fail with failing re-logons: the program's prompt
    // asks the backup question; Yes moves the session to the backup host,
    // says so and puts the status text in the frame's message pane.
    YesPrompt yes;
    pv::Prompt* previous = pv::SetPrompt(&yes);
    std::vector<std::string> status;
    theApp.m_serverPrompt.m_setStatusText = [&](const std::string& text) { status.push_back(text); };
    ASSERT_TRUE(m_standin->AddFault("iproc:status=500"));
    ASSERT_TRUE(m_standin->AddFault("login:status=500"));
    for (int i = 0; i < 4; ++i) {
        std::string call = "get_dates(5,NULL)";
        std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
        EXPECT_EQ(rs != nullptr, i == 3) << i;
    }
    theApp.m_serverPrompt.m_setStatusText = nullptr;
    pv::SetPrompt(previous);
    ASSERT_EQ(yes.texts.size(), 2u);
    EXPECT_EQ(yes.texts[0], kTextServerUnavailable);
    EXPECT_EQ(yes.texts[1], kTextConnectedToBackup);
    EXPECT_EQ(status, std::vector<std::string>{kTextBackupStatus});
    EXPECT_EQ(server.m_onBackup, 1);
    bool askedBackup = false;
    for (const auto& r : backup.Calls()) askedBackup |= r.call == "wp_get_dates(5,NULL)";
    EXPECT_TRUE(askedBackup);
    m_standin->ClearFaults();
}

TEST_F(StartupPeer, DataFolderWithIndexFilesIsOpenedAsTheLocalDatabase) {
    // A data folder without index files: every local lookup finds nothing.
    ::mkdir((m_dir / "local").c_str(), 0700);
    Profile("Paths", "Data", m_dir / "local/");
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    ASSERT_NE(g_pLocalData, nullptr);
    EXPECT_EQ(g_pLocalData->FindSymbol("XYZ"), -1);

    // With the index files (two securities, the first layout), the start-up
    // opens it right after making the local data object.
    std::string sym("\0\0", 2), nme("\0\0", 2);
    sym += "ABC  XYZ  " + std::string(4, '\0');
    nme += std::string("Alpha") + std::string(20, ' ') + "Zed" + std::string(22, ' ') + std::string(4, '\0');
    pvtest::WriteFile(m_dir / "local/kestro.sym", sym);
    pvtest::WriteFile(m_dir / "local/kestro.nme", nme);
    ResetApp();
    m_dialog = ScriptedLogonDialog();
    m_dialog.steps = {Dlg::Answer("demo", "demo")};
    ASSERT_TRUE(RunStartup());
    ASSERT_NE(g_pLocalData, nullptr);
    EXPECT_EQ(g_pLocalData->FindSymbol("XYZ"), 1);
    EXPECT_EQ(g_pLocalData->CKestroData::GetCompanyName("abc"), "Alpha");
}

} // namespace startup_test
