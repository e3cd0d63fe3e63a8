// Volume at price in the running main frame against the stand-in: switched
// on over a daily chart it asks for the dates of the bars shown; another time
// range asks again for the new dates and shows another distribution, and the
// bars stay inside the price pane.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDoc.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>

namespace {

class ChartVolumeAtPricePeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void TearDown() override {
        g_config.m_showVolAtPrice = 0;
        g_chartSettings.showVolAtPrice = 0;
        ChartGuiSuite::TearDown();
    }
    int Asked() const {
        int n = 0;
        for (const auto& r : standin_->Calls()) n += r.call.rfind("wp_volume_at_price(", 0) == 0;
        return n;
    }
};


// The pixels of the volume-at-price strip outside the price pane that differ
// from the same chart painted without the levels.
int InkOutsidePane(CChartViewCore& core, CChartView* view) {
    const wxImage with = view->ScreenBitmap().ConvertToImage();
    const VOLUME_AT_PRICE keep = core.m_vap;
    core.m_vap.largest = 0;  // nothing to draw, nothing asked again
    core.Paint();
    const wxImage without = view->ScreenBitmap().ConvertToImage();
    core.m_vap = keep;
    core.Paint();
    const CChartLayout& l = core.m_layout;
    const PANE_SCALE& pane = l.m_panes[static_cast<std::size_t>(l.m_pricePane)];
    const int right = l.m_plotRight + l.m_labelWidth + l.m_vapHistogramWidth;
    int ink = 0;
    for (int x = std::max(0, right - l.m_vapHistogramWidth - 2); x <= right + 2 && x < with.GetWidth(); ++x)
        for (int y = 0; y < with.GetHeight(); ++y) {
            if (y >= std::min(pane.top, pane.bottom) && y <= std::max(pane.top, pane.bottom)) continue;
            const unsigned char* p = with.GetData() + (y * with.GetWidth() + x) * 3;
            const unsigned char* q = without.GetData() + (y * without.GetWidth() + x) * 3;
            ink += !std::equal(p, p + 3, q);
        }
    return ink;
}

} // namespace

TEST_F(ChartVolumeAtPricePeer, TheDistributionFollowsTheTimeRange) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CChartViewCore& core = view->Core();
    pv::ui::CommandRouter& router = frame->Router();
    ASSERT_EQ(core.m_layout.m_timeFrame, 0);

    standin_->ClearLog();
    ASSERT_TRUE(router.Execute(ids::kChartVolumeAtPrice));
    core.Paint();
    uitest::Pump();
    ASSERT_FALSE(core.m_vap.prices.empty());
    EXPECT_TRUE(VolumeAtPriceCurrent(core));
    const VOLUME_AT_PRICE wide = core.m_vap;
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(InkOutsidePane(core, view), 0);
    chartwnd_gui::SavePicture(view->ScreenBitmap(), "chart-volume-at-price-long.png");
    // A repaint of the same bars asks nothing.
    core.Paint();
    EXPECT_EQ(Asked(), 1);

    // The shortest time range: its first date is later, its levels others.
    uitest::KeysFollowPointer();
    view->SetFocus();
    uitest::MovePointer(view, wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2));
    uitest::PressKey(WXK_F12);
    ASSERT_TRUE(uitest::PumpUntil([&] { return core.m_layout.m_timeRange == 0; }, 10000))
        << "keys at " << uitest::KeyFocus();
    core.Paint();
    uitest::Pump();
    EXPECT_EQ(Asked(), 2);
    EXPECT_TRUE(VolumeAtPriceCurrent(core));
    EXPECT_GT(core.m_vap.firstDate, wide.firstDate);
    EXPECT_EQ(core.m_vap.lastDate, wide.lastDate);
    EXPECT_TRUE(core.m_vap.prices != wide.prices || core.m_vap.volumes != wide.volumes);
    EXPECT_EQ(InkOutsidePane(core, view), 0);
    chartwnd_gui::SavePicture(view->ScreenBitmap(), "chart-volume-at-price-short.png");
    frame->Close(true);
    uitest::Pump();
}

// The levels are asked for while the chart paints; a slow server's wait
// handles the window's events meanwhile, and a pane laid out then (a new size
// for the view) must not replace the back buffer the paint is drawing into.
// The size comes into effect when that paint ends, and the chart shows it.
TEST_F(ChartVolumeAtPricePeer, APaneResizedWhileTheLevelsAreAskedForTakesItsSizeAfterThePaint) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CChartViewCore& core = view->Core();
    const wxSize before = view->GetClientSize();
    ASSERT_GT(before.x, 120);
    ASSERT_GT(before.y, 120);
    const wxSize after(before.x - 60, before.y - 40);

    int waits = 0;
    theApp.m_server.SetWaitHook([&] {
        if (waits++ == 0) {
            // the layout a user's window gets while the request waits
            view->SetSize(after);
            uitest::Pump(1);
        }
        return true;
    });
    g_config.m_showVolAtPrice = 1;
    g_chartSettings.showVolAtPrice = 1;
    core.m_vap.Clear();
    core.Paint();
    theApp.m_server.SetWaitHook(nullptr);
    uitest::Pump();

    ASSERT_GT(waits, 0);
    EXPECT_EQ(view->GetClientSize(), after);
    ASSERT_NE(core.Buffer(), nullptr);
    EXPECT_EQ(core.Buffer()->Width(), after.x);
    EXPECT_EQ(core.Buffer()->Height(), after.y);
    EXPECT_EQ(core.m_width, after.x);
    EXPECT_EQ(core.m_height, after.y);
    EXPECT_TRUE(VolumeAtPriceCurrent(core));
    EXPECT_FALSE(core.m_vap.prices.empty());
    frame->Close(true);
    uitest::Pump();
}
