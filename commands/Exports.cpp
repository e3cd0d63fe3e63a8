/*
 * Writes two files from the active list into the documents folder and builds the addresses used to
 * show pages. For the ATR table, ExportAtrTable connects the active list and the price history to
 * WriteAtrTable, which turns each symbol's bars into one CSV line through ComputeAtrRow and
 * AtrLine. For the comparison report, RunComparisonReport has LoadComparisonSections intersect the
 * positive and negative lists and their changes with the active list, and ComparisonReportHtml
 * lays the six results out as a page. The order of those six sections is shared between the loader
 * and the layout and must stay the same in both.
 */
#include "commands/Exports.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "lists/ISList.h"
#include "platform/base/Paths.h"
#include "series/Indicators.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <string_view>

namespace appcmd {

namespace {

// One symbol's series, zeroed for each symbol.
struct ATR_SERIES {
    // The arrays run in parallel: one index is the same bar in each, with the oldest at 0 and the
    // newest at kAtrBars - 1.
    float close[kAtrBars], high[kAtrBars], low[kAtrBars], range[kAtrBars];
    float atr4[kAtrBars], atr8[kAtrBars], offset4[kAtrBars], offset8[kAtrBars];
    float up4[kAtrBars], up8[kAtrBars], down4[kAtrBars], down8[kAtrBars];
};

// Lets ExportFile close its file on every way out, including the early returns and breaks.
struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};
using ExportFile = std::unique_ptr<std::FILE, FileCloser>;

// Symbols joined by ", "; with `breakEvery` the separator after every that
// many symbols is ",\n".
std::string JoinReportSymbols(const std::vector<std::string>& symbols, int breakEvery) {
    std::string out;
    for (size_t i = 0; i < symbols.size(); ++i) {
        // With breakEvery 13 the line breaks follow the 13th, 26th and 39th symbols, and never the
        // last one. A value of 0 is caught before the modulo, which would otherwise divide by
        // zero.
        if (i > 0) out += breakEvery > 0 && i % static_cast<size_t>(breakEvery) == 0 ? ",\n" : ", ";
        out += HtmlEscape(symbols[i]);
    }
    return out;
}

// The documents folder of the settings; the desktop's when none is set.
std::string DocumentsFolder() {
    const std::string folder = g_config.GetDocumentsPath();
    return folder.empty() ? pv::DocumentsDir() : folder;
}

constexpr const char* kActivityLines =
    "<span style=\"font-weight: bold;\">Activity:</span><br\n"
    " style=\"font-weight: bold;\">\n";

// The label goes into the markup unescaped, so pass fixed text only; data belongs in
// JoinReportSymbols, which escapes it.
std::string Bold(const std::string& label) {
    return "<span style=\"font-weight: bold;\">&nbsp;&nbsp;&nbsp; " + label + ":</span>&nbsp;&nbsp;&nbsp;\n";
}

} // namespace

// ---- ATR table ----

bool RunsIntoNewerWeek(int dailyYmd, int weeklyYmd) {
    CKestroDay w(weeklyYmd);
    // Without a usable weekly date there is nothing to compare, and the caller then works with the
    // weekly bars alone.
    if (w.m_serial == 0) return false;
    CKestroDay friday;
    // Moves to weekday number 5 of the weekly bar's week: a bar on weekday 3 goes 2 days forward,
    // one on weekday 5 stays. NextTradingDay then makes this the first trading day after that
    // week, so a daily bar from that day on belongs to a newer week.
    friday.SetSerial(static_cast<unsigned short>(w.m_serial + 5 - w.GetWeekday()));
    friday.NextTradingDay();
    const CKestroDay d(dailyYmd);
    return d >= friday;
}

