// The financial statements pane's cores without a window or a server: the
// built-in templates and their archive form, XBRL statements from replies
// (grouping, headers, number styles, merge and hide), the bar chart of a
// row (scaling, order, caps, colours), the dividend editor's call texts and
// commit rules, and the chart window's layout and painting.
#include "fundamentals/FundPrint.h"
#include "fundamentals/FundSplit.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

using pv::gfx::RGB;

namespace {

// A reply built by hand: column names, then rows of cells.
std::unique_ptr<CResultSet> Reply(const std::vector<std::string>& names,
                                  const std::vector<std::vector<std::string>>& rows) {
    // The set is sized from the vectors before anything is added, and BeginRow has to come before
    // a row's cells. Nothing here pads or checks a row, so give each row as many cells as there
    // are names.
    auto rs = std::make_unique<CResultSet>(static_cast<int>(rows.size()), static_cast<int>(names.size()));
    for (const auto& n : names) rs->AddName(n);
    for (const auto& row : rows) {
        rs->BeginRow();
        for (const auto& cell : row) rs->AddCell(cell);
    }
    return rs;
}

// XBRL records: tag, value, fiscal year, fiscal quarter, unit, flag.
std::unique_ptr<CResultSet> Xbrl(const std::vector<std::vector<std::string>>& rows) {
    // The names fix the meaning of a cell by its place, so an empty string has to stand for an
    // absent quarter, unit or flag: {"A", "1000", "2023", "", "USD", ""} is a yearly record in USD
    // without a flag.
    return Reply({"tag", "value", "fiscal_year", "fiscal_qtr", "ccy", "flag"}, rows);
}

// A pane whose server is a script: the replies to give by call text (the
// same reply again for every ask), the update results, and what was sent.
class FundFixture : public ::testing::Test {
protected:
    // Services() runs while the pane is being constructed. It hands out lambdas that hold this
    // fixture's address, and the containers they fill already exist because they are declared
    // before the pane. OnCreate(0) starts the pane on the annual time frame, so tests that set
    // none ask for '12M'.
    FundFixture() : pane(Services()) { pane.OnCreate(0); }

    FUND_SERVICES Services() {
        FUND_SERVICES s;
        auto query = [this](const std::string& call) -> std::unique_ptr<CResultSet> {
            // The call is noted before it is looked up, so a question without a scripted reply
            // still shows in queries, and a test can check the text of a call that gets no answer.
            queries.push_back(call);
            auto it = replies.find(call);
            // An unscripted query gets a null result, which is how these tests play a server that
            // does not reply.
            if (it == replies.end()) return nullptr;
            // The caller gets its own copy and the scripted one stays in the map. Moving it out
            // would leave nothing for the second ask, which tests make when they reload a
            // statement.
            return std::make_unique<CResultSet>(*it->second);
        };
        auto update = [this](const std::string& call) {
            updates.push_back(call);
            auto it = results.find(call);
            // Updates succeed with 1 unless a test scripts another result; the refusals below are
            // scripted as -1. The key is the complete call text, so a single different character
            // in it makes the update succeed.
            return it == results.end() ? 1 : it->second;
        };
        // Both query services share one list, and both update services another. The tests
        // therefore see the order of the calls, but not which of the two services carried one.
        s.queryFilings = query;
        s.queryData = query;
        s.updateFilings = update;
        s.updateData = update;
        s.message = [this](const std::string& text) { messages.push_back(text); };
        s.writeTimeFrame = [this](int tf) { stored.push_back(tf); };
        return s;
    }

    std::map<std::string, std::unique_ptr<CResultSet>> replies;
    std::map<std::string, int> results;
    std::vector<std::string> queries, updates, messages;
    std::vector<int> stored;
    // Keep the pane the last member. Members are destroyed in reverse order, so the pane goes
    // first, while the lists its callbacks write to are still alive.
    CFundSplitCore pane;
};

// The dividend history of the examples: number, type, date (column 3), amount...
std::unique_ptr<CResultSet> DividendReply(bool allColumns) {
    // The short history lacks the Declared, Frequency, Currency and XRate columns, so writes made
    // from it have to fall back on defaults. Its second payment has no pay date and no last price,
    // and its split has no amount. The rows run oldest first.
    if (!allColumns)
        return Reply({"id", "Number", "Type", "Ex-Date", "Amount", "Pay Date", "Record Date", "last"},
                     {{"7", "1", "CASH", "2023-03-15", "0.25", "2023-03-30", "2023-03-16", "50"},
                      {"7", "2", "CASH", "2023-06-15", "0.26", "", "2023-06-16", ""},
                      {"7", "3", "split", "2023-09-14", "", "", "", "51"},
                      {"7", "4", "CASH", "2023-12-14", "0.27", "2023-12-30", "2023-12-15", "52"}});
    // The full history has one row. Its empty XRate is filled in by a test, and the apostrophe in
    // its commentary shows whether text is escaped when the row is written back.
    return Reply({"id", "Number", "Type", "Ex-Date", "Amount", "Pay Date", "Record Date", "Declared", "Prev ExDate",
                  "Frequency", "Currency", "XRate", "last", "flags", "commentary"},
                 {{"7", "1", "CASH", "2023-03-15", "0.25", "2023-03-30", "2023-03-16", "2023-02-01", "", "4", "CAD",
                   "", "50", "", "o'brien note"}});
}

} // namespace

// ----- templates

TEST(FundTemplates, TheBuiltInSetsHaveTheirNamesCountsAndHeadings) {
    CFundTemplateMgr mgr;
    EXPECT_EQ(mgr.GetTemplate(0, 0), nullptr);  // not built yet
    mgr.BuildTemplates();
    struct Case { int index, set; const char* name; int count; };
    const Case cases[] = {{0, 0, "Income Statement", 49}, {0, 1, "Income Statement", 43}, {1, 0, "Assets", 12},
                          {1, 1, "Assets", 20}, {2, 0, "Liab & Sh Hld Equity", 25}, {2, 1, "Liab & Sh Hld Equity", 27},
                          {3, 0, "Cash Flow", 33}, {3, 1, "Cash Flow", 36}, {4, 0, "Ratios", 49}, {4, 1, "Ratios", 49},
                          {5, 0, "Industry Comparison", 13}, {5, 1, "Industry Comparison", 13},
                          {6, 0, "Sales and Earnings", 7}, {6, 1, "Sales and Earnings", 7}};
    // Set 0 is the general one and set 1 the financial one. The counts include the heading rows,
    // so adding or removing a heading changes them as much as a data item does.
    for (const Case& c : cases) {
        const CFundTemplate* t = mgr.GetTemplate(c.index, c.set);
        ASSERT_NE(t, nullptr) << c.index << "/" << c.set;
        EXPECT_EQ(t->m_name, c.name);
        EXPECT_EQ(t->GetItemCount(), c.count) << c.name << " set " << c.set;
        for (int i = 0; i < t->GetItemCount(); ++i) {
            EXPECT_FALSE(t->GetItemLabel(i).empty()) << c.name << " " << i;
            // Kind 0 is a data item and must have a three-character code. Headings are kind 1 and
            // are left out of this check because they carry no code.
            if (t->GetItemKind(i) == 0) EXPECT_EQ(t->GetItem(i)->m_code.size(), 3u) << c.name << " " << i;
        }
    }
    // Valid indexes run from 0 to 6. One outside that range gives null and not the nearest
    // template, so a caller has to test the pointer.
    EXPECT_EQ(mgr.GetTemplate(7, 0), nullptr);
    EXPECT_EQ(mgr.GetTemplate(-1, 1), nullptr);
    EXPECT_EQ(mgr.GetTemplate(0, 5), mgr.GetTemplate(0, 0));  // any other set is the general one
    const CFundTemplate* cash = mgr.GetTemplate(3, 0);
    const CFundTemplate* bankCash = mgr.GetTemplate(3, 1);
    std::vector<int> headings, bankHeadings;
    for (int i = 0; i < cash->GetItemCount(); ++i)
        if (cash->GetItemKind(i) == 1) headings.push_back(i);
    for (int i = 0; i < bankCash->GetItemCount(); ++i)
        if (bankCash->GetItemKind(i) == 1) bankHeadings.push_back(i);
    // The positions are pinned, not just the number of headings, because items are addressed by
    // index: a row inserted above a heading would shift everything after it.
    EXPECT_EQ(headings, (std::vector<int>{0, 15, 22}));
    EXPECT_EQ(bankHeadings, (std::vector<int>{0, 14, 21}));
    EXPECT_EQ(cash->GetItemLabel(15), "Cash Flow from Investing Activities");
    EXPECT_TRUE(cash->GetItem(0)->m_code.empty());
    // The template has 33 items, so 33 is one past the end. The accessors answer a bad index with
    // -1, 0 and an empty label. Format 0 is also a real format, so only the kind tells a missing
    // item from an existing one.
    EXPECT_EQ(cash->GetItemKind(33), -1);
    EXPECT_EQ(cash->GetItemFormat(33), 0);
    EXPECT_EQ(cash->GetItemLabel(-1), "");
}

