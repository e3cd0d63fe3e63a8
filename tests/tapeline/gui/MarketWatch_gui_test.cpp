// The Market Watch bar's panes in the running main frame, logged on to the
// suite's stand-in and fed by tools/feedsim, through real input: the six
// tabs in order with the leader board first, a leader list chosen in the
// tree and a row double-clicked into a chart, the leader board's menu, the
// indices board connecting when its tab is first clicked (not before the
// hub exists), a click on a board cell making its symbol current, a quote
// change repainting only its cell. Pictures of every tab, the leader board
// and the indices board go to PV_UI_IMAGES.
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/WxTestEnv.h"
#include "WatchWindows.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/AlertsBoard.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/IndicesWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/TopTenWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "libs/tapeline/StockTickerWnd.h"
#include "lists/ISList.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/DialogChecks.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <cstring>

namespace {

using uitest::SavePicture;
using uitest::WindowShot;

class MarketWatchSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        ASSERT_TRUE(sim.Start()) << sim.Error();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        std::string message;
        ASSERT_EQ(theApp.m_server.Logon("demo", "demo", &message, 0), 1);
        previousPrompt = pv::SetPrompt(&answers);
        CISList::s_nextInstanceId = 2;
        loop.MakeCurrent();
        g_config.m_qsDtn = 1;
        uitest::KeysFollowPointer();
        ASSERT_TRUE(f.OpenFrame());
        frame = f.frame;
        watch = f.watch;
        // The bar large enough for the board.
        frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(1000, 560);
        frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 20));
        uitest::Pump();
        ASSERT_TRUE(uitest::PumpUntil([&] { return watch->IsShownOnScreen(); }));
        theApp.m_frame.showSymbolInChart = [this](const std::string& symbol, int id) { charts.emplace_back(symbol, id); };
    }
    void TearDown() override {
        theApp.m_frame.showSymbolInChart = nullptr;
        f.Close();
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_server.Logoff();
        theApp.m_server.m_loggedOn = 0;
        pv::SetPrompt(previousPrompt);
        g_config.m_qsDtn = 0;
    }
    void ClickTab(int index) {
        CITabCtrl* strip = watch->GetTabWnd()->GetTabControl();
        ASSERT_TRUE(uitest::ClickStripTab(strip, index, nullptr));
        ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetTabWnd()->GetPage(index)->IsShownOnScreen(); }));
    }
    pv::test::FeedSimProcess sim{{"--rate", "200"}};
    uitest::ScratchProfile profile;
    uitest::RecordingPrompt answers;
    pv::Prompt* previousPrompt = nullptr;
    pv::ui::WxEventLoop loop;
    uitest::Frame f;
    CMainFrame* frame = nullptr;
    CMarketWatch* watch = nullptr;
    std::vector<std::pair<std::string, int>> charts;
};

wxTreeItemId FindItem(wxTreeCtrl* tree, const wxString& group, const wxString& text) {
    wxTreeItemIdValue cookie;
    for (wxTreeItemId g = tree->GetFirstChild(tree->GetRootItem(), cookie); g.IsOk();
         g = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        if (tree->GetItemText(g) != group) continue;
        wxTreeItemIdValue inner;
        for (wxTreeItemId i = tree->GetFirstChild(g, inner); i.IsOk(); i = tree->GetNextChild(g, inner))
            if (tree->GetItemText(i) == text) return i;
    }
    return wxTreeItemId();
}

// One suite each (each CTest test stays short): the tabs with their pictures,
// the leader board against the stand-in, the indices board on the feed.
class MarketWatchTabsGui : public MarketWatchSuite {};
class MarketWatchLeaderBoardPeer : public MarketWatchSuite {};
class MarketWatchIndicesGui : public MarketWatchSuite {};

} // namespace

