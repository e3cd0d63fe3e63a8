// A chart window's scroll bar, Delete key and views in the program's main
// frame under the test display, against the stand-in: the horizontal scroll
// bar browses the active list, Delete takes the chart's symbol out of the
// active local list and browses on, a new symbol closes the mini tables of
// every view of the chart window, and the context menu's items that need the
// application (Properties, Pattern Match) reach it.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/OptionsSheet.h"
#include "chartwnd/ChartCmdDataWnd.h"
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/MiniTable.h"
#include "lists/ISList.h"
#include "lists/LocalList.h"
#include "profile/SecuritySetupWnd.h"

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/dialog.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The active list (OLBE, KALF) is a server list of the stand-in.
class ChartKeys : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        savedList = CISList::SetServer(&theApp.m_server);
        // Each test has its own active list, at its start: a test before it
        // may have browsed the list on or left symbols in it.
        CISList& active = theApp.m_activeList;
        active.EnsureInstance();
        active.ClearDetail();
        ASSERT_EQ(active.m_position, -1);
        ASSERT_TRUE(active.AddSymbol("OLBE", false));
        ASSERT_TRUE(active.AddSymbol("KALF", false));
    }
    void TearDown() override {
        theApp.m_localList.RemoveAll();
        theApp.m_activeList.ClearDetail();
        theApp.m_activeList.ReleaseInstance();
        CISList::SetServer(savedList);
        ChartGuiSuite::TearDown();
    }
    static void Scroll(CChartView* view, wxEventType type, int orientation = wxHORIZONTAL) {
        wxScrollWinEvent e(type, 1, orientation);
        e.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(e);
        uitest::Pump();
    }
    static void KeyDown(CChartView* view, int key) {
        wxKeyEvent e(wxEVT_KEY_DOWN);
        e.m_keyCode = key;
        e.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(e);
        uitest::Pump();
    }

    // The main frame with a chart of ZEL (null when either does not come up).
    CChartView* OpenZel() {
        frame = chartwnd_gui::ShowMainFrame();
        return frame ? chartwnd_gui::TypeChart(frame, "ZEL") : nullptr;
    }
    void CloseFrame() {
        frame->Close(true);
        uitest::Pump();
    }

    CKestroServer* savedList = nullptr;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(ChartKeys, TheHorizontalScrollBarBrowsesTheActiveList) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    CChartDoc* doc = view->GetDocument();
    // only the horizontal bar, its thumb in the middle of three places (the
    // desktop may draw it over the chart's bottom edge until the pointer
    // comes near)
    EXPECT_TRUE(view->CanScroll(wxHORIZONTAL));
    EXPECT_FALSE(view->CanScroll(wxVERTICAL));
    EXPECT_EQ(view->GetScrollRange(wxHORIZONTAL), 3);
    EXPECT_EQ(view->GetScrollThumb(wxHORIZONTAL), 1);
    EXPECT_EQ(view->GetScrollPos(wxHORIZONTAL), 1);

    Scroll(view, wxEVT_SCROLLWIN_LINEDOWN);  // line right
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");
    Scroll(view, wxEVT_SCROLLWIN_PAGEDOWN);  // page right
    EXPECT_EQ(doc->m_chart.m_symbol, "KALF");
    Scroll(view, wxEVT_SCROLLWIN_LINEUP);    // line left
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");
    // the thumb, the ends and a vertical scroll do nothing; the thumb stays
    // in the middle so both directions stay there
    for (wxEventType other : {wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE, wxEVT_SCROLLWIN_TOP,
                              wxEVT_SCROLLWIN_BOTTOM})
        Scroll(view, other);
    Scroll(view, wxEVT_SCROLLWIN_LINEDOWN, wxVERTICAL);
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");
    EXPECT_EQ(view->GetScrollPos(wxHORIZONTAL), 1);

    CloseFrame();
}

TEST_F(ChartKeys, DeleteTakesTheSymbolOutOfTheActiveLocalListAndBrowsesOn) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    CChartDoc* doc = view->GetDocument();
    CLocalList& local = theApp.m_localList;
    for (const char* s : {"AAPX", "ZEL", "MOLT"}) local.AddSymbol(s);

    KeyDown(view, WXK_DELETE);
    EXPECT_EQ(local.m_symbols, (std::vector<std::string>{"AAPX", "MOLT"}));
    EXPECT_EQ(local.m_dataIndexes.size(), 2u);
    EXPECT_EQ(doc->m_chart.m_symbol, "OLBE");  // browsed on

    // a symbol the local list does not hold: told, and the chart browses on
    KeyDown(view, WXK_DELETE);
    EXPECT_EQ(local.GetCount(), 2);
    EXPECT_EQ(doc->m_chart.m_symbol, "KALF");
    EXPECT_EQ(frame->GetIStatusBar()->GetPaneText(0), "OLBE is not in the active local list");

    CloseFrame();
}

