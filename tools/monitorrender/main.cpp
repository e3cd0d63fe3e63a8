// monitorrender: paints a quote monitor file with fixture quotes to a PNG.
//
//   monitorrender IN.qmn QUOTES OUT.png [options]
//     --size WxH        window size (default 640x240)
//     --active N        the active cell (flat index; default none)
//     --select A:B      a selection of flat indexes A to B
//     --blink SYM=N     the trade display's remaining ticks of SYM's cells
//     --trade MODE      0 blink, 1 invert, 2 underline, 3 none
//   monitorrender --demo NAME OUT.qmn
//     writes a demo monitor: states, fixed, preset-N
//
// QUOTES has one quote a line: SYMBOL LAST CHANGE VOLUME [PREVCLOSE HIGH LOW
// BID ASK BIDSIZE ASKSIZE]; "#" starts a comment. Symbols that the file does
// not name are unknown to the hub.
#include "libs/pricewall/MonitorPaint.h"
#include "platform/base/FileIO.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

// A quote hub that serves the fixture quotes.
class FixtureHub : public pv::MessageTarget {
public:
    FixtureHub() : pv::MessageTarget(nullptr) {}
    ~FixtureHub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message != WM_QF_SUBSCRIBE) return 0;
        auto* r = reinterpret_cast<QUOTE_REQUEST*>(lParam);
        auto it = quotes.find(r->symbol);
        if (it == quotes.end()) return -1;
        r->quote = it->second.get();
        return 0;
    }
    std::map<std::string, std::unique_ptr<RTQUOTE>> quotes;
};

bool ReadQuotes(const std::string& path, FixtureHub& hub) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream s(line);
        std::string sym;
        float v[11] = {0, 0, 0, 100, 0, 0, 0, 0, 100, 100, 0};
        s >> sym;
        for (float& x : v)
            if (!(s >> x)) break;
        auto q = std::make_unique<RTQUOTE>();
        CopySymbolField(q->symbol, sizeof q->symbol, sym);
        q->last = v[0];
        q->change = v[1];
        q->volume = v[2];
        q->previousClose = v[3];
        q->high = v[4] ? v[4] : v[0];
        q->low = v[5] ? v[5] : v[0];
        q->bid = v[6];
        q->ask = v[7];
        q->bidSize = v[8];
        q->askSize = v[9];
        q->open = v[0] - v[1];
        q->hour = 10;
        q->minute = 30;
        hub.quotes[sym] = std::move(q);
    }
    return true;
}

int Demo(const std::string& name, const std::string& out) {
    CPricewallCore m;
    if (name == "states") {
        m.m_strTitle = "States";
        for (const char* s : {"UP", "DOWN", "FLAT", "NOVOL", "NOQUOTE", "SEL1", "SEL2", "ACTIVE", "BLNK4", "BLNK3",
                              "STOP s=30", "LIMIT l=20", "BOTH s=30 l=20"})
            m.AddSymbol(s, -1);
    } else if (name == "fixed") {
        m.m_strTitle = "Fixed";
        m.m_cellMatrix.SetLayout(1, 0);
        m.m_cellMatrix.List(0)->m_nFixedRows = 6;
        m.m_nRows = 6;
        m.m_bColHeadings = true;
        m.m_bFieldHeadings = true;
        const char* cells[] = {"*Energy", "XOM", "CVX", nullptr, "*Tech", "IBM", "*Banks", "JPM", "BAC", nullptr, nullptr,
                               "WFC"};
        for (int i = 0; i < 12; ++i)
            if (cells[i]) m.AddSymbol(cells[i], i);
    } else if (name.rfind("preset-", 0) == 0) {
        m.m_nQuoteFormat = std::atoi(name.c_str() + 7);
        m.m_bFieldHeadings = true;
        for (const char* s : {"UP", "DOWN", "FLAT", "NOVOL", "IBM", "XOM"}) m.AddSymbol(s, -1);
    } else {
        std::fprintf(stderr, "unknown demo %s\n", name.c_str());
        return 2;
    }
    if (!pv::SaveFileAtomic(out, m.Serialize())) return 1;
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--demo") == 0) return Demo(argv[2], argv[3]);
    if (argc < 4) {
        std::fprintf(stderr, "usage: monitorrender IN.qmn QUOTES OUT.png [--size WxH] [--active N] "
                             "[--select A:B] [--blink SYM=N] [--trade MODE]\n");
        return 2;
    }
    FixtureHub hub;
    if (!ReadQuotes(argv[2], hub)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 1;
    }
    CPricewallCore m;
    m.SetQuoteFactory(hub.GetSafeHwnd());
    if (!m.LoadMonitor(argv[1])) {
        std::fprintf(stderr, "cannot load %s: %s\n", argv[1], m.LastError().c_str());
        return 1;
    }
    int width = 640, height = 240;
    m.m_nActiveCell = -1;
    std::map<std::string, int> blinks;
    for (int i = 4; i + 1 < argc; i += 2) {
        const std::string opt = argv[i], val = argv[i + 1];
        if (opt == "--size") {
            std::sscanf(val.c_str(), "%dx%d", &width, &height);
        } else if (opt == "--active") {
            m.m_nActiveCell = std::atoi(val.c_str());
        } else if (opt == "--select") {
            m.m_bSelection = std::sscanf(val.c_str(), "%d:%d", &m.m_nSelFirst, &m.m_nSelLast) == 2;
            m.m_nSelAnchor = m.m_nSelFirst;
        } else if (opt == "--blink") {
            const auto eq = val.find('=');
            if (eq != std::string::npos) blinks[val.substr(0, eq)] = std::atoi(val.c_str() + eq + 1);
        } else if (opt == "--trade") {
            m.SetOnTrade(std::atoi(val.c_str()));
        }
    }
    for (const auto& [sym, n] : blinks) {
        auto it = m.m_symbolMap.find(sym);
        for (CQuoteCell* c = it == m.m_symbolMap.end() ? nullptr : it->second; c; c = c->m_pNext) c->m_nBlink = n;
    }
    pv::gfx::ImageCanvas dc(width, height);
    MonitorLayout layout;
    layout.RecalcFormat(m, &dc);
    layout.RecalcLayout(m, width, height);
    PaintMonitor(m, layout, dc, {0, 0, width, height});
    std::string error;
    if (!pv::gfx::WritePng(dc.GetBitmap(), argv[3], &error)) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[3], error.c_str());
        return 1;
    }
    return 0;
}