// Both bar arrays must hold kAtrBars entries with the newest last. The steps build on each other:
// true range, its 4 and 8 bar averages, three times those as offsets, then the trailing stops, of
// which only the newest values are returned.
ATR_ROW ComputeAtrRow(const std::string& symbol, const HISTORY_BAR* daily, int dailyYmd, const HISTORY_BAR* weekly,
                      int weeklyYmd) {
    auto s = std::make_unique<ATR_SERIES>(); // zeroed
    const bool newer = RunsIntoNewerWeek(dailyYmd, weeklyYmd);
    const int n = kAtrBars;
    for (int k = 0; k < n; ++k) {
        // When the daily data has reached a newer week, the weekly series moves one place back and
        // the last daily bar takes the end. With n = 5, places 0 to 3 would take weekly[1] to
        // weekly[4] and place 4 daily[4]; weekly[0] drops out so the length stays n.
        const HISTORY_BAR* b = nullptr;
        if (!newer)
            b = &weekly[k];
        else if (k < n - 1)
            b = &weekly[k + 1];
        else
            b = &daily[n - 1];
        s->close[k] = b->close;
        s->high[k] = b->high;
        s->low[k] = b->low;
    }
    // The closes must be filled first, because gaps in the highs and lows are filled from them.
    FillGapsForward(s->close, n);
    FillGapsFromSeries(s->high, s->close, n);
    FillGapsFromSeries(s->low, s->close, n);
    // Finds the first bar with a close, so that the averages do not start on the empty bars before
    // the history begins. If no bar has a close, start ends at n.
    int start = 0;
    while (start < n && s->close[start] < 0.0001f) ++start;
    CalcTrueRange(s->high, s->low, s->close, s->range, n);
    CalcMovingAverage(s->range, s->atr4, 4, n, start);
    CalcMovingAverage(s->range, s->atr8, 8, n, start);
    // An average range of 1.5 gives an offset of 4.5, the distance handed to the stop
    // calculations.
    MultiplyByValue(s->atr4, s->offset4, 3.0f, n);
    MultiplyByValue(s->atr8, s->offset8, 3.0f, n);
    CalcUpsideTrailingStop(s->offset4, s->close, s->up4, n);
    CalcUpsideTrailingStop(s->offset8, s->close, s->up8, n);
    CalcDownsideTrailingStop(s->offset4, s->close, s->down4, n);
    CalcDownsideTrailingStop(s->offset8, s->close, s->down8, n);
    ATR_ROW row;
    row.symbol = symbol;
    row.close = s->close[n - 1];
    row.up4 = s->up4[n - 1];
    row.up8 = s->up8[n - 1];
    row.down4 = s->down4[n - 1];
    row.down8 = s->down8[n - 1];
    return row;
}

std::string AtrLine(const ATR_ROW& r) {
    // Only the numbers pass through the fixed buffer; the symbol is joined as a string, so its
    // length does not matter here. A close of 10.5 is written as 10.500.
    char numbers[200];
    std::snprintf(numbers, sizeof numbers, ",%0.3f,%0.3f,%0.3f,%0.3f,%0.3f\n", static_cast<double>(r.close),
                  static_cast<double>(r.up4), static_cast<double>(r.up8), static_cast<double>(r.down4),
                  static_cast<double>(r.down8));
    return r.symbol + numbers;
}

std::string AtrTablePath(const std::string& documentsFolder) { return pv::JoinPath(documentsFolder, "atrdump.csv"); }

