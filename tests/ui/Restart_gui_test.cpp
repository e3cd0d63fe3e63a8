// The restart round trip: what a user makes in the program comes back after
// File > Exit and a new start with the same settings and documents folders.
//
// The program is the built one, started as a process of its own against the
// stand-in (tools/standin) as a user starts it, and ended by File > Exit
// chosen with the keys over its main window; the next start is a new
// process that knows only what the first one left on disk. Re-making the
// main frame inside the test's process would keep every object of the
// application (the settings cache, the active list, the hub) and prove
// nothing about what a new start reads. The test drives it from outside as
// a user does: synthetic keys and pointer through the display, its windows
// found on the display by their titles.
//
// What came back is checked three ways:
//   - the documents a user saved are on disk as saved, and a new start
//     followed by File > Exit leaves every one of them as it was;
//   - the settings file: a start followed by File > Exit with nothing done
//     in between writes back every setting exactly as the start before left
//     it (a setting the new start did not read, or read wrongly, is written
//     back changed);
//   - what shows: the windows a user left floating or detached are there
//     again at their places.
// The rows share their restarts: one session makes every row's thing, the
// next ones only start and exit.
#include "support/ProgramProcess.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The settings file as sections of names and values.
using Settings = std::map<std::string, std::map<std::string, std::string>>;

Settings ReadSettings(const std::string& path) {
    Settings settings;
    std::istringstream in(pvtest::ReadFile(path));
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            section = line.substr(1, line.size() - 2);
            continue;
        }
        const std::size_t eq = line.find("\"=");
        if (line[0] == '"' && eq != std::string::npos)
            settings[section][line.substr(1, eq - 1)] = line.substr(eq + 2);
        else if (const std::size_t plain = line.find('='); plain != std::string::npos)
            settings[section][line.substr(0, plain)] = line.substr(plain + 1);
    }
    return settings;
}

// A value of the section whose path ends in `section` ("" when absent).
std::string Value(const Settings& settings, const std::string& section, const std::string& name) {
    for (const auto& [path, values] : settings)
        if (path.size() >= section.size() + 1 &&
            path.compare(path.size() - section.size(), section.size(), section) == 0 &&
            path[path.size() - section.size() - 1] == '\\' && values.count(name))
            return values.at(name);
    return "";
}

// Whether the saved bar layout has the bar of `caption` hidden (the
// layout's state bit 2).
bool BarHidden(const Settings& settings, const std::string& caption) {
    for (const auto& [path, values] : settings) {
        if (path.find("KESTROBarState") == std::string::npos) continue;
        for (const auto& [name, value] : values) {
            const std::size_t at = value.find(";caption=" + caption + ";state=");
            if (at != std::string::npos)
                return (std::strtol(value.c_str() + at + caption.size() + 16, nullptr, 10) & 2) != 0;
        }
    }
    return false;
}

// Every difference between two readings of the settings, one a line.
std::string SettingsChanges(const Settings& before, const Settings& after) {
    std::string changes;
    for (const auto& [section, values] : before)
        for (const auto& [name, value] : values) {
            const auto s = after.find(section);
            if (s == after.end() || !s->second.count(name))
                changes += "[" + section + "] " + name + ": " + value + " -> (gone)\n";
            else if (s->second.at(name) != value)
                changes += "[" + section + "] " + name + ": " + value + " -> " + s->second.at(name) + "\n";
        }
    for (const auto& [section, values] : after)
        for (const auto& [name, value] : values) {
            const auto s = before.find(section);
            if (s == before.end() || !s->second.count(name))
                changes += "[" + section + "] " + name + ": (none) -> " + value + "\n";
        }
    return changes;
}

// The files of a folder and its subfolders with their contents.
void ReadFolder(const std::string& folder, const std::string& prefix,
                std::map<std::string, std::string>* files) {
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ReadFolder(path, prefix + name + "/", files);
        else
            (*files)[prefix + name] = pvtest::ReadFile(path);
    }
    ::closedir(d);
}

std::string FileChanges(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    std::string changes;
    for (const auto& [name, data] : before) {
        const auto a = after.find(name);
        if (a == after.end())
            changes += name + ": gone\n";
        else if (a->second != data)
            changes += name + ": changed (" + std::to_string(data.size()) + " -> " +
                       std::to_string(a->second.size()) + " bytes)\n";
    }
    for (const auto& [name, data] : after)
        if (!before.count(name)) changes += name + ": new\n";
    return changes;
}

