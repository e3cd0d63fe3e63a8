#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/HandOverTarget.h"
#include "shell/KestroApp.h"
#include "shell/SingleInstance.h"
#include "shell/KestroConfig.h"
#include "app/ui/CustomizeSheet.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "shell/QuickButtonTip.h"
#include "app/ui/MainFrame.h"
#include "commands/AppCommandTable.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "platform/net/HttpClient.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "platform/base/Messages.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/odcombo.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/bookctrl.h>
#include <wx/checklst.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/listctrl.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/display.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <algorithm>
#include <map>
#include <cstdlib>
#include <set>

namespace {

// A frame made, laid out and shown as start-up does; closed (which saves the
// layout) and gone at the end.
struct ShownFrame {
    CMainFrame* frame = new CMainFrame;
    bool ok = false;
    ShownFrame() {
        ok = frame->LoadFrame();
        if (ok) {
            frame->ShowPlaced();
            uitest::Pump();
        }
    }
    void Close() {
        if (!frame)
            return;
        frame->Close(true);
        uitest::Pump();
        frame = nullptr;
    }
    ~ShownFrame() { Close(); }
    CMainFrame* operator->() { return frame; }
};


// Daily bars for any symbol: closes 100, 101, ... up to the count asked for
// (60 for a whole history), volumes 1000 hundreds.
class StatusData : public CKestroData {
public:
    int LoadDailyHistory(const char* symbol, CKestroBlock* block, int count) override {
        asked[symbol] = count;
        return Fill(symbol, block, count);
    }
    int LoadHistoryDefault(const char* symbol, CKestroBlock* block, int) override { return Fill(symbol, block, 60); }
    std::map<std::string, int> asked;

private:
    static int Fill(const char* symbol, CKestroBlock* block, int count) {
        std::vector<HISTORY_BAR> bars(static_cast<size_t>(count));
        std::vector<uint32_t> dates(static_cast<size_t>(count), 0);
        for (int i = 0; i < count; ++i) {
            const float c = 100.0f + static_cast<float>(i);
            bars[static_cast<size_t>(i)] = HISTORY_BAR{c, c + 1, c - 1, c, 1000, 1};
        }
        return block->LoadFromServer(symbol, -1, bars.data(), count, 20240105, 0, &dates, 0);
    }
};

// Answers the bookmark lookup: three rows, the second not displayed.
class BookmarkHttp : public pv::net::HttpClient {
public:
    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions&) override {
        pv::net::HttpResult r;
        r.status = 200;
        if (url.find("User%20Bookmarks") != std::string::npos || url.find("User Bookmarks") != std::string::npos) {
            ++calls;
            r.body = "result_set=0;delimiter=~;field_count=3;row_count=3;\nname~url~display\n"
                     "Company Profile~http://a/~y\nHidden~http://b/~n\nNews~http://c/~Y\n";
        } else if (url.find("custom_report_view") != std::string::npos) {
            ++reportCalls;
            r.body = "result_set=0;delimiter=~;field_count=1;row_count=1;\ncustom_report_desc\nBreakouts\n";
        }
        return r;
    }
    int calls = 0;
    int reportCalls = 0;
};

} // namespace

