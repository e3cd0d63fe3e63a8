/*
 * Runs CStartup inside a test, with its windows replaced by recorders. SetUp first redirects the
 * environment and the working folder, then resets the application, starts the server and writes
 * the settings that lead to it; a derived SetUp builds on that. A test fills the dialog's steps,
 * calls RunStartup and reads the outcome from m_end, the frame count, the splash and the prompt.
 * The application's globals outlive a test, so ResetApp runs before and after each one.
 */
#pragma once
// A start-up against the stand-in, headless: a temporary home (settings,
// saved password, user download folder), a program folder of its own,
// recording splash and prompt, and a scripted logon dialog.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/SavedPassword.h"
#include "shell/Startup.h"
#include "shell/Updates.h"
#include "data/KestroData.h"
#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/PromptAnswers.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace startup_test {

class RecordingSplash : public IStartupSplash {
public:
    void ShowCentred(int, int, int, int) override { shown = true; }
    void SetStatusText(const std::string& text) override { texts.push_back(text); }
    void Repaint() override { ++repaints; }
    void Close() override { ++closed; }
    bool Waiting() override {
        ++waits;
        // Before the first status text the function gets an empty string, since back() on an empty
        // vector is undefined.
        return !waiting || waiting(texts.empty() ? std::string() : texts.back());
    }
    // Answers Waiting with the current status text (null: keep waiting).
    std::function<bool(const std::string& status)> waiting;
    int waits = 0;
    bool shown = false;
    int repaints = 0;
    int closed = 0;
    std::vector<std::string> texts;
};

// Each DoModal runs the next step of the script on the fields (after
// recording what the dialog was shown); past the script it cancels.
class ScriptedLogonDialog : public IStartupLogonDialog {
public:
    using Step = std::function<int(STARTUP_LOGON*)>;
    int DoModal(STARTUP_LOGON* fields) override {
        // Copied before the step changes the fields, so `seen` holds what the start-up offered,
        // also for calls past the script.
        seen.push_back(*fields);
        // With one step and two dialogs, `seen` has two entries, `calls` stays at 1 and the second
        // dialog is cancelled.
        if (calls >= steps.size()) return pv::IDCANCEL;
        return steps[calls++](fields);
    }
    // Logs on with these texts (server empty: the hosts stay).
    static Step Answer(std::string email, std::string password, std::string server = "", int selection = -1,
                       int savePassword = -1) {
        // Captures by value, because the step runs long after Answer's parameters are gone.
        return [=](STARTUP_LOGON* f) {
            f->email = email;
            f->password = password;
            f->server = server;
            f->selection = selection;
            // A negative value keeps the state the start-up offered. The selection differs: it is
            // overwritten even with the default -1.
            if (savePassword >= 0) f->savePassword = savePassword;
            return pv::IDOK;
        };
    }
    static Step Keep() { return [](STARTUP_LOGON*) { return pv::IDOK; }; }
    static Step Cancel() { return [](STARTUP_LOGON*) { return pv::IDCANCEL; }; }
    std::vector<Step> steps;
    std::vector<STARTUP_LOGON> seen;
    size_t calls = 0;
};

// Puts the application object back as a fresh process has it.
inline void ResetApp() {
    CKESTROApp& app = theApp;
    CKestroServer& s = app.m_server;
    // Logs off before the session hosts and ids are cleared below, while the session's data is
    // still complete.
    s.Logoff();
    s.m_loggedOn = 0;
    s.m_loggingOff = 0;
    s.m_connected = 1;
    s.m_onBackup = 0;
    s.m_disabled = 0;
    s.m_sessionHosts.clear();
    s.m_sessionIds.clear();
    s.m_user.clear();
    s.m_password.clear();
    s.m_pathPrefix.clear();
    for (std::string* host : {&s.m_logonHost, &s.m_dataHost, &s.m_headlineHost, &s.m_intervalHost, &s.m_newsHost,
                              &s.m_host13, &s.m_host22, &s.m_edgarHost, &s.m_snapshotHost})
        host->clear();
    app.m_tradeDates.clear();
    app.m_quickButtons = {};
    app.m_pSplash = nullptr;
    app.m_realTime = 0;
    app.m_newsStoryPlacement = NEWS_PLACEMENT();
    g_config.m_webLinks.clear();
    g_config.m_webLinkDelimiters.clear();
    g_config.m_webLinkText.clear();
    g_config.m_endOfDayMode = 0;
    g_chartMacro.ResetContents();
    // Deleting null does nothing, so this also works when no data was made. The pointer is cleared
    // because the next ResetApp would otherwise delete it again.
    delete g_pLocalData;
    g_pLocalData = nullptr;
    // Drops pointers and functions that refer to a fixture, so a test that wants update services
    // sets them after this call.
    SetUpdateServices(UpdateServices());
}

