// The running program driven as a user drives it, against the stand-in:
// synthetic pointer and keys through the display, the real pop-up menus with
// the states their update passes give them, and the commands they reach.
//   - the menu walk: the chart view's context menu (right button and
//     Shift+F10), the List Viewer's pop-up, the intra-day chart's pop-up and
//     every menu of the menu bar, each item's state checked and each enabled
//     item run once, with a table of what was opened and run;
//   - the key walk: every key of accelerator table 128 with a chart active;
//   - Symbol Entry typed, moved through with the arrows and chosen with
//     Enter, and the program's orderly end while it is open.
// A failed toolkit check or GTK critical fails the test (WxTestEnv).
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/ProgramProcess.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/TabStrips.h"

#include "shell/Accelerators.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/InterDayBar.h"
#include "app/ui/TickSplit.h"
#include "app/ui/ListCombo.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/SymbolDlg.h"
#include "app/ui/WindowApp.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartDoc.h"
#include "intraday/InterChartWnd.h"
#include "intraday/TickChartWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "listbar/FindDlg.h"
#include "listbar/IListView.h"
#include "lists/ISList.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "server/SessionText.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinServer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using uitest::MenuItemState;

// One line of the walk's table per item.
void PrintTable(const char* menu, const std::vector<MenuItemState>& items, const std::set<int>& ran) {
    std::printf("| %-18s | %-52s | %5s | %-8s | %-7s | %-3s |\n", "menu", "item", "id", "state", "checked", "ran");
    for (const MenuItemState& s : items)
        std::printf("| %-18s | %-52s | %5d | %-8s | %-7s | %-3s |\n", menu, s.path.substr(0, 52).c_str(), s.id,
                    s.enabled ? "enabled" : "disabled", !s.checkable ? "-" : s.checked ? "yes" : "no",
                    ran.count(s.id) ? "yes" : "no");
    std::fflush(stdout);
}

const MenuItemState* Find(const std::vector<MenuItemState>& items, int id) {
    for (const MenuItemState& s : items)
        if (s.id == id) return &s;
    return nullptr;
}

class Walk : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        // The message layer's timers (Symbol Entry's quiet time before it
        // looks up) run on the toolkit's loop, as in the program.
        loop = std::make_unique<pv::ui::WxEventLoop>();
        savedList = CISList::SetServer(&theApp.m_server);
        pdf = std::string(PV_BINARY_DIR) + "/walk-print-" + std::to_string(::getpid()) + ".pdf";
        ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        ::unsetenv("PALVENOR_PRINT_PDF");
        std::remove(pdf.c_str());
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList.ClearProperties();
        CISList::SetServer(savedList);
        loop.reset();
        ChartGuiSuite::TearDown();
    }
    // The chart opened as a symbol sent to the program; the symbol box of
    // the program stays the real one.
    CChartView* ShowZel() {
        frame = chartwnd_gui::ShowMainFrame();
        if (!frame) return nullptr;
        uitest::KeysFollowPointer();
        return chartwnd_gui::OpenChart(frame, "ZEL");
    }
    CChartView* OpenZel() {
        frame = chartwnd_gui::ShowMainFrame();
        if (!frame) return nullptr;
        uitest::KeysFollowPointer();
        return chartwnd_gui::TypeChart(frame, "ZEL");
    }
    // The pop-up as it shows on the screen: what changed round the point.
    static void Picture(const wxImage& before, const wxPoint& at, const char* name) {
        wxRect box = uitest::TopPopupBox();
        if (box.IsEmpty()) box = uitest::PopupBox(before, uitest::ScreenImage(), at);
        EXPECT_FALSE(box.IsEmpty()) << name;

        uitest::SaveScreenBox(wxRect(box).Inflate(2), name);
    }
    // The items of the pop-up that a right click at `at` opens, as its
    // update passes left them, and its picture.
    static std::vector<MenuItemState> RightClickMenu(wxWindow* w, wxWindow* owner, const wxPoint& at,
                                                     const char* name) {
        std::vector<MenuItemState> items;
        const wxImage before = uitest::ScreenImage();
        EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(w, at, wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu& menu) {
                                            items = uitest::MenuItems(menu, owner);
                                            Picture(before, w->ClientToScreen(at), name);
                                            return true;
                                        }))
            << name;
        return items;
    }
    // Runs an item as the pop-up's activation does: the command event from
    // the menu to the window that owns it, and on up.
    static void RunItem(wxWindow* owner, wxMenu& menu, int id) {
        wxCommandEvent run(wxEVT_MENU, id);
        run.SetEventObject(&menu);
        owner->HandleWindowEvent(run);
        uitest::Pump();
    }

    void WalkKeys(const std::function<bool(const ACCEL_ENTRY&)>& which);
    void RunMenuBarItems(const std::set<std::string>& menus);

    std::unique_ptr<pv::ui::WxEventLoop> loop;
    CKestroServer* savedList = nullptr;
    CMainFrame* frame = nullptr;
    std::string pdf;
};

} // namespace