TEST(MainFrameGui, OpensWithToolbarsBarsMenusAndStatusBar) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);

    const std::vector<int> toolbars = f->Docks().ToolBarIds();
    EXPECT_EQ(toolbars, (std::vector<int>{59392, 59399, 59410, 59400, 59401, 59402, 59403, 59404, 59405}));
    EXPECT_EQ(f->Docks().GetBarTitle(59403), "KESTRO Docs");
    EXPECT_EQ(f->GetToolBarById(59392)->GetToolCount(), 24u);
    EXPECT_EQ(f->GetToolBarById(59404)->GetToolCount(), 20u);
    EXPECT_EQ(f->GetToolBarById(59405)->GetToolCount(), 15u);
    // Visible at the first start: Standard, Window, Chart Layout, KESTRO Docs, Chart.
    std::set<int> visible;
    for (int id : toolbars)
        if (f->Docks().IsBarVisible(id))
            visible.insert(id);
    EXPECT_EQ(visible, (std::set<int>{59392, 59399, 59410, 59403, 59404}));

    const std::vector<int> bars = f->Docks().BarIds();
    EXPECT_EQ(bars, (std::vector<int>{115, 114, 118, 142, 221, 222, 116, 117, 126}));
    // The quote monitors dock left, in the list viewer's column and row.
    for (int id : {142, 117}) {
        const wxAuiPaneInfo& pane = f->Docks().Pane(id);
        EXPECT_EQ(pane.dock_direction, wxAUI_DOCK_LEFT) << id;
        EXPECT_EQ(pane.dock_layer, 0) << id;
        EXPECT_EQ(pane.dock_row, 0) << id;
    }
    EXPECT_EQ(f->Docks().GetBarTitle(126), "Intra-day Charts");
    EXPECT_TRUE(f->Docks().IsBarFloating(114));
    EXPECT_FALSE(f->Docks().IsBarVisible(221));
    EXPECT_TRUE(f->Docks().IsBarVisible(115));
    EXPECT_EQ(f->Docks().Pane(116).dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(f->Docks().Pane(142).dock_direction, wxAUI_DOCK_LEFT);

    // Windows are not commands: idle updates leave the frame, its bars and
    // the workspace enabled.
    uitest::Pump();
    EXPECT_TRUE(f->IsEnabled());
    for (int id : bars) EXPECT_TRUE(f->Docks().Pane(id).window->IsEnabled()) << id;

    ASSERT_NE(f->GetMenuBar(), nullptr);
    EXPECT_EQ(f->GetMenuBar()->GetMenuCount(), 7u);
    EXPECT_EQ(f->GetMenuBar()->GetMenuLabelText(6), "Help");

    CIStatusBar* sb = f->GetIStatusBar();
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->GetId(), 59393);
    EXPECT_EQ(sb->GetPaneText(sb->CommandToIndex(136)), "List 0");
    EXPECT_EQ(sb->GetPaneText(sb->CommandToIndex(139)), "Wk List 0");
    EXPECT_EQ(sb->GetPaneText(sb->CommandToIndex(34091)), "I:DJI");
    EXPECT_EQ(sb->GetPaneText(sb->CommandToIndex(36921)), "Homepage");

    // A comparison of the empty active list is disabled; the frame's own commands are not.
    EXPECT_FALSE(f->Router().QueryState(32922).enabled);  // Create > Rel Comparison Chart
    EXPECT_TRUE(f->Router().QueryState(32877).enabled);   // Create > KESTRO Chart
    EXPECT_FALSE(f->Router().QueryState(ids::kWindowTileVert).enabled); // no windows yet
    const auto profileBar = f->Router().QueryState(ids::kViewStockProfile);
    EXPECT_TRUE(profileBar.enabled);
    EXPECT_TRUE(profileBar.checked);
    f->Router().Execute(ids::kViewStockProfile);
    EXPECT_FALSE(f->Docks().IsBarVisible(115));
    EXPECT_FALSE(f->Router().QueryState(ids::kViewStockProfile).checked);
}

TEST(MainFrameGui, PlacementAndMenuVersionAtFirstStart) {
    uitest::ScratchProfile profile;
    {
        ShownFrame f;
        ASSERT_TRUE(f.ok);
        EXPECT_EQ(f->m_placement, (FRAME_PLACEMENT{0, 0, 800, 600, 1}));
        EXPECT_EQ(g_config.m_menuVersion, 1001);
        EXPECT_EQ(theApp.GetProfileInt("Settings", "Menu Vs.", 0), 1001);
    }
    // A saved placement with only its top above -25 is used.
    g_config.SetMainWindowPlacement(-30, 10, 700, 500, 0);
    profile.Reload();
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    EXPECT_EQ(f->m_placement, (FRAME_PLACEMENT{-30, 10, 700, 500, 0}));
}

// A saved size larger than the screens (damaged settings) gives a window as
// large as the screen, where it was saved.
TEST(MainFrameGui, SavedSizeBeyondTheScreenIsCutToIt) {
    uitest::ScratchProfile profile;
    g_config.SetMainWindowPlacement(20, 30, 2147483647, 40000, 0);
    profile.Reload();
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(f->m_placement, (FRAME_PLACEMENT{20, 30, screen.width, screen.height, 0}));
    EXPECT_LE(f->GetSize().x, screen.width);
    EXPECT_LE(f->GetSize().y, screen.height);
}

