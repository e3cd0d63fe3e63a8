// The chart window's view commands, scaling bar and data commands working
// together in the program's main frame: the browse commands and Space walk
// the active list through the application's services, the scaling bar
// follows a zoom and a range drag, and Tab hands the focus to the bar.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartTools.h"
#include "chartwnd/ChartViewWnd.h"
#include "lists/ISList.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <string>

namespace {

class ChartViewWiring : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        savedList = CISList::SetServer(&theApp.m_server);
        g_config.m_showScalingBar = 1;
    }
    void TearDown() override {
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList = CISList();
        CISList::SetServer(savedList);
        ChartGuiSuite::TearDown();
    }
    CKestroServer* savedList = nullptr;
};

int BarsShown(CChartView* v) { return v->Core().m_layout.m_lastBar - v->Core().m_layout.m_firstBar + 1; }

void SendKey(wxWindow* w, wxEventType type, int code) {
    wxKeyEvent e(type);
    e.m_keyCode = code;
    e.m_uniChar = code;
    e.SetEventObject(w);
    w->GetEventHandler()->ProcessEvent(e);
}

} // namespace

TEST_F(ChartViewWiring, BrowseZoomDragAndTabReachTheirPartners) {
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    frame->m_runSymbolDialog = [](int, SYMBOL_ENTRY& entry) {
        entry.symbol = "ZEL";
        return true;
    };
    frame->EnterSymbol('Z');
    uitest::Pump();
    CChartFrame* chart = frame->GetTopChartFrame();
    ASSERT_NE(chart, nullptr);
    CChartView* view = chart->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }));
    CChartDoc* doc = view->GetDocument();
    ASSERT_EQ(doc->m_chart.m_symbol, "ZEL");

    // ---- Browse Fwd / Bkwd and Space walk the active list ----
    CISList& active = theApp.m_activeList;
    active.EnsureInstance();
    ASSERT_TRUE(active.AddSymbol("OLBE", false));
    ASSERT_TRUE(active.AddSymbol("KALF", false));
    pv::ui::CommandRouter& router = frame->Router();
    EXPECT_TRUE(router.Execute(ids::kChartBrowseNext));
    EXPECT_TRUE(uitest::PumpUntil([&] { return doc->m_chart.m_symbol == "OLBE"; })) << doc->m_chart.m_symbol;
    SendKey(view, wxEVT_CHAR, ' ');
    EXPECT_TRUE(uitest::PumpUntil([&] { return doc->m_chart.m_symbol == "KALF"; })) << doc->m_chart.m_symbol;
    EXPECT_TRUE(router.Execute(ids::kChartBrowsePrev));
    EXPECT_TRUE(uitest::PumpUntil([&] { return doc->m_chart.m_symbol == "OLBE"; })) << doc->m_chart.m_symbol;

    // ---- the scaling bar follows a zoom when the program idles ----
    CChartScaleBarWnd* scale = chart->ScaleBar();
    ASSERT_NE(scale, nullptr);
    ASSERT_TRUE(scale->IsShown());
    uitest::Pump();
    const int before = BarsShown(view);
    router.Execute(ids::kCmdChartZoomIn);
    ASSERT_TRUE(uitest::PumpUntil([&] { return scale->m_elementsEdit->GetValue() == std::to_string(BarsShown(view)); }));
    EXPECT_LE(BarsShown(view), before);

    // ---- a range drag moves the bar at once, before any idle time ----
    CChartTools& tools = view->Tools();
    tools.SetVisibleRange(100, 199);
    uitest::Pump();
    ASSERT_TRUE(tools.m_dragAllowed);
    const wxSize size = view->GetClientSize();
    const pv::gfx::Point mid{size.x / 2, size.y / 2};
    tools.OnLButtonDown(mid);
    tools.OnMouseMove({mid.x - 80, mid.y}, true);
    tools.OnLButtonUp({mid.x - 80, mid.y});
    const int last = view->Core().m_layout.m_lastBar;
    ASSERT_GT(last, 199);
    EXPECT_EQ(scale->m_range->GetValue(), last);
    EXPECT_EQ(scale->m_elementsEdit->GetValue(), "100");

    // ---- Tab over the chart hands the focus to the bar's time frame ----
    view->SetFocus();
    SendKey(view, wxEVT_KEY_DOWN, WXK_TAB);
    EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == scale->m_timeFrame; }));

    frame->Close(true);
    uitest::Pump();
}