TEST(FundTemplates, CodesColumnsAndFormatsOfTheTellingRows) {
    CFundTemplateMgr mgr;
    mgr.BuildTemplates();
    struct Row { int index, set, item; const char* code; const char* column; int format; };
    const Row rows[] = {{0, 0, 0, "AAD", "operatingrevenue", 0},     {0, 0, 48, "BZD", "divdpaidpershareytd", 1},
                        {0, 0, 2, "ACD", "grossoperatingprofit", 0}, {0, 0, 26, "BAD", "priepscontops", 1},
                        {0, 0, 44, "BSD", "divdpaidpershare", 1},    {0, 0, 45, "BTD", "revenueytd", 0},
                        {0, 0, 46, "BUD", "incytdfrcontops", 0},     {0, 1, 0, "HAD", "loans", 0},
                        {0, 1, 42, "ITD", "prefdividends", 0},       {2, 0, 18, "DED", "freecashflowshare", 1},
                        {4, 0, 0, "ERD", "closeearnings", 1},        {4, 0, 6, "E1D", "operatingmargin", 1},
                        {4, 0, 27, "FSD", "numdaycostgoodsld", 0},   {4, 1, 48, "GZD", "domesticsales", 0},
                        {5, 1, 0, "GHD", "pctsalestoindustry", 2},   {5, 0, 12, "GTD", "pctassetturntoind", 2},
                        {3, 1, 35, "LVD", "tier1capital", 0},        {3, 0, 31, "EPD", "cashbeginperiod", 0},
                        {6, 0, 6, "AGD", "", 0}};
    // The sample covers both sets, the three formats, and one item with a code but no column name
    // (AGD).
    for (const Row& r : rows) {
        const CFundItemDef* item = mgr.GetTemplate(r.index, r.set)->GetItem(r.item);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->m_code, r.code) << item->m_label;
        EXPECT_EQ(item->m_columnName, r.column) << item->m_label;
        EXPECT_EQ(item->m_format, r.format) << item->m_label;
        // The default-format flag mirrors the format: 1 when the format is 0, and 0 when it is 1
        // or 2. Changing an item's format in the tables means changing this flag as well.
        EXPECT_EQ(item->m_defaultFormat, r.format == 0 ? 1 : 0) << item->m_label;
        EXPECT_EQ(item->m_reserved1, -1);
        EXPECT_EQ(item->m_reserved2, -1);
    }
    // Item 31 is EPD and item 32 is EOD, so codes do not always rise with the index and cannot be
    // worked out from it.
    EXPECT_EQ(mgr.GetTemplate(3, 0)->GetItem(32)->m_code, "EOD");
    EXPECT_EQ(mgr.GetTemplate(6, 1)->GetItemLabel(6), "Depreciation");
    // The financial set's first four templates have no formatted items.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < mgr.GetTemplate(t, 1)->GetItemCount(); ++i)
            EXPECT_EQ(mgr.GetTemplate(t, 1)->GetItemFormat(i), 0);
}

// Two hand-made items, a heading and a data item, are enough to fix the whole layout: the order of
// the fields, the width of the numbers and the way strings are stored. A change that moves one
// byte makes older archives unreadable, and fails here.
TEST(FundTemplates, TheArchiveFormIsByteExactAndReadsBack) {
    CFundTemplate t;
    t.m_name = "Ab";
    auto heading = std::make_unique<CFundItemDef>();
    heading->m_kind = 1;
    heading->m_label = "H";
    t.AddItem(std::move(heading));
    auto item = std::make_unique<CFundItemDef>();
    item->m_label = "Cash";
    item->m_code = "CAD";
    item->m_format = 1;
    item->m_defaultFormat = 0;
    item->m_columnName = "cash";
    t.AddItem(std::move(item));
    pv::ArchiveWriter out;
    t.Serialize(out);
    // Numbers take four bytes, low byte first, and strings have a length byte in front. The
    // explicit sizes keep zero bytes that would otherwise end the literal. The literals are split
    // after an escape because "\x02Ab" would read A and b as further hex digits.
    const std::string expected = std::string("\xE9\x03\x00\x00", 4) + "\x02" "Ab" + std::string("\x02\x00\x00\x00", 4) +
        // the heading: kind 1, "H", "", -1, -1, format 0, flag 1, ""
        std::string("\x01\x00\x00\x00", 4) + "\x01" "H" + std::string("\x00", 1) +
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + std::string("\x00\x00\x00\x00\x01\x00\x00\x00", 8) +
        std::string("\x00", 1) +
        // the item: kind 0, "Cash", "CAD", -1, -1, format 1, flag 0, "cash" last
        std::string("\x00\x00\x00\x00", 4) + "\x04" "Cash" "\x03" "CAD" +
        std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8) + std::string("\x01\x00\x00\x00\x00\x00\x00\x00", 8) +
        "\x04" "cash";
    EXPECT_EQ(out.Data(), expected);

    CFundTemplate back;
    pv::ArchiveReader in(out.Data());
    ASSERT_TRUE(back.Serialize(in));
    // Having read to the end matters as much as success: a field skipped at the tail would still
    // give a plausible template, but would leave bytes behind for whatever is read next from the
    // same archive.
    EXPECT_TRUE(in.AtEnd());
    pv::ArchiveWriter again;
    back.Serialize(again);
    EXPECT_EQ(again.Data(), expected);

    // Every built-in template goes through unchanged; the version is not checked.
    CFundTemplateMgr mgr;
    mgr.BuildTemplates();
    for (int set = 0; set < 2; ++set)
        for (int i = 0; i < 7; ++i) {
            pv::ArchiveWriter w;
            mgr.GetTemplate(i, set)->Serialize(w);
            std::string bytes = w.Data();
            // Only the low byte of the version changes, so the reader meets an unfamiliar version
            // in front of an otherwise intact template and must still accept it.
            bytes[0] = 7;
            CFundTemplate r;
            pv::ArchiveReader rin(bytes);
            ASSERT_TRUE(r.Serialize(rin));
            EXPECT_EQ(r.GetItemCount(), mgr.GetTemplate(i, set)->GetItemCount());
            pv::ArchiveWriter w2;
            r.Serialize(w2);
            // The first four bytes are left out of the comparison because the version was altered
            // on the way in. Everything after them has to match byte for byte.
            EXPECT_EQ(w2.Data().substr(4), w.Data().substr(4));
        }
}

