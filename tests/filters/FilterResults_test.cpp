// The filter results pane's rows and its alarm calls over a fake server, and
// its printed pages.
#include "filters/FilterResults.h"
#include "filters/FilterResultsPrint.h"
#include "platform/gfx/RecordingCanvas.h"
#include "server/ResultSet.h"
#include "tests/filters/ReplySets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using namespace filterresults;

// Queries and plain sends go into the same list, so a test sees their order relative to each
// other. The model's functions capture this, so the server must outlive the models it hands out.
struct FakeServer {
    std::vector<std::string> calls;
    // With no reply set, a query gets null, which stands for a server that did not answer. A test
    // can swap the function at any time, even after the model was made.
    std::function<std::unique_ptr<CResultSet>(const std::string&)> reply = [](const std::string&) { return nullptr; };
    CFilterResultsModel Model() {
        return CFilterResultsModel(
            [this](std::string& call) {
                calls.push_back(call);
                // The model's query function returns a raw pointer, so release gives up ownership
                // here; without it the result set would be destroyed before the model could read
                // it.
                return reply(call).release();
            },
            [this](std::string& call) { calls.push_back(call); });
    }
};

TEST(FilterResults, SecurityByIdOrByNestedSymbol) {
    struct Case {
        int id;
        const char* view;
        const char* set;
        const char* del;
        const char* all;
    } cases[] = {
        {42, "filter_view_security(42,-1,NULL,'ALL')", "filter_alarm_set_properties(42,7,'FILTER_ITEM','Y',0,'DAILY_DIGEST')",
         "filter_alarm_delete(42,7,'FILTER_ITEM')", "filter_alarm_delete(42,NULL,NULL)"},
        {0, "filter_view_security(fn_security_id('O\\'NE',NULL),-1,NULL,'ALL')",
         "filter_alarm_set_properties(fn_security_id('O\\'NE',NULL),7,'FILTER_ITEM','Y',0,'DAILY_DIGEST')",
         "filter_alarm_delete(fn_security_id('O\\'NE',NULL),7,'FILTER_ITEM')",
         "filter_alarm_delete(fn_security_id('O\\'NE',NULL),NULL,NULL)"},
        {-1, "filter_view_security(fn_security_id('O\\'NE',NULL),-1,NULL,'ALL')",
         "filter_alarm_set_properties(fn_security_id('O\\'NE',NULL),7,'FILTER_ITEM','Y',0,'DAILY_DIGEST')",
         "filter_alarm_delete(fn_security_id('O\\'NE',NULL),7,'FILTER_ITEM')",
         "filter_alarm_delete(fn_security_id('O\\'NE',NULL),NULL,NULL)"},
    };
    for (const Case& c : cases) {
        const SECURITY sec{"O'NE", c.id};
        EXPECT_EQ(ViewSecurityCall(sec, true), c.view);
        EXPECT_EQ(AlarmSetCall(sec, 7, true), c.set);
        EXPECT_EQ(AlarmDeleteCall(sec, 7), c.del);
        EXPECT_EQ(AlarmDeleteAllCall(sec), c.all);
    }
    // The last argument of the view call depends on the flag: true asks for 'ALL', false for
    // 'PASS_ONLY'.
    EXPECT_EQ(ViewSecurityCall({"IBM", 5}, false), "filter_view_security(5,-1,NULL,'PASS_ONLY')");
    EXPECT_EQ(AlarmSetCall({"IBM", 5}, 70001, false), "filter_alarm_set_properties(5,70001,'FILTER_ITEM','N',0,'DAILY_DIGEST')");
    EXPECT_EQ(DefaultsViewCall(), "filter_alarm_view(0,NULL,'FILTER_ITEM','ADHOC',NULL,NULL)");
    // The defaults are stored as alarms of security 0, so they share the calls of a real security.
    EXPECT_EQ(DefaultSetCall(3, true), "filter_alarm_set_properties(0,3,'FILTER_ITEM','Y',0,'DAILY_DIGEST')");
    EXPECT_EQ(DefaultDeleteCall(3), "filter_alarm_delete(0,3,'FILTER_ITEM')");
    EXPECT_EQ(DefaultsClearCall(), "filter_alarm_delete(0,NULL,NULL)");
    // NULL as the security covers every security, while 0 in the call above covers just the
    // defaults. Mixing the two up would delete far more than intended.
    EXPECT_EQ(ClearEverySecurityCall(), "filter_alarm_delete(NULL,NULL,NULL)");
}