// A right click on a chart shows its context menu at the pointer; the items
// that the view checks are check items, Split Adjusted toggles when chosen
// with the keys, Shift+F10 opens it too, and every enabled item runs once.
TEST_F(Walk, ChartContextMenu) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    pv::ui::CommandRouter& router = frame->Router();
    const wxPoint at(60, 40);
    const std::vector<MenuItemState> items = RightClickMenu(view, view, at, "chart-context-menu");
    ASSERT_GT(items.size(), 20u);
    // The deletes wait for something to delete; everything else is enabled.
    for (const MenuItemState& s : items)
        EXPECT_EQ(s.enabled, s.id != chartmenu::kDeleteAnnotation && s.id != chartmenu::kDeleteTrendline)
            << s.path;
    for (int id : {chartmenu::kSplitAdjusted, chartmenu::kScalingBar, chartmenu::kBlackAndWhite}) {
        const MenuItemState* s = Find(items, id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_TRUE(s->checkable) << s->path;
        EXPECT_EQ(s->checked, router.QueryState(id).checked) << s->path;
    }

    // Down to "Split Adjusted" (the second item) and Enter: it toggles.
    const bool split = router.QueryState(chartmenu::kSplitAdjusted).checked;
    ASSERT_TRUE(uitest::ChoosePopupItem(view, at, 2, chartmenu::kSplitAdjusted));
    uitest::Pump();
    EXPECT_NE(router.QueryState(chartmenu::kSplitAdjusted).checked, split);

    // Shift+F10 over the chart: the same menu, 5 pixels inside the view.
    view->SetFocus();
    uitest::Pump();
    int shiftF10Items = 0;
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::PressKey(WXK_F10, wxMOD_SHIFT); },
                                    [&](wxMenu& menu) {
                                        shiftF10Items = static_cast<int>(menu.GetMenuItemCount());
                                        return true;
                                    }));
    EXPECT_GT(shiftF10Items, 10);

    // Every enabled item once, through the view and on up. Dialogs that come
    // up are cancelled; message boxes are answered.
    std::set<int> ran;
    {
        uitest::DialogCanceller cancel;
        cancel.resizeFirst = true;
        wxMenu menu;
        for (const MenuItemState& s : items) {
            if (!s.enabled || ran.count(s.id)) continue;
            // the command events reach the view's window as they did from the
            // pop-up; a chart that a command replaced is asked for again
            CChartFrame* chart = frame->GetTopChartFrame();
            if (!chart || !chart->GetActiveView()) break;
            RunItem(chart->GetActiveView(), menu, s.id);
            ran.insert(s.id);
        }
    }
    PrintTable("chart view", items, ran);
    // Still answering.
    ASSERT_NE(frame->GetTopChartFrame(), nullptr);
    EXPECT_TRUE(router.QueryState(ids::kEditCopy).enabled);
}

// The List Viewer's pop-up: its commands are the bar's, not greyed out by
// the frame; View > Thumbnails shows thumbnails and Find finds a symbol.
TEST_F(Walk, ListViewerMenu) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    GetListBarHost().UpdateListCaptions(true, true, true);
    uitest::Pump(10);
    CIListView* bar = frame->GetListView();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsShownOnScreen());
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().RowsLoaded() > 2; }, 10000));
    wxListCtrl* list = bar->GetList();
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    uitest::Click(list, row.GetPosition() + wxPoint(10, row.height / 2));
    uitest::PumpUntil([&] { return bar->SelectedRow() == 1; }, 3000);

    const wxPoint at = row.GetPosition() + wxPoint(20, row.height / 2);
    const std::vector<MenuItemState> items = RightClickMenu(list, bar, at, "list-viewer-menu");
    ASSERT_FALSE(items.empty());
    for (int id : {listbar::kFind, listbar::kRemove, listbar::kAddSymbol, listbar::kExportFile,
                   listbar::kViewThumbnails, listbar::kThumbnailProperties, listbar::kViewList}) {
        const MenuItemState* s = Find(items, id);
        ASSERT_NE(s, nullptr) << id;
        EXPECT_TRUE(s->enabled) << s->path;
    }
    EXPECT_TRUE(Find(items, listbar::kViewList)->checked);
    EXPECT_FALSE(Find(items, listbar::kViewThumbnails)->checked);

    // View > Thumbnails from the pop-up, then back to the list.
    std::set<int> ran;
    {
        wxMenu menu;
        RunItem(bar, menu, listbar::kViewThumbnails);
        ran.insert(listbar::kViewThumbnails);
        EXPECT_EQ(bar->Core().ViewMode(), 1);
        EXPECT_TRUE(bar->Core().ThumbnailsCreated());
        RunItem(bar, menu, listbar::kViewList);
        ran.insert(listbar::kViewList);
        EXPECT_EQ(bar->Core().ViewMode(), 0);
        // Find: the dialog, the symbol typed, Next clicked.
        const std::string symbol = bar->Core().GetRowSymbol(5);
        RunItem(bar, menu, listbar::kFind);
        ran.insert(listbar::kFind);
        CFindDlg* find = bar->GetFindDlg();
        ASSERT_NE(find, nullptr);
        ASSERT_TRUE(uitest::PumpUntil([&] { return find->IsShownOnScreen(); }, 3000));
        auto* text = static_cast<wxTextCtrl*>(find->FindWindow(CFindDlg::kText));
        // The display has no window manager to give the dialog the keys a
        // click on it would give it: they go where the pointer is, or the
        // main window, which holds the display's focus, takes them.
        uitest::KeysFollowPointer();
        uitest::Click(text, wxPoint(5, 5));
        // in small letters, as a user types without Shift
        const std::string typed = session_text::Lower(symbol);
        uitest::TypeText(typed);
        ASSERT_TRUE(uitest::PumpUntil([&] { return text->GetValue() == typed; }, 3000))
            << "typed " << typed << ", the box holds " << text->GetValue() << "; keys go to " << uitest::KeyFocus();
        wxWindow* next = find->FindWindow(CFindDlg::kNext);
        uitest::Click(next, wxPoint(next->GetSize().x / 2, next->GetSize().y / 2));
        // the first hit (in a symbol or a company name) is selected
        ASSERT_TRUE(uitest::PumpUntil([&] { return bar->Core().m_findHits != nullptr; }, 5000)) << symbol;
        EXPECT_EQ(bar->SelectedRow(), std::atoi(bar->Core().m_findHits->GetField(0, "sort_order").c_str()) - 1);
        find->Hide();
        // The rest once each: the windows they open (dialogs, questions, the
        // display's own file and font choosers) are closed with Escape.
        uitest::DialogCanceller cancel;
        cancel.resizeFirst = true;
        for (const MenuItemState& s : items) {
            if (!s.enabled || ran.count(s.id)) continue;
            RunItem(bar, menu, s.id);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !uitest::ModalWindowShows(); }, 5000)) << s.path;
            ran.insert(s.id);
        }
        for (const std::string& t : cancel.titles) std::printf("closed by Escape: %s\n", t.c_str());
        EXPECT_TRUE(cancel.forced.empty());
    }
    PrintTable("List Viewer", items, ran);
    EXPECT_NE(frame->GetListView(), nullptr);
}