// A failed read must leave the target as it was, so what is read may not reach the template until
// the whole archive has proved good. Each damaged form below stops the read at a different point.
TEST(FundTemplates, ADamagedArchiveFailsAndLeavesTheTemplate) {
    CFundTemplate good;
    good.m_name = "Kept";
    good.AddItem(std::make_unique<CFundItemDef>());
    pv::ArchiveWriter w;
    good.Serialize(w);
    const std::string bytes = w.Data();
    struct Case { const char* what; std::string data; };
    std::string huge = bytes;
    // Four version bytes, one length byte and the four letters of "Kept" put the count at byte 9.
    // Numbers are stored low byte first, so this turns the count from 1 into 127 while the data
    // still holds a single item.
    huge[4 + 5] = '\x7F';  // the count's high byte
    std::string negative = bytes;
    // The fourth byte of the count, byte 12, carries the sign, so the count becomes negative. It
    // has to be refused before it is used as a size or a loop bound.
    negative[4 + 5 + 3] = '\x80';
    // Cutting three bytes removes the length byte of the empty column name and half of the number
    // before it, so the name and the count read well and the failure comes inside the item.
    const Case cases[] = {{"cut in the item", bytes.substr(0, bytes.size() - 3)},
                          {"a count the bytes cannot hold", huge},
                          {"a negative count", negative},
                          {"empty", std::string()}};
    for (const Case& c : cases) {
        CFundTemplate t;
        t.m_name = "Before";
        pv::ArchiveReader in(c.data);
        EXPECT_FALSE(t.Serialize(in)) << c.what;
        EXPECT_FALSE(in.Ok()) << c.what;
        // The name comes before the point of damage in three of the four cases. Finding "Before"
        // here shows that a name already read was not stored early.
        EXPECT_EQ(t.m_name, "Before") << c.what;
        EXPECT_EQ(t.GetItemCount(), 0) << c.what;
    }
}

// ----- XBRL statements

TEST_F(FundFixture, StatementCallsAskForTheRightPeriodAndCompany) {
    // A CIK goes into the call as a number without its leading zeros, 0000001001 as 1001. One that
    // is empty or not made of digits alone is passed over, and the server looks the company up by
    // symbol. A balance sheet is asked for as 'PIT' whatever the time frame and letter case; time
    // frame 2 asks for '12M'.
    struct Case { const char* cik; const char* statement; int timeFrame; const char* call; };
    const Case cases[] = {
        {"", "IS", 0, "xbrl(fn_get_cik('ZEL'),'IS','12M',NULL,1)"},
        {"0000001001", "IS", 1, "xbrl(1001,'IS','3M',NULL,1)"},
        {"0000001001", "bs", 1, "xbrl(1001,'bs','PIT',NULL,1)"},
        {"0000001001", "BS", 0, "xbrl(1001,'BS','PIT',NULL,1)"},
        {"1001) OR (1=1", "CF", 2, "xbrl(fn_get_cik('ZEL'),'CF','12M',NULL,1)"},
    };
    for (const Case& c : cases) {
        queries.clear();
        pane.m_cik = c.cik;
        pane.View().m_timeFrame = c.timeFrame;
        pane.LoadXbrl("ZEL", 1);
        pane.ShowXbrlStatement(c.statement);
        ASSERT_FALSE(queries.empty());
        // LoadXbrl sends a query of its own before the statement under test is asked for, so only
        // the last one is compared.
        EXPECT_EQ(queries.back(), c.call);
    }
    // No reply: the grid has no rows, its column headers stay.
    EXPECT_EQ(pane.View().Rows(), 0);
    EXPECT_EQ(pane.View().Cols(), 10);
    // The symbol is used only when there is no usable CIK, and a quote in it is escaped with a
    // backslash.
    EXPECT_EQ(fund::XbrlMapTagCall({"", "O'X"}, "IS", "A", "B"), "xbrl_map_tag(fn_get_cik('O\\'X'), 'IS', 'A', 'B')");
    EXPECT_EQ(fund::XbrlRebuildCall({"42", "Z"}), "xbrl_rebuild(42)");
    // These calls share one server function and differ in the last two arguments: a tag with -1
    // hides that item, NULL with -1 shows all items again, and a tag with NULL fetches that single
    // item.
    EXPECT_EQ(fund::XbrlHideCall({"42", "Z"}, "IS", "3M", "Tag"), "xbrl(42,'IS','3M','Tag',-1)");
    EXPECT_EQ(fund::XbrlShowAllCall({"42", "Z"}, "IS", "3M"), "xbrl(42,'IS','3M',NULL,-1)");
    EXPECT_EQ(fund::XbrlTagCall({"42", "Z"}, "IS", "3M", "Tag"), "xbrl(42,'IS','3M','Tag',NULL)");
}

