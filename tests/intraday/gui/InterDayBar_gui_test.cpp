// The "Intra-day Charts" bar in the running main frame, with the stand-in's
// data and the quote hub fed by tools/feedsim: its fixed tabs, lazy
// subscriptions (start-up, the hub's announcement, a tab's click), a feed
// trade moving the Dow chart's last bar, and adding and removing tick charts
// with their "Tick Charts" entries.
#include "support/ChartDataScope.h"
#include "support/DialogChecks.h"
#include "support/FeedHub.h"
#include "support/WxTestEnv.h"
#include "RunningFrame.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/InterDayBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/TickSplit.h"
#include "intraday/InterChartWnd.h"
#include "intraday/IntraPropDlgWnd.h"
#include "intraday/TickChartWnd.h"
#include "platform/gfx/KeptPicture.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/spinbutt.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

// A level-1 summary line in the feed's default field order: a trade of
// `size` shares at `last` at 10:15:30.
std::string TradeLine(const std::string& symbol, float last, int size) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "P,%s,5,%.2f,0.10,0.5,250000,%d,%.2f,%.2f,%.2f,%.2f,100,200,0,0,0,10:15:30t,0,%.2f,%.2f,",
                  symbol.c_str(), last, size, last * 1.01f, last * 0.99f, last - 0.01f, last + 0.01f, last, last);
    return line;
}

// Clicks the tab at `position` of the bar's tab strip.
void ClickTab(CInterDayBar* bar, int position) {
    CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();
    const wxRect r = strip->TabRect(position);
    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(wxPoint(r.x + r.width / 2, r.y + r.height / 2));
    down.SetEventObject(strip);
    strip->GetEventHandler()->ProcessEvent(down);
}

// The bar as it shows, into PV_UI_SCREENSHOT_DIR when that is set.
void SaveBarPicture(wxWindow* bar, const char* name) {
    const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!dir || !*dir) return;
    const wxSize size = bar->GetClientSize();
    wxBitmap picture(size.x, size.y);
    {
        wxMemoryDC mem(picture);
        wxClientDC src(bar);
        mem.Blit(0, 0, size.x, size.y, &src, 0, 0);
    }
    picture.SaveFile(wxString::FromUTF8(std::string(dir) + "/" + name + ".png"), wxBITMAP_TYPE_PNG);
}



// Each test runs the feed stand-in and the main frame on the stand-in server.
class InterDayBarGui : public pv::test::StandinSuite {
protected:
    // Starts the feed stand-in (no generated updates unless `feedArgs` say
    // otherwise), then the main frame; bar_ is its intraday bar.
    void StartBar(std::vector<std::string> feedArgs = {"--rate", "0"}) {
        ASSERT_TRUE(standin_ && standin_->Running());
        sim_ = std::make_unique<pv::test::FeedSimProcess>(std::move(feedArgs));
        ASSERT_TRUE(sim_->Start()) << sim_->Error();
        run_ = std::make_unique<RunningFrame>(*standin_);
        ASSERT_TRUE(run_->ok);
        bar_ = GetInterDayBar(*run_->frame);
        ASSERT_NE(bar_, nullptr);
    }
    void TearDown() override {
        run_.reset();
        sim_.reset();
        pv::test::StandinSuite::TearDown();
    }
    std::unique_ptr<pv::test::FeedSimProcess> sim_;
    std::unique_ptr<RunningFrame> run_;
    CInterDayBar* bar_ = nullptr;
};

} // namespace

