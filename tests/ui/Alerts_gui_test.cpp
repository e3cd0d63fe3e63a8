// Alerts and news in the running main frame, through real input: an alarm
// arriving at the "KESTRO Alerts" board (the bar comes forward, the status
// bar's alert pane lights, a missing sound file rings the bell), a double
// click charting a row, the alert list's menu, hiding the bar; alarms of
// the stand-in's polling reaching the board once each and copied to the
// browse list; headlines and stories from tools/feedsim in the Market
// Watch's news tab (hostile ones as text; a story window closed leaves its
// place to the next); the category tree's folders
// added, renamed and kept over a restart, and its sources from the
// stand-in. Pictures go to PV_UI_IMAGES.
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"
#include "support/DialogChecks.h"
#include "support/PdfPrintJob.h"
#include "tests/tapeline/gui/WatchWindows.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/AlarmOptions.h"
#include "app/ui/AlarmSplit.h"
#include "app/ui/AlertsBoard.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainFrameAlerts.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "libs/pricewall/PricewallWnd.h"
#include "app/ui/NewsCatWnd.h"
#include "app/ui/NewsView.h"
#include "lists/ISList.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "res/CommandIds.h"
#include "server/ResultSet.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/html/htmlwin.h>
#include <wx/image.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {


std::unique_ptr<CResultSet> AlarmKindsSet(const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {
        "x;delimiter=~;field_count=2;row_count=" + std::to_string(rows.size()) + ";", "alarm_id~alarm_desc"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return std::unique_ptr<CResultSet>(ParseResultSetLines(lines, 0));
}

std::unique_ptr<ALARM_EVENT> Event(const char* symbol, const char* text, int id, int direction, float last) {
    auto e = std::make_unique<ALARM_EVENT>();
    CopySymbolField(e->symbol, sizeof e->symbol, symbol);
    CopySymbolField(e->description, sizeof e->description, text);
    e->alarmId = id;
    e->direction = direction;
    e->time = std::time(nullptr) - 60 * id;
    e->last = last;
    e->lastClose = last * 0.98f;
    e->volume = 125000;
    return e;
}

// The window as the screen shows it (lists draw in inner windows), into
// PV_UI_IMAGES.
void SaveScreenOf(wxWindow* w, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    wxTopLevelWindow* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(w));
    if (top) top->Raise();
    w->Refresh();
    uitest::Pump(20);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    const wxImage screen = uitest::ScreenImage();
    const wxRect r = w->GetScreenRect().Intersect(wxRect(screen.GetSize()));
    EXPECT_TRUE(screen.GetSubImage(r).SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

std::vector<std::string> ColumnTexts(wxListCtrl* list, int column) {
    std::vector<std::string> out;
    for (long i = 0; i < list->GetItemCount(); ++i) out.push_back(list->GetItemText(i, column).utf8_string());
    return out;
}

// Escape pressed over a story window closes it; true once the view that
// opened it has none.
bool CloseByEscape(CNewsView* list, CNewsFrame* story) {
    story->Raise();
    uitest::MovePointer(story, wxPoint(40, 80));
    story->SetFocus();
    uitest::Pump();
    uitest::PressKey(WXK_ESCAPE);
    return uitest::PumpUntil([&] { return list->StoryWindow() == nullptr; });
}

// The main frame of a test of `Suite` on the toolkit's loop, over a scratch
// profile, with its alerts board.
template <class Suite>
class AlertsWindows : public Suite {
protected:
    // Opens the frame (the keys following the pointer) and finds the board.
    void OpenWindows() {
        loop.MakeCurrent();
        uitest::KeysFollowPointer();
        ASSERT_TRUE(f.OpenFrame());
        frame = f.frame;
        board = GetAlertsBoard(*frame);
        ASSERT_NE(board, nullptr);
    }
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    uitest::Frame f;
    CMainFrame* frame = nullptr;
    CMsgBoard* board = nullptr;
};

class AlertsFrame : public AlertsWindows<::testing::Test> {
protected:
    void Open() {
        OpenWindows();
        if (HasFatalFailure()) return;
        // The status bar as the hub's announcement leaves it: with the alert pane.
        frame->GetIStatusBar()->RebuildPanes(1);
        theApp.m_frame.showSymbolInChart = [this](const std::string& symbol, int id) { charts.emplace_back(symbol, id); };
    }
    void TearDown() override {
        theApp.m_frame.showSymbolInChart = nullptr;
        f.Close();
        g_config.m_qsDtn = 0;
        g_config.LoadAlarmNotify(nullptr);
    }
    std::vector<std::pair<std::string, int>> charts;
};

class AlertsBoardGui : public AlertsFrame {};
class MonitorAlertsGui : public AlertsFrame {};

class AlertsStandin : public AlertsWindows<pv::test::StandinSuite> {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        uitest::LogOnToStandin(*standin_);
        CISList::s_nextInstanceId = 2;
        OpenWindows();
    }
    void TearDown() override {
        f.Close();
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_server.Logoff();
        theApp.m_server.m_loggedOn = 0;
        g_config.LoadAlarmNotify(nullptr);
    }
    uitest::PromptScope answers;
};

class AlertsBoardPeer : public AlertsStandin {};
class MonitorAlertsPeer : public AlertsStandin {};
class NewsSourcesPeer : public AlertsStandin {};

class NewsFeedGui : public AlertsFrame {};
class NewsFoldersGui : public AlertsFrame {};
class NewsHostileGui : public AlertsFrame {};

} // namespace