class StartupPeer : public ::testing::Test {
public:
    void SetUp() override {
        for (const char* sub : {"config", "data", "home", "start", "program", "files", "userfiles"})
            ::mkdir((m_dir / sub).c_str(), 0700);
        m_env.push_back(std::make_unique<pvtest::EnvVar>("XDG_CONFIG_HOME", (m_dir / "config").c_str()));
        m_env.push_back(std::make_unique<pvtest::EnvVar>("XDG_DATA_HOME", (m_dir / "data").c_str()));
        m_env.push_back(std::make_unique<pvtest::EnvVar>("HOME", (m_dir / "home").c_str()));
        char cwd[4096];
        // If the folder cannot be read, TearDown returns to the root instead.
        m_oldCwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
        // Profile picks the settings store from the current folder, so this must come before the
        // first setting is written.
        ASSERT_EQ(::chdir((m_dir / "start").c_str()), 0);
        ResetApp();
        SetSavedPasswordFile(m_dir / "config/password", false);
        m_previousPrompt = pv::SetPrompt(&m_prompt);

        pv::test::StandinServer::Options options;
        options.extraArgs = {"--files-dir", m_dir / "files"};
        // m_standinArgs counts only if it is filled before this SetUp runs, for example in a
        // derived constructor.
        options.extraArgs.insert(options.extraArgs.end(), m_standinArgs.begin(), m_standinArgs.end());
        m_standin = std::make_unique<pv::test::StandinServer>(options);
        ASSERT_TRUE(m_standin->Start()) << m_standin->Error();
        // The settings a user of this stand-in has: its host, a download folder.
        Profile("Settings", "HTTP Server", m_standin->Host());
        Profile("Paths", "User Download", m_dir / "userfiles/");
    }

    void TearDown() override {
        // The server object is still alive here, so the logoff inside can reach it.
        ResetApp();
        // m_prompt goes with the fixture, so the earlier prompt is put back before that.
        pv::SetPrompt(m_previousPrompt);
        if (::chdir(m_oldCwd.c_str()) != 0) ADD_FAILURE() << "cannot return to " << m_oldCwd;
    }

    // Writes a setting into the store the start-up will choose.
    void Profile(const std::string& section, const std::string& key, const std::string& value) {
        // Choosing the store here lets a test write settings before any start-up has run.
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        theApp.m_profile.WriteProfileString(section, key, value.c_str());
    }
    void ProfileInt(const std::string& section, const std::string& key, int value) {
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        theApp.m_profile.WriteProfileInt(section, key, value);
    }
    int ProfileNumber(const std::string& section, const std::string& key) {
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        return theApp.m_profile.GetProfileInt(section, key, -999);
    }
    std::string ProfileText(const std::string& section, const std::string& key) {
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        return theApp.m_profile.GetProfileString(section, key, "<none>");
    }

    // Builds new hooks on each call, so a test can add to its own set, such as a clock, and run
    // CStartup itself.
    StartupHooks Hooks() {
        StartupHooks hooks;
        hooks.programFolder = m_dir / "program/";
        hooks.splash = &m_splash;
        hooks.logonDialog = &m_dialog;
        hooks.createMainFrame = [this] {
            ++m_frames;
            return true;
        };
        // Records whether the splash was still open when the frame appeared. False can also mean
        // that the frame was not shown at all.
        hooks.showMainFrame = [this] { m_frameShownWithSplash = m_splash.closed == 0; };
        return hooks;
    }

    bool RunStartup(const std::string& commandLine = "") {
        CStartup startup(CommandLine::Scan(commandLine), Hooks());
        const bool ok = startup.Run();
        // Copied out because the CStartup object ends with this function.
        m_end = startup.m_end;
        return ok;
    }

    // Declared first and therefore destroyed last, after the server that serves files from this
    // folder.
    pvtest::TempDir m_dir;
    std::vector<std::unique_ptr<pvtest::EnvVar>> m_env;
    std::string m_oldCwd;
    std::vector<std::string> m_standinArgs;
    std::unique_ptr<pv::test::StandinServer> m_standin;
    RecordingSplash m_splash;
    pv::test::OkAnswers m_prompt;
    pv::Prompt* m_previousPrompt = nullptr;
    ScriptedLogonDialog m_dialog;
    // ResetApp leaves this count alone, so several starts in one test add up.
    int m_frames = 0;
    bool m_frameShownWithSplash = false;
    StartupEnd m_end = StartupEnd::Running;
};

} // namespace startup_test
