// Closing the main frame: the steps of app/ShutDown.h with this frame's
// windows. The monitor bar saves its monitors (step 3) and lets go of the
// hub's records before the hub stops and writes its tabs' ticker sources;
// auto-browsing is not built, so that step is left empty, and the server
// report descriptor is not built either. The market watch writes its stock
// ticker's rows.
#include "app/ui/MainFrame.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "app/QuoteHubStart.h"
#include "app/ShutDown.h"
#include "app/FrameTimers.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MarketWatch.h"
#include "app/ui/MonitorBar.h"
#include "res/CommandIds.h"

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
    s.stopQuoteHub = [this] {
        // The tickers read the hub's records until it goes: they let go first.
        if (CMarketWatch* watch = GetMarketWatch(*this))
            watch->HubStopping();
        if (CMonitorBar* monitors = GetMonitorBar(*this))
            monitors->HubStopping();
        StopQuoteHub();
    };
    s.clearListHistory = [] { theApp.ClearListHistory(); };
    s.closeFrame = [this, canVeto] { return m_mdi->CloseAll() || !canVeto; };
    return s;
}

void CMainFrame::OnCloseFrame(wxCloseEvent& event) {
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
