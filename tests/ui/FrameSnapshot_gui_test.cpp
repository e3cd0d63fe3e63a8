// View > Snapshot of a chart window on the stand-in's data: the topmost
// chart's picture is written under its symbol's name as SVG or JPEG, and,
// logged on, uploaded and its address opened in the web browser.
#include "support/ChartDataScope.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartBroadcast.h"
#include "chart/ChartSettings.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "data/ViewBars.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"
#include "support/DialogChecks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

class FrameSnapshot : public pv::test::StandinSuite {};

TEST_F(FrameSnapshot, TopChartIsWrittenUnderItsSymbolAsSvgOrJpeg) {
    uitest::ScratchProfile profile;
    uitest::PromptScope prompt;
    uitest::ChartDataScope data(*standin_);
    ASSERT_TRUE(data.calendar);

    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    frame->ShowSymbolInChart("ZEL", -1);
    uitest::Pump(20);
    TOP_CHART_INFO top;
    ASSERT_TRUE(frame->m_chartHooks.topChart(&top));
    EXPECT_EQ(top.symbol, "ZEL");
    EXPECT_GT(top.securityId, 0);

    pvtest::TempDir dir;
    g_config.m_snapLocalPath = dir.Path();
    g_config.m_snapChartOnly = 1;
    // Not logged on for real: written, not uploaded.
    theApp.m_server.m_loggedOn = 0;
    g_config.m_snapChartSVG = 1;
    frame->TakeSnapshot();
    std::string svg;
    ASSERT_TRUE(pv::ReadFileBounded(dir.Path() + "/ZEL.SVG", svg, 64 << 20));
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_NE(svg.find("<svg width="), std::string::npos);
    EXPECT_GT(svg.size(), 1000u);
    g_config.m_snapChartSVG = 0;
    frame->TakeSnapshot();
    std::string jpeg;
    ASSERT_TRUE(pv::ReadFileBounded(dir.Path() + "/ZEL.JPG", jpeg, 64 << 20));
    ASSERT_GT(jpeg.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);

    // Snapshot-on-load: a symbol loaded into the topmost chart, and one
    // entered in the symbol entry, is followed by a snapshot of its chart.
    frame->m_snapshotOnLoad = true;
    frame->LoadSymbolInCharts("OLBE", -1);
    uitest::Pump(5);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/OLBE.JPG"));
    frame->m_runSymbolDialog = [](int, SYMBOL_ENTRY& entry) {
        entry.symbol = "ZEL";
        return true;
    };
    std::remove((dir.Path() + "/ZEL.JPG").c_str());
    frame->EnterSymbol('Z');
    uitest::Pump(5);
    EXPECT_TRUE(frame->m_chartHooks.topChart(&top));
    EXPECT_EQ(top.symbol, "ZEL");
    EXPECT_TRUE(std::filesystem::exists(dir.Path() + "/ZEL.JPG"));
    frame->m_snapshotOnLoad = false;

    // Logged on, the picture is uploaded and its address opened in the
    // desktop's web browser (the tests' stand-in browser notes it).
    const char* record = std::getenv("PVTEST_OPENED_ADDRESSES");
    ASSERT_NE(record, nullptr);
    std::remove(record);
    theApp.m_server.m_loggedOn = 1;
    g_config.m_snapChartSVG = 1;
    frame->TakeSnapshot();
    theApp.m_server.m_loggedOn = 0;
    std::string opened;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return pv::ReadFileBounded(record, opened, 1 << 20) && opened.find('\n') != std::string::npos; },
        10000));
    EXPECT_EQ(opened.rfind("http://127.0.0.1:", 0), 0u) << opened;
    EXPECT_NE(opened.find("/ZEL_"), std::string::npos) << opened;
    EXPECT_NE(opened.find(".SVG\n"), std::string::npos) << opened;

    frame->Close(true);
    uitest::Pump();
    g_config.m_snapLocalPath.clear();
    g_config.m_snapChartSVG = 1;
}

} // namespace
