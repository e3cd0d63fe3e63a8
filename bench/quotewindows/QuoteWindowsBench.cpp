// The quote windows on the toolkit's real event loop, fed through the real
// quote hub (CQuoteFactoryWnd) by level-1 lines as the feed connection hands
// them over (HandleLevel1Line), at 5,000 lines a second, with the hub's
// one-second pass (the pending flush) run by a timer as the hub's own does.
//
//   quotewindows_bench monitor   one quote monitor of 500 symbols at 1920 x 1080
//   quotewindows_bench windows   50 monitors of 100 symbols in a tab window
//                                (one shows) and the indices board
//
// Reports per pass (flush, the WM_QUOTE_CHANGE and basket-end messages, the
// paints that follow): the time from the flush to the end of the first paint
// after the last delivered message (median, 99th percentile), the paint time
// of the windows, and the user-interface thread's CPU share over the run
// (line parsing included). PV_LOOP_SECONDS sets the length (20 by default).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1200x24" ...
#include "app/ui/ITabWnd.h"
#include "app/ui/IndicesWnd.h"
#include "libs/pricewall/PricewallWnd.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/ToolkitChecks.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLinesPerSecond = 5000;
constexpr unsigned kSentinel = 0x7F01;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(p) / 100)];
}

// Times every paint of the watched windows (the handler runs inside).
class PaintClock : public wxEventFilter {
public:
    std::vector<wxWindow*> windows;
    std::vector<double> paints;
    Clock::time_point lastPaintEnd;
    // Told after each paint with the time it started.
    std::function<void(Clock::time_point start)> painted;
    bool inside = false;
    int FilterEvent(wxEvent& event) override {
        if (inside || event.GetEventType() != wxEVT_PAINT) return Event_Skip;
        auto* w = dynamic_cast<wxWindow*>(event.GetEventObject());
        if (!w || std::find(windows.begin(), windows.end(), w) == windows.end()) return Event_Skip;
        inside = true;
        const auto t0 = Clock::now();
        w->GetEventHandler()->ProcessEvent(event);
        lastPaintEnd = Clock::now();
        paints.push_back(Ms(lastPaintEnd - t0));
        inside = false;
        if (painted) painted(t0);
        return Event_Processed;
    }
};

class QuoteWindowsBench : public wxApp {
public:
    bool OnInit() override {
        // As the program does at start: the toolkit's checks are printed
        // (never a modal assertion box, which would stop the run), and the
        // windows' classic ids (the tab window's 59648) pass them.
        pv::ui::LogToolkitChecks();
        if (argc > 1) m_mode = std::string(argv[1].utf8_string());
        const char* env = std::getenv("PV_LOOP_SECONDS");
        m_seconds = env ? std::max(2, std::atoi(env)) : 20;
        m_loop = std::make_unique<pv::ui::WxEventLoop>();
        m_loop->MakeCurrent();
        m_hub = std::make_unique<CQuoteFactoryWnd>(QuoteHubServices{}, m_loop.get());
        m_hub->m_serverPolling = 0;
        m_hub->m_feedMode = 1;
        const pv::HWND hub = m_hub->GetSafeHwnd();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "quote windows");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        const bool windows = m_mode == "windows";
        const int monitors = windows ? 50 : 1, perMonitor = windows ? 100 : 500;
        wxWindow* monitorParent = frame;
        CITabWnd* tabs = nullptr;
        if (windows) {
            tabs = new CITabWnd(frame, 59648, 0x12);
            monitorParent = tabs;
            sizer->Add(tabs, 3, wxEXPAND);
        }
        for (int k = 0; k < monitors; ++k) {
            auto* m = new CPricewallWnd;
            m->m_bAlarmsPage = false;
            m->Create(monitorParent, 3100 + k, "Monitor " + std::to_string(k + 1));
            m->SetQuoteFactory(hub);
            pv::SendMessage(hub, WM_QF_REGISTER, reinterpret_cast<pv::WPARAM>(m->GetSafeHwnd()), 0);
            for (int i = 0; i < perMonitor; ++i) {
                const std::string symbol = "S" + std::to_string(10000 + k * perMonitor + i);
                m->AddSymbol(symbol, -1);
                m_symbols.push_back(symbol);
            }
            m->m_cellMatrix.SetSortMode(kSortPctGainers, 0);
            if (tabs) tabs->AddTab(m, "Monitor " + std::to_string(k + 1));
            else sizer->Add(m, 1, wxEXPAND);
            m_monitors.push_back(m);
        }
        if (windows) {
            m_board = new CIndicesWnd(frame, 3109, "Index / ETF");
            sizer->Add(m_board, 2, wxEXPAND);
            m_board->LoadQuotes(hub);
            for (int e = 0; e < indices::kEntries; ++e) {
                const std::string s = m_board->FeedSymbol(e);
                if (!s.empty()) m_symbols.push_back(s);
            }
            tabs->ActivateTab(0);
        }
        frame->SetSizer(sizer);
        frame->SetClientSize(1920, 1080);
        frame->Show();
        m_paints.windows.assign(m_monitors.begin(), m_monitors.end());
        m_paints.painted = [this](Clock::time_point start) {
            if (m_open && m_armed && start >= m_armedAt) {
                m_passes.push_back(Ms(m_paints.lastPaintEnd - m_flushAt));
                m_messages.push_back(Ms(m_armedAt - m_flushAt));
                m_waits.push_back(Ms(start - m_armedAt));
                m_open = false;
            }
        };
        if (m_board) m_paints.windows.push_back(m_board);
        wxEvtHandler::AddFilter(&m_paints);

