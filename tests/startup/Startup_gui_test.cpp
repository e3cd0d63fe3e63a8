// The whole program under the test display: started against the stand-in, it
// logs on through its logon dialog, builds the calendar, shows the main
// window with the splash window closed, and saves a picture of the screen.
#include "shell/KestroApp.h"
#include "shell/QuoteHubStart.h"
#include "platform/base/UserRegistry.h"
#include "platform/base/Paths.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/ProgramComplaints.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

int RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& out,
               int timeoutSeconds, std::atomic<pid_t>* started = nullptr) {
    std::vector<std::string> envText = pvtest::EnvironmentWith(env);
    std::vector<char*> envp, argv;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText = args;
    for (auto& a : argText) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    if (started) *started = pid;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -2;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (const std::string& line : pvtest::ProgramComplaints(pvtest::ReadFile(out)))
        ADD_FAILURE() << "the program printed: " << line;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

// The built program, started in dir/start with its settings, runtime and
// home folders under `dir`, unattended, logging on to the stand-in as demo.
int RunDemo(const pvtest::TempDir& dir, const pv::test::StandinServer& standin, const std::vector<std::string>& extra,
            const std::string& out, std::atomic<pid_t>* started = nullptr) {
    std::vector<std::string> args = {std::string(PV_BINARY_DIR) + "/app/palvenor", "--unattended"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (std::string s : {"/USER=demo", "/PASSWORD=demo"}) args.push_back(s);
    args.push_back("/SERVER=" + standin.Host());
    char cwd[4096];
    const std::string oldCwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    if (::chdir((dir / "start").c_str()) != 0) return -1;
    const int code = RunProgram(args,
                                {"XDG_CONFIG_HOME=" + (dir / "config"), "XDG_RUNTIME_DIR=" + (dir / "run"),
                                 "HOME=" + (dir / "home"), "ASAN_OPTIONS=detect_leaks=0"},
                                out, 240, started);
    return ::chdir(oldCwd.c_str()) == 0 ? code : -1;
}

TEST(StartupWindows, WholeStartUpReachesTheMainWindowWithTheSplashClosed) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    const std::string program = std::string(PV_BINARY_DIR) + "/app/palvenor";
    ASSERT_EQ(::access(program.c_str(), X_OK), 0) << program;

    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start"}) ::mkdir((dir / sub).c_str(), 0700);
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();

    const std::string shot = dir / "main-window.png";
    const std::string out = dir / "out.txt";
    const int code = RunDemo(dir, standin, {"--screenshot=" + shot}, out);
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shown;
    // The default chart macro and the RS data load while the frame is still
    // hidden and the splash shows; then the frame shows and the splash goes.
    const size_t withFrame = shown.find("chart macro and RS data loaded with the main window hidden and the splash shown");
    const size_t complete = shown.find("logged on as demo, main window shown, splash closed");
    EXPECT_NE(withFrame, std::string::npos) << shown;
    EXPECT_NE(complete, std::string::npos) << shown;
    EXPECT_LT(withFrame, complete) << shown;
    ASSERT_TRUE(pvtest::Exists(shot));
    EXPECT_GT(pvtest::ReadFile(shot).size(), 1000u);

    // The start-up's requests, in their order.
    std::vector<std::string> calls;
    for (const auto& r : standin.Calls()) calls.push_back(r.call);
    const std::vector<std::string> expected = {"wp_get_dates(13000,NULL)", "wp_view_holidays(NULL)",
                                               "wp_lookup('User Bookmarks')"};
    auto at = calls.begin();
    for (const std::string& call : expected) {
        at = std::find(at, calls.end(), call);
        EXPECT_NE(at, calls.end()) << call;
    }
    ASSERT_FALSE(standin.Logons().empty());
    EXPECT_EQ(standin.Logons().front().logon, "accepted");
    // What start-up loads it asks for once: the bookmarks serve the browse
    // links and both buildings of the status bar's panes, and the reference
    // series loaded at "Load RS Data" serve the refresh when the quote hub
    // announces itself moments later (which still asks for the security's
    // information without a quote, the hub giving it now); the index's
    // record with its quote, which the status bar's index pane loads with
    // the main window, serves "Load RS Data" too.
    std::map<std::string, int> times;
    for (const std::string& call : calls)
        ++times[call];
    for (const char* call :
         {"wp_lookup('User Bookmarks')", "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,4,1300,7)",
          "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,3,520,2)",
          "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,2,240,2)",
          "wp_view_security_info('I:SPX',NULL,0)", "wp_view_security_info('I:SPX',NULL,1)"})
        EXPECT_EQ(times[call], 1) << call;
}

// "--chart=" takes a comma list as the symbol entry does: each symbol passes
// the rule for typed symbols, each valid one opens a chart window of its own,
// and the windows are tiled side by side; the refused one is named and never
// reaches the server. Each chart's series are asked for once.
TEST(StartupWindows, ChartOptionWithACommaListOpensTiledCharts) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start"}) ::mkdir((dir / sub).c_str(), 0700);
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    const std::string shot = dir / "charts.png";
    const std::string out = dir / "out.txt";
    const int code = RunDemo(dir, standin, {"--chart=ZEL,OLBE,B@D", "--screenshot=" + shot}, out);
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shown;
    EXPECT_NE(shown.find("\"B@D\" is not a valid symbol"), std::string::npos) << shown;
    EXPECT_NE(shown.find("palvenor: 2 of 3 charts opened, tiled"), std::string::npos) << shown;
    // Two windows, each with its symbol, side by side without overlap.
    std::vector<std::array<int, 4>> rects;
    std::vector<std::string> titles;
    for (size_t at = shown.find("palvenor: chart window \""); at != std::string::npos;
         at = shown.find("palvenor: chart window \"", at + 1)) {
        const size_t open = at + std::strlen("palvenor: chart window \"");
        const size_t close = shown.find("\" at ", open);
        ASSERT_NE(close, std::string::npos);
        titles.push_back(shown.substr(open, close - open));
        std::array<int, 4> r{};
        ASSERT_EQ(std::sscanf(shown.c_str() + close + 5, "%d,%d %dx%d", &r[0], &r[1], &r[2], &r[3]), 4) << shown;
        rects.push_back(r);
    }
    ASSERT_EQ(rects.size(), 2u) << shown;
    const bool zel = titles[0].find("ZEL") != std::string::npos || titles[1].find("ZEL") != std::string::npos;
    const bool olbe = titles[0].find("OLBE") != std::string::npos || titles[1].find("OLBE") != std::string::npos;
    EXPECT_TRUE(zel && olbe) << titles[0] << " / " << titles[1];
    EXPECT_EQ(rects[0][1], rects[1][1]);  // the same top: side by side
    EXPECT_EQ(rects[0][3], rects[1][3]);
    const int left = std::min(rects[0][0], rects[1][0]), right = std::max(rects[0][0], rects[1][0]);
    EXPECT_LE(left + rects[0][2], right + 1);  // no overlap
    for (const auto& r : standin.Calls()) EXPECT_EQ(r.call.find("B@D"), std::string::npos) << r.call;
    // Each chart asked for each of its security's series once, though the
    // status bar and the quote hub took the security up after it.
    std::map<std::string, int> series;
    for (const auto& r : standin.Calls())
        if (r.call.rfind("wp_view_quotes(", 0) == 0 &&
            (r.call.find("'ZEL'") != std::string::npos || r.call.find("'OLBE'") != std::string::npos))
            ++series[r.call];
    EXPECT_FALSE(series.empty());
    for (const auto& [call, times] : series)
        EXPECT_EQ(times, 1) << call;
}