TEST_F(AlertsBoardGui, AnAlarmBringsTheBoardForwardLightsThePaneAndADoubleClickCharts) {
    Open();
    // Kind 1 pops the board up and plays a file that is not there (the bell).
    g_config.WriteAlarmNotify("Price Limit", {1, 1, 2, profile.Folder() + "/no-such.wav", 0});
    auto kinds = AlarmKindsSet({"1~Price Limit", "2~Price Stop", "3~Trendline Violation"});
    g_config.LoadAlarmNotify(kinds.get());
    g_config.m_soundPopupOnMonitored = 0;
    g_config.m_alarmSoundsEnabled = 1;
    ASSERT_FALSE(frame->Docks().IsBarVisible(ids::kBarAlerts));
    frame->SetAlertIndicator(0);

    auto first = Event("IBM", "Price Limit", 1, 1, 120.5f);
    pv::PostMessage(board->GetSafeHwnd(), WM_ALARM_EVENT, 0, reinterpret_cast<pv::LPARAM>(first.get()));
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->Docks().IsBarVisible(ids::kBarAlerts); }, 5000));
    CAlarmList* list = board->GetList();
    EXPECT_EQ(list->GetItemCount(), 1);
    EXPECT_EQ(frame->GetIStatusBar()->GetAlertState(), 1);
    EXPECT_EQ(board->m_lastSound, "bell");
    EXPECT_EQ(board->m_popups, 1);

    // Two more kinds without pop-up; the newest is on top.
    auto stop = Event("MSFT", "Price Stop", 2, 2, 40.25f);
    auto trend = Event("ZEL", "Trendline Violation", 3, 0, 0.0f);
    for (ALARM_EVENT* e : {stop.get(), trend.get()})
        pv::PostMessage(board->GetSafeHwnd(), WM_ALARM_EVENT, 0, reinterpret_cast<pv::LPARAM>(e));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 3; }));
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"ZEL", "MSFT", "IBM"}));
    EXPECT_EQ(frame->GetIStatusBar()->GetAlertState(), 3);
    EXPECT_EQ(list->GetItemTextColour(1), wxColour(128, 0, 0));
    EXPECT_EQ(list->GetItemText(2, 4).utf8_string().front(), '+');
    EXPECT_EQ(list->GetItemText(0, 3), "");  // no last price: no quote columns

    // A click on "Symbol" sorts by symbol, again reverses.
    frame->Docks().Pane(ids::kBarAlerts).FloatingSize(720, 220);
    frame->Docks().Update();
    uitest::Pump();
    list->SortBy(0);
    EXPECT_EQ(ColumnTexts(list, 0), (std::vector<std::string>{"IBM", "MSFT", "ZEL"}));
    SaveScreenOf(list, "alerts-board");

    // A double click on a row charts its symbol.
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(1, row));
    uitest::DoubleClick(list, row.GetPosition() + wxPoint(10, row.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !charts.empty(); }));
    EXPECT_EQ(charts[0].first, "MSFT");

    // The list's menu at the pointer: six commands, all enabled with rows.
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(list, row.GetPosition() + wxPoint(10, row.height / 2), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            items = uitest::MenuItems(menu, list);
            return true;
        }));
    std::vector<std::string> paths;
    for (const auto& item : items) {
        paths.push_back(item.path);
        EXPECT_TRUE(item.enabled) << item.path;
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"KESTRO Chart", "Copy To Browse List", "Clear All", "Clear Selected",
                                               "Refresh Alarms"}));
    // Clear All: no rows, and Chart is greyed.
    list->ClearAll();
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(list, wxPoint(20, 40), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        items = uitest::MenuItems(menu, list);
                                        return true;
                                    }));
    ASSERT_FALSE(items.empty());
    EXPECT_FALSE(items[0].enabled);
    // Hiding the bar puts the alert pane out.
    frame->Router().Execute(ids::kViewAlerts);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !frame->Docks().IsBarVisible(ids::kBarAlerts); }));
    EXPECT_TRUE(uitest::PumpUntil([&] { return frame->GetIStatusBar()->GetAlertState() == 0; }));
}