class RestartPeer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin.Start()) << standin.Error();
        // The input goes through this program's toolkit, which wants a
        // window of its own for it (a small one in the corner).
        own = new wxFrame(nullptr, wxID_ANY, "input", wxPoint(0, 0), wxSize(40, 40));
        own->Show();
        wxTheApp->SetTopWindow(own);
        uitest::Pump(2);
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        wxTheApp->SetTopWindow(nullptr);
        own->Destroy();
        uitest::Pump(2);
    }

    // A start of the program with the test's folders, up to its shown main
    // window; false (with what it printed) when it did not get there.
    ::testing::AssertionResult Start() {
        ++starts;
        out = dir / ("out-" + std::to_string(starts) + ".txt");
        pid = uitest::StartProgram(dir.Path(), standin.Host(), out);
        if (pid <= 0) return ::testing::AssertionFailure() << "not started";
        if (!uitest::OutputShows(out, "main window shown", 120000) ||
            !uitest::PumpUntil([&] { return pvtest::Exists(dir / "run/palvenor.sock"); }, 10000))
            return ::testing::AssertionFailure() << pvtest::ReadFile(out);
        // Start-up has ended once its main window shows on the display and
        // its windows have stayed the same for a moment, with no progress
        // window of a load among them ("Loading Position Data").
        std::string last;
        int same = 0;
        const bool settled = uitest::PumpUntil(
            [&] {
                const std::string titles = Titles();
                same = titles == last ? same + 1 : 0;
                last = titles;
                if (uitest::PumpUntil([] { return false; }, 250)) return true;
                return !Main().IsEmpty() && titles.find("[Loading") == std::string::npos && same >= 6;
            },
            60000);
        if (!settled) return ::testing::AssertionFailure() << "start-up did not settle: " << last;
        return ::testing::AssertionSuccess();
    }

    // The program's main window on the display (the largest of its windows).
    wxRect Main() const { return BoxOf(MainTitle()); }
    std::string MainTitle() const {
        std::string title;
        wxRect main;
        for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
            if (w.title.rfind("KESTRO", 0) == 0 && w.box.width * w.box.height > main.width * main.height) {
                main = w.box;
                title = w.title;
            }
        return title;
    }
    // Detaches the quote monitor at the main window's left edge through its
    // pop-up menu ("Detach", near its end); the title of its new window.
    std::string DetachMonitor() {
        std::vector<std::string> before;
        for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
            before.push_back(w.title);
        auto added = [&] {
            for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
                if (w.title.rfind("Monitor", 0) == 0 &&
                    std::find(before.begin(), before.end(), w.title) == before.end())
                    return w.title;
            return std::string();
        };
        // From the end: "Properties", maybe "Column Properties", "Print",
        // "Detach".
        for (int ups : {3, 4}) {
            OverMain(wxPoint(60, Main().height / 2));
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            // The keys go to the pop-up once it shows.
            if (!uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 5000)) continue;
            uitest::PumpUntil([] { return false; }, 300);
            for (int i = 0; i < ups; ++i)
                Key(WXK_UP);
            Key(WXK_RETURN);
            if (uitest::PumpUntil([&] { return !added().empty(); }, 5000)) return added();
            Key(WXK_ESCAPE);
        }
        return std::string();
    }
    bool Shows(const std::string& title) const { return uitest::WindowBoxOf(pid, title).has_value(); }
    wxRect BoxOf(const std::string& title) const { return uitest::WindowBoxOf(pid, title).value_or(wxRect()); }
    std::string Titles() const {
        std::string titles;
        for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
            titles += "[" + w.title + "] ";
        return titles;
    }

    // Keys typed over the main window (its middle, or `at` from its corner).
    void OverMain(const wxPoint& at = wxDefaultPosition) {
        const wxRect main = Main();
        sim.MouseMove(main.GetPosition() +
                      (at == wxDefaultPosition ? wxPoint(main.width / 2, main.height / 2) : at));
        uitest::Pump(2);
    }
    void Key(int key, int modifiers = 0) {
        sim.Char(key, modifiers);
        uitest::Pump(3);
    }
    // A menu of the menu bar opened by Alt and its letter over the main
    // window, then the item of `letter`.
    void Menu(char title, const std::string& letters) {
        OverMain(wxPoint(Main().width / 2, 60));
        Key(title, wxMOD_ALT);
        uitest::PumpUntil([] { return false; }, 300);
        for (char c : letters) {
            Key(c);
            uitest::PumpUntil([] { return false; }, 200);
        }
    }
    // Waits until a window of `title` shows (false after `ms`).
    bool WaitFor(const std::string& title, int ms = 15000) {
        return uitest::PumpUntil([&] { return Shows(title); }, ms);
    }
    bool WaitGone(const std::string& title, int ms = 15000) {
        return uitest::PumpUntil([&] { return !Shows(title); }, ms);
    }

    // File > Exit with the keys; the program's exit code (-1 when it did
    // not end).
    int Exit() {
        int status = 0;
        bool ended = false;
        for (int tries = 0; tries < 3 && !ended; ++tries) {
            Menu('f', "x");
            uitest::PumpUntil([&] { return ended = ended || ::waitpid(pid, &status, WNOHANG) == pid; },
                              20000);
        }
        if (!ended) return uitest::WaitForExit(std::exchange(pid, -1), 30000);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    }

    // A dialog opened through a menu of the menu bar (false when no window
    // of `title` came).
    bool OpenDialog(char menu, const std::string& letters, const std::string& title) {
        for (int tries = 0; tries < 3; ++tries) {
            Menu(menu, letters);
            if (WaitFor(title, 8000)) return true;
            Key(WXK_ESCAPE);
            Key(WXK_ESCAPE);
        }
        return false;
    }
    // Keys typed over a dialog of the program.
    void OverDialog(const std::string& title) {
        const wxRect box = BoxOf(title);
        sim.MouseMove(box.GetPosition() + wxPoint(box.width / 2, 4));
        uitest::Pump(2);
    }
    // Shows each of the `pages` tabs of a property sheet in turn (so that
    // OK reads it back), then presses OK; waits until it has gone.
    void ConfirmPages(const std::string& title, int pages) {
        OverDialog(title);
        for (int i = 1; i < pages; ++i) {
            Key(WXK_PAGEDOWN, wxMOD_CONTROL);
            uitest::PumpUntil([] { return false; }, 150);
        }
        Key('o', wxMOD_ALT);
        EXPECT_TRUE(WaitGone(title)) << Titles();
    }

    Settings SettingsNow() const { return ReadSettings(dir / "config/palvenor/registry"); }
    std::map<std::string, std::string> DocumentsNow() const {
        std::map<std::string, std::string> files;
        ReadFolder(dir / "home", "", &files);
        return files;
    }

    pvtest::TempDir dir;
    pv::test::StandinServer standin;
    std::string out;
    int starts = 0;
    pid_t pid = -1;
    wxFrame* own = nullptr;
    wxUIActionSimulator sim;
};

