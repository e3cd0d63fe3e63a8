#pragma once
// The restart round trip's session: the built program started as a process
// of its own against the stand-in (tools/standin) with the test's settings
// and documents folders, driven from outside as a user drives it (synthetic
// keys and pointer through the display, its windows found on the display
// by their titles) and ended by File > Exit; what it left on disk read back
// (the settings file, the files of its home folder). The restart tables
// (Restart_gui_test.cpp, RestartWindows_gui_test.cpp) derive their fixtures
// from it.
#include "support/ProgramProcess.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace uitest {

// The settings file as sections of names and values.
using Settings = std::map<std::string, std::map<std::string, std::string>>;

inline Settings ReadSettings(const std::string& path) {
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
inline std::string Value(const Settings& settings, const std::string& section, const std::string& name) {
    for (const auto& [path, values] : settings)
        if (path.size() >= section.size() + 1 &&
            path.compare(path.size() - section.size(), section.size(), section) == 0 &&
            path[path.size() - section.size() - 1] == '\\' && values.count(name))
            return values.at(name);
    return "";
}

// Every difference between two readings of the settings, one a line.
inline std::string SettingsChanges(const Settings& before, const Settings& after) {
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
inline void ReadFolder(const std::string& folder, const std::string& prefix,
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

inline std::string FileChanges(const std::map<std::string, std::string>& before,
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

class RestartSession : public uitest::ProgramDriver {
protected:
    // Whether a menu shows: a pop-up taller than a tooltip (the tooltip of
    // a monitor's cell shows where the pointer rests, and keys typed while
    // only it shows go to the window under it).
    static bool MenuShows() { return uitest::TopPopupBox().height > 60; }

    void SetUp() override {
        ASSERT_TRUE(standin.Start()) << standin.Error();
        ProgramDriver::SetUp();
        uitest::KeysFollowPointer();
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
        std::string last, seen;
        int same = 0;
        const bool settled = uitest::PumpUntil(
            [&] {
                const std::string titles = Titles();
                if (titles != last) seen += titles + "(" + std::to_string(Main().width) + ") | ";
                same = titles == last ? same + 1 : 0;
                last = titles;
                if (uitest::PumpUntil([] { return false; }, 250)) return true;
                return !Main().IsEmpty() && titles.find("[Loading") == std::string::npos && same >= 6;
            },
            60000);
        if (!settled)
            return ::testing::AssertionFailure() << "start-up did not settle: " << last << " main "
                                                 << Main().width << "x" << Main().height << " seen " << seen;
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
    // Escape while a menu shows (and only then: typed over the main window,
    // Escape opens Symbol Entry). A loaded display takes its time to take a
    // closed menu away: the next Escape waits for that, or it would reach
    // the window under the menu.
    void CloseMenus() {
        for (int i = 0; i < 3 && MenuShows(); ++i) {
            Key(WXK_ESCAPE);
            uitest::PumpUntil([] { return !MenuShows(); }, 10000);
        }
    }
    // The titles of the program's windows now.
    std::vector<std::string> TitleList() const {
        std::vector<std::string> titles;
        for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
            titles.push_back(w.title);
        return titles;
    }
    bool Shows(const std::string& title) const { return uitest::WindowBoxOf(pid, title).has_value(); }
    wxRect BoxOf(const std::string& title) const {
        return uitest::WindowBoxOf(pid, title).value_or(wxRect());
    }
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
    // window, then the item of `letter`. The letters wait for the menu to
    // show: typed over the main window they would open Symbol Entry.
    bool Menu(char title, const std::string& letters) {
        for (int tries = 0; tries < 3; ++tries) {
            OverMain(wxPoint(Main().width / 2, 60));
            Key(title, wxMOD_ALT);
            if (!uitest::PumpUntil(MenuShows, 10000)) {
                CloseMenus();
                continue;
            }
            uitest::PumpUntil([] { return false; }, 300);
            for (char c : letters) {
                // A letter that opens a submenu: the next one waits for it.
                const wxRect menu = uitest::TopPopupBox();
                Key(c);
                uitest::PumpUntil([&] { return uitest::TopPopupBox() != menu; }, 1000);
            }
            return true;
        }
        return false;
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

    // File > Exit after a run that changed the active list: the question
    // "Save Stock List?" of an unattended start is printed and answered
    // Yes, and the "Save Stock List" dialog that follows, a window of its
    // own, is answered by Enter over it. The program's exit code (-1 when
    // a step did not come).
    int ExitSavingList() {
        if (!Menu('f', "x") || !uitest::OutputShows(out, "Save Stock List?", 15000) ||
            !WaitFor("Save Stock List"))
            return -1;
        OverDialog("Save Stock List");
        Key(WXK_RETURN);
        if (!WaitGone("Save Stock List")) return -1;
        return uitest::WaitForExit(std::exchange(pid, -1), 30000);
    }

    // A dialog opened through a menu of the menu bar (false when no window
    // of `title` came).
    bool OpenDialog(char menu, const std::string& letters, const std::string& title) {
        for (int tries = 0; tries < 3; ++tries) {
            Menu(menu, letters);
            if (WaitFor(title, 8000)) return true;
            CloseMenus();
        }
        return false;
    }
    // Answers the display's save chooser of `title` with the file name
    // `name` typed into its name field (the documents folder it opened in;
    // small letters: the synthetic keys type a capital without its Shift).
    bool SaveAs(const std::string& title, const std::string& name) {
        // A chooser just shown may not have its name field ready for the
        // keys yet: the name is typed again while it stays.
        for (int tries = 0; tries < 3; ++tries) {
            if (!WaitFor(title)) return tries > 0;
            OverDialog(title);
            Key('a', wxMOD_CONTROL);
            uitest::TypeText(name);
            // Enter waits for what was typed to show: the save chooser's
            // Save stays greyed a moment after its name is typed, and
            // Enter then does nothing.
            Settled(BoxOf(title));
            Key(WXK_RETURN);
            if (WaitGone(title)) return true;
        }
        return false;
    }
    // Keys typed over a dialog of the program.
    void OverDialog(const std::string& title) {
        const wxRect box = BoxOf(title);
        sim.MouseMove(box.GetPosition() + wxPoint(box.width / 2, 4));
        uitest::Pump(2);
    }
    // Clicks the dialog of `title` at `at` of its template (`size` in
    // dialog units; measured up from its bottom edge, below the caption).
    void ClickDialog(const std::string& title, const wxSize& size, const wxPoint& at) {
        const wxRect box = BoxOf(title);
        sim.MouseMove(wxPoint(box.x + box.width * at.x / size.x,
                              box.GetBottom() - box.height * (size.y - at.y) / size.y));
        uitest::Pump(2);
        sim.MouseClick();
        uitest::Pump(3);
    }
    // Answers the display's open chooser of `title` with the file `name` of
    // the folder it opened in, typed into its location field (Ctrl+L).
    bool OpenFile(const std::string& title, const std::string& name) {
        for (int tries = 0; tries < 3; ++tries) {
            if (!WaitFor(title)) return tries > 0;
            OverDialog(title);
            Key('l', wxMOD_CONTROL);
            Key('a', wxMOD_CONTROL);
            uitest::TypeText(name);
            Settled(BoxOf(title));
            Key(WXK_RETURN);
            if (WaitGone(title)) return true;
        }
        return false;
    }
    // Where `part` of the dialog of `title` (its template of `size` dialog
    // units, measured as ClickDialog measures) is on the screen.
    wxRect DialogScreenRect(const std::string& title, const wxSize& size, const wxRect& part) const {
        const wxRect box = BoxOf(title);
        const auto at = [&](int x, int y) {
            return wxPoint(box.x + box.width * x / size.x,
                           box.GetBottom() - box.height * (size.y - y) / size.y);
        };
        return wxRect(at(part.x, part.y), at(part.GetRight(), part.GetBottom()));
    }
    // The screen inside that part, once two reads a moment apart are the
    // same (a list may still be filling).
    wxImage DialogPart(const std::string& title, const wxSize& size, const wxRect& part) const {
        return Settled(DialogScreenRect(title, size, part));
    }
    static int Differences(const wxImage& a, const wxImage& b) {
        if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize()) return -1;
        int differ = 0;
        for (int i = 0; i < a.GetWidth() * a.GetHeight() * 3; ++i)
            differ += a.GetData()[i] != b.GetData()[i];
        return differ;
    }
    // A picture of a part of the screen (`read`), once two reads a moment
    // apart agree.
    static wxImage Settled(const std::function<wxImage()>& read) {
        wxImage last, now;
        uitest::PumpUntil(
            [&] {
                last = now;
                now = read();
                return !uitest::PumpUntil([] { return false; }, 300) && Differences(now, last) == 0;
            },
            10000);
        return now;
    }
    // The screen inside `box`, once two reads a moment apart agree.
    static wxImage Settled(const wxRect& box) {
        return Settled([&box] { return uitest::ScreenImage(box); });
    }
    // Whether the stand-in was called with a call that starts with `call`.
    bool Called(const std::string& call) const {
        for (const auto& request : standin.Calls())
            if (request.call.rfind(call, 0) == 0) return true;
        return false;
    }

    Settings SettingsNow() const { return ReadSettings(dir / "config/palvenor/registry"); }
    std::map<std::string, std::string> DocumentsNow() const {
        std::map<std::string, std::string> files;
        ReadFolder(dir / "home", "", &files);
        return files;
    }

    // The program's home, settings and documents under a folder whose name
    // has a blank and a letter outside ASCII, as a user's home may have.
    pvtest::TempDir dir{"pvtest \u00e9."};
    pv::test::StandinServer standin;
    std::string out;
    int starts = 0;
    wxUIActionSimulator sim;
};

} // namespace uitest
