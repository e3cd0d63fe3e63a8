// The chart view's data side in the program's main frame under the test
// display, against the stand-in: the browse and data commands run through
// the frame's router, the view keys browse and switch views, the chart data
// window in its bar follows the records the chart sends, and the mini table
// and note windows open and close.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "support/RealInput.h"

#include "app/ui/IStatusBar.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartCmdDataWnd.h"
#include "chartwnd/ChartDataCommands.h"
#include "chartwnd/ChartDataWnd.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "lists/ISList.h"
#include "platform/gfx/KeptPicture.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <gtk/gtk.h>

using chartwnd_gui::SavePicture;

namespace {

// The active list's calls go to the stand-in too.
class ChartData : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        savedList = CISList::SetServer(&theApp.m_server);
    }
    void TearDown() override {
        CISList::SetServer(savedList);
        ChartGuiSuite::TearDown();
    }
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == "wp_" + call) return true;
        return false;
    }

    // The main frame with a chart of ZEL.
    void OpenChart() {
        mainFrame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(mainFrame, nullptr);
        chart = chartwnd_gui::TypeChart(mainFrame, "ZEL");
        ASSERT_NE(chart, nullptr);
    }

    CKestroServer* savedList = nullptr;
    CMainFrame* mainFrame = nullptr;
    CChartView* chart = nullptr;
};


} // namespace

