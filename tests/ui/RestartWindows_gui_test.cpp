// The restart round trip of the quote windows: what a user makes in the
// position monitor, the stock ticker and the news folders comes back after
// File > Exit and a new start with the same settings and documents folders.
// The program is the built one, started and ended as in Restart_gui_test.cpp
// (uitest::RestartSession): one session makes the row's thing through real
// input, File > Exit; the next start must show it again, and its File > Exit
// must leave every setting and every file of the home folder as the first
// session left them.
//
// The windows are found where the program docks them in its main window as
// a first start lays it out (the quote monitors at its left edge, the
// Market Watch at its bottom): each step waits for what the user sees.
#include "platform/base/Codepage.h"
#include "support/RealInput.h"
#include "support/RestartSession.h"
#include "support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using uitest::FileChanges;
using uitest::Settings;
using uitest::SettingsChanges;
using uitest::Value;

class RestartWindowsPeer : public uitest::RestartSession {
protected:
    static bool Near(const wxImage& image, const wxPoint& at, int red, int green, int blue) {
        return image.IsOk() && std::abs(image.GetRed(at.x, at.y) - red) < 40 &&
               std::abs(image.GetGreen(at.x, at.y) - green) < 40 &&
               std::abs(image.GetBlue(at.x, at.y) - blue) < 40;
    }
    // A pop-up menu opened by a right click at `at` of the screen, `keys`
    // typed into it once it shows (each waiting for a submenu it opens),
    // Enter; true once `done` holds. A try that failed closes what shows.
    bool PopupChoose(const wxPoint& at, const std::vector<int>& keys, const std::function<bool()>& done) {
        for (int tries = 0; tries < 3; ++tries) {
            sim.MouseMove(at);
            uitest::Pump(2);
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            if (uitest::PumpUntil(MenuShows, 10000)) {
                uitest::PumpUntil([] { return false; }, 300);
                for (int key : keys) {
                    const wxRect menu = uitest::TopPopupBox();
                    Key(key);
                    if (key == WXK_RIGHT)
                        uitest::PumpUntil([&] { return uitest::TopPopupBox() != menu; }, 1000);
                }
                Key(WXK_RETURN);
                if (uitest::PumpUntil(done, 15000)) return true;
            }
            CloseMenus();
        }
        return false;
    }

