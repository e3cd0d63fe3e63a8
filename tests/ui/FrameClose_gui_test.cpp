// Closing the main frame: File > Exit saves the bar layout and the window
// placement and the frame goes; Cancel at the stock list question keeps it.
// A close asked for while a pop-up menu shows ends the menu first.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/WindowApp.h"
#include "libs/pricewall/PricewallWnd.h"
#include "platform/ui/ModalState.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "tests/support/PromptAnswers.h"

#include <gtest/gtest.h>
#include <wx/print.h>
#include <wx/prntbase.h>
#include <wx/timer.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using pv::test::Answers;

class BlankPrintout : public wxPrintout {
public:
    bool OnPrintPage(int) override { return true; }
};

CMainFrame* OpenClosingFrame() {
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) return nullptr;
    frame->ShowPlaced();
    uitest::Pump();
    return frame;
}

} // namespace

TEST(FrameCloseGui, ExitSavesTheLayoutAndTheFrameGoes) {
    uitest::ScratchProfile profile;
    CMainFrame* frame = OpenClosingFrame();
    ASSERT_NE(frame, nullptr);
    // The market watch closed and the chart quote bar shown by the user.
    frame->Docks().ToggleBar(ids::kBarMarketWatch);
    frame->Docks().ToggleBar(ids::kBarChartQuote);
    frame->m_placement = {30, 40, 1000, 700, 0};
    g_config.m_currentLayoutName = "Four Up";
    ASSERT_TRUE(theApp.m_frame.setStatusPaneText);

    wxWeakRef<CMainFrame> alive(frame);
    frame->Router().Execute(ids::kAppExit);
    uitest::PumpUntil([&] { return !alive; });
    ASSERT_FALSE(alive);
    // The application's services no longer reach the frame.
    EXPECT_FALSE(theApp.m_frame.setStatusPaneText);
    EXPECT_EQ(theApp.m_quoteFactory, nullptr);

    EXPECT_EQ(g_config.GetProfileInt("Settings", "Window x", -1), 30);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Window width", -1), 1000);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Maximized state", -1), 0);
    EXPECT_EQ(g_config.GetProfileString("Chart Templates", "Current Layout Name", ""), "Four Up");

    // The next frame comes back with the saved layout: the market watch
    // still closed, the chart quote bar hidden whatever it was at closing.
    profile.Reload();
    CMainFrame* again = OpenClosingFrame();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->Docks().IsBarVisible(ids::kBarMarketWatch));
    EXPECT_FALSE(again->Docks().IsBarVisible(ids::kBarChartQuote));
    EXPECT_TRUE(again->Docks().IsBarVisible(ids::kBarStockProfile));
    EXPECT_EQ(again->m_placement.left, 30);
    again->Close(true);
    uitest::Pump();
}

TEST(FrameCloseGui, CancelAtTheStockListQuestionKeepsTheFrame) {
    uitest::ScratchProfile profile;
    Answers answers(pv::IDCANCEL);
    pv::Prompt* old = pv::SetPrompt(&answers);
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    theApp.m_activeList.m_listId = 14;
    theApp.m_activeList.m_modified = true;

    CMainFrame* frame = OpenClosingFrame();
    ASSERT_NE(frame, nullptr);
    wxWeakRef<CMainFrame> alive(frame);
    frame->Close();
    uitest::Pump();
    ASSERT_TRUE(alive);
    ASSERT_EQ(answers.shown.size(), 1u);
    EXPECT_EQ(answers.shown[0], "Current Stock List has changed.  Save Stock List?");
    EXPECT_FALSE(frame->m_closing);
    // Nothing after the question ran: the layout was not saved.
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Window x", -12345), -12345);

    // No: the close goes on.
    answers.answer = pv::IDNO;
    frame->Close();
    uitest::PumpUntil([&] { return !alive; });
    EXPECT_FALSE(alive);
    theApp.m_activeList = CISList();
    pv::SetPrompt(old);
}

// A stop signal while a print preview shows: the preview, which keeps the
// program's other windows disabled while it is up, is closed as its own
// Close button does (its close gives them back) before the frame goes.
// The two ends of a program with a print preview open: the session's end
// (a stop signal, the preview keeping the other windows disabled) and File >
// Exit once a print from the preview has given the other windows back while
// the preview stays. Either way the preview is closed as its own Close
// button does (its close ends what it holds) before the frame goes.
class FrameCloseWithPreview : public ::testing::TestWithParam<bool> {};

TEST_P(FrameCloseWithPreview, ThePreviewClosesFirst) {
    const bool sessionEnd = GetParam();
    uitest::ScratchProfile profile;
    CMainFrame* frame = OpenClosingFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    auto* preview = new wxPrintPreview(new BlankPrintout, new BlankPrintout);
    auto* shown = new wxPreviewFrame(preview, frame, "Print Preview", wxDefaultPosition, wxSize(600, 400));
    shown->Initialize();
    shown->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return shown->IsShownOnScreen(); }));
    EXPECT_FALSE(frame->IsEnabled());
    bool closed = false;
    shown->Bind(wxEVT_CLOSE_WINDOW, [&](wxCloseEvent& e) {
        closed = true;
        e.Skip();
    });
    wxWeakRef<CMainFrame> alive(frame);
    bool enabledAtExit = false;
    if (sessionEnd) {
        EndProgramInOrder([&] {
            enabledAtExit = frame->IsEnabled();
            frame->Router().Execute(ids::kAppExit);
        });
    } else {
        // As the print dialog's end leaves them.
        for (wxWindow* top : wxTopLevelWindows) top->Enable();
        enabledAtExit = true;
        frame->Router().Execute(ids::kAppExit);
    }
    EXPECT_TRUE(uitest::PumpUntil([&] { return !alive; }, 20000));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(enabledAtExit);
    if (alive) frame->Destroy();
    uitest::Pump();
}