// The intra-day chart's pop-up keeps the states its chart gives it.
TEST_F(Walk, IntradayMenu) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    if (!IsIntradayBarVisible(*frame)) frame->Router().Execute(ids::kViewIntraday);
    uitest::Pump(10);
    CInterDayBar* bar = GetInterDayBar(*frame);
    ASSERT_NE(bar, nullptr);
    CInterChart* dow = bar->GetDowChart();
    ASSERT_NE(dow, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return dow->IsShownOnScreen(); }, 3000));
    const wxPoint at(20, 20);
    const std::vector<MenuItemState> items = RightClickMenu(dow, dow, at, "intraday-menu");
    ASSERT_EQ(items.size(), 6u);
    for (const MenuItemState& s : items) EXPECT_EQ(s.enabled, dow->IsMenuItemEnabled(s.id)) << s.path;
    // a fixed chart can take a new tick chart but not be removed
    EXPECT_TRUE(Find(items, intraday_menu::kIdAddChart)->enabled);
    EXPECT_FALSE(Find(items, intraday_menu::kIdRemoveChart)->enabled);
    EXPECT_TRUE(Find(items, intraday_menu::kIdInterval5)->enabled);
    PrintTable("intra-day chart", items, {});
}

// The quote monitor's context menu in the Quote Monitors bar: its items
// and states as the update passes leave them (an auto fill / sort monitor:
// the column commands grayed, "Fixed Position" shown disabled), its
// picture, and every enabled item that opens no dialog run once.
class MonitorWalk : public Walk {};

TEST_F(MonitorWalk, QuoteMonitorMenu) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    if (!frame->Docks().IsBarVisible(ids::kBarQuoteMonitors)) frame->Router().Execute(ids::kViewQuoteMonitors);
    uitest::Pump(10);
    CMonitorBar* bar = GetMonitorBar(*frame);
    ASSERT_NE(bar, nullptr);
    CPricewallWnd* mon = bar->GetMonitor(0);
    ASSERT_NE(mon, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen(); }, 3000));
    for (const char* s : {"ZEL", "TRIB"}) ASSERT_TRUE(bar->AddSymbolToMonitor(0, s));
    mon->m_printPdfPath = pdf.empty() ? std::string() : pdf + ".monitor.pdf";
    wxRect cell;
    ASSERT_TRUE(mon->GetVisibleCellRect(0, cell));
    const wxPoint at(cell.x + cell.width / 2, cell.y + cell.height / 2);
    std::vector<MenuItemState> items = RightClickMenu(mon, mon, at, "monitor-menu");
    ASSERT_EQ(items.size(), 34u);
    // The items by their commands (their ids are the toolkit's), which the
    // monitor runs as they come.
    for (MenuItemState& s : items)
        s.id = static_cast<int>(mon->MenuCommand(s.id));
    EXPECT_FALSE(Find(items, ID_CLEAR_COL)->enabled);
    EXPECT_FALSE(Find(items, ID_COLUMN_PROPERTIES)->enabled);
    EXPECT_FALSE(Find(items, ID_SORT_FIXED)->enabled);
    EXPECT_TRUE(Find(items, ID_SORT_ENTERED)->checked);
    // The items that open a dialog (file, font, properties) and Remove
    // Monitor (this monitor) are the window and bar tests'; the rest run once.
    const std::set<int> dialogs = {ID_MONITOR_LOAD, ID_MONITOR_SAVE, ID_SAVE_LIST, ID_SETFONT, ID_PROPERTIES,
                                   ID_REMOVE_MONITOR};
    std::set<int> run;
    for (const MenuItemState& s : items) {
        if (!s.enabled || dialogs.count(s.id) || (s.id == ID_PRINT_PRICEWALL && mon->m_printPdfPath.empty())) continue;
        wxMenu* menu = mon->MakeContextMenu(at);
        RunItem(mon, *menu, s.id);
        delete menu;
        run.insert(s.id);
    }
    EXPECT_TRUE(run.count(ID_SORTBY_FIRST + kSortPctGainers));
    EXPECT_EQ(mon->m_cellMatrix.SortMode(0), kSortEntered);  // the last sort item run
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() >= 2; }));  // New > Quote Monitor
    PrintTable("quote monitor", items, run);
}

