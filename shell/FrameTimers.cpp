/*
 * Starts the frame's timers, routes each tick to its work and stops them again. Start sets up the
 * first ones, OnTimer picks the work by timer id, and the stored flags tell StopAll and
 * SessionChanged which timers there are to kill. The start-up analysis can be set off by its timer
 * or by the end of the hub announcement, and m_trendlineDone lets only the first of the two
 * through.
 */
#include "shell/FrameTimers.h"

#include "server/KestroServer.h"

#include <ctime>

CFrameTimers::CFrameTimers(pv::HWND frame, FrameTimerServices services)
    : m_frame(frame), m_services(std::move(services)) {}

CFrameTimers::~CFrameTimers() { StopAll(); }

void CFrameTimers::Start(bool loggedOn) {
    if (m_services.trendlineAtStartup && m_services.trendlineAtStartup())
        m_trendlineTimer = pv::SetTimer(m_frame, kTrendlineTimer, kTrendlinePeriodMs) != 0;
    else
        m_trendlineDone = true;
    if (loggedOn)
        m_backupTimer = pv::SetTimer(m_frame, kBackupTimer, kBackupPeriodMs) != 0;
    m_logTimer = pv::SetTimer(m_frame, kLogTimer, kLogPeriodMs) != 0;
}

void CFrameTimers::StopAll() {
    if (m_trendlineTimer)
        pv::KillTimer(m_frame, kTrendlineTimer);
    if (m_backupTimer)
        pv::KillTimer(m_frame, kBackupTimer);
    if (m_logTimer)
        pv::KillTimer(m_frame, kLogTimer);
    SetRefreshTimer(0);
    m_trendlineTimer = m_backupTimer = m_logTimer = false;
}

void CFrameTimers::SessionChanged(bool loggedOn) {
    // The flag keeps a repeated logged-on notice from setting the timer anew, which would restart
    // its 60 second period.
    if (loggedOn && !m_backupTimer)
        m_backupTimer = pv::SetTimer(m_frame, kBackupTimer, kBackupPeriodMs) != 0;
    else if (!loggedOn && m_backupTimer) {
        pv::KillTimer(m_frame, kBackupTimer);
        m_backupTimer = false;
    }
}

void CFrameTimers::SetRefreshTimer(int seconds) {
    if (m_refreshTimer) {
        pv::KillTimer(m_frame, m_refreshTimer);
        m_refreshTimer = 0;
    }
    if (seconds > 0) {
        // At most a day between refreshes keeps the product within the timer's range.
        const long long ms = static_cast<long long>(seconds < 86400 ? seconds : 86400) * 1000;
        m_refreshTimer = pv::SetTimer(m_frame, kRefreshTimer, static_cast<pv::UINT>(ms));
    }
}

void CFrameTimers::RunTrendlineOnce(bool fromTimer) {
    // Set before the work, so a tick or a hub announcement handled while the analysis runs cannot
    // start it a second time.
    m_trendlineDone = true;
    // The option is asked again here, so turning it off after Start still prevents the run.
    if (m_services.trendlineAtStartup && m_services.trendlineAtStartup()) {
        ++m_trendlineRuns;
        if (fromTimer && m_services.runStartupTrendlineAnalysis)
            m_services.runStartupTrendlineAnalysis();
        else if (m_services.runTrendlineAnalysis)
            m_services.runTrendlineAnalysis();
    }
}

void CFrameTimers::EndHubAnnouncement() {
    if (!m_trendlineDone)
        RunTrendlineOnce(false);
    m_hubState = 2;
}

void CFrameTimers::OnTimer(pv::UINT_PTR id) {
    if (id == kTrendlineTimer) {
        // A tick that falls into the announcement only stops the timer; EndHubAnnouncement then
        // runs the analysis itself.
        if (!m_trendlineDone && m_hubState != 1)
            RunTrendlineOnce(true);
        pv::KillTimer(m_frame, kTrendlineTimer);
        m_trendlineTimer = false;
    } else if (m_refreshTimer && id == m_refreshTimer) {
        if (m_services.ddeChartQuotes && m_services.ddeChartQuotes() && m_services.updateChartWindows)
            m_services.updateChartWindows(6);
    } else if (id == kBackupTimer) {
        CheckBackupReturn();
    } else if (id == kLogTimer) {
        if (!m_closing)
            MoveServerLog();
    }
}

bool CFrameTimers::BackupRetryDue(std::time_t lastAttempt, std::time_t now) {
    // Whole minutes count: 299 seconds give 4 and wait, 300 give 5 and are due. A clock set back
    // gives a negative difference and waits too.
    const long long seconds = static_cast<long long>(now) - static_cast<long long>(lastAttempt);
    return seconds / 60 >= kBackupRetryMinutes;
}

void CFrameTimers::CheckBackupReturn() {
    CKestroServer* s = m_services.server;
    if (!s || !s->m_onBackup || !s->m_failoverAllowed || !s->m_prevConnected)
        return;
    const std::time_t now = m_services.clock ? m_services.clock() : std::time(nullptr);
    if (!BackupRetryDue(s->m_backupSince, now))
        return;
    s->ReturnToPrimary();
    // Counts as the last try whatever came of it, so the next one is again five minutes away.
    s->m_backupSince = now;
}

void CFrameTimers::MoveServerLog() {
    IServerLogList* list = m_services.serverLogList ? m_services.serverLogList() : nullptr;
    // Lines that come while the profile is hidden wait in the log.
    if (!list || !list->IsShown() || !m_services.takeLogLines)
        return;
    std::vector<std::string> lines;
    m_services.takeLogLines(&lines);
    AppendLogLines(*list, lines);
}

void CFrameTimers::AppendLogLines(IServerLogList& list, const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    for (const std::string& line : lines) {
        list.AddString(line);
        // With 1000 lines held, a new one makes 1001 and the oldest is dropped.
        if (list.GetCount() > kMaxLogLines)
            list.DeleteString(0);
    }
    list.SetTopIndex(list.GetCount() - 1);
}
