/*
 * Checks the order and the early exits of the frame's closing sequence, the settings it leaves in
 * the profile, and the order of the application's exit steps. Both sequences take their work as
 * callables, so the tests pass lambdas that append a name and compare the collected names with an
 * expected list. A question answered with false, or auto-browsing reported as running, gives a
 * result other than Closed that tells which point stopped the close. The settings test saves a
 * loaded configuration and reads the written keys back as text.
 */
#include "shell/ShutDown.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "fixtures/KestroConfigEnv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Every step records its name; the answers of the three questions and of
// the child windows are the test's.
struct Recorder {
    std::vector<std::string> done;
    bool autoBrowsing = false;
    bool monitorsSaved = true;
    bool listSaved = true;
    bool childrenClose = true;

    // The lambdas hold `this`, so the Recorder has to stay in place for as long as the steps are
    // used. The answers are read when a step runs, so a test may set the flags before or after
    // this call.
    FRAME_CLOSE_STEPS Steps() {
        FRAME_CLOSE_STEPS s;
        // `name` is captured by value because the parameter is gone by the time the step runs.
        auto step = [this](const char* name) { return [this, name] { done.push_back(name); }; };
        s.saveTickerSources = step("ticker sources");
        // This question records nothing, so asking it leaves no trace in the expected lists; only
        // "stop browsing" does.
        s.isAutoBrowsing = [this] { return autoBrowsing; };
        s.stopAutoBrowsing = step("stop browsing");
        // The name goes in before the answer is given, so a cancelled step still appears as the
        // last entry of `done`.
        s.saveMonitors = [this] {
            done.push_back("monitors");
            return monitorsSaved;
        };
        s.saveTickers = step("tickers");
        s.saveModifiedListAndMacro = [this] {
            done.push_back("list and macro");
            return listSaved;
        };
        s.releaseServerLists = step("release lists");
        s.leaveFullScreen = step("full screen");
        s.hideFloatingBars = step("hide bars");
        s.saveBarLayout = step("bar layout");
        s.saveSettings = step("settings");
        s.setClosing = step("closing");
        s.stopQuoteHub = step("hub");
        s.clearListHistory = step("history");
        s.closeFrame = [this] {
            done.push_back("close");
            return childrenClose;
        };
        return s;
    }
};

// "stop browsing" is missing here because it belongs to the branch that ends the close early.
const std::vector<std::string> kWholeClose = {
    "ticker sources", "monitors", "tickers", "list and macro", "release lists", "full screen", "hide bars",
    "bar layout",     "settings", "closing", "hub",    "history",        "close"};

} // namespace

TEST(ShutDown, FrameCloseRunsEveryStepInOrder) {
    Recorder r;
    EXPECT_EQ(RunFrameClose(r.Steps()), FrameCloseResult::Closed);
    EXPECT_EQ(r.done, kWholeClose);
}

TEST(ShutDown, EachCancelPointKeepsTheFrameOpen) {
    struct Case {
        const char* what;
        bool autoBrowsing, monitors, list, children;
        FrameCloseResult result;
        std::vector<std::string> done;
    };
    // Each `done` list ends at the step that refused. A child window is asked last, so its refusal
    // comes when the settings are already saved and the hub is stopped: that row has the whole
    // list and differs only in the result.
    const std::vector<Case> cases = {
        // Auto-browsing: only stopped; the ticker sources are written all the same.
        {"auto-browse", true, true, true, true, FrameCloseResult::StoppedAutoBrowse,
         {"ticker sources", "stop browsing"}},
        // Cancel at "Save Monitors?": nothing of steps 4 to 17.
        {"monitors", false, false, true, true, FrameCloseResult::MonitorsCancelled, {"ticker sources", "monitors"}},
        {"list or macro", false, true, false, true, FrameCloseResult::SaveCancelled,
         {"ticker sources", "monitors", "tickers", "list and macro"}},
        {"child window", false, true, true, false, FrameCloseResult::ChildKeptOpen, kWholeClose},
    };
    for (const Case& c : cases) {
        // A fresh Recorder for each case keeps the names of one run out of the next.
        Recorder r;
        r.autoBrowsing = c.autoBrowsing;
        r.monitorsSaved = c.monitors;
        r.listSaved = c.list;
        r.childrenClose = c.children;
        EXPECT_EQ(RunFrameClose(r.Steps()), c.result) << c.what;
        EXPECT_EQ(r.done, c.done) << c.what;
    }
}

