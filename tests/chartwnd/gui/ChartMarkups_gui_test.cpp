// Markups drawn with the mouse on a daily chart in the running main frame,
// against the stand-in: a line, an arrow and an arc dragged down and up stay
// drawn after a full repaint (found by date on the daily frame), are hit and
// deleted there, keep the prices of the box that was dragged, and come back
// drawn after the chart is saved to the server and opened again; a markup
// deleted from the chart's menu stays gone.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "chart/ChartOverlay.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/DocTemplates.h"
#include "chartwnd/ChartToolOps.h"
#include "res/CommandIds.h"
#include "store/Trendline.h"

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

class ChartMarkupsPeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void TearDown() override {
        g_config.SetChartTool(0);
        ChartGuiSuite::TearDown();
    }
};

// Drags from a to b with the test display's mouse, as the user draws a
// markup; true once `made` holds (the markup is on the chart). A drag the
// view never takes is the test's failure, not something to make up for.
bool Drag(CChartView* view, wxPoint a, wxPoint b, const std::function<bool()>& made) {
    if (!uitest::WaitPlaced(view)) return false;
    wxUIActionSimulator sim;
    sim.MouseMove(view->ClientToScreen(a));
    uitest::Pump(2);
    sim.MouseDown();
    for (int i = 1; i <= 6; ++i) {
        sim.MouseMove(view->ClientToScreen(a + (b - a) * i / 6));
        uitest::Pump(1);
    }
    // A shape ends where the last move left it: a busy machine must not
    // release the button before the tools have taken b as the drag's point.
    // Under a full load the last move could reach the view without moving
    // the drag (a cold two-core run ended an arc at the fifth of six moves):
    // then the pointer goes one pixel on and back to b.
    const auto atB = [&] {
        const pv::gfx::Point& at = view->Core().Tools().m_current;
        return view->Core().m_lastMouseX == b.x && at.x == b.x && at.y == b.y;
    };
    if (!uitest::PumpUntil(atB, 2000)) {
        sim.MouseMove(view->ClientToScreen(b + wxPoint(1, 0)));
        uitest::Pump(1);
        sim.MouseMove(view->ClientToScreen(b));
        uitest::PumpUntil(atB, 8000);
    }
    sim.MouseUp();
    return uitest::PumpUntil(made, 10000);
}

bool Drawn(const CChartLayout& l, int index) {
    return std::find(l.m_drawnMarkups.begin(), l.m_drawnMarkups.end(), index) != l.m_drawnMarkups.end();
}


} // namespace

