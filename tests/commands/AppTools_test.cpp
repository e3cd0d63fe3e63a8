// The application's tools without a server: the trendline date and the
// texts and calls of the analysis and the alarms, the default access and the
// flag word, the ATR table over generated bars, the comparison report's page
// and file name with hostile titles and symbols, and the calls of the
// server-side user commands with hostile typed texts.
#include "commands/Exports.h"
#include "commands/TrendTools.h"
#include "commands/UserCommands.h"

#include "shell/KestroConfig.h"
#include "server/PriceHistory.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// ---- trendline and alarm tools ----

TEST(TrendTools, TrendlineDates) {
    const struct {
        const char* text;
        int ymd;
    } cases[] = {
        {"2024-03-15 10:11:12", 20240315}, // 19 characters
        {"20240315", 20240315},            // run together
        {"2024-03-15", 20240315},          // longer than 9 with a '-'
        {"20240315 101112", 20240315},     // no '-': the first eight
        {"2024-3-15", 0},                  // nine characters, not a date of either form
        {"2024031", 0},                    // too short
        {"", 0},
        {"00000000", 0},                   // not above 0
        {"abcd-ef-gh", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseTrendlineDate(c.text), c.ymd) << c.text;
}

TEST(TrendTools, TextsAndCalls) {
    EXPECT_EQ(appcmd::FilterAlarmsText(1), "1 Stock has a Filter Alarm");
    EXPECT_EQ(appcmd::FilterAlarmsText(0), "0 Stocks have Filter Alarms");
    EXPECT_EQ(appcmd::FilterAlarmsText(12), "12 Stocks have Filter Alarms");
    EXPECT_EQ(appcmd::FilterAlarmDigestCall(3, 2), "filter_alarm_view(NULL,NULL,'FILTER_ITEM','DAILY_DIGEST',3,2)");
    // An active list on instance 2 puts the work list on 3; below 2 it is 3 too.
    EXPECT_EQ(appcmd::WorkListMinimum(2), 3);
    EXPECT_EQ(appcmd::WorkListMinimum(7), 8);
    EXPECT_EQ(appcmd::WorkListMinimum(-1), 3);
    EXPECT_EQ(appcmd::ImportedTrendlinesText(1), "1 Trendline was imported.");
    EXPECT_EQ(appcmd::ImportedTrendlinesText(0), "0 Trendlines were imported.");
    EXPECT_EQ(appcmd::ImportedTrendlinesText(5), "5 Trendlines were imported.");
}

TEST(TrendTools, DefaultAccessAndFlag) {
    const int before = g_config.m_trendlineCreateAccess;
    for (int id = 34410; id <= 34412; ++id) {
        appcmd::SetTrendlineAccess(id);
        EXPECT_EQ(g_config.m_trendlineCreateAccess, id - 34410);
        for (int other = 34410; other <= 34412; ++other)
            EXPECT_EQ(appcmd::TrendlineAccessTicked(other), other == id) << id << " " << other;
    }
    appcmd::SetTrendlineAccess(34413); // not an access command
    EXPECT_EQ(g_config.m_trendlineCreateAccess, 2);
    EXPECT_EQ(appcmd::TrendlineAccessOf(34409), -1);
    appcmd::SetTrendlineAccess(34410 + before);

    appcmd::SetTrendlineFlag(34408);
    EXPECT_EQ(appcmd::TrendlineFlag(), 1);
    EXPECT_TRUE(appcmd::TrendlineFlagTicked(34408));
    EXPECT_FALSE(appcmd::TrendlineFlagTicked(34409));
    appcmd::SetTrendlineFlag(34409);
    EXPECT_EQ(appcmd::TrendlineFlag(), 0);
    EXPECT_FALSE(appcmd::TrendlineFlagTicked(34408));
    EXPECT_TRUE(appcmd::TrendlineFlagTicked(34409));
}

// ---- ATR table ----

// kAtrBars bars, the last `filled` of them at `close` with a range of 2.
std::vector<HISTORY_BAR> Bars(float close, int filled = appcmd::kAtrBars) {
    std::vector<HISTORY_BAR> bars(appcmd::kAtrBars, HISTORY_BAR{});
    for (int k = appcmd::kAtrBars - filled; k < appcmd::kAtrBars; ++k)
        bars[static_cast<size_t>(k)] = HISTORY_BAR{close, close + 1, close - 1, close, 1000, 1};
    return bars;
}

TEST(AtrTable, NewerWeek) {
    // Week of Monday 2024-03-11: its Friday is the 15th, the next trading day the 18th.
    const struct {
        int daily, weekly;
        bool newer;
    } cases[] = {
        {20240315, 20240311, false}, {20240315, 20240315, false}, {20240318, 20240315, true},
        {20240318, 20240311, true},  {20240322, 20240313, true},  {20240314, 20240313, false},
    };
    for (const auto& c : cases) EXPECT_EQ(appcmd::RunsIntoNewerWeek(c.daily, c.weekly), c.newer) << c.daily;
}

TEST(AtrTable, RowFromTheWeeksOrThisWeekSoFar) {
    const std::vector<HISTORY_BAR> weekly = Bars(100);
    std::vector<HISTORY_BAR> daily = Bars(100);
    daily.back() = HISTORY_BAR{130, 131, 129, 130, 1000, 1};
    // A daily bar in the same week leaves the weekly bars as they are: a
    // steady close with a range of 2 gives stops 3 x 2 away.
    const appcmd::ATR_ROW same = appcmd::ComputeAtrRow("ZEL", daily.data(), 20240314, weekly.data(), 20240311);
    EXPECT_EQ(appcmd::AtrLine(same), "ZEL,100.000,94.000,94.000,106.000,106.000\n");
    // In the week after, the newest element is that daily bar.
    const appcmd::ATR_ROW next = appcmd::ComputeAtrRow("ZEL", daily.data(), 20240318, weekly.data(), 20240311);
    EXPECT_FLOAT_EQ(next.close, 130);
    EXPECT_NE(appcmd::AtrLine(next), appcmd::AtrLine(same));
    // A short history (zero bars in front) gives the same steady stops.
    const std::vector<HISTORY_BAR> shortWeeks = Bars(100, 12);
    const appcmd::ATR_ROW young = appcmd::ComputeAtrRow("NEW", daily.data(), 20240314, shortWeeks.data(), 20240311);
    EXPECT_EQ(appcmd::AtrLine(young), "NEW,100.000,94.000,94.000,106.000,106.000\n");
}

// A list of symbols and the bars the server has for them.
struct FakeAtrServer {
    std::vector<std::string> symbols;
    std::map<std::string, int> weeklyMissing; // symbols without weekly bars
    size_t next = 0;
    int cancelAt = -1;
    appcmd::ATR_TABLE_HOST Host() {
        appcmd::ATR_TABLE_HOST h;
        h.nextSymbol = [this](bool first, int* id) {
            if (first) next = 0;
            *id = static_cast<int>(next) + 1;
            return next < symbols.size() ? symbols[next++] : std::string();
        };
        h.loadBars = [this](const std::string& symbol, int, int timeFrame, HISTORY_BAR* bars, int* ymd) {
            if (timeFrame == 1 && weeklyMissing.count(symbol)) return 0;
            const std::vector<HISTORY_BAR> made = Bars(50);
            std::copy(made.begin(), made.end(), bars);
            *ymd = 20240314;
            return appcmd::kAtrBars;
        };
        h.step = [this](int done, int) { return done != cancelAt; };
        return h;
    }
};

TEST(AtrTable, FileInTheDocumentsFolder) {
    pvtest::TempDir dir;
    EXPECT_EQ(appcmd::AtrTablePath(dir.Path()), dir.Path() + "/atrdump.csv");
    const std::string path = appcmd::AtrTablePath(dir.Path());
    FakeAtrServer server;
    server.symbols = {"AAA", "BBB", "CCC"};
    server.weeklyMissing["BBB"] = 1;
    appcmd::ATR_TABLE_RESULT r = appcmd::WriteAtrTable(path, 3, server.Host());
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.lines, 2);
    EXPECT_EQ(pvtest::ReadFile(path),
              "AAA,50.000,44.000,44.000,56.000,56.000\nCCC,50.000,44.000,44.000,56.000,56.000\n");
    // Cancel before the second symbol keeps the first line; the file is closed.
    server.cancelAt = 1;
    r = appcmd::WriteAtrTable(path, 3, server.Host());
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(pvtest::ReadFile(path), "AAA,50.000,44.000,44.000,56.000,56.000\n");
    // An empty list makes no file.
    const std::string other = dir.Path() + "/none.csv";
    r = appcmd::WriteAtrTable(other, 0, server.Host());
    EXPECT_FALSE(r.opened);
    struct stat st;
    EXPECT_NE(::stat(other.c_str(), &st), 0);
    // A folder that is not there: nothing is written and the caller is told.
    r = appcmd::WriteAtrTable(dir.Path() + "/missing/atrdump.csv", 3, server.Host());
    EXPECT_FALSE(r.opened);
    EXPECT_EQ(r.lines, 0);
}

