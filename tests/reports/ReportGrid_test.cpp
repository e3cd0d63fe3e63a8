// The report tab's grid without a window: layout with the hidden key, the
// formats per style, "<null>" cells, the progress threshold, the sort kinds,
// the filter both ways, the move predecessor, export and HTML bytes, and the
// descriptor's views and "report_open" calls.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "reports/Report.h"
#include "reports/ReportGrid.h"
#include "server/ResultSet.h"
#include "tests/lists/support/ListSets.h"

namespace {

using pv::test::MakeSet;

// Builds a one-row definition reply from text values, the form in which FromDefinition reads them.
// An empty style lets the data type choose the format.
COLUMN_FORMAT Style(const std::string& style, const std::string& decimals, const std::string& attrib = "",
                    const std::string& type = "") {
    auto defs = MakeSet({"decimals", "Attrib", "report_column_style_id", "data_type"}, {{decimals, attrib, style, type}});
    return COLUMN_FORMAT::FromDefinition(*defs, 0);
}

TEST(ReportGrid, TheKeyColumnIsHiddenAndNullCellsStayEmpty) {
    // The "<null>" mark is matched exactly: the capital "<NULL>" below stays as ordinary text. The
    // first reply column becomes the row key, so grid column 0 is reply column 1.
    auto reply = MakeSet({"security_id", "Ticker", ""}, {{"101", "IBM", "<null>"}, {"102", "MSFT", "<NULL>"}});
    CReportGrid g;
    ASSERT_TRUE(g.Fill(*reply, nullptr));
    EXPECT_EQ(g.Columns(), 2);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Header(0), "Ticker");
    EXPECT_EQ(g.Header(1), "");
    EXPECT_EQ(g.KeyHeader(), "security_id");
    EXPECT_EQ(g.Key(1), "102");
    EXPECT_EQ(g.Cell(0, 1), "");
    EXPECT_EQ(g.Cell(1, 1), "<NULL>");
    // A refill clears a cell that comes back "<null>".
    auto again = MakeSet({"security_id", "Ticker", "x"}, {{"101", "<null>", "1"}});
    ASSERT_TRUE(g.Fill(*again, nullptr));
    EXPECT_EQ(g.Cell(0, 0), "");
    // Too few columns or no rows: the grid stays.
    EXPECT_FALSE(g.Fill(*MakeSet({"security_id"}, {{"1"}}), nullptr));
    EXPECT_FALSE(g.Fill(*MakeSet({"security_id", "a"}, {}), nullptr));
    // The value is that of the second fill, which shows that both refused fills left the cells
    // alone.
    EXPECT_EQ(g.Cell(0, 1), "1");
}

// The grid takes the columns and rows a reply holds: a header announcing
// 2,147,483,647 columns, and a names line far wider than its rows.
TEST(ReportGrid, TheGridTakesWhatTheReplyHolds) {
    // The announced counts are far above the content, so sizing anything by them would ask for a
    // huge allocation. Three names less the key give two columns, and the short second row gives
    // an empty last cell.
    std::string body = "x;delimiter=~;field_count=2147483647;row_count=2147483647;\nsecurity_id~Ticker~Last\n"
                       "101~IBM~120\n102~MSFT\n";
    // The caller owns the parsed set, so it is put in a unique_ptr at once.
    std::unique_ptr<CResultSet> reply(ParseReplyBody(&body, 0));
    ASSERT_TRUE(reply);
    CReportGrid g;
    ASSERT_TRUE(g.Fill(*reply, nullptr));
    EXPECT_EQ(g.Columns(), 2);
    EXPECT_EQ(g.Rows(), 2);
    EXPECT_EQ(g.Cell(0, 1), "120");
    EXPECT_EQ(g.Cell(1, 1), "");
    // Exported whole (List History), the same columns.
    EXPECT_EQ(ExportTextOf(*reply), "security_id\tTicker\tLast\r\n101\tIBM\t120\r\n102\tMSFT\t");
    // The opposite case: 3000 names and 3000 rows of one cell each. The body is small, yet a full
    // grid would hold 3000 * 2999 = 8,997,000 cells, so rows times columns is what has to be
    // limited.
    std::string wide = "x;delimiter=~;field_count=3000;row_count=3000;\nid";
    for (int c = 1; c < 3000; ++c)
        wide += "~c" + std::to_string(c);
    wide += "\n";
    for (int r = 0; r < 3000; ++r)
        wide += std::to_string(r) + "\n";
    reply.reset(ParseReplyBody(&wide, 0));
    ASSERT_TRUE(reply);
    ASSERT_TRUE(g.Fill(*reply, nullptr));
    EXPECT_EQ(g.Columns(), 2999);
    EXPECT_GT(g.Rows(), 0);
    // The product is formed in 64 bits so that it cannot overflow before the comparison.
    EXPECT_LE(static_cast<std::uint64_t>(g.Rows()) * static_cast<std::uint64_t>(g.Columns()),
              kReplyGridCells);
}

