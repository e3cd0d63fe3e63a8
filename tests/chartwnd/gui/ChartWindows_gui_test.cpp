// Chart windows in the program's main frame under the test display, against
// the stand-in: the symbol entry opens a chart window in the workspace that
// paints its chart, a second chart opens, tiling and cascading place both,
// closing one leaves the other working, and a chart saved to its file opens
// again as it was; a new window of four panes shows a short history whole.
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/MainFrame.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartScaleBarWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"
#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/RealInput.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/popupwin.h>
#include <wx/slider.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>
#include <set>

namespace {

class ChartWindows : public chartwnd_gui::ChartGuiSuite {};

std::vector<CChartFrame*> ChartFrames(CMainFrame* frame) {
    std::vector<CChartFrame*> out;
    for (pv::ui::MdiChildFrame* child : frame->GetMdiClient()->ZOrder())
        if (auto* f = dynamic_cast<CChartFrame*>(child)) out.push_back(f);
    return out;
}

// Distinct colours in the plot area of what the view shows on the screen.
size_t PlotColours(CChartView* view) {
    const wxImage image = view->ScreenBitmap().ConvertToImage();
    const CChartLayout& lay = view->Core().m_layout;
    std::set<unsigned> colours;
    for (int y = lay.m_plotTop + 2; y < lay.m_plotBottom - 2 && y < image.GetHeight(); y += 2)
        for (int x = lay.m_plotLeft + 2; x < lay.m_plotRight - 2 && x < image.GetWidth(); x += 2)
            colours.insert(unsigned(image.GetRed(x, y)) << 16 | unsigned(image.GetGreen(x, y)) << 8 |
                           image.GetBlue(x, y));
    return colours.size();
}

bool Overlap(const wxRect& a, const wxRect& b) { return a.Intersects(b); }

} // namespace