// ---- comparison report ----

TEST(ComparisonReport, FileNames) {
    const struct {
        const char* title;
        const char* name;
    } cases[] = {
        {"", "mktcomp.htm"},
        {"Tech", "mktcomp_Tech.htm"},
        {"../../etc/passwd", "mktcomp_.._.._etc_passwd.htm"},
        {"a\\b:c*d?e\"f<g>h|i", "mktcomp_a_b_c_d_e_f_g_h_i.htm"},
        {"line\nbreak\ttab", "mktcomp_line_break_tab.htm"},
        {"..", "mktcomp_...htm"},
        {"Z\xFCrich", "mktcomp_Z\xC3\xBCrich.htm"},
    };
    for (const auto& c : cases) EXPECT_EQ(appcmd::ComparisonReportPath("/docs", c.title), std::string("/docs/") + c.name) << c.title;
    EXPECT_EQ(appcmd::ComparisonReportPath("/docs/", "x"), "/docs/mktcomp_x.htm");
}

TEST(ComparisonReport, PageAndSeparators) {
    appcmd::COMPARISON_SECTIONS s;
    for (int i = 1; i <= 15; ++i) s[0].push_back("P" + std::to_string(i));
    s[1] = {"A1", "A2"};
    for (int i = 1; i <= 15; ++i) s[4].push_back("N" + std::to_string(i));
    s[3] = {"<script>", "AT&T", "O'NEIL"};
    const std::string html = appcmd::ComparisonReportHtml(s);
    EXPECT_EQ(html.rfind("<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\n<html>\n<head>\n", 0), 0u);
    EXPECT_NE(html.find("  <title>Ridgeline Comparison</title>\n"), std::string::npos);
    // Positive list: ",\n" before the 14th, ", " before the 15th.
    EXPECT_NE(html.find("&nbsp;&nbsp;&nbsp; P1, P2, "), std::string::npos);
    EXPECT_NE(html.find("P13,\nP14, P15<br>\n<br>\n"), std::string::npos);
    // Activity sections: ", " throughout.
    EXPECT_NE(html.find("Add Pos:</span>&nbsp;&nbsp;&nbsp;\nA1, A2<br>\n<br>\n"), std::string::npos);
    EXPECT_NE(html.find("N13, N14, N15<br>"), std::string::npos);
    // Symbols are text, never markup.
    EXPECT_EQ(html.find("<script>"), std::string::npos);
    EXPECT_NE(html.find("&lt;script&gt;, AT&amp;T, O&#39;NEIL<br>"), std::string::npos);
    // An empty section writes its headings and the two breaks.
    EXPECT_NE(html.find("Del Neg:</span>&nbsp;&nbsp;&nbsp;\n<br>\n<br>\n</body>\n</html>\n"), std::string::npos);
    EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");
}