TEST(MainFrameGui, MovedAndFloatedBarsComeBackAfterRestart) {
    uitest::ScratchProfile profile;
    {
        ShownFrame f;
        ASSERT_TRUE(f.ok);
        // The market watch floats, the stock profile moves to the right side,
        // the markup toolbar is shown and the chart toolbar hidden.
        f->Docks().FloatBar(116, wxPoint(300, 200));
        f->Docks().Pane(115).Right().Row(0).Position(0);
        f->Docks().Pane(59405).Show();
        f->Docks().Pane(59404).Hide();
        f->Docks().Pane(221).Show(); // saved as hidden whatever its state
        f->Docks().Update();
        uitest::Pump();
    }
    profile.Reload();
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(f->Docks().IsBarFloating(116));
    EXPECT_TRUE(f->Docks().IsBarVisible(116));
    EXPECT_EQ(f->Docks().Pane(115).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_TRUE(f->Docks().IsBarVisible(59405));
    EXPECT_FALSE(f->Docks().IsBarVisible(59404));
    EXPECT_FALSE(f->Docks().IsBarVisible(221));
    // ReDock puts the market watch back at its first place.
    f->Router().Execute(ids::kRedockMarketWatch);
    EXPECT_FALSE(f->Docks().IsBarFloating(116));
    EXPECT_EQ(f->Docks().Pane(116).dock_direction, wxAUI_DOCK_BOTTOM);
}

// Every docking bar left floating, and a new start: each comes back floating
// and shown, its contents filling it, with no toolkit critical while the
// frame makes and fills the bars (a floating bar is shown before its
// contents are made, and no later resize lays them out).
TEST(MainFrameGui, FloatingBarsComeBackFilledAfterRestart) {
    const std::vector<std::pair<int, wxPoint>> bars = {{ids::kBarQuoteMonitors, {300, 200}},
                                                       {ids::kBarMarketWatch, {340, 260}},
                                                       {ids::kBarStockProfile, {380, 320}},
                                                       {ids::kBarListViewer, {420, 380}},
                                                       {ids::kBarIntraday, {460, 440}}};
    uitest::ScratchProfile profile;
    {
        ShownFrame f;
        ASSERT_TRUE(f.ok);
        for (const auto& [id, at] : bars)
            f->Docks().FloatBar(id, at);
        f->Docks().Update();
        uitest::Pump();
    }
    profile.Reload();
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    for (const auto& [id, at] : bars) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(f->Docks().IsBarFloating(id));
        EXPECT_TRUE(f->Docks().IsBarVisible(id));
        wxWindow* host = f->GetBar(id);
        ASSERT_NE(host, nullptr);
        ASSERT_EQ(host->GetChildren().size(), 1u);
        wxWindow* contents = host->GetChildren().front();
        EXPECT_TRUE(uitest::PumpUntil([&] {
            return host->IsShownOnScreen() && host->GetClientSize().y > 40 &&
                   contents->GetSize() == host->GetClientSize();
        })) << contents->GetName()
            << " " << contents->GetSize().x << "x" << contents->GetSize().y << " in "
            << host->GetClientSize().x << "x" << host->GetClientSize().y;
    }
}

