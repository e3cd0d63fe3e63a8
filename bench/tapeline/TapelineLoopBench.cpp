// The tickers on the real event loop: a frame 1920 pixels wide holding the
// stock ticker with 40 visible rows and the tape, under the toolkit's own
// loop. The stock ticker's 15 ms scroll timer slides every row while a
// stand-in hub posts 500 quote changes a second to the ticker (trades, so
// every row keeps sliding) and 500 trade items a second to the tape, both
// through the message layer as the hub does. Reports the share of scroll
// ticks that came within 4 ms of their schedule (15 ms after the previous
// tick). PV_LOOP_SECONDS sets the length (60 by default).
// Run under a display: xvfb-run -a -s "-screen 0 1920x1200x24" ...
#include "libs/tapeline/StockTickerWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/base/Messages.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteRecords.h"
#include "quotes/TickerData.h"

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/timer.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 40;
constexpr int kRate = 500;  // quote changes a second, and tape items a second

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Times the stock ticker's own scroll-timer events before they are handled.
class TickWatch : public wxEventFilter {
public:
    wxWindow* ticker = nullptr;
    std::vector<Clock::time_point> ticks;
    int FilterEvent(wxEvent& event) override {
        if (event.GetEventType() == wxEVT_TIMER &&
            static_cast<wxTimerEvent&>(event).GetTimer().GetOwner() == ticker)
            ticks.push_back(Clock::now());
        return Event_Skip;
    }
};

class LoopBench : public wxApp {
public:
    bool OnInit() override {
        const char* env = std::getenv("PV_LOOP_SECONDS");
        m_seconds = env ? std::max(1, std::atoi(env)) : 60;
        m_loop = std::make_unique<pv::ui::WxEventLoop>();

        auto* frame = new wxFrame(nullptr, wxID_ANY, "tickers on the event loop");
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        m_ticker = new CStockTicker;
        m_ticker->Create(frame, 100, "stock ticker");
        m_tape = new CTickerWnd;
        m_tape->Create(frame, 101);
        const int tickerHeight = kRows * m_ticker->m_nRowHeight;
        sizer->Add(m_ticker, 0, wxEXPAND);
        m_ticker->SetMinSize(wxSize(1920, tickerHeight));
        sizer->Add(m_tape, 0, wxEXPAND);
        m_tape->SetMinSize(wxSize(1920, 120));
        frame->SetSizer(sizer);
        frame->SetClientSize(1920, tickerHeight + 120);
        frame->Show();

        for (int i = 0; i < kRows; ++i) {
            RTQUOTE& q = m_quotes[static_cast<std::size_t>(i)];
            q = RTQUOTE{};
            std::snprintf(q.symbol, sizeof q.symbol, "S%d", i);
            q.last = 20.0f + static_cast<float>(i);
            q.change = 0.25f;
            q.bid = q.last - 0.01f;
            q.ask = q.last + 0.01f;
            m_ticker->AddTicker(q.symbol);
            m_ticker->GetRow(i)->m_pQuote = &q;
            m_ticker->m_mapSymbols[m_ticker->GetRow(i)->m_strSymbol] = m_ticker->GetRow(i);
        }

        m_watch.ticker = m_ticker;
        wxEvtHandler::AddFilter(&m_watch);
        m_start = Clock::now();
        m_hub.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { HubPass(); });
        m_hub.Start(5);
        return true;
    }

    int OnRun() override {
        wxApp::OnRun();
        return m_result;
    }

private:
    // Posts what the hub owes by now at 500 a second of each kind.
    void HubPass() {
        const double elapsed = Ms(Clock::now() - m_start) / 1000.0;
        if (elapsed >= m_seconds) {
            Finish();
            return;
        }
        const long owed = static_cast<long>(elapsed * kRate);
        for (; m_posted < owed; ++m_posted) {
            RTQUOTE& q = m_quotes[static_cast<std::size_t>(m_posted % kRows)];
            q.last += (m_posted % 3 == 0) ? 0.01f : -0.005f;
            q.tradeSize = static_cast<float>(100 * (2 + m_posted % 20));
            pv::PostMessage(m_ticker->GetMessageHwnd(), WM_QUOTE_CHANGE,
                            static_cast<pv::WPARAM>(q.tradeSize), reinterpret_cast<pv::LPARAM>(&q));
            CTickerData& d = m_items[static_cast<std::size_t>(m_posted) % m_items.size()];
            d = CTickerData{};
            std::strncpy(d.m_strSymbol, q.symbol, sizeof d.m_strSymbol - 1);
            d.m_fLast = q.last;
            d.m_fChange = q.change;
            d.m_fTradeSize = q.tradeSize;
            pv::PostMessage(m_tape->GetMessageHwnd(), WM_NEWTICKERITEM, 0, reinterpret_cast<pv::LPARAM>(&d));
        }
    }

    void Finish() {
        m_hub.Stop();
        wxEvtHandler::RemoveFilter(&m_watch);
        const auto& t = m_watch.ticks;
        std::vector<double> off;
        for (std::size_t i = 1; i < t.size(); ++i) off.push_back(std::abs(Ms(t[i] - t[i - 1]) - 15.0));
        const double meanGap = t.size() > 1 ? Ms(t.back() - t.front()) / static_cast<double>(t.size() - 1) : 0.0;
        const auto within = std::count_if(off.begin(), off.end(), [](double d) { return d <= 4.0; });
        std::sort(off.begin(), off.end());
        const double share = off.empty() ? 0.0 : 100.0 * static_cast<double>(within) / static_cast<double>(off.size());
        const double p99 = off.empty() ? 0.0 : off[std::min(off.size() - 1, off.size() * 99 / 100)];
        std::printf("seconds %d, quote changes and tape items posted %ld each, scroll ticks %zu\n", m_seconds,
                    m_posted, t.size());
        std::printf("ticks within 4 ms of schedule: %.2f%% (target 99%%); 99th percentile offset %.2f ms, worst %.2f ms\n",
                    share, p99, off.empty() ? 0.0 : off.back());
        std::printf("mean time between ticks %.2f ms\n", meanGap);
        std::fflush(stdout);
        m_result = share >= 99.0 ? 0 : 2;
        for (wxWindow* top : wxTopLevelWindows) top->Destroy();
        ExitMainLoop();
    }

    int m_result = 1;
    int m_seconds = 60;
    std::unique_ptr<pv::ui::WxEventLoop> m_loop;
    CStockTicker* m_ticker = nullptr;
    CTickerWnd* m_tape = nullptr;
    std::array<RTQUOTE, kRows> m_quotes{};
    std::array<CTickerData, 4096> m_items{};
    long m_posted = 0;
    TickWatch m_watch;
    wxTimer m_hub;
    Clock::time_point m_start;
};

} // namespace

int main(int argc, char** argv) {
    auto* app = new LoopBench;
    wxApp::SetInstance(app);
    const int rc = wxEntry(argc, argv);
    return rc;
}