TEST(ReportGrid, FormatsPerStyle) {
    // Styles 2 and 3 put negatives in parentheses and end other numbers with a blank, which stands
    // where the closing parenthesis would be. Style 5 multiplies by 100, so 0.125 becomes 12.5%.
    // Style 6 reads a day number in which 1 is 12/31/1899 and drops the fraction of 45292.75.
    // Without a style the data type decides, and currency shows two places although the definition
    // says 5.
    const struct {
        std::string style, decimals, type, in, out;
    } cases[] = {
        {"2", "2", "", "1234567.891", "1,234,567.89 "},
        {"2", "0", "", "-1234", "(1,234)"},
        {"3", "2", "", "5", "$5.00 "},
        {"3", "1", "", "-1234.56", "($1,234.6)"},
        {"4", "3", "", "2.5", "2.500"},
        {"9", "18", "", "2.5", "2.50"},  // only the low four bits: 2
        {"5", "1", "", "0.125", "12.5%"},
        {"6", "2", "", "45292.75", "01/01/2024"},
        {"6", "2", "", "1", "12/31/1899"},
        {"10", "2", "", "7", "7"},
        {"1", "2", "", "7", "7"},
        {"4", "2", "", "n/a", "n/a"},  // other text as sent
        {"", "2", "float", "3", "3.00"},
        {"", "5", "currency", "-2", "($2.00)"},
        {"", "2", "string", "3", "3"},
    };
    for (const auto& c : cases) EXPECT_EQ(Style(c.style, c.decimals, "", c.type).Show(c.in), c.out) << c.style << " " << c.in;
    // An empty decimals value means 0 places, but a reply without that column at all means 2.
    EXPECT_EQ(Style("4", "").places, 0);
    auto noDecimals = MakeSet({"report_column_style_id"}, {{"4"}});
    EXPECT_EQ(COLUMN_FORMAT::FromDefinition(*noDecimals, 0).places, 2);
}

TEST(ReportGrid, AttributeFontsApplyWithAStyleOnly) {
    // Style 11 has no number format of its own, yet being a style it lets the attributes through.
    // With an empty style, as in the float case below, the attribute is ignored even though the
    // type gives a format.
    const COLUMN_FORMAT odd = Style("11", "2", "11");
    EXPECT_EQ(odd.kind, COLUMN_FORMAT::None);
    EXPECT_TRUE(odd.bold);
    EXPECT_TRUE(odd.italic);
    EXPECT_TRUE(odd.underline);
    EXPECT_FALSE(Style("2", "2", "4").bold);
    EXPECT_FALSE(Style("", "2", "1", "float").bold);
    EXPECT_TRUE(Style("2", "2", "1").RightAligned());
    EXPECT_FALSE(Style("10", "2").RightAligned());
}

