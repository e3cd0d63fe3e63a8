// Edit > DDE Quotes > "Chart Quote Active" in the running program, chosen
// with the keys (Alt+E, D, C): greyed while no provider is connected (this
// system's own transport never connects); with a transport that answers it
// is ticked while the chart-quote switch is on, and choosing it turns the
// switch over, writes [DDE Settings] "Active" and has the stock profile load
// its security again.
#include "RunningFrame.h"
#include "support/RealInput.h"

#include "shell/AppDde.h"
#include "app/ui/StockProfile.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <string>

namespace {

constexpr int kChartQuoteActive = 33869;

// A provider that takes every conversation and answers no item.
class OpenTransport : public IDdeTransport {
public:
    bool Initialize() override { return true; }
    void Uninitialize() override {}
    DdeConversation Connect(const std::string&, const std::string&, const std::string&) override { return ++m_next; }
    void Disconnect(DdeConversation) override {}
    std::optional<std::string> Request(DdeConversation, const std::string&, bool, int) override {
        return std::nullopt;
    }

private:
    DdeConversation m_next = 0;
};

class ChartQuoteActivePeer : public pv::test::StandinSuite {
protected:
    void TearDown() override {
        SetDdeTransport(std::make_unique<NoDdeTransport>());
        theApp.ClearDdeFlags();
        pv::test::StandinSuite::TearDown();
    }
    // Opens Edit, then its "DDE Quotes" submenu, by the keys; true once the
    // submenu shows (the toolkit's update pass has given its items their state).
    static bool OpenDdeQuotes(CMainFrame& frame) {
        uitest::KeysFollowPointer();
        uitest::MovePointer(&frame, wxPoint(frame.GetClientSize().x / 2, frame.GetClientSize().y / 2));
        uitest::PressKey('E', wxMOD_ALT);
        if (!uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000)) return false;
        wxRect edit = uitest::TopPopupBox();
        uitest::PumpUntil(
            [&] {
                uitest::Pump(3);
                const wxRect now = uitest::TopPopupBox();
                const bool settled = now == edit;
                edit = now;
                return settled;
            },
            3000);
        uitest::PressKey('D');
        return uitest::PumpUntil(
            [&] {
                const wxRect now = uitest::TopPopupBox();
                return !now.IsEmpty() && now != edit;
            },
            8000);
    }
    static void CloseMenus() {
        uitest::PressKey(WXK_ESCAPE);
        uitest::PressKey(WXK_ESCAPE);
        uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000);
    }
};

} // namespace

TEST_F(ChartQuoteActivePeer, GreyedWithoutAProviderAndTurnsTheSwitchWithOne) {
    ASSERT_TRUE(standin_ && standin_->Running());
    RunningFrame run(*standin_);
    ASSERT_TRUE(run.ok);
    CMainFrame& frame = *run.frame;
    frame.Docks().ShowBar(ids::kBarStockProfile, true);
    uitest::Pump();
    CStockProfile* profile = GetStockProfile(frame);
    ASSERT_NE(profile, nullptr);
    theApp.SetCurrentSymbol("ZEL", -1, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return profile->Loader().Symbol() == "ZEL"; }, 5000));
    EXPECT_FALSE(profile->Loader().SameSymbolLoad());
    wxMenu* edit = frame.GetMenuBar()->GetMenu(1);
    ASSERT_NE(edit->FindItem(kChartQuoteActive), nullptr);

    // This system's transport: no conversation, the item greyed.
    ASSERT_FALSE(DdeClient().IsConnected());
    ASSERT_TRUE(OpenDdeQuotes(frame));
    EXPECT_FALSE(edit->IsEnabled(kChartQuoteActive));
    CloseMenus();

    // A provider that answers, connected as the start-up connects it.
    SetDdeTransport(std::make_unique<OpenTransport>());
    DDE_PROFILE link;
    link.m_provider = "Test Link";
    link.m_oneFormula = 1;
    link.m_formula = "TL|QUOTE!SYM";
    ASSERT_TRUE(ConnectDdeQuotes(link));
    ASSERT_EQ(theApp.m_ddeChartQuoteActive, 1);
    g_config.WriteProfileInt("DDE Settings", "Active", 1);

    ASSERT_TRUE(OpenDdeQuotes(frame));
    EXPECT_TRUE(edit->IsEnabled(kChartQuoteActive));
    EXPECT_TRUE(edit->IsChecked(kChartQuoteActive));
    standin_->ClearLog();
    uitest::PressKey('C');
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_ddeChartQuoteActive == 0; }, 5000));
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 0);
    // The profile loaded its security again.
    EXPECT_TRUE(profile->Loader().SameSymbolLoad());
    EXPECT_EQ(profile->Loader().Symbol(), "ZEL");
    EXPECT_FALSE(standin_->Calls().empty());
    uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000);

    // Unticked now; chosen again, the switch is back on.
    ASSERT_TRUE(OpenDdeQuotes(frame));
    EXPECT_TRUE(edit->IsEnabled(kChartQuoteActive));
    EXPECT_FALSE(edit->IsChecked(kChartQuoteActive));
    uitest::PressKey('C');
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_ddeChartQuoteActive == 1; }, 5000));
    EXPECT_EQ(g_config.GetProfileInt("DDE Settings", "Active", -1), 1);
    uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000);

    // The quote hub's announcement ends the conversation: greyed again.
    DisconnectDdeQuotes();
    ASSERT_TRUE(OpenDdeQuotes(frame));
    EXPECT_FALSE(edit->IsEnabled(kChartQuoteActive));
    CloseMenus();
}
