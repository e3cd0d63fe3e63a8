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
//     again at their places, and show what they showed before File > Exit
//     (a quote monitor's cells, their widths, headings and symbols, and its
//     bar's width and tab strip; a chart window's panes), read on the
//     screen where the market cannot change it.
// The rows share their restarts: one session makes every row's thing, the
// next ones only start and exit.
#include "support/ProgramProcess.h"
#include "support/RealInput.h"
#include "support/RestartSession.h"
#include "support/WxTestEnv.h"

#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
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
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using uitest::FileChanges;
using uitest::Settings;
using uitest::SettingsChanges;
using uitest::Value;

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

class RestartPeer : public uitest::RestartSession {
protected:
    // Chooses an item of a quote monitor's pop-up menu counted from its end
    // ("Properties", "Print", "Detach" or "Re-Attach", "Remove Monitor",
    // "New": the greyed "Column Properties" is skipped by the keys) on the
    // monitor docked at the main window's left edge ("") or in the detached
    // window of `title`; `submenu` takes the first item of the item's
    // submenu. True once `done` holds.
    bool MonitorMenu(const std::string& title, int ups, bool submenu, const std::function<bool()>& done) {
        for (int tries = 0; tries < 4; ++tries) {
            if (title.empty()) {
                OverMain(wxPoint(60, Main().height / 2));
            } else {
                const wxRect box = BoxOf(title);
                sim.MouseMove(box.GetPosition() + wxPoint(box.width / 2, box.height / 2));
                uitest::Pump(2);
            }
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            // The keys go to the pop-up once it shows.
            if (!uitest::PumpUntil(MenuShows, 10000)) {
                CloseMenus();
                continue;
            }
            // A quote monitor's menu is about as tall as the first one
            // chosen from (a row's height apart as it is measured while it
            // opens); another (the position sheet's tab, shown for a
            // moment in place of the tab just made) has other items.
            const int height = uitest::TopPopupBox().height;
            menuHeights += std::to_string(height) + " ";
            if (quoteMenuHeight != 0 && std::abs(height - quoteMenuHeight) > 20) {
                CloseMenus();
                uitest::PumpUntil([] { return false; }, 1000);
                continue;
            }
            uitest::PumpUntil([] { return false; }, 300);
            for (int i = 0; i < ups; ++i)
                Key(WXK_UP);
            if (submenu) {
                Key(WXK_RIGHT);
                uitest::PumpUntil([] { return false; }, 300);
            }
            Key(WXK_RETURN);
            if (uitest::PumpUntil(done, 15000)) {
                quoteMenuHeight = height;
                return true;
            }
            CloseMenus();
        }
        return false;
    }
    // Detaches the quote monitor shown at the main window's left edge
    // through its pop-up menu; the title of its new window.
    std::string DetachMonitor() {
        const std::vector<std::string> before = TitleList();
        std::string added;
        MonitorMenu("", 3, false, [&] {
            for (const std::string& title : TitleList())
                if (title.rfind("Monitor", 0) == 0 &&
                    std::find(before.begin(), before.end(), title) == before.end())
                    added = title;
            return !added.empty();
        });
        return added;
    }
    // A new quote monitor made through the pop-up menu of the detached
    // monitor `from`: it opens as the bar's active tab.
    bool NewMonitorFrom(const std::string& from) {
        return MonitorMenu(from, 5, true, [] { return !MenuShows(); });
    }
    // Shows each of the `pages` tabs of a property sheet in turn (so that
    // OK reads it back), then presses OK; waits until it has gone. The next
    // tab is asked for once the sheet's row of tabs shows the last one
    // chosen (a key a busy sheet has not taken yet is pressed again after a
    // while: a tab never shown writes nothing at OK).
    void ConfirmPages(const std::string& title, int pages) {
        OverDialog(title);
        const wxRect box = BoxOf(title);
        const wxRect tabs(box.x, box.y, box.width, 50);
        for (int i = 1; i < pages; ++i) {
            const wxImage shown = Settled(tabs);
            bool turned = false;
            for (int tries = 0; tries < 3 && !turned; ++tries) {
                Key(WXK_PAGEDOWN, wxMOD_CONTROL);
                turned = uitest::PumpUntil([&] { return Differences(Settled(tabs), shown) > 0; }, 10000);
            }
            EXPECT_TRUE(turned) << title << ": tab " << i + 1 << " of " << pages << " did not show";
        }
        Key('o', wxMOD_ALT);
        EXPECT_TRUE(WaitGone(title)) << Titles();
    }

    // Edit > Time Frames: it has no key letter; Up from the menu's end
    // reaches it past the items after it (which of them are greyed depends
    // on the session, so a few counts are tried; a wrong window is closed).
    bool OpenTimeFrames() {
        for (int ups : {7, 6, 8, 5}) {
            if (Shows(kTimeFrames)) return true;
            OverMain(wxPoint(Main().width / 2, 60));
            Key('e', wxMOD_ALT);
            if (!uitest::PumpUntil(MenuShows, 10000)) {
                CloseMenus();
                continue;
            }
            uitest::PumpUntil([] { return false; }, 300);
            const std::vector<std::string> before = TitleList();
            for (int i = 0; i < ups; ++i)
                Key(WXK_UP);
            Key(WXK_RETURN);
            if (WaitFor(kTimeFrames, 15000)) return true;
            CloseMenus();
            for (const std::string& title : TitleList())
                if (std::find(before.begin(), before.end(), title) == before.end()) {
                    OverDialog(title);
                    Key(WXK_ESCAPE);
                    WaitGone(title, 5000);
                }
        }
        return false;
    }
    // Sets "Time Frame 1" of the daily interval (or leaves every count when
    // `frame1` is empty) and clicks OK; waits until the dialog has gone.
    // Its controls are found by their places in the dialog's template
    // (190 by 136 units: the count at 118,46, OK at 101,123).
    void ConfirmTimeFrames(const std::string& frame1) {
        if (!frame1.empty()) {
            ClickDialog(kTimeFrames, wxSize(190, 136), wxPoint(118, 46));
            Key('a', wxMOD_CONTROL);
            uitest::TypeText(frame1);
            Key(WXK_TAB);
        }
        ClickDialog(kTimeFrames, wxSize(190, 136), wxPoint(101, 123));
        EXPECT_TRUE(WaitGone(kTimeFrames)) << Titles();
    }
    static constexpr const char* kTimeFrames = "Edit Chart Time Frames";

