// The whole recompute of one security's chart data with the built-in default
// macro: the daily load from the security record, the weekly and monthly
// frames and the market series from the server, the four intraday frames, the
// RS rank histories, every study of every frame, the point & figure charts,
// the climax and Vorlik scans and the range statistics.
//
// The server is an in-process session: its HTTP client answers each call at
// once from reply texts made before timing starts (the replies are still
// parsed, as they would be from the network). Reported: milliseconds per
// security ("ms/security") at 1,300 and 7,800 daily bars.

#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/ViewBars.h"
#include "platform/net/HttpClient.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/ReplyText.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kLastDate = 20240315;

std::string Iso(int ymd, int hhmm = 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:00", ymd / 10000, ymd / 100 % 100, ymd % 100,
                  hhmm / 100, hhmm % 100);
    return text;
}

// A random walk of prices, the same every run.
struct Walk {
    unsigned state;
    double price = 40.0;
    explicit Walk(unsigned seed) : state(seed) {}
    double Next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    }
    void Step(double* o, double* h, double* l, double* c) {
        *o = price;
        price *= 1.0 + (Next() - 0.5) * 0.04;
        if (price < 1.0) price = 1.0 + Next();
        *c = price;
        *h = std::max(*o, *c) * (1.0 + Next() * 0.01);
        *l = std::min(*o, *c) * (1.0 - Next() * 0.01);
    }
};

std::string ReplyHead(int columns, int rows) {
    return "result_set=0;delimiter=~;field_count=" + std::to_string(columns) + ";row_count=" + std::to_string(rows) +
           ";\n";
}

// Reply texts of the quote calls: daily, weekly and monthly bars (and closes
// only), intraday bars, and the RS rank history; newest rows first.
std::string MakeReply(const std::string& call) {
    std::vector<long> args;
    {
        std::string body = call.substr(0, call.rfind(')'));
        std::size_t at = body.size();
        for (int k = 0; k < 4 && at != std::string::npos; ++k) {
            const std::size_t comma = body.rfind(',', at - 1);
            const std::string token = body.substr(comma == std::string::npos ? 0 : comma + 1, at - (comma + 1));
            args.insert(args.begin(), std::strtol(token.c_str(), nullptr, 10));
            if (comma == std::string::npos) break;
            at = comma;
        }
    }
    Walk walk(static_cast<unsigned>(std::hash<std::string>()(call)));
    std::string out;
    if (call.rfind("view_quant_rank_results", 0) == 0) {
        const int count = static_cast<int>(args.back());
        out = ReplyHead(2, count) + "trade_date~spx\n";
        CKestroDay d(kLastDate);
        for (int r = 0; r < count; ++r, d.PrevTradingDay())
            out += Iso(d.GetYmd()) + "~" + std::to_string(1 + static_cast<int>(walk.Next() * 98)) + "\n";
        return out;
    }
    // view_quotes(..., start, interval, count, mode)
    const int interval = static_cast<int>(args[1]), count = static_cast<int>(args[2]), mode = static_cast<int>(args[3]);
    if (interval == 9 || interval == 8 || interval == 6 || interval == 5) {
        const int minutes = interval == 9 ? 1 : interval == 8 ? 5 : interval == 6 ? 15 : 60;
        out = ReplyHead(6, count) + "trade_date~open~high~low~last~volume\n";
        CKestroDay d(kLastDate);
        int t = minutes == 60 ? 15 * 60 : 16 * 60 - minutes;
        for (int r = 0; r < count; ++r) {
            double o, h, l, c;
            walk.Step(&o, &h, &l, &c);
            out += Iso(d.GetYmd(), t / 60 * 100 + t % 60) + "~" + std::to_string(o) + "~" + std::to_string(h) + "~" +
                   std::to_string(l) + "~" + std::to_string(c) + "~" + std::to_string(100 + r % 900) + "\n";
            t -= minutes;
            if (t < 9 * 60 + 30) {
                t = minutes == 60 ? 15 * 60 : 16 * 60 - minutes;
                d.PrevTradingDay();
            }
        }
        return out;
    }
    // Daily (4), weekly (3) or monthly (2) rows, one per period.
    auto date = [&](int r) {
        CKestroDay d(kLastDate);
        if (interval == 3) d.SetSerial(static_cast<unsigned short>(d.m_serial - 5 * r));
        else if (interval == 2) d.SubtractMonths(r).LastTradingDayOfMonth();
        else d.AddTradingDays(-r);
        return d.GetYmd();
    };
    if (mode == 2) {
        out = ReplyHead(2, count) + "Date~Last Trade\n";
        for (int r = 0; r < count; ++r) {
            double o, h, l, c;
            walk.Step(&o, &h, &l, &c);
            out += Iso(date(r)) + "~" + std::to_string(c) + "\n";
        }
        return out;
    }
    out = ReplyHead(7, count) + "Date~Opening~High~Low~Last Trade~Volume~Split Factor\n";
    for (int r = 0; r < count; ++r) {
        double o, h, l, c;
        walk.Step(&o, &h, &l, &c);
        out += Iso(date(r)) + "~" + std::to_string(o) + "~" + std::to_string(h) + "~" + std::to_string(l) + "~" +
               std::to_string(c) + "~" + std::to_string(100000 + r % 5000) + "~1\n";
    }
    return out;
}