TEST_F(MarketWatchTabsGui, SixTabsWithTheLeaderBoardFirstAndAPictureOfEach) {
    CITabCtrl* strip = watch->GetTabWnd()->GetTabControl();
    ASSERT_EQ(strip->GetTabCount(), 6);
    const char* labels[] = {"Leaderboard", "News", "Select Ticker", "Stock Tickers", "Alarms", "Index / ETF"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(strip->GetLabel(i), labels[i]);
    EXPECT_EQ(strip->GetCurrent(), CMarketWatch::kTabLeaderBoard);
    EXPECT_TRUE(watch->GetLeaderBoard()->IsShownOnScreen());
    EXPECT_EQ(watch->GetLeaderBoard()->GetId(), 3108);
    EXPECT_EQ(watch->GetIndices()->GetId(), 3109);
    EXPECT_EQ(watch->GetNewsPane()->GetId(), 3105);
    EXPECT_EQ(watch->GetAlarmsPane()->GetId(), 3107);
    // The market watch's leader board loads only when a list is chosen: its
    // menu has nothing to open, refresh or browse before that.
    std::vector<uitest::MenuItemState> items;
    CTopTenWnd* board = watch->GetLeaderBoard();
    ASSERT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(board->GetList(), wxPoint(40, 40), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            items = uitest::MenuItems(menu, board);
            return true;
        }));
    ASSERT_EQ(items.size(), 3u);
    for (const auto& item : items) EXPECT_FALSE(item.enabled) << item.path;
    const char* names[] = {"market-watch-leaderboard", "market-watch-news", "market-watch-select-ticker",
                           "market-watch-stock-tickers", "market-watch-alarms", "market-watch-index-etf"};
    ASSERT_TRUE(uitest::StartHubOn(sim));
    watch->GetStockTicker()->AddTicker("IBM");
    watch->GetStockTicker()->AddTicker("MSFT");
    for (int i = 5; i >= 0; --i) {
        ClickTab(i);
        if (i == CMarketWatch::kTabIndices) {
            ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetIndices()->GetSubscribedCount() == 74; }, 20000));
        }
        if (i == CMarketWatch::kTabSelectTicker) {
            // The stock ticker's symbols feed the tape, with an alarm.
            pv::SendMessage(g_hQuoteFactory, WM_QF_SETTICKERFLAG,
                            reinterpret_cast<pv::WPARAM>(watch->GetStockTicker()->GetMessageHwnd()), 1);
            watch->GetTape()->AddAlarm("IBM", "User Limit", 1);
            ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetTape()->GetPage()->m_nItemCount > 8; }, 20000));
        }
        if (i == CMarketWatch::kTabLeaderBoard) {
            wxTreeCtrl* tree = watch->GetLeaderBoard()->GetTree();
            tree->SelectItem(FindItem(tree, "Large Cap", "Most Active"));
            ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetLeaderBoard()->GetList()->GetItemCount() > 0; }));
        }
        SavePicture(WindowShot(watch), names[i]);
    }
}

// The news, alarms and indices panes are made when their tab is first
// clicked: a bar resized before that shows the pane filling its page as the
// panes made with the bar do, and an alarm that comes first makes the
// alarms pane and waits there for its tab.
TEST_F(MarketWatchTabsGui, APaneFirstShownAfterStartFillsItsPageAndKeepsWhatCameBefore) {
    CITabWnd* tabs = watch->GetTabWnd();
    auto lazy = [&](int index) { return dynamic_cast<CITabLazyPage*>(tabs->GetPage(index)); };
    for (int index : {CMarketWatch::kTabNews, CMarketWatch::kTabAlarms, CMarketWatch::kTabIndices}) {
        ASSERT_NE(lazy(index), nullptr) << index;
        EXPECT_EQ(lazy(index)->MadeContent(), nullptr) << index;
    }
    // The bar grows while the news pane is not made.
    wxWindow* floating = wxGetTopLevelParent(watch);
    ASSERT_NE(floating, frame);
    const wxSize before = watch->GetLeaderBoard()->GetSize();
    floating->SetSize(floating->GetSize() + wxSize(100, 60));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetLeaderBoard()->GetSize() != before; }));
    ClickTab(CMarketWatch::kTabNews);
    wxWindow* news = lazy(CMarketWatch::kTabNews)->MadeContent();
    ASSERT_NE(news, nullptr);
    EXPECT_EQ(news, watch->GetNewsPane());
    EXPECT_TRUE(news->IsShownOnScreen());
    EXPECT_EQ(news->GetScreenRect(), watch->GetLeaderBoard()->GetScreenRect());
    // An alarm before the alarms tab was ever shown; the quote monitors
    // registered with the bar as the frame made them are in its tree.
    EXPECT_EQ(lazy(CMarketWatch::kTabAlarms)->MadeContent(), nullptr);
    CAlarmSplit* alarms = watch->GetAlarmsPane();
    ASSERT_NE(alarms, nullptr);
    CMonitorBar* monitors = GetMonitorBar(*frame);
    ASSERT_NE(monitors, nullptr);
    ASSERT_GT(monitors->GetMonitorCount(), 0);
    ASSERT_EQ(alarms->Model().Monitors().size(), static_cast<std::size_t>(monitors->GetMonitorCount()));
    EXPECT_EQ(alarms->Model().Monitors().front().window, monitors->GetMonitor(0));
    const int rows = alarms->GetList()->GetItemCount();
    RTQUOTE quote{};
    std::strcpy(quote.symbol, "IBM");
    alarms->AddAlarm(1, nullptr, &quote, 1, "User Limit");
    ClickTab(CMarketWatch::kTabAlarms);
    EXPECT_TRUE(alarms->IsShownOnScreen());
    EXPECT_EQ(alarms->GetScreenRect(), watch->GetLeaderBoard()->GetScreenRect());
    EXPECT_EQ(alarms->GetList()->GetItemCount(), rows + 1);
}