    // The position monitor: the "Position 1" tab of the quote monitors bar
    // docked at the main window's left edge (the second tab, in the strip
    // below the monitor's black) clicked; true once its sheet shows (white
    // where the monitor's black was).
    bool ShowPositionTab() {
        const wxRect main = Main();
        const wxPoint middle = main.GetPosition() + wxPoint(30, main.height * 3 / 4);
        const auto sheetShows = [&] { return Near(uitest::ScreenImage(), middle, 255, 255, 255); };
        for (int tries = 0; tries < 3 && !sheetShows(); ++tries) {
            // The monitor's bottom: the first row below the middle that is
            // not black, once the monitor shows.
            uitest::PumpUntil([&] { return Near(uitest::ScreenImage(), middle, 0, 0, 0); }, 5000);
            const wxImage screen = uitest::ScreenImage();
            int bottom = middle.y;
            while (bottom + 1 < screen.GetHeight() && Near(screen, wxPoint(middle.x, bottom), 0, 0, 0))
                ++bottom;
            sim.MouseMove(wxPoint(main.x + 180, bottom + 25));
            uitest::Pump(2);
            sim.MouseClick();
            uitest::PumpUntil(sheetShows, 5000);
        }
        return sheetShows();
    }
    // The "Position 1" sheet detached (its menu's next to last item) into
    // a window of its own, placed at `box` of the screen.
    ::testing::AssertionResult DetachPositionSheet(const wxRect& box) {
        if (!ShowPositionTab()) return ::testing::AssertionFailure() << "no position sheet: " << Titles();
        const wxRect main = Main();
        const wxPoint inSheet = main.GetPosition() + wxPoint(30, main.height * 3 / 4);
        if (!PopupChoose(inSheet, {WXK_UP, WXK_UP}, [&] { return Shows("Position 1"); }))
            return ::testing::AssertionFailure() << "not detached: " << Titles();
        if (!uitest::PlaceWindowOf(pid, "Position 1", box) ||
            !uitest::PumpUntil([&] { return BoxOf("Position 1") == box; }, 5000))
            return ::testing::AssertionFailure() << "not placed: " << Titles();
        return ::testing::AssertionSuccess();
    }
    // Places of the detached position sheet's cells on the screen: its
    // window (`box`) has the floating bar's caption, then the column
    // headers (22 pixels), the TOTALS and CASH rows and the positions (20
    // pixels each); the symbol column is 64 pixels wide.
    static constexpr int kSheetTop = 20, kHeaderHeight = 22, kRowHeight = 20;
    static wxPoint SheetCell(const wxRect& box, int x, int sheetRow) {
        return box.GetPosition() + wxPoint(x, kSheetTop + kHeaderHeight + (sheetRow - 1) * kRowHeight + 10);
    }
    // The columns of its TOTALS row from the window's left edge (the Name
    // column widened to 240 pixels): the totals that follow the quotes (Mkt
    // Val to % Net (1 Dy)) between kQuotesFrom and kCostsFrom, then the costs'
    // (Shr Cost, Addtl Cost, Total Cost) to kCostsTo.
    static constexpr int kQuotesFrom = 4 + 64 + 240 + 70 + 80 + 75,
                         kCostsFrom = kQuotesFrom + 95 + 90 + 85 + 90 + 100,
                         kCostsTo = kCostsFrom + 80 + 85 + 95;
    // What the sheet shows of its column headers, of the rows 3 and 4
    // (their symbol, name and shares: the prices and the columns computed
    // from them follow the quotes) and of its TOTALS row (its label and the
    // totals of the costs, a few pixels off the quotes' columns on each
    // side, where their totals show).
    static wxImage SheetPicture(const wxRect& box) {
        const wxImage screen = uitest::ScreenImage();
        wxImage picture(box.width - 10, kHeaderHeight + 3 * kRowHeight);
        if (!screen.IsOk()) return wxImage();
        picture.Paste(screen.GetSubImage(wxRect(box.x + 4, box.y + kSheetTop, box.width - 10, kHeaderHeight)),
                      0, 0);
        picture.Paste(screen.GetSubImage(wxRect(box.x + 4, box.y + kSheetTop + kHeaderHeight + 2 * kRowHeight,
                                                370, 2 * kRowHeight)),
                      0, kHeaderHeight);
        const int totals = box.y + kSheetTop + kHeaderHeight;
        picture.Paste(screen.GetSubImage(wxRect(box.x + 4, totals, kQuotesFrom - 8, kRowHeight)), 0,
                      kHeaderHeight + 2 * kRowHeight);
        picture.Paste(
            screen.GetSubImage(wxRect(box.x + kCostsFrom + 4, totals, kCostsTo - kCostsFrom, kRowHeight)),
            kQuotesFrom - 8, kHeaderHeight + 2 * kRowHeight);
        return picture;
    }

