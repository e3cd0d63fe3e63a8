// A server that takes requests and never answers, once the main window is
// up: a chart open and the quote poll each show the waiting box with Cancel
// once the request has waited a moment; a click on Cancel ends the command at
// once (nothing more is sent to that server for it), the chart open says it
// was cancelled, and the window takes input again.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/MainFrame.h"
#include "app/ui/ServerWaitBox.h"
#include "chartwnd/DocTemplates.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "server/ServerWait.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstdlib>

#include <string>
#include <vector>

namespace {

class ServerWaitGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        g_docTemplates.RegisterAll();
        SetServerWaitWatch(theApp.m_server, &box);
        // As a user would: the mouse to the box's Cancel and a click, on
        // the box's fourth turn. A box that goes by itself (a loaded
        // machine's slow earlier request of the command shows one too) and
        // the next box that comes each get their own click. Where the test
        // display drops simulated input, the button is pressed directly
        // once the click has gone unanswered for half a minute (a loaded
        // display may take its time), and the test says so.
        box.m_whileShown = [this](wxDialog* dlg) {
            wxWindow* cancel = dlg->FindWindow(wxID_CANCEL);
            if (!cancel) return;
            ++waitsShown;
            if (box.m_shownCount != turnsOfBox) {
                turnsOfBox = box.m_shownCount;
                turns = 0;
            }
            ++turns;
            // The box as the user sees it (PV_UI_SCREENSHOT_DIR), taken
            // without handling any event beyond the box's own.
            if (waitsShown == 3 && std::getenv("PV_UI_SCREENSHOT_DIR")) {
                const wxRect r = dlg->GetScreenRect();
                wxScreenDC screen;
                wxBitmap shot(r.width, r.height);
                {
                    wxMemoryDC mem(shot);
                    mem.Blit(0, 0, r.width, r.height, &screen, r.x, r.y);
                }
                shot.SaveFile(wxString(std::getenv("PV_UI_SCREENSHOT_DIR")) + "/server-wait-box.png",
                              wxBITMAP_TYPE_PNG);
            }
            if (turns == 4) {
                const wxRect r = cancel->GetScreenRect();
                wxUIActionSimulator sim;
                sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
                sim.MouseClick();
                clickedAt = std::chrono::steady_clock::now();
            } else if (turns > 4 &&
                       std::chrono::steady_clock::now() - clickedAt > std::chrono::seconds(30)) {
                pressedDirectly = true;
                clickedAt = std::chrono::steady_clock::now();
                wxCommandEvent press(wxEVT_BUTTON, wxID_CANCEL);
                press.SetEventObject(cancel);
                cancel->ProcessWindowEvent(press);
            }
        };
    }
    void TearDown() override {
        SetServerWaitWatch(theApp.m_server, nullptr);
        standin_->ClearFaults();
        ChartGuiSuite::TearDown();
    }
    // Requests of the stand-in's log that were left unanswered.
    int Stalled() const {
        int n = 0;
        for (const auto& r : standin_->Requests()) n += r.fault == "stall";
        return n;
    }
    CServerWaitBox box;
    int waitsShown = 0;
    int turnsOfBox = 0, turns = 0;  // the turns of the box shown the turnsOfBox'th time
    std::chrono::steady_clock::time_point clickedAt;
    bool pressedDirectly = false;
};

TEST_F(ServerWaitGui, ChartOpenAndQuotePollShowCancelAndCancelEndsTheCommand) {
    pv::ui::WxEventLoop loop;  // the program's messages, as its window layer runs them
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    theApp.m_pMainWnd = frame->GetSafeHwnd();
    ASSERT_TRUE(standin_->AddFault("iproc:stall"));
    standin_->ClearLog();

    // A chart open.
    frame->ShowSymbolInChart("ZEL", -1);
    // (a loaded machine's slow earlier request of the open may have shown
    // a box of its own before)
    EXPECT_GE(box.m_shownCount, 1);
    const int shownByOpen = box.m_shownCount;
    // Not before the moment; how long after it depends on the machine's load.
    EXPECT_GE(box.m_shownAfterMs, CServerWaitBox::kShowAfterMs);
    EXPECT_EQ(box.GetDialog(), nullptr);
    EXPECT_FALSE(pressedDirectly) << "the display dropped the simulated click";
    EXPECT_EQ(Stalled(), 1);  // nothing more went to that server for the open
    ASSERT_FALSE(quiet.shown.empty());
    // Said, with why: the request was cancelled, the next ones skipped.
    EXPECT_EQ(quiet.shown.back().rfind("Unable to load data for symbol ZEL (", 0), 0u) << quiet.shown.back();
    EXPECT_NE(quiet.shown.back().find("ancel"), std::string::npos) << quiet.shown.back();
    EXPECT_TRUE(frame->GetTopChartSymbol().empty());
    EXPECT_TRUE(frame->IsEnabled());
    uitest::Pump();  // back in the event loop: the next command asks again

    // The quote poll: the hub's start, then a poll of its own.
    waitsShown = 0;
    standin_->ClearLog();
    ASSERT_NE(StartQuoteHub(), nullptr);
    ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
    EXPECT_GT(box.m_shownCount, shownByOpen);
    const int shownByStart = box.m_shownCount;
    EXPECT_GE(box.m_shownAfterMs, CServerWaitBox::kShowAfterMs);
    EXPECT_EQ(Stalled(), 1);
    uitest::Pump();
    waitsShown = 0;
    standin_->ClearLog();
    theApp.m_quoteFactory->PollQuotes(0);
    EXPECT_GT(box.m_shownCount, shownByStart);
    EXPECT_GE(box.m_shownAfterMs, CServerWaitBox::kShowAfterMs);
    EXPECT_EQ(Stalled(), 1);
    EXPECT_FALSE(pressedDirectly);
    EXPECT_TRUE(frame->IsEnabled());

    StopQuoteHub();
    frame->Close(true);
    uitest::Pump();
    theApp.m_pMainWnd = nullptr;
}

// A chart open asks for its security's history once: the chart, the status
// bar's current security and the chart's other parts share the one reply.
TEST_F(ServerWaitGui, AChartOpenAsksForItsHistoryOnce) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    theApp.m_pMainWnd = frame->GetSafeHwnd();
    standin_->ClearLog();
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "OLBE"), nullptr);
    uitest::Pump();
    std::vector<std::string> histories;
    for (const auto& r : standin_->Calls())
        if (r.call.find("wp_view_quotes(") == 0 && r.call.find("'OLBE'") != std::string::npos &&
            r.call.find(",7)") != std::string::npos)
            histories.push_back(r.call);
    EXPECT_EQ(histories.size(), 1u) << (histories.empty() ? std::string() : histories.back());
    EXPECT_EQ(box.m_shownCount, 0);
    frame->Close(true);
    uitest::Pump();
    theApp.m_pMainWnd = nullptr;
}

}  // namespace