// The bars' own pop-ups, opened by a right click on them: the status bar's
// quote style (its two items are check items showing the setting; Down,
// Down, Enter chooses the percent change) and the "Load List" combo's set
// menu on the toolbar. The docking bars that hold windows of their own (the
// List Viewer, the intra-day bar) have their walks above.
TEST_F(Walk, BarPopups) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    CIStatusBar* status = frame->GetIStatusBar();
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return status->IsShownOnScreen(); }, 3000));
    const int style = g_config.GetStatBarQuoteStyle();
    const wxPoint at(40, status->GetClientSize().y / 2);
    const std::vector<MenuItemState> items = RightClickMenu(status, status, at, "status-bar-menu");
    ASSERT_EQ(items.size(), 2u);
    for (const MenuItemState& s : items) {
        EXPECT_TRUE(s.enabled) << s.path;
        EXPECT_TRUE(s.checkable) << s.path;
    }
    EXPECT_EQ(Find(items, ids::kShowPriceChange)->checked, style != 1);
    EXPECT_EQ(Find(items, ids::kShowPctChange)->checked, style == 1);
    ASSERT_TRUE(uitest::ChoosePopupItem(status, at, 2, ids::kShowPctChange));
    EXPECT_EQ(g_config.GetStatBarQuoteStyle(), 1);
    PrintTable("status bar", items, {ids::kShowPctChange});

    CListCombo* combo = frame->m_listCombo;
    ASSERT_NE(combo, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return combo->IsShownOnScreen(); }, 3000));
    const std::vector<MenuItemState> sets =
        RightClickMenu(combo, combo, wxPoint(10, combo->GetClientSize().y / 2), "list-combo-menu");
    ASSERT_FALSE(sets.empty());
    for (const MenuItemState& s : sets) {
        EXPECT_TRUE(s.enabled) << s.path;
        EXPECT_TRUE(s.checkable) << s.path;
    }
    PrintTable("Load List combo", sets, {});
}

// An added tick chart pair in the intra-day bar: its tab chosen by a click,
// the tick chart's and the minute chart's pop-ups with Remove Chart and
// Properties enabled; Properties opens its dialog (closed with Escape) and
// Remove Chart, chosen with the keys, takes the pair away.
TEST_F(Walk, IntradayTickChartMenus) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    if (!IsIntradayBarVisible(*frame)) frame->Router().Execute(ids::kViewIntraday);
    uitest::Pump(10);
    CInterDayBar* bar = GetInterDayBar(*frame);
    ASSERT_NE(bar, nullptr);
    const int pairs = bar->GetTickPairCount();
    bar->AddTickChart("ZEL", CInterDayBar::kAddedTicks);
    ASSERT_EQ(bar->GetTickPairCount(), pairs + 1);
    CITabCtrl* tabs = bar->GetTabWnd()->GetTabControl();
    const int tab = CInterDayBar::kFixedCharts + pairs;
    uitest::Pump(5);
    ASSERT_TRUE(uitest::ClickStripTab(tabs, tab, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetActiveTab() == tab; }, 3000));
    CTickSplit* pair = bar->GetTickPair(pairs);
    ASSERT_NE(pair, nullptr);
    CTickChart* tick = pair->GetTickChart();
    CInterChart* minute = pair->GetMinuteChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return tick->IsShownOnScreen() && minute->IsShownOnScreen(); }, 3000));
    const wxPoint at(20, 20);
    const std::vector<MenuItemState> tickItems = RightClickMenu(tick, tick, at, "tick-chart-menu");
    const std::vector<MenuItemState> minuteItems = RightClickMenu(minute, minute, at, "tick-pair-minute-menu");
    ASSERT_EQ(tickItems.size(), 6u);
    ASSERT_EQ(minuteItems.size(), 6u);
    for (const MenuItemState& s : tickItems) EXPECT_TRUE(s.enabled) << s.path;
    for (const MenuItemState& s : minuteItems) EXPECT_TRUE(s.enabled) << s.path;
    {
        uitest::DialogCanceller cancel;
        cancel.resizeFirst = true;
        ASSERT_TRUE(uitest::ChoosePopupItem(tick, at, 6, intraday_menu::kIdProperties));
        EXPECT_TRUE(uitest::PumpUntil([&] { return !cancel.titles.empty() && !uitest::ModalWindowShows(); }, 5000));
        EXPECT_TRUE(cancel.forced.empty());
    }
    ASSERT_TRUE(uitest::ChoosePopupItem(tick, at, 2, intraday_menu::kIdRemoveChart));
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar->GetTickPairCount() == pairs; }, 3000));
    PrintTable("tick chart", tickItems, {intraday_menu::kIdProperties, intraday_menu::kIdRemoveChart});
    PrintTable("tick pair minute", minuteItems, {});
}

