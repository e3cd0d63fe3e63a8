#include "app/ui/MainFrameAlerts.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/AlarmOptions.h"
#include "app/ui/AlarmSplit.h"
#include "app/ui/AlertsBoard.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/OptionsSheet.h"
#include "libs/pricewall/PricewallWnd.h"
#include "quotes/QuoteHub.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"

#include <wx/aui/framemanager.h>
#include <wx/settings.h>
#include <wx/weakref.h>

namespace {

// The Options sheet's "Alarm Notify" page is the alarm windows' panel over
// the hub's alarm kinds; the sheet's three switches go in and come back.
void HookAlarmNotifyPage() {
    static ALARM_PAGE* shownValues = nullptr;
    g_alarmNotifyPage.make = [](wxWindow* book, ALARM_PAGE* values) -> wxWindow* {
        const CResultSet* kinds = theApp.m_quoteFactory ? theApp.m_quoteFactory->AlarmKinds() : nullptr;
        auto* page = new CAlarmOptions(book, kinds);
        page->m_alarmsEnabled = values->enableAlarms;
        page->m_soundsEnabled = values->enableSounds;
        page->m_monitoredOnly = values->monitoredOnly;
        page->ShowSwitches();
        shownValues = values;
        return page;
    };
    g_alarmNotifyPage.store = [](wxWindow* window) {
        auto* page = dynamic_cast<CAlarmOptions*>(window);
        if (!page) return;
        page->OnOK();
        if (!shownValues) return;
        shownValues->enableAlarms = page->m_alarmsEnabled;
        shownValues->enableSounds = page->m_soundsEnabled;
        shownValues->monitoredOnly = page->m_monitoredOnly;
    };
}

} // namespace

void MakeAlertsBoard(CMainFrame& frame) {
    HookAlarmNotifyPage();
    wxWindow* host = frame.GetBar(ids::kBarAlerts);
    if (!host || GetAlertsBoard(frame)) return;
    auto* board = new CMsgBoard(host);
    frame.Docks().SetBarContents(ids::kBarAlerts, board);
    // The bar first floats as wide as the board's columns, beside its
    // scroll bar (a saved layout gives it the user's size after this).
    wxAuiPaneInfo& pane = frame.Docks().Pane(ids::kBarAlerts);
    if (pane.IsOk()) {
        CAlarmList* list = board->GetList();
        int columns = 0;
        for (int c = 0; c < list->GetColumnCount(); ++c)
            columns += list->GetColumnWidth(c);
        const wxSize size(columns + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + 8,
                          pane.floating_size.IsFullySpecified() ? pane.floating_size.y : 320);
        pane.FloatingSize(size).BestSize(size);
    }
    board->setIndicator = [&frame](int state) { frame.SetAlertIndicator(state); };
    board->showBoard = [&frame] {
        if (frame.IsIconized()) frame.Iconize(false);
        frame.ShowAlertsBar();
    };
    board->notifyEntry = [](int alarmId, ALARM_NOTIFY& scratch) -> const ALARM_NOTIFY* {
        if (alarmId < 0 || alarmId >= g_config.m_alarmNotifyCount) return nullptr;
        const ALARM_NOTIFY_ENTRY& e = g_config.m_alarmNotify[static_cast<std::size_t>(alarmId)];
        scratch = ALARM_NOTIFY{e.m_enable, e.m_popup, e.m_soundMode, e.m_soundFile, 0};
        return &scratch;
    };
    // Hiding the bar puts the alert pane out; the first showing sorts.
    // (The docking host hides and shows a bar's window while it moves it
    // between docked and floating: only a bar that stays hidden counts.)
    host->Bind(wxEVT_SHOW, [&frame, host](wxShowEvent& e) {
        e.Skip();
        if (e.IsShown()) {
            AlertsBarShown(frame);
            return;
        }
        wxWeakRef<wxWindow> alive(host);
        host->CallAfter([&frame, alive] {
            if (alive && !frame.Docks().IsBarVisible(ids::kBarAlerts)) frame.SetAlertIndicator(0);
        });
    });
    // View / Alerts Window and the bar's close box: a hidden bar puts the
    // alert pane out.
    frame.Commands().On(
        ids::kViewAlerts,
        [&frame](int) {
            frame.Docks().ToggleBar(ids::kBarAlerts);
            if (frame.Docks().IsBarVisible(ids::kBarAlerts))
                AlertsBarShown(frame);
            else
                frame.SetAlertIndicator(0);
        },
        [&frame](pv::ui::CommandState& s) { s.SetCheck(frame.Docks().IsBarVisible(ids::kBarAlerts)); });
    frame.Bind(wxEVT_AUI_PANE_CLOSE, [&frame, host](wxAuiManagerEvent& e) {
        e.Skip();
        if (e.GetPane() && e.GetPane()->window == host) frame.SetAlertIndicator(0);
    });
    // The quote monitors, each registered with the monitor alerts window as
    // the bar makes it and renamed with its tab; their user limits and stops.
    if (CMonitorBar* monitors = GetMonitorBar(frame)) {
        RegisterQuoteMonitors(frame);
        monitors->onMonitorsChanged = [&frame] { RegisterQuoteMonitors(frame); };
        monitors->onUserAlarm = [&frame](CPricewallWnd* m, const std::string& text, int direction,
                                         const RTQUOTE& quote) {
            const std::string symbol(quote.symbol, strnlen(quote.symbol, sizeof quote.symbol));
            if (CMsgBoard* b = GetAlertsBoard(frame)) b->AddMonitorAlarm(symbol, text, direction, &quote);
            CMarketWatch* w = GetMarketWatch(frame);
            if (!w || !m) return;
            RegisterQuoteMonitors(frame);
            w->GetAlarmsPane()->AddAlarm(direction == 1 ? kUserLimitAlarm : kUserStopAlarm, m, &quote, direction, text);
        };
    }
}