TEST(FilterResults, RowsHistoryWellsAndAlarms) {
    // The rows mix upper and lower case flags, a filter id of 0, a state that is neither y nor n,
    // and a colour that is not a number, so each falls back in its own way.
    auto reply = Set({"filter_id", "filter_name", "filter_state", "history_enabled", "static_display", "color",
                      "fa_filter_state"},
                     {{"5", "New High", "y", "Y", "y", "255", "Y"},
                      {"0", "skipped", "Y", "N", "", "", ""},
                      {"6", "Volume Up", "N", "y", "n", "", "n"},
                      {"7", "Odd", "x", "N", "", "", ""},
                      {"8", "Gap", "n", "Y", "", "not a colour", ""}});
    const DISPLAY d = ReadDisplay(reply.get(), false);
    EXPECT_TRUE(d.replied);
    ASSERT_EQ(d.rows.size(), 4u);
    EXPECT_EQ(d.rowCount, 4);
    EXPECT_EQ(d.rows[0].state, "TRUE");
    EXPECT_TRUE(d.rows[0].showHistory);
    // The colour arrives as decimal text; "255" is red in the 0x00BBGGRR layout.
    EXPECT_EQ(d.rows[0].colour, 255u);
    // Wells are numbered over the rows with history alone. The four kept rows get 0, 1, -1 and 2,
    // where -1 means no well.
    EXPECT_EQ(d.rows[0].well, 0);
    EXPECT_TRUE(d.rows[0].alarmTrue);
    EXPECT_FALSE(d.rows[0].alarmFalse);
    EXPECT_EQ(d.rows[1].state, "FALSE");
    EXPECT_EQ(d.rows[1].colour, DefaultColour(1));  // magenta: the second history row
    EXPECT_EQ(d.rows[1].colour, 0xFF00FFu);
    EXPECT_TRUE(d.rows[1].alarmFalse);
    // An unknown state gives empty text instead of being taken for FALSE.
    EXPECT_EQ(d.rows[2].state, "");
    EXPECT_FALSE(d.rows[2].history);
    EXPECT_EQ(d.rows[2].well, -1);
    EXPECT_EQ(d.rows[3].well, 2);
    // The default colour follows the well number 2, not the row index 3, and unreadable colour
    // text is treated like an empty one.
    EXPECT_EQ(d.rows[3].colour, DefaultColour(2));

    // The alarm view keeps the rows with an alarm; its count from step 3.
    const DISPLAY alarms = ReadDisplay(reply.get(), true);
    // Filters 5 and 6 have "Y" and "n" in fa_filter_state; the other rows have it empty and are
    // dropped.
    ASSERT_EQ(alarms.rows.size(), 2u);
    EXPECT_EQ(alarms.rows[1].filterId, 6);
    // Rows all at 0 or below keep the first count with nothing filled.
    auto zeros = Set({"filter_id", "filter_name"}, {{"0", "a"}, {"-3", "b"}});
    const DISPLAY empty = ReadDisplay(zeros.get(), false);
    EXPECT_EQ(empty.rowCount, 2);
    EXPECT_TRUE(empty.rows.empty());
    EXPECT_FALSE(ReadDisplay(nullptr, false).replied);
}