TEST(ReportGrid, ProgressIsAskedOnlyAbove500Rows) {
    // At 500 rows the callback is not called at all; at 501 it is called once for every row, not
    // just for the one above the threshold.
    for (int n : {500, 501}) {
        std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(n), {"1", "a"});
        auto reply = MakeSet({"id", "x"}, rows);
        int steps = 0;
        CReportGrid g;
        g.Fill(*reply, nullptr, [&](int) { ++steps; return true; });
        EXPECT_EQ(steps, n > 500 ? n : 0) << n;
    }
    std::vector<std::vector<std::string>> rows(600, {"1", "a"});
    CReportGrid g;
    // The callback returns false as soon as its count reaches 10. The fill then ends, and the grid
    // keeps the 10 rows it has instead of being emptied.
    g.Fill(*MakeSet({"id", "x"}, rows), nullptr, [](int done) { return done < 10; });
    EXPECT_EQ(g.Rows(), 10);
}

TEST(ReportGrid, SortDetectsDateNumberAndText) {
    // An empty cell does not stop a column from being numeric and sorts first, and "1,234" counts
    // as 1234, after 7. A single cell that is no number, such as "A-1" or "5-1", turns the whole
    // column to text, where "1,234" comes before "7". Dates compare by year first: 12/31/2023
    // precedes 01/02/2024, which text order would reverse.
    const struct {
        std::vector<std::string> cells;
        CReportGrid::SortKind kind;
        std::vector<std::string> ascending;
    } cases[] = {
        {{"1,234", "-5", "7", ""}, CReportGrid::SortKind::Number, {"", "-5", "7", "1,234"}},
        {{"1,234", "A-1", "7"}, CReportGrid::SortKind::Text, {"1,234", "7", "A-1"}},
        {{"5-1", "3"}, CReportGrid::SortKind::Text, {"3", "5-1"}},
        {{"12/31/2023", "01/02/2024", "03/01/2023"}, CReportGrid::SortKind::Date,
         {"03/01/2023", "12/31/2023", "01/02/2024"}},
        {{"beta", "Alpha", "gamma"}, CReportGrid::SortKind::Text, {"Alpha", "beta", "gamma"}},
    };
    for (const auto& c : cases) {
        std::vector<std::vector<std::string>> rows;
        for (std::size_t i = 0; i < c.cells.size(); ++i) rows.push_back({std::to_string(i), c.cells[i]});
        CReportGrid g;
        ASSERT_TRUE(g.Fill(*MakeSet({"id", "v"}, rows), nullptr));
        EXPECT_EQ(g.DetectSortKind(0), c.kind) << c.cells[0];
        g.Sort(0, true);
        std::vector<std::string> got;
        for (int r = 0; r < g.Rows(); ++r) got.push_back(g.Cell(r, 0));
        EXPECT_EQ(got, c.ascending);
        g.Sort(0, false);
        EXPECT_EQ(g.Cell(0, 0), c.ascending.back());
    }
    // Equal rows keep their order; text compares blind to case.
    CReportGrid g;
    // x and X are equal here, so the descending sort must leave key 1 before key 2. Reversing an
    // ascending result would swap them.
    g.Fill(*MakeSet({"id", "v"}, {{"1", "x"}, {"2", "X"}, {"3", "a"}}), nullptr);
    g.Sort(0, false);
    EXPECT_EQ(g.Key(0), "1");
    EXPECT_EQ(g.Key(1), "2");
}

