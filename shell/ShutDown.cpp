#include "shell/ShutDown.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/ProfileBatch.h"

namespace {

void Run(const std::function<void()>& step) {
    if (step) step();
}

} // namespace

FrameCloseResult RunFrameClose(const FRAME_CLOSE_STEPS& s) {
    Run(s.saveTickerSources);
    if (s.isAutoBrowsing && s.isAutoBrowsing()) {
        Run(s.stopAutoBrowsing);
        return FrameCloseResult::StoppedAutoBrowse;
    }
    if (s.saveMonitors && !s.saveMonitors()) return FrameCloseResult::MonitorsCancelled;
    Run(s.saveTickers);
    if (s.saveModifiedListAndMacro && !s.saveModifiedListAndMacro()) return FrameCloseResult::SaveCancelled;
    Run(s.releaseServerLists);
    Run(s.leaveFullScreen);
    Run(s.hideFloatingBars);
    Run(s.saveBarLayout);
    Run(s.saveSettings);
    Run(s.setClosing);
    Run(s.stopQuoteHub);
    Run(s.clearListHistory);
    if (s.closeFrame && !s.closeFrame()) return FrameCloseResult::ChildKeptOpen;
    return FrameCloseResult::Closed;
}

void SaveFrameSettingsAtClose(CKestroConfig& config, const FRAME_PLACEMENT& placement,
                              const NEWS_PLACEMENT& newsStory) {
    // Everything the close keeps goes to the settings file in one save.
    ProfileBatch batch(theApp.m_profile);
    config.SetMainWindowPlacement(placement.left, placement.top, placement.width, placement.height,
                                  placement.maximized);
    config.SaveMruSymbols();
    // The eight default templates hold the panes' shares a chart window's
    // bars were dragged to, and the panes' views and time frames, for the
    // next chart of each frame type.
    config.SaveDefaultChartTemplates();
    config.SaveChartTemplates();
    config.WriteProfileInt("Chart Templates", "Current Layout", config.m_currentLayout);
    config.WriteProfileString("Chart Templates", "Current Layout Name", config.m_currentLayoutName);
    if (!newsStory.isDefault) {
        config.WriteProfileInt("News Story", "x", newsStory.x);
        config.WriteProfileInt("News Story", "y", newsStory.y);
        config.WriteProfileInt("News Story", "cx", newsStory.cx);
        config.WriteProfileInt("News Story", "cy", newsStory.cy);
    }
}

void RunAppExit(const APP_EXIT_STEPS& s) {
    Run(s.logoff);
    Run(s.deleteListHistory);
    Run(s.deleteLocalData);
    Run(s.freeGlyphLibrary);
    Run(s.disconnectDde);
    Run(s.deleteFeedbackWindow);
}