TEST(MainFrameGui, ChildWindowsTileSideBySideAndCascade) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    CIMDIClient* mdi = f->GetMdiClient();
    auto* a = new pv::ui::MdiChildFrame(mdi, "IBM");
    auto* b = new pv::ui::MdiChildFrame(mdi, "MSFT");
    uitest::Pump();
    EXPECT_EQ(mdi->GetActiveChild(), b);
    EXPECT_EQ(mdi->ZOrder().front(), b);

    ASSERT_TRUE(f->Router().QueryState(ids::kWindowTileVert).enabled);
    f->Router().Execute(ids::kWindowTileVert);
    uitest::Pump();
    const wxRect ra = a->GetRect(), rb = b->GetRect();
    const wxSize area = mdi->GetClientSize();
    EXPECT_EQ(ra.y, 0);
    EXPECT_EQ(rb.y, 0);
    EXPECT_EQ(ra.height, area.y);
    EXPECT_EQ(ra.width + rb.width, area.x);
    EXPECT_FALSE(ra.Intersects(rb));
    EXPECT_NEAR(ra.width, rb.width, 1);

    f->Router().Execute(ids::kWindowTileHorz);
    EXPECT_EQ(a->GetRect().x, 0);
    EXPECT_EQ(a->GetRect().width, area.x);
    EXPECT_FALSE(a->GetRect().Intersects(b->GetRect()));

    f->Router().Execute(ids::kWindowCascade);
    const wxRect ca = a->GetRect(), cb = b->GetRect();
    EXPECT_EQ(ca.GetSize(), cb.GetSize());
    EXPECT_GT(cb.x, ca.x); // the active window stands last, on top
    EXPECT_GT(cb.y, ca.y);
    EXPECT_EQ(mdi->ZOrder().front(), b);

    // Activating the lower window brings it to the top of the stack: where
    // the windows overlap, the screen shows its body over the other's caption.
    a->Activate();
    EXPECT_EQ(mdi->ZOrder().front(), a);
    const wxPoint overlap = cb.GetPosition() + wxPoint(20, pv::ui::MdiChildFrame::kBorder +
                                                               pv::ui::MdiClient::CaptionHeight() / 2);
    ASSERT_TRUE(ca.Contains(overlap));
    EXPECT_TRUE(uitest::ScreenComesToShow(mdi, overlap, a->GetBody()->GetBackgroundColour()));

    // The Window menu lists the windows, the active one checked.
    wxMenu menu;
    menu.Append(ids::kWindowCascade, "Cascade");
    mdi->UpdateWindowMenu(&menu);
    ASSERT_NE(menu.FindItem(pv::ui::MdiClient::kFirstChildMenuId + 1), nullptr);
    EXPECT_EQ(menu.FindItem(pv::ui::MdiClient::kFirstChildMenuId)->GetItemLabelText(), "1 IBM");
    EXPECT_TRUE(menu.FindItem(pv::ui::MdiClient::kFirstChildMenuId)->IsChecked());
    f->Router().Execute(pv::ui::MdiClient::kFirstChildMenuId + 1);
    EXPECT_EQ(mdi->GetActiveChild(), b);

    // Maximise fills the workspace; minimise makes an icon at the bottom.
    b->Maximise();
    EXPECT_EQ(b->GetRect(), mdi->WorkArea());
    b->Restore();
    a->Minimise();
    EXPECT_EQ(a->GetRect().GetBottom(), mdi->GetClientSize().y - 1);
    f->Router().Execute(ids::kWindowCloseAll);
    uitest::Pump();
    EXPECT_TRUE(mdi->Children().empty());
}

// Saves a picture of the screen with the main window when
// PV_UI_SCREENSHOT names a file (used by the demo and by hand).
TEST(MainFrameGui, Screenshot) {
    const char* path = std::getenv("PV_UI_SCREENSHOT");
    if (!path)
        GTEST_SKIP() << "PV_UI_SCREENSHOT not set";
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    f->SetSize(0, 0, 1280, 1024);
    auto* c1 = new pv::ui::MdiChildFrame(f->GetMdiClient(), "IBM - Daily");
    new pv::ui::MdiChildFrame(f->GetMdiClient(), "MSFT - Weekly");
    c1->Activate();
    f->GetMdiClient()->TileChildren(true);
    uitest::Pump(20);
    wxMilliSleep(300);
    uitest::Pump(20);
    wxScreenDC dc;
    const wxSize sz = dc.GetSize();
    wxBitmap shot(sz.x, sz.y);
    {
        wxMemoryDC mem(shot);
        mem.Blit(0, 0, sz.x, sz.y, &dc, 0, 0);
    }
    EXPECT_TRUE(shot.SaveFile(path, wxBITMAP_TYPE_PNG));
}