// View > Alerts Window by its keys at the first start: the bar floats wide
// enough for every column of the board, none cut.
TEST_F(AlertsBoardGui, TheBoardFirstFloatsWithItsColumnsWhole) {
    Open();
    ASSERT_FALSE(frame->Docks().IsBarVisible(ids::kBarAlerts));
    uitest::MovePointer(frame->GetMdiClient(), wxPoint(60, 60));
    uitest::PressKey('v', wxMOD_ALT);
    ASSERT_TRUE(uitest::PumpUntil([] { return !uitest::TopPopupBox().IsEmpty(); }, 8000));
    uitest::PressKey('a');
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->Docks().IsBarVisible(ids::kBarAlerts); }, 5000));
    EXPECT_TRUE(frame->Docks().IsBarFloating(ids::kBarAlerts));
    CAlarmList* list = board->GetList();
    int columns = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c)
        columns += list->GetColumnWidth(c);
    ASSERT_EQ(list->GetColumnCount(), 7);
    EXPECT_TRUE(uitest::PumpUntil([&] { return list->GetClientSize().x >= columns; }, 3000))
        << list->GetClientSize().x << " for columns of " << columns;
    uitest::Snapshot(wxGetTopLevelParent(list), "alerts-board-floating");
}

TEST_F(MonitorAlertsGui, MonitorAlertsTreeAndTheAlarmNotifyPage) {
    Open();
    CMarketWatch* watch = f.watch;
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(900, 360);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 20));
    CAlarmSplit* alarms = watch->GetAlarmsPane();
    int monitorA = 0, monitorB = 0;
    alarms->AddMonitor(&monitorA, "Watch A");
    alarms->AddMonitor(&monitorB, "Tech");
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "IBM");
    q.last = 101;
    q.change = 1;
    q.previousClose = 100;
    q.volume = 5000;
    alarms->AddAlarm(kUserLimitAlarm, &monitorA, &q, 1, "User Limit");
    CopySymbolField(q.symbol, sizeof q.symbol, "MSFT");
    alarms->AddAlarm(kUserStopAlarm, &monitorB, &q, 2, "User Stop");
    alarms->AddAlarm(5, &monitorA, &q, 1, "Upper Limit");
    EXPECT_EQ(alarms->GetList()->GetItemCount(), 3);
    // Select the first monitor by a real click: its two alerts.
    CITabCtrl* strip = watch->GetTabWnd()->GetTabControl();
    ASSERT_TRUE(uitest::ClickStripTab(strip, CMarketWatch::kTabAlarms, nullptr));
    ASSERT_TRUE(uitest::PumpUntil([&] { return alarms->IsShownOnScreen(); }));
    wxTreeCtrl* tree = alarms->GetTree();
    // The monitor bar's own monitors come first, then the two added here.
    wxTreeItemIdValue cookie;
    wxTreeItemId first = tree->GetFirstChild(tree->GetRootItem(), cookie);
    while (first.IsOk() && tree->GetItemText(first) != "'Watch A' Alerts") first = tree->GetNextChild(tree->GetRootItem(), cookie);
    ASSERT_TRUE(first.IsOk());
    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(first, box, true));
    uitest::Click(tree, box.GetPosition() + wxPoint(4, box.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return alarms->GetList()->GetItemCount() == 2; }));
    EXPECT_EQ(alarms->Model().Mode(), 2);
    tree->ExpandAll();
    SaveScreenOf(alarms, "monitor-alerts");

    // The Alarm Notify page in a test host: switching kinds keeps the edits.
    auto kinds = AlarmKindsSet({"1~Price Limit", "2~Price Stop", "3~7 day moving avg"});
    g_config.LoadAlarmNotify(kinds.get());
    wxFrame host(nullptr, wxID_ANY, "Alarm Notify", wxPoint(40, 40), wxSize(460, 420));
    auto* page = new CAlarmOptions(&host, kinds.get());
    host.Show();
    uitest::Pump();
    auto* kindBox = dynamic_cast<wxChoice*>(page->FindWindow(CAlarmOptions::kIdKind));
    auto* enabled = dynamic_cast<wxCheckBox*>(page->FindWindow(CAlarmOptions::kIdKindEnabled));
    auto* popup = dynamic_cast<wxCheckBox*>(page->FindWindow(CAlarmOptions::kIdPopup));
    ASSERT_TRUE(kindBox && enabled && popup);
    EXPECT_EQ(kindBox->GetCount(), 3u);
    uitest::Click(popup, wxPoint(6, popup->GetSize().y / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return popup->GetValue(); }));
    page->SelectKind(2);  // the moving average starts disabled: its group greyed
    EXPECT_FALSE(enabled->GetValue());
    EXPECT_FALSE(popup->IsEnabled());
    SaveScreenOf(page, "alarm-notify-page");
    page->SelectKind(0);
    EXPECT_TRUE(popup->GetValue());
    page->OnOK();
    EXPECT_EQ(g_config.m_alarmNotify[1].m_popup, 1);
    EXPECT_EQ(g_config.GetProfileString("Alarm Notify", "Price Limit", ""), "Enable=1,Popup=1,Sound=0");
    EXPECT_EQ(g_config.GetProfileString("Alarm Notify", "Price Stop", "absent"), "absent");
}