// Every menu of the menu bar, with a chart and without: the update passes
// (the toolkit's own, as a menu opens) leave checks only on check items, and
// Edit > Subscriber Table is enabled and opens its dialog either way.
TEST_F(Walk, MenuBar) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    auto walk = [&](const char* label) {
        std::vector<MenuItemState> all;
        for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
            wxMenu* menu = bar->GetMenu(i);
            menu->UpdateUI(frame);
            for (MenuItemState& s : uitest::MenuItems(*menu, frame, wxMenuItem::GetLabelText(bar->GetMenuLabel(i)).ToStdString()))
                all.push_back(std::move(s));
        }
        PrintTable(label, all, {});
        return all;
    };
    const std::vector<MenuItemState> without = walk("menu bar");
    const MenuItemState* subscribers = Find(without, 34583);
    ASSERT_NE(subscribers, nullptr);
    EXPECT_TRUE(subscribers->enabled);
    // Subscriber Table without a chart: its dialog comes up.
    {
        uitest::DialogCanceller cancel;
        cancel.resizeFirst = true;
        frame->Router().Execute(34583);
        uitest::Pump();
        ASSERT_EQ(cancel.titles.size(), 1u);
        EXPECT_EQ(cancel.titles[0], "Edit Subscriber Table");
    }
    ASSERT_NE(chartwnd_gui::TypeChart(frame, "ZEL"), nullptr);
    const std::vector<MenuItemState> with = walk("menu bar, chart");
    EXPECT_TRUE(Find(with, 34583)->enabled);
    EXPECT_GT(with.size(), without.size());  // the chart menu joined
    {
        uitest::DialogCanceller cancel;
        cancel.resizeFirst = true;
        wxCommandEvent run(wxEVT_MENU, 34583);
        run.SetEventObject(bar);
        frame->HandleWindowEvent(run);
        uitest::Pump();
        EXPECT_EQ(cancel.titles.size(), 1u);
    }
    EXPECT_TRUE(frame->IsShown());
}

// The enabled items of the menus named in `menus` run once with a chart
// open, as the menu's activation sends them; File > Exit is left to the stop
// tests. A modal window an item opens is closed with Escape, and so is a
// window of its own (Print Preview); the program still answers after each.
// The table lists every item, and the windows closed after the items.
void Walk::RunMenuBarItems(const std::set<std::string>& menus) {
    ASSERT_NE(OpenZel(), nullptr);
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<MenuItemState> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const std::string label = wxMenuItem::GetLabelText(bar->GetMenuLabel(i)).ToStdString();
        if (!menus.count(label)) continue;
        wxMenu* menu = bar->GetMenu(i);
        menu->UpdateUI(frame);
        for (MenuItemState& s : uitest::MenuItems(*menu, frame, label)) items.push_back(std::move(s));
    }
    ASSERT_FALSE(items.empty());
    std::set<int> ran;
    std::vector<std::string> closed, resized;
    pv::ui::MdiClient* mdi = frame->GetMdiClient();
    uitest::DialogCanceller cancel;
    cancel.resizeFirst = true;
    for (const MenuItemState& s : items) {
        if (!s.enabled || ran.count(s.id) || s.id == ids::kAppExit) continue;
        // the state now, after the items before it ran
        if (!frame->Router().QueryState(s.id).enabled) continue;
        const std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        const std::set<pv::ui::MdiChildFrame*> childrenBefore(mdi->Children().begin(), mdi->Children().end());
        const size_t dialogs = cancel.titles.size();
        wxCommandEvent run(wxEVT_MENU, s.id);
        run.SetEventObject(bar);
        frame->HandleWindowEvent(run);
        uitest::Pump(2);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !uitest::ModalWindowShows(); }, 5000)) << s.path;
        for (size_t i = dialogs; i < cancel.titles.size(); ++i) closed.push_back(s.path + ": " + cancel.titles[i]);
        // A window the item opened in the workspace is made small, large,
        // maximised and restored; the toolkit lays it out each time.
        for (pv::ui::MdiChildFrame* c : std::vector<pv::ui::MdiChildFrame*>(mdi->Children())) {
            if (childrenBefore.count(c)) continue;
            resized.push_back(s.path + ": " + c->GetTitle().ToStdString());
            wxWeakRef<wxWindow> child(c);
            // the least a drag on its border leaves, then the whole workspace
            const wxRect least(0, 0, 120,
                               pv::ui::MdiClient::CaptionHeight() + 2 * pv::ui::MdiChildFrame::kBorder + 20);
            for (const wxRect& r : {least, wxRect(wxPoint(0, 0), mdi->GetClientSize())}) {
                if (child) c->SetNormalRect(r);
                uitest::Pump(2);
            }
            if (child) c->Maximise();
            uitest::Pump(2);
            if (child) c->Restore();
            uitest::Pump(2);
        }
        for (wxWindow* w : std::vector<wxWindow*>(wxTopLevelWindows.begin(), wxTopLevelWindows.end()))
            if (auto* f = dynamic_cast<wxFrame*>(w); f && !before.count(w) && f->IsShown()) {
                resized.push_back(s.path + ": " + f->GetTitle().ToStdString());
                const wxSize own = f->GetSize();
                for (const wxSize& size : {wxSize(60, 40), wxSize(1000, 720), own}) {
                    f->SetSize(size);
                    uitest::Pump(2);
                }
                closed.push_back(s.path + ": " + f->GetTitle().ToStdString());
                wxWeakRef<wxWindow> window(w);
                uitest::MovePointer(w, wxPoint(20, 20));
                uitest::PressKey(WXK_ESCAPE);
                if (!uitest::PumpUntil([&] { return !window || !window->IsShown(); }, 2000)) {
                    ADD_FAILURE() << s.path << ": Escape left " << f->GetTitle();
                    window->Close(true);
                }
            }
        ran.insert(s.id);
        ASSERT_TRUE(frame->IsShown()) << s.path;
    }
    PrintTable("menu bar, chart", items, ran);
    for (const std::string& c : closed) std::printf("closed by Escape: %s\n", c.c_str());
    for (const std::string& r : resized)
        std::printf("made small and large: %s\n", r.c_str());
    for (const std::string& r : cancel.resized)
        std::printf("dialog made small and large: %s\n", r.c_str());
    std::fflush(stdout);
    EXPECT_TRUE(cancel.forced.empty());
}