// An HTTP client that answers every call from its table of replies.
class InstantHttp : public pv::net::HttpClient {
public:
    pv::net::HttpResult Get(const std::string& url, const pv::net::HttpOptions&) override {
        pv::net::HttpResult r;
        r.status = 200;
        const std::string call = pv::test::CallOfUrl(url);
        auto it = m_replies.find(call);
        if (it == m_replies.end()) it = m_replies.emplace(call, MakeReply(call)).first;
        r.body = it->second;
        return r;
    }
    pv::net::HttpResult Post(const std::string& url, const std::string& body, const pv::net::HttpOptions& o) override {
        return Get(url.find("query=") != std::string::npos ? url : url + "?" + body, o);
    }

private:
    std::map<std::string, std::string> m_replies;
};

// The security record of `bars` daily bars.
std::unique_ptr<CKestroBlock> MakeRecord(int bars) {
    auto b = std::make_unique<CKestroBlock>();
    b->m_ticker = "BENCH";
    b->m_barCount = bars;
    for (std::vector<float>* s : {&b->m_closes, &b->m_highs, &b->m_lows, &b->m_opens, &b->m_volumes})
        s->assign(static_cast<std::size_t>(bars), 0.0f);
    Walk walk(12345u);
    for (int k = 0; k < bars; ++k) {
        double o, h, l, c;
        walk.Step(&o, &h, &l, &c);
        b->m_opens[k] = static_cast<float>(o);
        b->m_highs[k] = static_cast<float>(h);
        b->m_lows[k] = static_cast<float>(l);
        b->m_closes[k] = static_cast<float>(c);
        b->m_volumes[k] = static_cast<float>(1000 + (k * 37) % 50000);
    }
    b->m_validBars = bars;
    b->m_lastDate.SetYmd(kLastDate);
    return b;
}

void Recompute(benchmark::State& state) {
    const int bars = static_cast<int>(state.range(0));
    CViewBars table;
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    g_pViewBars = &table;
    InstantHttp http;
    CKestroServer server;
    server.SetHttpClient(&http);
    server.m_useSessions = 0;
    server.m_connected = 1;
    server.m_loggedOn = 1;
    server.m_failoverAllowed = 0;
    for (std::string* host : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                              &server.m_newsHost, &server.m_edgarHost, &server.m_backupHost})
        *host = "127.0.0.1:9";
    g_pServerSession = &server;
    g_chartMacro.ResetContents();
    auto record = MakeRecord(bars);
    CChartData chart;
    auto run = [&]() {
        chart.Reset();
        chart.m_symbol = "BENCH";
        chart.m_securityId = 1;
        for (int tf = 0; tf < 3; ++tf) chart.m_rsHistory[tf] = 1;
        chart.LoadDaily(record.get(), nullptr, 0);
        chart.LoadTimeFrame(TF_WEEKLY);
        chart.LoadTimeFrame(TF_MONTHLY);
        for (int tf = TF_MIN1; tf <= TF_HOURLY; ++tf) chart.LoadIntraday(tf);
        chart.CalcAllBaseRanges();
        chart.RecalcAllStudies();
        chart.CalcAllStudyRanges();
        chart.FindClimaxBars();
        chart.FindVorlikSignals();
        chart.FindRsVorlikSignals();
    };
    run();  // the replies are made here, before timing
    double ms = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        run();
        benchmark::DoNotOptimize(chart.GetSeries(0, kStudyKeyBase));
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["ms/security"] = ms / static_cast<double>(state.iterations());
    g_pServerSession = nullptr;
    g_pViewBars = nullptr;
}

BENCHMARK(Recompute)->ArgName("bars")->Arg(1300)->Arg(7800)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
