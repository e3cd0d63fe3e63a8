// The application's commands in the running main frame against the
// stand-in: every row of the command table walked through the command chain
// (routed to its owner, enabled, disabled and ticked as its rule says, and
// none that falls through), Link Charts and Auto-Browse run from the chain,
// Browse Fwd by the space key across three tiled chart windows, and each
// menu of the menu bar opened by the keys with its picture.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/ui/support/RealInput.h"

#include "app/ui/IMDIClient.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartServices.h"
#include "commands/AppCommandsWnd.h"
#include "lists/ISList.h"
#include "platform/ui/WxEventLoop.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using appcmd::COMMAND_ROW;

class AppCommandsGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        loop = std::make_unique<pv::ui::WxEventLoop>();
        linked = g_config.GetChartsLinked();
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        g_config.SetChartsLinked(linked, 0);
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList.ClearProperties();
        loop.reset();
        ChartGuiSuite::TearDown();
    }
    // Every row: the target that answers it, and its state against the rule.
    void WalkRows(const char* when) {
        pv::ui::CommandRouter& router = frame->Router();
        pv::ui::CommandTable& own = frame->Commands();
        pv::ui::CommandTable& app = frame->m_appCommands->Commands();
        const appcmd::COMMAND_FACTS facts = CAppCommands::Facts();
        for (const COMMAND_ROW& row : appcmd::CommandRows()) {
            for (int id : {row.first, row.last}) {
                const std::string name = std::string(when) + " " + std::to_string(id) + " (" + row.effect + ")";
                if (row.owner == appcmd::Owner::Frame) {
                    EXPECT_TRUE(own.Handles(id)) << name;
                } else {
                    // the application answers it, and the frame does not hide it
                    EXPECT_TRUE(app.Handles(id)) << name;
                    EXPECT_FALSE(own.Handles(id)) << name;
                    // a live row of the application runs a handler of its own
                    if (row.owner == appcmd::Owner::Application && !row.waitsFor)
                        EXPECT_TRUE(frame->m_appCommands->HasHandler(row.first)) << name;
                }
                // the clipboard's state is the Paste command's own business
                if (row.rule == appcmd::Rule::ClipboardText) continue;
                const pv::ui::CommandState s = router.QueryState(id);
                if (row.owner == appcmd::Owner::Frame && row.rule == appcmd::Rule::None) {
                    EXPECT_TRUE(s.enabled || id == 33864) << name;  // Close All wants a window
                    continue;
                }
                const appcmd::RULE_STATE want = appcmd::StateOf(row, facts);
                EXPECT_EQ(s.enabled, want.enabled) << name;
                EXPECT_EQ(s.checkable, want.checkable) << name;
                if (want.checkable) EXPECT_EQ(s.checked, want.checked) << name;
            }
        }
    }
    std::unique_ptr<pv::ui::WxEventLoop> loop;
    CMainFrame* frame = nullptr;
    int linked = 1;
};

TEST_F(AppCommandsGui, EveryRowIsRoutedWithItsRule) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->m_appCommands, nullptr);
    theApp.m_activeList.ClearProperties();
    WalkRows("empty list:");
    // With securities in the active list the list rules enable their rows.
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    ASSERT_GT(theApp.m_activeList.m_count, 2);
    EXPECT_TRUE(frame->Router().QueryState(32884).enabled);   // Filter
    EXPECT_TRUE(frame->Router().QueryState(34096).enabled);   // Save List
    EXPECT_TRUE(frame->Router().QueryState(32922).enabled);   // a comparison of the list
    WalkRows("three securities:");

    // Rows that do nothing run and change nothing; none falls through.
    const int count = theApp.m_activeList.m_count;
    for (const COMMAND_ROW& row : appcmd::CommandRows())
        if (row.owner == appcmd::Owner::NoEffect) EXPECT_TRUE(frame->Router().Execute(row.first)) << row.first;
    EXPECT_EQ(theApp.m_activeList.m_count, count);
    EXPECT_TRUE(quiet.shown.empty());

    // Link Charts from the chain: the switch turns and its tick follows.
    const int before = g_config.GetChartsLinked();
    EXPECT_TRUE(frame->Router().Execute(32911));
    EXPECT_NE(g_config.GetChartsLinked(), before);
    EXPECT_EQ(frame->Router().QueryState(32911).checked, g_config.GetChartsLinked() != 0);
    // A waiting row that is run anyway says what it waits for.
    EXPECT_TRUE(frame->Router().Execute(33740));
    ASSERT_EQ(quiet.shown.size(), 1u);
    EXPECT_NE(quiet.shown[0].find("scans"), std::string::npos);
}

// The chart windows' cases (each opens and loads charts): a suite of their own.
class AppCommandsBrowseGui : public AppCommandsGui {};

