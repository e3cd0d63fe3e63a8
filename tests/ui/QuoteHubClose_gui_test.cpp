// File > Exit with every kind of window that holds the quote hub's records
// open and fed: the charts, the stock profile's quote line and time and
// sales, the stock ticker, the indices board, a quote monitor and a position
// monitor, the intra-day charts and the status bar. The close lets each of
// them go of the hub's records before the hub frees them, and the paints
// that follow the close (leaving full screen, the bars and the children
// going) read none of them: under the sanitizers a read of a freed record
// fails the test.
#include "support/ChartDataScope.h"
#include "support/DialogChecks.h"
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/InterDayBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/StockProfile.h"
#include "app/ui/TickSplit.h"
#include "app/ui/TosSplit.h"
#include "app/ui/IndicesWnd.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "intraday/InterChartWnd.h"
#include "intraday/TickChartWnd.h"
#include "intraday/TimeSalesWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "libs/tapeline/StockTickerWnd.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "portfolio/PMonitorWnd.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <cstdio>
#include <string>

namespace {

class QuoteHubClosePeer : public pv::test::StandinSuite {};

constexpr int kCommandNewChart = 32877;

// A chart window of its own for `symbol`, as the command line's charts open.
CChartFrame* NewChart(CMainFrame* frame, const std::string& symbol) {
    theApp.SetPendingSymbol(symbol, 0, 0);
    frame->Commands().Execute(kCommandNewChart);
    theApp.ClearPendingSymbol();
    CChartFrame* chart = frame->GetTopChartFrame();
    CChartView* view = chart ? chart->GetActiveView() : nullptr;
    if (!view || !uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }, 10000)) return nullptr;
    return chart;
}

void ShowBar(CMainFrame* frame, int bar, int command) {
    if (!frame->Docks().IsBarVisible(bar)) frame->Router().Execute(command);
    uitest::Pump();
}

// A menu of the menu bar by its letter, then an item by its letter, typed
// over the frame.
void MenuByKeys(CMainFrame* frame, char menu, char item) {
    uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 3));
    uitest::PressKey(menu, wxMOD_ALT);
    uitest::Pump(5);
    uitest::PressKey(item);
}

} // namespace