// "--measure" with "--chart=": every step is printed once, in order, the
// charts opening after start-up ended, and the program ends as File > Exit
// does after they closed. The program paints through Cairo alone: no
// OpenGL driver is ever mapped into it (the toolkit's GL start would hold
// tens of megabytes for nothing).
TEST(StartupWindows, MeasureRunPrintsEveryStepInOrderWithoutAGlDriver) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start"})
        ::mkdir((dir / sub).c_str(), 0700);
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    const std::string out = dir / "out.txt";
    // As a user starts it: the test display's own GDK_GL=disable not passed on.
    pvtest::EnvVar asUsers("GDK_GL", nullptr);
    std::atomic<pid_t> pid{0};
    std::atomic<bool> done{false};
    std::vector<std::string> glMaps;
    std::thread watch([&] {
        while (!done) {
            if (pid > 0) {
                const std::string maps = pvtest::ReadFile("/proc/" + std::to_string(pid.load()) + "/maps");
                for (const char* driver : {"_dri.so", "libGLX_mesa", "libLLVM"})
                    if (maps.find(driver) != std::string::npos) glMaps.push_back(driver);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int code = RunDemo(dir, standin, {"--measure", "--chart=ZEL,OLBE"}, out, &pid);
    done = true;
    watch.join();
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shown;
    size_t at = 0;
    for (const char* step : {"toolkit", "logged-on", "frame-shown", "started", "chart-1", "chart-2",
                             "charts-shown", "charts-closed"}) {
        const std::string line = std::string("palvenor: step ") + step + " at ";
        const size_t found = shown.find(line);
        ASSERT_NE(found, std::string::npos) << step << "\n" << shown;
        EXPECT_GE(found, at) << step << "\n" << shown;
        EXPECT_EQ(shown.find(line, found + 1), std::string::npos) << step << "\n" << shown;
        at = found;
    }
    EXPECT_TRUE(glMaps.empty()) << glMaps.front();
}

// Damaged settings: bar counts and window geometry at the ends of their
// type. Counts are brought into the time-frame dialog's range before they
// size a history, and window geometry into a screen's range, so the program
// still logs on and shows its main window.
TEST(StartupWindows, HostileCountsAndGeometryInTheSettingsStillReachTheMainWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start"}) ::mkdir((dir / sub).c_str(), 0700);
    {
        pvtest::EnvVar config("XDG_CONFIG_HOME", (dir / "config").c_str());
        pvtest::EnvVar home("HOME", (dir / "home").c_str());
        ProfileStore& store = theApp.m_profile;
        store.Choose(dir / "start", pv::UserRegistryPath());
        store.WriteProfileInt("Time Frames", "Daily 2", 2147483647);
        store.WriteProfileInt("Time Frames", "Daily 4", 20000000);
        store.WriteProfileInt("Time Frames", "Weekly 1", -2147483647 - 1);
        store.WriteProfileInt("Time Frames", "Monthly 3", 2147483647);
        for (const char* key : {"Window x", "Window y", "Window width", "Window height"})
            store.WriteProfileInt("Settings", key, 2147483647);
        store.WriteProfileInt("Settings", "Maximized state", 0);
        for (const char* key : {"x", "y", "cx", "cy"}) store.WriteProfileInt("News Story", key, 2147483647);
    }
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    const std::string out = dir / "out.txt";
    const int code = RunDemo(dir, standin, {"--screenshot=" + (dir / "shot.png")}, out);
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shown;
    EXPECT_NE(shown.find("logged on as demo, main window shown, splash closed"), std::string::npos) << shown;
}

// A quote hub whose feed connects only after start-up ended asks the server
// nothing that start-up has just asked: the status bar's web links and the
// relative-strength index's series, built again when the hub announces
// itself, take start-up's answers (nothing changed in between).
TEST(StartupWindows, AHubThatComesAfterStartUpEndedAsksNothingAgain) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start"})
        ::mkdir((dir / sub).c_str(), 0700);
    // The feed reports its server connected two seconds after the hub asks.
    pv::test::FeedSimProcess feed({"--connect-delay", "2"});
    ASSERT_TRUE(feed.Start()) << feed.Error();
    {
        pvtest::EnvVar config("XDG_CONFIG_HOME", (dir / "config").c_str());
        pvtest::EnvVar home("HOME", (dir / "home").c_str());
        ProfileStore& store = theApp.m_profile;
        store.Choose(dir / "start", pv::UserRegistryPath());
        store.WriteProfileInt("Settings", "QS DTN", 1);
        store.WriteProfileString("Settings", "Feed Client Program", "");
        pv::UserRegistry registry(pv::UserRegistryPath());
        for (const char* port : {"admin", "level1", "lookup"}) {
            std::string name = port;
            name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
            ASSERT_TRUE(
                registry.WriteString(kFeedStartupKey, name + "Port", std::to_string(feed.Port(port))));
        }
    }
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    const std::string out = dir / "out.txt";
    // The hub's own question (the index's record without a quote) shows
    // that it announced itself; the program is stopped then, as File > Exit
    // does, once what the announcement asks has been asked.
    const std::string hubCall = "wp_view_security_info('I:SPX',NULL,0)";
    std::atomic<pid_t> pid{0};
    std::atomic<bool> announced{false};
    std::thread stopper([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (std::chrono::steady_clock::now() < deadline) {
            const auto calls = standin.Calls();
            if (std::any_of(calls.begin(), calls.end(), [&](const auto& r) { return r.call == hubCall; })) {
                announced = true;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (pid > 0) ::kill(pid, SIGTERM);
    });
    const int code = RunDemo(dir, standin, {}, out, &pid);
    stopper.join();
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shown;
    ASSERT_TRUE(announced) << shown;
    std::map<std::string, int> times;
    for (const auto& r : standin.Calls())
        ++times[r.call];
    for (const char* call :
         {"wp_lookup('User Bookmarks')", "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,4,1300,7)",
          "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,3,520,2)",
          "wp_view_quotes(fn_security_id('I:SPX',NULL),0,0,0,2,240,2)"})
        EXPECT_EQ(times[call], 1) << call;
}

// SIGTERM and SIGINT end the program as File > Exit does: the main
// window's layout and placement are saved, the session logs out and the
// single-instance socket is removed. One test per signal, so that the two
// runs of the program go side by side.
class StopSignal : public ::testing::TestWithParam<int> {};

TEST_P(StopSignal, EndsTheProgramAsExitDoes) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    {
        const int signal = GetParam();
        pvtest::TempDir dir;
        for (const char* sub : {"config", "run", "home", "start"}) ::mkdir((dir / sub).c_str(), 0700);
        pv::test::StandinServer standin;
        ASSERT_TRUE(standin.Start()) << standin.Error();
        const std::string out = dir / "out.txt";
        const std::string socket = dir / "run/palvenor.sock";
        std::atomic<pid_t> pid{0};
        std::thread stopper([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(220);
            while (pvtest::ReadFile(out).find("main window shown") == std::string::npos &&
                   std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            // The running copy listens once its window shows.
            while (!pvtest::Exists(socket) && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            if (pid > 0) ::kill(pid, signal);
        });
        const int code = RunDemo(dir, standin, {}, out, &pid);
        stopper.join();
        const std::string shown = pvtest::ReadFile(out);
        EXPECT_EQ(code, 0) << shown;
        EXPECT_NE(shown.find("ended by a stop signal"), std::string::npos) << shown;
        EXPECT_FALSE(pvtest::Exists(socket));
        bool loggedOut = false;
        for (const auto& r : standin.Requests()) loggedOut = loggedOut || r.path.rfind("/logout", 0) == 0;
        EXPECT_TRUE(loggedOut);
        const std::string registry = pvtest::ReadFile(dir / "config/palvenor/registry");
        EXPECT_NE(registry.find("KESTROBarState"), std::string::npos);
        EXPECT_NE(registry.find("\"Window x\"=int:"), std::string::npos) << registry.substr(0, 2000);
    }
}

INSTANTIATE_TEST_SUITE_P(StartupWindows, StopSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SIGTERM ? "Term" : "Interrupt");
                         });

// A newer program library on the server: the program asks with its update
// question (answered Yes when unattended), receives the file through its
// download window beside the old one, starts the updater and ends before
// the main window. The program runs from a folder of its own (a link to the
// built one), so that what it receives lands there.
TEST(StartupWindows, ProgramUpdateThroughTheQuestionAndTheDownloadWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no display";
    const std::string built = std::string(PV_BINARY_DIR) + "/app/palvenor";
    ASSERT_EQ(::access(built.c_str(), X_OK), 0) << built;
    std::string folder = std::string(PV_BINARY_DIR) + "/updates-gui-XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    struct Remove {
        std::string path;
        ~Remove() { std::filesystem::remove_all(path); }
    } removeFolder{folder};
    // The program knows its folder by its resolved path (the checkout may be
    // reached through a link), and names it so to the updater.
    const std::string program = std::filesystem::canonical(folder).string() + "/";
    if (::link(built.c_str(), (program + "palvenor").c_str()) != 0) GTEST_SKIP() << "cannot link the program";
    pvtest::WriteFile(program + "libchart.so", "old library");
    struct utimbuf old {946684800, 946684800}; // 2000-01-01
    ASSERT_EQ(::utime((program + "libchart.so").c_str(), &old), 0);

    pvtest::TempDir dir;
    for (const char* sub : {"config", "run", "home", "start", "files", "files/bin", "files/bin/palvenor"})
        ::mkdir((dir / sub).c_str(), 0700);
    pvtest::WriteFile(dir / "files/bin/palvenor/libchart.so", "new library");
    const std::string updater = dir / "renew.sh";
    pvtest::WriteFile(updater, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + (dir / "updater-runs") + "'\n");
    ::chmod(updater.c_str(), 0755);
    pv::test::StandinServer::Options options;
    options.extraArgs = {"--files-dir", dir / "files"};
    pv::test::StandinServer standin(options);
    ASSERT_TRUE(standin.Start()) << standin.Error();

    // The updater is a setting of the store the program will choose.
    char cwd[4096];
    const std::string oldCwd = ::getcwd(cwd, sizeof cwd) ? cwd : "/";
    ASSERT_EQ(::chdir((dir / "start").c_str()), 0);
    {
        pvtest::EnvVar config("XDG_CONFIG_HOME", (dir / "config").c_str());
        pvtest::EnvVar home("HOME", (dir / "home").c_str());
        theApp.m_profile.Choose(pv::CurrentDir(), pv::UserRegistryPath());
        theApp.m_profile.WriteProfileString("Settings", "Updater Command", updater.c_str());
    }
    const std::string out = dir / "out.txt";
    const int code = RunProgram(
        {program + "palvenor", "--unattended", "/USER=demo", "/PASSWORD=demo", "/SERVER=" + standin.Host()},
        {"XDG_CONFIG_HOME=" + (dir / "config"), "XDG_RUNTIME_DIR=" + (dir / "run"), "HOME=" + (dir / "home"),
         "ASAN_OPTIONS=detect_leaks=0"},
        out, 120);
    ASSERT_EQ(::chdir(oldCwd.c_str()), 0);
    const std::string shown = pvtest::ReadFile(out);
    EXPECT_EQ(code, 1) << shown; // start-up ends: the update is being installed
    EXPECT_NE(shown.find("answering Yes to \"KESTRO Update\""), std::string::npos) << shown;
    EXPECT_NE(shown.find("start-up ended before the main window"), std::string::npos) << shown;
    EXPECT_EQ(pvtest::ReadFile(program + "libchart.so"), "old library");
    EXPECT_EQ(pvtest::ReadFile(program + "libchart.s~"), "new library");
    std::string runs;
    for (int i = 0; i < 100 && (runs = pvtest::ReadFile(dir / "updater-runs")) == "<missing>"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(runs, program + " " + program + "libchart.s~\n");
}

} // namespace