    // The list editor (Edit > Stock List; 201 by 230 units) and its buttons.
    static constexpr const char* kListEditor = "Edit Stock List";
    static constexpr const char* kChooser = "Select a file";
    void ClickListEditor(const wxPoint& at) { ClickDialog(kListEditor, wxSize(201, 230), at); }
    const wxPoint kListOk{169, 14}, kListCancel{169, 31}, kListPaste{169, 89}, kListImport{169, 130},
        kListExport{169, 147}, kListTitle{84, 13};
    // Opens the list editor, exports its symbols through its Export button
    // to `name` in the documents folder and cancels it; the file's contents.
    std::string ExportActiveList(const std::string& name) {
        if (!OpenDialog('e', "l", kListEditor)) return "(no list editor: " + Titles() + ")";
        ClickListEditor(kListExport);
        if (!SaveAs(kChooser, name)) return "(no export chooser: " + Titles() + ")";
        ClickListEditor(kListCancel);
        if (!WaitGone(kListEditor)) return "(the list editor stays: " + Titles() + ")";
        return pvtest::ReadFile(dir / ("home/Documents/Kestro/" + name));
    }
    // The top of what a quote monitor shows white over its black in the
    // screen's column `x` below `top`: its cell editor (`filled`) or the
    // frame of its active cell; -1 when none shows.
    static int WhiteTop(int x, int top, bool filled) {
        const wxImage image = uitest::ScreenImage();
        const auto white = [&](int y) {
            return image.GetRed(x, y) > 230 && image.GetGreen(x, y) > 230 && image.GetBlue(x, y) > 230;
        };
        for (int y = top; image.IsOk() && y + 4 < std::min(top + 300, image.GetHeight()); ++y)
            if (white(y) && (!filled || white(y + 4))) return y;
        return -1;
    }
    // Whether the screen shows anything but black (a monitor's text) in
    // `box`.
    static bool Drawn(const wxRect& box) {
        const wxImage image = uitest::ScreenImage();
        for (int y = box.y; image.IsOk() && y <= box.GetBottom(); ++y)
            for (int x = box.x; x <= box.GetRight(); ++x)
                if (std::max({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)}) > 100)
                    return true;
        return false;
    }
    // Exports the symbols of the quote monitor docked at the main window's
    // left edge (its pop-up menu's Export Symbols To > List File...) to
    // `name` in the documents folder.
    bool ExportMonitor(const std::string& name) {
        const std::string path = dir / ("home/Documents/Kestro/" + name);
        return MonitorMenu("", 11, true, [&] { return Shows("Save As"); }) && SaveAs("Save As", name) &&
               uitest::PumpUntil([&] { return pvtest::Exists(path); }, 10000);
    }
    // Text put on the clipboard as another program on the display puts it.
    void CopyText(const std::string& text) {
        ASSERT_TRUE(wxTheClipboard->Open());
        wxTheClipboard->SetData(new wxTextDataObject(text));
        wxTheClipboard->Close();
        uitest::Pump(2);
    }

    // The document manager (File > Document Manager; 455 by 252 units).
    // ChooseDocument chooses the one document of its list that starts with
    // `letter`, typed over the list: the list's type-ahead forgets what was
    // typed after half a second without a key, which a loaded machine can
    // leave between two keys (a whole name typed once chose "Watch List" by
    // its "w"). True once the Load button's label shows enabled (dark, not
    // grey): a document is chosen; the click and the letter are tried again
    // while it stays grey.
    static constexpr const char* kDocMgr = "Document Manager";
    const wxSize kDocMgrSize{455, 252};
    bool ChooseDocument(char letter) {
        const auto loadEnabled = [&] {
            const wxImage screen = uitest::ScreenImage();
            const wxRect label = DialogScreenRect(kDocMgr, kDocMgrSize, wxRect(56, 237, 25, 8))
                                     .Intersect(wxRect(screen.GetSize()));
            for (int y = label.y; y <= label.GetBottom(); ++y)
                for (int x = label.x; x <= label.GetRight(); ++x)
                    if (std::max({screen.GetRed(x, y), screen.GetGreen(x, y), screen.GetBlue(x, y)}) < 90)
                        return true;
            return false;
        };
        for (int tries = 0; tries < 3; ++tries) {
            ClickDialog(kDocMgr, kDocMgrSize, wxPoint(290, 120));
            uitest::TypeText(std::string(1, letter));
            if (uitest::PumpUntil(loadEnabled, 8000)) return true;
        }
        return false;
    }

    // The filter dialog (Edit > Kestro Filter; 330 by 211 units): its
    // buttons and the item lists of its tabs.
    static constexpr const char* kFilterDlg = "Edit Filter";
    void ClickFilterDlg(const wxPoint& at) { ClickDialog(kFilterDlg, wxSize(330, 211), at); }
    const wxPoint kFilterClose{297, 32};
    const wxRect kFilterItems{7, 35, 256, 136};
    std::string ReportCalls() const {
        std::string calls;
        for (const auto& request : standin.Calls())
            if (request.call.find("report") != std::string::npos) calls += request.call + "\n";
        return calls;
    }
    // A chart of ZEL opened by its symbol typed over the main window (a
    // letter opens Symbol Entry, the rest once it shows, Enter); true once
    // the chart's picture has settled.
    ::testing::AssertionResult OpenChart() {
        const wxImage before = ChartPicture();
        int tries = 0;
        for (; tries < 3 && !Shows("Symbol Entry"); ++tries) {
            OverMain();
            Key('z');
            WaitFor("Symbol Entry", 15000);
        }
        if (!Shows("Symbol Entry")) {
            uitest::SaveScreenBox(Main(), "restart-no-symbol-entry");
            return ::testing::AssertionFailure() << "no Symbol Entry after " << tries << " tries, keys to "
                                                 << uitest::KeyFocus();
        }
        uitest::TypeText("el");
        Key(WXK_RETURN);
        if (!WaitGone("Symbol Entry", 30000)) return ::testing::AssertionFailure() << "Symbol Entry stayed";
        // The chart once it shows (a loaded machine loads it slowly) and its
        // picture has settled: the screen under Symbol Entry just gone
        // differs too, for the moment until the main window repaints it.
        if (!uitest::PumpUntil([&] { return Differences(SettledChart(), before) > 0; }, 120000))
            return ::testing::AssertionFailure() << "no chart";
        return ::testing::AssertionSuccess();
    }
    // The screen over the left part of the first chart window's price pane
    // (a chart opened alone takes the main window's middle): its oldest
    // bars, which the quotes of the day leave alone.
    wxImage ChartPicture() const {
        const wxRect main = Main();
        const wxImage screen = uitest::ScreenImage();
        const wxRect part(main.x + main.width * 18 / 100, main.y + main.height * 18 / 100,
                          main.width * 52 / 100, main.height * 27 / 100);
        return screen.IsOk() && !main.IsEmpty() ? screen.GetSubImage(part) : wxImage();
    }

    // The grippers of the toolbars docked at the main window's top (or
    // bottom): their
    // dots (dark grey, a lighter one right of and below each, four pixels
    // apart down the bar), the middle of each, left to right and row by row.
    std::vector<wxPoint> ToolBarGrippers(bool bottom = false) const {
        const wxRect main = Main();
        const int top = bottom ? main.GetBottom() - 160 : main.y;
        const wxImage image = uitest::ScreenImage();
        std::vector<wxPoint> found;
        if (!image.IsOk() || main.IsEmpty()) return found;
        // (Read from the image's bytes: a loaded machine's reads must stay
        // quick enough for two of them to see the bars settled.)
        const unsigned char* data = image.GetData();
        const int width = image.GetWidth();
        const auto dot = [&](int x, int y) {
            if (x < 0 || y < 0 || x + 1 >= width || y + 1 >= image.GetHeight()) return false;
            const unsigned char* p = data + (static_cast<std::size_t>(y) * width + x) * 3;
            return p[0] == 0x58 && p[1] == 0x58 && p[2] == 0x57 && p[3] == 0x84 &&
                   p[static_cast<std::size_t>(width) * 3] == 0x84;
        };
        for (int y = top; y < top + 160; ++y)
            for (int x = main.x; x < main.GetRight() - 60; ++x) {
                if (!dot(x, y) || dot(x, y - 4) || !dot(x, y + 4) || !dot(x, y + 8)) continue;
                int n = 3;
                while (dot(x, y + 4 * n))
                    ++n;
                found.emplace_back(x + 1, y + 2 * n);
            }
        return found;
    }
    static std::string GrippersText(const std::vector<wxPoint>& points) {
        std::string text;
        for (const wxPoint& p : points)
            text += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
        return text;
    }
    // The grippers once two reads a moment apart agree: a bar just shown,
    // hidden or moved leaves its row's others where they were until the
    // next layout, and a loaded machine paints that late. Empty when they
    // did not settle.
    std::vector<wxPoint> SettledGrippers(bool bottom = false) const {
        std::vector<wxPoint> last, now;
        int reads = 0;
        uitest::PumpUntil(
            [&] {
                last = now;
                now = ToolBarGrippers(bottom);
                return !uitest::PumpUntil([] { return false; }, 300) && ++reads > 1 && now == last;
            },
            60000);
        return now == last ? now : std::vector<wxPoint>();
    }
    // The pointer moved to `to`, once the display has it there.
    void PointerTo(const wxPoint& to) {
        sim.MouseMove(to);
        uitest::PumpUntil([&] { return wxGetMousePosition() == to; }, 2000);
    }
    // A drag with the left button from `from()` (read again for each try)
    // to a point of the screen: pressed there, moved in steps, held at the
    // end until `feedback` (or `done`) shows (the floating window, the
    // gripper on its new row, a dragged header's picture), then let go;
    // tried again while what it does (`done`) did not show. A busy program
    // gets the pointer's moves late and merged, and a toolbar follows a drag
    // only from its second move on, so the pointer goes on moving there, a
    // pixel to and fro, until it has. False when no try showed it (`from()`
    // gives no point: nothing to drag). With `acrossInOneMove` the steps go
    // along the start's row and the pointer then goes to `to` in one move: a
    // toolbar whose pointer stops on the edge between two rows of docked
    // bars opens a row of its own there, as it does for a user who lets go
    // on that edge.
    bool DragUntil(const std::function<std::optional<wxPoint>()>& from, const wxPoint& to,
                   const std::function<bool()>& done, const std::function<bool()>& feedback = nullptr,
                   bool acrossInOneMove = false) {
        for (int tries = 0; tries < 3; ++tries) {
            // (A try whose result showed only after the wait below.)
            if (tries > 0 && done()) return true;
            const std::optional<wxPoint> start = from();
            if (!start) return false;
            PointerTo(*start);
            sim.MouseDown();
            uitest::Pump(2);
            const wxPoint along = acrossInOneMove ? wxPoint(to.x, start->y) : to;
            for (int step = 1; step <= 20; ++step)
                PointerTo(*start + (along - *start) * step / 20);
            int moves = 0;
            const bool shown = uitest::PumpUntil(
                [&] {
                    if (feedback ? feedback() : done()) return true;
                    sim.MouseMove(to + wxPoint(++moves % 2, 0));
                    return false;
                },
                15000);
            PointerTo(to);
            sim.MouseUp();
            // What the drag did stays once the button is up.
            if (shown && uitest::PumpUntil(
                             [&] { return !uitest::PumpUntil([] { return false; }, 300) && done(); }, 30000))
                return true;
        }
        return false;
    }
    // View > Toolbars... ("Customize"): its toolbars list's check box of
    // row `row` clicked, and the sheet closed with OK.
    void ClickSheetRow(int row) {
        const wxRect box = BoxOf("Customize");
        sim.MouseMove(box.GetPosition() + wxPoint(27, 86 + 23 * row));
        uitest::Pump(2);
        sim.MouseClick();
        uitest::Pump(3);
    }
    void CloseSheet() {
        const wxRect box = BoxOf("Customize");
        sim.MouseMove(box.GetPosition() + wxPoint(box.width - 60, box.height - 25));
        uitest::Pump(2);
        sim.MouseClick();
        EXPECT_TRUE(WaitGone("Customize")) << Titles();
    }
    // "Configure Quick Buttons" (330 by 196 units).
    static constexpr const char* kQuickDlg = "Configure Quick Buttons";
    const wxSize kQuickSize{330, 196};
    // The chart's picture once it has stayed the same for a moment.
    wxImage SettledChart() const {
        wxImage last;
        int same = 0;
        uitest::PumpUntil(
            [&] {
                const wxImage now = ChartPicture();
                same = Differences(now, last) == 0 ? same + 1 : 0;
                last = now;
                return !uitest::PumpUntil([] { return false; }, 250) && same >= 4;
            },
            30000);
        return last;
    }
    // The chart macro editor (Edit > Chart Macro) and the places of its
    // tabs and controls from its top-left corner.
    static constexpr const char* kMacroSheet = "Edit Chart Macro";
    const wxPoint kMacroItems{301, 25}, kMacroIndicators{403, 25}, kMacroNewIndicator{92, 469},
        kMacroUnits1{380, 222}, kMacroNewItem{75, 454}, kMacroIndicator{420, 217}, kMacroOk{501, 556};
    // Clicks the macro editor at `at`; with `changes`, until what it shows
    // changes (a click it did not take is given again; a tab or button
    // that took it changes the sheet). False when it never did.
    bool ClickSheet(const wxPoint& at, bool changes = true) {
        for (int tries = 0; tries < 3; ++tries) {
            const wxRect box = BoxOf(kMacroSheet);
            if (box.IsEmpty()) return false;
            PointerTo(box.GetPosition() + at);
            const wxImage before = changes ? Settled(box) : wxImage();
            sim.MouseClick();
            uitest::Pump(3);
            if (!changes || uitest::PumpUntil([&] { return Differences(Settled(box), before) > 0; }, 10000))
                return true;
        }
        return false;
    }
    // A report window (the main window's first child, 1100 by 800): the
    // edges of its grid's column headers on the screen, left to right.
    static constexpr int kHeaderY = 132;
    std::vector<int> HeaderEdges() const {
        const wxImage image = uitest::ScreenImage();
        std::vector<int> edges;
        if (!image.IsOk()) return edges;
        for (int x = 240; x < 1060; ++x)
            if (image.GetRed(x, kHeaderY) == 0xCD && image.GetGreen(x, kHeaderY) == 0xC7 &&
                image.GetBlue(x, kHeaderY) == 0xC2)
                edges.push_back(x);
        return edges;
    }
    // What `read` gives once two reads a moment apart agree (the last read
    // when they never did within `ms`).
    template <typename T> static T SettledRead(const std::function<T()>& read, int ms = 30000) {
        T last, now;
        int reads = 0;
        uitest::PumpUntil(
            [&] {
                last = now;
                now = read();
                return !uitest::PumpUntil([] { return false; }, 300) && ++reads > 1 && now == last;
            },
            ms);
        return now;
    }
    // (The pointer rests on the grid's empty part: a tool tip of the bar
    // where the keys were typed would cover the headers.)
    std::vector<int> SettledEdges() {
        PointerTo(wxPoint(640, 450));
        return SettledRead<std::vector<int>>([this] { return HeaderEdges(); });
    }
    static std::vector<int> Widths(const std::vector<int>& edges) {
        std::vector<int> widths;
        for (std::size_t i = 1; i < edges.size(); ++i)
            widths.push_back(edges[i] - edges[i - 1]);
        return widths;
    }
    static std::string EdgesText(const std::vector<int>& edges) {
        std::string text;
        for (int x : edges)
            text += std::to_string(x) + " ";
        return text;
    }
    // "Save Report View Format" (290 by 200 units).
    static constexpr const char* kSaveView = "Save Report View Format";
    const wxSize kSaveViewSize{290, 200};
    // The grid's pop-up menu (a right click on its first row), View > Save
    // Format...; true once its dialog shows.
    bool ReportMenuSaveFormat() {
        for (int tries = 0; tries < 3; ++tries) {
            PointerTo(wxPoint(300, 168));
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            if (!uitest::PumpUntil(MenuShows, 10000)) continue;
            uitest::PumpUntil([] { return false; }, 300);
            for (int i = 0; i < 8; ++i)
                Key(WXK_UP);
            const wxRect menu = uitest::TopPopupBox();
            Key(WXK_RIGHT);
            uitest::PumpUntil([&] { return uitest::TopPopupBox() != menu; }, 2000);
            Key(WXK_RETURN);
            if (WaitFor(kSaveView, 15000)) return true;
            CloseMenus();
        }
        return false;
    }
    // The report window's picture once it has settled: its caption and
    // its grid.
    wxImage ReportPicture() const { return Settled(wxRect(212, 100, 850, 480)); }
    // The last entry of the report combo chosen (its list opened by its
    // arrow, End, Enter): the report window it opens in place of any other
    // (closed by its caption's close box first), once its grid shows.
    // An entry of the report combo chosen (its list opened by its arrow):
    // the last one (End) or " <new report>" (Home, Down), Enter. True once
    // a report window shows its grid.
    bool ChooseReport(bool last) {
        const wxImage before = ReportPicture();
        PointerTo(wxPoint(485, 72));
        sim.MouseClick();
        if (!uitest::PumpUntil(MenuShows, 10000)) return false;
        if (last) {
            Key(WXK_END);
        } else {
            Key(WXK_HOME);
            Key(WXK_DOWN);
        }
        Key(WXK_RETURN);
        return uitest::PumpUntil(
            [&] { return Differences(ReportPicture(), before) > 0 && SettledEdges().size() == 7; }, 60000);
    }
    // Three symbols pasted into the list editor (Edit > Stock List), OK:
    // the active list.
    bool PasteActiveList() {
        CopyText("trib\najz\nzel\n");
        if (!OpenDialog('e', "l", kListEditor)) return false;
        ClickListEditor(kListPaste);
        ClickListEditor(kListOk);
        return WaitGone(kListEditor);
    }
    wxImage OpenLastReport() {
        if (!ChooseReport(true)) return wxImage();
        return ReportPicture();
    }
    // What a quote monitor shows, read on the screen from a point of its
    // black (`seed`, in a row without symbols): its window (the grey column
    // at its left edge, from its top to its bottom); the grid lines in the
    // seed's row (where each run of lines and edges starts, from the
    // window's left edge: the cells' widths); its headings (the grey band
    // above its cells) as shown; the symbol field of each column, its rows
    // read as bright or dark (the quote's colours follow the market, and so
    // do the prices right of the symbol; the alert flags left of it follow
    // the alarms); and, for a docked monitor, the tab strip below it. The
    // monitor paints in its own colours: the window's grey, its cells'
    // black, their edges' darker grey and white.
    struct MonitorShown {
        wxRect window;
        std::vector<int> lines;
        wxImage headings, symbols, strip;
        static bool Same(const wxImage& a, const wxImage& b) {
            return (!a.IsOk() && !b.IsOk()) || Differences(a, b) == 0;
        }
        bool operator==(const MonitorShown& o) const {
            return window == o.window && lines == o.lines && Same(headings, o.headings) &&
                   Same(symbols, o.symbols) && Same(strip, o.strip);
        }
        std::string Text() const {
            std::string text = "window " + std::to_string(window.x) + "," + std::to_string(window.y) + " " +
                               std::to_string(window.width) + "x" + std::to_string(window.height) + ", lines";
            for (int x : lines)
                text += " " + std::to_string(x);
            // The rows of the first column's symbols: their pitch.
            text += ", symbol rows";
            for (int y = 0; symbols.IsOk() && y < symbols.GetHeight(); ++y) {
                bool lit = false, above = false;
                for (int x = 0; x < kSymbolField; ++x) {
                    lit = lit || symbols.GetRed(x, y) != 0;
                    above = above || (y > 0 && symbols.GetRed(x, y - 1) != 0);
                }
                if (lit && !above) text += " " + std::to_string(y);
            }
            return text + ", headings " + std::to_string(headings.IsOk() ? headings.GetHeight() : 0) +
                   " rows";
        }
    };
    // A cell's symbol field from its left edge (past its edge, its inset and
    // the alert flags), and the part of it a symbol of the table fills.
    static constexpr int kSymbolFrom = 31, kSymbolField = 48, kStripHeight = 24;
    // (Read in parts, the seed's row, the window's left column, then the
    // window: a capture of the whole screen costs a loaded machine too long
    // for two reads a moment apart to agree.)
    static MonitorShown MonitorShows(const wxPoint& seed, bool withStrip) {
        MonitorShown shown;
        const wxRect screen = uitest::ScreenBox();
        const auto grey = [](const wxImage& image, int x, int y, int level) {
            if (!image.IsOk() || x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight())
                return false;
            const unsigned char* p =
                image.GetData() + (static_cast<std::size_t>(y) * image.GetWidth() + x) * 3;
            return p[0] == level && p[1] == level && p[2] == level;
        };
        const auto own = [&](const wxImage& image, int x, int y) {
            return grey(image, x, y, 0) || grey(image, x, y, 128) || grey(image, x, y, 192) ||
                   grey(image, x, y, 255);
        };
        const wxImage row = uitest::ScreenImage(wxRect(screen.x, seed.y, screen.width, 1));
        if (!grey(row, seed.x, 0, 0)) return shown;
        int left = seed.x, right = seed.x;
        while (own(row, left - 1, 0))
            --left;
        while (own(row, right + 1, 0))
            ++right;
        const wxImage column = uitest::ScreenImage(wxRect(left, screen.y, 1, screen.height));
        if (!grey(column, 0, seed.y, 192)) return shown;
        int top = seed.y, bottom = seed.y;
        while (grey(column, 0, top - 1, 192))
            --top;
        while (grey(column, 0, bottom + 1, 192))
            ++bottom;
        shown.window = wxRect(wxPoint(left, top), wxPoint(right, bottom));
        const wxImage image = uitest::ScreenImage(wxRect(
            shown.window.GetPosition(), shown.window.GetSize() + wxSize(0, withStrip ? kStripHeight : 0)));
        if (!image.IsOk() || image.GetHeight() <= bottom - top) return MonitorShown();
        // The window's columns from here on, its rows from its top.
        const int width = shown.window.width, height = shown.window.height, at = seed.y - top;
        std::vector<int> cellLefts;
        for (int x = 1; x < width; ++x) {
            if (!grey(image, x, at, 0) && grey(image, x - 1, at, 0)) shown.lines.push_back(x);
            if (grey(image, x, at, 128)) cellLefts.push_back(x);
        }
        // The cells start below the headings' grey (in a column of the first
        // cell left of its symbol and its headings).
        int cells = 0;
        while (cells < height && grey(image, kSymbolFrom - 4, cells, 192))
            ++cells;
        if (cells > 0) shown.headings = image.GetSubImage(wxRect(0, 0, width, cells));
        shown.symbols = wxImage(kSymbolField * std::max<int>(1, cellLefts.size()), height - cells);
        unsigned char* out = shown.symbols.GetData();
        for (std::size_t i = 0; i < cellLefts.size(); ++i)
            for (int y = cells; y < height; ++y)
                for (int x = 0; x < kSymbolField; ++x) {
                    const int from = cellLefts[i] + kSymbolFrom + x;
                    const bool bright =
                        from < width && std::max({image.GetRed(from, y), image.GetGreen(from, y),
                                                  image.GetBlue(from, y)}) > 100;
                    const unsigned char v = bright ? 255 : 0;
                    unsigned char* o = out + (static_cast<std::size_t>(y - cells) * shown.symbols.GetWidth() +
                                              i * kSymbolField + x) *
                                                 3;
                    o[0] = o[1] = o[2] = v;
                }
        if (withStrip) shown.strip = image.GetSubImage(wxRect(0, height, width, image.GetHeight() - height));
        return shown;
    }
    // Whether a monitor's first cell is its active one: the white frame's
    // top edge crosses the first column's symbol field above its symbol.
    static bool FirstCellActive(const MonitorShown& shown) {
        for (int y = 0; shown.symbols.IsOk() && y < std::min(3, shown.symbols.GetHeight()); ++y)
            for (int x = 0; x < kSymbolField; ++x)
                if (shown.symbols.GetRed(x, y) != 0) return true;
        return false;
    }
    // What the monitor shows once two reads a moment apart agree (a trade
    // blinks its cell), the pointer at `away` (a cell's tip would cover it).
    MonitorShown SettledMonitor(const wxPoint& seed, bool withStrip, const wxPoint& away) {
        PointerTo(away);
        MonitorShown last, now;
        uitest::PumpUntil(
            [&] {
                last = now;
                now = MonitorShows(seed, withStrip);
                return !uitest::PumpUntil([] { return false; }, 300) && now == last && !now.window.IsEmpty();
            },
            10000);
        return now;
    }
    // The quote monitor's Properties (its pop-up menu's last item) on the
    // monitor docked at the main window's left edge: "Field Headings"
    // checked on General, and on Fields the next entry of the Quote Format
    // list ("Sym, Last, Chg, %Chg" after the first monitor's "Sym, Last,
    // Chg, Vol"), OK. The controls are clicked at their places from the
    // sheet's corner.
    static constexpr const char* kMonitorSheet = "Quote Monitor Properties";
    const wxPoint kFieldHeadings{28, 417}, kQuoteFormat{300, 67};
    ::testing::AssertionResult ChangeMonitorFormat() {
        if (!MonitorMenu("", 1, false, [&] { return Shows(kMonitorSheet); }))
            return ::testing::AssertionFailure() << "no sheet: " << Titles() << menuHeights;
        const wxRect box = BoxOf(kMonitorSheet);
        const wxRect check(box.GetPosition() + kFieldHeadings - wxPoint(8, 8), wxSize(16, 16));
        const wxRect tabs(box.x, box.y, box.width, 50);
        const wxImage unchecked = Settled(check), general = Settled(tabs);
        PointerTo(check.GetPosition() + wxPoint(8, 8));
        sim.MouseClick();
        if (!uitest::PumpUntil([&] { return Differences(uitest::ScreenImage(check), unchecked) > 0; }, 10000))
            return ::testing::AssertionFailure() << "Field Headings stayed unchecked";
        OverDialog(kMonitorSheet);
        Key(WXK_PAGEDOWN, wxMOD_CONTROL);
        if (!uitest::PumpUntil([&] { return Differences(uitest::ScreenImage(tabs), general) > 0; }, 10000))
            return ::testing::AssertionFailure() << "no Fields page";
        // The list opened by a click (given again while it did not open),
        // its next entry chosen with the keys.
        const wxRect format(box.GetPosition() + kQuoteFormat - wxPoint(150, 12), wxSize(300, 24));
        const wxImage first = Settled(format);
        const auto changed = [&] { return Differences(uitest::ScreenImage(format), first) > 0; };
        for (int tries = 0; tries < 3 && !changed(); ++tries) {
            PointerTo(box.GetPosition() + kQuoteFormat);
            sim.MouseClick();
            if (!uitest::PumpUntil(MenuShows, 5000)) continue;
            uitest::PumpUntil([] { return false; }, 300);
            Key(WXK_DOWN);
            Key(WXK_RETURN);
            uitest::PumpUntil([&] { return !MenuShows() && changed(); }, 5000);
        }
        uitest::SaveScreenBox(box, "restart-monitor-format");
        if (!changed()) return ::testing::AssertionFailure() << "the Quote Format stayed";
        OverDialog(kMonitorSheet);
        Key('o', wxMOD_ALT);
        if (!WaitGone(kMonitorSheet)) return ::testing::AssertionFailure() << "the sheet stays";
        return ::testing::AssertionSuccess();
    }

    // The bars between the panes of a chart window split one over the
    // other (a chart opened alone takes the main window's middle): the tops
    // of the white runs that cross its panes whole, read at their left
    // edge, middle and right edge, below its scaling bar and above its
    // frame's lower edge.
    std::vector<int> ChartBars() const {
        const wxRect main = Main();
        const int top = main.y + main.height * 20 / 100, height = main.height * 55 / 100;
        std::vector<wxImage> columns;
        for (int x : {main.width * 20 / 100, main.width * 55 / 100, main.width * 95 / 100})
            columns.push_back(uitest::ScreenImage(wxRect(main.x + x, top, 1, height)));
        const auto white = [&](int y) {
            for (const wxImage& c : columns)
                if (!c.IsOk() || y >= c.GetHeight() || c.GetRed(0, y) != 255 || c.GetGreen(0, y) != 255 ||
                    c.GetBlue(0, y) != 255)
                    return false;
            return true;
        };
        std::vector<int> bars;
        for (int y = 0; y < height; ++y)
            if (white(y) && (y == 0 || !white(y - 1))) bars.push_back(top + y);
        return bars;
    }
    std::vector<int> SettledBars() const {
        return SettledRead<std::vector<int>>([this] { return ChartBars(); });
    }
    // The chart window's frame type: the Chart menu's title clicked (its
    // letter is Create's too), Chart Layout > Frame Type and its entry
    // `downs` below "Simple" chosen with the keys. True once as many bars
    // between panes show as the type has (one for "1x1 h", 2 down; none
    // for "Simple").
    const wxPoint kChartMenuTitle{212, 12};
    ::testing::AssertionResult ChooseFrameType(int downs, std::size_t bars) {
        for (int tries = 0; tries < 3; ++tries) {
            PointerTo(Main().GetPosition() + kChartMenuTitle);
            sim.MouseClick();
            if (!uitest::PumpUntil(MenuShows, 10000)) continue;
            uitest::PumpUntil([] { return false; }, 300);
            for (int i = 0; i < 3; ++i)
                Key(WXK_DOWN);
            for (int i = 0; i < 2; ++i) {
                const wxRect menu = uitest::TopPopupBox();
                Key(WXK_RIGHT);
                uitest::PumpUntil([&] { return uitest::TopPopupBox() != menu; }, 2000);
            }
            for (int i = 0; i < downs; ++i)
                Key(WXK_DOWN);
            Key(WXK_RETURN);
            if (uitest::PumpUntil([&] { return !MenuShows() && ChartBars().size() == bars; }, 30000))
                return ::testing::AssertionSuccess();
            CloseMenus();
        }
        return ::testing::AssertionFailure() << "bars between panes: " << EdgesText(ChartBars());
    }

    int quoteMenuHeight = 0; // the height of a quote monitor's pop-up menu
    std::string menuHeights;
};

