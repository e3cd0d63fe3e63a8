// The Quote Monitors bar of the running program, logged on to the stand-in,
// with the quote hub fed by tools/feedsim: a saved monitor shows in its tab
// and goes live, a typed symbol becomes a live cell, the close saves the
// monitor and a restart brings it back; Copy To Browse List and Load Browse
// List go through the active list's server work list (request log). Tabs
// detach into floating bars and come back in their place, untitled monitors
// renumber, a tab chosen as the ticker tape's data source feeds the tape,
// and saving sends the user stops and limits to the server.
#include "support/FeedHub.h"
#include "support/MonitorBarSuite.h"
#include "support/FileChooserDrive.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/TopTenWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "listbar/DocManagerDlg.h"
#include "listbar/IListView.h"
#include "listbar/MultiListMonDlg.h"
#include "lists/DocManager.h"
#include "lists/DocMonitorLists.h"
#include "tests/listbar/DialogDrive.h"
#include "libs/pricewall/PricewallDlgWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "lists/ISList.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "portfolio/PMonitorWnd.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/platform_base/support/TempDir.h"
#include "platform/base/Prompt.h"

#include <gtest/gtest.h>

#include <wx/listctrl.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace {

void SavePicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    EXPECT_TRUE(picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

class MonitorBarPeer : public uitest::MonitorBarSuite {
protected:
    void TearDown() override {
        // The browse list the test changed is not the user's to save.
        theApp.m_activeList.m_modified = false;
        Close();
        g_monitorLists.lists.clear();
        theApp.m_monitorList.ReleaseInstance();
        g_monitorLists.perList = false;
        theApp.m_activeList.ReleaseInstance();
        theApp.m_server.Logoff();
    }
    bool Live(CPricewallWnd* m, const std::string& symbol) {
        for (CQuoteCell* c : m->m_cellMatrix.List(0)->m_entered)
            if (c->m_strSymbol == symbol) return c->m_pQuote && c->m_pQuote->last > 0;
        return false;
    }
    std::vector<std::string> Symbols(CPricewallWnd* m) {
        std::vector<std::string> out;
        for (CQuoteCell* c : m->m_cellMatrix.List(0)->m_entered) out.push_back(c->m_strSymbol);
        return out;
    }

    std::vector<std::string> Labels() {
        std::vector<std::string> out;
        CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();
        for (int i = 0; i < strip->GetTabCount(); ++i) out.push_back(strip->GetLabel(i).ToStdString());
        return out;
    }
    void ClickTab(int index) {
        CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();
        ASSERT_TRUE(uitest::ClickStripTab(strip, index, nullptr));
        ASSERT_TRUE(uitest::PumpUntil([&] { return strip->GetCurrent() == index; }));
        ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetTabWnd()->GetPage(index)->IsShownOnScreen(); }));
    }
    // Chooses an item of a monitor's context menu from the keyboard: the
    // `downs`-th item, and in its submenu the `subDowns`-th when not -1.
    void ChooseFromMenu(CPricewallWnd* m, int downs, int subDowns = -1) {
        ASSERT_TRUE(uitest::PumpUntil([&] { return m->IsShownOnScreen(); }));
        ASSERT_TRUE(uitest::ChooseInPopup([&] { uitest::Click(m, wxPoint(30, 30), wxMOUSE_BTN_RIGHT); },
                                          downs, subDowns));
    }
    // The bar's docking bar as it shows on the screen.
    void SaveBarPicture(const char* name) {
        wxWindow* host = bar->GetParent();
        uitest::Pump(3);
        const wxRect box(host->GetScreenPosition(), host->GetSize());
        const wxImage screen = uitest::ScreenImage();
        if (box.width > 0 && box.height > 0 && wxRect(screen.GetSize()).Contains(box))
            SavePicture(wxBitmap(screen.GetSubImage(box)), name);
    }
};