TEST_F(ChartMarkupsPeer, LinesArrowsAndArcsStayDrawnOnADailyChart) {
    auto [frame, view] = chartwnd_gui::ShowChart("ZEL");
    ASSERT_NE(view, nullptr);
    CChartViewCore& core = view->Core();
    CChartLayout& L = core.m_layout;
    CKestroChart& chart = view->GetDocument()->m_chart;
    ASSERT_EQ(L.m_timeFrame, 0); // daily
    core.Paint();
    uitest::Pump();
    const wxImage clean = view->ScreenBitmap().ConvertToImage();
    // The chart's device-dependent drawing reads the screen, not the view.
    const int display = wxDisplay::GetFromWindow(view);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetGeometry();
    EXPECT_EQ(core.BufferCanvas()->GetDeviceCaps(pv::gfx::VERTRES), screen.height);
    EXPECT_EQ(core.BufferCanvas()->GetDeviceCaps(pv::gfx::HORZRES), screen.width);

    const int w = L.m_plotRight - L.m_plotLeft, top = L.m_plotTop, h = L.m_plotBottom - L.m_plotTop;
    const int x = L.m_plotLeft;
    struct Case {
        int tool, mode;
        wxPoint a, b;
    };
    // each within the plot, away from the others
    const Case cases[] = {
        {ids::kToolMarkupLine, 15, {x + w / 10, top + h / 5}, {x + w * 3 / 10, top + h / 3}},
        {ids::kToolMarkupArrow, 18, {x + w * 4 / 10, top + h / 3}, {x + w * 6 / 10, top + h / 6}},
        {ids::kToolMarkupArc, 19, {x + w / 10, top + h / 2}, {x + w * 3 / 10, top + h * 3 / 4}},       // down
        {ids::kToolMarkupArc, 19, {x + w * 4 / 10, top + h * 3 / 4}, {x + w * 6 / 10, top + h / 2}},   // up
        {ids::kToolMarkupRoundRect, 12, {x + w * 7 / 10, top + h / 8}, {x + w * 8 / 10, top + h / 4}},
        {ids::kToolMarkupEllipse, 13, {x + w * 7 / 10, top + h / 3}, {x + w * 8 / 10, top + h / 2}},
        {ids::kToolMarkupRect, 14, {x + w * 7 / 10, top + h * 3 / 5}, {x + w * 8 / 10, top + h * 4 / 5}},
    };
    const std::size_t before = chart.m_markups.size();
    for (const Case& c : cases) {
        frame->Router().Execute(c.tool);
        ASSERT_EQ(g_config.GetChartTool(), c.mode);
        const std::size_t count = chart.m_markups.size();
        ASSERT_TRUE(Drag(view, c.a, c.b, [&] { return chart.m_markups.size() > count; })) << "mode " << c.mode;
        ASSERT_EQ(chart.m_markups.size(), count + 1) << "mode " << c.mode;
        frame->Router().Execute(c.tool); // the tool off again
    }
    // The stored prices are those of the dragged points: an arc's start is
    // the chord at the press, its end the bulge at the release.
    for (std::size_t i = 0; i < 4; ++i) {
        const CTrendline& m = *chart.m_markups[before + i];
        EXPECT_EQ(m.m_intervalKind, 2);
        EXPECT_NEAR(m.m_startPrice, PriceAtY(core, cases[i].a.y), 0.02 * std::abs(m.m_startPrice)) << i;
        EXPECT_NEAR(m.m_endPrice, PriceAtY(core, cases[i].b.y), 0.02 * std::abs(m.m_endPrice)) << i;
    }
    EXPECT_LT(chart.m_markups[before + 2]->m_endPrice, chart.m_markups[before + 2]->m_startPrice); // dragged down
    EXPECT_GT(chart.m_markups[before + 3]->m_endPrice, chart.m_markups[before + 3]->m_startPrice); // dragged up

    // A full repaint draws every one of them.
    core.Paint();
    uitest::Pump();
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(Drawn(L, static_cast<int>(before + i))) << "mode " << cases[i].mode;
    // The arc's pixels lie within the dragged box (not twice as deep): the
    // down arc's bulge reaches the release, nothing below it.
    const wxImage shot = view->ScreenBitmap().ConvertToImage();
    chartwnd_gui::SavePicture(view->ScreenBitmap(), "chart-markups-daily.png");
    {
        const Case& down = cases[2];
        const int mid = (down.a.x + down.b.x) / 2;
        int inked = 0, reached = 0;
        for (int y = down.a.y + 4; y < down.b.y + 40 && y < shot.GetHeight(); ++y) {
            const unsigned char* p = shot.GetData() + (y * shot.GetWidth() + mid) * 3;
            const unsigned char* q = clean.GetData() + (y * clean.GetWidth() + mid) * 3;
            if (std::equal(p, p + 3, q)) continue;
            if (y > down.b.y + 3) ++inked;
            else reached = y;
        }
        EXPECT_LE(inked, 0) << "the arc reaches below the dragged box";
        EXPECT_GE(reached, down.b.y - 3) << "the arc does not reach the release";
    }
    // The line is hit on its path and deleted.
    pv::gfx::ImageCanvas& dc = *core.BufferCanvas();
    const wxPoint onLine = (cases[0].a + cases[0].b) / 2;
    const int hit = HitTestMarkup(chart, L, dc, {onLine.x, onLine.y});
    EXPECT_EQ(hit, static_cast<int>(before));

    // Stored on the server, the chart opened again shows them all.
    ASSERT_TRUE(chart.FlushMarkups());
    frame->GetTopChartFrame()->Close(true);
    uitest::Pump();
    view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    view->Core().Paint();
    uitest::Pump();
    CKestroChart& again = view->GetDocument()->m_chart;
    ASSERT_GE(again.m_markups.size(), std::size(cases));
    int drawnAgain = 0;
    for (std::size_t i = 0; i < again.m_markups.size(); ++i)
        drawnAgain += again.m_markups[i] && again.m_markups[i]->m_style >= 4 && again.m_markups[i]->m_style != 6 &&
                      Drawn(view->Core().m_layout, static_cast<int>(i));
    EXPECT_GE(drawnAgain, 4); // the line, the arrow and both arcs
    frame->Close(true);
    uitest::Pump();
}