TEST_F(MarketWatchLeaderBoardPeer, ALeaderListChosenInTheTreeAndARowDoubleClickedIntoAChart) {
    CTopTenWnd* board = watch->GetLeaderBoard();
    wxTreeCtrl* tree = board->GetTree();
    const wxTreeItemId losers = FindItem(tree, "Mid Cap", "Losers");
    ASSERT_TRUE(losers.IsOk());
    tree->EnsureVisible(losers);
    uitest::Pump();
    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(losers, box, true));
    standin_->ClearLog();
    uitest::Click(tree, box.GetPosition() + wxPoint(4, box.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return board->GetList()->GetItemCount() > 0; }, 10000));
    const int instance = board->GetBoard().ServerList().m_instanceId;
    bool sent = false;
    for (const auto& r : standin_->Calls())
        sent = sent || r.call == "wp_view_leaderboard('LOSER','MIDCAP'," + std::to_string(instance) + ")";
    EXPECT_TRUE(sent);
    EXPECT_EQ(board->RowInk(0), leaderboard::kMaroon);
    EXPECT_EQ(board->GetList()->GetItemTextColour(0), wxColour(128, 0, 0));
    // A double click on the first row opens its chart with the row's id.
    wxRect row;
    ASSERT_TRUE(board->GetList()->GetItemRect(0, row));
    uitest::DoubleClick(board->GetList(), row.GetPosition() + wxPoint(10, row.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !charts.empty(); }));
    EXPECT_EQ(charts[0].first, board->GetList()->GetItemText(0).ToStdString());
    EXPECT_GT(charts[0].second, 0);
    // The context menu at the pointer with the three commands enabled.
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(board->GetList(), row.GetPosition() + wxPoint(10, row.height / 2), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, board);
                                        return true;
                                    }));
    std::vector<std::string> paths;
    for (const auto& item : items) {
        paths.push_back(item.path);
        EXPECT_TRUE(item.enabled) << item.path;
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"KESTRO Chart", "Refresh", "Browse List"}));
    // From the keyboard (the menu key) it opens 5 pixels right of and below
    // the board's top-left corner.
    const wxRect keyboardBox =
        uitest::KeyboardMenuBox(board->GetList(), row.GetPosition() + wxPoint(10, row.height / 2));
    ASSERT_FALSE(keyboardBox.IsEmpty());
    const wxPoint corner = board->ClientToScreen(wxPoint(5, 5));
    EXPECT_NEAR(keyboardBox.x, corner.x, 2);
    EXPECT_NEAR(keyboardBox.y, corner.y, 2);
    SavePicture(WindowShot(board), "leader-board");
}

TEST_F(MarketWatchIndicesGui, TheIndicesBoardConnectsOnItsTabAndAClickedCellBecomesCurrent) {
    CIndicesWnd* board = watch->GetIndices();
    // Before the hub exists the tab connects nothing.
    watch->OnTabSelected(CMarketWatch::kTabIndices);
    EXPECT_EQ(board->GetHub(), nullptr);
    ASSERT_TRUE(uitest::StartHubOn(sim));
    ClickTab(CMarketWatch::kTabIndices);
    ASSERT_TRUE(uitest::PumpUntil([&] { return board->GetHub() != nullptr; }));
    EXPECT_EQ(board->GetSubscribedCount(), 74);
    // Once: another tab and back subscribes nothing more.
    ClickTab(CMarketWatch::kTabAlarms);
    ClickTab(CMarketWatch::kTabIndices);
    EXPECT_EQ(board->GetSubscribedCount(), 74);
    // The feed's quotes reach the board's cells.
    auto quoteOf = [&](int entry) {
        RTQUOTE q{};
        QUOTE_REQUEST request{};
        request.quote = &q;
        request.SetSymbol(board->FeedSymbol(entry));
        pv::SendMessage(g_hQuoteFactory, WM_QF_COPYQUOTE, 0, reinterpret_cast<pv::LPARAM>(&request));
        return q;
    };
    ASSERT_TRUE(uitest::PumpUntil([&] { return quoteOf(65).last > 0 && quoteOf(0).last > 0; }, 20000));
    // A quote change for EWU (entry 65) repaints its cell alone; the board
    // takes changes of the hub's own records only.
    uitest::Pump(5);
    const int paints = board->PaintCount();
    const RTQUOTE* ewu = g_pQuoteFactory->FindQuote(board->FeedSymbol(65));
    ASSERT_NE(ewu, nullptr);
    RTQUOTE copy = *ewu;
    pv::SendMessage(board->GetMessageHwnd(), WM_QUOTE_CHANGE, 0, reinterpret_cast<pv::LPARAM>(&copy));
    EXPECT_EQ(board->PaintCount(), paints);
    pv::SendMessage(board->GetMessageHwnd(), WM_QUOTE_CHANGE, 0, reinterpret_cast<pv::LPARAM>(ewu));
    EXPECT_GT(board->PaintCount(), paints);
    EXPECT_EQ(board->LastPaintedCells(), 1);
    // A click on the Dow's cell makes its symbol current.
    const wxRect dow = board->CellRect(0);
    ASSERT_FALSE(dow.IsEmpty());
    uitest::Click(board, dow.GetPosition() + wxPoint(dow.width / 2, dow.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return theApp.m_currentSymbol.symbol == "I:DJI"; }));
    EXPECT_EQ(board->GetFocusedEntry(), 0);
    uitest::Pump(10);
    SavePicture(board->Picture(), "indices-board");
}