TEST_F(MonitorBarPeer, ASavedMonitorGoesLiveTakesATypedSymbolAndComesBackAfterARestart) {
    const std::string file = profile.Folder() + "/tech.qmn";
    {
        CPricewallCore saved;
        saved.m_strTitle = "Tech";
        saved.AddSymbol("IBM", -1);
        saved.AddSymbol("MSFT", -1);
        ASSERT_TRUE(saved.SaveMonitor(file));
    }
    g_config.SetNumMonitors(1);
    g_config.SetMonitorType(1, 0);
    g_config.SetMonitor(1, file);
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetMonitorCount(), 1);
    CPricewallWnd* mon = bar->GetMonitor(0);
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(0), "Tech");
    EXPECT_FALSE(mon->m_bAlarmsPage);
    EXPECT_EQ(mon->m_strFolder.back(), '/');
    EXPECT_EQ(mon->m_nTradeMode, g_config.GetNewOnTrade() == 3 ? 3 : mon->m_nTradeMode);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen(); }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(mon, "IBM") && Live(mon, "MSFT"); }, 10000));

    // A click on the empty cell after the last and a typed symbol.
    wxRect cell;
    ASSERT_TRUE(mon->GetVisibleCellRect(2, cell));
    uitest::Click(mon, wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell == 2 && mon->m_bEntryArmed; }));
    uitest::TypeText("intc");
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() != nullptr; }));
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(mon, "INTC"); }, 10000));
    EXPECT_TRUE(mon->m_bModified);
    SavePicture(bar->GetParent()->GetParent() ? mon->Picture() : wxBitmap(), "monitor-bar-live");

    // The close saves it ("Load/Save Mode" 0) and writes the tab list.
    Close();
    EXPECT_EQ(g_config.GetNumMonitors(), 1);
    EXPECT_EQ(g_config.GetMonitor(1), file);
    profile.Reload();
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetMonitorCount(), 1);
    mon = bar->GetMonitor(0);
    EXPECT_EQ(Symbols(mon), (std::vector<std::string>{"IBM", "MSFT", "INTC"}));
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(0), "Tech");
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(mon, "INTC"); }, 10000));
}

// The bar made shorter and narrower than its tabs and its scroll bar need
// (its neighbours dragged over it, a small main window): it is clipped,
// and its scroll bar keeps the room the toolkit draws it in. (Squeezed, the
// scroll bar took a pixel, and the toolkit reported each layout.)
TEST_F(MonitorBarPeer, ABarMadeTooSmallClipsItsScrollBarRatherThanCrushingIt) {
    ASSERT_TRUE(Open(false));
    wxWindow* host = bar->GetParent();
    wxScrollBar* scroll = bar->GetScrollBar();
    const wxSize least = scroll->GetMinSize();
    ASSERT_GE(least.x, 1);
    ASSERT_GE(least.y, 1);
    for (const wxSize small : {wxSize(host->GetSize().x, 1), wxSize(1, 1), wxSize(1, host->GetSize().y)}) {
        host->SetSize(small);
        uitest::Pump(5);
        EXPECT_GE(scroll->GetSize().x, least.x) << small.x << "x" << small.y;
        EXPECT_GE(scroll->GetSize().y, least.y) << small.x << "x" << small.y;
    }
}

// A cell edited, then the bar made shorter (the row of bars below it
// raised): the tab strip and the scroll bar stay inside the bar at each
// height, and a click on another tab shows its page. (The tab window's
// least size was its best one, the room its pages had when the edit ended:
// the strip went below the bar's edge.)
TEST_F(MonitorBarPeer, TheTabStripStaysInAShortenedBar) {
    ASSERT_TRUE(Open(false));
    CPricewallWnd* mon = bar->GetMonitor(0);
    ClickTab(0);
    wxRect cell;
    ASSERT_TRUE(mon->GetVisibleCellRect(0, cell));
    uitest::DoubleClick(mon, cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() != nullptr; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->GetEditor() == nullptr && !mon->m_symbolMap.empty(); }));
    wxWindow* host = bar->GetParent();
    CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();
    for (const int height : {290, 160, 80}) {
        host->SetSize(wxSize(host->GetSize().x, height));
        uitest::Pump(5);
        const wxRect inside = bar->GetScreenRect();
        EXPECT_TRUE(inside.Contains(strip->GetScreenRect())) << height;
        EXPECT_TRUE(inside.Contains(bar->GetScrollBar()->GetScreenRect())) << height;
    }
    // The next tab ("Position 1") clicked shows its page.
    ClickTab(1);
}

constexpr int kNewMenuItem = 10;

