// The settings families: numbered switches, comparison dates, the alarm
// table, chart templates, tick charts, the file lists and the time frames.
#include "shell/KestroConfig.h"

#include "data/ViewBars.h"
#include "fixtures/KestroConfigEnv.h"
#include "server/ResultSet.h"

#include <climits>
#include <filesystem>
#include <memory>

namespace {

// Drives the settings object through whole round trips: a test writes a settings text, loads a
// fresh object from it, calls getters and setters, and reads the file back with Get to see what
// was really stored. Setters that take a trailing flag change memory in any case and write the
// file only when the flag is 1, so tests compare both sides. Several tests feed damaged counts,
// numbers and ids to pin down the fallbacks. The bar count tests pair the settings with a
// CViewBars object, which holds the counts while the settings load and save them. The fixture owns
// one settings object at a time.
class KestroConfigFamiliesTest : public KestroConfigEnv {
protected:
    // Each call replaces the fixture's settings object, so a reference from an earlier call
    // dangles afterwards. Keys that a body puts before its first section header belong to
    // [Settings].
    CKestroConfig& LoadWith(const std::string& body) {
        UseIni(body);
        m_config = std::make_unique<CKestroConfig>();
        m_config->Load("/opt/palvenor/bin");
        return *m_config;
    }
    std::unique_ptr<CKestroConfig> m_config;
};

TEST_F(KestroConfigFamiliesTest, NumbersOutsideTheSwitchTables) {
    CKestroConfig& c = LoadWith("");
    // Numbers outside a table answer with that family's default: 1 for chart and report print
    // options, 0 for startup options and list rules. The last row, 65536 + 2, loses its upper bits
    // and must answer just as 2 does.
    const struct {
        int number;
        int chart, report, startup, rule;
    } cases[] = {
        {0, 1, 1, 0, 0},   {21, 1, 1, 0, 0},  {-1, 1, 1, 0, 0}, {9, 1, 1, 0, 0},
        {7, 0, 1, 0, 0},   {6, 0, 0, 1, 0},   {1, 1, 1, 0, 0},  {2, 1, 1, 1, 1},
        {65536 + 2, 1, 1, 1, 1}, // the number is a 16-bit value
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.number);
        EXPECT_EQ(c.GetChartOption(k.number), k.chart);
        EXPECT_EQ(c.GetReportPrintOption(k.number), k.report);
        EXPECT_EQ(c.GetStartupOption(k.number), k.startup);
        EXPECT_EQ(c.GetListRule(k.number), k.rule);
    }
    // The whole file text is kept, so a stray key written by one of the next four setters would
    // show even if its name were not foreseen. All four pass 1 as the last argument and so ask for
    // a write.
    const std::string before = Ini();
    c.SetListRule(6, 1, 1);
    c.SetChartOption(21, 0, 1);
    c.SetStartupOption(0, 1, 1);
    c.SetReportPrintOption(9, 0, 1);
    EXPECT_EQ(Ini(), before);
    EXPECT_EQ(c.GetListRule(6), 0);
    EXPECT_EQ(c.GetChartOption(21), 1);

    c.SetChartOption(18, 0, 1);
    EXPECT_EQ(c.m_gradientBackground, 0);
    EXPECT_EQ(Get("Settings", "Gradient Chart Background"), "0");
    // The last argument 0 keeps the change in memory: the getter sees it, but the key must not
    // appear in the file.
    c.SetListRule(5, 0, 0);
    EXPECT_EQ(c.GetListRule(5), 0);
    EXPECT_EQ(Get("Settings", "No Unrecognized List Edit"), "<absent>");
}

