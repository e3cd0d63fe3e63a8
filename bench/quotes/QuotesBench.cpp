// Live quotes: level-1 lines read into records per second, the way from
// a feed line written on a loopback socket to the posted change handled by
// 50 subscribed windows, and what a feed of bad bytes at full socket speed
// costs the window thread.
#include "platform/base/EventLoop.h"
#include "quotes/FeedLines.h"
#include "quotes/QuoteHub.h"

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <random>
#include <thread>

namespace {

constexpr const char* kNames =
    "S,CURRENT UPDATE FIELDNAMES,Symbol,Last,Total Volume,Incremental Volume,High,Low,Bid,Ask,Bid Size,Ask "
    "Size,Last Trade Time,Open,Close";

std::string Symbol(int i) { return "S" + std::to_string(1000 + i); }

// Lines shaped as the simulator writes them in the hub's chosen layout.
std::vector<std::string> MakeLines(int count, int symbols) {
    std::mt19937 rnd(7);
    std::vector<std::string> lines;
    std::vector<double> last(static_cast<std::size_t>(symbols), 50.0);
    long volume = 1000000;
    const char letters[] = {'t', 't', 't', 't', 't', 't', 't', 't', 'b', 'a'};
    for (int i = 0; i < count; ++i) {
        const int s = static_cast<int>(rnd() % static_cast<unsigned>(symbols));
        double& p = last[static_cast<std::size_t>(s)];
        p = std::max(1.0, p + (static_cast<int>(rnd() % 11) - 5) * 0.01);
        const int size = 100 * (1 + static_cast<int>(rnd() % 20));
        volume += size;
        char line[200];
        std::snprintf(line, sizeof line, "Q,%s,%.4f,%ld,%d,%.4f,%.4f,%.4f,%.4f,%d,%d,10:%02d:%02d%c,49.5000,49.8000,",
                      Symbol(s).c_str(), p, volume, size, p + 0.5, p - 0.5, p - 0.01, p + 0.01,
                      100 * (1 + static_cast<int>(rnd() % 50)), 100 * (1 + static_cast<int>(rnd() % 50)), i / 60 % 60,
                      i % 60, letters[rnd() % 10]);
        lines.emplace_back(line);
    }
    return lines;
}

// Parsing alone: one line read by the chosen layout and applied to a record.
void BM_ParseLevel1Lines(benchmark::State& state) {
    const auto lines = MakeLines(100000, 500);
    FeedFieldPositions positions;
    positions.ApplyNamesLine(kNames);
    RTQUOTE quote;
    std::memset(&quote, 0, sizeof quote);
    std::size_t i = 0;
    for (auto _ : state) {
        FEED_UPDATE u;
        if (ParseFeedUpdate(lines[i], positions, u)) benchmark::DoNotOptimize(ApplyFeedUpdate(u, quote));
        if (++i == lines.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("lines/s = items_per_second");
}
BENCHMARK(BM_ParseLevel1Lines);

// The hub's whole handling of a line: parsing, the symbol's record, the
// pending set (500 watched symbols, one window).
void BM_HubLevel1Lines(benchmark::State& state) {
    pv::FakeEventLoop loop;
    struct Sink : pv::MessageTarget {
        using pv::MessageTarget::MessageTarget;
        ~Sink() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
    } window(&loop);
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_feedMode = 1;
    hub.HandleLevel1Line(kNames);
    for (int s = 0; s < 500; ++s) {
        QUOTE_REQUEST r{};
        r.SetSymbol(Symbol(s));
        pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(window.GetSafeHwnd()),
                        reinterpret_cast<pv::LPARAM>(&r));
    }
    const auto lines = MakeLines(100000, 500);
    std::size_t i = 0;
    for (auto _ : state) {
        hub.HandleLevel1Line(lines[i]);
        if (++i == lines.size()) {
            i = 0;
            hub.NotifyPending();
            loop.RunPending();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HubLevel1Lines);

int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 4);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

using Clock = std::chrono::steady_clock;

// The hub in feed mode on `loop`, connected to the feed client's level-1 and
// lookup ports, its one-second timer running.
std::unique_ptr<CQuoteFactoryWnd> StartFeedHub(pv::EventLoop& loop, int level1Port, int lookupPort) {
    QuoteHubServices services;
    services.feedPortSetting = [level1Port, lookupPort](const std::string& name) {
        return std::to_string(name == "LookupPort" ? lookupPort : level1Port);
    };
    auto hub = std::make_unique<CQuoteFactoryWnd>(services, &loop);
    hub->m_feedMode = 1;
    hub->m_serverPolling = 0;
    hub->StartFeedConnections();
    pv::SetTimer(hub->GetSafeHwnd(), CQuoteFactoryWnd::kTimerId, 1000);
    while (!hub->Level1())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return hub;
}

// A feed line written on a loopback socket at 5,000 updates a second, read
// by the hub's worker thread, handled by the hub and posted to 50 windows
// that subscribed every one of the 100 symbols. Immediate subscriptions: the
// latency of each posted change (median and 99th percentile, over every
// change of every window); the trade size of each line carries its number so
// each post is matched to its line. Per-second subscriptions: every window
// ends with the newest values of every symbol (nothing the hub keeps lost).
void RunEndToEnd(benchmark::State& state, bool immediate) {
    constexpr int kWindows = 50, kSymbols = 100, kRate = 5000;
    const int seconds = 3;
    const int total = kRate * seconds;
    int level1Port = 0, lookupPort = 0;
    const int level1Listen = Listen(level1Port), lookupListen = Listen(lookupPort);
    std::vector<Clock::time_point> sent(static_cast<std::size_t>(total) + 1);
    std::vector<std::vector<int64_t>> latencies(kWindows);
    std::vector<std::vector<int>> newest(kWindows, std::vector<int>(kSymbols, 0));
    std::vector<int> lastSent(kSymbols, 0);
    std::atomic<bool> done{false};
    std::atomic<long> handled{0};

    std::thread feed([&] {
        const int fd = ::accept(level1Listen, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const std::string names = std::string(kNames) + "\r\n";
        ::send(fd, names.data(), names.size(), MSG_NOSIGNAL);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto start = Clock::now();
        int n = 1;
        std::string batch;
        while (n <= total) {
            const auto due = start + std::chrono::microseconds(static_cast<int64_t>(n) * 1000000 / kRate);
            std::this_thread::sleep_until(due);
            batch.clear();
            const auto now = Clock::now();
            // Every line whose time has come, in one write.
            while (n <= total && start + std::chrono::microseconds(static_cast<int64_t>(n) * 1000000 / kRate) <= now) {
                const int s = n % kSymbols;
                char line[200];
                std::snprintf(line, sizeof line, "Q,%s,%.2f,%d,%d,51.00,49.00,49.99,50.01,300,400,10:00:00t,49.5,49.8,\r\n",
                              Symbol(s).c_str(), 50.0 + (n % 100) * 0.01, n, n);
                batch += line;
                sent[static_cast<std::size_t>(n)] = now;
                lastSent[static_cast<std::size_t>(s)] = n;
                ++n;
            }
            ::send(fd, batch.data(), batch.size(), MSG_NOSIGNAL);
        }
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });
    std::thread lookup([&] {
        const int fd = ::accept(lookupListen, nullptr, nullptr);
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });

    pv::RealEventLoop loop;
    struct Window : pv::MessageTarget {
        Window(pv::EventLoop* l, std::vector<Clock::time_point>& s, std::vector<int64_t>& lat, std::vector<int>& nw,
               std::atomic<long>& h)
            : pv::MessageTarget(l), sent(s), latencies(lat), newest(nw), handled(h) {}
        ~Window() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM l) override {
            if (m != WM_QUOTE_CHANGE) return 0;
            const auto* q = reinterpret_cast<const RTQUOTE*>(l);
            const int s = std::atoi(q->symbol + 1) - 1000;
            if (s >= 0 && s < static_cast<int>(newest.size()))
                newest[static_cast<std::size_t>(s)] = static_cast<int>(q->volume);
            if (w > 0 && w < sent.size())
                latencies.push_back(std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - sent[w]).count());
            ++handled;
            return 0;
        }
        std::vector<Clock::time_point>& sent;
        std::vector<int64_t>& latencies;
        std::vector<int>& newest;
        std::atomic<long>& handled;
    };
    std::vector<std::unique_ptr<Window>> windows;
    for (int i = 0; i < kWindows; ++i)
        windows.push_back(std::make_unique<Window>(&loop, sent, latencies[static_cast<std::size_t>(i)],
                                                   newest[static_cast<std::size_t>(i)], handled));
    const std::unique_ptr<CQuoteFactoryWnd> owned = StartFeedHub(loop, level1Port, lookupPort);
    CQuoteFactoryWnd& hub = *owned;
    for (auto& w : windows)
        for (int s = 0; s < kSymbols; ++s) {
            QUOTE_REQUEST r{};
            r.SetSymbol(Symbol(s));
            r.type = immediate ? kQuoteRequestImmediate : 0;
            pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(w->GetSafeHwnd()),
                            reinterpret_cast<pv::LPARAM>(&r));
        }
    std::thread stopper([&] {
        // Traffic, then two more one-second passes for the last changes.
        std::this_thread::sleep_for(std::chrono::seconds(seconds) + std::chrono::milliseconds(2700));
        loop.Quit();
    });
    for (auto _ : state) loop.Run();
    stopper.join();
    done = true;
    feed.join();
    lookup.join();
    ::close(level1Listen);
    ::close(lookupListen);

    std::vector<int64_t> all;
    for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    long missing = 0;
    for (int w = 0; w < kWindows; ++w)
        for (int s = 0; s < kSymbols; ++s)
            if (newest[static_cast<std::size_t>(w)][static_cast<std::size_t>(s)] != lastSent[static_cast<std::size_t>(s)])
                ++missing;
    state.counters["lines"] = total;
    state.counters["posts"] = static_cast<double>(handled.load());
    state.counters["stale_window_symbols"] = static_cast<double>(missing);
    if (!all.empty()) {
        state.counters["median_us"] = static_cast<double>(all[all.size() / 2]) / 1000.0;
        state.counters["p99_us"] = static_cast<double>(all[all.size() * 99 / 100]) / 1000.0;
    }
    if (immediate) state.counters["expected_posts"] = static_cast<double>(total) * kWindows;
}

void BM_EndToEndImmediate(benchmark::State& state) { RunEndToEnd(state, true); }
void BM_EndToEndPerSecond(benchmark::State& state) { RunEndToEnd(state, false); }
BENCHMARK(BM_EndToEndImmediate)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_EndToEndPerSecond)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

double ThreadCpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Bytes that are no feed lines: random bytes (line ends among them at
// random), with lines of the watched symbol, of system lines and of
// headlines whose fields are random bytes too.
std::string RandomFeedBytes(std::size_t size) {
    std::mt19937 rnd(11);
    std::string bytes;
    bytes.reserve(size + 256);
    const char* const heads[] = {"Q,IBM,", "P,IBM,", "S,", "N,", "Q,IBM,1.5,100,1,2,1,1,1,3,4,"};
    while (bytes.size() < size) {
        if (rnd() % 4 == 0) bytes += heads[rnd() % 5];
        const std::size_t run = 1 + rnd() % 200;
        for (std::size_t i = 0; i < run; ++i)
            bytes += static_cast<char>(rnd() & 0xFF);
        bytes += '\n';
    }
    return bytes;
}

// The feed client writes `block` again and again on the level-1 connection,
// as fast as the hub's worker reads it, for a few seconds, while the hub
// (one window subscribed to IBM) runs on a real event loop. Counters: the
// window thread's CPU time as a share of one core (`window_core`), the whole
// process's (`process_cores`), the bytes per second read, the lines dropped
// as unreadable, and the trade sent after the flood reaching the window.
void RunFlood(benchmark::State& state, const std::string& block, const std::string& opening) {
    const int seconds = 4;
    int level1Port = 0, lookupPort = 0;
    const int level1Listen = Listen(level1Port), lookupListen = Listen(lookupPort);
    std::atomic<bool> flooding{true}, done{false};
    std::atomic<long long> sentBytes{0};
    std::thread feed([&] {
        const int fd = ::accept(level1Listen, nullptr, nullptr);
        const std::string names = std::string(kNames) + "\r\n";
        ::send(fd, names.data(), names.size(), MSG_NOSIGNAL);
        ::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL);
        while (flooding) {
            const ssize_t n = ::send(fd, block.data(), block.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sentBytes += n;
        }
        const std::string trade =
            "\r\nQ,IBM,50.25,1000,77,51.00,49.00,49.99,50.01,300,400,10:00:00t,49.5,49.8,\r\n";
        ::send(fd, trade.data(), trade.size(), MSG_NOSIGNAL);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });
    std::thread lookup([&] {
        const int fd = ::accept(lookupListen, nullptr, nullptr);
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::close(fd);
    });

    pv::RealEventLoop loop;
    struct Window : pv::MessageTarget {
        using pv::MessageTarget::MessageTarget;
        ~Window() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT m, pv::WPARAM w, pv::LPARAM) override {
            if (m == WM_QUOTE_CHANGE && w == 77) traded = true;
            return 0;
        }
        std::atomic<bool> traded{false};
    } window(&loop);
    const std::unique_ptr<CQuoteFactoryWnd> owned = StartFeedHub(loop, level1Port, lookupPort);
    CQuoteFactoryWnd& hub = *owned;
    QUOTE_REQUEST r{};
    r.SetSymbol("IBM");
    r.type = kQuoteRequestImmediate;
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE, reinterpret_cast<pv::WPARAM>(window.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(&r));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        flooding = false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        loop.Quit();
    });
    const double cpu0 = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    const double process0 = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto wall0 = Clock::now();
    for (auto _ : state)
        loop.Run();
    const double wall = std::chrono::duration<double>(Clock::now() - wall0).count();
    const double cpu = ThreadCpuSeconds(CLOCK_THREAD_CPUTIME_ID) - cpu0;
    const double process = ThreadCpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
    stopper.join();
    state.counters["window_core"] = cpu / wall;
    state.counters["process_cores"] = process / wall;
    state.counters["MB_per_s"] = static_cast<double>(sentBytes.load()) / (1024.0 * 1024.0) / seconds;
    state.counters["bad_lines"] = static_cast<double>(hub.Level1()->BadLines());
    state.counters["long_lines"] = static_cast<double>(hub.Level1()->DroppedLines());
    state.counters["trade_arrived"] = window.traded ? 1 : 0;
    done = true;
    feed.join();
    lookup.join();
    ::close(level1Listen);
    ::close(lookupListen);
}

void BM_FloodRandomBytes(benchmark::State& state) {
    RunFlood(state, RandomFeedBytes(1 << 20), "");
}
// One update line that never ends: its first bytes, then digits without end.
void BM_FloodEndlessLine(benchmark::State& state) {
    RunFlood(state, std::string(1 << 20, '9'), "Q,IBM,");
}
BENCHMARK(BM_FloodRandomBytes)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_FloodEndlessLine)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
