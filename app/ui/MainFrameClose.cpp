// Closing the main frame: the steps of shell/ShutDown.h with this frame's
// windows. The monitor bar saves its monitors (step 3) and writes its tabs'
// ticker sources; auto-browsing is not built, so that step is left empty,
// and the server report descriptor is not built either. The market watch
// writes its stock ticker's rows. When the hub stops, every window that
// holds one of its records lets go of it before the hub goes.
#include "app/ui/MainFrame.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "shell/ShutDown.h"
#include "shell/FrameTimers.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/IStatusBar.h"
#include "app/ui/InterDayBar.h"
#include "app/ui/MainFrameIntraday.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "app/ui/StockProfile.h"
#include "chartwnd/ChartFrameWnd.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/PrintJob.h"
#include "quotes/QuoteRecords.h"
#include "res/CommandIds.h"

#include <wx/weakref.h>

namespace {

// Every window that subscribes at the hub ends its subscriptions and forgets
// the hub's records: the hub frees them when it goes, and a window may still
// paint (leaving full screen, a bar hidden, the children closing) or find a
// change that was queued before the hub stopped. A window that subscribes
// at the hub has its place here.
void ReleaseQuoteHubClients(CMainFrame& frame) {
    // the stock ticker, the indices board, the tape
    if (CMarketWatch* watch = GetMarketWatch(frame)) watch->HubStopping();
    // the quote and position monitors, docked or detached
    if (CMonitorBar* monitors = GetMonitorBar(frame)) monitors->HubStopping();
    // the quote line, time and sales
    if (CStockProfile* profile = GetStockProfile(frame)) profile->HubStopping();
    // the minute and tick charts
    if (CInterDayBar* intraday = GetInterDayBar(frame)) intraday->HubStopping();
    // the index panes and the current symbol
    if (CIStatusBar* status = frame.GetIStatusBar()) status->HubStopping();
    for (pv::ui::MdiChildFrame* child : frame.GetMdiClient()->ZOrder())
        if (auto* chart = dynamic_cast<CChartFrame*>(child)) chart->Core().Unsubscribe();
    // the relative-strength symbol the frame keeps watched
    pv::SendMessage(g_hQuoteFactory, WM_QF_UNREGISTER, reinterpret_cast<pv::WPARAM>(frame.GetSafeHwnd()), 0);
}

} // namespace

FRAME_CLOSE_STEPS CMainFrame::CloseSteps(bool canVeto) {
    FRAME_CLOSE_STEPS s;
    s.saveTickerSources = [this] {
        if (CMonitorBar* monitors = GetMonitorBar(*this))
            monitors->SaveTickerSources();
    };
    s.saveMonitors = [this, canVeto] {
        CMonitorBar* monitors = GetMonitorBar(*this);
        return !monitors || monitors->SaveMonitors(canVeto);
    };
    s.saveTickers = [this] {
        if (CMarketWatch* watch = GetMarketWatch(*this))
            watch->SaveTickers();
    };
    s.saveModifiedListAndMacro = [canVeto] { return theApp.SaveModifiedListAndMacro() || !canVeto; };
    s.releaseServerLists = [] {
        theApp.m_activeList.ReleaseInstance();
        theApp.m_workList.ReleaseInstance();
    };
    s.leaveFullScreen = [this] {
        if (IsFullScreen())
            ShowFullScreen(false);
    };
    s.hideFloatingBars = [this] {
        // Saved as hidden, so they are hidden at the next start.
        for (int id : {ids::kBarAlerts, ids::kBarChartQuote, ids::kBarChartArea})
            m_docks->Pane(id).Hide();
        m_docks->Update();
    };
    s.saveBarLayout = [this] { SaveBarState(); };
    s.saveSettings = [this] { SaveFrameSettingsAtClose(g_config, m_placement, theApp.m_newsStoryPlacement); };
    s.setClosing = [this] {
        m_closing = true;
        if (m_timers)
            m_timers->SetClosing();
    };
    s.stopQuoteHub = [this] { StopQuoteHub([this] { ReleaseQuoteHubClients(*this); }); };
    s.clearListHistory = [] { theApp.ClearListHistory(); };
    s.closeFrame = [this, canVeto] {
        // A print preview left open (a print from it gives the other windows
        // back while it stays) goes by its own close, which ends what it
        // holds, not with the frame.
        pv::ui::ClosePrintPreviews();
        return m_mdi->CloseAll() || !canVeto;
    };
    return s;
}

void CMainFrame::OnCloseFrame(wxCloseEvent& event) {
    // A close asked for while a nested loop runs on the frame's behalf (a
    // progress box's pump, deep in one of the frame's own handlers) is made
    // once that loop has ended: closing here would free the windows whose
    // code is still running under the loop.
    if (pv::ui::BusyGuard::IsBusy(this)) {
        const bool force = !event.CanVeto();
        pv::ui::BusyGuard::DestroyWhenIdle(this, [this, force] { CallAfter([this, force] { Close(force); }); });
        if (event.CanVeto()) event.Veto();
        return;
    }
    // A close asked for while a menu shows (the session's end, a command of
    // a key): the menu ends first, and the close
    // is made once a pop-up's own loop has returned. That loop runs inside
    // the handler of the window the pop-up belongs to, which the close would
    // free; and a pop-up left open would keep the program from ending.
    if (pv::ui::EndShownMenus()) {
        const bool force = !event.CanVeto();
        wxWeakRef<CMainFrame> self(this);
        pv::ui::RunAtLaterTurn([self, force] {
            if (self) self->Close(force);
        });
        if (event.CanVeto()) event.Veto();
        return;
    }
    const FrameCloseResult result = RunFrameClose(CloseSteps(event.CanVeto()));
    if (result != FrameCloseResult::Closed) {
        // The user kept the frame open (or a child window did).
        m_closing = false;
        event.Veto();
        return;
    }
    theApp.m_frame = APP_FRAME_SERVICES();
    Destroy();
}