// The table, in two cases of its own (each about half the starts' time):
// one session makes every row's thing through the program's own windows,
// File > Exit; the next start shows it again and, opened and confirmed with
// nothing changed, every dialog writes back what it read; its File > Exit
// leaves the settings and documents as the first left them.
TEST_F(RestartPeer, WindowsComeBackAtTheirPlaces) {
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
        ASSERT_TRUE(Menu('v', item)) << item << ": " << Titles();
    // Quote monitors detached through their pop-up menus and moved: the
    // first one detached, a second made from its menu and detached, the
    // first re-attached, a third made and detached. The third holds the
    // first detached bar (freed by the re-attach), the second the next one:
    // a new start must give each its own bar and place back, not the bars
    // in the order of the tabs.
    // (A detached monitor opens at one place: each is moved before the next
    // is made, so that the pointer finds the one it means.)
    const auto place = [&](const std::string& monitor, const wxRect& box) {
        return uitest::PlaceWindowOf(pid, monitor, box) &&
               uitest::PumpUntil([&] { return BoxOf(monitor) == box; }, 5000);
    };
    const std::string first = DetachMonitor();
    ASSERT_FALSE(first.empty()) << Titles() << menuHeights;
    ASSERT_TRUE(place(first, wxRect(560, 80, 300, 200))) << first;
    ASSERT_TRUE(NewMonitorFrom(first)) << Titles() << menuHeights;
    const std::string second = DetachMonitor();
    ASSERT_FALSE(second.empty()) << Titles() << menuHeights;
    std::vector<std::pair<std::string, wxRect>> monitors = {{second, wxRect(500, 300, 380, 240)}};
    ASSERT_TRUE(place(second, monitors[0].second)) << second;
    ASSERT_TRUE(MonitorMenu(first, 3, false, [&] { return !Shows(first); })) << Titles() << menuHeights;
    ASSERT_TRUE(NewMonitorFrom(second)) << Titles() << menuHeights;
    const std::string third = DetachMonitor();
    ASSERT_FALSE(third.empty()) << Titles() << menuHeights;
    monitors.emplace_back(third, wxRect(120, 420, 360, 220));
    ASSERT_TRUE(place(third, monitors[1].second)) << third;
    // What each detached monitor shows (read in a row of its cells, the
    // pointer over the empty workspace).
    const wxPoint away = mainBox.GetPosition() + wxPoint(260, 170);
    const auto seedOf = [](const wxRect& box) { return box.GetPosition() + wxPoint(30, box.height * 2 / 3); };
    std::vector<MonitorShown> shown;
    for (const auto& [monitor, box] : monitors) {
        shown.push_back(SettledMonitor(seedOf(box), false, away));
        ASSERT_FALSE(shown.back().window.IsEmpty()) << monitor;
    }
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    // What was made is in the settings.
    EXPECT_EQ(Value(made, "Settings", "Window x"), "int:40");
    EXPECT_EQ(Value(made, "Settings", "Maximized state"), "int:0");
    EXPECT_EQ(Value(made, "KESTROBarState", "Status Bar"), "int:0");
    int detached = 0;
    for (int i = 1; i <= 8; ++i) {
        const std::string id = Value(made, "Quote Monitors", "Monitor " + std::to_string(i) + " ID");
        detached += !id.empty() && id != "int:0";
    }
    EXPECT_EQ(detached, 2) << pvtest::ReadFile(dir / "config/palvenor/registry");
    for (const char* bar : {"Market Watch", "List Viewer", "Stock Profile", "Intra-day Charts"})
        EXPECT_TRUE(BarHidden(made, bar)) << bar;
    EXPECT_FALSE(BarHidden(made, "Quote Monitors"));

    ASSERT_TRUE(Start());
    // The places come back: the main window's, each detached monitor's.
    EXPECT_EQ(Main(), mainBox);
    for (const auto& [monitor, box] : monitors)
        EXPECT_EQ(BoxOf(monitor), box) << monitor << ": " << Titles();
    // Each shows what it showed.
    for (std::size_t i = 0; i < monitors.size(); ++i) {
        const wxRect& box = monitors[i].second;
        MonitorShown again;
        EXPECT_TRUE(uitest::PumpUntil(
            [&] { return (again = SettledMonitor(seedOf(box), false, away)) == shown[i]; }, 30000))
            << monitors[i].first << " before File > Exit: " << shown[i].Text()
            << "\nafter the new start: " << again.Text();
        uitest::SaveScreenBox(box, i == 0 ? "restart-detached-1" : "restart-detached-2");
    }
    std::cerr << "closed\n";
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    std::cerr << "exited\n";
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

TEST_F(RestartPeer, SettingsAndDocumentsComeBack) {
    ASSERT_TRUE(Start());
    // every page of Tools > Options, confirmed
    ASSERT_TRUE(OpenDialog('t', "o", "Options")) << Titles();
    ConfirmPages("Options", 9);
    // The time frame table: Time Frame 1 of the daily charts changed.
    ASSERT_TRUE(OpenTimeFrames()) << Titles();
    ConfirmTimeFrames("777");
    // The chart macro saved under a name of the user's (File > Save >
    // Chart Macro): the file, and the active macro.
    ASSERT_TRUE(Menu('f', "sm")) << Titles();
    ASSERT_TRUE(SaveAs("Save Chart Macro", "rowmacro")) << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    EXPECT_EQ(Value(made, "Time Frames", "Daily 4"), "int:777");
    const std::string macro = Value(made, "Settings", "Chart Macro");
    EXPECT_NE(macro.find("/Kestro/rowmacro.CHM"), std::string::npos) << macro;
    EXPECT_TRUE(madeFiles.count("Documents/Kestro/rowmacro.CHM")) << FileChanges({}, madeFiles);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenDialog('t', "o", "Options")) << Titles();
    ConfirmPages("Options", 9);
    ASSERT_TRUE(OpenTimeFrames()) << Titles();
    ConfirmTimeFrames("");
    std::cerr << "closed\n";
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    std::cerr << "exited\n";
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// The lists: a local list made in the list editor (Edit > Stock List: the
// symbols pasted, a title typed) and exported to a .lst file, then uploaded
// as the active list and saved on the server (File > Save > List). After a
// new start the file imported into the editor exports the same file again,
// and the server list loaded in the document manager exports the same
// symbols and title. The quote monitor the symbols were typed into, its bar
// made wider and its format changed in its Properties (field headings, a
// wider quote format), shows the same after the new start.
TEST_F(RestartPeer, ListsComeBack) {
    ASSERT_TRUE(Start());
    CopyText("trib\najz\nzel\n");
    ASSERT_TRUE(OpenDialog('e', "l", kListEditor)) << Titles();
    ClickListEditor(kListTitle);
    uitest::TypeText("rowlist");
    ClickListEditor(kListPaste);
    ClickListEditor(kListExport);
    ASSERT_TRUE(SaveAs(kChooser, "rowlist.lst")) << Titles();
    ClickListEditor(kListOk);
    ASSERT_TRUE(WaitGone(kListEditor)) << Titles();
    // The active list, saved under its title.
    ASSERT_TRUE(Menu('f', "sl")) << Titles();
    ASSERT_TRUE(WaitFor("Save Stock List")) << Titles();
    OverDialog("Save Stock List");
    Key(WXK_RETURN);
    ASSERT_TRUE(WaitGone("Save Stock List")) << Titles();
    // The quote monitor docked at the left edge: three symbols typed into
    // it (a double click opens the first cell's editor; Enter moves to the
    // next cell, where a typed letter opens the editor), the last one
    // deleted again (Up goes to it, Delete). The editor shows white over the
    // black monitor, the active cell a white frame: the keys wait for them.
    // They are looked for in a column between a row's quote flag (white on
    // a coloured square, drawn when the symbol's first quote comes) and its
    // symbol's text.
    OverMain(wxPoint(60, Main().height / 2));
    const int column = Main().x + 24, top = wxGetMousePosition().y - 15;
    int frame = top - 1;
    // The active cell's frame once it shows where `there` holds, read twice
    // the same (a paint may have only part of it on the screen).
    const auto frameWhere = [&](const std::function<bool(int)>& there) {
        int seen = -1;
        uitest::PumpUntil(
            [&] {
                const int now = WhiteTop(column, top, false);
                const bool settled = now == seen && there(now);
                seen = now;
                return settled;
            },
            10000);
        return seen;
    };
    const auto editing = [&] { return std::abs(WhiteTop(column, top, true) - frame) <= 3; };
    // The list's save may still be waiting for the server: once it has
    // waited a moment its box shows and the main window takes no clicks
    // until it is done, so a user who saw no editor double-clicks again.
    bool opened = false;
    for (int clicks = 0; clicks < 3 && !opened; ++clicks) {
        uitest::DoubleClickHere();
        opened = uitest::PumpUntil([&] { return WhiteTop(column, top, true) >= 0; }, 10000);
    }
    ASSERT_TRUE(opened) << Titles();
    for (const std::string symbol : {"kalf", "olbe", "zel"}) {
        const int next = frameWhere([&](int y) { return y > frame + 3; });
        ASSERT_GT(next, frame + 3) << symbol;
        frame = next;
        const std::size_t first = symbol == "kalf" ? 0 : 1;
        uitest::TypeText(symbol.substr(0, first));
        ASSERT_TRUE(uitest::PumpUntil(editing, 10000)) << symbol;
        uitest::TypeText(symbol.substr(first));
        Key(WXK_RETURN);
    }
    frame = frameWhere([&](int y) { return y > frame + 3; });
    // Up to the last symbol (the double click may have been below the
    // first cell: a symbol typed there goes to the end of the list).
    wxRect last;
    for (int ups = 0; ups < 4 && !Drawn(last); ++ups) {
        Key(WXK_UP);
        const int above = frameWhere([&](int y) { return y >= 0 && y < frame - 3; });
        ASSERT_GE(above, 0);
        last = wxRect(column, above + 3, 100, frame - above - 6);
        frame = above;
    }
    ASSERT_TRUE(Drawn(last));
    Key(WXK_DELETE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !Drawn(last); }, 10000));
    // Delete only deleted: it opened no editor over the emptied cell.
    EXPECT_LT(WhiteTop(column, top, true), 0);
    ASSERT_TRUE(ExportMonitor("rowmon.lst")) << Titles();
    // The bar made wider by a drag of its edge (the sash between the docked
    // bars and the workspace), so that more than one column of cells shows
    // with its tab strip whole; then the monitor's Properties: field
    // headings, a wider quote format. Its first cell made active by a
    // click, as a new start has it. It is read in a row without symbols,
    // the pointer over the empty workspace.
    const wxRect main = Main();
    const wxPoint seed = main.GetPosition() + wxPoint(30, main.height * 6 / 10);
    const wxPoint away = main.GetPosition() + wxPoint(main.width * 3 / 4, main.height / 3);
    const MonitorShown narrow = SettledMonitor(seed, true, away);
    ASSERT_FALSE(narrow.window.IsEmpty()) << narrow.Text();
    ASSERT_TRUE(DragUntil(
        [&]() -> std::optional<wxPoint> {
            const MonitorShown now = MonitorShows(seed, false);
            if (now.window.IsEmpty()) return std::nullopt;
            return wxPoint(now.window.GetRight() + 4, seed.y);
        },
        wxPoint(narrow.window.GetRight() + 404, seed.y),
        [&] { return MonitorShows(seed, false).window.width > narrow.window.width + 300; }))
        << MonitorShows(seed, false).Text();
    const MonitorShown wide = SettledMonitor(seed, true, away);
    ASSERT_TRUE(ChangeMonitorFormat());
    MonitorShown arranged;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return (arranged = SettledMonitor(seed, true, away)).headings.IsOk(); }, 10000))
        << arranged.Text();
    // (A click the monitor did not take, just after the sheet, is given
    // again.)
    for (int tries = 0; tries < 3 && !FirstCellActive(arranged); ++tries) {
        PointerTo(arranged.window.GetPosition() +
                  wxPoint(kSymbolFrom + 20, arranged.headings.GetHeight() + 8));
        sim.MouseClick();
        uitest::Pump(3);
        uitest::PumpUntil([&] { return FirstCellActive(arranged = SettledMonitor(seed, true, away)); }, 5000);
    }
    ASSERT_TRUE(FirstCellActive(arranged)) << arranged.Text();
    ASSERT_NE(arranged.lines, wide.lines) << "the cells kept their widths: " << arranged.Text();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    auto madeFiles = DocumentsNow();
    const std::string local = madeFiles["Documents/Kestro/rowlist.lst"];
    EXPECT_EQ(local, "rowlist\r\nTRIB\r\nAJZ\r\nZEL\r\n");
    EXPECT_EQ(madeFiles["Documents/Kestro/rowmon.lst"], "KALF\r\nOLBE\r\n");

    ASSERT_TRUE(Start());
    // The monitor shows what it showed: the bar's width, its cells' widths,
    // its headings and symbols, its tab strip.
    MonitorShown again;
    EXPECT_TRUE(
        uitest::PumpUntil([&] { return (again = SettledMonitor(seed, true, away)) == arranged; }, 30000))
        << "before File > Exit: " << arranged.Text() << "\nafter the new start: " << again.Text()
        << "\nheadings differ in " << Differences(again.headings, arranged.headings) << ", symbols in "
        << Differences(again.symbols, arranged.symbols) << ", the tab strip in "
        << Differences(again.strip, arranged.strip);
    uitest::SaveScreenBox(
        wxRect(again.window.GetPosition(), again.window.GetSize() + wxSize(0, kStripHeight)),
        "restart-monitor-shown");
    // The local list: imported and exported again.
    ASSERT_TRUE(OpenDialog('e', "l", kListEditor)) << Titles();
    ClickListEditor(kListImport);
    ASSERT_TRUE(OpenFile(kChooser, "rowlist.lst")) << Titles();
    ClickListEditor(kListExport);
    ASSERT_TRUE(SaveAs(kChooser, "rowcopy.lst")) << Titles();
    ClickListEditor(kListCancel);
    ASSERT_TRUE(WaitGone(kListEditor)) << Titles();
    EXPECT_EQ(pvtest::ReadFile(dir / "home/Documents/Kestro/rowcopy.lst"), local);
    // The server list: loaded in the document manager (chosen by its first
    // letter, Enter) and exported.
    ASSERT_TRUE(OpenDialog('f', "d", kDocMgr)) << Titles();
    ASSERT_TRUE(ChooseDocument('r')) << Titles();
    Key(WXK_RETURN);
    ASSERT_TRUE(WaitGone(kDocMgr)) << Titles();
    EXPECT_EQ(ExportActiveList("rowserver.lst"), local);
    ASSERT_TRUE(ExportMonitor("rowmon2.lst")) << Titles();
    EXPECT_EQ(pvtest::ReadFile(dir / "home/Documents/Kestro/rowmon2.lst"),
              madeFiles["Documents/Kestro/rowmon.lst"]);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    // The document manager, first opened in this session, keeps its place.
    Settings now = SettingsNow();
    for (auto& [section, values] : now)
        for (const char* key : {"DocMgr x", "DocMgr y", "DocMgr width", "DocMgr height"})
            values.erase(key);
    EXPECT_EQ(SettingsChanges(made, now), "");
    auto files = DocumentsNow();
    files.erase("Documents/Kestro/rowcopy.lst");
    files.erase("Documents/Kestro/rowserver.lst");
    files.erase("Documents/Kestro/rowmon2.lst");
    EXPECT_EQ(FileChanges(madeFiles, files), "");
}