TEST_F(FundFixture, RecordsGroupIntoItemsWithHeadersAndStyles) {
    pane.m_cik = "5";
    // A grid that had 12 columns keeps them.
    pane.View().SetColCount(12);
    // Tags are compared without regard to case, so A, a and A make one item with three values. The
    // record with an empty tag is dropped, which leaves four rows: A, B, C and D. Headers are the
    // last two digits of the first item's years.
    replies["xbrl(5,'IS','12M',NULL,1)"] = Xbrl({{"A", "1000", "2023", "", "USD", ""},
                                                 {"a", "900", "2022", "", "USD", ""},
                                                 {"A", "800", "2021", "", "USD", ""},
                                                 {"", "5", "2020", "", "", ""},
                                                 {"B", "12.34", "2023", "", "percent", ""},
                                                 {"B", "11", "2022", "", "USD", "DEC"},
                                                 {"C", "1.5", "2023", "", "USD/shares", "DEC"},
                                                 {"D", "7", "2023", "", "USD", ""}});
    pane.LoadXbrl("ZEL", 1);
    const CFundViewCore& v = pane.View();
    ASSERT_EQ(v.Rows(), 4);
    EXPECT_EQ(v.Cols(), 12);
    EXPECT_EQ(v.Cell(1, 0), "A");
    EXPECT_EQ(v.Cell(2, 0), "B");
    EXPECT_EQ(v.Cell(3, 0), "C");
    EXPECT_EQ(v.Cell(0, 1), "23");
    EXPECT_EQ(v.Cell(0, 3), "21");
    EXPECT_EQ(v.Cell(1, 3), "800");
    // Cell gives the text as the server sent it and Shown the formatted one. Editing and charting
    // need the former, so formatting must not be written back into the cell.
    EXPECT_EQ(v.Cell(2, 1), "12.34");
    EXPECT_EQ(v.Cell(2, 2), "11");
    EXPECT_EQ(v.Cell(3, 1), "1.5");
    EXPECT_TRUE(v.Cell(3, 2).empty());
    // Number styles: whole numbers, "percent" one decimal (its first record
    // decides), "DEC" three; the item after keeps whole numbers.
    EXPECT_EQ(v.Shown(1, 1), "1,000");
    EXPECT_EQ(v.Shown(2, 1), "12.3");
    EXPECT_EQ(v.Shown(3, 1), "1.500");
    EXPECT_EQ(v.Style(4, 1), 0);
    // Negative numbers are shown in parentheses and rounded to the decimals asked for. Text that
    // is not a number comes back as it is, and the decimals do not matter then.
    EXPECT_EQ(fund::FormatCommaNumber("-1234567.5", 0), "(1,234,568)");
    EXPECT_EQ(fund::FormatCommaNumber("n/a", 2), "n/a");
    EXPECT_TRUE(pane.XbrlMode());
    EXPECT_FALSE(pane.DividendsMode());
    EXPECT_FALSE(v.m_editMode);
    // The first row is charted.
    EXPECT_EQ(pane.Chart().m_graph.m_title, "A - Annual");

    // A statement whose last item has the most periods gets a column for
    // each; the column count never shrinks, headers come from the first item.
    replies["xbrl(5,'CF','12M',NULL,1)"] = Xbrl({{"X", "1", "2023", "2", "", ""},
                                                 {"Y", "1", "2023", "2", "", ""}, {"Y", "2", "2023", "1", "", ""},
                                                 {"Y", "3", "2022", "4", "", ""}, {"Y", "4", "2022", "3", "", ""},
                                                 {"Y", "5", "2022", "2", "", ""}, {"Y", "6", "2022", "1", "", ""},
                                                 {"Y", "7", "2021", "4", "", ""}, {"Y", "8", "2021", "3", "", ""},
                                                 {"Y", "9", "2021", "2", "", ""}, {"Y", "10", "2021", "1", "", ""},
                                                 {"Y", "11", "2020", "4", "", ""}, {"Y", "12", "2020", "3", "", ""},
                                                 {"Y", "13", "2020", "2", "", ""}});
    pane.ShowXbrlStatement("CF");
    EXPECT_EQ(v.Rows(), 2);
    // Twelve columns are there from before and thirteen are needed, so the grid grows by one.
    EXPECT_EQ(v.Cols(), 13);
    EXPECT_EQ(v.Cell(0, 1), "23-2");
    EXPECT_EQ(v.Cell(0, 2), "22");  // the first item's headers only; the rest keep their text
    EXPECT_EQ(v.Cell(2, 13), "13");
    pane.ShowXbrlStatement("IS");
    EXPECT_EQ(v.Cols(), 13);
    EXPECT_EQ(v.m_title, "Income Statement");
}

TEST_F(FundFixture, MergeKeepsTheRowWithTheFirstValueAndRefetchesIt) {
    pane.m_cik = "5";
    // First has its earliest filled column at 3 and Second at 1, so Second is the row to keep,
    // although First stands above it.
    replies["xbrl(5,'IS','12M',NULL,1)"] = Xbrl({{"First", "", "2023", "", "", ""}, {"First", "", "2022", "", "", ""},
                                                 {"First", "3", "2021", "", "", ""},
                                                 {"Second", "9", "2023", "", "", ""}});
    replies["xbrl(5,'IS','12M','Second',NULL)"] = Xbrl({{"Second", "9", "2023", "", "", ""},
                                                       {"Second", "8", "2022", "", "", ""},
                                                       {"Second", "3", "2021", "", "", ""}});
    pane.LoadXbrl("ZEL", 1);
    pane.View().m_selectedRows = {1, 2};
    EXPECT_TRUE(pane.MenuState().mergeEnabled);
    pane.MergeFields();
    ASSERT_EQ(updates.size(), 1u);
    // The tag that is given up comes first and the one that is kept second. Swapping them would
    // merge the items the wrong way round on the server.
    EXPECT_EQ(updates[0], "xbrl_map_tag(5, 'IS', 'First', 'Second')");
    EXPECT_EQ(queries.back(), "xbrl(5,'IS','12M','Second',NULL)");
    // The value for 2022 was not in the first statement. It can only come from the second query,
    // which shows that the kept row was filled again from the server.
    EXPECT_EQ(pane.View().Cell(2, 2), "8");
    EXPECT_EQ(pane.View().Rows(), 2);  // the merged row stays until the next display
    // A refused merge is reported and nothing is fetched.
    results["xbrl_map_tag(5, 'IS', 'First', 'Second')"] = -1;
    // The repeated merge uses the selection {1, 2}, which still stands after the first one. The
    // number of queries is taken beforehand, so that an unchanged number proves the refusal
    // stopped the refetch.
    const std::size_t asked = queries.size();
    pane.MergeFields();
    EXPECT_EQ(queries.size(), asked);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("refused"), std::string::npos);
    // One selected row: no merge.
    pane.View().m_selectedRows = {1};
    EXPECT_FALSE(pane.MenuState().mergeEnabled);
}

TEST_F(FundFixture, HidingRowsGoesFromTheLastAndKeepsRefusedRows) {
    pane.m_cik = "5";
    replies["xbrl(5,'IS','12M',NULL,1)"] = Xbrl({{"R1", "1", "2023", "", "", ""}, {"R2", "2", "2023", "", "", ""},
                                                 {"R3", "3", "2023", "", "", ""}, {"R4", "4", "2023", "", "", ""},
                                                 {"R5", "5", "2023", "", "", ""}});
    pane.LoadXbrl("ZEL", 1);
    // Removing a row moves the ones below it up. Working from row 4 to row 2 keeps the numbers
    // still to be handled valid; the other way round, hiding row 2 would turn R4 into row 3 and
    // the next step would hide R5.
    pane.View().m_selectedRows = {2, 4};
    pane.HideRows(true);
    EXPECT_EQ(updates, (std::vector<std::string>{"xbrl(5,'IS','12M','R4',-1)", "xbrl(5,'IS','12M','R2',-1)"}));
    ASSERT_EQ(pane.View().Rows(), 3);
    EXPECT_EQ(pane.View().Cell(2, 0), "R3");
    // "Hide Unselected" with R3 current; the server refuses R5, which stays.
    updates.clear();
    results["xbrl(5,'IS','12M','R5',-1)"] = -1;
    pane.View().m_selectedRows.clear();
    // With nothing selected the current row counts as the selection. R3 is row 2 now, so the rows
    // to hide are 3 and 1, again from the last.
    pane.View().m_curRow = 2;
    pane.HideRows(false);
    // Both calls are sent: the refusal of R5 does not stop the loop, and R1 is still hidden. A row
    // leaves the grid only when its update succeeded, so the grid keeps matching the server.
    EXPECT_EQ(updates, (std::vector<std::string>{"xbrl(5,'IS','12M','R5',-1)", "xbrl(5,'IS','12M','R1',-1)"}));
    ASSERT_EQ(pane.View().Rows(), 2);
    EXPECT_EQ(pane.View().Cell(1, 0), "R3");
    EXPECT_EQ(pane.View().Cell(2, 0), "R5");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("R5"), std::string::npos);
    // "Show All Fields" asks the server, then shows the statement again.
    updates.clear();
    pane.ShowAllFields();
    EXPECT_EQ(updates, (std::vector<std::string>{"xbrl(5,'IS','12M',NULL,-1)"}));
    // All five rows return because the statement is queried again and its scripted reply still
    // holds them. Nothing is restored from memory.
    EXPECT_EQ(pane.View().Rows(), 5);
    pane.Rebuild();
    EXPECT_EQ(updates.back(), "xbrl_rebuild(5)");
}