ATR_TABLE_RESULT WriteAtrTable(const std::string& path, int count, const ATR_TABLE_HOST& host) {
    ATR_TABLE_RESULT result;
    result.path = path;
    // Returns before the file is opened, so an existing table survives an empty list or an
    // incomplete host; opened stays false.
    if (count < 1 || !host.loadBars || !host.nextSymbol) return result;
    ExportFile file(std::fopen(path.c_str(), "w"));
    if (!file) return result;
    result.opened = true;
    std::vector<HISTORY_BAR> daily(kAtrBars), weekly(kAtrBars);
    for (int i = 0; i < count; ++i) {
        // Asked before each symbol with the number already gone through. A false answer ends the
        // loop, and the lines written so far stay in the file.
        if (host.step && !host.step(i, count)) {
            result.cancelled = true;
            break;
        }
        // The buffers are reused, so they are zeroed for each symbol; otherwise a short history
        // would keep bars of the symbol before it.
        daily.assign(kAtrBars, HISTORY_BAR{});
        weekly.assign(kAtrBars, HISTORY_BAR{});
        int securityId = 0;
        // Called exactly once per pass, before any skip, so a symbol without bars does not hold up
        // the walk. Only the first pass asks for a restart.
        const std::string symbol = host.nextSymbol(i == 0, &securityId);
        if (symbol.empty()) continue;
        int dailyYmd = 0, weeklyYmd = 0;
        if (host.loadBars(symbol, securityId, 0, daily.data(), &dailyYmd) < 1) continue;
        if (host.loadBars(symbol, securityId, 1, weekly.data(), &weeklyYmd) < 1) continue;
        const std::string line = AtrLine(ComputeAtrRow(symbol, daily.data(), dailyYmd, weekly.data(), weeklyYmd));
        if (std::fputs(line.c_str(), file.get()) < 0) break;
        ++result.lines;
    }
    // Reports the full count at the end so that a progress display can finish. The answer is
    // ignored, as nothing is left to cancel.
    if (host.step && !result.cancelled) host.step(count, count);
    return result;
}

ATR_TABLE_RESULT ExportAtrTable(const std::function<bool(int done, int total)>& step) {
    CISList& active = theApp.m_activeList;
    ATR_TABLE_HOST host;
    host.step = step;
    // Next is given no position, so the list itself keeps the place of the walk; code run from
    // step must not walk the active list too.
    host.nextSymbol = [&active](bool first, int* securityId) {
        return first ? active.First(securityId) : active.Next(securityId);
    };
    host.loadBars = [](const std::string& symbol, int securityId, int timeFrame, HISTORY_BAR* bars, int* newest) {
        int date = 0;
        // The last entry is handed out as the date of the newest bar, which RunsIntoNewerWeek
        // compares; without bars or dates it is 0.
        std::vector<uint32_t> dates;
        const int n = LoadPriceHistory(theApp.m_server, symbol, securityId, bars, kAtrBars, &date, nullptr, &dates,
                                       timeFrame);
        *newest = n > 0 && !dates.empty() ? static_cast<int>(dates.back()) : 0;
        return n;
    };
    return WriteAtrTable(AtrTablePath(DocumentsFolder()), active.m_count, host);
}

// ---- weekly Ridgeline comparison report ----