TEST(FilterResults, ColoursCycleAndWellsStopAt120) {
    // The blue byte is the highest, so cyan reads 0xFFFF00 here and not 0x00FFFF.
    EXPECT_EQ(DefaultColour(0), 0xFFFF00u);  // cyan (0,255,255)
    // The palette has twelve colours and repeats: index 12 is index 0 again, and 124 is the same
    // as 4.
    EXPECT_EQ(DefaultColour(12), DefaultColour(0));
    EXPECT_EQ(DefaultColour(11), 0x0000FFu);  // red
    EXPECT_EQ(DefaultColour(6), 0xF0CAA6u);   // sky blue (166,202,240)
    std::vector<std::vector<const char*>> rows;
    std::vector<std::string> ids;
    // All ids are stored before the next loop takes their c_str pointers. Filling both lists in
    // one loop would leave pointers dangling whenever ids grows and moves its strings.
    for (int i = 1; i <= 125; ++i) ids.push_back(std::to_string(i));
    for (const std::string& id : ids) rows.push_back({id.c_str(), "Y"});
    auto reply = Set({"filter_id", "history_enabled"}, rows);
    const DISPLAY d = ReadDisplay(reply.get(), false);
    ASSERT_EQ(d.rows.size(), 125u);
    EXPECT_EQ(d.rows[119].well, 119);
    // Row 120 is the 121st with history. It gets no well, yet the colours go on counting past the
    // limit.
    EXPECT_EQ(d.rows[120].well, -1);
    EXPECT_EQ(d.rows[124].colour, DefaultColour(124));
}

TEST(FilterResults, ModesAndAlarmExclusivity) {
    FakeServer server;
    CFilterResultsModel m = server.Model();
    // Show queries at once. The Choose methods only switch the mode, and the query follows with
    // Refresh, so one Show and three Refresh calls make four queries.
    m.Show("IBM", 12, "Intl Business");
    m.ChooseAll();
    m.Refresh();
    // The alarm view asks for 'ALL', since an alarm may sit on a filter that did not pass;
    // choosing the rows with alarms is left to ReadDisplay.
    m.ChooseAlarms();
    m.Refresh();
    m.ChoosePassed();
    m.Refresh();
    EXPECT_EQ(server.calls, (std::vector<std::string>{"filter_view_security(12,-1,NULL,'PASS_ONLY')",
                                                      "filter_view_security(12,-1,NULL,'ALL')",
                                                      "filter_view_security(12,-1,NULL,'ALL')",
                                                      "filter_view_security(12,-1,NULL,'PASS_ONLY')"}));
    EXPECT_TRUE(m.m_modeChosen);
    EXPECT_EQ(m.m_mode, 0);
    // The alarm view alone does not choose a mode to store.
    CFilterResultsModel fresh = server.Model();
    fresh.ChooseAlarms();
    EXPECT_FALSE(fresh.m_modeChosen);

    server.calls.clear();
    // The arguments are the filter, the state the alarm waits for, and whether the box is now
    // checked. Checking sends a set call and unchecking a delete call; filter 0 is refused without
    // a call.
    EXPECT_TRUE(m.AlarmChecked(5, true, true));
    EXPECT_TRUE(m.AlarmChecked(5, false, false));
    EXPECT_FALSE(m.AlarmChecked(0, true, true));
    // The two flags are the TRUE and FALSE alarm boxes. FALSE alone stores 'N', neither box
    // deletes the default, and filter 0 sends nothing, so six requests leave four calls.
    m.SaveItemToDefaults(5, false, true);
    m.SaveItemToDefaults(6, false, false);
    m.SaveItemToDefaults(0, true, false);
    EXPECT_EQ(server.calls, (std::vector<std::string>{
                                "filter_alarm_set_properties(12,5,'FILTER_ITEM','Y',0,'DAILY_DIGEST')",
                                "filter_alarm_delete(12,5,'FILTER_ITEM')",
                                "filter_alarm_set_properties(0,5,'FILTER_ITEM','N',0,'DAILY_DIGEST')",
                                "filter_alarm_delete(0,6,'FILTER_ITEM')"}));
}

