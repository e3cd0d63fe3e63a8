// An open chart follows the quote feed: the running main frame with the
// stand-in's data and the quote hub fed by tools/feedsim; a trade of the
// chart's symbol moves its last bar, and the view repaints that bar's column.
#include "support/ChartDataScope.h"
#include "support/DialogChecks.h"
#include "support/FeedHub.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace {

class ChartLive : public pv::test::StandinSuite {};

// A level-1 summary line in the feed's default field order: a trade of
// `size` shares at `last` at 10:15:30.
std::string TradeLine(const std::string& symbol, float last, int size) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "P,%s,5,%.2f,0.10,0.5,250000,%d,%.2f,%.2f,%.2f,%.2f,100,200,0,0,0,10:15:30t,0,%.2f,%.2f,", symbol.c_str(),
                  last, size, last * 1.2f, last * 0.8f, last - 0.01f, last + 0.01f, last, last);
    return line;
}

// The pixels of `r` in what the view shows on the screen.
wxImage Column(CChartView* view, const pv::gfx::Rect& r) {
    const wxImage image = view->ScreenBitmap().ConvertToImage();
    return image.GetSubImage(wxRect(r.left, r.top, r.Width(), r.Height()));
}

bool SamePixels(const wxImage& a, const wxImage& b) {
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

} // namespace

TEST_F(ChartLive, AnOpenChartsLastBarMovesWithTheFeed) {
    ASSERT_TRUE(standin_ && standin_->Running());
    // No generated updates: the test sends the trades; the simulator's log
    // shows the watch it got (a symbol it does not know is not kept as one).
    pvtest::TempDir dir;
    const std::string log = dir.Path() + "/feed.log";
    pv::test::FeedSimProcess sim({"--rate", "0", "--log", log});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    uitest::ChartWindowScopes scopes(*standin_);
    ASSERT_TRUE(scopes.data.calendar);
    // The message layer runs on the toolkit's loop, as in the program.
    pv::ui::WxEventLoop loop;
    CMainFrame* frame = uitest::ShowQuoteFrame(loop);
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(uitest::StartHubOn(sim));

    // A daily chart of a stand-in security; its frame watches the symbol.
    frame->ShowSymbolInChart("ZEL", -1);
    CChartFrame* chart = frame->GetTopChartFrame();
    ASSERT_NE(chart, nullptr);
    CChartView* view = chart->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }, 10000));
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            std::string text;
            return pv::ReadFileBounded(log, text, 1 << 20) && text.find("wZEL") != std::string::npos;
        },
        15000));
    CKestroChart& bars = chart->GetDocument()->m_chart;
    const int tf = view->Core().m_layout.m_timeFrame;
    ASSERT_EQ(tf, 0);
    const int last = bars.GetBarCount(tf) - 1;
    ASSERT_GT(last, 0);
    ASSERT_EQ(view->Core().m_layout.m_lastBar, last);
    CHART_BAR_VALUES before{};
    ASSERT_TRUE(bars.GetBarValues(tf, last, &before));
    uitest::Pump(10);
    const pv::gfx::Rect column = view->Core().LastBarRect();
    ASSERT_FALSE(column.IsEmpty());
    const wxImage shown = Column(view, column);

    // A trade inside the bar (or just under a flat one) moves the close and
    // stays inside the shown range: only the last bar's column is painted.
    auto cents = [](float v) { return std::round(v * 100) / 100; };
    float price = cents((before.high + before.low) / 2);
    if (std::fabs(price - before.close) < 0.01f) price = cents(before.close * 0.99f);  // a flat bar
    ASSERT_GE(std::fabs(price - before.close), 0.01f) << before.low << " " << before.close << " " << before.high;
    EXPECT_EQ(sim.Control("emit " + TradeLine("ZEL", price, 300)), "OK");
    CHART_BAR_VALUES after{};
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return bars.GetBarValues(tf, bars.GetBarCount(tf) - 1, &after) && std::fabs(after.close - price) < 0.005f; },
        15000))
        << "close " << after.close << ", sent " << price;
    EXPECT_EQ(bars.GetBarCount(tf) - 1, last);  // the same bar moved
    EXPECT_TRUE(uitest::PumpUntil([&] { return !SamePixels(Column(view, column), shown); }, 10000));

    frame->Close(true);
    uitest::Pump();
    EXPECT_EQ(g_hQuoteFactory, nullptr);
    theApp.m_pMainWnd = nullptr;
    g_config.m_qsDtn = 0;
}
