#pragma once
// Closing the main frame and leaving the program, without the windows: the
// order of the steps, where the user can still keep the frame open, and
// what the settings keep of the closing session. The main frame fills the
// steps with its windows (app/ui/MainFrameClose.cpp); a step whose window
// does not exist yet is left empty and skipped.
#include "shell/FramePlacement.h"

#include <functional>
#include <string>

class CKestroConfig;
struct NEWS_PLACEMENT;

// The steps of the main frame's close, in their order.
struct FRAME_CLOSE_STEPS {
    // 1. The monitor bar writes each tab's ticker source.
    std::function<void()> saveTickerSources;
    // 2. Charts are being browsed automatically: the close only stops that.
    std::function<bool()> isAutoBrowsing;
    std::function<void()> stopAutoBrowsing;
    // 3. The monitor bar saves its monitors ("Save Monitors?"); false when
    //    the user cancelled.
    std::function<bool()> saveMonitors;
    // 4. The market watch writes its ticker symbols.
    std::function<void()> saveTickers;
    // 5. The save questions for a changed stock list and chart macro; false
    //    when the user cancelled.
    std::function<bool()> saveModifiedListAndMacro;
    // 6. The active and work lists give their server instances back; the
    //    server report descriptor is emptied.
    std::function<void()> releaseServerLists;
    // 7. Full screen is left.
    std::function<void()> leaveFullScreen;
    // 8. The alerts, "Chart Quote" and "Chart Area" bars are hidden.
    std::function<void()> hideFloatingBars;
    // 9. The docking-bar and toolbar layout ("KESTROBarState").
    std::function<void()> saveBarLayout;
    // 10 to 13. Window placement, recent symbols, chart templates, the
    //    current layout and the news story window's place.
    std::function<void()> saveSettings;
    // 14. The closing flag.
    std::function<void()> setClosing;
    // 15. WM_QF_SHUTDOWN to the quote hub.
    std::function<void()> stopQuoteHub;
    // 16. The list history is emptied.
    std::function<void()> clearListHistory;
    // 17. The frame closes its child windows and is destroyed; false when a
    //     child window kept it open.
    std::function<bool()> closeFrame;
};

enum class FrameCloseResult {
    Closed,            // the frame is gone
    StoppedAutoBrowse, // step 2: only the auto-browsing stopped
    MonitorsCancelled, // step 3
    SaveCancelled,     // step 5
    ChildKeptOpen,     // step 17: a child window refused to close
};

// Runs the steps in order; returns where the close ended.
FrameCloseResult RunFrameClose(const FRAME_CLOSE_STEPS& steps);

// Steps 10 to 13: the window placement, the recent symbols and the eight
// chart templates, "Current Layout" and "Current Layout Name", and the news
// story window's place when it does not use the default one. Every write
// goes through the profile store, whose files are saved atomically.
void SaveFrameSettingsAtClose(CKestroConfig& config, const FRAME_PLACEMENT& placement,
                              const NEWS_PLACEMENT& newsStory);

// The application's exit, in its order: log off, delete the list history,
// delete the local data object, free the glyph library, disconnect DDE,
// delete the feedback window. An empty step is skipped.
struct APP_EXIT_STEPS {
    std::function<void()> logoff;
    std::function<void()> deleteListHistory;
    std::function<void()> deleteLocalData;
    std::function<void()> freeGlyphLibrary;
    std::function<void()> disconnectDde;
    std::function<void()> deleteFeedbackWindow;
};
void RunAppExit(const APP_EXIT_STEPS& steps);