INSTANTIATE_TEST_SUITE_P(FrameCloseGui, FrameCloseWithPreview, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "SessionEnd" : "ExitAfterAPrint");
                         });

// The ways a close reaches the frame while one of its pop-up menus shows:
// the session's end (a stop signal) and File > Exit's command (its key). The
// window manager's close button does not: GTK drops a close request for a
// window while a pop-up holds the pointer. The pop-ups are a quote
// monitor's (the monitor bar's, which asks for the item it returns) and the
// status bar's.
enum class CloseWay { SessionEnd, ExitCommand };
enum class PopupOf { Monitor, StatusBar };
struct PopupCloseCase {
    const char* name;
    CloseWay way;
    PopupOf popup;
};

class FrameCloseUnderPopup : public ::testing::TestWithParam<PopupCloseCase> {};

TEST_P(FrameCloseUnderPopup, TheMenuEndsFirstAndTheFrameGoes) {
    const PopupCloseCase c = GetParam();
    uitest::ScratchProfile profile;
    uitest::KeysFollowPointer();
    CMainFrame* frame = OpenClosingFrame();
    ASSERT_NE(frame, nullptr);
    if (!frame->Docks().IsBarVisible(ids::kBarQuoteMonitors))
        frame->Router().Execute(ids::kViewQuoteMonitors);
    uitest::Pump();
    wxWindow* over = nullptr;
    if (c.popup == PopupOf::Monitor) {
        CMonitorBar* bar = GetMonitorBar(*frame);
        ASSERT_NE(bar, nullptr);
        over = bar->GetMonitor(0);
    } else {
        over = frame->GetIStatusBar();
    }
    ASSERT_NE(over, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return over->IsShownOnScreen(); }));
    ASSERT_TRUE(uitest::WaitPlaced(frame));

    wxWeakRef<CMainFrame> alive(frame);
    auto menuAtDestroy = std::make_shared<bool>(false);
    frame->Bind(wxEVT_DESTROY, [menuAtDestroy, frame](wxWindowDestroyEvent& e) {
        if (e.GetEventObject() == frame) *menuAtDestroy = pv::ui::MenuShown();
        e.Skip();
    });
    // Should the pop-up's loop still run after a while, it is ended (by
    // Escape while the menu shows, else by the flag the toolkit's loop
    // waits on), so that the test fails instead of waiting for ever.
    bool stuck = false;
    wxMenu* popup = nullptr;
    wxTimer rescue;
    rescue.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!popup || !popup->m_popupShown) return;
        stuck = true;
        if (pv::ui::MenuShown())
            wxUIActionSimulator().Char(WXK_ESCAPE);
        else
            popup->m_popupShown = false;
    });
    const bool opened =
        uitest::InsidePopup([&] { uitest::Click(over, wxPoint(30, 8), wxMOUSE_BTN_RIGHT); },
                            [&](wxMenu& menu) {
                                popup = &menu;
                                switch (c.way) {
                                case CloseWay::SessionEnd:
                                    EndProgramInOrder([&] { frame->Router().Execute(ids::kAppExit); });
                                    break;
                                case CloseWay::ExitCommand:
                                    frame->Router().Execute(ids::kAppExit);
                                    break;
                                }
                                rescue.Start(15000);
                                // no Escape: the close ends the pop-up
                                return false;
                            });
    // The pop-up's loop has returned: its menu is gone.
    rescue.Stop();
    popup = nullptr;
    ASSERT_TRUE(opened);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !alive; }, 20000));
    EXPECT_FALSE(stuck) << "the pop-up stayed open under the close";
    EXPECT_FALSE(*menuAtDestroy);
    EXPECT_FALSE(pv::ui::MenuShown());
    if (alive) frame->Destroy();
    uitest::Pump();
}

INSTANTIATE_TEST_SUITE_P(
    FrameCloseGui, FrameCloseUnderPopup,
    ::testing::Values(PopupCloseCase{"SessionEndMonitor", CloseWay::SessionEnd, PopupOf::Monitor},
                      PopupCloseCase{"SessionEndStatusBar", CloseWay::SessionEnd, PopupOf::StatusBar},
                      PopupCloseCase{"ExitCommandMonitor", CloseWay::ExitCommand, PopupOf::Monitor},
                      PopupCloseCase{"ExitCommandStatusBar", CloseWay::ExitCommand, PopupOf::StatusBar}),
    [](const ::testing::TestParamInfo<PopupCloseCase>& info) { return std::string(info.param.name); });