// ----- the chart of a row

TEST_F(FundFixture, ChartingARowScalesReversesAndCaps) {
    // The grid is filled by hand with the newest period in column 1. Bars run the other way, so
    // with three columns the bar index is 3 minus the column, and bar 0 is the oldest.
    CFundViewCore& v = pane.View();
    v.Resize(3, 3);
    v.SetCell(0, 1, "24-2");
    v.SetCell(0, 2, "24-1");
    v.SetCell(0, 3, "23-4");
    v.SetCell(1, 0, "Small");
    v.SetCell(1, 1, "1000");
    v.SetCell(1, 2, "-1000");
    v.SetCell(1, 3, "");
    v.SetCell(2, 0, "Large");
    v.SetCell(2, 1, "5000000");
    v.SetCell(2, 2, "2000");
    v.SetCell(2, 3, "1");
    const CFundGraph& g = pane.Chart().m_graph;
    // Row 0 holds the headers and row 4 is past the end; neither can be charted, and the caller
    // learns it from the result.
    EXPECT_FALSE(pane.ChartRow(0));
    EXPECT_FALSE(pane.ChartRow(4));
    ASSERT_TRUE(pane.ChartRow(1));
    EXPECT_EQ(g.m_title, "Small - Annual");
    // An empty cell has no value at all, which is different from a bar of zero. Its label is set
    // all the same, so the period keeps its place on the axis.
    EXPECT_FALSE(g.Value(0, 0));  // column 3, empty
    EXPECT_EQ(g.Value(0, 1), -1000.0);
    EXPECT_EQ(g.Value(0, 2), 1000.0);
    EXPECT_EQ(g.Label(0), "23-4");
    ASSERT_TRUE(pane.ChartRow(2));
    // One divisor serves the whole row and follows from its size: 5,000,000 brings the row to
    // millions, so 2,000 becomes 0.002. The row with 1,000 as its largest value was not divided.
    EXPECT_DOUBLE_EQ(*g.Value(0, 2), 5.0);
    EXPECT_DOUBLE_EQ(*g.Value(0, 1), 0.002);
    // Quarter colours: 23-4 navy, 24-1 olive, 24-2 purple.
    v.m_timeFrame = v.m_prevTimeFrame = 1;
    ASSERT_TRUE(pane.ChartRow(2));
    EXPECT_EQ(g.m_title, "Large - Quarterly");
    // The quarter is the digit after the dash in the header, so the colour depends on the period
    // and not on the bar's position. A year without a quarter in its header could not be coloured
    // this way.
    EXPECT_EQ(g.Style(0).first, RGB(0, 0, 128));
    EXPECT_EQ(g.Style(1).first, RGB(128, 128, 0));
    EXPECT_EQ(g.Style(2).first, RGB(128, 0, 128));
    EXPECT_EQ(g.Style(2).fill, fund::kFillOne);
    // Trailing twelve months: titled annual, coloured by quarter.
    v.m_timeFrame = v.m_prevTimeFrame = 2;
    ASSERT_TRUE(pane.ChartRow(2));
    EXPECT_EQ(g.m_title, "Large - Annual");
    EXPECT_EQ(g.Style(1).first, RGB(128, 128, 0));
    // A time frame out of range reads the annual cap.
    v.m_timeFrame = 9;
    EXPECT_TRUE(pane.ChartRow(2));

    // Annual intensities: 100, 50 and -20 give 255, 191 and 255.
    v.m_timeFrame = v.m_prevTimeFrame = 0;
    v.Resize(1, 3);
    v.SetCell(1, 1, "-20");
    v.SetCell(1, 2, "50");
    v.SetCell(1, 3, "100");
    ASSERT_TRUE(pane.ChartRow(1));
    // The value 100 is the largest and gets the full 255. For 50, halfway from 128 to 255 is
    // 191.5, which is cut to 191. The negative bar has its two colours swapped, so it runs the
    // other way.
    EXPECT_EQ(g.Style(0), (FUND_BAR_STYLE{RGB(0, 0, 255), RGB(0, 0, 128), fund::kFillTwo}));
    EXPECT_EQ(g.Style(1), (FUND_BAR_STYLE{RGB(0, 0, 191), RGB(0, 0, 128), fund::kFillTwo}));
    EXPECT_EQ(g.Style(2), (FUND_BAR_STYLE{RGB(0, 0, 128), RGB(0, 0, 255), fund::kFillTwo}));

    // More columns than the annual cap: bar 0 is column 100.
    v.Resize(1, 101);
    // Each cell holds its own column number, so a bar's value tells which column it came from. The
    // cap of 100 drops column 101, the oldest period, and keeps the newest ones.
    for (int c = 1; c <= 101; ++c) v.SetCell(1, c, std::to_string(c));
    ASSERT_TRUE(pane.ChartRow(1));
    EXPECT_EQ(g.Indexes(), 100);
    EXPECT_EQ(g.Value(0, 0), 100.0);
    EXPECT_EQ(g.Value(0, 99), 1.0);
}

TEST_F(FundFixture, TheTimeFrameCommandsStoreAndReloadOnlyOnAChange) {
    pane.m_cik = "5";
    replies["xbrl(5,'IS','12M',NULL,1)"] = Xbrl({{"A", "1", "2023", "", "", ""}, {"B", "2", "2023", "", "", ""}});
    replies["xbrl(5,'IS','3M',NULL,1)"] = Xbrl({{"A", "1", "2023", "4", "", ""}, {"B", "2", "2023", "4", "", ""}});
    pane.LoadXbrl("ZEL", 1);
    // Moving to row 2 charts it and remembers it in m_lastRow. The time-frame change below has to
    // find it there again after the grid has been refilled.
    pane.OnCurrentCellMoved(2, 1);
    EXPECT_EQ(pane.View().m_lastRow, 2);
    const std::size_t asked = queries.size();
    pane.OnTimeFrame(0, "ZEL", 1);
    EXPECT_EQ(queries.size(), asked);
    // Choosing the time frame already in use still stores the setting, but asks the server
    // nothing.
    EXPECT_EQ(stored, (std::vector<int>{0}));
    pane.OnTimeFrame(1, "ZEL", 1);
    EXPECT_EQ(queries.back(), "xbrl(5,'IS','3M',NULL,1)");
    // The chosen row stays chosen.
    EXPECT_EQ(pane.View().m_lastRow, 2);
    EXPECT_EQ(pane.Chart().m_graph.m_title, "B - Quarterly");
    EXPECT_EQ(pane.MenuState().checkedTimeFrame, fund::kIdQuarterly);
    EXPECT_EQ(pane.MenuState().checkedStatement, fund::kIdIncome);
    // Moving within the row charts nothing again.
    const int version = pane.m_chartVersion;
    // Only the column changes here. The chart version is compared before and after because an
    // identical chart drawn again could not be told from one left alone.
    pane.OnCurrentCellMoved(2, 2);
    EXPECT_EQ(pane.m_chartVersion, version);
}

// ----- dividends