TEST_F(AlertsBoardPeer, PolledAlarmsReachTheBoardOnceAndCopyToTheBrowseList) {
    g_config.m_qsDtn = 0;
    ASSERT_TRUE(StartQuoteHub(MakeQuoteHubServices()));
    ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
    CAlarmList* list = board->GetList();
    CQuoteFactoryWnd* hub = theApp.m_quoteFactory.get();
    ASSERT_NE(hub, nullptr);
    // The hub posts each alarm, then the first load: every event one row.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !hub->AlarmEvents().empty() && list->GetItemCount() > 0; }, 10000));
    uitest::Pump(20);
    EXPECT_EQ(list->GetItemCount(), static_cast<int>(hub->AlarmEvents().size()));
    bool fixedAlarm = false;
    for (long i = 0; i < list->GetItemCount(); ++i)
        fixedAlarm = fixedAlarm || (list->GetItemText(i, 0) == "IBM" && list->GetItemText(i, 1) == "IBM crossed its above limit");
    EXPECT_TRUE(fixedAlarm);
    EXPECT_GE(frame->GetIStatusBar()->GetAlertState(), 1);
    // Copy To Browse List: the rows' symbols replace the active list.
    standin_->ClearLog();
    list->CopyToBrowseList();
    bool added = false;
    for (const std::string& call : uitest::CallTexts(*standin_))
        added = added || (call.rfind("wp_work_list_add(", 0) == 0 && call.find("IBM") != std::string::npos);
    EXPECT_TRUE(added);
    EXPECT_GT(theApp.m_activeList.m_count, 0);
    // Refresh Alarms clears and asks the server again.
    standin_->ClearLog();
    list->RefreshAlarms();
    bool refreshed = false;
    for (const std::string& call : uitest::CallTexts(*standin_))
        refreshed = refreshed || call == "wp_work_list_view_qs(NULL,'ALARM_REFRESH')";
    EXPECT_TRUE(refreshed);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() > 0; }, 10000));
}

