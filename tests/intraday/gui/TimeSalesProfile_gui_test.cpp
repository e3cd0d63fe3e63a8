// Time and sales in the running program: the "Stock Profile" bar holds the
// pane; while the bar shows, the current security loads into it (summary
// from the stand-in, live trades from the hub the frame was announced);
// hidden, it is cleared, and shown again it loads the current security.
#include "support/FeedHub.h"
#include "RunningFrame.h"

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
    theApp.SetCurrentSymbol("ZEL", -1, nullptr);
    CTosGrid* summary = pane->GetSummaryGrid();
    CTosGrid* trades = pane->GetTradesGrid();
    EXPECT_EQ(summary->Core().Symbol(), "ZEL");
    EXPECT_GT(summary->Grid()->GetNumberRows(), 350);
    EXPECT_EQ(summary->Grid()->GetCellValue(0, 0), "15:59");
    EXPECT_TRUE(trades->Core().IsLive());
    EXPECT_NE(theApp.m_quoteFactory->FindQuote("ZEL"), nullptr);

    // Hidden, the pane lets go of the security when another comes.
    frame.Docks().ShowBar(ids::kBarStockProfile, false);
    uitest::Pump();
    theApp.SetCurrentSymbol("OLBE", -1, nullptr);
    EXPECT_TRUE(summary->Core().Symbol().empty());
    EXPECT_EQ(summary->Grid()->GetNumberRows(), 0);
    EXPECT_FALSE(trades->Core().IsLive());

    // Shown again, it loads the current security.
    frame.Docks().ShowBar(ids::kBarStockProfile, true);
    ASSERT_TRUE(uitest::PumpUntil([&] { return trades->Core().Symbol() == "OLBE"; }, 5000));
    EXPECT_TRUE(trades->Core().IsLive());
    EXPECT_GT(summary->Grid()->GetNumberRows(), 0);
}
