// Start-up's replies kept for a quote hub that announces itself only after
// start-up ended (its feed connects late): the main frame forgets them at the
// end of that announcement, and at the user's first click before it, so that
// nothing the user changes is ever answered from them.
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"
#include "tests/intraday/gui/RunningFrame.h"

#include "shell/KestroApp.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/MainFrame.h"
#include "quotes/QuoteHub.h"
#include "server/ResultSet.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class StartupRepliesPeer : public pv::test::StandinSuite {};

} // namespace

TEST_F(StartupRepliesPeer, KeptForTheLateHubUntilItAnnouncesOrTheUserClicks) {
    ASSERT_TRUE(standin_ && standin_->Running());
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "a click before the hub" : "no input");
        // The feed reports its server connected three seconds after the hub asks.
        pv::test::FeedSimProcess sim({"--connect-delay", "3"});
        ASSERT_TRUE(sim.Start()) << sim.Error();
        RunningFrame run(*standin_);
        ASSERT_TRUE(run.ok);
        CMainFrame* frame = run.frame;
        theApp.m_startupBookmarks = std::make_unique<CResultSet>(0, 0);
        QuoteHubServices services = MakeQuoteHubServices();
        services.feedProgram.clear();
        services.feedPortSetting = [&sim](const std::string& name) {
            const char* port = name == "AdminPort" ? "admin" : name == "Level1Port" ? "level1" : "lookup";
            return std::to_string(sim.Port(port));
        };
        ASSERT_NE(StartQuoteHub(services), nullptr);
        ASSERT_EQ(g_hQuoteFactory, nullptr);
        ASSERT_TRUE(frame->KeepStartupRepliesForHub());
        EXPECT_NE(theApp.m_startupBookmarks, nullptr);
        if (click) {
            uitest::Click(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
            ASSERT_TRUE(uitest::PumpUntil([] { return !theApp.m_startupBookmarks; }));
            EXPECT_EQ(g_hQuoteFactory, nullptr) << "the hub announced itself before the click";
        } else {
            uitest::Pump(5);
            EXPECT_NE(theApp.m_startupBookmarks, nullptr);
        }
        ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 15000));
        EXPECT_EQ(theApp.m_startupBookmarks, nullptr);
        EXPECT_FALSE(frame->KeepStartupRepliesForHub()) << "the hub has announced itself";
    }
}