TEST_F(ChartWindows, SymbolEntryOpensChartsThatTileCascadeAndClose) {
    auto* frame = new CMainFrame;
    ASSERT_TRUE(frame->LoadFrame());
    frame->ShowPlaced();
    uitest::Pump();
    std::string typed = "zel";
    int dialogs = 0;
    frame->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY& entry) {
        ++dialogs;
        EXPECT_EQ(ch, 'Z');
        entry.symbol = typed;
        return true;
    };

    // typed over the empty workspace: a new chart window for the symbol
    frame->EnterSymbol('Z');
    uitest::Pump();
    EXPECT_EQ(dialogs, 1);
    std::vector<CChartFrame*> charts = ChartFrames(frame);
    ASSERT_EQ(charts.size(), 1u);
    CChartFrame* first = charts[0];
    EXPECT_EQ(first->GetDocument()->m_chart.m_symbol, "ZEL");
    EXPECT_EQ(first->GetTitle(), "Zelnex Labs ZEL");
    EXPECT_EQ(frame->GetTopChartSymbol(), "ZEL");
    CChartView* view = first->GetActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }));
    EXPECT_GT(view->GetClientSize().x, 200);
    EXPECT_GT(PlotColours(view), 5u);
    EXPECT_EQ(theApp.m_currentSymbol.symbol, "ZEL");

    // a second chart through the application's Create/Chart path
    frame->ShowSymbolInChart("OLBE", -1);  // a chart exists: it loads there
    EXPECT_EQ(ChartFrames(frame).size(), 1u);
    EXPECT_EQ(first->GetDocument()->m_chart.m_symbol, "OLBE");
    typed = "KALF";
    frame->m_runSymbolDialog = [&](int ch, SYMBOL_ENTRY& entry) {
        EXPECT_EQ(ch, 0);
        entry.symbol = typed;
        return true;
    };
    frame->EnterSymbol(0);  // 0: a new window even with a chart active
    uitest::Pump();
    charts = ChartFrames(frame);
    ASSERT_EQ(charts.size(), 2u);
    CChartFrame* second = charts[0];  // the new one is on top
    EXPECT_EQ(second->GetDocument()->m_chart.m_symbol, "KALF");
    EXPECT_EQ(frame->GetTopChartFrame(), second);

    // tile and cascade place both
    frame->Router().Execute(ids::kWindowTileVert);
    uitest::Pump();
    const wxRect area = frame->GetMdiClient()->WorkArea();
    EXPECT_FALSE(Overlap(first->GetRect(), second->GetRect()));
    for (CChartFrame* f : {first, second}) {
        EXPECT_TRUE(area.Contains(f->GetRect())) << f->GetRect().x << "," << f->GetRect().y;
        EXPECT_GT(f->GetRect().width, 100);
    }
    frame->Router().Execute(ids::kWindowCascade);
    uitest::Pump();
    EXPECT_TRUE(Overlap(first->GetRect(), second->GetRect()));
    EXPECT_NE(first->GetRect().GetTopLeft(), second->GetRect().GetTopLeft());
    EXPECT_EQ(first->GetRect().GetSize(), second->GetRect().GetSize());

    // the broadcast reaches both: candles on
    g_chartSettings.candleStick = 1;
    frame->UpdateChartWindows(3);
    EXPECT_EQ(first->GetActiveView()->Core().m_layout.m_candlesticks, 1);
    EXPECT_EQ(second->GetActiveView()->Core().m_layout.m_candlesticks, 1);

    // Chart Layout > "1x1 v": two views side by side; dragging the bar
    // between them moves the proportion
    second->Activate();
    frame->Router().Execute(36860);
    uitest::Pump();
    ASSERT_EQ(second->Views().size(), 2u);
    EXPECT_EQ(second->Views()[1]->GetDocument()->m_chart.m_symbol, "KALF");
    wxWindow* panes = second->Views()[0]->GetParent();
    const int width = panes->GetClientSize().x;
    const int bar = second->Views()[0]->GetRect().GetRight() + 2;
    auto mouse = [panes](wxEventType type, int x, bool down) {
        wxMouseEvent e(type);
        e.m_x = x;
        e.m_y = 20;
        e.SetLeftDown(down);
        e.SetEventObject(panes);
        panes->GetEventHandler()->ProcessEvent(e);
    };
    mouse(wxEVT_LEFT_DOWN, bar, true);
    mouse(wxEVT_MOTION, width / 4, true);
    mouse(wxEVT_LEFT_UP, width / 4, false);
    uitest::Pump();
    EXPECT_NEAR(second->Core().m_work[0], 0.25, 0.02);
    EXPECT_NEAR(g_config.m_defaultTemplates[1].m_pct1, 0.25, 0.02);
    EXPECT_NEAR(second->Views()[0]->GetSize().x, width / 4, 6);
    EXPECT_GT(PlotColours(second->Views()[1]), 5u);

    // a symbol the chart cannot load: the chart keeps its own, the status
    // bar tells
    frame->ShowSymbolInChart("NOSUCH", -1);
    EXPECT_EQ(frame->GetTopChartFrame()->GetDocument()->m_chart.m_symbol, "KALF");
    EXPECT_EQ(frame->GetIStatusBar()->GetPaneText(0), "Unable to load data for symbol NOSUCH");

    // closing one leaves the other working
    second->Close();
    uitest::Pump();
    charts = ChartFrames(frame);
    ASSERT_EQ(charts.size(), 1u);
    EXPECT_EQ(charts[0], first);
    frame->LoadSymbolInCharts("ZEL", -1);
    uitest::Pump();
    EXPECT_EQ(first->GetDocument()->m_chart.m_symbol, "ZEL");
    EXPECT_GT(PlotColours(first->GetActiveView()), 5u);
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();

    // a chart document file saved at 6 Month opens through the chart
    // template in a window at that range, named as its security is
    first->Activate();
    uitest::Pump();
    frame->Router().Execute(32873); // 6 Month
    ASSERT_EQ(first->GetActiveView()->Core().m_layout.m_timeRange, 1);
    const std::string path = profile->Folder() + "/zel.ich";
    ASSERT_TRUE(first->GetDocument()->SaveChartFile(path));
    ASSERT_TRUE(g_docTemplates.OpenDocumentFile(path));
    uitest::Pump();
    charts = ChartFrames(frame);
    ASSERT_EQ(charts.size(), 2u);
    const CKestroChart& reopened = charts[0]->GetDocument()->m_chart;
    EXPECT_EQ(reopened.m_symbol, "ZEL");
    EXPECT_EQ(charts[0]->GetTitle(), "Zelnex Labs ZEL");
    const CChartLayout& range = charts[0]->GetActiveView()->Core().m_layout;
    EXPECT_EQ(range.m_timeRange, 1);
    EXPECT_EQ(range.m_firstBar, reopened.GetRangeStart(1, 0));
    EXPECT_EQ(range.m_lastBar, reopened.GetBarCount(0) - 1);
    EXPECT_GT(PlotColours(charts[0]->GetActiveView()), 5u);

    // a list band of the topmost chart, named by its symbol in any case
    frame->LoadSymbolInCharts("ZEL", -1);
    CListBands& bands = charts[0]->GetDocument()->m_chart.m_listBands;
    ASSERT_GT(bands.GetCount(), 0);
    const long key = bands.GetBand(0)->m_key;
    frame->SetChartBand("OTHER", key, 0, 0);
    EXPECT_EQ(bands.GetBand(0)->m_visible, 1);
    frame->SetChartBand("zel", key, 0, 0);
    EXPECT_EQ(bands.GetBand(0)->m_visible, 0);
    frame->SetChartBand("ZEL", key, 1, 0x00FF00);
    EXPECT_EQ(bands.GetBand(0)->m_visible, 1);
    EXPECT_EQ(bands.GetBand(0)->m_color, 0x00FF00u);
    // each period's tip names its band and dates (the list rules)
    ASSERT_GT(bands.GetBand(0)->GetItemCount(), 0);
    EXPECT_EQ(bands.GetBand(0)->GetItem(0)->tip.rfind(bands.GetBand(0)->m_name, 0), 0u);

    frame->Close(true);
    uitest::Pump();
}

