// Renders one chart view to PNG and SVG without a display: a security of the
// stand-in server, a ".ich" chart file, or a generated demo security.
//
//   chartrender [--host 127.0.0.1:PORT --symbol SYM | --ich FILE | --demo SYM]
//               [--frame daily|weekly|monthly|1min|5min|15min|hourly]
//               [--view N] [--bars N] [--size WxH] [--png OUT] [--svg OUT]
//               [--candles] [--semilog] [--save-ich FILE]
//               [--pnf-box SIZE] [--pnf-reversal N] [--pnf-dots] [--overlays]
//   chartrender --compare SYM,SYM,... --host H [...]  (CompareRender.cpp)
#include "shell/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "series/ChartMacro.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "tools/chartrender/RenderCalendar.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Turns one chart into a picture in a single pass: options, global chart settings, a chart from
// one of three sources, a layout, then one drawing into a bitmap and, on request, an SVG sink. The
// chart code reads its settings, session, local data and view bars from globals, so main sets
// these before it loads or draws and clears the pointers before their targets go. Whatever the
// source, the chart is recalculated and its axis tables built before drawing. FrameOf turns a
// frame name into the index used as time frame throughout, so its names must keep the order of the
// TF_ constants. A command line with "--compare" goes to RenderComparison instead.
int FrameOf(const std::string& name) {
    const char* names[] = {"daily", "weekly", "monthly", "1min", "5min", "15min", "hourly"};
    for (int i = 0; i < 7; ++i)
        if (name == names[i]) return i;
    return -1;
}

// A generated security: a trend with waves, daily swings and volume bursts.
void FillDemo(CKestroChart& chart, const std::string& symbol, int n) {
    CKestroBlock& b = *chart.m_record;
    b.m_ticker = symbol;
    b.m_companyName = "Demo Holdings & Co.";
    b.m_barCount = n;
    b.m_fromServer = 1;
    // All five arrays get n elements here, because the loop below writes by index.
    for (std::vector<float>* s : {&b.m_closes, &b.m_highs, &b.m_lows, &b.m_opens, &b.m_volumes})
        s->assign(static_cast<size_t>(n), 0.0f);
    // A fixed seed gives the same chart on every run, so pictures can be compared.
    unsigned seed = 7;
    auto rnd = [&seed]() {
        // Unsigned arithmetic wraps, which this generator relies on. Sixteen bits of the state are
        // scaled to -0.5 to 0.5: the first call turns seed 7 into 3429651764, takes 27733 from it
        // and returns about -0.077.
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0f - 0.5f;
    };
    float c = 30;
    for (int k = 0; k < n; ++k) {
        // The sine swings the drift between about -0.0034 and 0.0046, with one wave in roughly 483
        // bars, so the trend both rises and falls.
        const float drift = 0.0006f + 0.004f * std::sin(k * 0.013f);
        const float prev = c;
        // The floor of 1 keeps prices positive. For the first bar the factor is 1 + 0.0006 -
        // 0.0023, so 30 becomes about 29.95.
        c = std::max(1.0f, c * (1 + drift + 0.03f * rnd()));
        // The open lies within half a percent of the previous close, so bars join up without large
        // gaps.
        const float o = prev * (1 + 0.01f * rnd());
        b.m_opens[k] = o;
        b.m_closes[k] = c;
        // Starting from the larger of open and close and adding up to 0.6 percent keeps the high
        // at or above both; the low mirrors this from the smaller one.
        b.m_highs[k] = std::max(o, c) * (1 + 0.012f * std::fabs(rnd()));
        b.m_lows[k] = std::min(o, c) * (1 - 0.012f * std::fabs(rnd()));
        // The base volume runs from 2000 to 2750, and bars 0, 37, 74 and so on get 6000 more as
        // bursts.
        b.m_volumes[k] = 2000 + 1500 * std::fabs(rnd()) + (k % 37 == 0 ? 6000 : 0);
    }
    b.m_validBars = n;
    b.m_lastDate.SetYmd(20261130);
    chart.m_symbol = symbol;
    chart.m_companyName = b.m_companyName;
    chart.m_securityId = 1;
    chart.m_data.m_symbol = symbol;
    chart.LoadDaily(nullptr, 0);
    chart.RecalcAll();
    chart.BuildAxisTables();
    chart.AddSignalAnnotations();
}

} // namespace

int RenderComparison(int argc, char** argv);

