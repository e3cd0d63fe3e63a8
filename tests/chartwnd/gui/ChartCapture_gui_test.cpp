// The chart view and the mouse capture, worked through the test display's
// pointer in the running main frame against the stand-in. Whatever a click,
// a double click or a tool's drag did, once the button is up the pointer
// belongs to no window: a click on the menu bar opens its menu, and a dialog
// that a key opens takes the clicks. That holds on the chart in front, on a
// chart behind another window (the press that brings it to the front), at
// the edges of the price pane and for a chart closed in the middle of a drag.
// Keys typed quickly over it all reach the Symbol Entry box the first one
// opens. The toolkit reports nothing on the way (a check or critical it
// raised fails the test), up to the chart's close.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/SymbolDlg.h"
#include "chartwnd/ChartDoc.h"
#include "platform/ui/WxEventLoop.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

class ChartCapture : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        loop = std::make_unique<pv::ui::WxEventLoop>();
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
        uitest::KeysFollowPointer();
        view = chartwnd_gui::OpenChart(frame, "ZEL");
        ASSERT_NE(view, nullptr);
        // fewer bars than the chart has: a press with no tool drags the range
        view->Tools().ShowLastBars(120);
        uitest::Pump();
        chart = frame->GetMdiClient()->GetActiveChild();
    }
    void TearDown() override {
        g_config.SetChartTool(0);
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        loop.reset();
        ChartGuiSuite::TearDown();
    }
    const CChartLayout& Layout() { return view->Core().m_layout; }
    wxPoint Middle() {
        const CChartLayout& l = Layout();
        return {(l.m_plotLeft + l.m_plotRight) / 2, (l.m_plotTop + l.m_plotBottom) / 2};
    }
    // A point on the last bar shown, half-way between its low and high: the
    // indicator tip of the price bars is under the pointer there.
    wxPoint OnAPriceBar() {
        const CChartLayout& l = Layout();
        const CKestroChart& c = view->GetDocument()->m_chart;
        const int tf = l.m_timeFrame, bar = l.m_lastBar - 5;
        const float high = c.GetSeries(tf, 2)[bar], low = c.GetSeries(tf, 3)[bar];
        int y = 0;
        EXPECT_TRUE(l.ValueToYInPane((high + low) / 2, 0, &y));
        return {l.BarToX(bar), y};
    }
    // Points near the top and the left edge of the price pane, both inside
    // the strip that a cascaded window in front leaves of the chart; the one
    // near the top below the chart's web address (a press there opens it).
    wxPoint NearTheTopEdge() {
        const CChartLayout& l = Layout();
        const int top = l.m_panes.at(0).top + 3;
        return {l.m_plotLeft + 8, l.m_webShown ? std::max(top, l.m_webRect.bottom + 2) : top};
    }
    wxPoint NearTheLeftEdge() {
        const CChartLayout& l = Layout();
        return {l.m_plotLeft + 3, (l.m_panes.at(0).top + l.m_panes.at(0).bottom) / 2};
    }
    // Puts another window in front of the chart, cascaded over it (Create
    // Data Table opens one) or, once made, brings it to the front again.
    void CoverTheChart() {
        if (!cover) {
            ASSERT_TRUE(frame->Router().Execute(ids::kChartCreateDataTable));
            ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() != chart; }));
            cover = frame->GetMdiClient()->GetActiveChild();
        }
        cover->Activate();
        ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == cover; }));
        uitest::Pump();
    }
    // Whether a point of the view shows on the screen (no window in front of
    // it there).
    bool Shows(const wxPoint& at) {
        return !cover || frame->GetMdiClient()->GetActiveChild() != cover ||
               !cover->GetScreenRect().Contains(view->ClientToScreen(at));
    }
    // The pointer is free once the button is up: nothing holds the capture
    // and the view neither drags nor draws.
    void ExpectPointerFree(const char* what) {
        EXPECT_EQ(wxWindow::GetCapture(), nullptr) << what;
        const CChartTools& t = view->Tools();
        EXPECT_FALSE(t.m_dragging || t.m_lineArmed || t.m_shapeArmed) << what;
    }
    // The menu bar's first menu opens under a click on its title; Escape
    // closes it again.
    bool MenuBarOpens() {
        wxMenuBar* bar = frame->GetMenuBar();
        if (!bar) return false;
        wxMenu* file = bar->GetMenu(0);
        bool opened = false;
        auto seen = [&](wxMenuEvent& e) {
            if (e.GetMenu() == file) opened = true;
            e.Skip();
        };
        frame->Bind(wxEVT_MENU_OPEN, seen);
        uitest::Click(bar, wxPoint(12, bar->GetSize().y / 2));
        const bool ok = uitest::PumpUntil([&] { return opened; }, 3000);
        frame->Unbind(wxEVT_MENU_OPEN, seen);
        uitest::PressKey(WXK_ESCAPE);
        uitest::Pump();
        return ok;
    }

    std::unique_ptr<pv::ui::WxEventLoop> loop;
    CMainFrame* frame = nullptr;
    CChartView* view = nullptr;
    pv::ui::MdiChildFrame* chart = nullptr;
    pv::ui::MdiChildFrame* cover = nullptr;
};

