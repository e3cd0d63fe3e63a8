// A symbol change in the stock profile until its snap quote is painted: the
// loader's decisions, the security record (history and quote) and the
// fundamentals and dividend replies from the stand-in over loopback, the
// boxes filled, and the "Quote" tab (1200 x 200) painted into a bitmap. The
// hub is not announced (no live quote). Prints the median and the 95th
// percentile of 60 changes over six symbols after a warm-up pass, the median
// of each part of a change and this process's CPU time per change.
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "profile/ProfileCalls.h"
#include "profile/ProfileLoader.h"
#include "profile/SnapQuoteWnd.h"
#include "server/KestroServer.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSessionSuite.h"

#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchClock = std::chrono::steady_clock;
double MsSince(BenchClock::time_point start) {
    return std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
}
double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}
// The time of each part of the changes being measured.
struct Phases {
    bool on = false;
    std::vector<double> record, fundamentals, dividend, fillPaint;
    void Add(std::vector<double>& to, double ms) {
        if (on) to.push_back(ms);
    }
};
Phases g_phases;

// User and system CPU time of this process so far.
double ProcessCpuMs() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1000.0 + t.tv_usec / 1000.0; };
    return ms(use.ru_utime) + ms(use.ru_stime);
}

// The bar's part of a load: fill the boxes from the record, the
// fundamentals and a dividend reply, and paint.
struct BenchView : profile::IProfileView {
    CSnapQuote* snap = nullptr;
    profile::CProfileLoader* loader = nullptr;
    CKestroServer* server = nullptr;
    wxBitmap bitmap{1200, 200};
    bool IsBarShown() const override { return true; }
    profile::Tab ActiveTab() const override { return profile::Tab::Quote; }
    void ClearSnapQuote() override { snap->Data().Clear(); }
    void RepaintQuoteLine() override {}
    void ClearPanes() override {}
    void FillSnapQuote() override {
        auto start = BenchClock::now();
        std::string call = profile::DividendCall(loader->Record().m_securityId);
        std::unique_ptr<CResultSet> dividend(server->Query(call, 0));
        g_phases.Add(g_phases.dividend, MsSince(start));
        start = BenchClock::now();
        snap->Data().Fill(loader->Symbol(), loader->Record(), loader->Fundamentals(), dividend.get());
        wxMemoryDC dc(bitmap);
        snap->PaintTo(dc);
        g_phases.Add(g_phases.fillPaint, MsSince(start));
    }
    void SetSummary(const std::string&) override {}
    void LoadTab(profile::Tab) override {}
    void ClearTab(profile::Tab) override {}
    void SettleReference() override {}
};

} // namespace


int main(int argc, char** argv) {
    wxApp::SetInstance(new wxApp);
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        std::fprintf(stderr, "profile_bench: no display\n");
        return 1;
    }
    pv::test::StandinServer standin;
    if (!standin.Start()) {
        std::fprintf(stderr, "profile_bench: no stand-in: %s\n", standin.Error().c_str());
        return 1;
    }
    CKestroServer server;
    pv::test::UseStandinSession(server, standin);
    CKestroLocal local;
    local.m_viewBars.SetViewBars(3, 0, 1300);
    local.m_viewBars.Recompute();
    g_pLocalData = &local;
    g_config.m_historyFromServer = 1;

    auto* frame = new wxFrame(nullptr, wxID_ANY, "profile_bench", wxDefaultPosition, wxSize(1200, 200));
    auto* snap = new CSnapQuote(frame);
    snap->SetSize(0, 0, 1200, 200);
    BenchView view;
    view.snap = snap;
    view.server = &server;
    profile::PROFILE_SERVICES services;
    services.feedSymbol = [](const std::string& s) { return s; };
    services.loadRecord = [](const std::string& symbol, long id, CKestroBlock* out) {
        const auto start = BenchClock::now();
        const bool ok = g_pLocalData->LoadHistoryWithQuote(symbol.c_str(), out, static_cast<int>(id)) != 0;
        g_phases.Add(g_phases.record, MsSince(start));
        return ok;
    };
    services.queryFundamentals = [&server](const std::string& call) {
        const auto start = BenchClock::now();
        std::string text = call;
        CResultSet* rs = server.QueryMultiline(text, profile::kFilingsServer, nullptr);
        g_phases.Add(g_phases.fundamentals, MsSince(start));
        return rs;
    };
    profile::CProfileLoader loader(view, services);
    view.loader = &loader;

    const char* symbols[] = {"ZEL", "OLBE", "KALF", "LINN", "STAJ", "LUMF"};
    for (const char* s : symbols) loader.LoadSymbol(s, -1, nullptr, false);  // warm-up
    std::vector<double> ms;
    g_phases.on = true;
    const double cpuBefore = ProcessCpuMs();
    for (int i = 0; i < 60; ++i) {
        const auto start = std::chrono::steady_clock::now();
        loader.LoadSymbol(symbols[i % 6], -1, nullptr, false);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double cpuPerChange = (ProcessCpuMs() - cpuBefore) / static_cast<double>(ms.size());
    std::sort(ms.begin(), ms.end());
    std::printf("SymbolToSnapQuote/standin  changes:%zu  median %.2f ms  p95 %.2f ms  (max %.2f ms)\n", ms.size(),
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    std::printf("  medians: record %.2f ms, fundamentals %.2f ms, dividend %.2f ms, fill and paint %.2f ms\n",
                Median(g_phases.record), Median(g_phases.fundamentals), Median(g_phases.dividend),
                Median(g_phases.fillPaint));
    std::printf("  this process's CPU time per change: %.2f ms (the rest is the stand-in's work and waiting)\n",
                cpuPerChange);
    frame->Destroy();
    g_pLocalData = nullptr;
    g_pServerSession = nullptr;
    return 0;
}
