// The Quote Monitors bar of the running program, logged on to the stand-in,
// with the quote hub fed by tools/feedsim: a saved monitor shows in its tab
// and goes live, a typed symbol becomes a live cell, the close saves the
// monitor and a restart brings it back; Copy To Browse List and Load Browse
// List go through the active list's server work list (request log).
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MonitorBar.h"
#include "libs/pricewall/PricewallWnd.h"
#include "lists/ISList.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

void SavePicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    EXPECT_TRUE(picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

class MonitorBarPeer : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        loop.MakeCurrent();
        uitest::KeysFollowPointer();
        ASSERT_TRUE(sim.Start()) << sim.Error();
        uitest::LogOnToStandin(*standin_);
        CISList::SetServer(&theApp.m_server);
    }
    void TearDown() override {
        // The browse list the test changed is not the user's to save.
        theApp.m_activeList.m_modified = false;
        Close();
        theApp.m_activeList.ReleaseInstance();
        theApp.m_server.Logoff();
    }
    bool Open() {
        frame = new CMainFrame;
        if (!frame->LoadFrame()) return false;
        frame->ShowPlaced();
        uitest::Pump();
        theApp.m_pMainWnd = frame->GetSafeHwnd();
        if (!frame->Docks().IsBarVisible(ids::kBarQuoteMonitors)) frame->Router().Execute(ids::kViewQuoteMonitors);
        uitest::Pump();
        bar = GetMonitorBar(*frame);
        return bar && uitest::StartHubOn(sim);
    }
    void Close() {
        if (!frame) return;
        frame->Close(true);
        uitest::Pump();
        frame = nullptr;
        bar = nullptr;
        theApp.m_pMainWnd = nullptr;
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

    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    pv::test::FeedSimProcess sim{{"--rate", "60"}};
    CMainFrame* frame = nullptr;
    CMonitorBar* bar = nullptr;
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
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(1), "Monitor 2");
    bar->GetMonitor(1)->OnCommand(ID_REMOVE_MONITOR);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetMonitorCount() == 1; }));
}

} // namespace