// Ctrl+S over a chart asks where to save a chart never saved, writes the
// chart document file, and the file opened again shows the same prices,
// studies, trendlines and markups.
TEST_F(ChartMarkupsPeer, ControlSSavesTheChartAndItReopensTheSame) {
    auto [frame, view] = chartwnd_gui::ShowChart("ZEL");
    ASSERT_NE(view, nullptr);
    CChartDoc* doc = view->GetDocument();
    CKestroChart& chart = doc->m_chart;
    CChartViewCore& core = view->Core();
    const CChartLayout& L = core.m_layout;
    const int n = chart.GetBarCount(0);
    AddTrendlineFromPoints(core, L.BarToX(n - 50), L.m_snapTop + 8, L.BarToX(n - 10), L.m_snapTop + 8, false);
    frame->Router().Execute(ids::kToolMarkupLine);
    const std::size_t markups = chart.m_markups.size();
    const wxPoint a{L.m_plotLeft + 30, L.m_plotTop + 30}, b{L.m_plotLeft + 130, L.m_plotTop + 60};
    ASSERT_TRUE(Drag(view, a, b, [&] { return chart.m_markups.size() > markups; }));
    frame->Router().Execute(ids::kToolMarkupLine);
    ASSERT_EQ(chart.m_markups.size(), markups + 1);

    const std::string path = profile->Folder() + "/zel";
    int asked = 0;
    view->m_askSavePath = [&](std::string& out) {
        ++asked;
        out = path;
        return true;
    };
    // The keys go to the chart under the pointer, as they go to the chart a
    // user has just drawn on.
    uitest::KeysFollowPointer();
    view->SetFocus();
    uitest::MovePointer(view, wxPoint(L.m_plotLeft + 60, L.m_plotTop + 90));
    uitest::PressKey('s', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::PumpUntil([&] { return asked > 0; }, 10000)) << "keys at " << uitest::KeyFocus();
    ASSERT_EQ(asked, 1);
    EXPECT_EQ(doc->GetPathName(), path + ".ICH");
    // Saved once, Ctrl+S writes the same file without asking.
    uitest::EventWatch watch;
    uitest::PressKey('s', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(ids::kFileSave); }, 10000))
        << "keys at " << uitest::KeyFocus();
    uitest::Pump();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();

    ASSERT_TRUE(g_docTemplates.OpenDocumentFile(path + ".ICH"));
    CChartView* reopened = chartwnd_gui::PaintedChart(frame);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, view);
    const CKestroChart& again = reopened->GetDocument()->m_chart;
    EXPECT_EQ(again.m_symbol, "ZEL");
    ASSERT_EQ(again.GetBarCount(0), n);
    const float* c1 = chart.m_data.GetSeries(0, 0);
    const float* c2 = again.m_data.GetSeries(0, 0);
    ASSERT_TRUE(c1 && c2);
    EXPECT_TRUE(std::equal(c1, c1 + n, c2));
    EXPECT_EQ(again.m_data.GetStudyCount(0), chart.m_data.GetStudyCount(0));
    EXPECT_EQ(again.GetTrendlineCount(), chart.GetTrendlineCount());
    ASSERT_EQ(again.m_markups.size(), chart.m_markups.size());
    const float drawn = chart.m_markups.back()->m_startPrice;
    EXPECT_TRUE(std::any_of(again.m_markups.begin(), again.m_markups.end(),
                            [&](const auto& m) { return m && std::abs(m->m_startPrice - drawn) < 0.01f; }));
    EXPECT_EQ(reopened->GetDocument()->GetPathName(), path + ".ICH");
    frame->Close(true);
    uitest::Pump();
}