    // The Market Watch docked at the bottom of the main window (a first
    // start's layout): the screen point `fromLeft` pixels right of the main
    // window's left edge and `fromBottom` above its bottom edge.
    wxPoint AboveBottom(int fromLeft, int fromBottom) const {
        const wxRect main = Main();
        return wxPoint(main.x + fromLeft, main.GetBottom() - fromBottom);
    }
    // Clicks a tab of the Market Watch's strip (`x` from the main window's
    // left edge) until `shows` holds.
    bool ShowWatchTab(int x, const std::function<bool()>& shows) {
        for (int tries = 0; tries < 3 && !shows(); ++tries) {
            sim.MouseMove(AboveBottom(x, 36));
            uitest::Pump(2);
            sim.MouseClick();
            uitest::PumpUntil(shows, 5000);
        }
        return shows();
    }
    // Clicks `at` until `done` holds; false when it never does. It clicks
    // at least once, as a user does: what shows there before a click can
    // be what a window just placed has not painted over yet, and only the
    // click brings the pointer, and so the keys, to the window. A window
    // just placed may also take a first click at its old place.
    bool ClickUntil(const wxPoint& at, const std::function<bool()>& done) {
        for (int tries = 0; tries < 3; ++tries) {
            ClickAt(at);
            if (uitest::PumpUntil(done, 3000)) return true;
        }
        return false;
    }
    // How many dark pixels (text, lines) the screen shows in `part`.
    static int InkIn(const wxRect& part) {
        const wxImage screen = uitest::ScreenImage();
        if (!screen.IsOk()) return -1;
        int ink = 0;
        for (int y = part.y; y <= part.GetBottom(); ++y)
            for (int x = part.x; x <= part.GetRight(); ++x)
                if (screen.GetRed(x, y) < 128 && screen.GetGreen(x, y) < 128 && screen.GetBlue(x, y) < 128) ++ink;
        return ink;
    }
    void ClickAt(const wxPoint& at, int button = wxMOUSE_BTN_LEFT) {
        sim.MouseMove(at);
        uitest::Pump(2);
        sim.MouseClick(button);
        uitest::Pump(3);
    }
    // The white of a part of the screen (a window's white text on the
    // colours its quotes give it) as a black and white picture.
    static wxImage WhiteOf(const wxRect& part) {
        const wxImage screen = uitest::ScreenImage();
        if (!screen.IsOk()) return wxImage();
        wxImage picture = screen.GetSubImage(part);
        unsigned char* p = picture.GetData();
        for (int i = 0; i < picture.GetWidth() * picture.GetHeight(); ++i, p += 3) {
            const unsigned char v = p[0] > 200 && p[1] > 200 && p[2] > 200 ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
        return picture;
    }
};

// The position monitor: the "Position 1" sheet detached into a window of
// its own and placed, two positions typed into it (a symbol, Tab past the
// name the sheet fills in, the shares; the first one's total cost too),
// the Name column widened by a drag of its header's edge, and the sheet
// saved through its pop-up menu's Save > File under a typed name. After a
// new start the window is there again at its place, with the same rows in
// the same columns and the same totals of the costs. (The window takes the
// screen's width: the costs are the sheet's last columns but three.)
TEST_F(RestartWindowsPeer, PositionSheetComesBack) {
    ASSERT_TRUE(Start());
    const wxRect box(0, 100, 1280, 400);
    ASSERT_TRUE(DetachPositionSheet(box));
    // The picture of the sheet without the strip at its right edge, where
    // the display's overlay scroll bar shows and fades again as the pointer
    // moves over the sheet: no part of what the user made.
    const auto sheetPicture = [&] {
        wxImage picture = SheetPicture(box);
        if (picture.IsOk())
            picture = picture.GetSubImage(wxRect(0, 0, picture.GetWidth() - 16, picture.GetHeight()));
        return picture;
    };
    const auto typeRow = [&](int row, const std::string& symbol, const std::string& shares, int tabsToCost,
                             const std::string& cost) {
        // The cell clicked until the sheet's cursor frames it.
        const wxPoint cell = SheetCell(box, 32, row);
        ASSERT_TRUE(ClickUntil(cell, [&] {
            return Near(uitest::ScreenImage(), cell + wxPoint(0, -9), 0, 0, 0);
        })) << symbol;
        // What was typed shows in the cell (inside the cursor's frame)
        // before Tab takes it, as a user sees it.
        const wxRect inside(cell.x - 26, cell.y - 6, 52, 12);
        const int blank = InkIn(inside);
        uitest::TypeText(symbol);
        ASSERT_TRUE(uitest::PumpUntil([&] { return InkIn(inside) > blank; }, 10000))
            << symbol << ": the typed symbol never showed in its cell (dark pixels " << blank << ", now "
            << InkIn(inside) << ")";
        Key(WXK_TAB);
        // The sheet fills the row in (the name, the quote).
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return !Near(uitest::ScreenImage(), cell + wxPoint(0, -6), 255, 255, 255); }, 10000))
            << symbol << ": the cell was empty again after Tab";
        Key(WXK_TAB);
        uitest::TypeText(shares);
        for (int i = 0; i < tabsToCost; ++i)
            Key(WXK_TAB);
        uitest::TypeText(cost);
        Key(WXK_RETURN);
    };
    typeRow(3, "trib", "200", 10, "9000");
    typeRow(4, "zel", "50", 0, "");
    // The cursor to an empty row (the view back at the left columns).
    sim.MouseMove(SheetCell(box, 32, 6));
    uitest::Pump(2);
    sim.MouseClick();
    uitest::Pump(3);
    // The Name column widened: its header's right edge dragged 60 pixels.
    const wxImage typed = sheetPicture();
    const wxPoint edge = box.GetPosition() + wxPoint(4 + 64 + 180, kSheetTop + kHeaderHeight / 2);
    sim.MouseMove(edge);
    uitest::Pump(2);
    sim.MouseDown();
    for (int step = 1; step <= 10; ++step) {
        sim.MouseMove(edge + wxPoint(6 * step, 0));
        uitest::Pump(2);
    }
    sim.MouseUp();
    uitest::Pump(3);
    wxImage made;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            made = sheetPicture();
            return Differences(made, typed) > 0;
        },
        5000));
    made = Settled(sheetPicture);
    // Saved: Save > File, the name typed into the chooser.
    const std::string path = dir / "home/Documents/Kestro/rowbook.PMN";
    ASSERT_TRUE(PopupChoose(SheetCell(box, 600, 10), {WXK_DOWN, WXK_DOWN, WXK_RIGHT}, [&] {
        return Shows("Save As");
    })) << Titles();
    ASSERT_TRUE(SaveAs("Save As", "rowbook")) << Titles();
    ASSERT_TRUE(uitest::PumpUntil([&] { return pvtest::Exists(path); }, 10000))
        << FileChanges({}, DocumentsNow());
    // The chooser gone, the sheet shows again as it was made (the display
    // may still hold the chooser's pixels until the sheet has repainted).
    wxImage again;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            again = sheetPicture();
            return Differences(again, made) == 0;
        },
        10000))
        << Differences(again, made);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings saved = SettingsNow();
    const auto savedFiles = DocumentsNow();
    EXPECT_EQ(Value(saved, "Quote Monitors", "Type 2"), "int:1");
    // The settings file keeps its values as UTF-8 text of the program's
    // Windows-1252 text, and a path as its bytes read so: the folder's
    // letter outside ASCII is stored as two, and read back as it was.
    EXPECT_EQ(Value(saved, "Quote Monitors", "Monitor 2"), "\"" + pv::Cp1252ToUtf8(path) + "\"");

    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor("Position 1")) << Titles();
    EXPECT_EQ(BoxOf("Position 1"), box);
    ASSERT_TRUE(uitest::RaiseWindowOf(pid, "Position 1"));
    wxImage shown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            shown = sheetPicture();
            return Differences(shown, made) == 0;
        },
        15000))
        << Differences(shown, made);
    uitest::SaveImageBox(made, wxRect(made.GetSize()), "restart-position-made");
    uitest::SaveScreenBox(box, "restart-position-window");
    uitest::SaveImageBox(shown, wxRect(shown.GetSize()), "restart-position-shown");
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(saved, SettingsNow()), "");
    EXPECT_EQ(FileChanges(savedFiles, DocumentsNow()), "");
}