// A quote monitor made after start-up has its node in the Market Watch's
// "Alarms" tree at once, and the server's alarm of a symbol it holds shows
// under it and marks the symbol's limit fired in the monitor.
TEST_F(MonitorAlertsPeer, AMonitorMadeLaterHasItsNodeAndTheServersAlarms) {
    g_config.m_qsDtn = 0;
    ASSERT_TRUE(StartQuoteHub(MakeQuoteHubServices()));
    ASSERT_TRUE(uitest::PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000));
    CMonitorBar* monitors = GetMonitorBar(*frame);
    ASSERT_NE(monitors, nullptr);
    CAlarmSplit* alarms = GetMarketWatch(*frame)->GetAlarmsPane();
    // What the monitor's "New Monitor" runs.
    CPricewallWnd* made = monitors->AddMonitorTab("");
    ASSERT_NE(made, nullptr);
    const int index = monitors->GetMonitorCount() - 1;
    ASSERT_EQ(monitors->GetMonitor(index), made);
    std::vector<std::string> names;
    monitors->GetMonitorNames(names);
    const std::string label = MonitorAlertsModel::MonitorLabel(names[static_cast<std::size_t>(index)]);
    wxTreeCtrl* tree = alarms->GetTree();
    const auto hasNode = [&] {
        wxTreeItemIdValue cookie;
        for (wxTreeItemId i = tree->GetFirstChild(tree->GetRootItem(), cookie); i.IsOk();
             i = tree->GetNextChild(tree->GetRootItem(), cookie))
            if (tree->GetItemText(i).utf8_string() == label) return true;
        return false;
    };
    EXPECT_TRUE(hasNode()) << label;
    // IBM in the new monitor; the server's refresh has an IBM alarm above its limit.
    ASSERT_TRUE(monitors->AddSymbolToMonitor(index, "IBM"));
    ASSERT_TRUE(uitest::PumpUntil([&] { return made->GetQuoteRef("IBM") != nullptr; }, 10000));
    const int monitorId = alarms->Model().MonitorId(made);
    ASSERT_GE(monitorId, 0);
    const auto underMade = [&] {
        for (const auto& a : alarms->Model().Alerts())
            if (a->monitorId == monitorId && a->symbol == "IBM" && a->alarmId == 5) return true;
        return false;
    };
    theApp.m_quoteFactory->PollAlarms(1, 0);
    ASSERT_TRUE(uitest::PumpUntil(underMade, 10000));
    EXPECT_TRUE(made->GetAlarmInfo("IBM")->m_bLimitFired);
    // Refresh Alarms of the "Alarms" tab asks for the monitors' alarms again.
    const std::size_t before = alarms->Model().Alerts().size();
    alarms->GetList()->RefreshAlarms();
    EXPECT_TRUE(uitest::PumpUntil([&] { return alarms->Model().Alerts().size() > before; }, 10000));
}