// A markup under a right click is deleted with the menu's "Delete Markup",
// chosen with the keys: one stored on the server and one not yet stored. Both
// are gone from the chart at once and stay gone when it is opened again.
// OLBE: the suite shares one stand-in, and the other tests leave their markups
// on ZEL where this one draws.
TEST_F(ChartMarkupsPeer, MarkupsDeletedFromTheMenuStayGoneAfterReopening) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    CChartView* view = chartwnd_gui::OpenChart(frame, "OLBE");
    ASSERT_NE(view, nullptr);
    CKestroChart& chart = view->GetDocument()->m_chart;
    const CChartLayout& L = view->Core().m_layout;
    const int w = L.m_plotRight - L.m_plotLeft, h = L.m_plotBottom - L.m_plotTop;
    const int x = L.m_plotLeft, top = L.m_plotTop;
    // high on the chart, so the menu opens below the pointer with room to spare
    const std::pair<wxPoint, wxPoint> lines[] = {{{x + w / 10, top + h / 5}, {x + w * 3 / 10, top + h / 3}},
                                                 {{x + w * 4 / 10, top + h / 4}, {x + w * 6 / 10, top + h * 2 / 5}}};
    std::vector<std::pair<float, float>> prices;
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        frame->Router().Execute(ids::kToolMarkupLine);
        const std::size_t count = chart.m_markups.size();
        ASSERT_TRUE(Drag(view, lines[i].first, lines[i].second, [&] { return chart.m_markups.size() > count; }));
        frame->Router().Execute(ids::kToolMarkupLine);
        ASSERT_EQ(chart.m_markups.size(), count + 1);
        prices.emplace_back(chart.m_markups.back()->m_startPrice, chart.m_markups.back()->m_endPrice);
        if (i == 0) {
            ASSERT_TRUE(chart.FlushMarkups());  // the first is on the server
        }
    }
    ASSERT_NE(chart.m_markups[chart.m_markups.size() - 2]->m_serverId, 0);
    view->Core().Paint();
    uitest::Pump();
    auto present = [&](const CKestroChart& c, std::pair<float, float> p) {
        return std::any_of(c.m_markups.begin(), c.m_markups.end(), [&](const auto& m) {
            return m && std::abs(m->m_startPrice - p.first) < 0.001f && std::abs(m->m_endPrice - p.second) < 0.001f;
        });
    };

    for (std::size_t i = 0; i < std::size(lines); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(present(chart, prices[i]));
        const wxPoint on = (lines[i].first + lines[i].second) / 2;
        std::string label;
        uitest::EventWatch watch;
        ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, on, wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu& menu) {
                                            for (wxMenuItem* item : menu.GetMenuItems())
                                                if (item->GetId() == chartmenu::kDeleteAnnotation && item->IsEnabled())
                                                    label = item->GetItemLabelText().ToStdString();
                                            return uitest::ChooseByKeys(menu, chartmenu::kDeleteAnnotation);
                                        }));
        EXPECT_EQ(label, "Delete Markup");
        ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(chartmenu::kDeleteAnnotation); }, 5000))
            << ::testing::PrintToString(watch.commands);
        uitest::Pump();
        EXPECT_FALSE(present(chart, prices[i]));
    }
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();

    // Saved and opened again: neither comes back.
    ASSERT_TRUE(chart.FlushMarkups());
    frame->GetTopChartFrame()->Close(true);
    uitest::Pump();
    view = chartwnd_gui::OpenChart(frame, "OLBE");
    ASSERT_NE(view, nullptr);
    const CKestroChart& again = view->GetDocument()->m_chart;
    for (const auto& p : prices) EXPECT_FALSE(present(again, p));
    frame->Close(true);
    uitest::Pump();
}
