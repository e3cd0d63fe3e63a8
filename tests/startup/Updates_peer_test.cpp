// Program and user-file updates against the stand-in's file lists: what is
// received, where, and when the updater starts.
#include "tests/startup/support/StartupFixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>

#include <algorithm>

#include <chrono>
#include <ctime>
#include <tuple>

#include "platform/base/EventLoop.h"
#include "platform/base/Messages.h"
#include <thread>

namespace startup_test {
namespace {

using Dlg = ScriptedLogonDialog;

// Answers the update question without a window and counts how often it is put. `choice` is the
// check setting itself, so a test can change it together with the answer.
class Question : public IUpdateQuestion {
public:
    int Ask(int* choice) override {
        ++asked;
        // A negative newChoice leaves the caller's value alone, which keeps 0 usable as a real
        // choice.
        if (newChoice >= 0) *choice = newChoice;
        return answer;
    }
    int answer = pv::IDOK;
    int newChoice = -1;
    int asked = 0;
};

// Presses Cancel while the file whose server path ends in `cancelDuring` is
// being received.
class Progress : public IUpdateProgress {
public:
    explicit Progress(std::string cancelDuring) : m_cancelDuring(std::move(cancelDuring)) {}
    bool CheckCancelButton() override {
        // The length is compared first because the subtraction below would wrap for a text shorter
        // than the suffix. An empty m_cancelDuring has to be ruled out as well: as a suffix it
        // would match each text and cancel at once.
        return !m_cancelDuring.empty() && m_text.size() >= m_cancelDuring.size() &&
               m_text.compare(m_text.size() - m_cancelDuring.size(), std::string::npos, m_cancelDuring) == 0;
    }
    void SetPos(int position) override { last = position; }
    void SetText(const std::string& text) override { m_text = text; }
    int last = -1;

private:
    std::string m_cancelDuring;
    std::string m_text;
};

// ASSERT macros need a function returning void. A failure returns from this helper only; the
// caller goes on unless it checks HasFatalFailure.
void MakeDirs(const std::string& path) { ASSERT_TRUE(pv::MakeDirs(path)); }

// Puts the file's times far in the past, so that a server file written during the test is newer
// beyond doubt.
void SetOld(const std::string& path) {
    struct utimbuf times {946684800, 946684800}; // 2000-01-01
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
}

std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    // A folder that cannot be opened gives an empty list, the same as a folder without files.
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_type != DT_DIR) names.push_back(e->d_name); // files only
        ::closedir(d);
    }
    // readdir promises no order; sorting lets tests compare the whole list exactly.
    std::sort(names.begin(), names.end());
    return names;
}