TEST(ComparisonReport, FileUrls) {
    EXPECT_EQ(appcmd::FileUrl("/home/u/Documents/mktcomp.htm"), "file:///home/u/Documents/mktcomp.htm");
    EXPECT_EQ(appcmd::FileUrl("/d/mktcomp_A #1?x%.htm"), "file:///d/mktcomp_A%20%231%3Fx%25.htm");
    EXPECT_EQ(appcmd::FileUrl("/d/\xc3\xa9"), "file:///d/%C3%A9");
}

TEST(ComparisonReport, RidgelineUrl) {
    EXPECT_EQ(appcmd::RidgelineUrl("www.example.invalid"), "http://www.example.invalid/ridgeline/ridgeline.xml");
    EXPECT_EQ(appcmd::RidgelineUrl("https://www.example.invalid/"),
              "https://www.example.invalid/ridgeline/ridgeline.xml");
    EXPECT_EQ(appcmd::RidgelineUrl(""), "");
}

// ---- server-side user commands ----

TEST(UserCommands, ListSecurityCall) {
    EXPECT_EQ(appcmd::CreateSecurityCall("14", "TECH", "Tech Stocks"), "list_update(14,'TECH','Tech Stocks','',2,0,0)");
    // typed quotes stay inside their literal
    EXPECT_EQ(appcmd::CreateSecurityCall("14", "X'Y", "it's"), R"(list_update(14,'X\'Y','it\'s','',2,0,0))");
    // ids from the list row are used only when they are digits
    for (const char* id : {"", "-1", "14 OR 1=1", "1,2", "0x10", "١٢"})
        EXPECT_EQ(appcmd::CreateSecurityCall(id, "TECH", "Tech"), "") << id;
    EXPECT_TRUE(appcmd::IsDigits("0012"));
    EXPECT_FALSE(appcmd::IsDigits("12a"));
}

} // namespace