TEST(FundDividendCalls, RowsWithMissingColumnsTakeTheirDefaults) {
    // A field that is never set stands for a column the reply lacks, while an empty one stands for
    // a blank cell. A missing frequency is sent as 4, the currency as USD, the rate as 1.000 and
    // the type as CASH. A blank pay date becomes NULL and a blank last price 0.000.
    fund::DIVIDEND_ROW row;
    row.exDate = "2023-03-15";
    row.payDate = "";
    row.recordDate = "2023-03-16";
    row.amount = "0.25";
    row.last = "";
    std::string why;
    EXPECT_EQ(fund::DividendSetPropertiesCall(7, "ZEL", row, &why),
              "dividend_set_properties(7, 4, '2023-03-15', NULL, '2023-03-16', NULL, 0.250000, "
              "fn_get_currency_id('USD'), 1.000, 'CASH', NULL, 0.000, NULL, NULL)");
    row.frequency = "12";
    row.currency = "CAD";
    row.xrate = "1.3456";
    row.type = "SPECIAL";
    row.declared = "2023-02-01";
    row.prevExDate = "";
    row.last = "51.5";
    row.flags = "";
    row.commentary = "it's";
    // Amounts are sent with six decimals, the rate and the last price with three, so 1.3456 goes
    // out as 1.346. A security id of 0 makes the server look the security up by symbol.
    EXPECT_EQ(fund::DividendSetPropertiesCall(0, "O'X", row, &why),
              "dividend_set_properties(fn_get_security_id('O\\'X'), 12, '2023-03-15', NULL, '2023-03-16', "
              "'2023-02-01', 0.250000, fn_get_currency_id('CAD'), 1.346, 'SPECIAL', NULL, 51.500, NULL, 'it\\'s')");
    // Numbers are sent from their values or not at all.
    fund::DIVIDEND_ROW bad = row;
    // The whole text has to be a number. This one begins with a good 0.25, so a conversion that
    // stops at the first odd character would accept it; the call is not built and the reason names
    // the column.
    bad.amount = "0.25); drop";
    EXPECT_FALSE(fund::DividendSetPropertiesCall(7, "ZEL", bad, &why));
    EXPECT_NE(why.find("Amount"), std::string::npos);
    bad = row;
    bad.xrate = "1,3";
    EXPECT_FALSE(fund::DividendSetPropertiesCall(7, "ZEL", bad, &why));
    bad = row;
    bad.frequency = "4x";
    EXPECT_FALSE(fund::DividendSetPropertiesCall(7, "ZEL", bad, &why));
    bad = row;
    // Common number parsers accept "nan", so being parsed is not enough for a value to be sent.
    bad.last = "nan";
    EXPECT_FALSE(fund::DividendSetPropertiesCall(7, "ZEL", bad, &why));

    EXPECT_EQ(fund::DividendViewCall(7, "ZEL"), "dividend_view(7)");
    EXPECT_EQ(fund::DividendViewCall(0, "ZEL"), "dividend_view(fn_get_security_id('ZEL'))");
    EXPECT_EQ(fund::DividendDeleteCall(7, "ZEL", 3, "2023-09-14"), "dividend_delete(7, 3, '2023-09-14')");
    // An id of -1 is treated like 0: the symbol takes its place in views, deletions and resets
    // alike.
    EXPECT_EQ(fund::DividendDeleteCall(-1, "ZEL", 3, "2023-09-14"),
              "dividend_delete(fn_get_security_id('ZEL'), 3, '2023-09-14')");
    EXPECT_EQ(fund::DividendResetCall(-1, "ZEL"), "dividend_reset(fn_get_security_id('ZEL'))");
}

TEST_F(FundFixture, TheHistoryShowsItsColumnsAndChartsTheAmounts) {
    replies["dividend_view(7)"] = DividendReply(false);
    pane.LoadDividends("ZEL", 7);
    const CFundViewCore& v = pane.View();
    ASSERT_EQ(v.Rows(), 4);
    // The reply has eight columns and the grid seven, because the leading id is not shown. A grid
    // column therefore has the same number as its reply column, which is why Ex-Date is 3 and
    // Amount 4 throughout these tests.
    ASSERT_EQ(v.Cols(), 7);
    EXPECT_EQ(v.Cell(0, 1), "Number");
    EXPECT_EQ(v.Cell(4, 3), "2023-12-14");
    EXPECT_EQ(v.Cell(3, 0), "3");
    EXPECT_EQ(v.Shown(1, 4), "0.250");
    EXPECT_EQ(v.Style(1, 2), fund::kTextStyle);
    EXPECT_TRUE(v.m_editMode);
    EXPECT_EQ(v.m_title, "Dividends");
    EXPECT_TRUE(pane.DividendsMode());
    EXPECT_FALSE(pane.Cleared());
    const CFundGraph& g = pane.Chart().m_graph;
    EXPECT_EQ(g.m_title, "Amount");
    ASSERT_EQ(g.Indexes(), 3);  // the split is left out
    // Rows are charted from the last to the first. This reply runs oldest first, so the newest
    // date is bar 0; a history sent newest first comes out in order of time. The date 2023-12-14
    // is labelled 12-14-23.
    EXPECT_EQ(g.Label(0), "12-14-23");
    EXPECT_EQ(g.Label(1), "06-15-23");
    EXPECT_EQ(g.Label(2), "03-15-23");
    EXPECT_EQ(g.Style(0), (FUND_BAR_STYLE{RGB(0, 0, 255), RGB(0, 0, 128), fund::kFillTwo}));
    // Only the numeric columns chart.
    EXPECT_FALSE(pane.ChartDividendColumn(2));
    EXPECT_TRUE(pane.ChartDividendColumn(7));
    EXPECT_EQ(g.m_title, "last");
    pane.OnCurrentCellMoved(1, 2);
    // Type is a text column and cannot be charted, so moving there must not record it as the
    // charted column.
    EXPECT_NE(v.m_lastCol, 2);
    const FUND_MENU_STATE s = pane.MenuState();
    EXPECT_TRUE(s.dividends);
    EXPECT_FALSE(s.timeFramesEnabled);
    // Deleting is offered only with rows selected, and none are selected after loading; the other
    // dividend items do not depend on that.
    EXPECT_FALSE(s.deleteRowsShown);
    EXPECT_TRUE(s.dividendItemsShown);
    EXPECT_FALSE(s.mergeEnabled);
}

// A reply as the server sends it (its header's counts as written).
std::unique_ptr<CResultSet> Sent(std::string body) {
    // The parser is given a pointer to the text, so the body is taken by value and the caller's
    // string stays untouched. The parsed set belongs to the caller, and the unique_ptr takes it
    // over at once.
    return std::unique_ptr<CResultSet>(ParseReplyBody(&body, 0));
}