class UpdatesPeer : public StartupPeer {
public:
    void SetUp() override {
        StartupPeer::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so without this check
        // the steps below would run without a server.
        if (HasFatalFailure()) return;
        // An installed program and its updater, and a newer program on the server.
        m_program = m_dir / "program/";
        pvtest::WriteFile(m_program + "palvenor", "old program");
        ::chmod((m_program + "palvenor").c_str(), 0755);
        // Must follow the write, which sets the modification time to now.
        SetOld(m_program + "palvenor");
        // The updater here is a script that appends its arguments as one line to updater-runs, so
        // the file shows both how often it was started and with what.
        pvtest::WriteFile(m_program + "renew.sh",
                          "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + (m_dir / "updater-runs") + "'\n");
        ::chmod((m_program + "renew.sh").c_str(), 0755);
        MakeDirs(m_dir / "files/bin/palvenor");
        MakeDirs(m_dir / "files/bin/elsewhere");
        pvtest::WriteFile(m_dir / "files/bin/palvenor/palvenor", std::string(200000, 'N'));
        pvtest::WriteFile(m_dir / "files/bin/palvenor/zz-notes.txt", "release notes");
        // A neighbouring folder with a file that must not arrive; the exact listing in the first
        // test would show it.
        pvtest::WriteFile(m_dir / "files/bin/elsewhere/other.dll", "not ours");

        // The services hold a plain pointer to a fixture member. ResetApp in TearDown replaces
        // them before the member is gone.
        m_services.question = &m_question;
        // m_cancelDuring is read when the window is made, not here, so a test may still set it
        // after SetUp.
        m_services.makeProgress = [this]() -> std::unique_ptr<IUpdateProgress> {
            ++m_progressWindows;
            return std::make_unique<Progress>(m_cancelDuring);
        };
        // With 0 the start-up puts the question; tests set 1 for the weekly rule and 2 to start
        // without a question.
        ProfileInt("Settings", "Check for update", 0);
        Profile("Settings", "Updater Command", "renew.sh");
        m_dialog.steps = {Dlg::Answer("demo", "demo")};
    }

    bool Start() {
        // ResetApp empties the update services, so they are handed over again before each run,
        // with whatever the test has changed in m_services by then.
        SetUpdateServices(m_services);
        return RunStartup();
    }

    // Polls every 20 ms until the updater's file exists: 5000 allows 250 rounds, 300 allows 15.
    // The further 50 ms give a late write or a second start time to show. An empty result means
    // that no updater wrote anything.
    std::string UpdaterRuns(int waitMs) {
        for (int i = 0; i < waitMs / 20 && !pvtest::Exists(m_dir / "updater-runs"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return pvtest::Exists(m_dir / "updater-runs") ? pvtest::ReadFile(m_dir / "updater-runs") : "";
    }

    int FileGets() {
        int n = 0;
        // `find(...) == 0` means "starts with", so list requests such as /status?query=... are not
        // counted.
        for (const auto& r : m_standin->Requests())
            if (r.method == "GET" && r.path.find("/bin/palvenor/") == 0) ++n;
        return n;
    }

    std::string m_program;
    Question m_question;
    UpdateServices m_services;
    std::string m_cancelDuring;
    int m_progressWindows = 0;
};

TEST_F(UpdatesPeer, CompleteUpdateStartsTheUpdaterOnceWithTheReceivedFiles) {
    // The start-up reports false because it ends in favour of the updater: no main frame is made
    // and the splash is closed once.
    EXPECT_FALSE(Start());
    EXPECT_EQ(m_end, StartupEnd::UpdateInstalling);
    EXPECT_EQ(m_frames, 0);
    EXPECT_EQ(m_splash.closed, 1);
    EXPECT_EQ(m_question.asked, 1);
    EXPECT_EQ(m_progressWindows, 1);
    EXPECT_TRUE(m_prompt.texts.empty());
    // The exact match also proves a single start, since a second would have added a line. The copy
    // has the program's name with its last character replaced: palvenor becomes palveno~.
    EXPECT_EQ(UpdaterRuns(5000), m_program + " " + m_program + "palveno~\n");
    // The running program stays; its new copy waits beside it; a new file is in place.
    EXPECT_EQ(pvtest::ReadFile(m_program + "palvenor"), "old program");
    EXPECT_EQ(pvtest::ReadFile(m_program + "palveno~"), std::string(200000, 'N'));
    EXPECT_EQ(pvtest::ReadFile(m_program + "zz-notes.txt"), "release notes");
    EXPECT_EQ(Listing(m_program), (std::vector<std::string>{"palvenor", "palveno~", "renew.sh", "zz-notes.txt"}));
}

TEST_F(UpdatesPeer, CancelledTruncatedOrUnverifiedUpdatesStartNothingAndLeaveNoCopies) {
    struct Case {
        const char* what;
        std::function<void(UpdatesPeer*)> arrange;
    };
    const Case cases[] = {
        {"cancelled during a file", [](UpdatesPeer* t) { t->m_cancelDuring = "zz-notes.txt"; }},
        {"cut short", [](UpdatesPeer* t) { ASSERT_TRUE(t->m_standin->AddFault("download:truncate:count=1")); }},
        {"wrong digest",
         [](UpdatesPeer* t) {
             pvtest::WriteFile(t->m_dir / "files/bin/palvenor/palvenor.sha256", std::string(64, '0'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ResetApp restores only the application's globals; the fixture's recorders are renewed
        // one by one below. The prompt is assigned in place, so the pointer given to SetPrompt
        // stays valid.
        ResetApp();
        m_prompt = pv::test::OkAnswers();
        m_splash = RecordingSplash();
        // A new dialog also puts `calls` back to 0; otherwise the second case would be past the
        // script and cancel the logon.
        m_dialog = ScriptedLogonDialog();
        m_dialog.steps = {Dlg::Answer("demo", "demo")};
        // Undoes what an earlier case arranged, here the cancel text and next the digest file, so
        // that each case fails for its own reason only.
        m_cancelDuring.clear();
        ::unlink((m_dir / "files/bin/palvenor/palvenor.sha256").c_str());
        c.arrange(this);
        // A failed update does not stop the start-up, which goes on to its normal end with one
        // message.
        EXPECT_TRUE(Start());
        EXPECT_EQ(m_end, StartupEnd::Complete);
        EXPECT_EQ(UpdaterRuns(300), "");
        EXPECT_EQ(pvtest::ReadFile(m_program + "palvenor"), "old program");
        EXPECT_FALSE(pvtest::Exists(m_program + "palveno~"));
        for (const std::string& name : Listing(m_program))
            EXPECT_EQ(name.find(".part~"), std::string::npos) << name;
        // Stops the test when there is no text, since the next line reads element 0.
        ASSERT_EQ(m_prompt.texts.size(), 1u);
        EXPECT_EQ(m_prompt.texts[0], kTextUpdateIncomplete);
    }
}

TEST_F(UpdatesPeer, AnswerNoStoresTheChoiceAndReceivesNothing) {
    m_question.answer = pv::IDCANCEL;
    // The changed setting is stored although the update itself is declined.
    m_question.newChoice = 1;
    EXPECT_TRUE(Start());
    EXPECT_EQ(m_question.asked, 1);
    EXPECT_EQ(m_progressWindows, 0);
    EXPECT_EQ(FileGets(), 0);
    EXPECT_EQ(ProfileNumber("Settings", "Check for update"), 1);
    EXPECT_EQ(m_splash.repaints, 1);
    // The check is remembered, so the weekly rule waits from today.
    EXPECT_NE(ProfileText("Settings", "Last file check date"), "<none>");
}

TEST_F(UpdatesPeer, WithoutAnUpdaterNewerFilesAreOnlyReported) {
    Profile("Settings", "Updater Command", "");
    EXPECT_TRUE(Start());
    // With an empty command there is neither a question nor a download, only one message naming
    // the newer files, one on each line.
    EXPECT_EQ(m_question.asked, 0);
    EXPECT_EQ(FileGets(), 0);
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0], std::string(kTextUpdatesNotInstalled) + "\npalvenor\nzz-notes.txt");
}

TEST_F(UpdatesPeer, MissingUpdaterIsReportedAndItsCopiesStay) {
    Profile("Settings", "Updater Command", "gone.sh");
    EXPECT_TRUE(Start());
    ASSERT_EQ(m_prompt.texts.size(), 1u);
    EXPECT_EQ(m_prompt.texts[0], kTextUnableToFind + m_program + "gone.sh");
    // Unlike an empty command, a command whose file is missing shows only after the files were
    // received, so the new copy is already there.
    EXPECT_TRUE(pvtest::Exists(m_program + "palveno~"));
}

TEST_F(UpdatesPeer, UserFilesAreBroughtUpToDateWithoutAQuestion) {
    ProfileInt("Settings", "Check for update", 2);
    MakeDirs(m_dir / "files/000042/sub");
    pvtest::WriteFile(m_dir / "files/000042/notes.txt", "my notes");
    // Neither this file nor the local old.txt has a counterpart on the other side after the
    // update: subfolders are not fetched, and local files unknown to the server are not removed.
    pvtest::WriteFile(m_dir / "files/000042/sub/deeper.txt", "not listed");
    pvtest::WriteFile(m_dir / "userfiles/old.txt", "kept");
    EXPECT_TRUE(Start());
    EXPECT_EQ(m_question.asked, 0);
    EXPECT_EQ(pvtest::ReadFile(m_dir / "userfiles/notes.txt"), "my notes");
    EXPECT_EQ(Listing(m_dir / "userfiles"), (std::vector<std::string>{"notes.txt", "old.txt"}));

    // Nothing newer: nothing is fetched again. A newer file on the server is,
    // also through the list form without sessions.
    m_standin->ClearLog();
    theApp.UpdateUserFiles();
    for (const auto& r : m_standin->Requests()) EXPECT_NE(r.path, "/000042/notes.txt");
    pvtest::WriteFile(m_dir / "files/000042/notes.txt", "newer notes");
    // The local copy was received moments ago; back-dating it makes the server's file clearly the
    // newer one.
    SetOld(m_dir / "userfiles/notes.txt");
    theApp.m_server.m_useSessions = 0;
    theApp.UpdateUserFiles();
    // ResetApp does not touch this field, so leaving it at 0 would carry over into later tests.
    theApp.m_server.m_useSessions = 1;
    EXPECT_EQ(pvtest::ReadFile(m_dir / "userfiles/notes.txt"), "newer notes");
    bool listed = false;
    for (const auto& r : m_standin->Requests())
        listed |= r.path == "/status?query=download&dir=000042&subs=N";
    EXPECT_TRUE(listed);
}

} // namespace
} // namespace startup_test

namespace startup_test {
namespace {

TEST_F(UpdatesPeer, WeeklyCheckAsksTheServerFromNineOClockOfTheSeventhDay) {
    ProfileInt("Settings", "Check for update", 1);
    Profile("Settings", "Last file check date", "20070301");
    m_question.answer = pv::IDCANCEL;
    // 1 March plus seven days is 8 March. One second before nine the list must not be requested;
    // at nine exactly it must.
    for (const auto& [hour, minute, second, asked] :
         {std::tuple{8, 59, 59, false}, std::tuple{9, 0, 0, true}}) {
        SCOPED_TRACE(hour);
        ResetApp();
        // Written anew for each pass, so that neither depends on a date stored by the other.
        Profile("Settings", "Last file check date", "20070301");
        m_dialog = ScriptedLogonDialog();
        m_dialog.steps = {ScriptedLogonDialog::Answer("demo", "demo")};
        m_standin->ClearLog();
        std::tm t {};
        // tm counts years from 1900 and months from 0, so 107 and 2 mean March 2007.
        t.tm_year = 107;
        t.tm_mon = 2;
        t.tm_mday = 8;
        t.tm_hour = hour;
        t.tm_min = minute;
        t.tm_sec = second;
        // Lets mktime find out whether summer time applies, so that the hour set above is the
        // local hour.
        t.tm_isdst = -1;
        const std::time_t now = std::mktime(&t);
        // Start is not used here because its hooks carry no clock.
        SetUpdateServices(m_services);
        StartupHooks hooks = Hooks();
        hooks.clock = [now] { return now; };
        ASSERT_TRUE(CStartup(CommandLine::Scan(""), hooks).Run());
        bool listed = false;
        for (const auto& r : m_standin->Requests()) listed |= r.path.find("query=files&dir=bin") != std::string::npos;
        EXPECT_EQ(listed, asked);
    }
}

TEST_F(UpdatesPeer, MenuCommandClosesTheMainWindowAfterStartingTheUpdaterOrSaysNothingIsNew) {
    // Keeps the start-up from updating by itself, so the newer files are still there for the menu
    // command.
    ProfileInt("Settings", "Check for update", 2);
    ASSERT_TRUE(Start());
    // Declared before the window so that it is destroyed after it.
    pv::FakeEventLoop loop;
    struct Window : pv::MessageTarget {
        using MessageTarget::MessageTarget;
        // Called here, while this class's WndProc and `messages` still exist; in the base
        // destructor a virtual call would no longer reach them.
        ~Window() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM) override {
            messages.push_back(message);
            return 0;
        }
        std::vector<pv::UINT> messages;
    } window(&loop);
    theApp.m_pMainWnd = window.GetSafeHwnd();
    EXPECT_EQ(RunUpdateCommand(), 1);
    // Lets a posted message reach WndProc before the list is checked.
    loop.RunPending();
    EXPECT_EQ(window.messages, (std::vector<pv::UINT>{pv::WM_CLOSE}));
    EXPECT_FALSE(UpdaterRuns(5000).empty());

    // Everything is current now (the copy waits for the updater): nothing new.
    ::unlink((m_dir / "files/bin/palvenor/palvenor").c_str());
    m_prompt = pv::test::OkAnswers();
    // The first command already received zz-notes.txt, and the program is gone from the server, so
    // no newer file is left to offer.
    EXPECT_EQ(RunUpdateCommand(), 0);
    EXPECT_EQ(m_prompt.texts, (std::vector<std::string>{kTextNoNewFiles}));
    // The window is a local object; the application must not keep its handle past this test.
    theApp.m_pMainWnd = nullptr;
}

} // namespace
} // namespace startup_test