TEST_F(ChartKeys, ANewSymbolClosesTheMiniTablesOfEveryViewOfTheWindow) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();
    ASSERT_TRUE(chart->Core().ChangeArrangement(36860));  // "1x1 v": two views
    uitest::Pump();
    ASSERT_EQ(chart->Views().size(), 2u);
    CChartView* first = chart->GetActiveView();
    CChartView* second = chart->Views()[0] == first ? chart->Views()[1] : chart->Views()[0];

    MINI_TABLE table;
    table.left = {"21"};
    table.right = {"Dec 22, 2026"};
    const wxPoint at = second->ClientToScreen(wxPoint(200, 100));
    ASSERT_TRUE(second->Core().OpenMiniTable(table, at.x, at.y));
    ASSERT_TRUE(first->Core().OpenMiniTable(table, at.x, at.y + 100));
    uitest::Pump();
    // a repaint of every view keeps them
    chart->GetDocument()->UpdateAllViews(nullptr, 0);
    EXPECT_EQ(second->Core().MiniTableCount(), 1);

    // the active view browses: its own tables and the other view's close
    EXPECT_TRUE(RunChartDataKey(*first, 39));  // Right
    uitest::Pump();
    EXPECT_EQ(chart->GetDocument()->m_chart.m_symbol, "OLBE");
    EXPECT_EQ(first->Core().MiniTableCount(), 0);
    EXPECT_EQ(second->Core().MiniTableCount(), 0);

    CloseFrame();
}

// Every item of the chart's context menu and every chart button of the view
// commands reaches a handler in the running program; the ones whose windows
// belong elsewhere say so when chosen.
TEST_F(ChartKeys, EveryContextMenuItemAndChartButtonIsRouted) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    pv::ui::CommandRouter& router = frame->Router();

    std::vector<int> items;
    std::function<void(const std::vector<CHART_MENU_ITEM>&)> walk = [&](const std::vector<CHART_MENU_ITEM>& menu) {
        for (const CHART_MENU_ITEM& item : menu) {
            if (item.submenu) walk(item.children);
            else if (item.id > 0) items.push_back(item.id);
        }
    };
    walk(BuildChartContextMenu(view->MenuInput()));
    ASSERT_GT(items.size(), 20u);
    // the chart buttons and commands of the view's tables
    for (int id : {32944, 32945, 32879, 32943, 32940, 32983, 32985, 32984, 33588, 33868, 36970, 32881, 32938, 32989,
                   33587, 32951, 33579, 34227, 33739, 57634, 34613, 34643, 38005, 32875, 32876})
        items.push_back(id);
    // Delete Annotation and Delete Trendline wait for something to delete
    for (int id : items)
        EXPECT_EQ(router.QueryState(id).enabled, id != 33751 && id != 33581) << id;

    // the tool modes and display switches check while on and come back
    for (int id : {32944, 32945, 32943, 32940, 32983, 32985, 32984, 33588, 33868, 36970, 32881, 32938, 32989, 33587,
                   32951, 34613, 34643, 38005, 34580, 32883, 34296}) {
        const bool before = router.QueryState(id).checked;
        EXPECT_TRUE(router.Execute(id)) << id;
        uitest::Pump();
        EXPECT_NE(router.QueryState(id).checked, before) << id;
        router.Execute(id);
        uitest::Pump();
        EXPECT_EQ(router.QueryState(id).checked, before) << id;
    }
    // zoom in round the context point, reload, set as default
    CChartViewCore& core = view->Core();
    const int shown = core.m_layout.m_lastBar - core.m_layout.m_firstBar;
    core.m_contextPoint = {(core.m_layout.m_plotLeft + core.m_layout.m_plotRight) / 2, core.m_layout.m_plotTop + 20};
    EXPECT_TRUE(router.Execute(32879));
    EXPECT_LT(core.m_layout.m_lastBar - core.m_layout.m_firstBar, shown);
    EXPECT_TRUE(router.Execute(33579));
    EXPECT_TRUE(router.Execute(34298));
    uitest::Pump();

    // Create Data Table opens the table of this chart
    {
        const std::string symbol = view->GetDocument()->m_chart.m_symbol;
        EXPECT_TRUE(router.Execute(32912));
        uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() != frame->GetTopChartFrame(); });
        pv::ui::MdiChildFrame* table = frame->GetMdiClient()->GetActiveChild();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->GetTitle().ToStdString(), "Chart Data For " + symbol);
        table->Close(true);
        uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == frame->GetTopChartFrame(); });
    }
    // the windows of other parts of the program tell the user so
    // vs Mkt & Group opens a comparison of the chart's security in front of it
    {
        pv::ui::MdiChildFrame* chartFrame = frame->GetMdiClient()->GetActiveChild();
        EXPECT_TRUE(router.Execute(34443));
        uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() != chartFrame; });
        pv::ui::MdiChildFrame* compare = frame->GetMdiClient()->GetActiveChild();
        ASSERT_NE(compare, chartFrame);
        EXPECT_EQ(compare->GetTitle().ToStdString().rfind("Comparison Relative to ", 0), 0u) << compare->GetTitle();
        compare->Close(true);
        uitest::Pump();
        chartFrame->Activate();
        uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == chartFrame; });
    }
    // Setup Security opens the security set-up dialog over the chart's
    // symbol and CIK.
    {
        std::string seen, symbol, cik;
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<CSecuritySetupDlg*>(w); d && d->IsModal()) {
                    d->TransferDataFromWindow();
                    seen = d->GetTitle().ToStdString();
                    symbol = d->m_symbol;
                    cik = d->m_cik;
                    d->EndModal(wxID_CANCEL);
                }
        });
        closer.Start(100);
        EXPECT_TRUE(router.Execute(38008));
        closer.Stop();
        EXPECT_EQ(seen, "Setup Security");
        EXPECT_EQ(symbol, "ZEL");
        EXPECT_EQ(cik, "0000001001");
    }
    // Edit Price Data opens its dialog on the bar under the cursor.
    {
        view->Core().m_lastMouseX = view->Core().m_layout.m_plotRight - 5;
        std::string seen;
        wxTimer closer;
        closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (auto* d = dynamic_cast<wxDialog*>(w); d && d->IsModal()) {
                    seen = d->GetTitle().ToStdString();
                    d->EndModal(wxID_CANCEL);
                }
        });
        closer.Start(100);
        EXPECT_TRUE(router.Execute(34317));
        closer.Stop();
        EXPECT_EQ(seen, "Edit Price Data");
    }
    EXPECT_EQ(view->GetDocument()->m_chart.m_symbol, "ZEL");

    CloseFrame();
}