TEST_F(InterDayBarGui, TabsSubscribeWhenShownAndTheDowChartFollowsTheFeed) {
    pvtest::TempDir dir;
    ASSERT_NO_FATAL_FAILURE(StartBar({"--rate", "0", "--log", dir.Path() + "/feed.log"}));
    CMainFrame* frame = run_->frame;
    pv::test::FeedSimProcess& sim = *sim_;

    // a new profile: the three fixed charts only
    CInterDayBar* bar = bar_;
    ASSERT_TRUE(IsIntradayBarVisible(*frame));
    CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();
    ASSERT_EQ(strip->GetTabCount(), 3);
    EXPECT_EQ(strip->GetLabel(0), "Dow");
    EXPECT_EQ(strip->GetLabel(1), "I:SPX");
    EXPECT_EQ(strip->GetLabel(2), "QQQ");
    CInterChart* dow = bar->GetDowChart();
    EXPECT_EQ(dow->GetLabel(), "DOW");
    EXPECT_EQ(dow->GetId(), 3101);

    // Another tab shows when the hub comes: the Dow chart does not show, so
    // the announcement leaves it; the start-up's activation subscribes it.
    bar->GetTabWnd()->ActivateTab(2);
    ASSERT_TRUE(uitest::StartHubOn(sim));
    uitest::Pump();
    EXPECT_FALSE(dow->IsSubscribed());
    EXPECT_FALSE(bar->GetFixedChart(1)->IsSubscribed());
    // The interval server has no minutes of the day for the Dow: its bars
    // come from the feed alone.
    ASSERT_TRUE(standin_->AddFault("iproc:status=500:server=interval"));
    ActivateIntradayTabs(*frame);
    EXPECT_EQ(bar->GetActiveTab(), 0);
    EXPECT_TRUE(dow->IsSubscribed());
    EXPECT_FALSE(bar->GetFixedChart(1)->IsSubscribed());
    EXPECT_FALSE(bar->GetFixedChart(2)->IsSubscribed());

    // a click on a tab subscribes its chart
    ClickTab(bar, 1);
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar->GetFixedChart(1)->IsSubscribed(); }, 5000));
    EXPECT_EQ(bar->GetActiveTab(), 1);
    ClickTab(bar, 0);
    uitest::Pump();

    // a trade of the Dow's feed symbol makes and then moves its 10:15 bar
    const CInterChartCore& core = dow->Core();
    EXPECT_EQ(sim.Control("emit " + TradeLine("I:DJI", 11800.50f, 300)), "OK");
    ASSERT_TRUE(uitest::PumpUntil([&] { return core.m_barCount == 46; }, 15000)) << core.m_barCount;
    EXPECT_EQ(core.m_currentIndex, 45);
    EXPECT_NEAR(core.m_bars[45].close, 11800.50f, 0.01f);
    EXPECT_EQ(core.m_lastShown, 90);  // to 11:00
    EXPECT_EQ(sim.Control("emit " + TradeLine("I:DJI", 11803.25f, 200)), "OK");
    ASSERT_TRUE(uitest::PumpUntil([&] { return std::fabs(core.m_bars[45].close - 11803.25f) < 0.01f; }, 15000))
        << core.m_bars[45].close;
    EXPECT_EQ(core.m_barCount, 46);  // the same bar moved
    EXPECT_NEAR(core.m_bars[45].high, 11803.25f, 0.01f);
    uitest::Pump();
    SaveBarPicture(bar, "intraday-bar-dow");
}

TEST_F(InterDayBarGui, TheHubsAnnouncementSubscribesTheShownDowChart) {
    ASSERT_NO_FATAL_FAILURE(StartBar());
    pv::test::FeedSimProcess& sim = *sim_;
    CInterDayBar* bar = bar_;
    ASSERT_TRUE(uitest::StartHubOn(sim));
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar->GetDowChart()->IsSubscribed(); }, 5000));
    EXPECT_FALSE(bar->GetFixedChart(1)->IsSubscribed());
}