// The saved files of a quote tab and a position tab, each cut in half: the
// start says what it could not read, and the close leaves both files as
// they are and the settings naming them (before, the quote tab was saved
// as "Monitor 2.QMN" and named that, the position tab named no file).
TEST_F(MonitorBarPeer, SavedFilesThatCannotBeReadAreSaidAndKept) {
    g_config.SetDocumentsPath(profile.Folder(), 1);
    const std::string docs = g_config.GetDocumentsPath();
    const std::string quoteFile = docs + "Monitor 1.QMN", positionFile = docs + "Position 1.PMN";
    {
        CPricewallCore saved;
        for (const char* s : {"IBM", "MSFT", "INTC"})
            saved.AddSymbol(s, -1);
        ASSERT_TRUE(saved.SaveMonitor(quoteFile));
    }
    std::filesystem::copy_file(std::string(PV_SOURCE_DIR) + "/fuzz/corpus/positionfile/sample.pmn",
                               positionFile);
    std::map<std::string, std::string> cut;
    for (const std::string& file : {quoteFile, positionFile}) {
        const std::string whole = pvtest::ReadFile(file);
        cut[file] = whole.substr(0, whole.size() / 2);
        pvtest::WriteFile(file, cut[file]);
    }
    g_config.SetNumMonitors(2);
    g_config.SetMonitorType(1, 0);
    g_config.SetMonitor(1, quoteFile);
    g_config.SetMonitorType(2, 1);
    g_config.SetMonitor(2, positionFile);
    uitest::PromptScope prompts;
    ASSERT_TRUE(Open());
    EXPECT_TRUE(bar->GetMonitor(0)->m_symbolMap.empty());
    const auto said = [&](const std::string& name) {
        return std::any_of(prompts.prompt.texts.begin(), prompts.prompt.texts.end(),
                           [&](const std::string& t) { return t.find(name) != std::string::npos; });
    };
    EXPECT_TRUE(said("Monitor 1.QMN could not be read (damaged monitor file)"))
        << ::testing::PrintToString(prompts.prompt.texts);
    EXPECT_TRUE(said("Position 1.PMN")) << ::testing::PrintToString(prompts.prompt.texts);
    // A new monitor from the menu: the close has tabs to save.
    ChooseFromMenu(bar->GetMonitor(0), kNewMenuItem, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 2; }));
    Close();
    EXPECT_EQ(g_config.GetNumMonitors(), 3);
    EXPECT_EQ(g_config.GetMonitor(1), quoteFile);
    EXPECT_EQ(g_config.GetMonitor(2), positionFile);
    for (const auto& [file, bytes] : cut)
        EXPECT_EQ(pvtest::ReadFile(file), bytes) << file;
}

TEST_F(MonitorBarPeer, CopyToAndLoadFromTheBrowseList) {
    ASSERT_TRUE(Open());
    CPricewallWnd* mon = bar->GetMonitor(0);
    ASSERT_NE(mon, nullptr);
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(0), "Monitor 1");
    for (const char* s : {"TRIB", "AJZ"}) mon->AddSymbol(s, -1);
    standin_->ClearLog();
    mon->OnCommand(ID_COPY_TO_BROWSE);
    const std::string id = std::to_string(theApp.m_activeList.m_instanceId);
    auto calls = uitest::CallTexts(*standin_);
    ASSERT_FALSE(calls.empty());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "wp_work_list_clear(" + id + ")"), calls.end());
    const bool added = std::any_of(calls.begin(), calls.end(), [&](const std::string& c) {
        return c.rfind("wp_work_list_add(" + id, 0) == 0 && c.find("TRIB~AJZ") != std::string::npos;
    });
    EXPECT_TRUE(added);
    EXPECT_EQ(theApp.m_activeList.m_count, 2);

    // Cleared, then filled again from the browse list.
    mon->OnCommand(ID_CLEAR_ALL);
    EXPECT_TRUE(Symbols(mon).empty());
    standin_->ClearLog();
    mon->OnCommand(ID_LOAD_BROWSELIST);
    calls = uitest::CallTexts(*standin_);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "wp_work_list_view(" + id + ",0,0)"), calls.end());
    EXPECT_EQ(Symbols(mon), (std::vector<std::string>{"TRIB", "AJZ"}));

    // Detach answers in the status bar; New adds a tab, Remove takes it away.
    mon->OnCommand(ID_NEW_MONITOR);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 2; }));
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(2), "Monitor 2"); // after "Position 1"
    bar->GetMonitor(1)->OnCommand(ID_REMOVE_MONITOR);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 1; }));
}

// A shift-click selection is what the monitor's commands take: it stays
// while the context menu is open, Copy To Browse List and Edit > Copy take
// only its cells, and Ctrl+C over the monitor copies them too.
class MonitorSelectionPeer : public MonitorBarPeer {
protected:
    wxPoint CellPoint(CPricewallWnd* m, int flat) {
        wxRect cell;
        EXPECT_TRUE(m->GetVisibleCellRect(flat, cell));
        return wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2);
    }
    // The clipboard's text as another program reads it, once it is not `old`.
    std::string Copied(const std::string& old) {
        std::string text;
        uitest::PumpUntil([&] { return (text = uitest::ClipboardData("UTF8_STRING")) != old; }, 5000);
        return text;
    }
    static int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }
};