namespace {

class ChartBands : public chartwnd_gui::ChartGuiSuite {};

// The first security of the stand-in whose list history shows two lists or
// more, one of them with a stop loss: its id (0 when none).
int SecurityWithBands() {
    for (int id = 1; id < 200; ++id) {
        int unused = 0;
        std::string call = "view_list_history_by_security(" + std::to_string(id) + ")";
        std::unique_ptr<CResultSet> reply(theApp.m_server.QueryDataEx(call, &unused));
        if (!reply) continue;
        std::set<std::string> lists;
        bool stop = false;
        for (int r = 0; r < reply->GetStoredRowCount(); ++r) {
            lists.insert(reply->GetField(r, "list_name"));
            stop = stop || std::atof(reply->GetField(r, "stop_loss_pct").c_str()) > 0.1;
        }
        if (lists.size() >= 2 && stop) return id;
    }
    return 0;
}

TEST_F(ChartBands, AChartShowsItsListBandsShadingAndStopLine) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    const int id = SecurityWithBands();
    ASSERT_GT(id, 0);
    int unused = 0;
    std::string call = "view_security_info_by_id(" + std::to_string(id) + ")";
    std::unique_ptr<CResultSet> info(theApp.m_server.QueryDataEx(call, &unused));
    ASSERT_TRUE(info && info->GetStoredRowCount() > 0);
    const std::string symbol = info->GetField(0, "Ticker");
    // The chart menu's "List Bands" and the stop-loss lines on, as the user sets them.
    g_chartSettings.showRdglineShading = 1;
    g_chartSettings.showStopLoss = 1;
    CChartView* view = chartwnd_gui::OpenChart(frame, symbol);
    ASSERT_NE(view, nullptr);
    CListBands& bands = frame->GetTopChartFrame()->GetDocument()->m_chart.m_listBands;
    ASSERT_GE(bands.GetCount(), 2);
    bool stopLine = false;
    for (int b = 0; b < bands.GetCount(); ++b) stopLine = stopLine || bands.GetBand(b)->m_stopLoss != 0;
    EXPECT_TRUE(stopLine);
    // the band rows are painted under the price panes, in their colours
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); }));
    const wxImage image = view->ScreenBitmap().ConvertToImage();
    const CBandInfo* first = bands.GetBand(0);
    const unsigned want = first->m_color;
    bool seen = false;
    for (int y = image.GetHeight() / 2; y < image.GetHeight() && !seen; ++y)
        for (int x = 0; x < image.GetWidth() && !seen; x += 2)
            seen = (unsigned(image.GetBlue(x, y)) << 16 | unsigned(image.GetGreen(x, y)) << 8 | image.GetRed(x, y)) ==
                   want;
    EXPECT_TRUE(seen) << std::hex << want;
    chartwnd_gui::SavePicture(view->ScreenBitmap(), "chart-list-bands.png");
    // The pointer over a period of the lowest band row shows its tip: the
    // row lies within the view, clear of its scroll bar, thin or widened.
    const LIST_BAND_HIT* lowest = nullptr;
    for (const LIST_BAND_HIT& hit : view->Core().BandHits())
        if (!lowest || hit.rect.top > lowest->rect.top) lowest = &hit;
    ASSERT_NE(lowest, nullptr);
    const int item = 100 + lowest->band * 10 + lowest->item;
    const wxPoint middle((lowest->rect.left + lowest->rect.right) / 2,
                         (lowest->rect.top + lowest->rect.bottom) / 2);
    uitest::MovePointer(view, middle - wxPoint(0, 30));
    uitest::MovePointer(view, middle);
    // A hand rests there a moment and moves on a little: the scroll bar
    // widens as the pointer nears it, and must not take the row's place.
    uitest::PumpUntil([] { return false; }, 600);
    uitest::MovePointer(view, middle + wxPoint(2, 0));
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->Core().NoteItem() == item; }, 5000))
        << "the pointer at " << middle.y << " of a view " << view->GetClientSize().y << " high";
    // The window with the tip, which may stand out below it.
    CChartFrame* window = frame->GetTopChartFrame();
    wxRect shot(window->GetScreenPosition(), window->GetSize());
    for (wxWindow* child : view->GetChildren())
        if (dynamic_cast<wxPopupWindow*>(child) && child->IsShown())
            shot.Union(wxRect(child->GetScreenPosition(), child->GetSize()));
    uitest::SaveScreenBox(shot, "chart-list-band-tip");
    frame->Close(true);
    uitest::Pump();
}

} // namespace