TEST_F(InterDayBarGui, AHiddenBarSubscribesNothingUntilItShows) {
    ASSERT_NO_FATAL_FAILURE(StartBar());
    pv::test::FeedSimProcess& sim = *sim_;
    RunningFrame& run = *run_;
    CInterDayBar* bar = bar_;
    run.frame->Docks().ShowBar(ids::kBarIntraday, false);
    uitest::Pump();
    ASSERT_FALSE(IsIntradayBarVisible(*run.frame));
    ASSERT_TRUE(uitest::StartHubOn(sim));
    ActivateIntradayTabs(*run.frame);
    uitest::Pump();
    EXPECT_FALSE(bar->GetDowChart()->IsSubscribed());
    run.frame->Docks().ShowBar(ids::kBarIntraday, true);
    EXPECT_TRUE(uitest::PumpUntil([&] { return bar->GetDowChart()->IsSubscribed(); }, 5000));
}

// The Dow chart draws its picture again only when what it shows changes:
// the main frame drawn again (the bar uncovered) shows the picture it kept
// and makes none; a trade of its feed symbol draws it again.
TEST_F(InterDayBarGui, TheDowChartShowsWhatItKeptUntilATradeChangesIt) {
    ASSERT_NO_FATAL_FAILURE(StartBar());
    ASSERT_TRUE(uitest::StartHubOn(*sim_));
    ActivateIntradayTabs(*run_->frame);
    CInterChart* dow = bar_->GetDowChart();
    ASSERT_TRUE(uitest::PumpUntil([&] { return dow->IsSubscribed() && dow->PaintCount() > 0; }, 5000));
    uitest::Pump(5);
    const int draws = dow->Draws();
    const std::uint64_t pixels = pv::gfx::BitmapPixelsMade();
    for (int k = 0; k < 10; ++k) {
        const int paints = dow->PaintCount();
        run_->frame->Refresh();
        ASSERT_TRUE(uitest::PumpUntil([&] { return dow->PaintCount() > paints; }));
    }
    const wxSize size = dow->GetClientSize();
    EXPECT_LT(pv::gfx::BitmapPixelsMade() - pixels, static_cast<std::uint64_t>(size.x) * size.y);
    EXPECT_EQ(dow->Draws(), draws);
    EXPECT_EQ(sim_->Control("emit " + TradeLine("I:DJI", 11800.50f, 300)), "OK");
    EXPECT_TRUE(uitest::PumpUntil([&] { return dow->Draws() > draws; }, 15000));
}

