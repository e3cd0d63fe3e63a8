// A test process killed mid-run (a CTest time-out, a sanitizer report, a
// Ctrl+C) leaves nothing in the temporary folder: its scratch home, the
// stand-in's and the feed simulator's folders and whatever else it made
// under TMPDIR go with it (tests/support/ScratchHome.cpp).
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What the helper below holds, one path a line, once it holds it all.
std::vector<std::string> ReadReport(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.empty() || lines.back() != "ready") return {};
    lines.pop_back();
    return lines;
}

std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    return out;
}

} // namespace

// Run only by the case below, in a process of its own that it kills.
TEST(TestScratchPeer, DISABLED_HoldsItsFoldersUntilKilled) {
    const char* report = std::getenv("PV_SCRATCH_REPORT");
    ASSERT_TRUE(report);
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    pv::test::FeedSimProcess feed;
    ASSERT_TRUE(feed.Start()) << feed.Error();
    pvtest::TempDir own;
    {
        std::ofstream out(std::string(report) + ".tmp");
        out << std::getenv("HOME") << "\n"
            << standin.Folder() << "\n"
            << feed.Folder() << "\n"
            << own.Path() << "\nready\n";
    }
    std::rename((std::string(report) + ".tmp").c_str(), report);
    for (;;)
        ::pause();
}

TEST(TestScratchPeer, AKilledTestLeavesNothingInTheTemporaryFolder) {
    pvtest::TempDir base; // the killed test's TMPDIR
    pvtest::TempDir talk;
    const std::string report = talk / "report";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", base.Path().c_str(), 1);
        ::setenv("PV_SCRATCH_REPORT", report.c_str(), 1);
        ::execl("/proc/self/exe", "test",
                "--gtest_filter=TestScratchPeer.DISABLED_HoldsItsFoldersUntilKilled",
                "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    std::vector<std::string> held;
    const auto started = std::chrono::steady_clock::now();
    while ((held = ReadReport(report)).empty()) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) FAIL() << "the helper ended: status " << status;
        if (std::chrono::steady_clock::now() - started > std::chrono::minutes(2)) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            FAIL() << "the helper never held its folders";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(held.size(), 4u);
    for (const auto& path : held)
        EXPECT_TRUE(fs::exists(path)) << path;

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);

    // The folders go once the processes that wrote into them have ended.
    const auto killed = std::chrono::steady_clock::now();
    auto left = [&] {
        std::vector<std::string> out;
        for (const auto& path : held)
            if (fs::exists(path)) out.push_back(path);
        for (const auto& name : Entries(base.Path()))
            out.push_back(base / name);
        return out;
    };
    while (!left().empty() && std::chrono::steady_clock::now() - killed < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (const auto& path : left())
        ADD_FAILURE() << "left behind: " << path;
    std::error_code ec;
    for (const auto& path : held)
        fs::remove_all(path, ec);
}
