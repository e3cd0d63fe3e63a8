// chartrender --compare: a comparison chart of several securities of the
// stand-in, painted headless as the window's Copy paints it (plot and legend).
//
//   chartrender --compare SYM,SYM,... --host 127.0.0.1:PORT [--relative]
//               [--frame daily|weekly|monthly] [--range 0-3] [--size WxH] --png OUT
#include "multichart/ComparisonDoc.h"
#include "multichart/ComparisonView.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// Reads its options, logs the session on by flag, builds the trading calendar from the server's
// dates, and then lets a comparison document and its view core draw into an image canvas that is
// written as PNG. The document reaches the server, the symbol list and the reference closes
// through the callbacks and pointers in its sources, so those locals are declared before it and
// outlive it. The calendar is built before the document loads its securities. A bad command line
// returns 2, a failed query, load or write returns 1, and success returns 0.
int RenderComparison(int argc, char** argv) {
    std::string host, png, list, frameName = "daily";
    int width = 1000, height = 600, range = 0, relative = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Steps the shared index past the option's value, so the loop does not read that value as
        // an option. With nothing left it returns an empty text: a trailing "--png" leaves png
        // empty and ends in the usage message.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--compare") list = next();
        else if (a == "--host") host = next();
        else if (a == "--png") png = next();
        else if (a == "--frame") frameName = next();
        else if (a == "--range") range = std::atoi(next().c_str());
        else if (a == "--relative") relative = 1;
        else if (a == "--size") std::sscanf(next().c_str(), "%dx%d", &width, &height);
        else {
            std::fprintf(stderr, "chartrender: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    // An unknown name becomes -1, which the check below turns into the usage message.
    const int tf = frameName == "weekly" ? 1 : frameName == "monthly" ? 2 : frameName == "daily" ? 0 : -1;
    if (host.empty() || list.empty() || png.empty() || tf < 0 || width < 200 || height < 100) {
        std::fprintf(stderr, "usage: chartrender --compare SYM,SYM,... --host H [--relative] [--frame F]\n"
                             "                   [--range 0-3] [--size WxH] --png OUT\n");
        return 2;
    }
    std::vector<std::string> symbols;
    std::stringstream ss(list);
    // Empty pieces are dropped, so "A,,B" gives the two symbols A and B.
    for (std::string s; std::getline(ss, s, ',');)
        if (!s.empty()) symbols.push_back(s);
    CKestroServer server;
    // One host serves all six roles, and the logged-on flag is set by hand because no Logon call
    // is made here.
    for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                    &server.m_newsHost, &server.m_edgarHost})
        *h = host;
    server.m_loggedOn = 1;
    std::vector<uint32_t> dates;
    std::string call = CallBuilder("get_dates").Int(13000).Null().Text();
    std::unique_ptr<CResultSet> rs(server.Query(call, kServerData));
    if (!rs) {
        std::fprintf(stderr, "chartrender: no reply from %s\n", host.c_str());
        return 1;
    }
    for (int r = 0; r < rs->GetStoredRowCount(); ++r)
        dates.push_back(static_cast<uint32_t>(ParseDateText(rs->GetField(r, "trade_date"))));
    BuildTradingCalendar(dates);
    COMPARE_REQUEST request;
    request.relative = relative != 0;
    CCompareDoc::Sources sources;
    sources.server = &server;
    sources.activeListSymbols = [&] { return symbols; };
    sources.activeListTitle = "Comparison";
    sources.dailyBars = [] { return 1300; };
    if (relative) {
        // The relative-strength series: the closes of "I:SPX" in each frame.
        static std::vector<float> reference[3];
        sources.reference = [&server](int f) -> const std::vector<float>* {
            std::vector<float>& r = reference[f];
            // Filled at the first request for a frame and reused after that. The vector gets its
            // full length first because the loader writes through a raw pointer: 1300 closes for
            // daily, 520 for weekly, 240 for monthly.
            if (r.empty()) {
                const int n = f == 0 ? 1300 : f == 1 ? 520 : 240;
                r.assign(static_cast<size_t>(n), 0.0f);
                int date = 0;
                LoadCloseHistory(server, "I:SPX", r.data(), n, &date, f);
            }
            return &r;
        };
    }
    CCompareDoc doc(request, sources, {0, 0, 0});
    if (!doc.OnNewDocument(nullptr)) return 1;
    CCompareViewCore view(&doc);
    view.m_colorMode = true;
    pv::gfx::ImageCanvas canvas(width, height);
    // Daily (0) makes no call and leaves the view in the frame it starts with.
    if (tf > 0) view.SetTimeFrame(tf);
    view.FillLegend(canvas);
    view.Layout(canvas, width, height);
    view.SetTimeRange(range);
    view.PaintPicture(canvas, width, height);
    if (!pv::gfx::WritePng(canvas.GetBitmap(), png)) {
        std::fprintf(stderr, "chartrender: cannot write %s\n", png.c_str());
        return 1;
    }
    std::printf("%s: %d securities, %s, range %d\n", doc.GetTitle().c_str(), doc.m_symbolCount, frameName.c_str(), range);
    return 0;
}