TEST(FilterResults, DefaultsAreReadBeforeTheAlarmsGo) {
    FakeServer server;
    CFilterResultsModel m = server.Model();
    m.Show("ZEL", 0, "");
    // Show has already queried the view; clearing the list leaves just the calls of the method
    // under test.
    server.calls.clear();
    // No reply: nothing deleted.
    EXPECT_FALSE(m.SetAlarmsFromDefaults());
    EXPECT_EQ(server.calls, std::vector<std::string>{"filter_alarm_view(0,NULL,'FILTER_ITEM','ADHOC',NULL,NULL)"});
    server.calls.clear();
    // The function ignores the call text, which is enough here because the defaults view is the
    // only query that needs an answer.
    server.reply = [](const std::string&) {
        return Set({"filter_id", "filter_state"}, {{"3", "Y"}, {"9", "N"}});
    };
    // The order is read, delete all, then set one by one. Deleting first would lose the security's
    // alarms whenever the defaults can't be read.
    EXPECT_TRUE(m.SetAlarmsFromDefaults());
    EXPECT_EQ(server.calls,
              (std::vector<std::string>{"filter_alarm_view(0,NULL,'FILTER_ITEM','ADHOC',NULL,NULL)",
                                        "filter_alarm_delete(fn_security_id('ZEL',NULL),NULL,NULL)",
                                        "filter_alarm_set_properties(fn_security_id('ZEL',NULL),3,'FILTER_ITEM','Y',0,'DAILY_DIGEST')",
                                        "filter_alarm_set_properties(fn_security_id('ZEL',NULL),9,'FILTER_ITEM','N',0,'DAILY_DIGEST')"}));
    // Defaults that came empty leave the security without alarms.
    server.calls.clear();
    server.reply = [](const std::string&) { return Set({"filter_id", "filter_state"}, {}); };
    EXPECT_TRUE(m.SetAlarmsFromDefaults());
    // The two calls are the read and the delete. An empty reply counts as an answer, a null one
    // does not.
    EXPECT_EQ(server.calls.size(), 2u);
}

} // namespace

// ----- printing

