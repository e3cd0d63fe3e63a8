// Time and sales in the running program: the "Stock Profile" bar's
// "Time & Sales" tab; while it is the active tab and the bar shows, the
// current security loads into it (summary from the stand-in, live trades
// from the hub the frame was announced); a security that comes while the bar
// is hidden waits, and loads when the bar is shown again.
#include "support/FeedHub.h"
#include "RunningFrame.h"

#include "app/ui/StockProfile.h"
#include "app/ui/TosSplit.h"
#include "intraday/TimeSalesWnd.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

namespace {

class TimeSalesProfilePeer : public pv::test::StandinSuite {};

} // namespace

TEST_F(TimeSalesProfilePeer, TheStockProfileBarShowsTheCurrentSecuritysTimeAndSales) {
    ASSERT_TRUE(standin_ && standin_->Running());
    pv::test::FeedSimProcess sim({"--rate", "0"});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    RunningFrame run(*standin_);
    ASSERT_TRUE(run.ok);
    CMainFrame& frame = *run.frame;
    CTosSplit* pane = GetProfileTimeSales(frame);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetLabel(), "Time & Sales");
    ASSERT_TRUE(uitest::StartHubOn(sim));
    EXPECT_EQ(pane->GetTradesGrid()->Core().Hub(), g_hQuoteFactory);

    frame.Docks().ShowBar(ids::kBarStockProfile, true);
    uitest::Pump();
    CStockProfile* profile = GetStockProfile(frame);
    ASSERT_NE(profile, nullptr);
    profile->ActivateTab(profile::Tab::TimeSales);
    theApp.SetCurrentSymbol("ZEL", -1, nullptr);
    CTosGrid* summary = pane->GetSummaryGrid();
    CTosGrid* trades = pane->GetTradesGrid();
    EXPECT_EQ(summary->Core().Symbol(), "ZEL");
    EXPECT_GT(summary->Grid()->GetNumberRows(), 350);
    EXPECT_EQ(summary->Grid()->GetCellValue(0, 0), "15:59");
    EXPECT_TRUE(trades->Core().IsLive());
    EXPECT_NE(theApp.m_quoteFactory->FindQuote("ZEL"), nullptr);

    // Hidden, the bar keeps the next security for later and loads nothing.
    frame.Docks().ShowBar(ids::kBarStockProfile, false);
    uitest::Pump();
    theApp.SetCurrentSymbol("OLBE", -1, nullptr);
    EXPECT_EQ(profile->Loader().PendingSymbol(), "OLBE");
    EXPECT_EQ(summary->Core().Symbol(), "ZEL");

    // Shown again, it loads the current security.
    frame.Docks().ShowBar(ids::kBarStockProfile, true);
    ASSERT_TRUE(uitest::PumpUntil([&] { return trades->Core().Symbol() == "OLBE"; }, 5000));
    EXPECT_TRUE(trades->Core().IsLive());
    EXPECT_GT(summary->Grid()->GetNumberRows(), 0);
}