TEST(ReportGrid, ExportWritesTabsAndLineBreaksWithoutAFinalOne) {
    CReportGrid g;
    ASSERT_TRUE(g.Fill(*MakeSet({"id", "Ticker", "Note"}, {{"1", "IBM", "a\tb"}, {"2", "MSFT", "two\nlines"}}), nullptr));
    // A tab in a cell becomes a backslash and a t, and a line break becomes a blank, so cell text
    // can add neither a field nor a row.
    EXPECT_EQ(g.ExportText(), "Ticker\tNote\r\nIBM\ta\\tb\r\nMSFT\ttwo lines");
    CReportGrid one;
    ASSERT_TRUE(one.Fill(*MakeSet({"id", "Ticker"}, {{"1", "IBM"}, {"2", "KO"}}), nullptr));
    EXPECT_EQ(one.ExportText(), "Ticker\r\nIBM\r\nKO");
    // A whole reply in the same form, its first column included.
    EXPECT_EQ(ExportTextOf(*MakeSet({"id", "Note"}, {{"1", "a\tb"}, {"2", "two\r\nlines"}})),
              "id\tNote\r\n1\ta\\tb\r\n2\ttwo lines");
    // Without rows only the names line is left, again with no line break after it.
    EXPECT_EQ(ExportTextOf(*MakeSet({"id", "Note"}, {})), "id\tNote");
}

TEST(ReportGrid, HtmlEscapesEveryCell) {
    CReportGrid g;
    ASSERT_TRUE(g.Fill(*MakeSet({"id", "<b>", "x"}, {{"1", "A&B", "<script>'\""}}), nullptr));
    // The range asked for reaches beyond the one row and two columns of the grid, and the output
    // holds just the cells that exist. Header names are escaped like cells, since both come from
    // the reply.
    const std::string html = g.Html(0, 0, 5, 5);
    EXPECT_NE(html.find("<th>&lt;b&gt;</th>"), std::string::npos);
    EXPECT_NE(html.find("<td>A&amp;B</td><td>&lt;script&gt;&#39;&quot;</td>"), std::string::npos);
    EXPECT_EQ(html.find("<script>"), std::string::npos);
}

// Numbers are read as strtod reads the whole text and written with the digits
// of "%.*f"; anything else is shown as sent.
TEST(ReportGrid, NumbersFormatAsTheCLibraryWritesThem) {
    // The expected text is computed with the C library at run time. The list mixes signs, blanks
    // around the number, an exponent, a missing digit on either side of the point, and binary
    // fractions such as 2.675 that do not round as they look.
    const char* const texts[] = {"0.125", "0.375", "-2.5", "1e5", "+5", " 7 ", "-0", "123456789.987654321",
                                 "1e300", "2.675", "-1234.5678", ".5", "5."};
    for (const char* t : texts)
        for (int places : {0, 2, 4, 15}) {
            COLUMN_FORMAT f;
            f.kind = COLUMN_FORMAT::Fixed;
            f.places = places;
            char want[512];
            std::snprintf(want, sizeof want, "%.*f", places, std::strtod(t, nullptr));
            // Shown text is cut at 95 characters. This matters for 1e300, whose 301 digits before
            // the point still fit the 512-byte buffer of the expected text.
            EXPECT_EQ(f.Show(t), std::string(want).substr(0, 95)) << t << " " << places;
            f.kind = COLUMN_FORMAT::Percent;
            std::snprintf(want, sizeof want, "%.*f%%", places, std::strtod(t, nullptr) * 100);
            // The cut comes after the percent sign is added, so a very long number loses its sign.
            EXPECT_EQ(f.Show(t), std::string(want).substr(0, 95)) << t << " " << places;
        }
    COLUMN_FORMAT f;
    f.kind = COLUMN_FORMAT::Dollars;
    f.places = 2;
    // The fraction .125 is exact in binary, so the tie goes to the even digit and gives .12.
    EXPECT_EQ(f.Show("-1234567.125"), "($1,234,567.12)");
    // Rounding comes before the digits are grouped: 999.999 first becomes 1000.00 and then gets
    // its comma.
    EXPECT_EQ(f.Show("999.999"), "$1,000.00 ");
    // strtod would accept some of these, such as "0x10", "nan" and "inf", so its success alone
    // does not decide. "1,234" is also left as sent here, although the sort reads it as a number.
    for (const char* text : {"1e400", "0x10", "nan", "inf", "+-1", "1,234", "12 5", "", "e5", "1e"})
        EXPECT_EQ(f.Show(text), text);
}