// The grid takes the columns and rows a reply holds, never the counts its
// header announces, and never more cells than the reply accounts for.
TEST_F(FundFixture, TheGridTakesWhatTheReplyHolds) {
    // A dividend history announcing 2,147,483,647 columns.
    replies["dividend_view(7)"] =
        Sent("x;delimiter=~;field_count=2147483647;row_count=2;\n"
             "id~Number~Type~Ex-Date~Amount\n7~1~CASH~2023-03-15~0.25\n7~2~CASH~2023-06-15~0.26\n");
    pane.LoadDividends("ZEL", 7);
    EXPECT_EQ(pane.View().Rows(), 2);
    // Five names less the id make four columns. Sizing the grid by the announced count would ask
    // for memory for two thousand million columns.
    EXPECT_EQ(pane.View().Cols(), 4);
    EXPECT_EQ(pane.View().Cell(0, 4), "Amount");
    EXPECT_EQ(pane.View().Cell(2, 4), "0.26");
    EXPECT_EQ(pane.Chart().m_graph.Indexes(), 2);

    // A names line of 3,000 names over 3,000 one-cell rows: far fewer cells
    // than the nine million of its product.
    std::string wide = "x;delimiter=~;field_count=3000;row_count=3000;\nid";
    for (int c = 1; c < 3000; ++c)
        wide += "~c" + std::to_string(c);
    wide += "\n";
    for (int r = 0; r < 3000; ++r)
        wide += "7\n";
    replies["dividend_view(7)"] = Sent(wide);
    pane.LoadDividends("ZEL", 7);
    EXPECT_EQ(pane.View().Cols(), 2999);
    // The columns are all kept, so it is the rows that may be cut. The test asks for at least one
    // row and for the limit below, not for an exact number.
    EXPECT_GT(pane.View().Rows(), 0);
    // The product counts the header row and the label column too, hence the added ones. It is
    // taken in 64 bits, so that a grid grown far too large fails the check and does not overflow
    // to a small number.
    EXPECT_LE(static_cast<std::uint64_t>(pane.View().Rows() + 1) *
                  static_cast<std::uint64_t>(pane.View().Cols() + 1),
              2 * kReplyGridCells);

    // A statement of 3,000 records of one item and 3,000 items of one record
    // each: items by periods stays within what the reply accounts for.
    pane.m_cik = "5";
    // The worst shape for a statement: one item with 3,000 periods sets the width and 3,000 more
    // items set the height. That would be some nine million cells from 6,000 records.
    std::string records =
        "x;delimiter=~;field_count=6;row_count=6000;\ntag~value~fiscal_year~fiscal_qtr~ccy~flag\n";
    for (int r = 0; r < 3000; ++r)
        records += "A~1~2023~~USD~\n";
    for (int r = 0; r < 3000; ++r)
        records += "T" + std::to_string(r) + "~1~2023~~USD~\n";
    replies["xbrl(5,'IS','12M',NULL,1)"] = Sent(records);
    pane.ShowXbrlStatement("IS");
    const CFundViewCore& v = pane.View();
    // Here the items are all kept, A and T0 to T2999, so the periods are what gives way. The first
    // value of the last item must still be there.
    EXPECT_EQ(v.Rows(), 3001);
    EXPECT_EQ(v.Cell(1, 0), "A");
    EXPECT_EQ(v.Cell(3001, 0), "T2999");
    EXPECT_EQ(v.Cell(3001, 1), "1");
    EXPECT_LE(static_cast<std::uint64_t>(v.Rows() + 1) * static_cast<std::uint64_t>(v.Cols() + 1),
              2 * kReplyGridCells);
}

TEST_F(FundFixture, CommitRulesWriteEachRowOnceAndTellWhatWasNotWritten) {
    replies["dividend_view(7)"] = DividendReply(false);
    pane.LoadDividends("ZEL", 7);
    CFundViewCore& v = pane.View();
    // A new row: its amount and ex-date typed wait for an existing row's edit.
    pane.AddRow();
    ASSERT_EQ(v.Rows(), 5);
    EXPECT_EQ(v.Style(5, 4), 3);
    v.SetCell(5, 4, "0.3");
    pane.OnCellChanged(5, 4);
    v.SetCell(5, 3, "2024-03-14");
    pane.OnCellChanged(5, 3);
    // A new row by itself is not sent on this call, even with amount and date filled in. It stays
    // pending, and the return value says that nothing was written.
    EXPECT_FALSE(pane.CommitDividendEdits(false));
    EXPECT_TRUE(updates.empty());
    // Two cells of one existing row and the same cell twice: one write each row.
    v.SetCell(1, 4, "0.35");
    pane.OnCellChanged(1, 4);
    pane.OnCellChanged(1, 4);
    v.SetCell(1, 5, "2023-04-01");
    pane.OnCellChanged(1, 5);
    // Five changes have been reported so far, two of them for cell (1, 4). The list holds each
    // cell once: (5, 4), (5, 3), (1, 4) and (1, 5).
    EXPECT_EQ(v.m_changedCells.size(), 4u);
    // Row 2 lost its amount: not written, and the user is told.
    v.SetCell(2, 4, "");
    pane.OnCellChanged(2, 4);
    EXPECT_TRUE(pane.CommitDividendEdits(false));
    ASSERT_EQ(updates.size(), 2u);
    // The edit of an existing row takes the waiting new row along. The new row goes first because
    // its cells were changed first; writes follow the order of the edits and not of the rows.
    EXPECT_EQ(updates[0], "dividend_set_properties(7, 4, '2024-03-14', NULL, NULL, NULL, 0.300000, "
                          "fn_get_currency_id('USD'), 1.000, 'CASH', NULL, 0.000, NULL, NULL)");
    // Both edits of row 1 travel in one call, with the rest of the row as it stands in the grid.
    // The call replaces all properties, so the unedited columns have to be sent too.
    EXPECT_EQ(updates[1], "dividend_set_properties(7, 4, '2023-03-15', '2023-04-01', '2023-03-16', NULL, 0.350000, "
                          "fn_get_currency_id('USD'), 1.000, 'CASH', NULL, 50.000, NULL, NULL)");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("2"), std::string::npos);
    // The lists are emptied even though row 2 was not written. The user is told once, and that row
    // is sent only after another edit.
    EXPECT_TRUE(v.m_changedCells.empty());
    EXPECT_TRUE(v.m_ownerList.empty());

    // A refused write is reported; a typed amount that is no number is not sent.
    messages.clear();
    updates.clear();
    results["dividend_set_properties(7, 4, '2023-12-14', '2023-12-30', '2023-12-15', NULL, 0.270000, "
            "fn_get_currency_id('USD'), 1.000, 'CASH', NULL, 52.000, NULL, NULL)"] = -1;
    // The cell already held this date. Reporting the change is enough to have the row written,
    // since the new text is not compared with the old one.
    v.SetCell(4, 6, "2023-12-15");
    pane.OnCellChanged(4, 6);
    v.SetCell(1, 4, "0.3x");
    pane.OnCellChanged(1, 4);
    EXPECT_TRUE(pane.CommitDividendEdits(true));
    // The single call is the one the server refuses. Row 1 is stopped before sending because 0.3x
    // is not a number, and one message covers both rows.
    EXPECT_EQ(updates.size(), 1u);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("refused"), std::string::npos);
    EXPECT_NE(messages[0].find("0.3x"), std::string::npos);

    // The pane going writes what is pending.
    updates.clear();
    // This replaces the unusable 0.3x, so the row can be written again. Without the commit in
    // OnDestroy the edit would be lost with the pane.
    v.SetCell(1, 4, "0.4");
    pane.OnCellChanged(1, 4);
    pane.OnDestroy();
    EXPECT_EQ(updates.size(), 1u);
}