TEST_F(Walk, MenuBarFileEditCreateItemsRun) {
    RunMenuBarItems({"File", "Edit", "Create"});
}

TEST_F(Walk, MenuBarChartItemsRun) {
    RunMenuBarItems({"Chart"});
}

TEST_F(Walk, MenuBarViewToolsWindowHelpItemsRun) {
    RunMenuBarItems({"View", "Tools", "Window", "Help"});
}

namespace {

int WxKeyOf(const ACCEL_ENTRY& a) {
    if (a.key >= kVkF1 && a.key < kVkF1 + 12) return WXK_F1 + (a.key - kVkF1);
    if (a.key == kVkBack) return WXK_BACK;
    if (a.key == kVkInsert) return WXK_INSERT;
    if (a.key == kVkDelete) return WXK_DELETE;
    return a.key;
}

int WxModifiersOf(const ACCEL_ENTRY& a) {
    int m = 0;
    if (a.modifiers & ACCEL_ENTRY::kShift) m |= wxMOD_SHIFT;
    if (a.modifiers & ACCEL_ENTRY::kControl) m |= wxMOD_CONTROL;
    if (a.modifiers & ACCEL_ENTRY::kAlt) m |= wxMOD_ALT;
    return m;
}

bool IsFunctionKey(const ACCEL_ENTRY& a) { return a.key >= kVkF1 && a.key < kVkF1 + 12; }

// The chart on the clipboard as another program on the display pastes it.
void ExpectChartOnClipboard(wxWindow* view, const wxString& key) {
    const std::vector<std::string> targets = uitest::ClipboardTargets();
    EXPECT_NE(std::find(targets.begin(), targets.end(), "image/png"), targets.end()) << key;
    const std::string png = uitest::ClipboardData("image/png");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data(), png.size());
    wxImage pasted;
    EXPECT_TRUE(pasted.LoadFile(in, wxBITMAP_TYPE_PNG)) << key;
    // the chart below a strip with the security's title
    const wxSize client = view->GetClientSize();
    EXPECT_EQ(pasted.GetWidth(), client.x) << key;
    EXPECT_GT(pasted.GetHeight(), client.y) << key;
    EXPECT_LT(pasted.GetHeight(), client.y + 40) << key;
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
}

} // namespace

// The keys of table 128 that `which` picks, pressed with a chart active:
// each reaches its command (a table of key, whether a handler of the chain
// knows the command, whether the key reached it, what it opened). The
// windows a key opens are closed with Escape: Save's file chooser, the
// toolkit's message box where a snapshot finds no browser to open its
// address in. Shift+F10 opens the chart's context menu.
void Walk::WalkKeys(const std::function<bool(const ACCEL_ENTRY&)>& which) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    uitest::Click(view, wxPoint(200, 100));
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    std::printf("| %-16s | %5s | %-7s | %-7s | %s\n", "key", "id", "handled", "reached", "closed");
    uitest::DialogCanceller cancel;
    cancel.resizeFirst = true;
    for (const ACCEL_ENTRY& a : AcceleratorTable128()) {
        if (!which(a)) continue;
        const int key = WxKeyOf(a), mods = WxModifiersOf(a);
        const wxString name =
            wxAcceleratorEntry((mods & wxMOD_SHIFT ? wxACCEL_SHIFT : 0) | (mods & wxMOD_CONTROL ? wxACCEL_CTRL : 0) |
                                   (mods & wxMOD_ALT ? wxACCEL_ALT : 0),
                               key, a.command)
                .ToString();
        CChartFrame* chart = frame->GetTopChartFrame();
        ASSERT_NE(chart, nullptr) << name;
        chart->GetActiveView()->SetFocus();
        uitest::Pump(2);
        uitest::EventWatch watch;
        const size_t closed = cancel.titles.size();
        // a command that a handler of the chain knows shows enabled
        const bool handled = frame->Router().QueryState(a.command).enabled;
        const bool menuKey = key == WXK_F10 && mods == wxMOD_SHIFT;
        if (menuKey) {
            EXPECT_TRUE(uitest::InsidePopup([&] { uitest::PressKey(key, mods); }, [](wxMenu&) { return true; })) << name;
        } else {
            uitest::PressKey(key, mods);
            EXPECT_TRUE(uitest::PumpUntil([&] { return watch.Reached(a.command); }, 2000)) << name;
        }
        // what the key opened is closed before the next key
        uitest::Pump(2);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !uitest::ModalWindowShows(); }, 5000)) << name;
        std::string windows;
        for (size_t i = closed; i < cancel.titles.size(); ++i) windows += (i > closed ? ", " : "") + cancel.titles[i];
        std::printf("| %-16s | %5d | %-7s | %-7s | %s\n", name.utf8_str().data(), a.command, handled ? "yes" : "no",
                    menuKey ? "menu" : watch.Reached(a.command) ? "yes" : "no", windows.c_str());
        std::fflush(stdout);
        if (a.command == ids::kEditCopy) ExpectChartOnClipboard(chart->GetActiveView(), name);
        // Alt+S again leaves full screen
        if (a.command == ids::kViewFullScreen) uitest::PressKey(key, mods);
    }
    EXPECT_TRUE(cancel.forced.empty());
    EXPECT_NE(frame->GetTopChartFrame(), nullptr);
}

// The letter, clipboard and editing keys; Ctrl+C and Ctrl+Insert put the
// chart on the clipboard.
TEST_F(Walk, ChartKeys) {
    WalkKeys([](const ACCEL_ENTRY& a) { return !IsFunctionKey(a); });
}