TEST_F(ChartData, CommandsKeysAndSideWindowsOfAnOpenChart) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::TypeChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    CChartDoc* doc = view->GetDocument();
    ASSERT_EQ(doc->m_chart.m_symbol, "ZEL");

    // ---- commands through the frame's router ----
    pv::ui::CommandRouter& router = frame->Router();
    EXPECT_FALSE(router.QueryState(ids::kChartListBands).checked);
    EXPECT_TRUE(router.Execute(ids::kChartListBands));
    EXPECT_TRUE(router.QueryState(ids::kChartListBands).checked);
    EXPECT_EQ(g_config.GetProfileInt("Settings", "Show Rdgline Shading", 0), 1);
    router.Execute(ids::kChartListBands);
    EXPECT_TRUE(router.QueryState(ids::kChartSplitAdjusted).enabled);
    EXPECT_TRUE(router.QueryState(ids::kChartSplitAdjusted).checked);

    standin_->ClearLog();
    EXPECT_TRUE(router.Execute(ids::kChartRequestFix));
    EXPECT_TRUE(Sent("bug_list_set_properties(-1,1,'ZEL','',1,'HIGH','KESTRO')"));
    EXPECT_TRUE(Sent("quotes_clear_interval_cache(1)"));
    EXPECT_EQ(frame->GetIStatusBar()->GetPaneText(0), "Request Fix sent for ZEL");

    // volume at price: the strip and its bars on the daily view
    standin_->ClearLog();
    EXPECT_TRUE(router.Execute(ids::kChartVolumeAtPrice));
    uitest::Pump();
    EXPECT_TRUE(router.QueryState(ids::kChartVolumeAtPrice).checked);
    EXPECT_FALSE(view->Core().m_vap.prices.empty());
    EXPECT_GT(view->Core().m_layout.m_vapHistogramWidth, 0);
    SavePicture(view->ScreenBitmap(), "chart-volume-at-price.png");
    router.Execute(ids::kChartVolumeAtPrice);
    uitest::Pump();

    // ---- keys: view keys switch the view, the arrows browse the active list ----
    EXPECT_TRUE(RunChartDataKey(*view, 34));  // Page Down: weekly
    EXPECT_EQ(view->Core().m_layout.m_timeFrame, 1);
    EXPECT_FALSE(router.QueryState(ids::kChartSplitAdjusted).enabled);
    EXPECT_TRUE(RunChartDataKey(*view, 36));  // Home: daily
    EXPECT_EQ(view->Core().m_layout.m_timeFrame, 0);
    CISList& active = theApp.m_activeList;
    active.EnsureInstance();
    ASSERT_TRUE(active.AddSymbol("OLBE", false));
    ASSERT_TRUE(active.AddSymbol("KALF", false));
    ASSERT_EQ(active.m_count, 2);
    wxKeyEvent right(wxEVT_KEY_DOWN);
    right.m_keyCode = WXK_RIGHT;
    right.SetEventObject(view);
    view->GetEventHandler()->ProcessEvent(right);
    uitest::Pump();
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");
    EXPECT_TRUE(RunChartDataKey(*view, 39));  // Right
    EXPECT_EQ(doc->m_chart.m_symbol, "KALF");
    EXPECT_TRUE(RunChartDataKey(*view, 37));  // Left: back
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");

    // Add Symbol To Browse List and Remove Symbol From Browse List
    frame->ShowSymbolInChart("ZEL", -1);
    uitest::Pump();
    ASSERT_EQ(doc->m_chart.m_symbol, "ZEL");
    EXPECT_TRUE(router.Execute(ids::kChartAddToBrowseList));
    EXPECT_EQ(active.m_count, 3);
    EXPECT_TRUE(router.Execute(ids::kChartRemoveFromBrowseList));
    EXPECT_EQ(active.m_count, 2);
    EXPECT_NE(doc->m_chart.m_symbol, "ZEL");  // browsed on first
    frame->ShowSymbolInChart("OLBE", -1);
    uitest::Pump();

    // ---- the data window follows the chart's records ----
    frame->ShowChartQuote(1);
    uitest::Pump();
    CPopQuote* quote = frame->GetChartQuoteBar();
    ASSERT_NE(quote, nullptr);
    CHART_BAR_VALUES bar{};
    ASSERT_TRUE(doc->m_chart.GetBarValues(0, doc->m_chart.GetBarCount(0) - 1, &bar));
    g_chartServices.setPopupData(0, &bar, 1);
    uitest::Pump();
    EXPECT_EQ(quote->Core().m_rows, 16);
    EXPECT_EQ(quote->Core().Values()[0], "OLBE");
    const wxSize daily = quote->GetSize();
    SavePicture(quote->Picture(), "chart-data-window.png");
    CHART_BAR_VALUES weekly{};
    ASSERT_TRUE(doc->m_chart.GetBarValues(1, 0, &weekly) || doc->m_chart.GetBarValues(0, 0, &weekly));
    g_chartServices.setPopupData(1, &weekly, 1);
    uitest::Pump();
    EXPECT_EQ(quote->Core().m_rows, 12);
    EXPECT_LT(quote->GetSize().y, daily.y);
    // hidden: only-if-visible records are not taken
    frame->ShowChartQuote(0);
    g_chartServices.setPopupData(0, &bar, 1);
    EXPECT_EQ(quote->Core().m_mode, 1);

    AREA_STATS area;
    area.symbol = "OLBE";
    area.startDate = 20260601;
    area.endDate = 20260901;
    area.tradingDays = 64;
    area.calendarDays = 92;
    area.top = 30.5f;
    area.bottom = 24.0f;
    area.high = 29.75f;
    area.low = 24.5f;
    area.avgVolume = 1250000.0f;
    area.avgClose = 27.125f;
    g_chartServices.showChartArea(1);
    g_chartServices.setPopupData(kPopupAreaKind, &area, 1);
    uitest::Pump();
    ASSERT_NE(frame->GetChartAreaBar(), nullptr);
    EXPECT_EQ(frame->GetChartAreaBar()->Core().Values()[8], "27.1%");
    SavePicture(frame->GetChartAreaBar()->Picture(), "chart-area-window.png");
    g_chartServices.showChartArea(0);

    // ---- a mini table opens beside the point, keeps its size and closes ----
    MINI_TABLE table;
    table.heading = "Dec 01, 2026";
    table.left = {"21", "36", "49", "72"};
    table.right = {"Dec 22, 2026", "Jan 06, 2027", "Jan 19, 2027", "Feb 11, 2027"};
    const wxPoint press = view->ClientToScreen(wxPoint(400, 200));
    ASSERT_TRUE(view->Core().OpenMiniTable(table, press.x, press.y));
    uitest::Pump();
    ASSERT_EQ(view->MiniTables().size(), 1u);
    CMiniTableWnd* mini = view->MiniTables()[0];
    EXPECT_TRUE(mini->IsShown());
    EXPECT_EQ(mini->GetTitle(), "Gann Days");
    EXPECT_EQ(mini->GetMinClientSize(), mini->GetMaxClientSize());
    // the toolkit may keep a caption wider than the table: the right column takes it
    EXPECT_GE(mini->GetClientSize().x, mini->Core().m_windowWidth - mini->Core().m_frameW);
    EXPECT_EQ(mini->GetClientSize().y, mini->Core().m_windowHeight - mini->Core().m_frameH);
    SavePicture(mini->Picture(), "chart-mini-table.png");
    // one closed by its own button leaves the list
    view->Core().OpenMiniTable(table, press.x, press.y + 150);
    ASSERT_EQ(view->Core().MiniTableCount(), 2);
    view->MiniTables()[1]->Close();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Core().MiniTableCount() == 1; }));
    view->CloseMiniTables();
    uitest::Pump();
    EXPECT_EQ(view->Core().MiniTableCount(), 0);

    // ---- the note window shows a tip and hides it ----
    const wxPoint tip = view->ClientToScreen(wxPoint(300, 150));
    view->Core().ShowNoteLink(4, "Quarterly filing {http://filings.invalid/zel}", tip.x, tip.y, tip.x - 10);
    uitest::Pump();
    ASSERT_NE(view->NoteWindow(), nullptr);
    EXPECT_TRUE(view->NoteWindow()->IsShown());
    EXPECT_EQ(view->Core().NoteItem(), 4);
    EXPECT_EQ(view->NoteWindow()->Core().m_text, "Quarterly filing ");
    SavePicture(view->NoteWindow()->Picture(), "chart-note.png");
    for (int i = 0; i < 15; ++i) view->NoteWindow()->OnTick();
    EXPECT_FALSE(view->NoteWindow()->IsShown());
    EXPECT_EQ(view->Core().NoteItem(), -1);

    frame->Close(true);
    uitest::Pump();
}