        // Made once the loop is current, so the posts reach it.
        m_sentinel = std::make_unique<pv::ui::MessageWindow>();
        m_sentinel->Attach(frame);
        m_sentinel->On(kSentinel, [this](pv::WPARAM, pv::LPARAM) -> pv::LRESULT {
            m_armed = true;
            m_armedAt = Clock::now();
            return 0;
        });
        m_price.assign(m_symbols.size(), 50.0);
        m_start = Clock::now();
        m_cpuStart = ThreadCpuSeconds();
        m_lines.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { FeedLines(); });
        m_lines.Start(5);
        m_flush.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Flush(); });
        m_flush.Start(1000);
        return true;
    }

    int OnRun() override {
        wxApp::OnRun();
        return 0;
    }

private:
    // The lines owed by now: a trade near the last price, in turn per symbol.
    void FeedLines() {
        const double elapsed = Ms(Clock::now() - m_start) / 1000.0;
        if (elapsed >= m_seconds) {
            Finish();
            return;
        }
        const long owed = static_cast<long>(elapsed * kLinesPerSecond);
        char line[160];
        for (; m_sent < owed; ++m_sent) {
            const std::size_t i = static_cast<std::size_t>(m_sent) % m_symbols.size();
            m_price[i] = std::max(1.0, m_price[i] + static_cast<double>(static_cast<int>(m_sent * 7 % 21) - 10) * 0.01);
            const double p = m_price[i];
            std::snprintf(line, sizeof line, "Q,%s,,%.2f,,,%ld,%d,%.2f,%.2f,%.2f,%.2f,%d,%d,,,,10:30:%02dt,,50.00,50.00",
                          m_symbols[i].c_str(), p, 100000 + m_sent, 100 * (1 + static_cast<int>(m_sent % 9)), p + 0.5,
                          p - 0.5, p - 0.01, p + 0.01, 300, 400, static_cast<int>(m_sent % 60));
            m_hub->HandleLevel1Line(line);
        }
    }

    // The hub's one-second pass; the sentinel follows its posted messages.
    void Flush() {
        m_flushAt = Clock::now();
        m_hub->NotifyPending();
        m_armed = false;
        m_open = true;
        pv::PostMessage(m_sentinel->GetSafeHwnd(), kSentinel, 0, 0);
    }

    void Finish() {
        m_lines.Stop();
        m_flush.Stop();
        m_paints.painted = nullptr;
        const double wall = Ms(Clock::now() - m_start) / 1000.0;
        const double cpu = ThreadCpuSeconds() - m_cpuStart;
        wxEvtHandler::RemoveFilter(&m_paints);
        std::printf("%s: %zu windows, %zu symbols, %ld lines in %.1f s (%.0f a second), %zu passes, %zu paints\n",
                    m_mode.c_str(), m_paints.windows.size(), m_symbols.size(), m_sent, wall,
                    static_cast<double>(m_sent) / wall, m_passes.size(), m_paints.paints.size());
        std::printf("pass (flush to painted): median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n",
                    Percentile(m_passes, 50), Percentile(m_passes, 99), Percentile(m_passes, 100));
        std::printf("  of which the messages (flush to the last one handled): median %.2f ms, 99th percentile %.2f ms\n",
                    Percentile(m_messages, 50), Percentile(m_messages, 99));
        std::printf("  and the wait for the paint to start: median %.2f ms, 99th percentile %.2f ms\n",
                    Percentile(m_waits, 50), Percentile(m_waits, 99));
        std::printf("paint of a window: median %.2f ms, 99th percentile %.2f ms\n", Percentile(m_paints.paints, 50),
                    Percentile(m_paints.paints, 99));
        std::printf("user-interface thread: %.1f%% of a core\n", 100.0 * cpu / wall);
        std::fflush(stdout);
        for (wxWindow* top : wxTopLevelWindows) top->Destroy();
        ExitMainLoop();
    }

    std::string m_mode = "monitor";
    int m_seconds = 20;
    std::unique_ptr<pv::ui::WxEventLoop> m_loop;
    std::unique_ptr<CQuoteFactoryWnd> m_hub;
    std::vector<CPricewallWnd*> m_monitors;
    CIndicesWnd* m_board = nullptr;
    std::vector<std::string> m_symbols;
    std::vector<double> m_price;
    std::unique_ptr<pv::ui::MessageWindow> m_sentinel;
    PaintClock m_paints;
    wxTimer m_lines, m_flush;
    Clock::time_point m_start, m_flushAt, m_armedAt;
    double m_cpuStart = 0;
    long m_sent = 0;
    bool m_armed = false, m_open = false;
    std::vector<double> m_passes, m_messages, m_waits;
};

} // namespace

int main(int argc, char** argv) {
    wxApp::SetInstance(new QuoteWindowsBench);
    return wxEntry(argc, argv);
}