TEST(ShutDown, StepsOfWindowsNotBuiltAreSkipped) {
    // Only two steps are set. The others stay empty and must be passed over rather than called,
    // and an unset question must not count as a cancel, or the result would not be Closed.
    FRAME_CLOSE_STEPS s;
    std::vector<std::string> done;
    s.saveBarLayout = [&] { done.push_back("bar layout"); };
    s.closeFrame = [&] {
        done.push_back("close");
        return true;
    };
    EXPECT_EQ(RunFrameClose(s), FrameCloseResult::Closed);
    EXPECT_EQ(done, (std::vector<std::string>{"bar layout", "close"}));
}

// Adds nothing to its base; the separate name is needed because googletest does not allow TEST and
// TEST_F cases in one suite.
class ShutDownSettings : public KestroConfigEnv {};

TEST_F(ShutDownSettings, WrittenToTheProfileAtClose) {
    UseIni("");
    CKestroConfig config;
    config.SetUserName(theApp.m_profile.UserName());
    ASSERT_TRUE(config.Load("/opt/palvenor/bin"));
    config.m_currentLayout = 3;
    config.m_currentLayoutName = "Two Charts";
    config.AddMruSymbol("IBM");
    config.AddMruSymbol("MSFT");
    // A chart window of the "1x1 h" type whose bar was dragged.
    config.m_defaultTemplates[2].m_pct1 = 0.62f;

    NEWS_PLACEMENT news;
    SaveFrameSettingsAtClose(config, FRAME_PLACEMENT{10, 20, 900, 700, 0}, news);
    EXPECT_EQ(Get("Chart Default Template 3", "Pct 1"), "0.62");
    EXPECT_EQ(Get("Settings", "Window x"), "10");
    EXPECT_EQ(Get("Settings", "Window height"), "700");
    EXPECT_EQ(Get("Settings", "Maximized state"), "0");
    EXPECT_EQ(Get("Chart Templates", "Current Layout"), "3");
    EXPECT_EQ(Get("Chart Templates", "Current Layout Name"), "Two Charts");
    EXPECT_EQ(Get("MRU Symbols", "Num Symbols"), "2");
    // The news story window at its default place writes nothing.
    EXPECT_EQ(Get("News Story", "cx"), "<absent>");

    // With the default mark cleared the same call writes the story window's place, and the second
    // save overwrites the maximized state of the first, 0 becoming 1.
    news.isDefault = 0;
    news.x = 5;
    news.y = 6;
    news.cx = 700;
    news.cy = 500;
    SaveFrameSettingsAtClose(config, FRAME_PLACEMENT{10, 20, 900, 700, 1}, news);
    EXPECT_EQ(Get("News Story", "x"), "5");
    EXPECT_EQ(Get("News Story", "cy"), "500");
    EXPECT_EQ(Get("Settings", "Maximized state"), "1");
    // Saves are atomic: no temporary file is left beside the profile.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(RunDir())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(ShutDown, AppExitOrder) {
    std::vector<std::string> done;
    APP_EXIT_STEPS s;
    auto step = [&](const char* name) { return [&done, name] { done.push_back(name); }; };
    s.logoff = step("logoff");
    s.deleteListHistory = step("history");
    s.deleteLocalData = step("local data");
    s.freeGlyphLibrary = step("glyphs");
    s.disconnectDde = step("dde");
    s.deleteFeedbackWindow = step("feedback");
    RunAppExit(s);
    EXPECT_EQ(done, (std::vector<std::string>{"logoff", "history", "local data", "glyphs", "dde", "feedback"}));
}