// A detached position monitor renamed in its Properties to a name with
// the characters the saved bar layout uses between its items (',' and
// ';'), and placed. After File > Exit and a new start its window is there
// again under that name at its place, and neither start printed a failed
// toolkit check (the fixture fails on one).
TEST_F(RestartWindowsPeer, ARenamedPositionMonitorComesBack) {
    ASSERT_TRUE(Start());
    const wxRect box(300, 120, 800, 360);
    ASSERT_TRUE(DetachPositionSheet(box));
    // Properties (its menu's last item); the name field has the focus and
    // its text selected, so what is typed takes its place.
    ASSERT_TRUE(PopupChoose(SheetCell(box, 300, 8), {WXK_UP}, [&] { return Shows("Position Properties"); }))
        << Titles();
    const std::string name = "a,b;c";
    OverDialog("Position Properties");
    uitest::TypeText(name);
    Key(WXK_RETURN);
    ASSERT_TRUE(WaitGone("Position Properties")) << Titles();
    ASSERT_TRUE(WaitFor(name)) << Titles();
    EXPECT_EQ(BoxOf(name), box);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings saved = SettingsNow();

    ASSERT_TRUE(Start());
    ASSERT_TRUE(WaitFor(name)) << Titles();
    EXPECT_EQ(BoxOf(name), box);
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(saved, SettingsNow()), "");
}

