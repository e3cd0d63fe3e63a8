// The main frame's timers, messages and services in the running window: the
// start-up trendline timer on the toolkit's loop, a chart file handed over
// through the frame's handle, the snapshot's file name, the status bar,
// toolbar combo and docking-bar services.
#include "support/DialogChecks.h"
#include "support/OpenFrame.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "platform/base/Messages.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/aui/framemanager.h>
#include <wx/combobox.h>
#include <wx/odcombo.h>
#include <wx/gauge.h>

#include <fstream>

namespace {

using uitest::OpenFrame;

// Hands the frame a command line through its window handle, as a WM_COPYDATA record of kind 1 in a
// fixed 260-byte block. Shorter text is padded with zeros, which mark its end, so keep it under
// 260 characters. SendMessage returns after the frame has answered, so the block can be a local;
// the expected answer is 0.
void SendCommandLine(CMainFrame* frame, const std::string& text) {
    std::vector<char> block(text.begin(), text.end());
    block.resize(260, '\0');
    pv::COPYDATASTRUCT record;
    record.dwData = 1;
    record.cbData = static_cast<pv::DWORD>(block.size());
    record.lpData = block.data();
    EXPECT_EQ(pv::SendMessage(frame->GetSafeHwnd(), pv::WM_COPYDATA, 0, reinterpret_cast<pv::LPARAM>(&record)), 0);
}

TEST(MainFrameTimersGui, TrendlineTimerAndHandedOverChartFiles) {
    uitest::ScratchProfile profile;
    uitest::PromptScope prompt;
    // Declared before the frame so that it outlives it; the start-up timer needs this loop to fire
    // while PumpUntil waits.
    pv::ui::WxEventLoop loop;
    // Set before the frame is made and put back at the end of the test, since g_config is shared
    // by the tests.
    g_config.SetStartupOption(1, 1, 0);
    OpenFrame f;
    ASSERT_TRUE(f.ok);
    ASSERT_NE(f->m_timers, nullptr);
    EXPECT_TRUE(uitest::PumpUntil([&] { return f->m_timers->m_trendlineDone; }, 4000));
    EXPECT_EQ(f->m_timers->m_trendlineRuns, 1);

    // A chart file handed over opens through the chart windows; only a
    // regular file the user can read, and nothing for other extensions.
    std::vector<std::string> opened;
    f->m_chartHooks.openChartDocument = [&](const std::string& path) {
        opened.push_back(path);
        return true;
    };
    pvtest::TempDir dir;
    const std::string chart = dir.Path() + "/IBM.ich";
    pvtest::WriteFile(chart, "chart");
    SendCommandLine(f.frame, "\"" + chart + "\"");
    // This file does not exist either, yet no prompt is expected for it: the extension rules it
    // out before the file is looked at. The missing .ICH below does prompt, so upper case counts
    // as a chart file.
    SendCommandLine(f.frame, dir.Path() + "/notes.txt");
    SendCommandLine(f.frame, dir.Path() + "/missing.ICH");
    uitest::Pump();
    EXPECT_EQ(opened, (std::vector<std::string>{chart}));
    ASSERT_EQ(prompt.prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.prompt.texts[0], "Unable to open " + dir.Path() + "/missing.ICH: cannot be read");
    g_config.SetStartupOption(1, 0, 0);
}

// Replaces the chart hooks to see which path the snapshot asks for. The slash in BRK/A would name
// a folder, so it becomes an underscore and the file is BRK_A.JPG.
TEST(MainFrameTimersGui, SnapshotNamesTheFileAfterTheSymbolWithoutFolders) {
    uitest::ScratchProfile profile;
    OpenFrame f;
    ASSERT_TRUE(f.ok);
    pvtest::TempDir dir;
    g_config.m_snapLocalPath = dir.Path();
    g_config.m_snapChartOnly = 1;
    g_config.m_snapChartSVG = 0;
    std::vector<std::string> written;
    f->m_chartHooks.topChart = [](TOP_CHART_INFO* info) {
        info->symbol = "BRK/A";
        return true;
    };
    f->m_chartHooks.writeTopChartImage = [&](const std::string& path, bool svg) {
        written.push_back(path + (svg ? " svg" : " jpeg"));
        return true;
    };
    f->Router().Execute(ids::kViewSnapshot);
    EXPECT_EQ(written, (std::vector<std::string>{dir.Path() + "/BRK_A.JPG jpeg"}));
    EXPECT_FALSE(f->m_snapshotOnLoad);
    // Without a chart nothing is written.
    f->m_chartHooks.topChart = nullptr;
    // Called directly this time; the count staying at 1 shows that the write hook was not reached.
    f->TakeSnapshot();
    EXPECT_EQ(written.size(), 1u);
    // The whole window: a JPEG in the folder.
    g_config.m_snapChartOnly = 0;
    f->TakeSnapshot();
    std::ifstream jpeg(dir.Path() + "/kestro_img.JPG", std::ios::binary);
    // Zeroed so that a missing or empty file fails the checks below. A JPEG begins with the bytes
    // FF D8.
    char magic[2] = {};
    jpeg.read(magic, 2);
    // Where char is signed, a plain 0xFF byte would compare as -1 and not as 255.
    EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
    g_config.m_snapChartOnly = 1;
    g_config.m_snapLocalPath.clear();
}

TEST(MainFrameTimersGui, StatusBarComboAndBarServices) {
    uitest::ScratchProfile profile;
    OpenFrame f;
    ASSERT_TRUE(f.ok);
    CIStatusBar* bar = f->GetIStatusBar();
    f->SetStatusPaneText(StatusPane::kListCount, "List 7", 1);
    EXPECT_EQ(bar->GetPaneText(bar->CommandToIndex(StatusPane::kListCount)), "List 7");
    f->SetStatusPaneText(4242, "nowhere", 1); // no such pane: nothing

    f->BeginStatusProgress("Loading", 10, 110);
    ASSERT_NE(bar->GetProgressBar(), nullptr);
    f->SetStatusProgress(60);
    // The gauge counts from the low end of the range: 60 in 10 to 110 gives 60 - 10 = 50.
    EXPECT_EQ(bar->GetProgressBar()->GetValue(), 50);
    f->EndStatusProgress();
    EXPECT_EQ(bar->GetProgressBar(), nullptr);

    f->SetListComboFile("Tech Leaders");
    auto* list = dynamic_cast<wxOwnerDrawnComboBox*>(f->FindWindow(ids::kComboLoadList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetValue(), "Tech Leaders");

    STATUS_BAR_OPTIONS options;
    // Reads the current options first, so that only the fields changed below differ when they are
    // set.
    f->GetStatusBarOptions(&options);
    options.indexEnabled[2] = 1;
    options.indexSymbol[2] = "I:RUT";
    options.switches.volume = 1;
    EXPECT_EQ(f->SetStatusBarOptions(options), 1);
    // A fresh record, so the values checked come from the frame and not from the one just filled.
    STATUS_BAR_OPTIONS back;
    f->GetStatusBarOptions(&back);
    EXPECT_EQ(back.indexSymbol[2], "I:RUT");
    EXPECT_EQ(back.switches.volume, 1);

    f->ShowAlertsBar();
    EXPECT_TRUE(f->Docks().IsBarVisible(ids::kBarAlerts));
    f->ShowChartQuote(1);
    EXPECT_EQ(f->IsChartQuoteVisible(), 1);
    uitest::Pump();
    f->MoveChartQuote(700, 500);
    uitest::Pump();
    wxAuiPaneInfo& pane = f->Docks().Pane(ids::kBarChartQuote);
    // A pane has a frame of its own only while it floats; docked, there is no position to check.
    if (pane.frame) {
        const wxRect r = pane.frame->GetRect();
        // wxRect's GetRight is the last column inside, so adding 1 gives the edge. The x passed in
        // places the right side of the window, 8 pixels short of it: 700 - 8 = 692.
        EXPECT_EQ(r.GetRight() + 1, 692);
    }
    f->ShowChartQuote(0);
    EXPECT_EQ(f->IsChartQuoteVisible(), 0);
    EXPECT_EQ(f->ReloadMonitorLists(), 1);
    // The first quote monitor of the Quote Monitors bar takes the symbol; an
    // index past the monitors adds nothing.
    EXPECT_EQ(f->AddSymbolToMonitor(0, "IBM"), 1);
    EXPECT_EQ(f->AddSymbolToMonitor(5, "IBM"), 0);
}

} // namespace