TEST(MainFrameGui, MenuAdditionsAndCustomReports) {
    uitest::ScratchProfile profile;
    // The session answers the custom report catalogue.
    BookmarkHttp http;
    CKestroServer& session = theApp.m_server;
    session.SetHttpClient(&http);
    session.m_useSessions = 0;
    session.m_connected = 1;
    session.m_dataHost = "127.0.0.1:9";
    ShownFrame f;
    session.SetHttpClient(nullptr);
    session.m_dataHost.clear();
    ASSERT_TRUE(f.ok);
    // The combo loaded the catalogue as it was made.
    EXPECT_EQ(http.reportCalls, 1);
    ASSERT_EQ(f->m_customReportCombo->GetCount(), 1u);
    EXPECT_EQ(f->m_customReportCombo->GetString(0), "Breakouts");
    f->m_customReports.reset();
    f->m_customReportCombo->Clear();
    wxMenuBar* bar = f->GetMenuBar();
    wxMenu* tools = bar->GetMenu(bar->FindMenu("Tools"));
    // Appended while the program is idle, before the menu first opens, and
    // only once.
    const size_t before = tools->GetMenuItemCount();
    ASSERT_GT(before, 0u);
    EXPECT_EQ(tools->FindItemByPosition(before - 1)->GetId(), ids::kRidgelineComparison);
    for (int i = 0; i < 2; ++i) {
        wxMenuEvent open(wxEVT_MENU_OPEN, 0, tools);
        f->GetEventHandler()->ProcessEvent(open);
    }
    EXPECT_EQ(tools->GetMenuItemCount(), before);

    // "Create ATR Table" only for the administrative workstation.
    wxMenu* help = bar->GetMenu(bar->FindMenu("Help"));
    const size_t helpItems = help->GetMenuItemCount();
    wxMenuEvent openHelp(wxEVT_MENU_OPEN, 0, help);
    f->GetEventHandler()->ProcessEvent(openHelp);
    EXPECT_EQ(help->GetMenuItemCount(), helpItems);
    f->m_workstationId = [] { return 101; };
    f->GetEventHandler()->ProcessEvent(openHelp);
    EXPECT_EQ(help->GetMenuItemCount(), helpItems + 1);

    // The custom report catalogue is fetched once.
    int calls = 0;
    f->m_queryData = [&](std::string& call) {
        ++calls;
        EXPECT_EQ(call, "custom_report_view(NULL,NULL,NULL,NULL,NULL,NULL)");
        return ParseResultSetLines({"x;delimiter=|;field_count=1;row_count=2;", "custom_report_desc",
                                    "Gainers", "Losers"}, 0);
    };
    f->LoadCustomReports();
    f->LoadCustomReports();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(f->m_customReportCombo->GetCount(), 2u);
    EXPECT_EQ(f->m_customReportCombo->GetString(1), "Losers");
}

TEST(MainFrameGui, StatusBarStyleProgressAndQuickTips) {
    uitest::ScratchProfile profile;
    // Daily bars for every symbol and the user's bookmarks from the server.
    StatusData data;
    BookmarkHttp http;
    CKestroServer server;
    server.SetHttpClient(&http);
    server.m_useSessions = 0;
    server.m_dataHost = "127.0.0.1:9";
    g_pLocalData = &data;
    g_pServerSession = &server;
    theApp.m_quickButtons[1].title = "Morning scan";
    theApp.m_quickButtons[2].listCode = 1;
    theApp.m_quickButtons[2].listPath = "/home/x/movers.lst";
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    CIStatusBar* sb = f->GetIStatusBar();
    // The context menu's two commands switch the index panes' style.
    g_config.SetStatBarQuoteStyle(0);
    wxCommandEvent pct(wxEVT_MENU, ids::kShowPctChange);
    sb->GetEventHandler()->ProcessEvent(pct);
    EXPECT_EQ(g_config.GetStatBarQuoteStyle(), 1);
    wxCommandEvent pts(wxEVT_MENU, ids::kShowPriceChange);
    sb->GetEventHandler()->ProcessEvent(pts);
    EXPECT_EQ(g_config.GetStatBarQuoteStyle(), 0);
    // Without a quote source the index panes show the newest of their last
    // five daily bars (closes 100 to 104: up 1, on green).
    const int qqq = sb->CommandToIndex(34092);
    EXPECT_EQ(data.asked["QQQ"], 5);
    EXPECT_NE(sb->GetPaneText(qqq).find("104.00"), std::string::npos) << sb->GetPaneText(qqq);
    const auto up = sb->GetPaneColours(qqq);
    ASSERT_TRUE(up.has_value());
    EXPECT_EQ(up->background, StatusQuoteColours(104, 1).background);
    EXPECT_NE(up->background, StatusRgb(192, 192, 192));
    // The web links are the bookmarks marked for display, in order.
    EXPECT_EQ(http.calls, 1);
    const int link = sb->CommandToIndex(36949);
    ASSERT_GE(link, 0);
    EXPECT_EQ(sb->GetPaneText(link), "Company Profile");
    EXPECT_EQ(sb->GetPaneText(sb->CommandToIndex(36950)), "News");
    EXPECT_EQ(sb->CommandToIndex(36951), -1);
    // The current security's pane: its averages and volume figures.
    sb->m_switches.lastPrice = sb->m_switches.ma = sb->m_switches.volume = 1;
    sb->RebuildPanes(0);
    sb->SetCurrentSymbol("IBM");
    EXPECT_FLOAT_EQ(sb->m_current.last, 159.0f);
    EXPECT_FLOAT_EQ(sb->m_current.ma21, (159.0f + (139.0f + 158.0f) * 10.0f) / 21.0f);
    EXPECT_NE(sb->GetPaneText(sb->CommandToIndex(34090)).find("ma "), std::string::npos);
    EXPECT_NE(sb->GetPaneText(sb->CommandToIndex(34090)).find(" v "), std::string::npos);

    // The progress bar in the first pane puts the pane's text back after.
    sb->SetPaneText(0, "Ready");
    ASSERT_TRUE(sb->BeginProgress("Loading Daily Data", 0, 70000, 1));
    EXPECT_EQ(sb->GetPaneText(0), "Loading Daily Data");
    EXPECT_EQ(sb->GetProgressBar()->GetRange(), 70000);
    EXPECT_GT(sb->GetProgressBar()->GetPosition().x, 0);
    sb->EndProgress();
    EXPECT_EQ(sb->GetProgressBar(), nullptr);
    EXPECT_EQ(sb->GetPaneText(0), "Ready");

    // The quick buttons loaded at start-up gave the tips as the frame was made.
    wxAuiToolBar* quick = f->GetToolBarById(ids::kTbQuickButtons);
    EXPECT_EQ(quick->FindTool(32887)->GetShortHelp(), "Quick 1");
    EXPECT_EQ(quick->FindTool(32888)->GetShortHelp(), "Morning scan");
    EXPECT_EQ(quick->FindTool(32889)->GetShortHelp(), "movers.lst ");
    theApp.m_quickButtons = {};
    std::vector<QUICK_BUTTON_TIP_SOURCE> buttons(9);
    buttons[1].title = "Evening scan";
    f->UpdateQuickButtonTips(buttons);
    EXPECT_EQ(quick->FindTool(32888)->GetShortHelp(), "Evening scan");
    f.Close();
    g_pLocalData = nullptr;
    g_pServerSession = nullptr;
}