TEST_F(KestroConfigFamiliesTest, CompareDatesByTimeFrame) {
    CKestroConfig& c = LoadWith("Compare Date=20240102\r\nWeekly Compare Date=20231229\r\n"
                                "Monthly Compare Date=abc\r\n");
    EXPECT_EQ(c.GetCompareDate(0), 20240102);
    // Time frames 1 and 2 have dates of their own; others, such as 3 here and -4 below, use the
    // daily date.
    EXPECT_EQ(c.GetCompareDate(3), 20240102);
    EXPECT_EQ(c.GetCompareDate(1), 20231229);
    // A date that is not a number reads as 0.
    EXPECT_EQ(c.GetCompareDate(2), 0);
    c.SetCompareDate(20240301, 2);
    EXPECT_EQ(Get("Settings", "Monthly Compare Date"), "20240301");
    c.SetCompareDate(20240105, -4);
    EXPECT_EQ(c.GetCompareDate(0), 20240105);
    EXPECT_EQ(Get("Settings", "Compare Date"), "20240105");
}

TEST_F(KestroConfigFamiliesTest, UncachedFamilies) {
    CKestroConfig& c = LoadWith("");
    // With nothing in the file the ticker getters answer -1, which a caller can tell from a real
    // count or field number 0.
    EXPECT_EQ(c.GetTickerFieldCount(), -1);
    EXPECT_EQ(c.GetTickerField(3), -1);
    EXPECT_EQ(c.GetSnapQuoteFields(), "0,2,3,4,5,6,7,8,9");
    EXPECT_EQ(c.GetSnapQuoteShowDiv(), 1);
    c.SetMonitor(2, "Tech.qmn");
    c.SetMonitorID(2, 77);
    c.SetTickerSymbol(1, "IBM");
    EXPECT_EQ(c.GetMonitor(2), "Tech.qmn");
    EXPECT_EQ(c.GetMonitorID(2), 77);
    // The setter has already reached the file, without any separate save call.
    EXPECT_EQ(Get("Quote Monitors", "Monitor 2 ID"), "77");
    std::string symbol;
    c.GetTickerSymbol(1, symbol);
    EXPECT_EQ(symbol, "IBM");
}

TEST_F(KestroConfigFamiliesTest, AlarmValueParser) {
    // Each row starts from a fresh entry, whose defaults the empty value shows: enabled, no popup,
    // no sound, unconfigured. Names are matched without regard to case or blanks around them,
    // empty and unknown names are skipped, and a popup of 7 becomes 1. Sound mode 2 means a file
    // between tildes, even an empty one; mode 1 is a number other than 0. In "~a~b~~" the inner
    // tilde stays in the name and the outer ones go, which gives "a~b". "Enable=x" counts as 0.
    const struct {
        const char* value;
        int enable, popup, mode;
        const char* file;
        int unconfigured;
    } cases[] = {
        {"", 1, 0, 0, "", 1},
        {"Enable=0", 1, 0, 0, "", 0}, // no comma: only the mark is cleared
        {"Enable=0,Popup=1,Sound=~C:/sounds/ding.wav~", 0, 1, 2, "C:/sounds/ding.wav", 0},
        {" enable =0, POPUP=7,sound=1", 0, 1, 1, "", 0},
        {"Sound=0,Enable=1", 1, 0, 0, "", 0},
        {"=1,Popup=1,Volume=3,Sound=~~", 1, 1, 2, "", 0},
        {"Sound=~a~b~~,Enable=x", 0, 0, 2, "a~b", 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.value);
        ALARM_NOTIFY_ENTRY e;
        ApplyAlarmNotifyValue(e, k.value);
        EXPECT_EQ(e.m_enable, k.enable);
        EXPECT_EQ(e.m_popup, k.popup);
        EXPECT_EQ(e.m_soundMode, k.mode);
        EXPECT_EQ(e.m_soundFile, k.file);
        EXPECT_EQ(e.m_unconfigured, k.unconfigured);
    }
}

