// The application's tools against the stand-in: the trendline analysis and
// its start-up form fill the active and work lists (only the kinds the user
// ticks), Check Filter Alarms, the ATR table and the comparison report in
// the documents folder, a list security made and charted, and the security
// id of a feedback report.
#include "commands/Exports.h"
#include "commands/TrendTools.h"
#include "commands/UserCommands.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "store/AnnotationCalls.h"
#include "store/Trendline.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/support/AppSessionSuite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

class AppToolsPeer : public pv::test::AppServicesSuite {
protected:
    void SetUp() override {
        AppServicesSuite::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the code below would go on with a session that never started.
        if (HasFatalFailure()) return;
        ASSERT_TRUE(pv::test::LoadCalendarFrom(theApp.m_server));
        theApp.m_workList = CISList();
        // The old path must be read before it is replaced, because g_config is global and TearDown
        // needs the value to restore it.
        documents_ = g_config.GetDocumentsPath();
        g_config.SetDocumentsPath(dir_.Path(), 0);
    }
    void TearDown() override {
        g_config.SetDocumentsPath(documents_, 0);
        theApp.m_workList.ReleaseInstance();
        theApp.m_workList = CISList();
        AppServicesSuite::TearDown();
    }
    // The returned pointer is owned here, and callers have to test it for null before reading
    // rows.
    std::unique_ptr<CResultSet> Query(std::string call) {
        return std::unique_ptr<CResultSet>(theApp.m_server.QueryData(call));
    }
    // Reads the members back from the server by instance id instead of trusting m_count, so tests
    // can compare the two. A failed query gives an empty vector, just as an empty list does.
    std::vector<std::string> Symbols(const CISList& list) {
        std::unique_ptr<CResultSet> set(Query(BuildCall("work_list_view", list.m_instanceId, 0, 0)));
        std::vector<std::string> out;
        for (int r = 0; set && r < set->GetStoredRowCount(); ++r) out.push_back(set->GetField(r, "Ticker"));
        return out;
    }
    // The symbols of a stored list.
    std::vector<std::string> StoredList(int listId) {
        CISList l;
        EXPECT_TRUE(l.Load(listId, true));
        return Symbols(l);
    }
    // A horizontal trendline that the closes after `since` cross: its value
    // is the middle of their range.
    int DrawCrossedTrendline(const std::string& symbol) {
        std::vector<HISTORY_BAR> bars(200);
        std::vector<uint32_t> dates;
        int date = 0;
        const int n = LoadPriceHistory(theApp.m_server, symbol, 0, bars.data(), 200, &date, nullptr, &dates, 0);
        // The code below reads indices 140 to 199, the last 60 of the 200 slots, so fewer than 60
        // bars are not enough. The size check keeps dates[140] to dates[160] in range.
        if (n < 60 || dates.size() != 200u) {
            ADD_FAILURE() << symbol << ": " << n << " bars";
            return 0;
        }
        float lo = 1e9f, hi = 0;
        for (int k = 160; k < 200; ++k) {
            lo = std::min(lo, bars[static_cast<size_t>(k)].close);
            hi = std::max(hi, bars[static_cast<size_t>(k)].close);
        }
        // The range must not be flat: with lows of 40 and highs of 44 the line lies at 42 with
        // closes on both sides, but if both were equal no close could cross it.
        EXPECT_LT(lo, hi);
        CTrendline t;
        t.m_symbol = symbol;
        t.m_note = "crossed";
        // The line is drawn over days 140 to 150 and so ends before day 160, the date returned as
        // the start of the analysis. Equal start and end prices keep it level however far it is
        // extended.
        t.m_startDay = CKestroDay(static_cast<int>(dates[140]));
        t.m_endDay = CKestroDay(static_cast<int>(dates[150]));
        t.m_startPrice = t.m_endPrice = (lo + hi) / 2;
        t.m_createdDay = CKestroDay(static_cast<int>(dates[150]));
        SaveTrendline(theApp.m_server, &t, false); // a repeat is refused as a duplicate: the line is there
        return static_cast<int>(dates[160]);
    }
    // A security with a filter it meets today, given a daily-digest alarm.
    std::string AlarmedSecurity() {
        // The first candidate that passes at least one filter is used, so callers must work with
        // the returned symbol and not assume a particular one.
        for (const char* symbol : {"ZEL", "OLBE", "KALF", "LINN", "STAJ"}) {
            std::unique_ptr<CResultSet> info(Query(BuildCall("view_security_info", symbol, kSqlNull, 0)));
            if (!info || info->GetStoredRowCount() < 1) continue;
            const std::string sid = info->GetField(0, "security_id");
            std::unique_ptr<CResultSet> passed(
                Query("filter_view_security(" + sid + ",NULL,NULL,'PASS_ONLY')"));
            if (!passed || passed->GetStoredRowCount() < 1) continue;
            const std::string fid = passed->GetField(0, "filter_id");
            std::unique_ptr<CResultSet> set(Query("filter_alarm_set_properties(" + sid + "," + fid +
                                                  ",'FILTER_ITEM','Y',NULL,'DAILY_DIGEST')"));
            EXPECT_TRUE(set);
            return symbol;
        }
        // ADD_FAILURE records the failure but does not stop the test; the empty string lets the
        // caller notice.
        ADD_FAILURE() << "no security meets a filter";
        return std::string();
    }
    static bool Holds(const std::vector<std::string>& symbols, const std::string& s) {
        return std::find(symbols.begin(), symbols.end(), s) != symbols.end();
    }
    // As a fixture member it outlives TearDown, so the folder object still exists while the
    // configured path is switched back.
    pvtest::TempDir dir_;
    std::string documents_;
};