// The scaling bar of a chart window made narrow by a drag on the window's
// border: the controls that do not fit leave the bar whole, last first, and
// none is squeezed below its own width ("1" for the bars shown, a cut check
// box, which GTK reports as a critical); made wide again, they come back.
TEST_F(ChartWindows, ANarrowChartKeepsItsScalingBarsControlsWhole) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();
    ASSERT_NE(chart, nullptr);
    chart->SetNormalRect(wxRect(10, 10, 900, 420));
    uitest::Pump();
    CChartScaleBarWnd* bar = chart->ScaleBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsShown());
    // The shown controls that stand out of the bar or got less width than
    // the toolkit's or GTK's least for them.
    auto whole = [&] {
        std::string out;
        for (wxWindow* w : bar->GetChildren()) {
            if (!w->IsShown()) continue;
            const wxRect r = w->GetRect();
            int least = 0, natural = 0;
            gtk_widget_get_preferred_width(static_cast<GtkWidget*>(w->GetHandle()), &least, &natural);
            if (r.GetRight() >= bar->GetClientSize().x || r.width < w->GetEffectiveMinSize().x ||
                r.width < least)
                out += wxString(w->GetClassInfo()->GetClassName()).ToStdString() + "(" +
                       std::to_string(r.width) + "<" + std::to_string(least) + ") ";
        }
        return out;
    };
    EXPECT_TRUE(bar->m_elementsEdit->IsShown());
    EXPECT_EQ(whole(), "");
    const wxPoint edge(chart->GetSize().x - 2, chart->GetSize().y / 2);
    for (int width : {520, 330, 220}) {
        SCOPED_TRACE(width);
        uitest::Drag(chart, wxPoint(chart->GetSize().x - 2, edge.y), wxPoint(width - 2, edge.y));
        ASSERT_TRUE(uitest::PumpUntil([&] { return std::abs(chart->GetSize().x - width) <= 2; }, 5000))
            << chart->GetSize().x;
        uitest::Pump();
        EXPECT_EQ(whole(), "");
        if (bar->m_elementsEdit->IsShown())
            EXPECT_EQ(bar->m_elementsEdit->GetValue(),
                      wxString::FromUTF8(bar->Core().GetControls().elementsText));
    }
    EXPECT_FALSE(bar->m_setLastDate->IsShown());
    uitest::Drag(chart, wxPoint(chart->GetSize().x - 2, edge.y), wxPoint(898, edge.y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return std::abs(chart->GetSize().x - 900) <= 2; }, 5000));
    uitest::Pump();
    EXPECT_TRUE(bar->m_elementsEdit->IsShown());
    EXPECT_TRUE(bar->m_range->IsShown());
    EXPECT_EQ(whole(), "");
    // maximised, as wide as the workspace
    chart->Maximise();
    uitest::Pump();
    EXPECT_EQ(whole(), "");
}