TEST(MainFrameGui, LogoffFollowsTheSession) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    EXPECT_TRUE(f->Router().QueryState(ids::kLogon).enabled);
    EXPECT_FALSE(f->Router().QueryState(ids::kLogoff).enabled);
    theApp.m_server.m_loggedOn = 1;
    EXPECT_TRUE(f->Router().QueryState(ids::kLogoff).enabled);
    theApp.m_server.m_loggedOn = 0;
}

TEST(MainFrameGui, CustomizeSheetPages) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    CCustomizeSheet sheet(f.frame);
    EXPECT_EQ(sheet.GetTitle(), "Customize");
    EXPECT_EQ(sheet.GetBookCtrl()->GetPageText(1), "Commands");
    ASSERT_EQ(sheet.m_toolbars->GetCount(), 9u);
    EXPECT_TRUE(sheet.m_toolbars->IsChecked(0));  // Standard
    EXPECT_FALSE(sheet.m_toolbars->IsChecked(8)); // Markup
    // The groups and their sizes (separators are not buttons).
    ASSERT_EQ(sheet.m_groups->GetCount(), 8u);
    EXPECT_EQ(sheet.m_groups->GetString(1), "KESTRO Files");
    sheet.ShowGroup(5);
    EXPECT_EQ(sheet.m_buttons->GetItemCount(), 24);
    sheet.ShowGroup(0);
    EXPECT_EQ(sheet.m_buttons->GetItemCount(), 21);
    // Unchecking a toolbar hides it.
    sheet.m_toolbars->Check(0, false);
    wxCommandEvent e(wxEVT_CHECKLISTBOX, sheet.m_toolbars->GetId());
    e.SetInt(0);
    e.SetEventObject(sheet.m_toolbars);
    sheet.m_toolbars->GetEventHandler()->ProcessEvent(e);
    EXPECT_FALSE(f->Docks().IsBarVisible(59392));
}

