/*
 * Sets up a level II window on a quote hub and keeps its book moving. The hub's book is filled
 * first, from the fixture or the feed's opening records; then the window is created, given the hub
 * and the notify window, and last told its symbol. After that one timer steps the book and another
 * reads the feed into the hub, which passes the records on.
 */
#include "tools/depthhost/DepthHostFrame.h"

#include <algorithm>

CDepthHostFrame::CDepthHostFrame(const DepthHostOptions& options)
    : wxFrame(nullptr, wxID_ANY, "Level II - " + wxString::FromUTF8(options.symbol.c_str()), wxDefaultPosition,
              wxDefaultSize),
      m_options(options) {
    // With a feed port the fixture gets no makers, so made-up ones never mix with the feed's; the
    // exchange quotes are filled either way.
    m_hub.FillFixture(options.symbol, options.feedPort > 0 ? 0 : options.makers, options.mid, options.fractions);
    if (options.feedPort > 0 && m_feed.Connect(options.feedPort) && m_feed.Watch(options.symbol)) {
        // the book the feed sends on the watch, up to its last line
        bool complete = false;
        // Thirty waits of up to 100 ms: a silent feed holds the constructor for about three
        // seconds.
        for (int tries = 0; tries < 30 && !complete; ++tries) {
            if (m_feed.Poll(100, [&](const OLD_MKT_MAKER& record, bool end) {
                    m_hub.ApplyFeedRecord(nullptr, record);
                    ++m_feedRecords;
                    complete = complete || end;
                }) < 0)
                break;
        }
    }
    m_notify.Attach(this);
    m_notify.On(WM_CHAR, [this](pv::WPARAM code, pv::LPARAM) -> pv::LRESULT {
        m_chars.push_back(static_cast<int>(code));
        return 0;
    });
    m_window = new CMarketWnd;
    m_window->Create(this, wxID_ANY);
    SetClientSize(options.width, options.height);
    m_window->InitRealTime(m_hub.GetSafeHwnd());
    m_window->SetNotifyWindow(m_notify.GetSafeHwnd());
    if (!options.watch.empty()) {
        std::list<std::string> watch = options.watch;
        m_window->SetMarketList(watch);
    }
    m_window->UseFractions(options.fractions ? 1 : 0);
    m_window->SetSymbol(options.symbol.c_str(), options.kind);
    m_timer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Step(); });
    // The interval is at least 10 ms: a rate of 30 gives 33 ms, a rate of 200 gives 10, not 5.
    if (options.rate > 0) m_timer.Start(std::max(10, 1000 / options.rate));
    // The feed is read 20 ms after the last read ended (a one-shot timer
    // started again): however long the rows' work takes, the loop always
    // finds a moment with nothing due.
    m_feedTimer.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        // Poll gives -1 once the feed is closed, and the timer is then not started again.
        if (m_feed.Poll(0, [this](const OLD_MKT_MAKER& record, bool) {
                m_hub.ApplyFeedRecord(m_window->GetMessageHwnd(), record);
                ++m_feedRecords;
            }) >= 0)
            m_feedTimer.StartOnce(20);
    });
    if (m_feed.IsConnected()) m_feedTimer.StartOnce(20);
}

CDepthHostFrame::~CDepthHostFrame() {
    m_timer.Stop();
    m_feedTimer.Stop();
    m_notify.Attach(nullptr);
}

void CDepthHostFrame::Step(int n) {
    for (int i = 0; i < n; ++i) {
        if (m_window->GetType() == 2)
            m_hub.StepExchange(m_window->GetMessageHwnd(), m_options.symbol);
        else
            m_hub.Step(m_window->GetMessageHwnd(), m_options.symbol);
    }
}
