// The chart view's zoom command and the tools' records in the running main
// frame against the stand-in: "Zoom In" through the frame's command router
// halves the bars shown, and a trendline made from two points is stored on
// the server and painted into the chart's pixels.
#include "support/WxTestEnv.h"
#include "tests/chartwnd/support/ChartWndFixture.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <memory>

namespace {

class ChartRecordsGui : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        profile = std::make_unique<uitest::ScratchProfile>();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        theApp.m_server.m_loggedOn = 1;
        g_pServerSession = &theApp.m_server;
        ASSERT_TRUE(pv::test::LoadCalendarFrom(theApp.m_server));
        local = std::make_unique<CKestroLocal>();
        local->m_viewBars.SetViewBars(3, 0, 1300);
        local->m_viewBars.Recompute();
        local->SetDataPath(profile->Folder().c_str());
        g_pLocalData = local.get();
        savedBars = g_pViewBars;
        g_pViewBars = &local->m_viewBars;
        g_config.m_historyFromServer = 1;
        g_chartDataSettings.rsSymbol = "$OLV";
        g_chartSettings = ChartSettings();
        g_chartSettings.rsSymbol = "$OLV";
        g_chartMacro.ResetContents();
        savedPrompt = pv::SetPrompt(&quiet);
    }
    void TearDown() override {
        pv::SetPrompt(savedPrompt);
        g_pLocalData = nullptr;
        g_pViewBars = savedBars;
        local.reset();
        g_pServerSession = nullptr;
        theApp.m_server.m_loggedOn = 0;
        g_config.m_historyFromServer = 0;
        profile.reset();
    }

    chartwnd_test::RecordingPrompt quiet;
    pv::Prompt* savedPrompt = nullptr;
    std::unique_ptr<uitest::ScratchProfile> profile;
    std::unique_ptr<CKestroLocal> local;
    CViewBars* savedBars = nullptr;
};

unsigned Pixel(const wxImage& image, int x, int y) {
    return unsigned(image.GetRed(x, y)) << 16 | unsigned(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
}

} // namespace

TEST_F(ChartRecordsGui, ZoomCommandAndATrendlineFromPoints) {
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    frame->ShowSymbolInChart("ZEL", -1);
    uitest::Pump();
    CChartFrame* chartFrame = frame->GetTopChartFrame();
    ASSERT_NE(chartFrame, nullptr);
    CChartView* view = chartFrame->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }));
    CChartViewCore& core = view->Core();
    CChartLayout& L = core.m_layout;
    CKestroChart& chart = view->GetDocument()->m_chart;
    const int n = chart.GetBarCount(0);

    // Zoom In through the main frame's router: the active view halves its bars
    const int shown = L.m_lastBar - L.m_firstBar + 1;
    ASSERT_GT(shown, 40);
    core.m_contextPoint = {(L.m_plotLeft + L.m_plotRight) / 2, L.m_plotTop + 20};
    ASSERT_TRUE(frame->Router().Execute(ids::kCmdChartZoomIn));
    uitest::Pump();
    EXPECT_EQ(L.m_lastBar - L.m_firstBar + 1, shown / 2);
    EXPECT_EQ(L.m_followLastBar, 0);
    // and zooming out again shows twice the bars
    EXPECT_TRUE(ZoomOutAtPoint(core));
    EXPECT_GE(L.m_lastBar - L.m_firstBar + 1, shown - 1);

    // a trendline from two points across the empty space above the bars
    L.m_firstBar = n - 60;
    L.m_lastBar = n - 1;
    L.CalcBarWidth();
    core.Paint();
    uitest::Pump();
    const int y = L.m_snapTop + 8;
    const int x1 = L.BarToX(n - 50), x2 = L.BarToX(n - 10);
    const wxImage before = view->ScreenBitmap().ConvertToImage();
    const int count = chart.GetTrendlineCount();
    standin_->ClearLog();
    AddTrendlineFromPoints(core, x1, y, x2, y, false);
    uitest::Pump();
    ASSERT_EQ(chart.GetTrendlineCount(), count + 1);
    EXPECT_GT(chart.GetTrendline(count)->m_serverId, 0);
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();
    bool saved = false;
    for (const auto& r : standin_->Calls())
        saved = saved || r.call.find("'Trendline'") != std::string::npos;
    EXPECT_TRUE(saved);
    // the line is in the pixels the window shows
    core.Paint();
    uitest::Pump();
    const wxImage after = view->ScreenBitmap().ConvertToImage();
    int changed = 0;
    for (int x = x1 + 2; x < x2 - 2; ++x)
        for (int dy = -2; dy <= 2; ++dy)
            if (Pixel(after, x, y + dy) != Pixel(before, x, y + dy)) {
                ++changed;
                break;
            }
    EXPECT_GT(changed, (x2 - x1) * 3 / 4);

    frame->Close(true);
    uitest::Pump();
}