// The stock ticker: the Market Watch's "Stock Tickers" tab, three
// symbols typed into its empty rows (a click on the row's quote area opens
// its editor, Enter adds the symbol) and the second one removed again (a
// click makes it the focus row, Delete). After a new start the ticker shows
// the same symbols in the same order.
TEST_F(RestartWindowsPeer, StockTickerRowsComeBack) {
    ASSERT_TRUE(Start());
    // A point of the first row's quote area: navy while the row is empty,
    // its quote's colour (navy, dark green or dark red) once it has one; the
    // Leaderboard, the tab a start shows, is white there.
    const wxPoint first = AboveBottom(600, 146);
    const auto firstRowShows = [&] {
        const wxImage screen = uitest::ScreenImage();
        return Near(screen, first, 0, 0, 128) || Near(screen, first, 0, 128, 0) ||
               Near(screen, first, 128, 0, 0);
    };
    ASSERT_TRUE(ShowWatchTab(890, [&] { return Near(uitest::ScreenImage(), first, 0, 0, 128); })) << Titles();
    // The rows' places as the ticker lays them out with its font: the first
    // row's navy area (its left and top edges, its last pixel row above the
    // grid line), the next rows one area and one grid line further down.
    const wxImage empty = uitest::ScreenImage();
    wxPoint corner = first;
    int last = first.y;
    while (Near(empty, corner - wxPoint(1, 0), 0, 0, 128))
        corner.x--;
    while (Near(empty, corner - wxPoint(0, 1), 0, 0, 128))
        corner.y--;
    while (Near(empty, wxPoint(first.x, last + 1), 0, 0, 128))
        ++last;
    const int area = last - corner.y + 1, pitch = area + 1;
    ASSERT_GT(area, 8);
    const auto row = [&](int i) { return wxPoint(first.x, corner.y + pitch * i + area / 2); };
    const auto shows = [&](int i, int red, int green, int blue) {
        return Near(uitest::ScreenImage(), row(i), red, green, blue);
    };
    int added = 0;
    for (const char* symbol : {"trib", "ajz", "zel"}) {
        ClickAt(row(added));
        ASSERT_TRUE(uitest::PumpUntil([&] { return shows(added, 255, 255, 255); }, 10000)) << symbol;
        uitest::TypeText(symbol);
        Key(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil([&] { return !shows(added, 255, 255, 255); }, 10000)) << symbol;
        ++added;
    }
    // The symbols' white text in the first four rows: the symbol's cell at
    // the quote area's left, inside the frame the focus row gets (a pixel in
    // from the area's edges). The frame is left out: the focus row is the
    // session's, a new start has none. The quote's prices right of the
    // symbol follow the market and are left out too.
    const auto symbolsNow = [&] {
        const wxSize cell(46, area - 4);
        wxImage picture(cell.x, cell.y * 4);
        for (int i = 0; i < 4; ++i)
            picture.Paste(WhiteOf(wxRect(corner + wxPoint(2, pitch * i + 2), cell)), 0, cell.y * i);
        return picture;
    };
    const wxImage three = Settled(symbolsNow);
    ClickAt(row(1));
    Key(WXK_DELETE);
    wxImage made;
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            made = Settled(symbolsNow);
            return Differences(made, three) > 0;
        },
        10000));
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings saved = SettingsNow();
    const auto savedFiles = DocumentsNow();
    EXPECT_EQ(Value(saved, "Stock Ticker", "Ticker Count"), "int:2");
    EXPECT_EQ(Value(saved, "Stock Ticker", "Symbol 0"), "\"TRIB\"");
    EXPECT_EQ(Value(saved, "Stock Ticker", "Symbol 1"), "\"ZEL\"");

    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowWatchTab(890, firstRowShows)) << Titles();
    wxImage shown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            shown = Settled(symbolsNow);
            return Differences(shown, made) == 0;
        },
        20000))
        << Differences(shown, made);
    uitest::SaveImageBox(made, wxRect(made.GetSize()), "restart-ticker-made");
    uitest::SaveImageBox(shown, wxRect(shown.GetSize()), "restart-ticker-shown");
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(saved, SettingsNow()), "");
    EXPECT_EQ(FileChanges(savedFiles, DocumentsNow()), "");
}