// A new window of four panes (the Chart Layout a user chose last) on a
// security with a short history, opened by its symbol typed over the empty
// workspace: each pane takes its range first and the symbol's load then
// starts it at the data's first bar, as a window that was open shows it.
TEST_F(ChartWindows, ANewWindowOfFourPanesShowsAShortHistoryFromItsFirstBar) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    const CHART_TEMPLATE saved = g_config.m_defaultTemplates[7];
    g_config.m_currentLayout = 7; // "2x2", each pane Daily at 2 Year
    for (CHART_TEMPLATE::Pane& p : g_config.m_defaultTemplates[7].m_panes)
        p = {0, 0, 3};
    uitest::KeysFollowPointer();
    wxWindow* workspace = frame->GetMdiClient();
    workspace->SetFocus();
    uitest::MovePointer(workspace, wxPoint(workspace->GetSize().x / 2, workspace->GetSize().y / 2));
    uitest::TypeQuickly("gor\n", 40);
    EXPECT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartFrame() != nullptr; }, 15000));
    CChartFrame* chart = frame->GetTopChartFrame();
    if (chart) {
        const CKestroChart& c = chart->GetDocument()->m_chart;
        EXPECT_EQ(c.m_symbol, "GOR");
        const int count = c.GetBarCount(0), first = c.m_data.GetFirstValidBar(0, 0);
        EXPECT_LT(count - first, 100) << "a short history";
        ASSERT_EQ(chart->Views().size(), 4u);
        for (CChartView* v : chart->Views()) {
            const CChartLayout& l = v->Core().m_layout;
            EXPECT_EQ(l.m_timeRange, 3);
            EXPECT_EQ(l.m_firstBar, first) << "the bars before the data shown empty";
            EXPECT_EQ(l.m_lastBar, count - 1);
        }
    }
    g_config.m_defaultTemplates[7] = saved;
    frame->Close(true);
    uitest::Pump();
}