TEST_F(AppToolsPeer, TrendlineAnalysisFillsTheLists) {
    const int since = DrawCrossedTrendline("ZEL");
    appcmd::TREND_TOOLS_HOST host;
    TREND_ANALYSIS_OPTIONS asked;
    host.analysisDialog = [&](TREND_ANALYSIS_OPTIONS& o) {
        // Copied before `since` is changed, so `asked` holds the options as the tool offered them.
        asked = o;
        o.since = since;
        return true;
    };
    TREND_RESULTS shown;
    int browsed = 0;
    host.resultsDialog = [&](TREND_RESULTS& r) {
        shown = r;
        return kTrendResultsBrowse;
    };
    host.browse = [&] { ++browsed; };
    // Emptied just before the run, so the call searched for below can only come from this
    // analysis.
    standin_->ClearLog();
    ASSERT_TRUE(appcmd::RunTrendlineAnalysis(host));
    EXPECT_EQ(asked.stockMode, 0);
    EXPECT_EQ(asked.updateDate, 1);
    const CISList& active = theApp.m_activeList;
    const CISList& work = theApp.m_workList;
    EXPECT_GT(work.m_instanceId, active.m_instanceId);
    ASSERT_GE(active.m_count, 1);
    EXPECT_EQ(work.m_count, active.m_count);
    EXPECT_TRUE(Holds(Symbols(active), "ZEL"));
    EXPECT_EQ(Symbols(work), Symbols(active));
    EXPECT_EQ(shown.violationsText, ViolationsText(active.m_count));
    EXPECT_EQ(shown.stockCount, active.m_count);
    EXPECT_EQ(browsed, 1);
    bool sent = false;
    // The whole call text is compared, which also fixes the argument order: date, work list
    // instance, then active list instance.
    for (const pv::test::StandinRequest& r : standin_->Calls())
        sent = sent || r.call == "wp_run_trendline_analysis(" + std::to_string(since) + "," +
                                     std::to_string(work.m_instanceId) + "," + std::to_string(active.m_instanceId) +
                                     ")";
    EXPECT_TRUE(sent);
    // The date was kept as the user's last analysis date.
    EXPECT_EQ(LastTrendlineDate(theApp.m_server), since);
}