void RegisterQuoteMonitors(CMainFrame& frame) {
    CMonitorBar* monitors = GetMonitorBar(frame);
    CMarketWatch* watch = GetMarketWatch(frame);
    if (!monitors || !watch) return;
    std::vector<std::string> names;
    monitors->GetMonitorNames(names);
    for (int i = 0; i < monitors->GetMonitorCount(); ++i)
        watch->UpdateMonitorName(monitors->GetMonitor(i), i < static_cast<int>(names.size())
                                                              ? names[static_cast<std::size_t>(i)]
                                                              : std::string());
}

void MonitorServerAlarm(CMainFrame& frame, const MONITOR_ALARM& alarm) {
    CMonitorBar* monitors = GetMonitorBar(frame);
    CMarketWatch* watch = GetMarketWatch(frame);
    if (!monitors || !watch) return;
    RegisterQuoteMonitors(frame);
    for (int i = 0; i < monitors->GetMonitorCount(); ++i) {
        CPricewallWnd* m = monitors->GetMonitor(i);
        if (!m || !m->GetQuoteRef(alarm.symbol.c_str())) continue;
        watch->GetAlarmsPane()->AddAlarm(alarm.alarmId, m, alarm.quote, alarm.direction, alarm.text,
                                         alarm.time);
        // The monitor's alarm record of the symbol shows the fired limit or stop.
        CAlarmInfo* record = m->GetAlarmInfo(alarm.symbol.c_str());
        if (alarm.direction == 1) record->m_bLimitFired = true;
        if (alarm.direction == 2) record->m_bStopFired = true;
    }
}

CMsgBoard* GetAlertsBoard(const CMainFrame& frame) {
    wxWindow* host = frame.GetBar(ids::kBarAlerts);
    if (!host) return nullptr;
    for (wxWindow* child : host->GetChildren())
        if (auto* board = dynamic_cast<CMsgBoard*>(child)) return board;
    return nullptr;
}

void AlertsHubReady(CMainFrame& frame) {
    CMsgBoard* board = GetAlertsBoard(frame);
    if (!theApp.m_quoteFactory) return;
    if (board) theApp.m_quoteFactory->m_alertsBoard = board->GetSafeHwnd();
    // The server's alarms of the symbols the quote monitors hold.
    if (GetMonitorBar(frame) && GetMarketWatch(frame))
        theApp.m_quoteFactory->m_monitorAlarms = [&frame](const MONITOR_ALARM& alarm) {
            MonitorServerAlarm(frame, alarm);
        };
}

void AlertsBarShown(CMainFrame& frame) {
    CMsgBoard* board = GetAlertsBoard(frame);
    if (!board || board->m_sortedOnce) return;
    board->m_sortedOnce = true;
    board->SortAlarms();
}