std::string HtmlEscape(const std::string& text) {
    // Each input character is looked at once, so the ampersand of an entity just written is not
    // escaped again.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string SafeTitleForFileName(const std::string& title) {
    std::string out = title;
    for (char& c : out) {
        // The unsigned value keeps bytes above 127 from counting as control characters.
        // Replacement is one for one: "A/B: C" becomes "A_B_ C".
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::string ComparisonReportPath(const std::string& documentsFolder, const std::string& listTitle) {
    // A list titled "Tech/US" gives mktcomp_Tech_US.htm, an untitled one plain mktcomp.htm.
    std::string name = "mktcomp";
    if (!listTitle.empty()) name += "_" + SafeTitleForFileName(listTitle);
    return pv::JoinText(documentsFolder, name + ".htm");
}

std::string ComparisonReportHtml(const COMPARISON_SECTIONS& s) {
    std::string out =
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n"
        "<html>\n"
        "<head>\n"
        "  <meta http-equiv=\"content-type\"\n"
        " content=\"text/html; charset=ISO-8859-1\">\n"
        "  <title>Ridgeline Comparison</title>\n"
        "  <meta name=\"author\" content=\"KESTRO\">\n"
        "</head>\n"
        "<body style=\"color: rgb(0, 0, 0); background-color: rgb(255, 255, 255);\"\n"
        " link=\"#ff0000\" alink=\"#0000ff\" vlink=\"#800080\">\n"
        "<span style=\"font-weight: bold;\">Ridgeline Comparison Report</span><br>\n"
        "<br>\n";
    // Entry i is the heading for section i as LoadComparisonSections fills it: the positive list,
    // its additions and deletions, then the same for the negative list.
    const std::string heads[6] = {
        "<span style=\"font-weight: bold;\">Positive List:</span><br>\n&nbsp;&nbsp;&nbsp; ",
        std::string(kActivityLines) + Bold("Add Pos"),
        Bold("Del Pos"),
        "<span style=\"font-weight: bold;\">Negative List:</span><br>\n&nbsp;&nbsp;&nbsp; ",
        std::string(kActivityLines) + Bold("Add Neg"),
        Bold("Del Neg"),
    };
    for (int i = 0; i < 6; ++i) {
        out += heads[i];
        // The two full lists, 0 and 3, break after every 13 symbols; the change lists stay on one
        // line. The breaks shape the page source only, as HTML shows a newline as a space.
        out += JoinReportSymbols(s[static_cast<size_t>(i)], i == 0 || i == 3 ? 13 : 0);
        out += "<br>\n<br>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

COMPARISON_SECTIONS LoadComparisonSections(int activeInstance) {
    COMPARISON_SECTIONS sections;
    CISList temp;
    struct PART {
        const char* list;
        const char* changes; // null: the list itself
    };
    const PART parts[6] = {{"positive", nullptr}, {"positive", "ADDITIONS"}, {"positive", "DELETIONS"},
                           {"negative", nullptr}, {"negative", "ADDITIONS"}, {"negative", "DELETIONS"}};
    for (int i = 0; i < 6; ++i) {
        // One temporary list serves all six parts, so it is reset between them; the first part
        // finds it new.
        if (i > 0) temp.Reset(2);
        const PART& p = parts[i];
        const bool loaded = p.changes ? temp.LoadChanges(p.list, p.changes, true) : temp.LoadByName(p.list, true);
        // A part that cannot be loaded or intersected leaves its section empty. Going on instead
        // of returning also makes sure that ReleaseInstance is reached.
        if (!loaded || !temp.Common(activeInstance)) continue;
        theApp.m_server.GetWorkListSymbols(&sections[static_cast<size_t>(i)], temp.m_instanceId);
    }
    temp.ReleaseInstance();
    return sections;
}

bool RunComparisonReport(const std::function<void(const std::string& path)>& open) {
    const std::string path = ComparisonReportPath(DocumentsFolder(), theApp.m_activeList.m_title);
    // Opened before the lists are loaded, so a path that cannot be written fails without any
    // server work.
    ExportFile file(std::fopen(path.c_str(), "w"));
    if (!file) return false;
    const std::string html = ComparisonReportHtml(LoadComparisonSections(theApp.m_activeList.m_instanceId));
    const bool written = std::fputs(html.c_str(), file.get()) >= 0;
    // Closing writes out the buffered text, so this must precede open, which would otherwise be
    // given a file that may still be incomplete.
    file.reset();
    if (written && open) open(path);
    return written;
}

std::string FileUrl(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (char c : path) {
        // isalnum needs a non-negative value, and the shifts below need the plain byte. A space,
        // 32, gives hex[2] and hex[0], so "%20"; a multi-byte character is encoded byte by byte.
        const auto u = static_cast<unsigned char>(c);
        if (std::isalnum(u) || std::string_view("/-_.~").find(c) != std::string_view::npos) {
            url += c;
        } else {
            url += '%';
            url += hex[u >> 4];
            url += hex[u & 15];
        }
    }
    return url;
}

// ---- Ridgeline page ----

std::string RidgelineUrl(const std::string& webHost) {
    // An empty result tells the caller that no host is set.
    if (webHost.empty()) return std::string();
    // Trailing slashes are then dropped so that the joined path has a single one.
    std::string url = CKestroServer::HostUrl(webHost);
    while (!url.empty() && url.back() == '/') url.pop_back();
    return url + "/ridgeline/ridgeline.xml";
}

} // namespace appcmd