// The function keys alone and with Shift and Ctrl: views and ranges.
TEST_F(Walk, ChartFunctionKeys) {
    WalkKeys(IsFunctionKey);
}

// Symbol Entry as a user works it: a key over the chart opens it seeded in
// capitals, "ka" looks up, Down, Down and Enter load the second row; a
// company name with a blank shows its row, and a click on the row loads it.
TEST_F(Walk, SymbolEntryTypedAndChosen) {
    CChartView* view = ShowZel();
    ASSERT_NE(view, nullptr);
    std::string query = "symbol_directory_lookup('KA',NULL)";
    std::unique_ptr<CResultSet> rows(theApp.m_server.QueryData(query));
    ASSERT_TRUE(rows && rows->GetStoredRowCount() >= 2);
    const std::string second = rows->GetField(1, "Ticker");
    // a company name with a blank among them
    std::string name;
    for (int r = 0; r < rows->GetStoredRowCount() && name.empty(); ++r) {
        const std::string n = rows->GetField(r, "Company Name");
        if (n.find(' ') != std::string::npos) name = n;
    }

    auto dialog = [] {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CSymbolDlg*>(w); d && d->IsRunning()) return d;
        return static_cast<CSymbolDlg*>(nullptr);
    };
    auto typeOver = [&](const std::string& text) {
        uitest::Click(view, wxPoint(200, 100));
        uitest::PressKey(static_cast<unsigned char>(text[0]));
    };
    std::string seed, typedName, shownName;
    bool listed = false;
    int step = 0, ticks = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CSymbolDlg* d = dialog();
        if (!d || step < 0) return;
        if (++ticks > 120) {  // twelve seconds: give up rather than wait forever
            step = -1;
            d->EndDialog(pv::IDCANCEL);
            return;
        }
        if (step == 0) {
            step = 1;
            seed = d->SymbolEdit()->GetValue().ToStdString();
            // keys go to the window under the pointer
            uitest::MovePointer(d->SymbolEdit(), wxPoint(5, 5));
            uitest::TypeText("a");
        } else if (step == 1 && d->IsPopupVisible() && d->Popup()->m_list->GetCount() >= 2) {
            step = 2;  // a tick for the pop-up to draw its rows
        } else if (step == 2) {
            step = -1;
            const wxRect box = d->GetScreenRect().Union(d->Popup()->GetScreenRect());
            uitest::SaveScreenBox(box, "symbol-entry-typed");
            uitest::PressKey(WXK_DOWN);
            uitest::PressKey(WXK_DOWN);
            uitest::PressKey(WXK_RETURN);
        }
    });
    driver.Start(100);
    typeOver("k");
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->GetDocument() && view->GetDocument()->m_chart.m_symbol == second; }, 15000))
        << view->GetDocument()->m_chart.m_symbol;
    EXPECT_EQ(seed, "K");
    driver.Stop();

    // A company name with a blank: its row shows, and a click on it loads
    // its symbol.
    ASSERT_FALSE(name.empty());
    const std::string upper = wxString(name).Upper().ToStdString();
    std::string chosen;
    int stage = 0;
    ticks = 0;
    wxTimer typist;
    typist.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CSymbolDlg* d = dialog();
        if (!d || stage < 0) return;
        if (++ticks > 120) {
            stage = -1;
            d->EndDialog(pv::IDCANCEL);
            return;
        }
        if (stage == 0) {
            stage = 1;
            uitest::MovePointer(d->SymbolEdit(), wxPoint(5, 5));
            uitest::TypeText(name.substr(1));
        } else if (stage == 1 && d->IsPopupVisible()) {
            CSearchLB* list = d->Popup()->m_list;
            int row = -1;
            for (int r = 0; r < list->GetCount() && row < 0; ++r)
                if (list->GetText(r).find(name) != std::string::npos) row = r;
            typedName = d->SymbolEdit()->GetValue().ToStdString();
            if (row < 0) return;
            stage = 2;  // a tick for the pop-up to draw its rows
        } else if (stage == 2) {
            CSearchLB* list = d->Popup()->m_list;
            int row = -1;
            for (int r = 0; r < list->GetCount() && row < 0; ++r)
                if (list->GetText(r).find(name) != std::string::npos) row = r;
            if (row < 0) {
                stage = 1;
                return;
            }
            stage = -1;
            listed = true;
            chosen = SplitSearchItem(list->GetText(row))[0];
            const wxRect box = d->GetScreenRect().Union(d->Popup()->GetScreenRect());
            uitest::SaveScreenBox(box, "symbol-entry-company");
            const wxRect item = list->GetItemRect(static_cast<size_t>(row));
            uitest::Click(list, item.GetPosition() + wxPoint(10, item.height / 2));
        }
    });
    typist.Start(100);
    typeOver(name);
    EXPECT_TRUE(uitest::PumpUntil([&] { return stage < 0 && dialog() == nullptr; }, 15000));
    typist.Stop();
    EXPECT_TRUE(listed) << name;
    EXPECT_EQ(typedName, upper);
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->GetDocument()->m_chart.m_symbol == chosen; }, 5000))
        << chosen << " " << view->GetDocument()->m_chart.m_symbol;
}