TEST_F(InterDayBarGui, AddChartStoresTheTickChartAndRemoveChartSparesTheFixedOnes) {
    ASSERT_NO_FATAL_FAILURE(StartBar());
    pv::test::FeedSimProcess& sim = *sim_;
    RunningFrame& run = *run_;
    CInterDayBar* bar = bar_;
    ASSERT_TRUE(uitest::StartHubOn(sim));
    ActivateIntradayTabs(*run.frame);
    CITabCtrl* strip = bar->GetTabWnd()->GetTabControl();

    // "Add Chart..." of the Dow chart, answered MSFT
    bar->askSymbol = [](std::string& symbol) {
        symbol = "MSFT";
        return true;
    };
    CInterChart* dow = bar->GetDowChart();
    EXPECT_FALSE(dow->IsMenuItemEnabled(CInterChart::kIdRemoveChart));
    EXPECT_FALSE(dow->IsMenuItemEnabled(CInterChart::kIdProperties));
    dow->OnMenuCommand(CInterChart::kIdAddChart);
    ASSERT_EQ(strip->GetTabCount(), 4);
    EXPECT_EQ(strip->GetLabel(3), "MSFT");
    ASSERT_EQ(bar->GetTickPairCount(), 1);
    CTickSplit* pair = bar->GetTickPair(0);
    EXPECT_EQ(bar->GetTickPair(1), nullptr);
    EXPECT_EQ(pair->GetId(), CInterDayBar::kAddedPairId);
    EXPECT_TRUE(pair->GetMinuteChart()->IsSubscribed());
    EXPECT_TRUE(pair->GetTickChart()->IsSubscribed());
    EXPECT_EQ(pair->GetTickChart()->GetPreferredTicks(), 100);
    // the tick chart's title prices take the program's price format
    ASSERT_TRUE(pair->GetTickChart()->Core().formatPrice);
    EXPECT_EQ(pair->GetTickChart()->Core().formatPrice(27.35f), CKestroConfig::FormatPrice(27.35f, 0));
    EXPECT_TRUE(pair->GetMinuteChart()->IsMenuItemEnabled(CInterChart::kIdRemoveChart));
    ASSERT_EQ(g_config.GetTickChartCount(), 1);
    EXPECT_EQ(g_config.GetTickChartSymbol(0), "MSFT");
    EXPECT_EQ(g_config.GetTickChartInterval(0), 100);
    EXPECT_EQ(g_config.GetProfileString("Tick Charts", "Symbol 1", ""), "MSFT,100");

    // "Remove Chart" on a fixed chart's tab does nothing
    bar->GetTabWnd()->ActivateTab(1);
    bar->RemoveTickChart();
    EXPECT_EQ(strip->GetTabCount(), 4);
    EXPECT_EQ(g_config.GetTickChartCount(), 1);

    // a trade of MSFT reaches both charts of the pair
    ClickTab(bar, 3);
    uitest::Pump();
    EXPECT_EQ(sim.Control("emit " + TradeLine("MSFT", 27.35f, 400)), "OK");
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return pair->GetMinuteChart()->QuoteChanges() > 0 && !pair->GetTickChart()->Core().m_ticks.empty(); },
        15000));
    // the tick chart's range (widened by the trade) shows as the minute chart's band
    EXPECT_GT(pair->GetMinuteChart()->Core().m_rangeTop, 0);
    EXPECT_FLOAT_EQ(pair->GetMinuteChart()->Core().m_rangeBottom, pair->GetTickChart()->Core().m_priceMin);
    uitest::Pump();
    SaveBarPicture(bar, "intraday-bar");

    // the pair's new number of ticks is saved at once while its tab is active
    ASSERT_TRUE(pair->GetTickChart()->onPreferredTicksChanged);
    pair->GetTickChart()->onPreferredTicksChanged(250);
    EXPECT_EQ(g_config.GetTickChartInterval(0), 250);
    // the properties dialog shows a stored number within 10..1000
    for (auto [stored, shown] : {std::pair{3, 10}, std::pair{5000, 1000}, std::pair{250, 250}}) {
        IntraPropDlg dlg(bar);
        dlg.m_ticks = stored;
        static_cast<wxWindow&>(dlg).TransferDataToWindow();
        auto* spin = wxDynamicCast(dlg.FindWindow(IntraPropDlg::kSpinId), wxSpinButton);
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->GetValue(), shown) << stored;
        static_cast<wxWindow&>(dlg).TransferDataFromWindow();
        EXPECT_EQ(dlg.m_ticks, shown) << stored;
    }

    // on the tick chart's tab it removes the tab and its entry
    pair->GetMinuteChart()->OnMenuCommand(CInterChart::kIdRemoveChart);
    EXPECT_EQ(strip->GetTabCount(), 3);
    EXPECT_EQ(bar->GetTickPairCount(), 0);
    EXPECT_EQ(g_config.GetTickChartCount(), 0);
    EXPECT_EQ(g_config.GetProfileInt("Tick Charts", "Number of Charts", -1), 0);
    uitest::Pump();

    // a stored chart comes back with the next bar made
    g_config.AddTickChart("IBM", 250, 1);
    auto* host = new wxFrame(nullptr, wxID_ANY, "bar");
    auto* next = new CInterDayBar(host);
    ASSERT_EQ(next->GetTickPairCount(), 1);
    EXPECT_EQ(next->GetTickPair(0)->GetId(), CInterDayBar::kFirstPairId);
    EXPECT_EQ(next->GetTickPair(0)->GetTickChart()->GetPreferredTicks(), 250);
    EXPECT_EQ(next->GetTabWnd()->GetTabControl()->GetLabel(3), "IBM");
    host->Destroy();
    uitest::Pump();
}