// Presses the button at `from`, moves in steps to `to` and lets go there.
void DragPointer(wxWindow* w, const wxPoint& from, const wxPoint& to) {
    wxUIActionSimulator sim;
    uitest::MovePointer(w, from);
    sim.MouseDown();
    uitest::Pump(2);
    for (int i = 1; i <= 5; ++i) {
        sim.MouseMove(w->ClientToScreen(from + (to - from) * i / 5));
        uitest::Pump(2);
    }
    sim.MouseUp();
    uitest::Pump();
}

} // namespace

// A plain click on a price bar of the chart in front, and the click that
// brings a chart behind another window to the front.
TEST_F(ChartCapture, APlainClickInThePricePaneLeavesThePointerFree) {
    uitest::Click(view, OnAPriceBar());
    uitest::Pump();
    ExpectPointerFree("a click on a price bar");
    EXPECT_TRUE(MenuBarOpens());

    CoverTheChart();
    const wxPoint at = NearTheLeftEdge();
    ASSERT_TRUE(Shows(at)) << "the window in front leaves the left edge of the chart";
    uitest::Click(view, at);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == chart; }));
    uitest::Pump();
    ExpectPointerFree("the click that brought the chart to the front");
    // a move with the button up drags nothing
    const int first = Layout().m_firstBar;
    uitest::MovePointer(view, Middle());
    EXPECT_EQ(Layout().m_firstBar, first);
    EXPECT_TRUE(MenuBarOpens());
}

// Double clicks near the top and the left edge of the price pane, on the
// chart in front and on the chart behind another window (whose left edge
// shows beside the window in front).
TEST_F(ChartCapture, ADoubleClickNearThePanesEdgesLeavesThePointerFree) {
    for (bool covered : {false, true}) {
        for (const wxPoint& at : {NearTheTopEdge(), NearTheLeftEdge()}) {
            SCOPED_TRACE(testing::Message()
                         << (covered ? "behind" : "in front") << " at " << at.x << "," << at.y);
            if (covered) CoverTheChart();
            ASSERT_TRUE(Shows(at));
            uitest::DoubleClick(view, at);
            uitest::Pump();
            ExpectPointerFree("after the double click");
        }
    }
    EXPECT_TRUE(MenuBarOpens());
}

// A tool's drag that starts on the pane's edge: on the chart in front it
// makes its figure; on the chart behind another window the press brings the
// chart to the front. The pointer is free after either.
TEST_F(ChartCapture, AToolsDragFromThePanesEdgeLeavesThePointerFree) {
    const CChartLayout& l = Layout();
    frame->Router().Execute(ids::kToolZoomArea);
    ASSERT_EQ(g_config.GetChartTool(), 4);
    const int shown = l.m_lastBar - l.m_firstBar;
    DragPointer(view, wxPoint(l.m_plotLeft, l.m_panes.at(0).top), Middle());
    ExpectPointerFree("a zoom span from the pane's corner");
    EXPECT_LT(l.m_lastBar - l.m_firstBar, shown) << "the span zoomed in";

    frame->Router().Execute(ids::kToolTrendline);
    ASSERT_EQ(g_config.GetChartTool(), 1);
    CoverTheChart();
    const wxPoint at(l.m_plotLeft, NearTheLeftEdge().y);
    ASSERT_TRUE(Shows(at));
    DragPointer(view, at, Middle());
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == chart; }));
    ExpectPointerFree("a trendline drag on the chart behind");
    EXPECT_TRUE(MenuBarOpens());
}