namespace {

using pv::gfx::DrawRecord;

// Builds a table of any length in which only the first row has a checked history box and a colour,
// and only the second a checked alarm. Checks and colours are held as text, like the other cells,
// and the column kind decides how they are drawn.
PRINT_TABLE Table(int rows, bool pageNumbers) {
    PRINT_TABLE t;
    t.title = PrintTitle("ZEL", "Zeltron Labs");
    t.pageNumbers = pageNumbers;
    t.columns = {{"Filter Title", 320, PrintCell::Text}, {"State", 80, PrintCell::Text},
                 {"Show History", 120, PrintCell::Check}, {"Band Color", 120, PrintCell::Colour},
                 {"Alarm - TRUE", 120, PrintCell::Check}};
    for (int r = 0; r < rows; ++r)
        t.rows.push_back({"Item " + std::to_string(r + 1), r % 2 ? "TRUE" : "FALSE", r == 0 ? "1" : "0",
                          r == 0 ? std::to_string(0x00FF00) : "", r == 1 ? "1" : ""});
    return t;
}

// Collects the drawn texts in drawing order, across all pages, since the canvas keeps one list of
// records.
std::vector<std::string> Texts(const pv::gfx::RecordingCanvas& dc) {
    std::vector<std::string> out;
    for (const DrawRecord& r : dc.Records())
        if (r.op == DrawRecord::Op::DrawText) out.push_back(r.text);
    return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST(FilterResultsPrint, Titles) {
    EXPECT_EQ(PrintTitle("ZEL", "Zeltron Labs"), "Zeltron Labs (ZEL) - Filter Results");
    EXPECT_EQ(PrintTitle("ZEL", ""), "ZEL - Filter Results");
    EXPECT_EQ(PrintTitle("", ""), "Filter Results");
}

TEST(FilterResultsPrint, RowsPageAfterPageWithTitleAndPageNumbers) {
    // At 100 dots per inch this is a page of 8.5 by 11 inches.
    constexpr int dpi = 100, w = 850, h = 1100;
    // The empty table serves to learn rowsPerPage, from which the tables below are sized to fill a
    // page exactly or exceed it by one row.
    const PRINT_GEOMETRY g = PrintGeometry(Table(0, true), h, dpi);
    // An empty pane prints one page of headers; one row more than a page
    // holds starts a second.
    EXPECT_EQ(g.pages, 1);
    EXPECT_EQ(PrintGeometry(Table(g.rowsPerPage, true), h, dpi).pages, 1);
    const PRINT_TABLE two = Table(g.rowsPerPage + 1, true);
    EXPECT_EQ(PrintGeometry(two, h, dpi).pages, 2);

    pv::gfx::RecordingCanvas dc(w, h, dpi);
    int pagesTurned = 0;
    // The requested range 1 to 9 is cut to the two pages that exist. The function runs between
    // pages, not before the first or after the last, so it is called once.
    EXPECT_EQ(PrintPages(two, dc, w, h, dpi, 1, 9, [&] { return ++pagesTurned > 0; }), 2);
    EXPECT_EQ(pagesTurned, 1);
    const std::vector<std::string> texts = Texts(dc);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Zeltron Labs (ZEL) - Filter Results"), 2);
    EXPECT_TRUE(Has(texts, "Page 1"));
    EXPECT_TRUE(Has(texts, "Page 2"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "Filter Title"), 2);  // headers on each page
    // The last row is the only one on page 2; finding it shows that the row left over is not lost
    // at the break.
    EXPECT_TRUE(Has(texts, "Item " + std::to_string(g.rowsPerPage + 1)));
    // The title is bold; check boxes and colours are drawn, not written.
    for (const DrawRecord& r : dc.Records()) {
        if (r.op != DrawRecord::Op::DrawText) continue;
        if (r.text == "Zeltron Labs (ZEL) - Filter Results") EXPECT_EQ(r.font.weight, pv::gfx::FW_BOLD);
        // The comparison is with the whole text, so "Item 1" and "Page 1" do not trip it; only a
        // check box value written out as text would.
        EXPECT_NE(r.text, "1");
        EXPECT_NE(r.text, std::to_string(0x00FF00));
    }
    // Green occurs in the first row's colour cell alone, so one filled rectangle with that brush
    // proves the swatch was drawn.
    const bool swatch = std::any_of(dc.Records().begin(), dc.Records().end(), [](const DrawRecord& r) {
        return r.op == DrawRecord::Op::Rectangle && r.brush.color == 0x00FF00u && !r.brush.IsNull();
    });
    EXPECT_TRUE(swatch);

    // Without the page-number option no footer; a second page only when
    // asked for, and a refused page turn stops.
    pv::gfx::RecordingCanvas quiet(w, h, dpi);
    // The return value counts the pages printed: two were asked for, but the refusal after the
    // first leaves 1, and the row of page 2 is not drawn.
    EXPECT_EQ(PrintPages(Table(g.rowsPerPage + 1, false), quiet, w, h, dpi, 1, 2, [] { return false; }), 1);
    EXPECT_FALSE(Has(Texts(quiet), "Page 1"));
    EXPECT_FALSE(Has(Texts(quiet), "Item " + std::to_string(g.rowsPerPage + 1)));
}

TEST(FilterResultsPrint, ColumnsWiderThanThePageAreScaledIntoIt) {
    constexpr int dpi = 100, w = 850, h = 1100;
    PRINT_TABLE t = Table(1, false);
    // Ten times the width makes the columns 7600 in total, far more than the page can hold without
    // scaling.
    for (PRINT_COLUMN& c : t.columns) c.width *= 10;
    pv::gfx::RecordingCanvas dc(w, h, dpi);
    // An empty function is fine for a single page, as there is no page to turn.
    PrintPages(t, dc, w, h, dpi, 1, 1, nullptr);
    // The right limit is 825, which leaves a quarter of an inch free at 100 dots per inch.
    for (const DrawRecord& r : dc.Records())
        if (r.op == DrawRecord::Op::FillRect) EXPECT_LE(r.rect.right, w - 25) << r.rect.left;
}