// The filters: a condition filter made in the filter dialog (Edit > Kestro
// Filter: an item's picture clicked, True), closed, and saved on the server
// under a name and description typed into "Save Filter" (File > Save >
// Filter). After a new start the filter dialog opens on the same items.
// (A custom filter has no file of its own that the program writes: its
// editor only changes the active one in memory.)
TEST_F(RestartPeer, FiltersComeBack) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenDialog('e', "f", kFilterDlg)) << Titles();
    // An empty work filter opens on Setup, its items on the right: the first
    // one's picture clicked once.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Called("wp_work_filter_execute("); }, 15000));
    ClickFilterDlg(wxPoint(107, 39));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Called("wp_work_filter_set_state("); }, 10000)) << Titles();
    ClickFilterDlg(kFilterClose);
    ASSERT_TRUE(WaitGone(kFilterDlg)) << Titles();
    // Opened again, it shows the filter's items on Selected.
    ASSERT_TRUE(OpenDialog('e', "f", kFilterDlg)) << Titles();
    const wxImage items = DialogPart(kFilterDlg, wxSize(330, 211), kFilterItems);
    ClickFilterDlg(kFilterClose);
    ASSERT_TRUE(WaitGone(kFilterDlg)) << Titles();
    ASSERT_TRUE(Menu('f', "sf")) << Titles();
    ASSERT_TRUE(WaitFor("Save Filter")) << Titles();
    ClickDialog("Save Filter", wxSize(235, 104), wxPoint(122, 13));
    uitest::TypeText("rowfilter");
    ClickDialog("Save Filter", wxSize(235, 104), wxPoint(150, 31));
    uitest::TypeText("rowfilter");
    ClickDialog("Save Filter", wxSize(235, 104), wxPoint(145, 90));
    ASSERT_TRUE(WaitGone("Save Filter")) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Called("wp_filter_set_properties("); }, 10000));
    EXPECT_TRUE(Called("wp_work_filter_save(-1)"));
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();

    ASSERT_TRUE(Start());
    // The work filter belongs to the server session: a new start opens the
    // dialog on an empty one (Setup), and opening and closing it changes no
    // file or setting.
    ASSERT_TRUE(OpenDialog('e', "f", kFilterDlg)) << Titles();
    ClickFilterDlg(kFilterClose);
    ASSERT_TRUE(WaitGone(kFilterDlg)) << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
    // The saved filter loaded in the document manager (the Filters of its
    // tree chosen by their first letter, the filter's first letter typed
    // over the documents, Enter; each the only one of its letter, as for
    // the list above): it runs over the active list, and the filter dialog
    // opens on its items.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenDialog('f', "d", kDocMgr)) << Titles();
    ClickDialog(kDocMgr, kDocMgrSize, wxPoint(60, 20));
    uitest::TypeText("f");
    uitest::PumpUntil([] { return false; }, 700);
    Key(WXK_DOWN);
    uitest::PumpUntil([] { return false; }, 700);
    ASSERT_TRUE(ChooseDocument('r')) << Titles();
    Key(WXK_RETURN);
    ASSERT_TRUE(WaitGone(kDocMgr)) << Titles();
    ASSERT_TRUE(OpenDialog('e', "f", kFilterDlg)) << Titles();
    EXPECT_EQ(Differences(DialogPart(kFilterDlg, wxSize(330, 211), kFilterItems), items), 0);
    ClickFilterDlg(kFilterClose);
    ASSERT_TRUE(WaitGone(kFilterDlg)) << Titles();
    // The run changed the active list: File > Exit asks to save it.
    ASSERT_EQ(ExitSavingList(), 0) << pvtest::ReadFile(out);
    // The document manager, first opened in this session, keeps its place.
    Settings now = SettingsNow();
    for (auto& [section, values] : now)
        for (const char* key : {"DocMgr x", "DocMgr y", "DocMgr width", "DocMgr height"})
            values.erase(key);
    EXPECT_EQ(SettingsChanges(made, now), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// The chart document: a chart opened by its symbol typed over the main
// window (Symbol Entry), a trendline drawn on it with the Chart toolbar's
// first tool, Draw Trendline (the bar docked at the main window's right
// edge), saved with Ctrl+S under a name typed into the save chooser. After
// a new start the file handed to the running program, as a later start
// with its path does (a double click in a file manager), opens the chart
// again: it shows what the first session showed, and File > Exit leaves
// the file, and every setting, as they were.
TEST_F(RestartPeer, ChartDocumentComesBack) {
    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenChart()) << Titles();
    const wxRect main = Main();
    const wxPoint from = main.GetPosition() + wxPoint(main.width * 45 / 100, main.height * 30 / 100);
    const wxPoint to = main.GetPosition() + wxPoint(main.width * 75 / 100, main.height * 20 / 100);
    const wxImage plain = ChartPicture();
    // The tool's button shows pressed before the chart takes the drag (the
    // button under the pointer, read until two reads agree, then clicked).
    const wxPoint tool(main.GetRight() - 15, main.y + 117);
    const wxRect button(tool - wxPoint(10, 10), wxSize(20, 20));
    const auto buttonNow = [&] { return uitest::ScreenImage(button); };
    const wxImage away = buttonNow();
    sim.MouseMove(tool);
    // The button under the pointer: read until it shows lit (unlike the
    // button before the pointer came) and three reads a moment apart agree,
    // so that a late highlight is not taken for the press.
    wxImage hovered;
    int same = 0;
    uitest::PumpUntil(
        [&] {
            const wxImage now = buttonNow();
            same = Differences(now, hovered) == 0 ? same + 1 : 0;
            hovered = now;
            return !uitest::PumpUntil([] { return false; }, 200) && same >= 2 && Differences(now, away) > 0;
        },
        5000);
    // Clicked as a user clicks: the button held down until it shows
    // pressed, then let go (a toggle: clicked once only).
    sim.MouseDown();
    const bool down = uitest::PumpUntil([&] { return Differences(buttonNow(), hovered) > 0; }, 10000);
    sim.MouseUp();
    ASSERT_TRUE(down);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Differences(buttonNow(), hovered) > 0; }, 10000));
    // The trendline dragged on the chart until the chart has taken it: it
    // shows, and the program has stored it with the server (the picture
    // alone may differ by a note that the pointer brought up). On a loaded
    // display the toolkit may still hand the first press after the click to
    // the toolbar, and the drag is lost there; the tool stays chosen, and
    // the drag is made again, as a user would.
    wxImage drawn;
    bool shows = false;
    for (int tries = 0; tries < 3 && !shows; ++tries) {
        sim.MouseMove(from);
        uitest::Pump(2);
        sim.MouseDown();
        for (int step = 1; step <= 10; ++step) {
            sim.MouseMove(from + (to - from) * step / 10);
            uitest::Pump(2);
        }
        sim.MouseUp();
        uitest::Pump(3);
        shows = uitest::PumpUntil(
            [&] {
                drawn = ChartPicture();
                return Differences(drawn, plain) > 0 && Called("wp_annotation_set_properties(");
            },
            10000);
    }
    ASSERT_TRUE(shows) << "picture differs by " << Differences(drawn, plain);
    // What the chart shows once the drawing has ended (the first read that
    // differs may still hold the line being dragged).
    drawn = SettledChart();
    OverMain();
    Key('s', wxMOD_CONTROL);
    ASSERT_TRUE(SaveAs("Save As", "rowchart")) << Titles();
    const std::string path = dir / "home/Documents/Kestro/rowchart.ICH";
    ASSERT_TRUE(uitest::PumpUntil([&] { return pvtest::Exists(path); }, 10000))
        << FileChanges({}, DocumentsNow());
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();

    ASSERT_TRUE(Start());
    ASSERT_EQ(uitest::RunLaterStart(dir.Path(), {path}, dir / "later.txt", 30000), 0)
        << pvtest::ReadFile(dir / "later.txt");
    // The chart shows again as it was saved, the line on it.
    wxImage shown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            shown = ChartPicture();
            return Differences(shown, drawn) == 0;
        },
        30000))
        << Differences(shown, drawn) << " of " << drawn.GetWidth() * drawn.GetHeight() * 3 << ": "
        << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// The toolbars: the Standard toolbar dragged by its gripper off its row