TEST_F(NewsSourcesPeer, ServerSourcesFillTheTreeAndACodeSetsTheCaption) {
    CNewsCatWnd* news = f.watch->GetNewsPane();
    CCategoryTree* tree = news->GetTree();
    EXPECT_EQ(news->GetPane()->GetCaption(), "Category News Stories");
    tree->Expand(tree->Sources());
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->m_sourcesLoaded; }));
    std::vector<std::string> vendors;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId v = tree->GetFirstChild(tree->Sources(), cookie); v.IsOk();
         v = tree->GetNextChild(tree->Sources(), cookie))
        vendors.push_back(tree->GetItemText(v).utf8_string());
    EXPECT_EQ(vendors, (std::vector<std::string>{"KESTRO Newswire", "Market Wire"}));
    // Market Wire's "Wire Stories": the empty, "<null>" and lost codes dropped.
    const wxTreeItemId wire = tree->GetLastChild(tree->Sources());
    const wxTreeItemId stories = tree->GetFirstChild(wire, cookie);
    ASSERT_TRUE(stories.IsOk());
    EXPECT_EQ(tree->GetChildrenCount(stories, false), 2u);
    const wxTreeItemId top = tree->GetFirstChild(stories, cookie);
    EXPECT_EQ(tree->GetItemText(top), "Top Stories");
    tree->SelectItem(top);
    ASSERT_TRUE(uitest::PumpUntil([&] { return news->GetPane()->GetCaption() == "Top Stories - MW-TOP"; }));
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(760, 420);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 20));
    f.watch->GetTabWnd()->ActivateTab(CMarketWatch::kTabNews);
    tree->ExpandAll();
    tree->ScrollTo(tree->MyFolders());
    ASSERT_TRUE(uitest::PumpUntil([&] { return news->IsShownOnScreen(); }));
    SaveScreenOf(news, "news-category-tree");
}

