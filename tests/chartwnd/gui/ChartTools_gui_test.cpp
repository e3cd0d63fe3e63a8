// The chart view's mouse tools in the running main frame under the test
// display, against the stand-in: a tool command sets the mode (checked),
// mouse drags over a chart draw the rubber line as XOR passes on the back
// buffer without repainting the view, and the release hands the line to the
// record maker; the second pass restores the pixels the screen shows.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"
#include "platform/ui/Cursors.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <cstdlib>
#include <memory>

namespace {

class ChartTools : public chartwnd_gui::ChartGuiSuite {
protected:
    void TearDown() override {
        g_config.SetChartTool(0);
        ChartGuiSuite::TearDown();
    }
};

void Mouse(CChartView* view, wxEventType type, int x, int y, bool down) {
    wxMouseEvent e(type);
    e.m_x = x;
    e.m_y = y;
    e.SetLeftDown(down);
    e.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(e);
}

wxImage Screen(CChartView* view) { return view->ScreenBitmap().ConvertToImage(); }

bool SameImage(const wxImage& a, const wxImage& b) {
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
           std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
}

} // namespace

TEST_F(ChartTools, TrendlineDragDrawsRubberPassesAndHandsTheLineOn) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    view->Core().Paint();
    uitest::Pump();

    // the Draw Trendline button sets mode 1 and shows checked; again: no tool
    frame->Router().Execute(ids::kToolTrendline);
    EXPECT_EQ(g_config.GetChartTool(), 1);
    pv::ui::CommandState state;
    state.id = ids::kToolTrendline;
    ASSERT_TRUE(view->Commands().QueryState(ids::kToolTrendline, state));
    EXPECT_TRUE(state.checked);
    frame->Router().Execute(ids::kToolTrendline);
    EXPECT_EQ(g_config.GetChartTool(), 0);
    frame->Router().Execute(ids::kToolTrendline);

    // count the view's repaints and blits while dragging
    int whole = 0, parts = 0;
    auto blit = view->Core().m_onBlit;
    view->Core().m_onBlit = [&, blit](const pv::gfx::Rect* r) {
        r ? ++parts : ++whole;
        blit(r);
    };
    std::vector<std::string> made;
    auto add = view->Tools().Outcomes().addTrendline;
    view->Tools().Outcomes().addTrendline = [&, add](int x1, int y1, int x2, int y2, bool stop) {
        made.push_back(std::to_string(x1) + "," + std::to_string(y1) + "-" + std::to_string(x2) + "," +
                       std::to_string(y2) + (stop ? " stop" : ""));
        add(x1, y1, x2, y2, stop);
    };

    const CChartLayout& l = view->Core().m_layout;
    const int x0 = l.m_plotLeft + (l.m_plotRight - l.m_plotLeft) / 4;
    const int y0 = (l.m_plotTop + l.m_plotBottom) / 2;
    const wxImage before = Screen(view);
    Mouse(view, wxEVT_MOTION, x0, y0, false);
    Mouse(view, wxEVT_LEFT_DOWN, x0, y0, true);
    for (int i = 1; i <= 8; ++i) Mouse(view, wxEVT_MOTION, x0 + 20 * i, y0 - 6 * i, true);
    const wxImage during = Screen(view);
    EXPECT_FALSE(SameImage(before, during)) << "the rubber line shows on the screen";
    EXPECT_EQ(whole, 0) << "a move repainted the whole view";
    EXPECT_GE(parts, 8);
    if (const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR")) {
        // the rubber line being drawn, with a rubber rectangle, ellipse and
        // arc beside it (drawn and erased again by XOR)
        CChartTools& t = view->Tools();
        const int bx = l.m_plotLeft + (l.m_plotRight - l.m_plotLeft) * 2 / 3;
        auto figures = [&] {
            t.DrawRubberRect(bx, l.m_plotTop + 20, bx + 90, l.m_plotTop + 80, false);
            t.DrawRubberEllipse(bx, y0 + 20, bx + 90, y0 + 70, false);
            t.DrawRubberArc(bx - 120, y0 + 60, bx - 20, y0 + 100, false);
            view->Core().m_onBlit(nullptr);
        };
        figures();
        view->ScreenBitmap().SaveFile(std::string(dir) + "/chart-tools-rubber.png", wxBITMAP_TYPE_PNG);
        figures();  // the second pass takes them off again
        t.m_rubberRectOn = false;
    }
    Mouse(view, wxEVT_LEFT_UP, x0 + 160, y0 - 48, false);
    uitest::Pump();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], std::to_string(x0) + "," + std::to_string(y0) + "-" + std::to_string(x0 + 160) + "," +
                           std::to_string(y0 - 48));
    view->Core().m_onBlit = blit;

    // the second pass of a rubber figure restores the screen: a zoom-area
    // span dragged and let go where it started leaves the chart as it was
    frame->Router().Execute(ids::kToolZoomArea);
    EXPECT_EQ(g_config.GetChartTool(), 4);
    view->Core().Paint();
    uitest::Pump();
    const wxImage clean = Screen(view);
    Mouse(view, wxEVT_LEFT_DOWN, x0, y0, true);
    Mouse(view, wxEVT_MOTION, x0 + 40, y0, true);
    EXPECT_FALSE(SameImage(clean, Screen(view)));
    Mouse(view, wxEVT_MOTION, x0 + 2, y0, true);
    Mouse(view, wxEVT_LEFT_UP, x0 + 2, y0, false);
    EXPECT_TRUE(SameImage(clean, Screen(view)));
    EXPECT_FALSE(view->HasCapture());
    frame->Router().Execute(ids::kToolZoomArea);
    EXPECT_EQ(g_config.GetChartTool(), 0);
    frame->Close(true);
    uitest::Pump();
}