// The caption of the chart window behind another one, pressed and dragged:
// the press brings the window to the front, and the pointer is free after.
TEST_F(ChartCapture, ACaptionPressedBehindAnotherWindowLeavesThePointerFree) {
    CoverTheChart();
    const wxPoint on(60, pv::ui::MdiClient::CaptionHeight() / 2);
    ASSERT_FALSE(cover->GetScreenRect().Contains(chart->ClientToScreen(on))) << "the caption shows";
    DragPointer(chart, on, on + wxPoint(30, 20));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == chart; }));
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    EXPECT_TRUE(MenuBarOpens());
}

// Symbol Entry, opened by a key while the pointer rests on a price bar (its
// tip showing), takes the clicks: its drop-down opens.
TEST_F(ChartCapture, SymbolEntryOpenedOverAPriceBarTakesTheClicks) {
    view->SetFocus();
    uitest::MovePointer(view, OnAPriceBar() + wxPoint(1, 0));
    uitest::MovePointer(view, OnAPriceBar());
    bool dropped = false, shown = false;
    int ticks = 0;
    wxTimer driver;
    driver.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        CSymbolDlg* d = nullptr;
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* s = dynamic_cast<CSymbolDlg*>(w); s && s->IsRunning()) d = s;
        if (!d) return;
        if (!shown) {
            shown = true;
            wxComboBox* recent = d->RsCombo();
            recent->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& e) {
                dropped = true;
                e.Skip();
            });
            uitest::Click(recent, wxPoint(recent->GetSize().x - 8, recent->GetSize().y / 2));
            return;
        }
        if (dropped || ++ticks > 30) {
            driver.Stop();
            if (dropped) uitest::PressKey(WXK_ESCAPE);
            d->EndDialog(pv::IDCANCEL);
        }
    });
    driver.Start(100);
    uitest::PressKey('Q');
    EXPECT_TRUE(uitest::PumpUntil([&] { return !driver.IsRunning(); }, 10000));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(dropped) << "a click on Symbol Entry's drop-down opens it";
}

// Keys typed quickly over a chart, then over the empty workspace, all reach
// Symbol Entry in the order typed, Enter among them: those the display sent
// before the box had the keyboard too (they went to the window under the
// pointer, greyed by then).
TEST_F(ChartCapture, KeysTypedQuicklyAllReachSymbolEntryInOrder) {
    std::string left; // what a box left open showed
    int ticks = 0;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* d = dynamic_cast<CSymbolDlg*>(w); d && d->IsRunning() && ++ticks > 100) {
                left = d->SymbolEdit()->GetValue().ToStdString();
                d->EndDialog(pv::IDCANCEL);
            }
    });
    watch.Start(100);

    view->SetFocus();
    uitest::MovePointer(view, Middle());
    uitest::TypeQuickly("gor\n", 12);
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->GetDocument()->m_chart.m_symbol == "GOR"; }, 15000))
        << "Symbol Entry over the chart was left with \"" << left << "\"";

    chart->Close(true);
    view = nullptr;
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartFrame() == nullptr; }));
    wxWindow* workspace = frame->GetMdiClient();
    workspace->SetFocus();
    uitest::MovePointer(workspace, wxPoint(workspace->GetSize().x / 2, workspace->GetSize().y / 2));
    left.clear();
    ticks = 0;
    uitest::TypeQuickly("zel\n", 12);
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            CChartFrame* opened = frame->GetTopChartFrame();
            return opened && opened->GetDocument()->m_chart.m_symbol == "ZEL";
        },
        15000))
        << "Symbol Entry over the workspace was left with \"" << left << "\"";
    watch.Stop();
}

// A chart closed while the button still drags its range lets the pointer go
// first.
TEST_F(ChartCapture, AChartClosedInTheMiddleOfADragLetsThePointerGo) {
    wxUIActionSimulator sim;
    uitest::MovePointer(view, Middle());
    sim.MouseDown();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Tools().m_dragging; }));
    sim.MouseMove(view->ClientToScreen(Middle() + wxPoint(40, 0)));
    uitest::Pump();
    chart->Close(true);
    uitest::Pump();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    sim.MouseUp();
    uitest::Pump();
    view = nullptr;
    EXPECT_TRUE(MenuBarOpens());
}