TEST_F(NewsFeedGui, HeadlinesAndStoriesFromTheFeed) {
    pv::test::FeedSimProcess sim{{"--rate", "20"}};
    ASSERT_TRUE(sim.Start()) << sim.Error();
    g_config.m_qsDtn = 1;
    Open();
    ASSERT_TRUE(uitest::StartHubOn(sim));
    CMarketWatch* watch = f.watch;
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(900, 420);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 20));
    CITabCtrl* strip = watch->GetTabWnd()->GetTabControl();
    ASSERT_TRUE(uitest::ClickStripTab(strip, CMarketWatch::kTabNews, nullptr));
    CNewsCatWnd* news = watch->GetNewsPane();
    ASSERT_TRUE(uitest::PumpUntil([&] { return news->IsShownOnScreen(); }));
    CCategoryTree* tree = news->GetTree();
    // The feed's news configuration: one category, shown as "DTN".
    ASSERT_TRUE(uitest::PumpUntil([] { return !theApp.m_quoteFactory->NewsCategories().empty(); }, 10000));
    tree->Expand(tree->Sources());
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->m_sourcesLoaded; }));
    wxTreeItemIdValue cookie;
    const wxTreeItemId dtn = tree->GetFirstChild(tree->Sources(), cookie);
    ASSERT_EQ(tree->GetItemText(dtn), "Markets");  // two categories: each by its name
    const wxTreeItemId major = tree->GetFirstChild(dtn, cookie);
    const wxTreeItemId minor = tree->GetFirstChild(major, cookie);
    ASSERT_TRUE(minor.IsOk());
    tree->EnsureVisible(minor);
    uitest::Pump();
    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(minor, box, true));
    uitest::Click(tree, box.GetPosition() + wxPoint(4, box.height / 2));
    CNewsView* list = news->GetPane()->GetList();
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 6; }, 10000));
    EXPECT_EQ(news->GetPane()->GetCaption(), "Dow Jones Newswires");
    SaveScreenOf(news, "news-headlines");

    // A double click on the top headline opens its story; Previous steps on.
    wxRect row;
    ASSERT_TRUE(list->GetItemRect(0, row));
    uitest::DoubleClick(list, row.GetPosition() + wxPoint(40, row.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->StoryWindow() != nullptr; }, 10000));
    CNewsFrame* story = list->StoryWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return story->PageText().find("Story 20000") != std::string::npos; }, 10000));
    EXPECT_NE(story->GetTitle().Find(" - "), wxNOT_FOUND);
    story->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(story->GetTools()->GetToolEnabled(CNewsFrame::kIdNext));  // the top row has no next
    EXPECT_TRUE(story->GetTools()->GetToolEnabled(CNewsFrame::kIdPrevious));
    // The whole story window with its toolbar.
    SaveScreenOf(story, "news-story");
    // Print on the toolbar: the print dialog starts from the application's
    // page setup (A4 landscape here), and the story prints on that page.
    {
        uitest::PdfPrintJob job(profile.Folder() + "/story.pdf", wxPAPER_A4, wxLANDSCAPE);
        GtkWidget* print = uitest::ToolButton(story->GetTools()->GetHandle(), "Print");
        ASSERT_NE(print, nullptr);
        uitest::ClickWidget(print);
        const uitest::PdfPage page = job.Printed("20000");
        ASSERT_NE(page.Find("20000"), nullptr) << "dialog seen " << job.DialogSeen();
        EXPECT_NEAR(page.width, 841.9, 1);
        EXPECT_NEAR(page.height, 595.3, 1);
        EXPECT_EQ(page.WordsAtTheEdge(uitest::kPrintableEdge), "");
    }
    story->Step(+1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return story->PageText().find("Story 20001") != std::string::npos; }, 10000));
    EXPECT_EQ(story->m_index, 1);

    // Closed with Escape, the next story window opens where this one was.
    const wxRect place = story->GetRect();
    EXPECT_NE(place.GetPosition(), wxPoint(0, 0));
    ASSERT_TRUE(CloseByEscape(list, story));
    // The row clicked (the list takes the keyboard back), then double-clicked.
    uitest::Click(list, row.GetPosition() + wxPoint(40, row.height / 2));
    uitest::Pump();
    uitest::DoubleClick(list, row.GetPosition() + wxPoint(40, row.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->StoryWindow() != nullptr; }, 10000));
    EXPECT_EQ(list->StoryWindow()->GetRect(), place);
    // The story windows go with the views that opened them.
}

TEST_F(NewsHostileGui, HostileHeadlinesAndStoriesStayText) {
    pv::test::FeedSimProcess sim{{"--rate", "5"}};
    ASSERT_TRUE(sim.Start()) << sim.Error();
    g_config.m_qsDtn = 1;
    Open();
    ASSERT_TRUE(uitest::StartHubOn(sim));
    CNewsView* list = f.watch->GetNewsPane()->GetPane()->GetList();
    list->LoadHeadlines("HOSTILE");
    // The line without its six fields is dropped; the long headline is cut.
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetItemCount() == 4; }, 10000));
    EXPECT_EQ(list->Headlines().At(3)->text.size(), kMaxHeadlineText);
    EXPECT_FALSE(list->Headlines().At(2)->timeValid);
    list->RequestStory(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->StoryWindow() != nullptr; }, 10000));
    CNewsFrame* story = list->StoryWindow();
    ASSERT_TRUE(uitest::PumpUntil([&] { return story->PageText().find("<script>") != std::string::npos; }, 10000));
    EXPECT_NE(story->PageText().find("javascript:alert(1)"), std::string::npos);
    list->RequestStory(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return story->PageText().find("MMMMMMMM") != std::string::npos; }, 15000));
    EXPECT_LE(story->PageText().size(), kMaxStoryText + 64);
    // Loading another symbol: the window no longer steps through the list.
    list->LoadHeadlines("IBM");
    EXPECT_EQ(story->m_current.get(), nullptr);
    story->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_FALSE(story->GetTools()->GetToolEnabled(CNewsFrame::kIdPrevious));
    // Escape closes it.
    ASSERT_TRUE(CloseByEscape(list, story));
}

