#pragma once
// The main frame's four timers without any window toolkit. They are
// message-layer timers of the frame's handle (pv::SetTimer); the frame hands
// each WM_TIMER to OnTimer.
//
//   id  period                     work
//   2   1000 ms, once              the start-up trendline analysis (when start-up
//                                  option 1 is on and the quote hub's announcement
//                                  has not run it already)
//   3   the DDE interval x 1000 ms every chart takes its DDE quote (change code 6)
//                                  while the application's DDE chart quotes are on
//   10  60000 ms                   on the backup host, tries the primary host again
//                                  once five whole minutes have passed since the
//                                  last try
//   11  500 ms                     moves the server message log's new lines into
//                                  the stock profile's "Srv Msgs" list (at most
//                                  1000 kept)
//
// What the timers act on comes in through FrameTimerServices; parts whose
// windows are not built yet are left null and their work is skipped.
#include "platform/base/Messages.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

class CKestroServer;

// The stock profile's "Srv Msgs" list box.
class IServerLogList {
public:
    virtual ~IServerLogList() = default;
    // The profile window is visible with its "Srv Msgs" tab.
    virtual bool IsShown() const = 0;
    virtual int GetCount() const = 0;
    virtual void AddString(const std::string& line) = 0;
    virtual void DeleteString(int index) = 0;
    virtual void SetTopIndex(int index) = 0;
};

struct FrameTimerServices {
    // Start-up option 1 "Run Trendline Analysis At Startup".
    std::function<bool()> trendlineAtStartup;
    // The application's trendline analysis: the command's form when the quote
    // hub announced itself first, the start-up form from timer 2 (null: the
    // command's form there too).
    std::function<void()> runTrendlineAnalysis;
    std::function<void()> runStartupTrendlineAnalysis;
    // The application's DDE chart-quote flag.
    std::function<bool()> ddeChartQuotes;
    // CMainFrame::UpdateChartWindows (the chart windows' operation).
    std::function<void(int code)> updateChartWindows;
    // The session whose backup state timer 10 watches (null: none).
    CKestroServer* server = nullptr;
    // The clock of timer 10 (null: the real one).
    std::function<std::time_t()> clock;
    // The server message log's new lines (CIQMsgList::TakeMessages).
    std::function<void(std::vector<std::string>* lines)> takeLogLines;
    // The stock profile's "Srv Msgs" list; null while there is no profile.
    std::function<IServerLogList*()> serverLogList;
};

class CFrameTimers {
public:
    static constexpr pv::UINT_PTR kTrendlineTimer = 2;
    static constexpr pv::UINT_PTR kRefreshTimer = 3;
    static constexpr pv::UINT_PTR kBackupTimer = 10;
    static constexpr pv::UINT_PTR kLogTimer = 11;
    static constexpr int kTrendlinePeriodMs = 1000;
    static constexpr int kBackupPeriodMs = 60000;
    static constexpr int kLogPeriodMs = 500;
    static constexpr int kBackupRetryMinutes = 5;
    static constexpr int kMaxLogLines = 1000;

    CFrameTimers(pv::HWND frame, FrameTimerServices services);
    ~CFrameTimers();
    CFrameTimers(const CFrameTimers&) = delete;
    CFrameTimers& operator=(const CFrameTimers&) = delete;

    // At the frame's creation: timer 2 when start-up option 1 is on (else the
    // analysis counts as done), timer 10 when the session is logged on,
    // timer 11 always.
    void Start(bool loggedOn);
    // Stops timer 3 when it runs; seconds > 0 start it again.
    void SetRefreshTimer(int seconds);
    // A WM_TIMER of the frame.
    void OnTimer(pv::UINT_PTR id);
    // The quote hub's announcement: state 1 while it is handled; at its end
    // the analysis runs when it has not yet, and the state becomes 2.
    void BeginHubAnnouncement() { m_hubState = 1; }
    void EndHubAnnouncement();
    // The frame is closing: the log timer's work stops.
    void SetClosing() { m_closing = true; }
    // Stops every timer (the frame is going).
    void StopAll();
    // The session logged off (false): timer 10 stops; logged on again
    // (true): it runs again.
    void SessionChanged(bool loggedOn);

    // Moves `lines` into the list: each appended, the oldest deleted while
    // more than kMaxLogLines are held, then the last line scrolled to the top.
    static void AppendLogLines(IServerLogList& list, const std::vector<std::string>& lines);
    // Whether timer 10 tries the primary host at `now`.
    static bool BackupRetryDue(std::time_t lastAttempt, std::time_t now);

    bool m_trendlineDone = false;
    int m_hubState = 0;
    pv::UINT_PTR m_refreshTimer = 0;
    bool m_closing = false;
    int m_trendlineRuns = 0;

private:
    void RunTrendlineOnce(bool fromTimer);
    void CheckBackupReturn();
    void MoveServerLog();

    pv::HWND m_frame;
    FrameTimerServices m_services;
    bool m_trendlineTimer = false;
    bool m_backupTimer = false;
    bool m_logTimer = false;
};