TEST(ReportGrid, RowsAndColumnsAreRemovedAndMoved) {
    CReportGrid g;
    ASSERT_TRUE(g.Fill(*MakeSet({"id", "a", "b", "c"}, {{"1", "a1", "b1", "c1"}, {"2", "a2", "b2", "c2"},
                                                         {"3", "a3", "b3", "c3"}}), nullptr));
    // Takes a first column, a last column and a destination. The columns a, b, c become c, a, b.
    g.MoveColumns(2, 2, 0);
    EXPECT_EQ(g.Header(0), "c");
    EXPECT_EQ(g.Cell(1, 0), "c2");
    // The destination counts positions before the move, so 3 in a grid of three columns means
    // behind the last. The order is a, b, c again.
    g.MoveColumns(0, 0, 3);
    EXPECT_EQ(g.Header(2), "c");
    g.RemoveColumn(0);
    EXPECT_EQ(g.Header(0), "b");
    // The rows come unsorted and with 2 named twice. All indexes refer to the grid before the
    // deletion, so rows 0 and 2 go once each and the middle row stays.
    g.DeleteRows({2, 0, 2});
    ASSERT_EQ(g.Rows(), 1);
    EXPECT_EQ(g.Key(0), "2");
}

TEST(ReportFilter, ConditionsBecomeOperandsAndBack) {
    // A single bound goes into the first operand and range. With both bounds the maximum takes the
    // first pair and the minimum the second, and equal bounds become one "=". Percent entries are
    // sent as fractions: 12.5 becomes 0.125, and 0.001 becomes 0.00001 without an exponent. Text
    // that is no number passes through unchanged.
    const struct {
        std::string min, max;
        bool percent;
        COLUMN_FILTER sent;
    } cases[] = {
        {"5", "", false, {">=", "5", "", ""}},
        {"", "9", false, {"<=", "9", "", ""}},
        {"1", "9", false, {"<=", "9", ">=", "1"}},
        {"5", "5", false, {"=", "5", "", ""}},
        {"12", "", true, {">=", "0.12", "", ""}},
        {"12.5", "", true, {">=", "0.125", "", ""}},
        {"-3", "0.001", true, {"<=", "0.00001", ">=", "-0.03"}},
        {"abc", "", true, {">=", "abc", "", ""}},
    };
    for (const auto& c : cases) {
        const COLUMN_FILTER f = FilterOfCondition(c.min, c.max, c.percent);
        EXPECT_EQ(f.operand, c.sent.operand) << c.min << "/" << c.max;
        EXPECT_EQ(f.highRange, c.sent.highRange) << c.min << "/" << c.max;
        EXPECT_EQ(f.lowOperand, c.sent.lowOperand);
        EXPECT_EQ(f.lowRange, c.sent.lowRange) << c.min << "/" << c.max;
    }
    // The way back gives a condition only for the forms the table above produces: a plain "<", or
    // a range without its operand, yields none. Percent values return with two decimals, so 12
    // typed comes back as 12.00.
    const struct {
        COLUMN_FILTER f;
        bool percent;
        bool shown;
        std::string min, max;
    } back[] = {
        {{">=", "5", "", ""}, false, true, "5", ""},
        {{"<=", "9", "", ""}, false, true, "", "9"},
        {{"=", "5", "", ""}, false, true, "5", "5"},
        {{"<=", "9", ">=", "1"}, false, true, "1", "9"},
        {{"<=", "0", "", "0"}, false, false, "", ""},
        {{"", "", "", ""}, false, false, "", ""},
        {{"<", "4", "", ""}, false, false, "", ""},
        {{">=", "0.12", "", ""}, true, true, "12.00", ""},
        {{">=", "0.125", "", ""}, true, true, "12.50", ""},
    };
    for (const auto& b : back) {
        const auto c = ConditionOfFilter("Last", b.f, b.percent);
        ASSERT_EQ(c.has_value(), b.shown) << b.f.operand << b.f.highRange;
        if (!c) continue;
        EXPECT_EQ(c->column, "Last");
        EXPECT_EQ(c->min, b.min);
        EXPECT_EQ(c->max, b.max);
    }
}