TEST_F(MonitorSelectionPeer, TheSelectionIsWhatCopyAndCopyToBrowseListTake) {
    ASSERT_TRUE(Open());
    CPricewallWnd* mon = bar->GetMonitor(0);
    ASSERT_NE(mon, nullptr);
    for (const char* s : {"IBM", "MSFT", "INTC", "ORCL"}) mon->AddSymbol(s, -1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->IsShownOnScreen(); }));
    // Cell 1, then cell 2 with Shift: the selection is cells 1 and 2.
    uitest::Click(mon, CellPoint(mon, 1));
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_nActiveCell == 1; }));
    {
        wxUIActionSimulator sim;
        sim.KeyDown(WXK_SHIFT);
        uitest::Click(mon, CellPoint(mon, 2));
        sim.KeyUp(WXK_SHIFT);
    }
    ASSERT_TRUE(uitest::PumpUntil([&] { return mon->m_bSelection; }));
    ASSERT_EQ(mon->m_nSelFirst, 1);
    ASSERT_EQ(mon->m_nSelLast, 2);
    const std::string one = mon->GetCell(1)->m_strSymbol, two = mon->GetCell(2)->m_strSymbol;
    const std::string outside = mon->GetCell(0)->m_strSymbol, last = mon->GetCell(3)->m_strSymbol;

    // Copy To Browse List (the sixth item): the two selected symbols.
    bool keptWhileOpen = false;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(mon, CellPoint(mon, 2), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu&) {
                                        keptWhileOpen = mon->m_bSelection;
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKeys(WXK_DOWN, 6);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    EXPECT_TRUE(keptWhileOpen);
    std::vector<std::string> browse;
    ASSERT_TRUE(uitest::PumpUntil([&] {
        browse.clear();
        theApp.m_server.GetWorkListSymbols(&browse, theApp.m_activeList.m_instanceId);
        return !browse.empty();
    }, 8000));
    EXPECT_EQ(browse, (std::vector<std::string>{one, two}));

    // Edit > Copy (the ninth item, its submenu's first): two lines.
    ASSERT_TRUE(mon->m_bSelection);
    std::string before = uitest::ClipboardData("UTF8_STRING");
    ChooseFromMenu(mon, 9, 0);
    std::string text = Copied(before);
    EXPECT_EQ(Lines(text), 2) << text;
    EXPECT_NE(text.find(one), std::string::npos) << text;
    EXPECT_NE(text.find(two), std::string::npos) << text;
    EXPECT_EQ(text.find(last), std::string::npos) << text;

    // Ctrl+C over the monitor: the selection again, after another copy.
    ASSERT_TRUE(mon->m_bSelection);
    mon->OnCommand(ID_COPY_SYMBOLS);  // every symbol, as "Export Symbols To > Clipboard"
    before = Copied(before);
    ASSERT_EQ(Lines(before), 4) << before;
    uitest::MovePointer(mon, CellPoint(mon, 2));
    uitest::PressKey('C', wxMOD_CONTROL);
    text = Copied(before);
    EXPECT_EQ(Lines(text), 2) << text;
    EXPECT_EQ(text.find(outside), std::string::npos) << text;
}

// A saved monitor with symbols comes live as the quote hub comes up, behind
// its progress box ("Loading Quote Monitor"), which greys the main window. A
// symbol entry left open in the List Viewer ends before the window greys:
// the toolkit frees no widget while it greys the window's widgets.
TEST_F(MonitorBarPeer, TheMonitorsProgressBoxEndsAnOpenSymbolEntryFirst) {
    const std::string file = profile.Folder() + "/tech.qmn";
    {
        CPricewallCore saved;
        for (const char* s : {"IBM", "MSFT", "INTC"})
            saved.AddSymbol(s, -1);
        ASSERT_TRUE(saved.SaveMonitor(file));
    }
    g_config.SetNumMonitors(1);
    g_config.SetMonitorType(1, 0);
    g_config.SetMonitor(1, file);
    ASSERT_TRUE(Open(false));
    if (!frame->Docks().IsBarVisible(ids::kBarListViewer)) frame->Router().Execute(ids::kViewBrowseList);
    CIListView* viewer = GetListBar();
    ASSERT_NE(viewer, nullptr);
    wxListCtrl* list = viewer->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsShownOnScreen(); }));
    uitest::KeysFollowPointer();
    uitest::DoubleClick(list, wxPoint(20, list->GetClientSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetEditControl() != nullptr; }, 5000));

    // The box shows; by then the entry has ended.
    struct BoxWatch : wxEventFilter {
        wxListCtrl* list = nullptr;
        bool shown = false, entryOpen = false;
        int FilterEvent(wxEvent& e) override {
            if (e.GetEventType() == wxEVT_SHOW && dynamic_cast<CQMProgressDlg*>(e.GetEventObject()) &&
                !shown) {
                shown = true;
                entryOpen = list->GetEditControl() != nullptr;
            }
            return Event_Skip;
        }
    } watch;
    watch.list = list;
    wxEvtHandler::AddFilter(&watch);
    const bool started = uitest::StartHubOn(sim);
    CPricewallWnd* mon = bar->GetMonitor(0);
    const bool live =
        started && uitest::PumpUntil([&] { return Live(mon, "IBM") && frame->IsEnabled(); }, 10000);
    wxEvtHandler::RemoveFilter(&watch);
    ASSERT_TRUE(live);
    EXPECT_TRUE(watch.shown);
    EXPECT_FALSE(watch.entryOpen);
    EXPECT_EQ(list->GetEditControl(), nullptr);
}