// into the middle of the main window floats, and is moved (as the window
// manager moves a window for its user); Chart Layout, dragged by its
// gripper, leaves the first row for KESTRO Docs' row; Window is hidden
// through View > Toolbars... (its box in the sheet's list unchecked). After
// a new start each is where it was left: the floating one at its place and
// showing its buttons over the main window, the docked ones at the same
// places of their rows, the hidden one hidden; and File > Exit leaves every
// setting as it was.
TEST_F(RestartPeer, ToolBarsComeBack) {
    ASSERT_TRUE(Start());
    const wxRect mainBox(0, 0, 1100, 800);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, MainTitle(), mainBox)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Main() == mainBox; }, 5000)) << Main().x << "," << Main().y;
    // The first row holds Standard, Window and Chart Layout, the second
    // KESTRO Docs.
    // (Read until they show: a main window just placed may not be painted
    // yet, and reads of nothing agree too.)
    std::vector<wxPoint> first;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (first = SettledGrippers()).size() == 4u; }, 60000))
        << GrippersText(first);
    ASSERT_EQ(first[0].y, first[2].y);
    ASSERT_GT(first[3].y, first[0].y);
    // Standard's gripper, while it is still docked.
    ASSERT_TRUE(DragUntil(
        [&]() -> std::optional<wxPoint> {
            const std::vector<wxPoint> now = SettledGrippers();
            if (now.size() != 4u) return std::nullopt;
            return now[0];
        },
        Main().GetPosition() + wxPoint(600, 350), [&] { return Shows("Standard"); }))
        << Titles() << GrippersText(ToolBarGrippers());
    const wxRect floatBox(300, 240, BoxOf("Standard").width, BoxOf("Standard").height);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, "Standard", floatBox));
    ASSERT_TRUE(uitest::PumpUntil([&] { return BoxOf("Standard") == floatBox; }, 5000));
    std::vector<wxPoint> docked;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (docked = SettledGrippers()).size() == 3; }, 60000))
        << GrippersText(docked) << Titles();
    // Chart Layout's gripper let go on KESTRO Docs' row, right of it; the
    // drag is tried again while Chart Layout stays where it was.
    ASSERT_TRUE(DragUntil(
        [&]() -> std::optional<wxPoint> {
            if (SettledGrippers() != docked) return std::nullopt;
            return docked[1];
        },
        wxPoint(docked[1].x - 10, docked[2].y),
        [&] {
            const std::vector<wxPoint> now = ToolBarGrippers();
            return now.size() == 3 && now[2].y == docked[2].y && now[2].x > docked[2].x;
        },
        nullptr, true))
        << GrippersText(docked) << " -> " << GrippersText(ToolBarGrippers());
    ASSERT_TRUE(OpenDialog('v', "t", "Customize")) << Titles();
    ClickSheetRow(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ToolBarGrippers().size() == 2; }, 20000))
        << GrippersText(ToolBarGrippers());
    // What shows: the docked toolbars' grippers (KESTRO Docs and Chart
    // Layout, now one row) and the floating toolbar's picture. Where the
    // sheet covered the toolbar, its pixels stay on the screen until the
    // toolbar has painted again, which a busy program does late: the
    // picture is read once it has changed.
    const wxRect sheetBox = BoxOf("Customize");
    const wxImage underSheet = Settled(floatBox);
    CloseSheet();
    OverMain(wxPoint(600, 350));
    wxImage floating = Settled(floatBox);
    if (sheetBox.Intersects(floatBox))
        ASSERT_TRUE(uitest::PumpUntil([&] { return Differences(floating = Settled(floatBox), underSheet) > 0; },
                                      30000))
            << "the floating toolbar was not painted again once the sheet over it had gone";
    std::vector<wxPoint> left;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (left = SettledGrippers()).size() == 2u; }, 60000))
        << GrippersText(left);
    EXPECT_EQ(left[0].y, left[1].y);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    EXPECT_TRUE(BarHidden(made, "Window"));
    EXPECT_FALSE(BarHidden(made, "Chart Layout"));

    ASSERT_TRUE(Start());
    EXPECT_EQ(BoxOf("Standard"), floatBox) << Titles();
    std::vector<wxPoint> again;
    EXPECT_TRUE(uitest::PumpUntil([&] { return (again = SettledGrippers()) == left; }, 60000))
        << GrippersText(again) << "/ " << GrippersText(left);
    OverMain(wxPoint(600, 350));
    // It shows over the main window (a start that raised the main window
    // over the bars it had floated left it hidden), read until it does: a
    // loaded machine can leave it unpainted for longer than one settled read.
    wxImage floatShown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            floatShown = Settled(floatBox);
            return Differences(floatShown, floating) == 0;
        },
        30000))
        << Differences(floatShown, floating) << " of " << floating.GetWidth() * floating.GetHeight() * 3
        << "; windows from the bottom up: " << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// A quick button: the Quick Buttons toolbar shown through View >