// The chart's menu through the display: Properties opens the Options sheet
// at its Chart page; Pattern Match first asks to save a changed stock list,
// and a Cancel there ends it before it asks the server anything.
TEST_F(ChartKeys, PropertiesAndPatternMatchReachTheApplicationsServices) {
    CChartView* view = OpenZel();
    ASSERT_NE(view, nullptr);
    uitest::KeysFollowPointer();
    const wxPoint at(200, 100);
    std::string page;
    wxTimer watch;
    watch.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* sheet = dynamic_cast<COptions*>(w); sheet && sheet->IsModal()) {
                wxBookCtrlBase* book = sheet->GetBookCtrl();
                page = book->GetPageText(static_cast<size_t>(book->GetSelection())).ToStdString();
                sheet->EndModal(wxID_CANCEL);
            }
    });
    watch.Start(100);
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, at, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu& menu) { return uitest::ChooseByKeys(menu, 32882); }));
    EXPECT_TRUE(uitest::PumpUntil([&] { return !page.empty(); }, 10000))
        << "Properties opened no Options sheet";
    EXPECT_EQ(page, "Chart");
    watch.Stop();

    // the save question, answered Cancel
    quiet.shown.clear();
    quiet.answer = pv::IDCANCEL;
    const int prompting = g_config.GetStartupOption(2);
    g_config.SetStartupOption(2, 1, 0); // "Prompt to save file changes"
    theApp.m_activeList.m_modified = true;
    const size_t calls = standin_->Calls().size();
    EXPECT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, at, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu& menu) {
                                        // Down to "Pattern Match", Right into it, Enter on "Loose"
                                        int downs = 0;
                                        for (wxMenuItem* it : menu.GetMenuItems()) {
                                            if (it->IsSeparator() || !it->IsEnabled()) continue;
                                            ++downs;
                                            if (it->GetSubMenu() && it->GetSubMenu()->FindItem(36857)) break;
                                        }
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::PressKeys(WXK_DOWN, downs);
                                        uitest::PressKey(WXK_RIGHT);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    uitest::PumpUntil([&] { return !quiet.shown.empty(); }, 10000);
    quiet.answer = pv::IDOK;
    g_config.SetStartupOption(2, prompting, 0);
    theApp.m_activeList.m_modified = false;
    EXPECT_EQ(quiet.shown, (std::vector<std::string>{"Current Stock List has changed.  Save Stock List?"}));
    const std::vector<pv::test::StandinRequest> sent = standin_->Calls();
    for (size_t i = calls; i < sent.size(); ++i)
        EXPECT_EQ(sent[i].call.find("work_filter"), std::string::npos) << sent[i].call;
    CloseFrame();
}
