// The in-place markup text box in the running main frame, worked through the
// test display's pointer and keys: the Markup Text tool's drag opens the box
// with its tracker, the text is typed into it, a drag on the tracker's border
// moves the box and a drag on a handle resizes it (the edit control follows,
// and keeps the keyboard, as it does through the chart's menu that a right
// click beside it shows), and Enter stores the typed text as a markup whose
// days and prices are those of the box where it was left.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartToolOps.h"
#include "chartwnd/ChartViewWnd.h"
#include "app/ui/SymbolDlg.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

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

wxColour ScreenPixel(CChartView* view, pv::gfx::Point p) {
    const wxImage image = view->ScreenBitmap().ConvertToImage();
    return {image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y)};
}

} // namespace

TEST_F(ChartMarkupTracker, DraggingTheTrackerMovesTheBoxAndEnterStoresTheMarkupThere) {
    const chartwnd_gui::ShownChart shown = chartwnd_gui::ShowChart("ZEL");
    CMainFrame* frame = shown.frame;
    CChartView* view = shown.view;
    ASSERT_NE(view, nullptr);
    uitest::KeysFollowPointer();
    // a key that reached the chart instead of the box would open Symbol Entry
    bool symbolEntry = false;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CSymbolDlg*>(w); d && d->IsRunning()) {
                symbolEntry = true;
                d->EndDialog(pv::IDCANCEL);
            }
    });
    watch.Start(100);
    CChartViewCore& core = view->Core();
    const CChartLayout& l = core.m_layout;
    CKestroChart& chart = view->GetDocument()->m_chart;
    const size_t markups = chart.m_markups.size();

    // the Markup Text tool: a dragged rectangle opens the box with its tracker
    frame->Router().Execute(ids::kToolMarkupText);
    ASSERT_EQ(g_config.GetChartTool(), 16);
    const pv::gfx::Point a{l.m_plotLeft + (l.m_plotRight - l.m_plotLeft) / 4, l.m_plotTop + 40};
    uitest::Drag(view, wxPoint(a.x, a.y), wxPoint(a.x + 140, a.y + 50));
    uitest::Pump();
    ASSERT_TRUE(view->IsMarkupEditorOpen());
    const CHART_RECORD_STATE& st = RecordState(core);
    const pv::gfx::Rect opened = st.editorRect;
    EXPECT_EQ(opened.left, a.x);
    EXPECT_EQ(opened.top, a.y);
    const pv::gfx::Rect corner = CIRectTracker::HandleRect(opened, CIRectTracker::hitBottomRight);
    EXPECT_EQ(ScreenPixel(view, {corner.left + 2, corner.top + 2}), *wxWHITE) << "the tracker over a dark chart";
    view->m_markupEditor->SetValue(wxString('a', 300));
    EXPECT_EQ(view->m_markupEditor->GetValue().length(), 254u) << "the box holds at most 254 characters";
    view->m_markupEditor->ChangeValue("");
    uitest::TypeText("moved");

    // its border moves the box; the edit control goes with it, and typing
    // goes on in it
    uitest::Drag(view, wxPoint(opened.left + 30, opened.top - 3),
                 wxPoint(opened.left + 30 + 60, opened.top - 3 + 70));
    uitest::Pump();
    ASSERT_TRUE(view->IsMarkupEditorOpen());
    pv::gfx::Rect moved = opened;
    moved.Offset(60, 70);
    EXPECT_EQ(st.editorRect, moved);
    EXPECT_EQ(view->m_markupEditor->GetPosition(), wxPoint(moved.left, moved.top));
    const wxColour oldPlace = ScreenPixel(view, {corner.left + 2, corner.top + 2});
    core.Paint();
    EXPECT_EQ(ScreenPixel(view, {corner.left + 2, corner.top + 2}), oldPlace) << "the tracker left its old place";
    uitest::TypeText(" box");

    // the bottom-right handle resizes it
    const pv::gfx::Rect h = CIRectTracker::HandleRect(moved, CIRectTracker::hitBottomRight);
    uitest::Drag(view, wxPoint(h.left + 2, h.top + 2), wxPoint(h.left + 2 + 40, h.top + 2 + 30));
    uitest::Pump();
    const pv::gfx::Rect last{moved.left, moved.top, moved.right + 40, moved.bottom + 30};
    EXPECT_EQ(st.editorRect, last);
    EXPECT_EQ(view->m_markupEditor->GetSize(), wxSize(last.Width(), last.Height()));
    EXPECT_EQ(view->m_markupEditor->GetValue(), "moved box") << "the typed text stays";
    // a right click beside it shows the chart's menu; the box keeps the keys
    EXPECT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(view, wxPoint(last.right + 40, last.bottom + 20), wxMOUSE_BTN_RIGHT); },
        [](wxMenu&) { return true; }));
    uitest::TypeText(" here");
    EXPECT_EQ(view->m_markupEditor->GetValue(), "moved box here");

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
    uitest::PressKey(WXK_RETURN);
    uitest::Pump();
    watch.Stop();
    EXPECT_FALSE(symbolEntry) << "Enter reached the chart, not the box";
    EXPECT_FALSE(view->IsMarkupEditorOpen());
    ASSERT_EQ(chart.m_markups.size(), markups + 1);
    const CTrendline& mk = *chart.m_markups.back();
    EXPECT_EQ(mk.m_note, "moved box here");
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
