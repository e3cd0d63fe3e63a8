// A tick chart window on the live feed: the program's quote hub fed by
// tools/feedsim; the subscribed chart records the trades the feed prints
// inside the spread, repaints what they change, answers its context menu's
// commands through the host's hooks, and leaves the hub when destroyed.
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "intraday/TickChartWnd.h"
#include "platform/base/FileIO.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "server/ResultSet.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/FeedSimProcess.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <cmath>
#include <cstdio>

namespace {

// A level-1 summary line in the feed's default field order: a trade of
// `size` at `last` with the given spread, at 10:20:05.
std::string TradeLine(const std::string& symbol, float last, float bid, float ask, int size) {
    char line[256];
    std::snprintf(line, sizeof line, "P,%s,5,%.2f,0.10,0.5,250000,%d,%.2f,%.2f,%.2f,%.2f,100,200,0,0,0,10:20:05t,0,%.2f,%.2f,",
                  symbol.c_str(), last, size, last + 1, last - 1, bid, ask, last, last);
    return line;
}

bool SamePicture(const wxBitmap& a, const wxBitmap& b) {
    const wxImage x = a.ConvertToImage(), y = b.ConvertToImage();
    return x.GetSize() == y.GetSize() &&
           std::equal(x.GetData(), x.GetData() + x.GetWidth() * x.GetHeight() * 3, y.GetData());
}

} // namespace