// Toolbars..., its first button pressed, and the "Configure Quick Buttons"
// dialog that an unconfigured button opens given a title, a list file
// (chosen with "...") and "Display First KESTRO Chart From Resulting Symbol
// List"; pressed again, the button loads the list and opens the chart of its
// first symbol. After a new start the toolbar shows, and the button does the
// same again; File > Exit leaves every setting as it was.
TEST_F(RestartPeer, QuickButtonComesBack) {
    ASSERT_TRUE(Start());
    const wxRect mainBox(0, 0, 1100, 800);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, MainTitle(), mainBox)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Main() == mainBox; }, 5000));
    pvtest::WriteFile(dir / "home/Documents/Kestro/rowquick.lst", "rowquick\r\nZEL\r\n");
    const std::vector<wxPoint> before = SettledGrippers(true);
    ASSERT_TRUE(OpenDialog('v', "t", "Customize")) << Titles();
    ClickSheetRow(4);
    ASSERT_TRUE(uitest::PumpUntil([&] { return ToolBarGrippers(true).size() == before.size() + 1; }, 20000))
        << GrippersText(ToolBarGrippers(true));
    CloseSheet();
    std::vector<wxPoint> shown;
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return (shown = SettledGrippers(true)).size() == before.size() + 1; }, 60000))
        << GrippersText(shown);
    // The first button, right of the toolbar's gripper (the last one at
    // the bottom, read once the bars have settled).
    const auto pressQuick1 = [&] {
        std::vector<wxPoint> grippers;
        if (!uitest::PumpUntil([&] { return !(grippers = SettledGrippers(true)).empty(); }, 60000))
            return false;
        PointerTo(grippers.back() + wxPoint(19, 0));
        sim.MouseClick();
        uitest::Pump(3);
        return true;
    };
    // The empty workspace, once the toolbar just shown has taken its place.
    const wxImage empty = SettledChart();
    // An unconfigured button opens its dialog; the main window takes no
    // click while it shows, so a press that did not open it is given again.
    for (int tries = 0; tries < 3 && !Shows(kQuickDlg); ++tries)
        if (pressQuick1()) WaitFor(kQuickDlg, 20000);
    ASSERT_TRUE(Shows(kQuickDlg)) << Titles();
    ClickDialog(kQuickDlg, kQuickSize, wxPoint(174, 32));
    uitest::TypeText("rowquick");
    ClickDialog(kQuickDlg, kQuickSize, wxPoint(60, 49));
    ClickDialog(kQuickDlg, kQuickSize, wxPoint(310, 62));
    ASSERT_TRUE(OpenFile("Select File", "rowquick.lst")) << Titles();
    ClickDialog(kQuickDlg, kQuickSize, wxPoint(60, 153));
    ClickDialog(kQuickDlg, kQuickSize, wxPoint(239, 181));
    ASSERT_TRUE(WaitGone(kQuickDlg)) << Titles();
    // Pressed again, it opens the chart of the list's symbol: the chart's
    // picture once it shows and has settled (a loaded machine takes long to
    // load and draw it).
    ASSERT_TRUE(pressQuick1()) << GrippersText(ToolBarGrippers(true));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Differences(ChartPicture(), empty) > 0; }, 120000))
        << Titles();
    const wxImage chart = SettledChart();
    ASSERT_GT(Differences(chart, empty), 0) << Titles();
    // The run made the list the active list: File > Exit asks to save it.
    ASSERT_EQ(ExitSavingList(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    EXPECT_EQ(Value(made, "Quick Button 1", "Title"), "\"rowquick\"");
    EXPECT_EQ(Value(made, "Quick Button 1", "Action Code"), "int:1");

    ASSERT_TRUE(Start());
    std::vector<wxPoint> shownAgain;
    EXPECT_TRUE(uitest::PumpUntil([&] { return (shownAgain = SettledGrippers(true)) == shown; }, 60000))
        << GrippersText(shownAgain) << "/ " << GrippersText(shown);
    ASSERT_TRUE(pressQuick1()) << GrippersText(ToolBarGrippers(true));
    wxImage again;
    EXPECT_TRUE(uitest::PumpUntil([&] { return Differences(again = ChartPicture(), chart) == 0; }, 120000))
        << Differences(again, chart) << ": " << Titles();
    ASSERT_EQ(ExitSavingList(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// A study on a chart: a chart opened by its symbol; in Edit > Chart Macro a
// new indicator (a moving average of the close, its units set to 100) on
// the Indicators page, and on Chart Items a new item of the price pane
// drawing it (its indicator chosen last in the list), OK; the chart shows
// the study; the macro saved under a name of the user's (File > Save >
// Chart Macro). The chart window split into two panes (Chart Layout >
// Frame Type > "1x1 h") and the bar between them dragged, then made one
// pane again. After a new start the same chart shows the study again, split
// again its bar shows where it was left, and File > Exit leaves the macro
// file and every setting as they were.
TEST_F(RestartPeer, StudyOnChartComesBack) {
    ASSERT_TRUE(Start());
    const wxRect mainBox(0, 0, 1100, 800);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, MainTitle(), mainBox)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Main() == mainBox; }, 5000));
    ASSERT_TRUE(OpenChart()) << Titles();
    const wxImage plain = SettledChart();
    ASSERT_TRUE(OpenDialog('e', "m", kMacroSheet)) << Titles();
    ASSERT_TRUE(ClickSheet(kMacroIndicators)) << Titles();
    ASSERT_TRUE(ClickSheet(kMacroNewIndicator)) << Titles();
    // Units (1): the text selected and typed over.
    ASSERT_TRUE(ClickSheet(kMacroUnits1, false));
    Key('a', wxMOD_CONTROL);
    uitest::TypeText("100");
    Key(WXK_TAB);
    ASSERT_TRUE(ClickSheet(kMacroItems)) << Titles();
    ASSERT_TRUE(ClickSheet(kMacroNewItem)) << Titles();
    // The indicator: its list's last entry, the new indicator.
    ASSERT_TRUE(ClickSheet(kMacroIndicator, false));
    ASSERT_TRUE(uitest::PumpUntil(MenuShows, 10000)) << Titles();
    Key(WXK_END);
    Key(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([] { return !MenuShows(); }, 10000));
    ASSERT_TRUE(ClickSheet(kMacroOk, false));
    ASSERT_TRUE(WaitGone(kMacroSheet)) << Titles();
    // The chart shows the study.
    ASSERT_TRUE(uitest::PumpUntil([&] { return Differences(ChartPicture(), plain) > 0; }, 120000));
    // The window split into two panes, one over the other, and the bar
    // between them dragged down: the panes' share is the next chart's of
    // that type, also after a new start. Then the window is made one pane
    // again (the type the next chart opens with: the study compared below).
    ASSERT_TRUE(ChooseFrameType(2, 1)) << Titles();
    const int barX = Main().x + Main().width / 2, halves = SettledBars().at(0);
    ASSERT_TRUE(DragUntil(
        [&]() -> std::optional<wxPoint> {
            const std::vector<int> bars = ChartBars();
            if (bars.size() != 1u) return std::nullopt;
            return wxPoint(barX, bars[0] + 2);
        },
        wxPoint(barX, halves + 102),
        [&] {
            const std::vector<int> bars = ChartBars();
            return bars.size() == 1u && bars[0] > halves + 60;
        }))
        << EdgesText(ChartBars());
    const std::vector<int> bars = SettledBars();
    ASSERT_TRUE(ChooseFrameType(0, 0)) << Titles();
    const wxImage studied = SettledChart();
    uitest::SaveImageBox(uitest::ScreenImage(), Main(), "restart-study");
    ASSERT_TRUE(Menu('f', "sm")) << Titles();
    ASSERT_TRUE(SaveAs("Save Chart Macro", "rowstudy")) << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();
    const std::string macro = Value(made, "Settings", "Chart Macro");
    EXPECT_NE(macro.find("/Kestro/rowstudy.CHM"), std::string::npos) << macro;
    ASSERT_TRUE(madeFiles.count("Documents/Kestro/rowstudy.CHM")) << FileChanges({}, madeFiles);

    ASSERT_TRUE(Start());
    ASSERT_TRUE(OpenChart()) << Titles();
    wxImage shown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            shown = ChartPicture();
            return Differences(shown, studied) == 0;
        },
        120000))
        << Differences(shown, studied) << " of " << studied.GetWidth() * studied.GetHeight() * 3 << ": "
        << Titles();
    // Split again, the bar where it was left (the settings keep a share in
    // hundredths: a pixel or two off).
    ASSERT_TRUE(ChooseFrameType(2, 1)) << Titles();
    std::vector<int> barsAgain;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return (barsAgain = SettledBars()).size() == 1u && std::abs(barsAgain[0] - bars[0]) <= 4; },
        30000))
        << EdgesText(barsAgain) << "/ " << EdgesText(bars);
    ASSERT_TRUE(ChooseFrameType(0, 0)) << Titles();
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