TEST(MainFrameGui, UpdateCommandRunsTheProgramUpdateCheck) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    uitest::PromptScope prompts;
    // Without a data host the check finds nothing newer.
    const std::string dataHost = theApp.m_server.m_dataHost;
    theApp.m_server.m_dataHost.clear();
    EXPECT_TRUE(f->Router().QueryState(ids::kCheckProgramUpdates).enabled);
    EXPECT_TRUE(f->Router().Execute(33979));
    theApp.m_server.m_dataHost = dataHost;
    EXPECT_EQ(prompts.prompt.texts, (std::vector<std::string>{"No new files found"}));

    // When the updater runs, the command closes the main window through
    // the message layer.
    wxWeakRef<wxFrame> frame(f.frame);
    pv::SendMessage(f->GetSafeHwnd(), pv::WM_CLOSE, 0, 0);
    uitest::Pump();
    EXPECT_EQ(frame.get(), nullptr);
    if (frame.get() == nullptr)
        f.frame = nullptr;
}

TEST(MainFrameGui, MacroComboShowsTheLoadedMacro) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    f->SetMacroComboFile("Swing Trader");
    // an owner-drawn combo: a name that is no macro file shows as an entry of its own
    auto* combo = dynamic_cast<wxOwnerDrawnComboBox*>(f->FindWindow(ids::kComboLoadMacro));
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->GetValue(), "Swing Trader");
}

// Commands with nothing built behind them show disabled, in the menus and
// on the toolbars: every row of the application's command table that waits
// (the built-in scans, the annotation options, the chart editor).
TEST(MainFrameGui, CommandsWithNothingBehindThemAreDisabled) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    wxMenuBar* bar = f->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    bar->UpdateMenus();
    f->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    uitest::Pump();
    std::vector<int> waiting;
    for (const appcmd::COMMAND_ROW& row : appcmd::CommandRows())
        if (row.waitsFor) waiting.push_back(row.first);
    ASSERT_FALSE(waiting.empty());
    int inMenus = 0;
    for (int id : waiting) {
        SCOPED_TRACE(id);
        if (wxMenuItem* item = bar->FindItem(id)) {
            ++inMenus;
            EXPECT_FALSE(item->IsEnabled());
        }
        EXPECT_FALSE(f->Router().QueryState(id).enabled);
        for (int toolbar : f->Docks().ToolBarIds()) {
            wxAuiToolBar* tb = f->GetToolBarById(toolbar);
            if (tb && tb->FindTool(id)) {
                EXPECT_FALSE(tb->GetToolEnabled(id)) << toolbar;
            }
        }
    }
    // They stand on no menu: they are reached by their ids only.
    EXPECT_EQ(inMenus, 0);
    // A command of the frame's own stays enabled.
    EXPECT_TRUE(bar->FindItem(ids::kAppExit)->IsEnabled());
}

TEST(MainFrameGui, HandedOverCommandLineBringsTheWindowBack) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    f->Hide();
    uitest::Pump();
    CHandOverTarget target;
    CMainFrame* frame = f.frame;
    target.m_onCommandLine = [frame](const std::string&) { frame->BringToFront(); };
    EXPECT_EQ(pv::SendMessage(target.GetSafeHwnd(), Find_KESTRO_App, 0, 0), SingleInstance::kRunningAnswer);
    char block[260] = "/home/x/a.lst";
    pv::COPYDATASTRUCT record;
    record.dwData = 2;  // another kind: ignored
    record.cbData = sizeof block;
    record.lpData = block;
    pv::SendMessage(target.GetSafeHwnd(), pv::WM_COPYDATA, 0, reinterpret_cast<pv::LPARAM>(&record));
    uitest::Pump();
    EXPECT_FALSE(f->IsShown());
    record.dwData = SingleInstance::kCommandLineKind;
    pv::SendMessage(target.GetSafeHwnd(), pv::WM_COPYDATA, 0, reinterpret_cast<pv::LPARAM>(&record));
    uitest::Pump();
    EXPECT_TRUE(f->IsShown());
    EXPECT_EQ(target.m_received, 1);
}

TEST(MainFrameGui, ServerSessionStatusTextReachesTheMessagePane) {
    uitest::ScratchProfile profile;
    ShownFrame f;
    ASSERT_TRUE(f.ok);
    // What the session sets when it moves to the backup host.
    theApp.m_serverPrompt.SetStatusText("CONNECTED TO BACKUP SERVER");
    EXPECT_EQ(f->GetIStatusBar()->GetPaneText(0), "CONNECTED TO BACKUP SERVER");
    f.Close();
    theApp.m_serverPrompt.SetStatusText("after the frame");  // goes nowhere
}