// Builds a server reply in its text form: a header line with the delimiter and counts, a line of
// column names, then the rows as given. The caller owns the parsed set, and the alarm test checks
// it for null before use.
std::unique_ptr<CResultSet> AlarmKinds(const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {
        "x;delimiter=~;field_count=2;row_count=" + std::to_string(rows.size()) + ";",
        "alarm_id~alarm_desc"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return std::unique_ptr<CResultSet>(ParseResultSetLines(lines, 0));
}

TEST_F(KestroConfigFamiliesTest, AlarmTableFromTheServer) {
    CKestroConfig& c = LoadWith("[Alarm Notify]\r\nNew High=Enable=0,Popup=1,Sound=~ding.wav~\r\n"
                                "Price Limit=Enable=1,Sound=1\r\n");
    auto kinds = AlarmKinds({"1~New High", "3~7 Day Moving AVG", "4~Price Limit", "-2~Broken",
                             "99999999~Huge"});
    ASSERT_TRUE(kinds);
    // The ids come from the server and the choices from the settings file; the two meet by the
    // alarm's description, so id 1 picks up the "New High" line.
    c.LoadAlarmNotify(kinds.get());
    ASSERT_EQ(c.m_alarmNotifyCount, 5); // ids 0 to 4; out-of-range ids take no part
    EXPECT_EQ(c.IsAlarmEnabled(1), 0);
    EXPECT_EQ(c.m_alarmNotify[1].m_popup, 1);
    EXPECT_EQ(c.m_alarmNotify[1].m_soundFile, "ding.wav");
    EXPECT_EQ(c.IsAlarmEnabled(3), 0); // the moving-average kind starts disabled
    EXPECT_EQ(c.m_alarmNotify[3].m_unconfigured, 1);
    EXPECT_EQ(c.IsAlarmEnabled(4), 1);
    EXPECT_EQ(c.m_alarmNotify[4].m_soundMode, 1);
    // No row names id 2, so its slot is filled with an unconfigured entry to keep the id usable as
    // an index.
    EXPECT_EQ(c.m_alarmNotify[2].m_unconfigured, 1);
    // Ids outside the table count as enabled, so an alarm kind the table does not know is not
    // silenced.
    EXPECT_EQ(c.IsAlarmEnabled(-2), 1);
    EXPECT_EQ(c.IsAlarmEnabled(5), 1);

    // The announced row count drives nothing beyond the rows the reply holds.
    const std::vector<std::string> huge = {"x;delimiter=~;field_count=2;row_count=2147483647;",
                                           "alarm_id~alarm_desc", "2~Gap"};
    // The temporary owner lives to the end of this statement, so the set outlasts the load and is
    // freed right after it. Id 2 is the highest, which gives slots 0 to 2.
    c.LoadAlarmNotify(std::unique_ptr<CResultSet>(ParseResultSetLines(huge, 0)).get());
    EXPECT_EQ(c.m_alarmNotifyCount, 3);

    // Only id 0: no table. No result set: the old table is gone.
    c.LoadAlarmNotify(AlarmKinds({"0~New High"}).get());
    EXPECT_EQ(c.m_alarmNotifyCount, 0);
    EXPECT_EQ(c.IsAlarmEnabled(0), 1);
    // The table is filled again first, so that the null load below has something to clear.
    c.LoadAlarmNotify(kinds.get());
    c.LoadAlarmNotify(nullptr);
    EXPECT_EQ(c.m_alarmNotifyCount, 0);
    EXPECT_TRUE(c.m_alarmNotify.empty());
}

TEST_F(KestroConfigFamiliesTest, ChartTemplates) {
    CKestroConfig& c = LoadWith("[Chart Default Template 2]\r\nname=Two\r\nframe type=-1\r\n"
                                "View 4=2\r\nTimeframe 1=5\r\nPct 1=0.7\r\n"
                                "[Chart Templates]\r\nCount=2\r\nCurrent Layout Name=Mine\r\n"
                                "[Chart Template 2]\r\nname=Second\r\nframe type=3\r\n");
    // Section numbers start at 1 and the vector at 0, so "Chart Default Template 2" is entry 1;
    // likewise "View 4" is pane 3.
    const CHART_TEMPLATE& two = c.m_defaultTemplates[1];
    EXPECT_EQ(two.m_name, "Two");
    // The frame type -1 from the file is out of range and falls back to 0.
    EXPECT_EQ(two.m_frameType, 0);
    EXPECT_EQ(two.m_panes[3].m_view, 2);
    EXPECT_EQ(two.m_panes[0].m_timeFrame, 5);
    EXPECT_EQ(two.m_panes[1].m_timeFrame, 3);
    EXPECT_FLOAT_EQ(two.m_pct1, 0.7f);
    EXPECT_FLOAT_EQ(two.m_pct2, 0.5f);
    ASSERT_EQ(c.m_userTemplates.size(), 2u);
    // "Chart Template 1" has no section, yet it keeps its place with an empty name; otherwise the
    // second template would move to index 0 and be saved under another number.
    EXPECT_EQ(c.m_userTemplates[0]->m_name, "");
    EXPECT_EQ(c.m_userTemplates[1]->m_frameType, 3);
    EXPECT_EQ(c.m_currentLayoutName, "Mine");

    // A null entry leaves its section as it was.
    c.m_userTemplates[1]->m_pct2 = 0.3f;
    c.m_userTemplates.push_back(nullptr);
    c.SaveChartTemplates();
    // The null entry still counts, so the count is 3 although no third section is written.
    EXPECT_EQ(Get("Chart Templates", "Count"), "3");
    EXPECT_EQ(Get("Chart Template 2", "Pct 2"), "0.30");
    EXPECT_EQ(Get("Chart Template 3", "name"), "<absent>");
    CHART_TEMPLATE back;
    // The number is the section's own, starting at 1. The 0 selects the user's templates: the
    // default template 2 is called "Two", and this one must come back as "Second".
    c.LoadChartTemplate(2, &back, 0);
    EXPECT_EQ(back.m_name, "Second");
    EXPECT_EQ(back.m_frameType, 3);
}

TEST_F(KestroConfigFamiliesTest, TickCharts) {
    CKestroConfig& c = LoadWith("[Tick Charts]\r\nNumber of Charts=5\r\nSymbol 1=IBM,5\r\n"
                                "Symbol 2=MSFT\r\nSymbol 3=\r\nSymbol 4=QQQ,30\r\nSymbol 5=DIA,x\r\n");
    // Five are announced, but the empty symbol 3 takes no place, so the later charts move up by
    // one.
    ASSERT_EQ(c.GetTickChartCount(), 4);
    const struct {
        const char* symbol;
        // A missing interval, one that is no number and the too small 5 all become 100, while 30
        // is kept.
        int interval;
    } loaded[] = {{"IBM", 100}, {"MSFT", 100}, {"QQQ", 30}, {"DIA", 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.GetTickChartSymbol(i), loaded[i].symbol);
        EXPECT_EQ(c.GetTickChartInterval(i), loaded[i].interval);
    }
    EXPECT_EQ(c.GetTickChartSymbol(4), "");
    // An index outside the list comes back unchanged as the interval.
    EXPECT_EQ(c.GetTickChartInterval(7), 7);
    EXPECT_EQ(c.GetTickChartInterval(-1), -1);

    // DIA leaves the list in memory only, so the file still says 5 until the next removal that
    // writes.
    c.RemoveTickChart(3, 0);
    c.RemoveTickChart(9, 1); // out of range: nothing, nothing written
    EXPECT_EQ(Get("Tick Charts", "Number of Charts"), "5");
    c.RemoveTickChart(1, 1);
    EXPECT_EQ(Get("Tick Charts", "Number of Charts"), "2");
    // The write stores the list as it stands in memory, so IBM's interval appears as the corrected
    // 100 and not the 5 it was loaded from. MSFT is gone, and QQQ takes its number.
    EXPECT_EQ(Get("Tick Charts", "Symbol 1"), "IBM,100");
    EXPECT_EQ(Get("Tick Charts", "Symbol 2"), "QQQ,30");
    EXPECT_EQ(Get("Tick Charts", "Symbol 3"), ""); // stays as it was
    c.AddTickChart("SPY", 500, 1);
    c.SetTickChartInterval(0, 250, 1);
    EXPECT_EQ(Get("Tick Charts", "Symbol 1"), "IBM,250");
    EXPECT_EQ(Get("Tick Charts", "Symbol 3"), "SPY,500");
}

TEST_F(KestroConfigFamiliesTest, RecentSymbols) {
    CKestroConfig& c = LoadWith("[MRU Symbols]\r\nNum Symbols=3\r\nSymbol 1=IBM\r\nSymbol 2=\r\n"
                                "Symbol 3=msft\r\n");
    EXPECT_EQ(c.m_mruSymbols, (std::vector<std::string>{"IBM", "msft"}));
    // The match ignores case, and the entry moves to the front in its stored spelling "msft"
    // instead of being added a second time.
    c.AddMruSymbol("MSFT");
    EXPECT_EQ(c.m_mruSymbols, (std::vector<std::string>{"msft", "IBM"}));
    c.AddMruSymbol("MSFT");
    EXPECT_EQ(c.m_mruSymbols, (std::vector<std::string>{"msft", "IBM"}));
    // Two symbols and 98 new ones fill the list to its limit of 100. Each goes to the front, so
    // msft and IBM end up last, and the next new symbol pushes IBM out.
    for (int i = 0; i < 98; ++i) c.AddMruSymbol("S" + std::to_string(i));
    ASSERT_EQ(c.m_mruSymbols.size(), 100u);
    EXPECT_EQ(c.m_mruSymbols.back(), "IBM");
    c.AddMruSymbol("NEW");
    ASSERT_EQ(c.m_mruSymbols.size(), 100u);
    EXPECT_EQ(c.m_mruSymbols.front(), "NEW");
    EXPECT_EQ(c.m_mruSymbols.back(), "msft");
    c.SaveMruSymbols();
    EXPECT_EQ(Get("MRU Symbols", "Num Symbols"), "100");
    EXPECT_EQ(Get("MRU Symbols", "Symbol 100"), "msft");
}

TEST_F(KestroConfigFamiliesTest, ListCountsFromTheProfileAreBounded) {
    // Counts far beyond the lists' sizes read only what the lists can hold.
    CKestroConfig& c = LoadWith("[MRU Symbols]\r\nNum Symbols=2000000000\r\nSymbol 1=IBM\r\n"
                                "Symbol 101=LOST\r\n[Send To Files]\r\nNum Files=2000000000\r\n"
                                "File 3=/x/a.lst\r\n[Tick Charts]\r\nNumber of Charts=2000000000\r\n"
                                "[Chart Templates]\r\nCount=2000000000\r\n");
    EXPECT_EQ(c.m_mruSymbols, (std::vector<std::string>{"IBM"}));
    // Files 1 and 2 are missing and are skipped; reading does not stop at the first gap.
    EXPECT_EQ(c.m_sendToFiles, (std::vector<std::string>{"/x/a.lst"}));
    EXPECT_EQ(c.GetTickChartCount(), 0);
    // Unlike the lists above, templates without a section still make entries, so the limit itself
    // is the size.
    EXPECT_EQ(c.m_userTemplates.size(), static_cast<size_t>(CKestroConfig::kMaxListItems));
}

TEST_F(KestroConfigFamiliesTest, PatternMatchSeed) {
    const std::string docs = DocumentsDir() + "/Kestro/";
    WriteFile(docs + "_PatternMatch (Tight).flt", "x");
    CKestroConfig& c = LoadWith("");
    // The settings name no pattern files, so the load looks for them in the documents folder,
    // takes the one it finds and writes the list at once.
    EXPECT_EQ(c.m_patternMatchFiles, (std::vector<std::string>{docs + "_PatternMatch (Tight).flt"}));
    EXPECT_EQ(Get("Pattern Match Files", "Num Patterns"), "1");
    EXPECT_EQ(Get("Pattern Match Files", "Pattern 1"), docs + "_PatternMatch (Tight).flt");

    // Without either file nothing is written.
    std::filesystem::remove(docs + "_PatternMatch (Tight).flt");
    LoadWith("");
    // The second load destroyed the object that c refers to, so this goes through the member.
    EXPECT_TRUE(m_config->m_patternMatchFiles.empty());
    EXPECT_EQ(Get("Pattern Match Files", "Num Patterns"), "<absent>");
}

TEST_F(KestroConfigFamiliesTest, BarCountTable) {
    CViewBars bars;
    EXPECT_EQ(bars.GetViewBars(0, 0), 50);
    EXPECT_EQ(bars.GetViewBars(3, 1), 520);
    // The start offset is the largest count of the time frame less the view's own: 550 - 50 = 500.
    // Arguments are the view first, then the time frame, and either one outside the table gives 0.
    EXPECT_EQ(bars.GetStartOffset(0, 0), 500);
    EXPECT_EQ(bars.GetStartOffset(0, 6), 126);
    EXPECT_EQ(bars.GetMaxBars(0), 550);
    EXPECT_EQ(bars.GetMaxBars(7), 0);
    EXPECT_EQ(bars.GetViewBars(4, 0), 0);
    EXPECT_EQ(bars.GetViewBars(-1, 0), 0);
    EXPECT_EQ(bars.GetStartOffset(0, -1), 0);
}

TEST_F(KestroConfigFamiliesTest, TimeFrames) {
    CKestroConfig& c = LoadWith("[Time Frames]\r\nWeekly 2=600\r\nMonthly 1=-2147483648\r\n"
                                "View Expanded Monthly=0\r\n");
    CViewBars bars;
    c.LoadTimeFrames(&bars);
    EXPECT_EQ(bars.GetViewBars(3, 0), 1300); // the settings' daily "2 Year"
    EXPECT_EQ(bars.GetMaxBars(0), 1300);
    EXPECT_EQ(bars.GetStartOffset(0, 0), 1250);
    EXPECT_EQ(bars.GetMaxBars(1), 600);
    // Weekly view 2 was set to 600, above view 4's 520, so the maximum must be sought over all
    // views and not taken from the last: 600 - 520 = 80.
    EXPECT_EQ(bars.GetStartOffset(3, 1), 80);
    EXPECT_EQ(bars.GetViewBars(0, 2), 1); // a damaged count comes back within 1..30000
    EXPECT_EQ(bars.GetMaxBars(2), 240);
    EXPECT_EQ(bars.GetStartOffset(0, 2), 239);
    EXPECT_EQ(bars.GetViewBars(2, 3), 390); // intraday rows keep their counts
    EXPECT_EQ(c.m_viewExpanded[2], 0);

    // Without a data-access object only the switches are read and written.
    ASSERT_EQ(g_pViewBars, nullptr);
    c.m_viewExpanded[0] = 0;
    c.SaveTimeFrames();
    EXPECT_EQ(Get("Time Frames", "View Expanded Daily"), "0");
    EXPECT_EQ(Get("Time Frames", "Daily 1"), "<absent>");
    // Saving takes the counts from this global pointer, so it has to point at the local table for
    // the call. It is cleared straight afterwards, as the table dies with this test.
    g_pViewBars = &bars;
    bars.SetViewBars(0, 0, 70);
    c.SaveTimeFrames();
    g_pViewBars = nullptr;
    EXPECT_EQ(Get("Time Frames", "Daily 1"), "70");
    EXPECT_EQ(Get("Time Frames", "Monthly 4"), "240");
}

// Counts that would size histories of billions of bars are held at the time
// frame dialog's largest count, and counts below 1 at 1.
TEST_F(KestroConfigFamiliesTest, TimeFrameCountsFromDamagedSettingsAreBounded) {
    CKestroConfig& c = LoadWith("[Time Frames]\r\nDaily 2=2147483647\r\nDaily 4=20000000\r\n"
                                "Weekly 3=0\r\n");
    CViewBars bars;
    c.LoadTimeFrames(&bars);
    EXPECT_EQ(bars.GetViewBars(1, 0), CViewBars::kMaxBars);
    EXPECT_EQ(bars.GetViewBars(3, 0), CViewBars::kMaxBars);
    EXPECT_EQ(bars.GetMaxBars(0), 30000);
    // The offset is worked out from the limited maximum, with view 1 still at its default of 50.
    EXPECT_EQ(bars.GetStartOffset(0, 0), 30000 - 50);
    EXPECT_EQ(bars.GetViewBars(2, 1), 1);
}

} // namespace