TEST_F(NewsFoldersGui, AFolderAddedAndRenamedSurvivesARestart) {
    // The user folder inside the scratch profile (not the shared data folder).
    g_config.WriteProfileString("Paths", "User", profile.Folder() + "/user/");
    profile.Reload();
    Open();
    CCategoryTree* tree = f.watch->GetNewsPane()->GetTree();
    ASSERT_FALSE(tree->m_path.empty());
    f.watch->GetTabWnd()->ActivateTab(CMarketWatch::kTabNews);
    frame->Docks().Pane(ids::kBarMarketWatch).FloatingSize(700, 380);
    frame->Docks().FloatBar(ids::kBarMarketWatch, wxPoint(20, 20));
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->IsShownOnScreen(); }));
    wxRect box;
    ASSERT_TRUE(tree->GetBoundingRect(tree->MyFolders(), box, true));
    uitest::Click(tree, box.GetPosition() + wxPoint(4, box.height / 2));
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->GetSelection() == tree->MyFolders(); }));
    // The menu on "My Folders": the folder commands enabled, the root not removable.
    std::vector<uitest::MenuItemState> items;
    ASSERT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(tree, box.GetPosition() + wxPoint(4, box.height / 2), wxMOUSE_BTN_RIGHT); },
        [&](wxMenu& menu) {
            items = uitest::MenuItems(menu, tree);
            return true;
        }));
    std::map<std::string, bool> state;
    for (const auto& i : items) state[i.path] = i.enabled;
    EXPECT_TRUE(state["Add > Sub-Folder"]);
    EXPECT_FALSE(state["Add > Category Item"]);
    EXPECT_TRUE(state["Rename"]);
    EXPECT_FALSE(state["Remove"]);
    // Add > Sub-Folder puts "New Folder" into label editing; typing names it.
    tree->RunCommand(CCategoryTree::kIdAddFolder);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
    wxTextCtrl* edit = tree->GetEditControl();
    uitest::MovePointer(edit, wxPoint(4, edit->GetSize().y / 2));
    edit->SetFocus();
    edit->SelectAll();
    uitest::Pump();
    uitest::TypeText("chips");  // the typing helper types no capitals
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->GetItemText(tree->GetSelection()) == "chips"; }));
    tree->RunCommand(CCategoryTree::kIdAddFolder);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
    uitest::MovePointer(tree->GetEditControl(), wxPoint(4, 4));
    tree->GetEditControl()->SetFocus();
    uitest::Pump();
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tree->GetEditControl() == nullptr; }));
    EXPECT_TRUE(tree->m_modified);
    const auto records = tree->FolderRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].parent, 0);
    SaveScreenOf(tree, "news-folders");
    // A restart: the tree is written when it goes and read when it comes.
    const std::string path = tree->m_path;
    f.Close();
    ASSERT_TRUE(std::filesystem::exists(path));
    Open();
    CCategoryTree* again = f.watch->GetNewsPane()->GetTree();
    EXPECT_EQ(again->FolderRecords(), records);
    EXPECT_TRUE(again->m_loadError.empty());
    f.Close();
    // A damaged file is reported and leaves "My Folders" empty.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string("\xff\xff\xff\x7f", 4);
    Open();
    CCategoryTree* damaged = f.watch->GetNewsPane()->GetTree();
    EXPECT_FALSE(damaged->m_loadError.empty());
    EXPECT_TRUE(damaged->FolderRecords().empty());
}
