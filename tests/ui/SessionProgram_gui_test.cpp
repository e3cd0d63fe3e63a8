// The built program against a server that takes its logon and then never
// answers, driven from outside as a user drives it: a stop signal while a
// request waits (on the splash at start-up, or under the waiting box in the
// main window) ends the program at once, as File > Exit does; one click on
// the splash's Cancel skips every later request of start-up, the ones the
// main window's showing sets going too, and the quote hub's polls leave the
// server alone until it answers again. A reply that never ends shows the
// waiting box, whose Cancel ends it; one over the size cap is read once.
#include "support/ProgramProcess.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "quotes/QuoteHub.h"
#include "shell/Startup.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const char* const kWaitBoxTitle = "Waiting for the KESTRO Server";
const char* const kSymbolEntryTitle = "Symbol Entry";

class SessionProgram : public uitest::ProgramDriver {
protected:
    // The program without request time-outs (/NOTIMEOUT): only a Cancel or
    // the stop can end a wait on the stand-in's stalled requests.
    bool Start(const std::vector<std::string>& faults) {
        pv::test::StandinServer::Options options;
        options.faults = faults;
        standin = std::make_unique<pv::test::StandinServer>(options);
        if (!standin->Start()) return false;
        pid = uitest::StartProgram(dir.Path(), standin->Host(), out, {"/NOTIMEOUT"});
        return pid > 0;
    }
    // The program's settings before its start: numbers of [Settings].
    void SetSettings(const std::vector<std::pair<std::string, int>>& values) {
        ::mkdir((dir / "config").c_str(), 0700);
        ::mkdir((dir / "config/palvenor").c_str(), 0700);
        std::string text =
            "; palvenor per-user registry\n[Software\\Kestro\\KESTRO\\Profiles\\default\\Settings]\n";
        for (const auto& [name, value] : values)
            text += "\"" + name + "\"=int:" + std::to_string(value) + "\n";
        pvtest::WriteFile(dir / "config/palvenor/registry", text);
    }
    void SetMaxReplyMb(int mb) { SetSettings({{"Max Reply MB", mb}}); }
    // Clicks the splash's Cancel: 12 pixels in from its lower right corner.
    bool CancelSplash() {
        const wxRect splash = BoxOf("KESTRO");
        if (splash.IsEmpty()) return false;
        wxUIActionSimulator sim;
        sim.MouseMove(splash.GetRight() - 12 - 16, splash.GetBottom() - 12 - 10);
        uitest::Pump(2);
        sim.MouseClick();
        return true;
    }
    // Waits for the main window, then types a symbol over it (Symbol Entry,
    // then the chart it opens, ask the server) until `done`. As a user
    // types: the first letter, and the rest once the box shows. A letter
    // typed before the main window takes keys opens nothing (the program is
    // still starting on a loaded machine): it is typed again.
    bool TypeSymbolUntil(const std::function<bool()>& done, bool click = true) {
        if (!uitest::OutputShows(out, "main window shown", 120000)) return false;
        if (!uitest::PumpUntil([&] { return pvtest::Exists(dir / "run/palvenor.sock"); }, 10000))
            return false;
        const wxRect main = BoxOf("KESTRO");
        if (main.IsEmpty()) return false;
        uitest::KeysFollowPointer();
        wxUIActionSimulator sim;
        for (int tries = 0; tries < 8 && !done(); ++tries) {
            if (!WindowShows(kSymbolEntryTitle)) {
                // A click on the empty workbook gives the program the keys.
                sim.MouseMove(main.GetPosition() + wxPoint(main.width / 2, main.height / 2));
                uitest::Pump(2);
                if (click) sim.MouseClick();
                uitest::Pump(2);
                sim.Char('z');
                if (!uitest::PumpUntil([&] { return WindowShows(kSymbolEntryTitle); }, 10000)) continue;
                sim.Text("el");
            }
            sim.Char(WXK_RETURN);
            uitest::PumpUntil(done, 30000);
        }
        return done();
    }
    // Waits until start-up and what the main window's showing set going are
    // over: start-up has said it ended (its steps after the main window
    // showed ask the server too, and a loaded machine may pause between
    // them), and the stand-in has had no request for two seconds.
    bool ServerQuiet() const {
        if (!uitest::OutputShows(out, "palvenor: start-up ended", 120000)) return false;
        std::size_t seen = standin->Requests().size();
        auto since = std::chrono::steady_clock::now();
        return uitest::PumpUntil(
            [&] {
                const std::size_t now = standin->Requests().size();
                if (now != seen) {
                    seen = now;
                    since = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - since > std::chrono::seconds(2);
            },
            60000);
    }
    std::string CallsMade() const {
        std::string text;
        for (const auto& r : standin->Requests())
            text += r.path.substr(0, 60) + " " + r.call + " " + r.fault + "\n";
        return text;
    }
    int CallsAnswered(const std::string& fault) const {
        int n = 0;
        for (const auto& r : standin->Calls())
            n += r.fault == fault;
        return n;
    }
    bool WindowShows(const std::string& title) const { return uitest::WindowBoxOf(pid, title).has_value(); }
    // Pumps until the program's output shows `text`; *waitBox tells whether
    // the waiting box showed meanwhile (with `boxEnds` the wait ends there).
    bool OutputComesToShow(const std::string& text, bool* waitBox, bool boxEnds, int ms) const {
        return uitest::PumpUntil(
            [&] {
                *waitBox = *waitBox || WindowShows(kWaitBoxTitle);
                return (boxEnds && *waitBox) || pvtest::ReadFile(out).find(text) != std::string::npos;
            },
            ms);
    }
    wxRect BoxOf(const std::string& title) const { return uitest::WindowBoxOf(pid, title).value_or(wxRect()); }
    // Pumps until the stand-in holds a request it leaves unanswered.
    bool Stalled() const {
        return uitest::PumpUntil(
            [&] {
                for (const auto& r : standin->Requests())
                    if (r.fault == "stall") return true;
                return false;
            },
            120000);
    }
    int StalledCount() const {
        int n = 0;
        for (const auto& r : standin->Requests())
            n += r.fault == "stall";
        return n;
    }
    // The orderly end of a stop signal: code 0, the layout and placement
    // saved, the session logged out.
    void ExpectOrderlyEnd(int code) {
        const std::string shown = pvtest::ReadFile(out);
        EXPECT_EQ(code, 0) << shown;
        EXPECT_NE(shown.find("ended by a stop signal"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("ERROR: AddressSanitizer"), std::string::npos) << shown;
        const std::string registry = pvtest::ReadFile(dir / "config/palvenor/registry");
        EXPECT_NE(registry.find("KESTROBarState"), std::string::npos);
        EXPECT_NE(registry.find("\"Window x\"=int:"), std::string::npos);
        bool loggedOut = false;
        for (const auto& r : standin->Requests())
            loggedOut = loggedOut || r.path.rfind("/logout", 0) == 0;
        EXPECT_TRUE(loggedOut);
    }

    pvtest::TempDir dir;
    std::string out = dir / "out.txt";
    std::unique_ptr<pv::test::StandinServer> standin;
};

// Where the request waits when the stop signal comes.
struct StopCase {
    int signal;
    bool atStartUp; // on the splash; else under the waiting box of the main window
};

class SessionProgramStop : public SessionProgram, public ::testing::WithParamInterface<StopCase> {};

TEST_P(SessionProgramStop, AStopSignalEndsTheWaitAtOnce) {
    const StopCase c = GetParam();
    if (c.atStartUp) {
        ASSERT_TRUE(Start({"iproc:stall"})) << standin->Error();
        ASSERT_TRUE(Stalled()) << pvtest::ReadFile(out);
    } else {
        ASSERT_TRUE(Start({})) << standin->Error();
        ASSERT_TRUE(uitest::OutputShows(out, "main window shown", 120000)) << pvtest::ReadFile(out);
        ASSERT_TRUE(uitest::PumpUntil([&] { return pvtest::Exists(dir / "run/palvenor.sock"); }, 10000));
        ASSERT_TRUE(standin->AddFault("iproc:stall"));
        // A symbol typed over the main window: Symbol Entry, then the chart
        // it opens, ask the server, and the waiting box comes up.
        ASSERT_TRUE(TypeSymbolUntil([&] { return WindowShows(kWaitBoxTitle); }, false))
            << pvtest::ReadFile(out);
    }
    ::kill(pid, c.signal);
    const int code = uitest::WaitForExit(pid, 30000);
    pid = -1;
    ExpectOrderlyEnd(code);
}

INSTANTIATE_TEST_SUITE_P(SessionProgram, SessionProgramStop,
                         ::testing::Values(StopCase{SIGTERM, true}, StopCase{SIGINT, false}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.atStartUp ? "TermOnTheSplash"
                                                                     : "InterruptUnderTheWaitBox");
                         });

// One click on the splash's Cancel while start-up waits: start-up reaches
// the main window without asking that server again, and neither does what
// the window's showing sets going (the quote hub's alarm lookup, its first
// quotes): no waiting box comes up, the stand-in got no request but the
// cancelled one, and the message that names the failed steps names that too.
TEST_F(SessionProgram, OneCancelOnTheSplashSkipsEveryLaterStep) {
    ASSERT_TRUE(Start({"iproc:stall"})) << standin->Error();
    ASSERT_TRUE(Stalled()) << pvtest::ReadFile(out);
    ASSERT_TRUE(CancelSplash());
    bool waitBox = false;
    const bool reported = OutputComesToShow(kTextStartupStepsFailed, &waitBox, false, 60000);
    const std::string shown = pvtest::ReadFile(out);
    ASSERT_TRUE(reported) << shown;
    EXPECT_NE(shown.find("main window shown"), std::string::npos) << shown;
    EXPECT_FALSE(waitBox);
    // The steps after the main window showed are named with the others.
    for (const char* step : {"Get Holidays: ", "Open Main Window: "})
        EXPECT_NE(shown.find(std::string(step) + standin->Host() + " did not answer; skipped after Cancel"),
                  std::string::npos)
            << step << "\n"
            << shown;
    EXPECT_EQ(StalledCount(), 1);
    for (const auto& r : standin->Calls())
        EXPECT_NE(r.call, "wp_lookup('Alarms')");
    ::kill(pid, SIGTERM);
    const int code = uitest::WaitForExit(pid, 30000);
    pid = -1;
    EXPECT_EQ(code, 0) << pvtest::ReadFile(out);
}

// After the splash's one Cancel the server stays stalled: the quote hub's
// polls (a second apart here) leave it alone, so no waiting box comes up for
// them, until it answers something: once it answers again, a symbol the user
// types (a chart that asks the server) brings the polls back.
TEST_F(SessionProgram, AfterACancelThePollsWaitUntilTheServerAnswers) {
    SetSettings({{"Quote Poll Seconds", 1}});
    ASSERT_TRUE(Start({"iproc:stall"})) << standin->Error();
    ASSERT_TRUE(Stalled()) << pvtest::ReadFile(out);
    ASSERT_TRUE(CancelSplash());
    bool waitBox = false;
    const bool held = OutputComesToShow(CQuoteFactoryWnd::kTextPollHeld, &waitBox, true, 120000);
    ASSERT_TRUE(held) << pvtest::ReadFile(out);
    EXPECT_FALSE(waitBox) << CallsMade();
    EXPECT_EQ(StalledCount(), 1) << CallsMade();
    standin->ClearFaults();
    const auto polled = [&] {
        for (const auto& r : standin->Calls())
            if (r.call.rfind("wp_work_list_view_qs(", 0) == 0 &&
                r.call.find("_UPDATES')") != std::string::npos)
                return true;
        return false;
    };
    ASSERT_TRUE(TypeSymbolUntil(polled)) << pvtest::ReadFile(out) << CallsMade();
    EXPECT_EQ(StalledCount(), 1) << CallsMade();
    ::kill(pid, SIGTERM);
    const int code = uitest::WaitForExit(pid, 30000);
    pid = -1;
    EXPECT_EQ(code, 0) << pvtest::ReadFile(out);
}

// A reply that never ends (the stand-in sends rows at 1 MB a second, far
// below the size cap): the waiting box comes up while the bytes keep
// arriving, and one click on its Cancel ends the request at once; the rest
// of the command does not ask that server again.
TEST_F(SessionProgram, AnEndlessReplyShowsTheWaitBoxAndItsCancelEndsIt) {
    ASSERT_TRUE(Start({})) << standin->Error();
    ASSERT_TRUE(uitest::OutputShows(out, "main window shown", 120000)) << pvtest::ReadFile(out);
    ASSERT_TRUE(ServerQuiet()) << pvtest::ReadFile(out);
    ASSERT_TRUE(standin->AddFault("iproc:endless=1000000"));
    ASSERT_TRUE(TypeSymbolUntil([&] { return WindowShows(kWaitBoxTitle); }))
        << pvtest::ReadFile(out) << CallsMade();
    EXPECT_EQ(CallsAnswered("endless"), 1);
    // The box's Cancel button: centred, 49 of its 63 dialog units down.
    const wxRect box = BoxOf(kWaitBoxTitle);
    wxUIActionSimulator sim;
    sim.MouseMove(box.x + box.width / 2, box.y + box.height * 49 / 63);
    uitest::Pump(2);
    sim.MouseClick();
    EXPECT_TRUE(uitest::PumpUntil([&] { return !WindowShows(kWaitBoxTitle); }, 5000))
        << pvtest::ReadFile(out);
    // The stand-in still sends: only the Cancel ended the request, and
    // nothing asked that server again meanwhile.
    uitest::Pump(20);
    EXPECT_EQ(CallsAnswered("endless"), 1) << pvtest::ReadFile(out);
    EXPECT_EQ(pvtest::ReadFile(out).find("sent a reply of more than"), std::string::npos);
    standin->ClearFaults();
    ::kill(pid, SIGTERM);
    const int code = uitest::WaitForExit(pid, 30000);
    pid = -1;
    EXPECT_EQ(code, 0) << pvtest::ReadFile(out);
}

// A reply that passes the size cap ([Settings] "Max Reply MB" 1 here, the
// stand-in sending as fast as it can): read once, up to the cap, and
// dropped there. The user is told once, and the rest of the command (the
// chart's other calls) does not read another endless reply.
TEST_F(SessionProgram, AReplyOverTheCapIsReadOnceAndToldOnce) {
    SetMaxReplyMb(1);
    ASSERT_TRUE(Start({})) << standin->Error();
    ASSERT_TRUE(uitest::OutputShows(out, "main window shown", 120000)) << pvtest::ReadFile(out);
    ASSERT_TRUE(ServerQuiet()) << pvtest::ReadFile(out);
    const std::string told =
        "sent a reply of more than 1 MB (the limit of [Settings] \"Max Reply MB\"); the reply was dropped.";
    ASSERT_TRUE(standin->AddFault("iproc:endless"));
    ASSERT_TRUE(TypeSymbolUntil([&] { return pvtest::ReadFile(out).find(told) != std::string::npos; }))
        << pvtest::ReadFile(out);
    uitest::Pump(20);
    const std::string shown = pvtest::ReadFile(out);
    std::size_t times = 0;
    for (std::size_t at = shown.find(told); at != std::string::npos; at = shown.find(told, at + 1))
        ++times;
    EXPECT_EQ(times, 1u) << shown;
    EXPECT_EQ(CallsAnswered("endless"), 1) << shown;
    standin->ClearFaults();
    ::kill(pid, SIGTERM);
    const int code = uitest::WaitForExit(pid, 30000);
    pid = -1;
    EXPECT_EQ(code, 0) << pvtest::ReadFile(out);
}

} // namespace