// The table: one session makes every row's thing through the program's
// own windows, File > Exit; the next start shows it again and, opened and
// confirmed with nothing changed, every dialog writes back what it read;
// its File > Exit leaves the settings and documents as the first left them.
TEST_F(RestartPeer, WhatAUserMadeComesBackAfterARestart) {
    ASSERT_TRUE(Start());
    // The window layout: the main window moved and sized (as the window
    // manager does for a user).
    const wxRect mainBox(40, 30, 900, 640);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, MainTitle(), mainBox)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Main() == mainBox; }, 5000)) << Main().x << "," << Main().y;
    // Bars hidden: the market watch, the list viewer, the stock profile,
    // the intra-day charts and the status bar; the quote monitors bar stays
    // at the left edge.
    for (const char* item : {"m", "b", "p", "i", "s"})
        Menu('v', item);
    // A quote monitor detached through its pop-up menu, then moved.
    const std::string monitor = DetachMonitor();
    ASSERT_FALSE(monitor.empty()) << Titles();
    const wxRect monitorBox(500, 300, 380, 240);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, monitor, monitorBox));
    ASSERT_TRUE(uitest::PumpUntil([&] { return BoxOf(monitor) == monitorBox; }, 5000));
    // every page of Tools > Options, confirmed
    ASSERT_TRUE(OpenDialog('t', "o", "Options")) << Titles();
    ConfirmPages("Options", 9);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    // What was made is in the settings.
    EXPECT_EQ(Value(made, "Settings", "Window x"), "int:40");
    EXPECT_EQ(Value(made, "Settings", "Maximized state"), "int:0");
    EXPECT_EQ(Value(made, "KESTROBarState", "Status Bar"), "int:0");
    EXPECT_NE(Value(made, "Quote Monitors", "Monitor 1 ID"), "int:0")
        << monitor << "\n"
        << pvtest::ReadFile(dir / "config/palvenor/registry");
    for (const char* bar : {"Market Watch", "List Viewer", "Stock Profile", "Intra-day Charts"})
        EXPECT_TRUE(BarHidden(made, bar)) << bar;
    EXPECT_FALSE(BarHidden(made, "Quote Monitors"));

    ASSERT_TRUE(Start());
    // The places come back: the main window's, the detached monitor's.
    EXPECT_EQ(Main(), mainBox);
    EXPECT_EQ(BoxOf(monitor), monitorBox) << Titles();
    ASSERT_TRUE(OpenDialog('t', "o", "Options")) << Titles();
    ConfirmPages("Options", 9);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

} // namespace
