// Closing the main frame: File > Exit saves the bar layout and the window
// placement and the frame goes; Cancel at the stock list question keeps it.
#include "support/WxTestEnv.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/weakref.h>

#include <string>
#include <vector>

namespace {

class Answers : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return answer;
    }
    std::vector<std::string> shown;
    int answer = pv::IDCANCEL;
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
    Answers answers;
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
