// The in-place markup text box in the running main frame under the test
// display: the Markup Text tool's drag opens the box with its tracker, a drag
// on the tracker's border moves the box and a drag on a handle resizes it
// (the edit control follows), and Enter stores the typed text as a markup
// whose days and prices are those of the box where it was left.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <string>

namespace {

class ChartMarkupTracker : public chartwnd_gui::ChartGuiSuite {
protected:
    void TearDown() override {
        g_config.SetChartTool(0);
        ChartGuiSuite::TearDown();
    }
};

void Mouse(CChartView* view, wxEventType type, pv::gfx::Point p, bool down) {
    wxMouseEvent e(type);
    e.m_x = p.x;
    e.m_y = p.y;
    e.SetLeftDown(down);
    e.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(e);
}

// Presses at `from`, moves there in four steps, lets go at `to`.
void Drag(CChartView* view, pv::gfx::Point from, pv::gfx::Point to) {
    Mouse(view, wxEVT_MOTION, from, false);
    Mouse(view, wxEVT_LEFT_DOWN, from, true);
    for (int i = 1; i <= 4; ++i)
        Mouse(view, wxEVT_MOTION, {from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4}, true);
    Mouse(view, wxEVT_LEFT_UP, to, false);
    uitest::Pump();
}

wxColour ScreenPixel(CChartView* view, pv::gfx::Point p) {
    const wxImage image = view->ScreenBitmap().ConvertToImage();
    return {image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)};
}

} // namespace

TEST_F(ChartMarkupTracker, DraggingTheTrackerMovesTheBoxAndEnterStoresTheMarkupThere) {
    auto [frame, view] = chartwnd_gui::ShowChart("ZEL");
    ASSERT_NE(view, nullptr);
    CChartViewCore& core = view->Core();
    const CChartLayout& l = core.m_layout;
    CKestroChart& chart = view->GetDocument()->m_chart;
    const size_t markups = chart.m_markups.size();

    // the Markup Text tool: a dragged rectangle opens the box with its tracker
    frame->Router().Execute(ids::kToolMarkupText);
    ASSERT_EQ(g_config.GetChartTool(), 16);
    const pv::gfx::Point a{l.m_plotLeft + (l.m_plotRight - l.m_plotLeft) / 4, l.m_plotTop + 40};
    Drag(view, a, {a.x + 140, a.y + 50});
    ASSERT_TRUE(view->IsMarkupEditorOpen());
    const CHART_RECORD_STATE& st = RecordState(core);
    const pv::gfx::Rect opened = st.editorRect;
    EXPECT_EQ(opened.left, a.x);
    EXPECT_EQ(opened.top, a.y);
    const pv::gfx::Rect corner = CIRectTracker::HandleRect(opened, CIRectTracker::hitBottomRight);
    EXPECT_EQ(ScreenPixel(view, {corner.left + 2, corner.top + 2}), *wxWHITE) << "the tracker over a dark chart";
    view->m_markupEditor->SetValue(wxString('a', 300));
    EXPECT_EQ(view->m_markupEditor->GetValue().length(), 254u) << "the box holds at most 254 characters";
    view->m_markupEditor->ChangeValue("Breakout");

    // its border moves the box; the edit control goes with it
    Drag(view, {opened.left + 30, opened.top - 3}, {opened.left + 30 + 60, opened.top - 3 + 70});
    ASSERT_TRUE(view->IsMarkupEditorOpen());
    pv::gfx::Rect moved = opened;
    moved.Offset(60, 70);
    EXPECT_EQ(st.editorRect, moved);
    EXPECT_EQ(view->m_markupEditor->GetPosition(), wxPoint(moved.left, moved.top));
    const wxColour oldPlace = ScreenPixel(view, {corner.left + 2, corner.top + 2});
    core.Paint();
    EXPECT_EQ(ScreenPixel(view, {corner.left + 2, corner.top + 2}), oldPlace) << "the tracker left its old place";

    // the bottom-right handle resizes it
    const pv::gfx::Rect h = CIRectTracker::HandleRect(moved, CIRectTracker::hitBottomRight);
    Drag(view, {h.left + 2, h.top + 2}, {h.left + 2 + 40, h.top + 2 + 30});
    const pv::gfx::Rect last{moved.left, moved.top, moved.right + 40, moved.bottom + 30};
    EXPECT_EQ(st.editorRect, last);
    EXPECT_EQ(view->m_markupEditor->GetSize(), wxSize(last.Width(), last.Height()));
    EXPECT_EQ(view->m_markupEditor->GetValue(), "Breakout") << "the typed text stays";

    if (const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR")) {
        // the screen round the box, the edit control included
        uitest::Pump();
        view->Update();
        const wxPoint at = view->ClientToScreen(wxPoint(0, 0));
        const wxSize size = view->GetClientSize();
        wxBitmap picture(size.x, size.y, 24);
        {
            wxMemoryDC mem(picture);
            wxScreenDC screen;
            mem.Blit(0, 0, size.x, size.y, &screen, at.x, at.y);
        }
        picture.SaveFile(std::string(dir) + "/markup-tracker.png", wxBITMAP_TYPE_PNG);
    }

    // Enter stores the text with the days and prices of the box as it is now
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(view->m_markupEditor);
    view->m_markupEditor->GetEventHandler()->ProcessEvent(enter);
    uitest::Pump();
    EXPECT_FALSE(view->IsMarkupEditorOpen());
    ASSERT_EQ(chart.m_markups.size(), markups + 1);
    const CTrendline& mk = *chart.m_markups.back();
    EXPECT_EQ(mk.m_note, "Breakout");
    EXPECT_EQ(mk.m_style, 6);
    CKestroDay left, right;
    chart.GetBarDate(left, l.m_timeFrame, BarAtX(core, last.left));
    chart.GetBarDate(right, l.m_timeFrame, BarAtX(core, last.right));
    EXPECT_EQ(mk.m_startDay.GetYmd(), left.GetYmd());
    EXPECT_EQ(mk.m_endDay.GetYmd(), right.GetYmd());
    EXPECT_FLOAT_EQ(mk.m_startPrice, static_cast<float>(PriceAtY(core, last.top)));
    EXPECT_FLOAT_EQ(mk.m_endPrice, static_cast<float>(PriceAtY(core, last.bottom)));
    const pv::gfx::Rect lastCorner = CIRectTracker::HandleRect(last, CIRectTracker::hitBottomRight);
    const wxColour after = ScreenPixel(view, {lastCorner.left + 2, lastCorner.top + 2});
    core.Paint();
    EXPECT_EQ(ScreenPixel(view, {lastCorner.left + 2, lastCorner.top + 2}), after) << "the tracker went with the box";
    frame->Close(true);
    uitest::Pump();
}