int main(int argc, char** argv) {
    // Looked for before the normal parsing, which does not know "--compare" and would reject it.
    // The full argument list is passed on, so the option may stand anywhere.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--compare") == 0) return RenderComparison(argc, argv);
    std::string host, symbol, ich, demo, png, svg, saveIch, frameName = "daily";
    int view = 0, bars = 0, width = 1200, height = 700, candles = 0, semilog = 0, overlays = 0;
    // point and figure views: a custom box size (0 = by price band) and reversal
    float pnfBox = -1;
    int pnfReversal = 0, pnfDots = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (a == "--host") host = next();
        else if (a == "--symbol") symbol = next();
        else if (a == "--ich") ich = next();
        else if (a == "--demo") demo = next();
        else if (a == "--frame") frameName = next();
        else if (a == "--view") view = std::atoi(next().c_str());
        else if (a == "--bars") bars = std::atoi(next().c_str());
        else if (a == "--size") std::sscanf(next().c_str(), "%dx%d", &width, &height);
        else if (a == "--png") png = next();
        else if (a == "--svg") svg = next();
        else if (a == "--save-ich") saveIch = next();
        else if (a == "--candles") candles = 1;
        else if (a == "--semilog") semilog = 1;
        else if (a == "--pnf-box") pnfBox = static_cast<float>(std::atof(next().c_str()));
        else if (a == "--pnf-reversal") pnfReversal = std::atoi(next().c_str());
        else if (a == "--pnf-dots") pnfDots = 1;
        else if (a == "--overlays") overlays = 1;
        else {
            std::fprintf(stderr, "chartrender: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    const int tf = FrameOf(frameName);
    // One source is enough here. If several are given, the host wins over the chart file, and the
    // file over the demo.
    if (tf < 0 || width < 50 || height < 50 || (host.empty() && ich.empty() && demo.empty())) {
        std::fprintf(stderr, "usage: chartrender [--host H --symbol S | --ich FILE | --demo S] [--frame F] [--view N]\n"
                             "                   [--bars N] [--size WxH] [--png OUT] [--svg OUT] [--candles] [--semilog]\n"
                             "                   [--pnf-box SIZE] [--pnf-reversal N] [--pnf-dots] [--overlays]\n");
        return 2;
    }
    CViewBars table;
    table.SetViewBars(3, 0, 1300);
    table.Recompute();
    // The global points at a local of main, so it is set to null again before main returns
    // normally.
    g_pViewBars = &table;
    // Resetting comes before the point and figure changes below, which edit the views that exist
    // after it.
    g_chartMacro.ResetContents();
    g_chartSettings.candleStick = candles;
    g_chartSettings.semiLog = semilog;
    // A box of -1 means the option was not given, so box and reversal can be changed separately.
    // "--pnf-box 0.5" sets a fixed box of 0.5, "--pnf-box 0" turns the variable box on, and views
    // of other kinds in this frame are left alone.
    if (pnfBox >= 0 || pnfReversal > 0)
        for (int v = 0; v < g_chartMacro.GetViewCount(tf); ++v) {
            CMacroSpec* spec = g_chartMacro.GetView(tf, v);
            if (!spec->IsPointFigure()) continue;
            spec->m_pnfDefault = 0;
            if (pnfBox >= 0) {
                spec->m_variableBox = pnfBox == 0 ? 1 : 0;
                spec->m_boxSize = pnfBox;
            }
            if (pnfReversal > 0) spec->m_reversal = static_cast<int16_t>(pnfReversal);
        }

    // Declared before the chart so that server and local data are destroyed after it.
    CKestroServer server;
    std::unique_ptr<CKestroLocal> local;
    auto chart = std::make_unique<CKestroChart>();
    if (!host.empty()) {
        for (auto* h : {&server.m_logonHost, &server.m_dataHost, &server.m_headlineHost, &server.m_intervalHost,
                        &server.m_newsHost, &server.m_edgarHost})
            *h = host;
        server.m_user = "demo";
        server.m_password = "demo";
        server.m_loggedOn = 1;
        // Set before the security is loaded, together with the local data pointer and the history
        // flag below, since the loading code is given neither object as an argument.
        g_pServerSession = &server;
        if (!LoadRenderCalendar(server)) {
            std::fprintf(stderr, "chartrender: no reply from %s\n", host.c_str());
            return 1;
        }
        local = std::make_unique<CKestroLocal>();
        local->m_viewBars.SetViewBars(3, 0, 1300);
        local->m_viewBars.Recompute();
        g_pLocalData = local.get();
        g_config.m_historyFromServer = 1;
        // The same symbol goes into the data settings and the drawing settings, and both are set
        // before the market series is loaded.
        g_chartDataSettings.rsSymbol = "$OLV";
        g_chartSettings.rsSymbol = "$OLV";
        if (!chart->LoadSecurity(symbol, 0)) {
            std::fprintf(stderr, "chartrender: cannot load %s\n", symbol.c_str());
            return 1;
        }
        // The order matters: the requested frame and the market series are brought in first, then
        // everything is recalculated, and the axis tables are built last from the result.
        chart->LoadFromLocal(nullptr, 0);
        chart->LoadTimeFrame(tf);
        chart->LoadMarketSeries();
        chart->RecalcAll();
        chart->BuildAxisTables();
    } else if (!ich.empty()) {
        std::string bytes;
        // Files above 1 GiB (2 to the power of 30 bytes) are refused rather than read into memory.
        if (!pv::ReadFileBounded(ich, bytes, std::size_t(1) << 30)) {
            std::fprintf(stderr, "chartrender: cannot read %s\n", ich.c_str());
            return 1;
        }
        pv::ArchiveReader ar(bytes);
        if (!chart->Serialize(ar)) {
            std::fprintf(stderr, "chartrender: %s: %s\n", ich.c_str(), chart->LastError().c_str());
            return 1;
        }
        chart->RecalcAll();
        chart->BuildAxisTables();
    } else {
        // The demo has no server dates, so it starts from an empty calendar.
        ClearTradingCalendar();
        FillDemo(*chart, demo, 1800);
    }
    // Saved before the overlay settings and the layout are applied, so the file holds the chart as
    // loaded or generated. Serialize takes the writer here and the reader above.
    if (!saveIch.empty()) {
        pv::ArchiveWriter ar;
        chart->Serialize(ar);
        if (!pv::SaveFileAtomic(saveIch, ar.Data())) {
            std::fprintf(stderr, "chartrender: cannot write %s\n", saveIch.c_str());
            return 1;
        }
    }

    const int count = chart->GetBarCount(tf);
    // The layout below uses count - 1 as its last bar, which would be -1 without bars. A source
    // may well lack the requested frame.
    if (count <= 0) {
        std::fprintf(stderr, "chartrender: no bars in that time frame\n");
        return 1;
    }
    // every overlay layer: stop-losses, all annotation kinds, the earnings
    // line, markups, with the glyph library's pictures
    std::unique_ptr<pv::gfx::GlyphLibrary> glyphs;
    if (overlays) {
        g_chartSettings.showStopLoss = 1;
        g_chartSettings.showVorlik = 1;
        g_chartSettings.showRsVorlik = 1;
        g_chartSettings.chartOptions[16] = 1;
        g_chartSettings.chartOptions[17] = 1;
        glyphs = pv::gfx::GlyphLibrary::Open();
        // The chart borrows this pointer. The library is declared after the chart and so destroyed
        // before it, which is why the pointer is cleared once drawing is done.
        chart->m_glyphs = glyphs.get();
    }
    CChartLayout layout;
    // The earnings line needs the overlays option, a daily, weekly or monthly frame, and at least
    // one earnings entry in the chart's data.
    layout.m_epsShown = layout.m_epsActive = overlays && tf <= TF_MONTHLY && chart->m_data.m_epsCount > 0;
    layout.m_timeFrame = tf;
    layout.m_viewIndex = view;
    layout.m_lastBar = count - 1;
    // Without "--bars" the window is 260 daily, 156 weekly, 120 monthly or 156 intraday bars. With
    // 1800 daily bars that shows 1540 to 1799; asking for more than exist starts at bar 0.
    const int shown = bars > 0 ? bars : (tf == TF_DAILY ? 260 : tf == TF_WEEKLY ? 156 : tf == TF_MONTHLY ? 120 : 156);
    layout.m_firstBar = std::max(0, count - shown);
    layout.m_candlesticks = candles;
    layout.m_semiLog = semilog;
    layout.m_pnfDots = pnfDots;
    pv::gfx::ImageCanvas dc(width, height);
    layout.CreateFonts(dc, width, height, height, 0, 0);
    CSvgSink sink;
    // With the sink attached, the drawing calls below feed the bitmap and the SVG text together,
    // so both come from one pass.
    if (!svg.empty()) chart->m_svg = &sink;
    chart->Draw(dc, layout);
    // Markups are a separate call after Draw, so they land on top of the finished chart, and they
    // run while the sink is still attached.
    if (overlays) chart->DrawMarkups(dc, layout);
    chart->m_svg = nullptr;
    chart->m_glyphs = nullptr;
    if (!png.empty() && !pv::gfx::WritePng(dc.GetBitmap(), png)) {
        std::fprintf(stderr, "chartrender: cannot write %s\n", png.c_str());
        return 1;
    }
    if (!svg.empty()) {
        // The sink holds just the drawing elements; the XML header and the outer svg element,
        // sized like the canvas, are added around them here.
        std::string doc = "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\n";
        doc += "<svg width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
               "\" xmlns=\"http://www.w3.org/2000/svg\">\n";
        doc += sink.Text();
        doc += "</svg>\n";
        if (!pv::SaveFileAtomic(svg, doc)) {
            std::fprintf(stderr, "chartrender: cannot write %s\n", svg.c_str());
            return 1;
        }
    }
    std::string name;
    // The name is looked up for the view index held in the layout after drawing, so the printed
    // line reports the index and name that belong together.
    g_chartMacro.GetViewName(tf, layout.m_viewIndex, name);
    std::printf("%s %s view %d \"%s\": bars %d-%d of %d\n", chart->m_symbol.c_str(), TimeFrameName(tf), layout.m_viewIndex,
                name.c_str(), layout.m_firstBar, layout.m_lastBar, count);
    // Cleared while the server, local data and view bars still exist, so nothing that runs during
    // their destruction finds a pointer to a dead object.
    g_pServerSession = nullptr;
    g_pLocalData = nullptr;
    g_pViewBars = nullptr;
    return 0;
}