// A report view's layout: the default report opened (Create > KESTRO
// Report) over a list of three symbols (pasted in the list editor); a
// column widened by its header's edge, the last column dragged by its
// header to the first place (the widened one keeps its width), then View >
// Save Format... of the grid's pop-up menu: a title typed, the first sort
// key set to the last column, descending, OK. The report combo then lists
// the saved view: chosen there (its last entry), it opens with the columns
// in the moved order and the rows sorted. After a new start the combo lists
// it again and it opens the same; File > Exit leaves every setting as it
// was.
TEST_F(RestartPeer, ReportLayoutComesBack) {
    ASSERT_TRUE(Start());
    const wxRect mainBox(0, 0, 1100, 800);
    ASSERT_TRUE(uitest::PlaceWindowOf(pid, MainTitle(), mainBox)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Main() == mainBox; }, 5000));
    ASSERT_TRUE(PasteActiveList());
    ASSERT_TRUE(ChooseReport(false)) << Titles();
    // The grid's columns: the row labels' edge and six columns.
    std::vector<int> edges;
    ASSERT_TRUE(uitest::PumpUntil([&] { return (edges = SettledEdges()).size() == 7; }, 60000))
        << EdgesText(edges);
    const std::vector<int> fitted = Widths(edges);
    // Company Name, the second column, widened by 60 pixels.
    ASSERT_TRUE(DragUntil([&]() -> std::optional<wxPoint> { return wxPoint(edges[2], kHeaderY); },
                          wxPoint(edges[2] + 60, kHeaderY),
                          [&] {
                              const std::vector<int> now = HeaderEdges();
                              return now.size() == 7 && now[2] > edges[2] + 50;
                          }))
        << EdgesText(HeaderEdges());
    edges = SettledEdges();
    const std::vector<int> widened = Widths(edges);
    ASSERT_GT(widened[1], fitted[1] + 50) << EdgesText(edges);
    // The last column moved to the first place: every column keeps its
    // width, the widened one too.
    std::vector<int> moved = {widened[5], widened[0], widened[1], widened[2], widened[3], widened[4]};
    // (While the button is held the grid shows the header dragged: the
    // header row's picture changes; the column moves when it is let go.)
    const wxRect headers(252, 124, 800, 30);
    wxImage still;
    ASSERT_TRUE(DragUntil(
        [&]() -> std::optional<wxPoint> {
            still = Settled(headers);
            return wxPoint((edges[5] + edges[6]) / 2, kHeaderY);
        },
        wxPoint(edges[0] + 8, kHeaderY),
        [&] {
            const std::vector<int> now = Widths(HeaderEdges());
            return now.size() == 6 && now[0] == moved[0] && now[1] == moved[1];
        },
        [&] { return Differences(uitest::ScreenImage(headers), still) > 0; }))
        << EdgesText(HeaderEdges());
    std::vector<int> now;
    EXPECT_TRUE(uitest::PumpUntil([&] { return Widths(now = SettledEdges()) == moved; }, 30000))
        << EdgesText(now) << "; widths before the move: " << EdgesText(widened);
    EXPECT_TRUE(Called("wp_report_move_column(")) << ReportCalls();
    // View > Save Format... of the grid's pop-up menu (Up from its end to
    // View, Right into it: Save Format... is the first item enabled there).
    ASSERT_TRUE(ReportMenuSaveFormat()) << Titles();
    ClickDialog(kSaveView, kSaveViewSize, wxPoint(136, 13));
    Key('a', wxMOD_CONTROL);
    uitest::TypeText("rowreport");
    // The first sort key: the last column of the list, descending.
    ClickDialog(kSaveView, kSaveViewSize, wxPoint(55, 111));
    ASSERT_TRUE(uitest::PumpUntil(MenuShows, 10000)) << Titles();
    Key(WXK_END);
    Key(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([] { return !MenuShows(); }, 10000));
    ClickDialog(kSaveView, kSaveViewSize, wxPoint(30, 139));
    ClickDialog(kSaveView, kSaveViewSize, wxPoint(258, 14));
    ASSERT_TRUE(WaitGone(kSaveView)) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Called("wp_report_save("); }, 15000)) << ReportCalls();
    // The window closed by its caption's close box (saved: it asks
    // nothing), and the saved view opened from the report combo.
    PointerTo(wxPoint(1052, 110));
    sim.MouseClick();
    ASSERT_TRUE(uitest::PumpUntil([&] { return HeaderEdges().empty(); }, 30000)) << Titles();
    const wxImage saved = OpenLastReport();
    ASSERT_TRUE(saved.IsOk()) << Titles();
    uitest::SaveImageBox(uitest::ScreenImage(), Main(), "restart-report");
    ASSERT_EQ(ExitSavingList(), 0) << pvtest::ReadFile(out);
    const Settings made = SettingsNow();
    const auto madeFiles = DocumentsNow();

    // The report runs over the active list, which a new start leaves empty:
    // the same list is made active again first.
    ASSERT_TRUE(Start());
    ASSERT_TRUE(PasteActiveList());
    const wxImage again = OpenLastReport();
    EXPECT_EQ(Differences(again, saved), 0) << Titles();
    uitest::SaveImageBox(uitest::ScreenImage(), Main(), "restart-report-again");
    ASSERT_EQ(ExitSavingList(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(made, SettingsNow()), "");
    EXPECT_EQ(FileChanges(madeFiles, DocumentsNow()), "");
}

} // namespace