// The tools' cursors: the drawn pictures (32 x 32, black ink edged in white,
// the hot spot inside), and the view showing the zoom tool's magnifier and
// the open hand of a range drag.
TEST_F(ChartTools, TheToolsShowTheProgramsCursors) {
    const std::vector<int> drawn = pv::ui::DrawnCursorIds();
    EXPECT_GE(drawn.size(), 9u);
    for (int id : drawn) {
        SCOPED_TRACE(id);
        const wxImage image = pv::ui::ProgramCursorImage(id);
        ASSERT_TRUE(image.IsOk() && image.HasAlpha());
        EXPECT_EQ(image.GetWidth(), 32);
        EXPECT_EQ(image.GetHeight(), 32);
        const int hx = image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X);
        const int hy = image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y);
        EXPECT_TRUE(hx >= 0 && hx < 32 && hy >= 0 && hy < 32);
        int ink = 0, paper = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (image.GetAlpha(x, y)) ++(image.GetRed(x, y) ? paper : ink);
        EXPECT_GT(ink, 15);
        EXPECT_GT(paper, ink) << "the ink is edged in white";
        EXPECT_TRUE(pv::ui::ProgramCursor(id).IsOk());
    }
    EXPECT_FALSE(pv::ui::ProgramCursorImage(3508).IsOk()) << "the pointing hand is the desktop's";
    EXPECT_TRUE(pv::ui::ProgramCursor(3508).IsOk());

    if (const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR")) {
        // each drawn cursor three times its size over a dark and a light
        // strip, its hot spot marked red
        const int cell = 32 * 3 + 12;
        wxBitmap sheet(cell * static_cast<int>(drawn.size()), cell + 20, 24);
        {
            wxMemoryDC dc(sheet);
            dc.SetBackground(wxBrush(wxColour(0, 0, 128)));
            dc.Clear();
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(200, 200, 200)));
            dc.DrawRectangle(0, cell / 2, sheet.GetWidth(), cell / 2 + 20);
            for (size_t i = 0; i < drawn.size(); ++i) {
                wxImage image = pv::ui::ProgramCursorImage(drawn[i]);
                const int hx = image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_X);
                const int hy = image.GetOptionInt(wxIMAGE_OPTION_CUR_HOTSPOT_Y);
                const int x = static_cast<int>(i) * cell + 6;
                dc.DrawBitmap(wxBitmap(image.Scale(96, 96, wxIMAGE_QUALITY_NEAREST)), x, 6, true);
                dc.SetBrush(*wxRED_BRUSH);
                dc.DrawRectangle(x + hx * 3, 6 + hy * 3, 3, 3);
                dc.SetTextForeground(*wxBLACK);
                dc.DrawText(wxString::Format("%d", drawn[i]), x + 30, cell);
            }
        }
        sheet.SaveFile(std::string(dir) + "/chart-cursors.png", wxBITMAP_TYPE_PNG);
    }

    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    const CChartLayout& l = view->Core().m_layout;
    const int x = (l.m_plotLeft + l.m_plotRight) / 2, y = (l.m_plotTop + l.m_plotBottom) / 2;
    frame->Router().Execute(ids::kToolZoomIn);
    ASSERT_EQ(g_config.GetChartTool(), 2);
    Mouse(view, wxEVT_MOTION, x, y, false);
    EXPECT_TRUE(view->GetCursor().IsSameAs(pv::ui::ProgramCursor(chart_cursor::kZoomIn)));
    frame->Router().Execute(ids::kToolZoomIn);
    // no tool over a chart that does not show all its bars: the open hand
    view->Tools().ShowLastBars(100);
    Mouse(view, wxEVT_MOTION, x + 1, y, false);
    EXPECT_TRUE(view->GetCursor().IsSameAs(pv::ui::ProgramCursor(chart_cursor::kOpenHand)));
    frame->Close(true);
    uitest::Pump();
}