TEST(TickChartGui, ASubscribedChartRecordsTheFeedsTradesAndRepaints) {
    pvtest::TempDir dir;
    const std::string log = dir.Path() + "/feed.log";
    pv::test::FeedSimProcess sim({"--rate", "0", "--log", log});
    ASSERT_TRUE(sim.Start()) << sim.Error();
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    loop.MakeCurrent();
    g_config.m_qsDtn = 1;

    // The hub announces itself to its owner, which keeps it as the program's hub.
    pv::ui::MessageWindow owner;
    owner.On(WM_FEED_READY, [](pv::WPARAM hub, pv::LPARAM) -> pv::LRESULT {
        QuoteHubReady(reinterpret_cast<pv::HWND>(hub));
        return 0;
    });
    theApp.m_pMainWnd = owner.GetSafeHwnd();
    QuoteHubServices services = MakeQuoteHubServices();
    services.feedProgram.clear();  // the simulator stands in for the client program
    services.query = [](const std::string&) { return std::unique_ptr<CResultSet>(); };  // no data server here
    services.showMessage = [](const std::string& text) { ADD_FAILURE() << text; };
    services.feedPortSetting = [&sim](const std::string& name) {
        const char* port = name == "AdminPort" ? "admin" : name == "Level1Port" ? "level1" : "lookup";
        return std::to_string(sim.Port(port));
    };
    ASSERT_NE(StartQuoteHub(services), nullptr);
    ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
    // (the feed's level-1 connection is made by the hub's worker)
    ASSERT_TRUE(uitest::PumpUntil([] { return theApp.m_quoteFactory->Level1() != nullptr; }, 10000));

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Tick chart", wxDefaultPosition, wxSize(640, 320));
    auto* chart = new CTickChart;
    ASSERT_TRUE(chart->Create(frame, 3106, "MSFT"));
    std::vector<std::pair<float, float>> bands;
    chart->onRangeBand = [&bands](float bottom, float top) { bands.push_back({bottom, top}); };
    chart->SetPreferredTicks(100);
    frame->Show();
    uitest::Pump();
    chart->Relayout();
    EXPECT_FALSE(chart->IsSubscribed());

    chart->SubscribeQuote();
    ASSERT_TRUE(chart->IsSubscribed());
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            std::string text;
            return pv::ReadFileBounded(log, text, 1 << 20) && text.find("wMSFT") != std::string::npos;
        },
        15000));
    // The feed answers the watch with the symbol's current quote: it must
    // have arrived before the trades below, or it would count as one of them.
    ASSERT_TRUE(uitest::PumpUntil([&] { return chart->QuoteChanges() > 0; }, 10000));
    uitest::Pump();
    const std::size_t first = chart->Core().m_ticks.size();
    // The scales came from that first spread and went to the minute chart's band.
    const RTQUOTE* quote = theApp.m_quoteFactory->FindQuote("MSFT");
    ASSERT_NE(quote, nullptr);
    ASSERT_GT(quote->bid, 24.41f);
    EXPECT_FLOAT_EQ(chart->Core().m_priceMin, std::floor(quote->bid / 0.125f) * 0.125f);
    ASSERT_EQ(bands.size(), 1u);
    const wxBitmap before = chart->Picture();

    // Trades inside the spread are recorded, one printed above the ask is not.
    const float trades[][4] = {{24.39f, 24.37f, 24.41f, 300}, {24.45f, 24.37f, 24.41f, 200}, {24.40f, 24.38f, 24.42f, 100}};
    std::size_t expected = first;
    for (const auto& t : trades) {
        const int changes = chart->QuoteChanges();
        EXPECT_EQ(sim.Control("emit " + TradeLine("MSFT", t[0], t[1], t[2], static_cast<int>(t[3]))), "OK");
        ASSERT_TRUE(uitest::PumpUntil([&] { return chart->QuoteChanges() > changes; }, 10000));
        if (t[0] >= t[1] && t[0] <= t[2]) ++expected;
        EXPECT_EQ(chart->Core().m_ticks.size(), expected);
    }
    ASSERT_EQ(expected, first + 2);
    EXPECT_FLOAT_EQ(chart->Core().m_ticks[first].last, 24.39f);
    EXPECT_FLOAT_EQ(chart->Core().m_ticks[first + 1].size, 100);
    // A spread below the scales widens them to the cent, and the band follows.
    EXPECT_FLOAT_EQ(chart->Core().m_priceMin, 24.37f);
    ASSERT_FALSE(bands.empty());
    EXPECT_FLOAT_EQ(bands.back().first, chart->Core().m_priceMin);
    EXPECT_FLOAT_EQ(bands.back().second, chart->Core().m_priceMax);
    EXPECT_GT(chart->Repaints(), 0);
    uitest::Pump();
    EXPECT_FALSE(SamePicture(chart->Picture(), before));

    // The context menu's commands go to the host; the properties take a new number.
    int added = 0, removed = 0, saved = 0;
    chart->onAddChart = [&] { ++added; };
    chart->onRemoveChart = [&] { ++removed; };
    chart->onProperties = [](int& ticks) {
        EXPECT_EQ(ticks, 100);
        ticks = 20;
        return true;
    };
    chart->onPreferredTicksChanged = [&](int ticks) { saved = ticks; };
    chart->OnMenuCommand(CTickChart::kIdAddChart);
    chart->OnMenuCommand(CTickChart::kIdRemoveChart);
    chart->OnMenuCommand(CTickChart::kIdInterval5);
    chart->OnMenuCommand(CTickChart::kIdProperties);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(saved, 20);
    EXPECT_EQ(chart->GetPreferredTicks(), 20);
    EXPECT_EQ(chart->Core().m_tickWidth, chart->Core().m_plot.Width() / 20);
    wxImage::AddHandler(new wxPNGHandler);
    // what the window shows on the live feed (docs/images/tick-chart-window.png is a copy)
    EXPECT_TRUE(chart->Picture().SaveFile(std::string(PV_BINARY_DIR) + "/tick-chart-window.png", wxBITMAP_TYPE_PNG));

    // Destroyed, the chart leaves the hub.
    const pv::HWND handle = chart->GetMessageHwnd();
    ASSERT_GE(theApp.m_quoteFactory->FindClient(handle), 0);
    frame->Destroy();
    uitest::Pump();
    EXPECT_EQ(theApp.m_quoteFactory->FindClient(handle), -1);
    EXPECT_EQ(theApp.m_quoteFactory->FindQuote("MSFT"), nullptr);

    StopQuoteHub();
    theApp.m_pMainWnd = nullptr;
    g_config.m_qsDtn = 0;
}