// Menu 999 from the keyboard: "New" is the tenth item, "Remove Monitor"
// the eleventh, "Detach" / "Re-Attach" the twelfth.
constexpr int kMenuNew = kNewMenuItem, kMenuRemove = 11, kMenuDetach = 12;

// One scenario of 20 to 35 s under the sanitizers on a loaded 8-core machine:
// each step needs the tabs, ids and detached bar the earlier steps left, up to
// the restart; in parts, each would log on and build the main frame again.
class MonitorTabsPeer : public MonitorBarPeer {};

TEST_F(MonitorTabsPeer, ADetachedMonitorComesBackInItsPlaceAndTheRestRenumber) {
    // One saved quote monitor and no position sheet: every tab before the
    // leader board is a quote monitor.
    g_config.SetNumMonitors(1);
    g_config.SetMonitorType(1, 0);
    ASSERT_TRUE(Open());
    frame->Docks().Pane(ids::kBarQuoteMonitors).FloatingSize(900, 260);
    frame->Docks().FloatBar(ids::kBarQuoteMonitors, wxPoint(10, 10));
    frame->Docks().Update();
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Leaderboard"}));
    EXPECT_EQ(bar->GetLeaderBoard()->GetId(), 3300);
    ChooseFromMenu(bar->GetMonitor(0), kMenuNew, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 2; }));
    ChooseFromMenu(bar->GetMonitor(1), kMenuNew, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 3; }));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Monitor 2", "Monitor 3", "Leaderboard"}));
    EXPECT_EQ(bar->GetMonitor(2)->GetId(), 3102);
    for (const char* s : {"IBM", "MSFT", "INTC"}) bar->AddSymbolToMonitor(1, s);

    // Detach "Monitor 2": it floats in a bar of its own with its own scroll bar.
    CPricewallWnd* second = bar->GetMonitor(1);
    ClickTab(1);
    ChooseFromMenu(second, kMenuDetach);
    ASSERT_TRUE(uitest::PumpUntil([&] { return second->m_bDetached && Labels().size() == 3; }));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Monitor 3", "Leaderboard"}));
    const int detachBar = second->GetParent()->GetId();
    EXPECT_TRUE(frame->Docks().HasBar(detachBar));
    EXPECT_TRUE(frame->Docks().IsBarFloating(detachBar));
    EXPECT_EQ(frame->Docks().GetBarTitle(detachBar), "Monitor 2");
    ASSERT_TRUE(uitest::PumpUntil([&] { return second->IsShownOnScreen() && Live(second, "IBM"); }, 10000));
    uitest::Pump(3);
    SavePicture(second->Picture(), "monitor-detached");

    // "Monitor 3" is the active tab when "Monitor 2" comes back between the two.
    ClickTab(1);
    ChooseFromMenu(second, kMenuDetach);  // now "Re-Attach"
    ASSERT_TRUE(uitest::PumpUntil([&] { return !second->m_bDetached && Labels().size() == 4; }));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Monitor 2", "Monitor 3", "Leaderboard"}));
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetCurrent(), 2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !frame->Docks().HasBar(detachBar); }));
    EXPECT_EQ(second->GetParent(), bar->GetTabWnd());

    // The leader board, always last, loads when its tab is chosen.
    ClickTab(3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetLeaderBoard()->GetList()->GetItemCount() > 0; }, 10000));
    ClickTab(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(second, "MSFT"); }, 10000));
    SaveBarPicture("monitor-bar-tabs");

    // Removing "Monitor 2": the third monitor becomes "Monitor 2".
    CPricewallWnd* third = bar->GetMonitor(2);
    ChooseFromMenu(second, kMenuRemove);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 2; }));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Monitor 2", "Leaderboard"}));
    EXPECT_EQ(third->GetLabel(), "Monitor 2");
    // The freed id goes to the next monitor.
    ChooseFromMenu(third, kMenuNew, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 3; }));
    EXPECT_EQ(bar->GetMonitor(2)->GetId(), 3101);

    // A detached tab is saved with its bar and floats again after a restart.
    ClickTab(1);
    ChooseFromMenu(third, kMenuDetach);
    ASSERT_TRUE(uitest::PumpUntil([&] { return third->m_bDetached; }));
    frame->Docks().DockAtInitialPlace(ids::kBarQuoteMonitors);
    Close();
    EXPECT_EQ(g_config.GetNumMonitors(), 3);
    EXPECT_EQ(g_config.GetMonitorID(1), 0);
    EXPECT_NE(g_config.GetMonitorID(2), 0);
    EXPECT_EQ(g_config.GetMonitorID(3), 0);
    profile.Reload();
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetMonitorCount(), 3);
    EXPECT_TRUE(bar->GetMonitor(1)->m_bDetached);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Monitor 3", "Leaderboard"}));
}