TEST_F(AppToolsPeer, StartupLoadsOnlyTheTickedKinds) {
    const int since = DrawCrossedTrendline("ZEL");
    const std::string alarmed = AlarmedSecurity();
    ASSERT_FALSE(alarmed.empty());
    appcmd::TREND_TOOLS_HOST host;
    host.analysisDialog = [&](TREND_ANALYSIS_OPTIONS& o) {
        // These are EXPECTs because ASSERT macros return void and cannot be used in a lambda that
        // returns bool. The start-up form opens in stock mode 1, where the plain analysis opens in
        // mode 0.
        EXPECT_EQ(o.stockMode, 1);
        EXPECT_EQ(o.filterAlarms, 1);
        o.since = since;
        return true;
    };
    TREND_RESULTS shown;
    // The callback captures both flags by reference, so changing them later alters the ticks for
    // the next run without a new callback.
    bool loadViolations = false, loadAlarms = true;
    host.resultsDialog = [&](TREND_RESULTS& r) {
        // No real dialog is opened, so the callback runs the initialisation itself before copying
        // the results.
        r.OnInitDialog();
        shown = r;
        r.loadViolations = loadViolations ? 1 : 0;
        r.loadAlarms = loadAlarms ? 1 : 0;
        return 0;
    };
    ASSERT_TRUE(appcmd::RunStartupTrendlineAnalysis(host));
    EXPECT_EQ(shown.showListChoice, 1);
    EXPECT_EQ(shown.haveAlarms, 1);
    EXPECT_EQ(shown.haveViolations, 1);
    std::vector<std::string> active = Symbols(theApp.m_activeList);
    EXPECT_TRUE(Holds(active, alarmed));
    EXPECT_EQ(shown.alarmsText, appcmd::FilterAlarmsText(static_cast<int>(active.size())));
    EXPECT_EQ(Symbols(theApp.m_workList), active);
    // Kept for the second run, where the active list no longer contains the alarms but the total
    // still counts them.
    const int alarms = static_cast<int>(active.size());

    // Violations only: the alarms stay out (unless a security is in both).
    loadViolations = true;
    loadAlarms = false;
    theApp.m_activeList = CISList();
    theApp.m_workList = CISList();
    ASSERT_TRUE(appcmd::RunStartupTrendlineAnalysis(host));
    active = Symbols(theApp.m_activeList);
    EXPECT_TRUE(Holds(active, "ZEL"));
    EXPECT_EQ(shown.violationsText, ViolationsText(static_cast<int>(active.size())));
    // The stock count covers both kinds whatever is ticked: 3 violations loaded and 2 alarms left
    // out still give 5.
    EXPECT_EQ(shown.stockCount, static_cast<int>(active.size()) + alarms);

    // Neither: both lists stay empty.
    loadViolations = false;
    // The lists are not replaced before this run, and loadAlarms is still false from the last one.
    // Finding them empty therefore shows that the tool clears the earlier violations itself.
    ASSERT_TRUE(appcmd::RunStartupTrendlineAnalysis(host));
    EXPECT_TRUE(Symbols(theApp.m_activeList).empty());
    EXPECT_TRUE(Symbols(theApp.m_workList).empty());
}

TEST_F(AppToolsPeer, CheckFilterAlarmsFillsBothLists) {
    const std::string alarmed = AlarmedSecurity();
    ASSERT_TRUE(appcmd::CheckFilterAlarms());
    const std::vector<std::string> active = Symbols(theApp.m_activeList);
    EXPECT_TRUE(Holds(active, alarmed));
    EXPECT_EQ(theApp.m_activeList.m_count, static_cast<int>(active.size()));
    EXPECT_EQ(Symbols(theApp.m_workList), active);
    EXPECT_GT(theApp.m_workList.m_instanceId, theApp.m_activeList.m_instanceId);
    // Fatal, because calling back() on an empty vector is undefined.
    ASSERT_FALSE(answers_.shown.empty());
    EXPECT_EQ(answers_.shown.back(), appcmd::FilterAlarmsText(static_cast<int>(active.size())));
}

