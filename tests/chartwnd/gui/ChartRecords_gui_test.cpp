// The chart view's zoom command and the tools' records in the running main
// frame against the stand-in: "Zoom In" through the frame's command router
// halves the bars shown, and a trendline made from two points is stored on
// the server and painted into the chart's pixels.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartToolOps.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/image.h>

namespace {

// The chart's records live in the scratch profile.
class ChartRecordsGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        if (HasFatalFailure()) return;
        chartData->history.local->SetDataPath(profile->Folder().c_str());
    }
};

unsigned Pixel(const wxImage& image, int x, int y) {
    return unsigned(image.GetRed(x, y)) << 16 | unsigned(image.GetGreen(x, y)) << 8 | image.GetBlue(x, y);
}

} // namespace

TEST_F(ChartRecordsGui, ZoomCommandAndATrendlineFromPoints) {
    auto [frame, view] = chartwnd_gui::ShowChart("ZEL");
    ASSERT_NE(view, nullptr);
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