// What the user made in the bar, through real input, is back after File >
// Exit and a new start on the same settings and documents folder: a new
// monitor filled by typing, a second one detached, a position sheet, and a
// monitor saved under a name of the user's, which the Load chooser lists.
class MonitorRestartPeer : public MonitorBarPeer {
protected:
    // A symbol typed into cell `index` of a monitor, as the user types it.
    void TypeSymbol(CPricewallWnd* m, int index, const std::string& text) {
        wxRect cell;
        ASSERT_TRUE(m->GetVisibleCellRect(index, cell));
        uitest::Click(m, wxPoint(cell.x + cell.width / 2, cell.y + cell.height / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return m->m_nActiveCell == index && m->m_bEntryArmed; }));
        uitest::TypeText(text);
        ASSERT_TRUE(uitest::PumpUntil([&] { return m->GetEditor() != nullptr; }));
        uitest::PressKey(WXK_RETURN);
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return m->GetEditor() == nullptr && Symbols(m).size() > size_t(index); }));
    }
    // File > Exit by the keys over the main window.
    void ExitByKeys() {
        wxWeakRef<CMainFrame> alive(frame);
        uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 3));
        uitest::PressKey('F', wxMOD_ALT);
        uitest::Pump(5);
        uitest::PressKey('X');
        ASSERT_TRUE(uitest::PumpUntil([&] { return !alive; }, 20000));
        frame = nullptr;
        bar = nullptr;
        theApp.m_pMainWnd = nullptr;
    }
};

TEST_F(MonitorRestartPeer, WhatTheUserPutInTheMonitorsComesBackAfterFileExit) {
    g_config.SetDocumentsPath(profile.Folder(), 1);
    const std::string docs = g_config.GetDocumentsPath();
    ASSERT_TRUE(Open());
    // With no saved monitors the bar opens with an empty position sheet too.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Position 1", "Leaderboard"}));
    CPricewallWnd* first = bar->GetMonitor(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return first->IsShownOnScreen(); }));
    TypeSymbol(first, 0, "ibm");
    TypeSymbol(first, 1, "msft");
    TypeSymbol(first, 2, "intc");

    // A second monitor from the menu, filled, saved as "tech" (the program
    // adds ".QMN"), changed again, and detached.
    ChooseFromMenu(first, kMenuNew, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 2; }));
    CPricewallWnd* second = bar->GetMonitor(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return second->IsShownOnScreen(); }));
    TypeSymbol(second, 0, "ge");
    {
        uitest::FileChooserDriver save("tech");
        ChooseFromMenu(second, 3); // Save As...
        ASSERT_TRUE(uitest::PumpUntil([&] { return save.done; }, 20000));
        EXPECT_TRUE(save.saving);
    }
    EXPECT_TRUE(std::filesystem::exists(docs + "tech.QMN"));
    TypeSymbol(second, 1, "xom");
    ChooseFromMenu(second, kMenuDetach);
    ASSERT_TRUE(uitest::PumpUntil([&] { return second->m_bDetached; }));

    // The position sheet ("New > Position Monitor" takes the empty one) gets
    // a symbol typed into A3.
    ClickTab(0);
    ChooseFromMenu(first, kMenuNew, 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetPositionCount() == 1; }));
    pv::portfolio::CPMonitor* sheet = bar->GetPosition(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return sheet->IsShownOnScreen(); }));
    const wxRect a3 = sheet->CellToRect(2, 0);
    uitest::Click(sheet->GetFrozenColGridWindow(), wxPoint(a3.x + a3.width / 2, a3.height / 2));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return sheet->GetGridCursorRow() == 2 && sheet->GetGridCursorCol() == 0; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return sheet->m_grid.GetValue(3, pv::portfolio::kColSymbol) == "IBM"; }));
    frame->Docks().DockAtInitialPlace(ids::kBarQuoteMonitors);

    ExitByKeys();
    EXPECT_EQ(g_config.GetNumMonitors(), 3);
    profile.Reload();
    ASSERT_TRUE(Open());
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Monitor 1", "Position 1", "Leaderboard"}));
    ASSERT_EQ(bar->GetMonitorCount(), 2);
    EXPECT_EQ(Symbols(bar->GetMonitor(0)), (std::vector<std::string>{"IBM", "MSFT", "INTC"}));
    second = bar->GetMonitor(1);
    EXPECT_TRUE(second->m_bDetached);
    EXPECT_EQ(Symbols(second), (std::vector<std::string>{"GE", "XOM"}));
    EXPECT_EQ(second->m_strFileName, docs + "tech.QMN");
    EXPECT_FALSE(second->m_bModified);
    ASSERT_EQ(bar->GetPositionCount(), 1);
    EXPECT_EQ(bar->GetPosition(0)->m_grid.GetValue(3, pv::portfolio::kColSymbol), "IBM");
    EXPECT_TRUE(std::filesystem::exists(docs + "Position 1.PMN"));

    // Load > File... lists the saved monitor under "Quote Monitor (*.QMN)".
    uitest::FileChooserDriver load("", {"tech.QMN"});
    first = bar->GetMonitor(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return first->IsShownOnScreen(); }));
    ChooseFromMenu(first, 2, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return load.done; }, 20000));
    EXPECT_TRUE(load.Lists("tech.QMN", "Quote Monitor (*.QMN)"));
}