// Auto-Browse from the chain: with no chart window it opens one; its timer
// steps the chart through the list; an emptied list stops it at the next
// update pass.
TEST_F(AppCommandsBrowseGui, AutoBrowseStepsTheTopChart) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    g_config.m_autoBrowseInterval = 1;
    ASSERT_TRUE(frame->Router().QueryState(33757).enabled);
    EXPECT_TRUE(frame->Router().Execute(33757));
    CChartView* view = chartwnd_gui::PaintedChart(frame);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(theApp.m_autoBrowsing, 1);
    EXPECT_TRUE(frame->Router().QueryState(33757).checked);
    const std::string first = view->GetDocument()->m_chart.m_symbol;
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->GetDocument()->m_chart.m_symbol != first; }, 8000)) << first;
    theApp.m_activeList.m_count = 0;
    frame->Router().QueryState(33757);
    EXPECT_EQ(theApp.m_autoBrowsing, 0);
    EXPECT_EQ(theApp.m_autoBrowseFrame, nullptr);
}

// Three chart windows tiled side by side, each on a symbol of the active
// list, each shown at its place on the screen before a click aims at it.
class ThreeCharts {
public:
    explicit ThreeCharts(CMainFrame* frame) : m_frame(frame) {}
    // False (with a failure) when the windows do not open or show.
    bool Open() {
        for (int i = 0; i < 3; ++i) {
            m_frame->OnCreateChart();
            if (!chartwnd_gui::PaintedChart(m_frame)) {
                ADD_FAILURE() << "chart " << i << " did not paint";
                return false;
            }
        }
        for (pv::ui::MdiChildFrame* child : m_frame->GetMdiClient()->Children())
            if (auto* f = dynamic_cast<CChartFrame*>(child)) charts.push_back(f);
        if (charts.size() != 3u) {
            ADD_FAILURE() << charts.size() << " chart windows";
            return false;
        }
        m_frame->GetMdiClient()->TileChildren(true);
        for (CChartFrame* f : charts)
            if (!uitest::WaitPlaced(f) || !uitest::WaitPlaced(f->GetActiveView())) {
                ADD_FAILURE() << "a tiled chart window did not take its place";
                return false;
            }
        before = Symbols();
        return before.size() == 3u;
    }
    std::set<std::string> Symbols() const {
        std::set<std::string> out;
        for (CChartFrame* f : charts)
            out.insert(f->GetDocument()->m_chart.m_symbol);
        return out;
    }
    // Every window moved on to a symbol it did not show.
    bool AllBrowsed() const {
        for (CChartFrame* f : charts)
            if (before.count(f->GetDocument()->m_chart.m_symbol)) return false;
        return true;
    }
    std::string Describe() const {
        std::string text;
        for (CChartFrame* f : charts)
            text += f->GetDocument()->m_chart.m_symbol + " ";
        for (const std::string& b : before)
            text += "(" + b + ")";
        wxWindow* focus = wxWindow::FindFocus();
        text += " focus " +
                (focus ? wxString(focus->GetClassInfo()->GetClassName()).ToStdString() : std::string("none"));
        return text;
    }
    std::vector<CChartFrame*> charts;
    std::set<std::string> before;

private:
    CMainFrame* m_frame;
};

// The space key over a chart the user clicked browses it forward, and the
// other two follow on to the symbols after it.
TEST_F(AppCommandsBrowseGui, SpaceBrowsesAcrossThreeCharts) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    ASSERT_GE(theApp.m_activeList.m_count, 6);
    ThreeCharts three(frame);
    ASSERT_TRUE(three.Open());
    const std::vector<CChartFrame*>& charts = three.charts;
    CChartView* view = charts[0]->GetActiveView();
    uitest::Click(view, wxPoint(view->GetClientSize().x / 2, view->GetClientSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == charts[0]; }))
        << three.Describe();
    int browsed = 0;
    auto browse = g_chartServices.browse;
    g_chartServices.browse = [&](bool next, std::string& symbol, int& id) {
        ++browsed;
        return browse(next, symbol, id);
    };
    uitest::PressKey(' ');
    ASSERT_TRUE(uitest::PumpUntil([&] { return three.AllBrowsed(); }, 15000))
        << three.Describe() << " browsed " << browsed;
    const std::set<std::string> after = three.Symbols();
    EXPECT_EQ(after.size(), 3u);  // three different symbols, all new
    // all of them from the list, after the three shown before
    std::set<std::string> listed;
    std::string call = "work_list_view(" + std::to_string(theApp.m_activeList.m_instanceId) + ",0,0)";
    std::unique_ptr<CResultSet> rows(theApp.m_server.QueryData(call));
    ASSERT_TRUE(rows);
    for (int r = 0; r < rows->GetStoredRowCount(); ++r) listed.insert(rows->GetField(r, "Ticker"));
    for (const std::string& s : after) EXPECT_TRUE(listed.count(s)) << s;
    uitest::SaveScreenBox(frame->GetScreenRect(), "browse-three-charts");
}