namespace {

// One side window of a chart: the window whose paints are counted, how many
// paints came and how many drew its picture again.
struct SideWindow {
    const char* name;
    wxWindow* painted;
    std::function<int()> paints;
    std::function<int()> draws;
};

// Draws a window's top-level window again as the display does when it was
// uncovered (no Refresh of the window itself) and waits until it painted.
void Uncover(const SideWindow& w) {
    const int before = w.paints();
    gtk_widget_queue_draw(wxGetTopLevelParent(w.painted)->GetHandle());
    ASSERT_TRUE(uitest::PumpUntil([&] { return w.paints() > before; })) << w.name;
}

} // namespace

// The chart data window in its bar, a mini table and the note window keep
// their pictures: drawn again ten times as when a window moved off them,
// they draw nothing again and make no picture; what they show changed draws
// them again, and the screen shows each one's picture.
TEST_F(ChartData, SideWindowsShowWhatTheyKeptUntilWhatTheyShowChanges) {
    ASSERT_NO_FATAL_FAILURE(OpenChart());
    CChartDoc* doc = chart->GetDocument();
    mainFrame->ShowChartQuote(1);
    CPopQuote* quote = mainFrame->GetChartQuoteBar();
    ASSERT_NE(quote, nullptr);
    CHART_BAR_VALUES bar{};
    ASSERT_TRUE(doc->m_chart.GetBarValues(0, doc->m_chart.GetBarCount(0) - 1, &bar));
    g_chartServices.setPopupData(0, &bar, 1);
    MINI_TABLE table;
    table.heading = "Dec 01, 2026";
    table.left = {"21", "36"};
    table.right = {"Dec 22, 2026", "Jan 06, 2027"};
    const wxPoint press = chart->ClientToScreen(wxPoint(400, 200));
    ASSERT_TRUE(chart->Core().OpenMiniTable(table, press.x, press.y));
    ASSERT_EQ(chart->MiniTables().size(), 1u);
    CMiniTableWnd* mini = chart->MiniTables()[0];
    const wxPoint tip = chart->ClientToScreen(wxPoint(300, 150));
    chart->Core().ShowNoteLink(4, "Quarterly filing {http://filings.invalid/zel}", tip.x, tip.y, tip.x - 10);
    CNoteWnd* note = chart->NoteWindow();
    ASSERT_NE(note, nullptr);
    const std::vector<SideWindow> windows{
        {"note", note, [note] { return note->Paints(); }, [note] { return note->Draws(); }},
        {"quote", quote, [quote] { return quote->Paints(); }, [quote] { return quote->Draws(); }},
        {"mini table", mini, [mini] { return mini->Paints(); }, [mini] { return mini->Draws(); }}};
    for (const SideWindow& w : windows)
        ASSERT_TRUE(uitest::PumpUntil([&] { return w.paints() > 0; })) << w.name;
    uitest::Pump(5);

    // The note hides itself after fifteen seconds: it goes first.
    for (const SideWindow& w : windows) {
        const int draws = w.draws();
        const std::uint64_t pixels = pv::gfx::BitmapPixelsMade();
        for (int k = 0; k < 10; ++k)
            ASSERT_NO_FATAL_FAILURE(Uncover(w));
        EXPECT_EQ(pv::gfx::BitmapPixelsMade(), pixels) << w.name;
        EXPECT_EQ(w.draws(), draws) << w.name;
    }

    // New contents are drawn again and shown.
    const int quoteDraws = quote->Draws();
    CHART_BAR_VALUES first{};
    ASSERT_TRUE(doc->m_chart.GetBarValues(0, 0, &first));
    g_chartServices.setPopupData(0, &first, 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return quote->Draws() > quoteDraws; }));
    EXPECT_EQ(uitest::PixelsUnlikePicture(quote, quote->Picture().ConvertToImage()), 0);
    const int noteDraws = note->Draws();
    chart->Core().ShowNoteLink(5, "Annual filing", tip.x, tip.y, tip.x - 10);
    ASSERT_TRUE(uitest::PumpUntil([&] { return note->Draws() > noteDraws; }));
    EXPECT_EQ(note->Core().m_text, "Annual filing");
    EXPECT_EQ(uitest::PixelsUnlikePicture(note, note->Picture().ConvertToImage()), 0);
    EXPECT_EQ(uitest::PixelsUnlikePicture(mini, mini->Picture().ConvertToImage()), 0);
    chart->CloseMiniTables();
    mainFrame->Close(true);
    uitest::Pump();
}