class MonitorPicturesPeer : public MonitorBarPeer {};

TEST_F(MonitorPicturesPeer, AFixedAndASeparateListMonitorLiveFromTheFeed) {
    const std::string fixedFile = profile.Folder() + "/fixed.qmn";
    const std::string separateFile = profile.Folder() + "/separate.qmn";
    {
        // Fixed places with labels, two columns of five rows.
        CPricewallCore fixed;
        fixed.m_strTitle = "Sectors";
        fixed.m_cellMatrix.SetLayout(1, 0);
        fixed.m_cellMatrix.List(0)->m_nFixedRows = 5;
        fixed.m_nRows = 5;
        fixed.m_bColHeadings = true;
        fixed.m_bFieldHeadings = true;
        const char* cells[] = {"*Tech", "IBM", "MSFT", "INTC", "AAPL", "*Energy", "XOM", "*Net", "EBAY", "AMZN"};
        for (int i = 0; i < 10; ++i) fixed.AddSymbol(cells[i], i);
        ASSERT_TRUE(fixed.SaveMonitor(fixedFile));
        // A list per column, each with its heading.
        CPricewallCore separate;
        separate.m_strTitle = "Lists";
        separate.m_cellMatrix.m_bSeparate = separate.m_bSeparateLists = true;
        separate.m_bColHeadings = true;
        const char* columns[3][4] = {{"IBM", "MSFT", "INTC", "CSCO"}, {"GE", "XOM", nullptr, nullptr},
                                     {"GOOG", "NVDA", "QCOM", nullptr}};
        const char* headings[] = {"Hardware", "Industry", "Chips"};
        for (int c = 0; c < 3; ++c) {
            separate.m_nCurCol = c;
            for (const char* sym : columns[c])
                if (sym) separate.AddSymbol(sym, -1);
            separate.m_cellMatrix.SetHeading(c, headings[c]);
        }
        ASSERT_TRUE(separate.SaveMonitor(separateFile));
    }
    g_config.SetNumMonitors(2);
    g_config.SetMonitorType(1, 0);
    g_config.SetMonitor(1, fixedFile);
    g_config.SetMonitorType(2, 0);
    g_config.SetMonitor(2, separateFile);
    ASSERT_TRUE(Open());
    frame->Docks().Pane(ids::kBarQuoteMonitors).FloatingSize(760, 240);
    frame->Docks().FloatBar(ids::kBarQuoteMonitors, wxPoint(10, 10));
    frame->Docks().Update();
    ASSERT_EQ(bar->GetMonitorCount(), 2);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Sectors", "Lists", "Leaderboard"}));
    CPricewallWnd* fixed = bar->GetMonitor(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return fixed->IsShownOnScreen() && Live(fixed, "IBM") && Live(fixed, "AMZN"); },
                                  10000));
    uitest::Pump(3);
    SavePicture(fixed->Picture(), "monitor-fixed-live");
    ClickTab(1);
    CPricewallWnd* separate = bar->GetMonitor(1);
    ASSERT_TRUE(separate->m_bSeparateLists);
    auto liveIn = [&](int column, const std::string& symbol) {
        for (CQuoteCell* c : separate->m_cellMatrix.List(column)->m_entered)
            if (c->m_strSymbol == symbol) return c->m_pQuote && c->m_pQuote->last > 0;
        return false;
    };
    ASSERT_TRUE(uitest::PumpUntil([&] { return liveIn(0, "CSCO") && liveIn(1, "XOM") && liveIn(2, "QCOM"); }, 10000));
    uitest::Pump(3);
    SavePicture(separate->Picture(), "monitor-separate-live");
}

// Trades go to the tape in feed mode.
class MonitorTickerPeer : public MonitorBarPeer {
protected:
    void SetUp() override {
        g_config.m_qsDtn = 1;
        MonitorBarPeer::SetUp();
    }
    void TearDown() override {
        MonitorBarPeer::TearDown();
        g_config.m_qsDtn = 0;
    }
};