TEST(ReportFilter, MovePredecessor) {
    // The result is the position after which the block is placed, with 0 for the front. Moving
    // left gives destination - 1: block 3 to 4 going to 2 gives 1. Moving right adds the width:
    // block 1 to 2 going to 4 gives 4 + 2 - 1 = 5. Going to 5 would give 6, above the 5 rows, so
    // there is no answer, and neither is there for destination 0.
    const struct {
        int from, to, dest, rows;
        std::optional<int> p;
    } cases[] = {
        {3, 3, 1, 5, 0},        // to the first place: the block goes first
        {3, 4, 2, 5, 1},        // left: the column before the destination
        {1, 1, 3, 5, 3},        // right: destination + width - 1
        {1, 2, 4, 5, 5},
        {1, 2, 5, 5, std::nullopt},  // past the definitions
        {2, 2, 0, 5, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(MovePredecessor(c.from, c.to, c.dest, c.rows), c.p) << c.from << c.dest;
}

TEST(Report, OpenCallsPerWindowKind) {
    s_IR_VIEWINFO view;
    view.viewId = 3;
    EXPECT_EQ(reportcall::OpenView(view, 7, 21, 22), "report_open(7,3,21,22,1,'Y')");
    // A view with a list of its own sends NULL in place of the list argument 21.
    view.listId = 12;
    EXPECT_EQ(reportcall::OpenView(view, 7, 21, 22), "report_open(7,3,NULL,22,1,'Y')");
    // The report id decides how the view id is sent: with -1 or 0 the view is NULL, even when 4
    // was given, and with a real report a view of -1 becomes 0. The blanks after the commas are
    // part of the expected text and differ from the view call above.
    EXPECT_EQ(reportcall::OpenSingle(-1, -1, 2, 5), "report_open(-1, NULL, 2, 5, 1, 'Y')");
    EXPECT_EQ(reportcall::OpenSingle(0, 4, 2, 5), "report_open(NULL, NULL, 2, 5, 1, 'Y')");
    EXPECT_EQ(reportcall::OpenSingle(7, -1, 2, 5), "report_open(7, 0, 2, 5, 1, 'Y')");
    EXPECT_EQ(reportcall::OpenSingle(7, 4, 2, 5), "report_open(7, 4, 2, 5, 1, 'Y')");
    EXPECT_EQ(reportcall::OpenLater(7, 2, 6), "report_open(7, NULL, 2, 6, 1, 'Y')");
    reportcall::COLUMN_VALUES v;
    v.columnId = 9;
    v.reportOrder = 2;
    // The quote in the value must be sent with a backslash; otherwise it would end the argument
    // and the rest would be read as part of the call.
    v.highRange = "x') ; drop";
    EXPECT_EQ(reportcall::ModifyColumn(5, v), "report_modify_column(5,9,0,2,'','x\\') ; drop','','','')");
    // A predecessor of -1 is sent as NULL.
    EXPECT_EQ(reportcall::MoveColumn(5, 9, -1), "report_move_column(5,9,NULL)");
    EXPECT_EQ(reportcall::Save(5, "It's", 0, 0, 0, 1), "report_save(5,'It\\'s',0,0,0,1)");
}

TEST(Report, ViewsOfAReply) {
    const std::vector<std::string> names{"report_id", "report_view_id", "report_view_desc", "Default", "Visible",
                                         "list_id", "Rights"};
    // Three visible views, the default last: it comes first.
    auto three = MakeSet(names, {{"7", "1", "Alpha", "no", "yes", "", "SHARED"},
                                 {"7", "2", "Beta", "no", "YES", "12", "x"},
                                 {"7", "3", "Gamma", "Yes", "yes", "", "public"}});
    // The flags and rights are compared blind to case: "YES" counts as visible, and "public" gives
    // 3 while "SHARED" gives 1.
    REPORT_VIEWS v = REPORT_VIEWS::FromReply(three.get());
    ASSERT_TRUE(v.several);
    ASSERT_EQ(v.views.size(), 3u);
    EXPECT_EQ(v.views[0].description, "Gamma");
    EXPECT_EQ(v.views[0].rights, 3);
    EXPECT_EQ(v.views[1].rights, 1);
    EXPECT_EQ(v.views[2].listId, 12);
    // This index is the default's place in the reply. In the list of views it has moved to 0, so
    // the two must not be mixed up.
    EXPECT_EQ(v.defaultRow, 2);
    EXPECT_EQ(v.tabTitle, "Gamma");
    // Two rows, one visible: several views, one tab.
    auto oneVisible = MakeSet(names, {{"7", "1", "A", "no", "no", "", ""}, {"7", "2", "B", "no", "yes", "", ""}});
    v = REPORT_VIEWS::FromReply(oneVisible.get());
    // The number of reply rows decides this, not the number of visible views, provided at least
    // one is visible.
    EXPECT_TRUE(v.several);
    EXPECT_EQ(v.views.size(), 1u);
    // Two rows, none visible: one view at its defaults.
    auto none = MakeSet(names, {{"7", "1", "A", "no", "no", "", ""}, {"7", "2", "B", "no", "no", "", ""}});
    v = REPORT_VIEWS::FromReply(none.get());
    EXPECT_FALSE(v.several);
    // With nothing visible neither row is taken, so the report id is the default -1 and not the 7
    // of the reply.
    EXPECT_EQ(v.single.reportId, -1);
    // One visible row: the single view.
    auto single = MakeSet(names, {{"7", "4", "Only", "no", "yes", "", ""}});
    v = REPORT_VIEWS::FromReply(single.get());
    EXPECT_FALSE(v.several);
    EXPECT_EQ(v.single.viewId, 4);
    // Missing columns keep the defaults.
    auto bare = MakeSet({"Visible"}, {{"yes"}});
    v = REPORT_VIEWS::FromReply(bare.get());
    EXPECT_EQ(v.single.reportId, -1);
    EXPECT_EQ(v.single.viewId, 0);
    // The whole text is matched, since "Shared" alone gives 1 but "Shared D&E" gives 4.
    EXPECT_EQ(ReportRightsOf("Shared D&E"), 4);
    EXPECT_EQ(ReportRightsOf("READ_ONLY"), 2);
}

} // namespace

#include "reports/QueryTable.h"

namespace {

TEST(QueryTable, TypedIdsAreWholeNumbersOrNothing) {
    // Blank text is valid and means no id, which differs from a refused text. Blanks around a
    // number are allowed, but anything after the digits, a lone sign or a number too large for
    // long is refused.
    const struct {
        const char* text;
        bool ok;
        std::optional<long> id;
    } cases[] = {
        {"", true, std::nullopt},   {"  ", true, std::nullopt}, {"12", true, 12},        {" 7 ", true, 7},
        {"-3", true, -3},           {"1.5", false, std::nullopt}, {"12)", false, std::nullopt},
        {"1;drop", false, std::nullopt}, {"-", false, std::nullopt}, {"99999999999999999999", false, std::nullopt},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that blank text really clears the id instead of leaving the old
        // value.
        std::optional<long> id = 99;
        EXPECT_EQ(querytable::ParseId(c.text, &id), c.ok) << c.text;
        // The id is compared only after a successful parse, so its content after a refusal is not
        // laid down here.
        if (c.ok) EXPECT_EQ(id, c.id) << c.text;
    }
    EXPECT_EQ(querytable::HoldingsCall("42"), "view_institutional_holdings(42,NULL,NULL)");
    // Text that is no whole number gives no call at all, so it never gets into the call text.
    // Empty text gives none either, although ParseId accepts it: this call needs an id.
    EXPECT_EQ(querytable::HoldingsCall("42 OR 1=1"), std::nullopt);
    EXPECT_EQ(querytable::HoldingsCall(""), std::nullopt);
}

TEST(QueryTable, TickersComeFromTheTickerColumn) {
    // The column is found blind to case. "IBM,NYSE" is cut at the comma, and the empty and the
    // malformed symbols are skipped without leaving gaps.
    auto reply = MakeSet({"security_id", "TICKER"}, {{"1", "IBM,NYSE"}, {"2", ""}, {"3", "bad symbol!"}, {"4", "KO"}});
    EXPECT_EQ(querytable::Tickers(*reply, {2}), (std::vector<std::string>{"IBM", "KO"}));  // one row: all rows
    // With several rows selected, the result follows the order of the selection, not that of the
    // reply.
    EXPECT_EQ(querytable::Tickers(*reply, {3, 0}), (std::vector<std::string>{"KO", "IBM"}));
    // Without a column of that name there are no tickers, even if a cell looks like one.
    EXPECT_TRUE(querytable::Tickers(*MakeSet({"a"}, {{"IBM"}}), {}).empty());
}

// A reply announcing 2,147,483,647 columns: its column names are found among
// those it sent, at once.
TEST(QueryTable, ColumnsAreThoseTheReplyHolds) {
    std::string body = "x;delimiter=~;field_count=2147483647;row_count=1;\nsecurity_id~Ticker\n";
    std::unique_ptr<CResultSet> reply(ParseReplyBody(&body, 0));
    ASSERT_TRUE(reply);
    // The index counts the reply's own columns with security_id as 0, unlike the grid's, which
    // leave out the key.
    EXPECT_EQ(querytable::FindColumn(*reply, "ticker"), 1);
    EXPECT_EQ(querytable::FindColumn(*reply, "cik"), -1);
    EXPECT_TRUE(querytable::Tickers(*reply, {}).empty());
}

} // namespace

#include "reports/ReportDoc.h"

namespace {

TEST(ReportDoc, TheGroupChartsRequestShowsSymbolsByGroupWithoutACall) {
    auto table = MakeSet({"security_name", "security_desc", "last", "list_name", "list_desc", "security_id"},
                         {{"IBM", "Intl Business", "120.5", "G1", "Tech", "7"}});
    REPORT_REQUEST request;
    request.call = "grouppie_detail";
    // The request holds a plain pointer, so the table must outlive the load below.
    request.groupSymbols = table.get();
    CISReportDoc doc;
    doc.Create(CISReport(), request, "Active");
    ASSERT_TRUE(doc.m_pendingCall);
    CReportTab tab(&doc, 0);
    tab.Load(-1);  // no server is set: any call would fail the fill
    EXPECT_EQ(tab.m_name, "Symbols by Group");
    // The key comes from security_id although it is the last column of this table and not the
    // first. The other columns keep their places, so list_name is grid column 3 and list_desc,
    // headed "Group Name", is column 4.
    ASSERT_EQ(tab.m_grid.Rows(), 1);
    EXPECT_EQ(tab.m_grid.Header(4), "Group Name");
    EXPECT_EQ(tab.m_grid.Cell(0, 3), "G1");
    EXPECT_EQ(tab.m_grid.Key(0), "7");
    // No call was made, so there is no result instance to refer to.
    EXPECT_EQ(tab.ResultInstance(), -1);
    EXPECT_EQ(doc.m_groupSymbols, nullptr);  // only borrowed while the window opens
}

} // namespace