// A chart window brought up by a click on its caption (behind the others or
// active already) takes the keys in its chart: the space key browses, as it
// does after a click on the chart itself. The window's frame and body take
// no key.
TEST_F(AppCommandsBrowseGui, SpaceBrowsesTheWindowBroughtUp) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    uitest::KeysFollowPointer();
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    ASSERT_GE(theApp.m_activeList.m_count, 9);
    ThreeCharts three(frame);
    ASSERT_TRUE(three.Open());
    pv::ui::MdiClient* client = frame->GetMdiClient();
    const struct {
        const char* how;
        std::function<CChartFrame*()> bringUp;
    } ways[] = {
        {"a click on the caption of a window behind",
         [&] {
             CChartFrame* behind =
                 three.charts[0] == client->GetActiveChild() ? three.charts[1] : three.charts[0];
             uitest::Click(behind, wxPoint(behind->GetSize().x / 3, pv::ui::MdiChildFrame::kBorder + 4));
             return behind;
         }},
        {"a click on the caption of the active window",
         [&] {
             auto* active = dynamic_cast<CChartFrame*>(client->GetActiveChild());
             uitest::Click(active, wxPoint(active->GetSize().x / 3, pv::ui::MdiChildFrame::kBorder + 4));
             return active;
         }},
    };
    for (const auto& way : ways) {
        three.before = three.Symbols();
        CChartFrame* up = way.bringUp();
        ASSERT_TRUE(uitest::PumpUntil([&] { return client->GetActiveChild() == up; })) << way.how;
        uitest::PressKey(' ');
        EXPECT_TRUE(uitest::PumpUntil([&] { return three.AllBrowsed(); }, 15000))
            << way.how << ": " << three.Describe();
    }
}

// Each menu of the menu bar opened by the keys (Alt+F, then Right from menu
// to menu) as a user opens them: the toolkit's own update pass gives each
// item its state, and the picture shows the menu bar with the open menu.
TEST_F(AppCommandsGui, MenuBarMenusOpenedByTheKeys) {
    frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    uitest::KeysFollowPointer();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<wxMenu*> opened;
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        e.Skip();
        if (e.GetMenu() && !e.GetMenu()->GetParent()) opened.push_back(e.GetMenu());
    });
    // Tools gains "Ridgeline Comparison" as it opens the first time (the
    // toolkit then scrolls the grown menu): the pictures show the menus as
    // they open from then on.
    for (size_t i : {4u, 6u}) {
        wxMenuEvent first(wxEVT_MENU_OPEN, 0, bar->GetMenu(i));
        frame->HandleWindowEvent(first);
    }
    opened.clear();
    uitest::MovePointer(frame->GetMdiClient(), wxPoint(40, 40));
    uitest::Pump(2);
    const char* names[] = {"menu-file", "menu-edit", "menu-create", "menu-view", "menu-tools", "menu-window",
                           "menu-help"};
    ASSERT_EQ(bar->GetMenuCount(), 7u);
    for (size_t i = 0; i < bar->GetMenuCount(); ++i) {
        const size_t seen = opened.size();
        if (i == 0)
            uitest::PressKey('f', wxMOD_ALT);
        else
            uitest::PressKey(WXK_RIGHT);
        ASSERT_TRUE(uitest::PumpUntil([&] { return opened.size() > seen && !uitest::TopPopupBox().IsEmpty(); }, 8000))
            << names[i];
        EXPECT_EQ(opened.back(), bar->GetMenu(i)) << names[i];
        // a menu that gains an item as it opens (Tools) grows: its box settles first
        wxRect menu = uitest::TopPopupBox();
        uitest::PumpUntil(
            [&] {
                uitest::Pump(3);
                const wxRect now = uitest::TopPopupBox();
                const bool settled = now == menu;
                menu = now;
                return settled;
            },
            3000);
        uitest::Pump(3);
        const wxRect top = frame->GetScreenRect();
        wxRect box(menu);
        box.Union(wxRect(top.x, top.y, top.width, menu.y - top.y + 1));
        box.width = std::min(box.width, std::max(menu.GetRight() - top.x + 40, 360));
        uitest::SaveScreenBox(box, names[i]);
    }
    uitest::PressKey(WXK_ESCAPE);
    uitest::PressKey(WXK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil([] { return uitest::TopPopupBox().IsEmpty(); }, 5000));
    // The states the update passes left, as the user saw them.
    wxMenu* edit = bar->GetMenu(1);
    EXPECT_TRUE(edit->IsEnabled(32904));   // Work List > Merge
    wxMenu* create = bar->GetMenu(2);
    EXPECT_EQ(create->IsEnabled(32922), frame->Router().QueryState(32922).enabled);  // as the list allows
    EXPECT_TRUE(create->IsEnabled(32877));
}

}  // namespace