TEST_F(MonitorTickerPeer, AMonitorChosenAsTheTapesSourceSendsItsTrades) {
    ASSERT_TRUE(Open());
    if (!frame->Docks().IsBarVisible(ids::kBarMarketWatch)) frame->Router().Execute(ids::kViewMarketWatch);
    CMarketWatch* watch = GetMarketWatch(*frame);
    ASSERT_NE(watch, nullptr);
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(700, 200);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 400));
    frame->Docks().Update();
    CITabCtrl* strip = watch->GetTabWnd()->GetTabControl();
    ASSERT_TRUE(uitest::ClickStripTab(strip, CMarketWatch::kTabSelectTicker, nullptr));
    CTickerWnd* tape = watch->GetTape();
    ASSERT_TRUE(uitest::PumpUntil([&] { return tape->IsShownOnScreen(); }));
    for (const char* s : {"IBM", "MSFT"}) ASSERT_TRUE(bar->AddSymbolToMonitor(0, s));
    CPricewallWnd* mon = bar->GetMonitor(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(mon, "IBM") && Live(mon, "MSFT"); }, 10000));
    auto tradesOf = [&](const std::string& symbol) {
        int n = 0;
        for (int i = 0; i < tape->GetPage()->GetLineCount(); ++i)
            for (const CTickerItem* item : tape->GetPage()->GetLine(i)->m_items)
                n += item->m_nKind == 0 && item->m_strSymbol == symbol;
        return n;
    };
    EXPECT_EQ(bar->GetTabTickerSource(0), 0);
    // "Data Source" > "Monitor 1" from the tape's own menu.
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(tape, wxPoint(40, 10), wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKey(WXK_DOWN);
                                        uitest::PressKey(WXK_RIGHT);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetTabTickerSource(0) == 1; }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return tradesOf("IBM") > 0 && tradesOf("MSFT") > 0; }, 15000));
    // The menu shows the tab checked now.
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(tape, wxPoint(40, 10), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, tape);
                                        return true;
                                    }));
    const auto source = std::find_if(items.begin(), items.end(),
                                     [](const uitest::MenuItemState& i) { return i.path == "Data Source > Monitor 1"; });
    ASSERT_NE(source, items.end());
    EXPECT_TRUE(source->checked);
    Close();
    EXPECT_EQ(g_config.GetProfileInt("Quote Monitors", "Ticker Src 1", 0), 1);
}

// Print without a PDF file goes to the default printer, without a print
// dialog. With no printer on the display's machine the user is told so, and
// nothing is freed twice: then, at the close, or at the program's end.
class MonitorPrintPeer : public MonitorBarPeer {};

constexpr int kMenuPrint = 13;

TEST_F(MonitorPrintPeer, PrintWithoutAPrinterSaysSoAndTheCloseEndsCleanly) {
    ::unsetenv("PALVENOR_PRINT_PDF");
    // A print system that is not there, whatever the machine has.
    ::setenv("CUPS_SERVER", (profile.Folder() + "/no-print-system").c_str(), 1);
    uitest::PromptScope prompts;
    ASSERT_TRUE(Open());
    CPricewallWnd* mon = bar->GetMonitor(0);
    for (const char* s : {"IBM", "MSFT"})
        mon->AddSymbol(s, -1);
    uitest::EventWatch watch;
    ChooseFromMenu(mon, kMenuPrint);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !prompts.prompt.texts.empty(); }, 20000));
    EXPECT_EQ(prompts.prompt.texts, std::vector<std::string>{"Unable to retrieve printer defaults"});
    // A second time the same, and the close after it ends cleanly.
    ChooseFromMenu(mon, kMenuPrint);
    ASSERT_TRUE(uitest::PumpUntil([&] { return prompts.prompt.texts.size() == 2; }, 20000));
    EXPECT_EQ(prompts.prompt.texts.back(), "Unable to retrieve printer defaults");
    Close();
    ::unsetenv("CUPS_SERVER");
}

class MonitorListsPeer : public MonitorBarPeer {};

TEST_F(MonitorListsPeer, SavingUploadsTheUserStopsAndLimits) {
    uitest::RecordingPrompt answers;
    pv::Prompt* previous = pv::SetPrompt(&answers);
    ASSERT_TRUE(Open());
    CPricewallWnd* mon = bar->GetMonitor(0);
    for (const char* s : {"IBM s=10", "MSFT l=50 s=20", "INTC"}) mon->AddSymbol(s, -1);
    ASSERT_TRUE(mon->m_bModified);
    standin_->ClearLog();
    Close();
    pv::SetPrompt(previous);
    const auto calls = uitest::CallTexts(*standin_);
    auto sent = [&](const std::string& text) {
        return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.find(text) != std::string::npos; });
    };
    EXPECT_TRUE(sent("user_stop_limit_set_properties(fn_get_security_id('IBM'),10.00,0.00,0,0,0)"));
    EXPECT_TRUE(sent("user_stop_limit_set_properties(fn_get_security_id('MSFT'),20.00,50.00,0,0,0)"));
    EXPECT_FALSE(sent("fn_get_security_id('INTC')"));
}

} // namespace