TEST_F(QuoteHubClosePeer, ExitFromFullScreenLetsEveryWindowGoOfTheHubsRecords) {
    ASSERT_TRUE(standin_ && standin_->Running());
    pvtest::TempDir dir;
    pv::test::FeedSimProcess sim({"--rate", "200", "--log", dir.Path() + "/feed.log"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    uitest::ChartWindowScopes scopes(*standin_);
    ASSERT_TRUE(scopes.data.calendar);
    g_config.SetDocumentsPath(scopes.profile.Folder(), 1);
    uitest::KeysFollowPointer();
    pv::ui::WxEventLoop loop;
    CMainFrame* frame = uitest::ShowQuoteFrame(loop, wxSize(1200, 900));
    ASSERT_NE(frame, nullptr);
    ShowBar(frame, ids::kBarStockProfile, ids::kViewStockProfile);
    ShowBar(frame, ids::kBarMarketWatch, ids::kViewMarketWatch);
    ShowBar(frame, ids::kBarQuoteMonitors, ids::kViewQuoteMonitors);
    ShowBar(frame, ids::kBarIntraday, ids::kViewIntraday);
    ASSERT_TRUE(uitest::StartHubOn(sim));

    // Two charts, as "--chart=ZEL,KALF" opens them; a click in ZEL's price
    // pane makes it the current symbol (the stock profile and the status bar
    // watch it).
    CChartFrame* zel = NewChart(frame, "ZEL");
    ASSERT_NE(zel, nullptr);
    ASSERT_NE(NewChart(frame, "KALF"), nullptr);
    frame->GetMdiClient()->TileChildren(true);
    uitest::Pump(10);
    CChartView* zelView = zel->GetActiveView();
    uitest::Click(zelView, wxPoint(zelView->GetClientSize().x / 2, zelView->GetClientSize().y / 4));
    CStockProfile* stock = GetStockProfile(*frame);
    ASSERT_NE(stock, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return stock->Loader().Symbol() == "ZEL"; }, 10000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return stock->Loader().LiveQuote() != nullptr; }, 10000));
    // The profile's time and sales watches the symbol too.
    stock->ActivateTab(profile::Tab::TimeSales);
    CTosSplit* tos = GetProfileTimeSales(*frame);
    ASSERT_NE(tos, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tos->GetTradesGrid()->Core().IsLive(); }, 10000));

    // The market watch: a stock ticker row and the indices board's tab.
    CMarketWatch* watch = GetMarketWatch(*frame);
    ASSERT_NE(watch, nullptr);
    CStockTicker* ticker = watch->GetStockTicker();
    ticker->AddTicker("IBM");
    // (floated below the frame's middle, wide enough for its six tabs)
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(900, 260);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 620));
    uitest::Pump();
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch->IsShownOnScreen(); }));
    CITabCtrl* watchTabs = watch->GetTabWnd()->GetTabControl();
    ASSERT_TRUE(uitest::ClickStripTab(watchTabs, CMarketWatch::kTabIndices, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch->GetIndices()->GetSubscribedCount() > 0; }, 15000));
    // Docked again: with no other window shown the frame stays on the
    // screen, painting, until it is deleted after the close.
    frame->Docks().DockAtInitialPlace(ids::kBarMarketWatch);
    uitest::Pump();
    ASSERT_FALSE(frame->Docks().IsBarFloating(ids::kBarMarketWatch));

    // A quote monitor's symbol and a position monitor's.
    CMonitorBar* monitors = GetMonitorBar(*frame);
    ASSERT_NE(monitors, nullptr);
    CPricewallWnd* monitor = monitors->GetMonitor(0);
    ASSERT_NE(monitor, nullptr);
    monitor->AddSymbol("MSFT", -1);
    pv::portfolio::CPMonitor* positions = monitors->NewPositionMonitor();
    ASSERT_NE(positions, nullptr);
    // (as the sheet's editor enters a symbol)
    positions->OnCellEditStart(3, pv::portfolio::kColSymbol);
    positions->m_grid.SetValue(3, pv::portfolio::kColSymbol, "INTC");
    positions->OnCellValidate(3, pv::portfolio::kColSymbol);
    positions->ForceRefresh();

    // The intra-day charts: the fixed ones and a tick chart pair.
    CInterDayBar* intraday = GetInterDayBar(*frame);
    ASSERT_NE(intraday, nullptr);
    intraday->ActivateTabs();
    intraday->AddTickChart("QQQ", 100);

    // Quotes reach the windows.
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return ticker->GetRow(0)->m_pQuote && !ticker->GetRow(0)->m_items.empty(); }, 20000));
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return intraday->GetTickPair(0)->GetTickChart()->QuoteChanges() > 0; }, 20000));
    ASSERT_GT(g_pQuoteFactory->WatchedCount(), 5u);

    // View > Full Screen, then File > Exit; the paints after the close.
    MenuByKeys(frame, 'V', 'F');
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->IsFullScreen(); }, 5000));
    uitest::Pump(20);
    wxWeakRef<CMainFrame> alive(frame);
    // (what the close writes to the log)
    testing::internal::CaptureStderr();
    MenuByKeys(frame, 'F', 'X');
    // Until the frame is deleted, the paints of its leaving full screen and
    // of the bars read only what the windows still hold.
    const bool closed = uitest::PumpUntil([&] { return !alive; }, 20000);
    uitest::Pump(50);
    const std::string log = testing::internal::GetCapturedStderr();
    std::fputs(log.c_str(), stderr);
    ASSERT_TRUE(closed);
    EXPECT_EQ(theApp.m_quoteFactory, nullptr);
    // Every window had ended its subscriptions before the hub went: the hub
    // told of no symbol still watched.
    EXPECT_EQ(log.find("still watched"), std::string::npos) << log;
    theApp.m_pMainWnd = nullptr;
    g_config.m_qsDtn = 0;
}