TEST_F(AppToolsPeer, AtrTableOfTheActiveList) {
    std::vector<std::string> symbols = {"ZEL", "OLBE"};
    ASSERT_TRUE(theApp.m_activeList.AddSymbols(&symbols, true));
    // Set by hand to agree with the two symbols just added.
    theApp.m_activeList.m_count = 2;
    const appcmd::ATR_TABLE_RESULT r = appcmd::ExportAtrTable(nullptr);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(r.lines, 2);
    const std::string text = pvtest::ReadFile(dir_.Path() + "/atrdump.csv");
    // A search limited to position 0 tests that the file starts with ZEL. OLBE must follow a line
    // break, and two breaks in total rule out further rows.
    EXPECT_EQ(text.rfind("ZEL,", 0), 0u) << text;
    EXPECT_NE(text.find("\nOLBE,"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(AppToolsPeer, ComparisonReportOfTheActiveList) {
    // 'positive' and 'negative' stored from two halves of list 14.
    const std::vector<std::string> members = StoredList(14);
    // With 4 members the halves are 0-1 and 2-3, leaving members[1] as a positive symbol outside
    // the active list. With 2 or 3 members, members[1] would itself be members[half] and the last
    // check would contradict the one before it.
    ASSERT_GE(members.size(), 4u);
    const size_t half = members.size() / 2;
    for (const char* name : {"positive", "negative"}) {
        CISList l;
        // For an odd count the negative half gets the extra member: 5 split into 2 and 3.
        std::vector<std::string> part(name[0] == 'p' ? members.begin() : members.begin() + static_cast<long>(half),
                                      name[0] == 'p' ? members.begin() + static_cast<long>(half) : members.end());
        ASSERT_TRUE(l.AddSymbols(&part, true));
        std::unique_ptr<CResultSet> saved(Query(CallBuilder("work_list_save").Spaced().Int(l.m_instanceId).Int(0)
                                                    .Str(name).Str(name).Int(1).Int(1).Text()));
        ASSERT_TRUE(saved);
    }
    // The active list: one member of each half.
    std::vector<std::string> mine = {members[0], members[half]};
    ASSERT_TRUE(theApp.m_activeList.AddSymbols(&mine, true));
    theApp.m_activeList.m_title = "My/List";
    std::string opened;
    ASSERT_TRUE(appcmd::RunComparisonReport([&](const std::string& path) { opened = path; }));
    // The slash in the title becomes an underscore, so the report stays in the documents folder
    // and does not name a subfolder.
    EXPECT_EQ(opened, dir_.Path() + "/mktcomp_My_List.htm");
    const std::string html = pvtest::ReadFile(opened);
    // The symbol is followed directly by the break, so it must be the only one listed under its
    // heading.
    EXPECT_NE(html.find("Positive List:</span><br>\n&nbsp;&nbsp;&nbsp; " + members[0] + "<br>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("Negative List:</span><br>\n&nbsp;&nbsp;&nbsp; " + members[half] + "<br>"), std::string::npos)
        << html;
    // This member is stored in 'positive' but not in the active list, so the report must leave it
    // out.
    EXPECT_EQ(html.find(members[1] + "<br>"), std::string::npos);
}

TEST_F(AppToolsPeer, ListSecurityMadeAndCharted) {
    std::string charted;
    ASSERT_TRUE(appcmd::CreateListSecurity(theApp.m_server, "14", "PVLIST", "List Fourteen",
                                           [&](const std::string& s) { charted = s; }));
    EXPECT_EQ(charted, "PVLIST");
    std::unique_ptr<CResultSet> info(Query(BuildCall("view_security_info", "PVLIST", kSqlNull, 0)));
    ASSERT_TRUE(info);
    EXPECT_GT(info->GetRowCount(), 0);
    // A symbol of another security is refused: the user is told, no chart.
    charted.clear();
    EXPECT_FALSE(appcmd::CreateListSecurity(theApp.m_server, "14", "OLBE", "x", [&](const std::string& s) {
        charted = s;
    }));
    EXPECT_TRUE(charted.empty());
    EXPECT_EQ(answers_.shown.back(), "Unable To Create Security");
    // An id that is not digits is never sent.
    standin_->ClearLog();
    // The log was cleared first, so an empty one proves the id was refused before any request went
    // out.
    EXPECT_FALSE(appcmd::CreateListSecurity(theApp.m_server, "14) OR (1", "PVX", "x", nullptr));
    EXPECT_TRUE(standin_->Calls().empty());
}

} // namespace