// The news folders: the Market Watch's "News" tab, a folder added below "My
// Folders" through the tree's pop-up menu (Add > Sub-Folder, its label
// typed) and a folder added inside it the same way. After a new start the
// tree shows them again once expanded (a new start expands nothing).
// (No window files a story in a folder: the menu's "Category Item" entries
// stay greyed, as the tree's design has it.)
TEST_F(RestartWindowsPeer, NewsFoldersComeBack) {
    ASSERT_TRUE(Start());
    // The tab's right pane has a grey caption strip.
    const auto caption = [&] {
        const wxImage screen = uitest::ScreenImage();
        const wxPoint at = AboveBottom(985, 145);
        return screen.IsOk() && screen.GetRed(at.x, at.y) == 192 && screen.GetGreen(at.x, at.y) == 192;
    };
    ASSERT_TRUE(ShowWatchTab(703, caption)) << Titles();
    const wxRect tree(AboveBottom(504, 165), wxSize(290, 100));
    const auto treeNow = [&] { return Settled([&] { return uitest::ScreenImage(tree); }); };
    // Add > Sub-Folder on the node at `at`: the pointer moved onto the
    // menu's first item, "Add", opens its submenu; Right goes into it, to
    // "Sub-Folder" (its "Category Item" is greyed).
    const auto addFolder = [&](const wxPoint& at, const std::string& label) {
        const wxImage before = treeNow();
        bool editing = false;
        for (int tries = 0; tries < 3 && !editing; ++tries) {
            sim.MouseMove(at);
            uitest::Pump(2);
            sim.MouseClick(wxMOUSE_BTN_RIGHT);
            if (!uitest::PumpUntil(MenuShows, 10000)) continue;
            const wxRect menu = uitest::TopPopupBox();
            sim.MouseMove(menu.GetPosition() + wxPoint(40, 15));
            uitest::PumpUntil([&] { return uitest::TopPopupBox() != menu; }, 2000);
            Key(WXK_RIGHT);
            Key(WXK_RETURN);
            editing =
                uitest::PumpUntil([&] { return !MenuShows() && Differences(treeNow(), before) > 0; }, 5000);
            CloseMenus();
        }
        ASSERT_TRUE(editing) << label;
        uitest::TypeText(label);
        Key(WXK_RETURN);
    };
    // (A click on the chosen node would start its label's edit: the folder
    // just made stays chosen.)
    ClickAt(AboveBottom(583, 140));
    addFolder(AboveBottom(583, 140), "rowfolder");
    addFolder(AboveBottom(601, 116), "rowsub");
    const wxImage made = treeNow();
    // File > Exit by its keys with the tree's keyboard: Alt+F is the menu's,
    // not a letter for Symbol Entry.
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    const Settings saved = SettingsNow();
    const auto savedFiles = DocumentsNow();

    ASSERT_TRUE(Start());
    ASSERT_TRUE(ShowWatchTab(703, caption)) << Titles();
    // My Folders chosen with a click, its folder opened with the keys and
    // the sub-folder chosen: each step waits until the tree shows it (the
    // click chooses, Right opens, Down goes to the next row). While the
    // program still waits for the server (the tab's news) its box may show,
    // and the main window takes no input until it has gone: a user who saw
    // nothing change gives the click or the key again.
    const auto step = [&](const std::function<void()>& give) {
        for (int tries = 0; tries < 2; ++tries) {
            const wxImage before = treeNow();
            give();
            if (uitest::PumpUntil([&] { return Differences(treeNow(), before) > 0; }, 10000)) return true;
        }
        return false;
    };
    ASSERT_TRUE(step([&] { ClickAt(AboveBottom(583, 140)); })) << Titles();
    for (int key : {WXK_RIGHT, WXK_DOWN, WXK_RIGHT, WXK_DOWN})
        ASSERT_TRUE(step([&] { Key(key); })) << key << " " << Titles();
    // (read until it does: a loaded machine takes its time over the keys
    // and the folders' paint)
    wxImage shown;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            shown = treeNow();
            return Differences(shown, made) == 0;
        },
        30000))
        << Differences(shown, made);
    uitest::SaveImageBox(made, wxRect(made.GetSize()), "restart-news-made");
    uitest::SaveImageBox(shown, wxRect(shown.GetSize()), "restart-news-shown");
    ASSERT_EQ(Exit(), 0) << pvtest::ReadFile(out);
    EXPECT_EQ(SettingsChanges(saved, SettingsNow()), "");
    EXPECT_EQ(FileChanges(savedFiles, DocumentsNow()), "");
}

} // namespace
