// A symbol change in the stock profile until its snap quote is painted: the
// loader's decisions, the security record (history and quote) and the
// fundamentals and dividend replies from the stand-in over loopback, the
// boxes filled, and the "Quote" tab (1200 x 200) painted into a bitmap. The
// hub is not announced (no live quote). Prints the median and the 95th
// percentile of 60 changes over six symbols after a warm-up pass.
#include "app/KestroConfig.h"
#include "data/KestroBlock.h"
#include "data/KestroData.h"
#include "data/KestroLocal.h"
#include "profile/ProfileCalls.h"
#include "profile/ProfileLoader.h"
#include "profile/SnapQuoteWnd.h"
#include "server/KestroServer.h"
#include "tests/support/StandinServer.h"
#include "tests/support/StandinSuite.h"

#include <wx/dcmemory.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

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
        std::string call = profile::DividendCall(loader->Record().m_securityId);
        std::unique_ptr<CResultSet> dividend(server->Query(call, 0));
        snap->Data().Fill(loader->Symbol(), loader->Record(), loader->Fundamentals(), dividend.get());
        wxMemoryDC dc(bitmap);
        snap->PaintTo(dc);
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
    pv::test::PointSessionAt(server, standin);
    server.m_loggedOn = 1;
    g_pServerSession = &server;
    pv::test::LoadCalendarFrom(server);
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
        return g_pLocalData->LoadHistoryWithQuote(symbol.c_str(), out, static_cast<int>(id)) != 0;
    };
    services.queryFundamentals = [&server](const std::string& call) {
        std::string text = call;
        return server.QueryMultiline(text, profile::kFilingsServer, nullptr);
    };
    profile::CProfileLoader loader(view, services);
    view.loader = &loader;

    const char* symbols[] = {"ZEL", "OLBE", "KALF", "LINN", "STAJ", "LUMF"};
    for (const char* s : symbols) loader.LoadSymbol(s, -1, nullptr, false);  // warm-up
    std::vector<double> ms;
    for (int i = 0; i < 60; ++i) {
        const auto start = std::chrono::steady_clock::now();
        loader.LoadSymbol(symbols[i % 6], -1, nullptr, false);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("SymbolToSnapQuote/standin  changes:%zu  median %.2f ms  p95 %.2f ms  (max %.2f ms)\n", ms.size(),
                ms[ms.size() / 2], ms[ms.size() * 95 / 100], ms.back());
    frame->Destroy();
    g_pLocalData = nullptr;
    g_pServerSession = nullptr;
    return 0;
}