TEST_F(FundFixture, DeleteResetAndSecuritiesWithoutAnId) {
    replies["dividend_view(fn_get_security_id('ZEL'))"] = DividendReply(false);
    pane.LoadDividends("ZEL", -1);
    pane.DeleteRows();  // nothing selected: the current cell alone does not count
    EXPECT_TRUE(updates.empty());
    pane.View().m_selectedRows = {3, 4};
    EXPECT_TRUE(pane.MenuState().deleteRowsShown);
    pane.DeleteRows();
    // Unlike hiding, deletion goes from the first row to the last. Each call names its row by the
    // number and ex-date in the grid, and the rows are fetched again afterwards, so no row number
    // shifts in between.
    EXPECT_EQ(updates, (std::vector<std::string>{"dividend_delete(fn_get_security_id('ZEL'), 3, '2023-09-14')",
                                                 "dividend_delete(fn_get_security_id('ZEL'), 4, '2023-12-14')"}));
    EXPECT_EQ(queries.back(), "dividend_view(fn_get_security_id('ZEL'))");
    pane.DividendReset();
    EXPECT_EQ(updates.back(), "dividend_reset(fn_get_security_id('ZEL'))");
    // With every column the write carries each of them.
    replies["dividend_view(fn_get_security_id('ZEL'))"] = DividendReply(true);
    pane.LoadDividends("ZEL", -1);
    // Column 11 is XRate, blank in the reply. The edit gives it the value 1.25, which is sent as
    // 1.250, and the other columns must come back in the call exactly as they were received.
    pane.View().SetCell(1, 11, "1.25");
    pane.OnCellChanged(1, 11);
    pane.OnRefreshKey();
    EXPECT_EQ(updates.back(), "dividend_set_properties(fn_get_security_id('ZEL'), 4, '2023-03-15', '2023-03-30', "
                              "'2023-03-16', '2023-02-01', 0.250000, fn_get_currency_id('CAD'), 1.250, 'CASH', NULL, "
                              "50.000, NULL, 'o\\'brien note')");
    // No reply: the grid keeps its size, dividends mode all the same.
    replies.clear();
    pane.LoadDividends("ZEL", -1);
    EXPECT_TRUE(pane.DividendsMode());
    // The one row of the previous history is still in the grid, but the chart is emptied. Row
    // count alone therefore does not show that a reply came; the chart and the mode change
    // regardless.
    EXPECT_EQ(pane.View().Rows(), 1);
    EXPECT_EQ(pane.Chart().m_graph.Indexes(), 0);
    // A statement leaves dividends mode.
    pane.ShowXbrlStatement("BS");
    EXPECT_FALSE(pane.DividendsMode());
    EXPECT_FALSE(pane.View().m_editMode);
    pane.Clear();
    EXPECT_TRUE(pane.Cleared());
}

// ----- the chart window and the printed grid

TEST(FundChartWindow, LayoutsAreMadeOnceAndPaintWithoutData) {
    CFChartCore chart;
    // Without a measured height the title gets 20. The title component ends where the chart
    // component begins, so one number places both.
    chart.Create(std::nullopt);
    EXPECT_EQ(chart.m_titleHeight, 20);
    ASSERT_EQ(chart.m_graph.m_components.size(), 2u);
    EXPECT_EQ(chart.m_graph.m_components[0].kind, FUND_COMPONENT::Title);
    EXPECT_EQ(chart.m_graph.m_components[0].bottom, 20);
    EXPECT_EQ(chart.m_graph.m_components[1].style, 0x0B0Fu);
    chart.Destroy();
    chart.Create(17);
    // Creating the window a second time must reuse the two components. Adding them again would
    // draw each twice; only their position follows the new title height.
    EXPECT_EQ(chart.m_graph.m_components.size(), 2u);
    EXPECT_EQ(chart.m_graph.m_components[1].top, 17);
    pv::gfx::ImageCanvas canvas(300, 200);
    chart.Paint(canvas, 300, 200);
    EXPECT_TRUE(chart.m_bars.empty());
    EXPECT_EQ(canvas.GetPixel(5, 5), fund::kChartGrey);

    CFChartCore compound;
    // The layout is chosen when the window is created, so the flag has to be set before Create.
    compound.m_compound = 1;
    compound.Create(CFChartCore::MeasureTitle(canvas));
    EXPECT_GT(compound.m_titleHeight, 0);
    ASSERT_EQ(compound.m_graph.m_components.size(), 2u);
    const FUND_COMPONENT& both = compound.m_graph.m_components[1];
    ASSERT_EQ(both.kind, FUND_COMPONENT::Compound);
    ASSERT_EQ(both.parts.size(), 2u);
    EXPECT_EQ(both.parts[1].group, 1);
    EXPECT_EQ(both.parts[1].scale, 1);
    EXPECT_EQ(both.parts[0].style, 0x0201u);
    compound.m_graph.m_title = "Short Ratio";
    for (int i = 0; i < 24; ++i) {
        // Group 0 stays between 2 and 3.6 while group 1 climbs from 40 to 74.5. On one common
        // scale the first would be nearly flat, which is why the second part has its own.
        compound.m_graph.SetValue(0, i, 2 + (i % 5) * 0.4);
        compound.m_graph.SetValue(1, i, 40 + i * 1.5);
        compound.m_graph.SetLabel(i, std::to_string(1 + i % 12) + "/24");
    }
    pv::gfx::ImageCanvas picture(640, 320);
    compound.Paint(picture, 640, 320);
    // There are 48 values but 24 bars: only one of the two groups is drawn as bars, with one for
    // each label.
    EXPECT_EQ(compound.m_bars.size(), 24u);
    // The picture is written only when the variable names a directory. It is there to be looked
    // at, and the test does not depend on whether it could be saved.
    if (const char* dir = std::getenv("PV_UI_SCREENSHOT_DIR"))
        pv::gfx::WritePng(picture.GetBitmap(), std::string(dir) + "/fundamentals-compound-chart.png");
}

// The title is put together from what is known: the statement alone, then the symbol before it,
// then the company name with the symbol in parentheses.
TEST(FundPrint, TitlesAndPagesOfTheGrid) {
    CFundViewCore v;
    v.m_title = "Income Statement";
    EXPECT_EQ(fund::PrintTitle(v), "Income Statement");
    v.m_symbol = "ZEL";
    EXPECT_EQ(fund::PrintTitle(v), "ZEL - Income Statement");
    v.m_companyName = "Zeal Corp";
    EXPECT_EQ(fund::PrintTitle(v), "Zeal Corp (ZEL) - Income Statement");
    v.Resize(90, 24);
    // The values have six or seven digits, from 100001 to 9000024, so that the 24 columns are too
    // wide and the 90 rows too tall for one page. Both directions of page splitting are needed
    // below.
    for (int r = 1; r <= 90; ++r)
        for (int c = 1; c <= 24; ++c) v.SetCell(r, c, std::to_string(r * 100000 + c));
    // At 300 dots an inch this is a page of 8.5 by 11 inches. The recording canvas stands in for a
    // printer, and the layout must be worked out with the same size and resolution as the
    // printing.
    pv::gfx::RecordingCanvas dc(2550, 3300, 300);
    const fund::FUND_PRINT_LAYOUT layout = fund::PrintLayout(v, dc, 2550, 3300, 300);
    EXPECT_GT(layout.rowPages, 1);
    EXPECT_GT(layout.columnPages.size(), 1u);
    int between = 0;
    // The callback runs between pages and its answer decides whether the next one is printed.
    // Counting with ++between > 0 always says yes, so the whole run is printed and the return
    // value is the number of pages.
    EXPECT_EQ(fund::PrintGridPages(v, dc, 2550, 3300, 300, true, 1, layout.Pages(), [&] { return ++between > 0; }),
              layout.Pages());
    // One call fewer than there are pages: nothing is asked before the first page or after the
    // last.
    EXPECT_EQ(between, layout.Pages() - 1);
    // A stop between pages ends the run.
    EXPECT_EQ(fund::PrintGridPages(v, dc, 2550, 3300, 300, false, 3, 1, [] { return false; }), 1);
}