// A stop signal while Symbol Entry is open: the dialog is cancelled, its
// loop returns, and only then the main window closes; nothing is destroyed
// twice (the sanitizer would stop the program).
TEST_F(Walk, StopWithSymbolEntryOpenEndsInOrder) {
    CChartView* view = ShowZel();
    ASSERT_NE(view, nullptr);
    wxWeakRef<CMainFrame> alive(frame);
    bool stopped = false;
    wxTimer stopper;
    stopper.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CSymbolDlg*>(w); d && d->IsRunning() && !stopped) {
                stopped = true;
                EndProgramInOrder([&] {
                    if (alive) alive->Router().Execute(ids::kAppExit);
                });
            }
    });
    stopper.Start(100);
    uitest::Click(view, wxPoint(200, 100));
    uitest::PressKey('m');
    EXPECT_TRUE(uitest::PumpUntil([&] { return stopped && !alive; }, 10000));
    stopper.Stop();
    frame = alive ? alive.get() : nullptr;
}

namespace {

// A stop signal, and the dialog open when it comes: Symbol Entry (a loop
// of its own, the program disabled) or About, a modal dialog of the
// toolkit, reached through the menu bar with the keys.
struct StopCase {
    int signal;
    bool menu;  // Help > About with Alt+H, Down, Enter; else a letter
    const char* title;
};

class ProgramStop : public ::testing::TestWithParam<StopCase> {};

} // namespace

// A stop signal sent to the running program while a dialog opened through
// its main window by the keys is open: the dialog is cancelled, the program
// ends as File > Exit does, with code 0, its window layout and placement
// saved and the session logged out.
TEST_P(ProgramStop, WithADialogOpenEndsCleanly) {
    pvtest::TempDir dir;
    pv::test::StandinServer standin;
    ASSERT_TRUE(standin.Start()) << standin.Error();
    const std::string out = dir / "out.txt";
    const pid_t pid = uitest::StartProgram(dir.Path(), standin.Host(), out);
    ASSERT_GT(pid, 0);
    auto windowShows = [&](const std::string& title) {
        for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
            if (w.title.find(title) != std::string::npos) return true;
        return false;
    };
    // its main window, the splash gone and the copy listening
    const bool shown = uitest::PumpUntil([&] { return pvtest::ReadFile(out).find("main window shown") != std::string::npos; },
                                         90000) &&
                       uitest::PumpUntil([&] { return pvtest::Exists(dir / "run/palvenor.sock"); }, 10000);
    if (!shown) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        FAIL() << pvtest::ReadFile(out);
    }
    wxRect main;
    for (const uitest::ShownWindow& w : uitest::WindowsOf(pid))
        if (w.box.width * w.box.height > main.width * main.height) main = w.box;
    ASSERT_FALSE(main.IsEmpty());
    // a letter typed over the main window opens Symbol Entry
    uitest::KeysFollowPointer();
    // The input goes through this program's toolkit, which wants a window
    // of its own for it (a small one in the corner).
    wxFrame own(nullptr, wxID_ANY, "walk", wxPoint(0, 0), wxSize(40, 40));
    own.Show();
    wxTheApp->SetTopWindow(&own);
    uitest::Pump(2);
    wxUIActionSimulator sim;
    sim.MouseMove(main.GetPosition() + wxPoint(main.width / 2, main.height / 2));
    uitest::Pump(2);
    if (GetParam().menu) {
        sim.Char('h', wxMOD_ALT);
        uitest::Pump(5);
        wxMilliSleep(200);
        sim.Char('a');  // "&About KESTRO..."
    } else {
        // A busy machine may lose the first letter while the program's window
        // is still settling: type again until Symbol Entry shows.
        for (int tries = 0; tries < 4 && !windowShows(GetParam().title); ++tries) {
            sim.MouseMove(main.GetPosition() + wxPoint(main.width / 2, main.height / 2));
            uitest::Pump(2);
            sim.Char('m');
            uitest::PumpUntil([&] { return windowShows(GetParam().title); }, 4000);
        }
    }
    const bool open = uitest::PumpUntil([&] { return windowShows(GetParam().title); }, 15000);
    std::string titles;
    for (const uitest::ShownWindow& w : uitest::WindowsOf(pid)) titles += "[" + w.title + "] ";
    if (!open) uitest::SaveScreenBox(main, "walk-stop-no-dialog");
    EXPECT_TRUE(open) << GetParam().title << " among " << titles << ", keys to " << uitest::KeyFocus() << "\n"
                      << pvtest::ReadFile(out);
    ::kill(pid, GetParam().signal);
    const int code = uitest::WaitForExit(pid, 30000);
    wxTheApp->SetTopWindow(nullptr);
    const std::string shownText = pvtest::ReadFile(out);
    EXPECT_EQ(code, 0) << shownText;
    EXPECT_NE(shownText.find("ended by a stop signal"), std::string::npos) << shownText;
    EXPECT_EQ(shownText.find("ERROR: AddressSanitizer"), std::string::npos) << shownText;
    EXPECT_FALSE(pvtest::Exists(dir / "run/palvenor.sock"));
    bool loggedOut = false;
    for (const auto& r : standin.Requests()) loggedOut = loggedOut || r.path.rfind("/logout", 0) == 0;
    EXPECT_TRUE(loggedOut);
    const std::string registry = pvtest::ReadFile(dir / "config/palvenor/registry");
    EXPECT_NE(registry.find("KESTROBarState"), std::string::npos);
    EXPECT_NE(registry.find("\"Window x\"=int:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Walk, ProgramStop,
                         ::testing::Values(StopCase{SIGTERM, false, "Symbol Entry"},
                                           StopCase{SIGINT, true, "About KESTRO"}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return std::string(info.param.signal == SIGTERM ? "TermInSymbolEntry" : "InterruptInAbout");
                         });
