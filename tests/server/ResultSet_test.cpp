#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Lines = std::vector<std::string>;
using Set = std::unique_ptr<CResultSet>;

Set Parse(const Lines& lines, int n = 0) { return Set(ParseResultSetLines(lines, n)); }

Lines LinesOf(const std::string& body) {
    Lines lines;
    SplitReplyLines(body, &lines);
    return lines;
}

TEST(ResultSetLines, DelimiterRules) {
    // A one-character delimiter value is used; '|' as delimiter never meets the name cut.
    auto s = Parse({"x;delimiter=|;field_count=2;row_count=1;", "a|b", "1|2"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetColumnName(0), "a");
    EXPECT_EQ(s->GetColumnName(1), "b");
    EXPECT_EQ(s->GetCell(0, 0), "1");
    EXPECT_EQ(s->GetCell(0, 1), "2");
    // Any other length falls back to '~'.
    s = Parse({"x;delimiter=~~;field_count=2;row_count=1;", "a~b", "1~2"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetCell(0, 1), "2");
    s = Parse({"x;delimiter=;field_count=2;row_count=1;", "a~b", "1~2"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetCell(0, 1), "2");
}

TEST(ResultSetLines, CountsAndAbsentSets) {
    struct Case {
        const char* header;
        bool present;
    } cases[] = {
        {"x;delimiter=~;field_count=0;row_count=3;", false},
        {"x;delimiter=~;field_count=2;row_count=0;", false},
        {"x;delimiter=~;field_count=2;row_count=-4;", false},
        {"x;delimiter=~;field_count=2;row_count=3", false},  // no ';' after the value: empty, so 0
        {"x;delimiter=~;field_count=2;row_count=3;", true},
        {"delimiter=~;field_count=2;row_count=3;", false},  // no ";delimiter": no header at all
    };
    for (const auto& c : cases) EXPECT_EQ(Parse({c.header, "a~b", "1~2"}) != nullptr, c.present) << c.header;
}

TEST(ResultSetLines, ShortRepliesKeepTheAnnouncedRowCount) {
    auto s = Parse({"x;delimiter=~;field_count=2;row_count=5;", "a~b", "1~2", "3"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetRowCount(), 5);
    EXPECT_EQ(s->GetCell(1, 0), "3");
    EXPECT_EQ(s->GetCell(1, 1), "");  // missing trailing field
    for (int r = 2; r < 5; ++r) EXPECT_EQ(s->GetCell(r, 0), "");
    // Surplus fields are ignored; a delimiter after the last field adds none.
    s = Parse({"x;delimiter=~;field_count=2;row_count=2;", "a~b~c", "1~2~3", "4~"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->FindColumn("c"), -1);
    EXPECT_EQ(s->GetCell(0, 1), "2");
    EXPECT_EQ(s->GetCell(1, 0), "4");
    EXPECT_EQ(s->GetCell(1, 1), "");
    // Two delimiters in a row give an empty field.
    s = Parse({"x;delimiter=~;field_count=3;row_count=1;", "a~b~c", "1~~3"});
    EXPECT_EQ(s->GetCell(0, 1), "");
    EXPECT_EQ(s->GetCell(0, 2), "3");
    // No names line: names stay empty.
    s = Parse({"x;delimiter=~;field_count=2;row_count=1;"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->FindColumn("a"), -1);
    EXPECT_EQ(s->GetCell(0, 0), "");
}

TEST(ResultSetLines, HostileCountsCostOnlyWhatTheReplyHolds) {
    auto s = Parse({"x;delimiter=~;field_count=2000000000;row_count=2000000000;", "a~b", "1~2"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetRowCount(), 2000000000);
    EXPECT_EQ(s->GetColCount(), 2000000000);
    EXPECT_LE(s->m_cells.size(), 2u);
    EXPECT_EQ(s->GetCell(0, 1), "2");
    EXPECT_EQ(s->GetCell(1999999999, 1999999999), "");
    s = Parse({"x;delimiter=~;field_count=99999999999999;row_count=1;", "a", "1"});
    ASSERT_TRUE(s);  // saturates instead of overflowing
    EXPECT_EQ(s->GetCell(0, 0), "1");
}

// The columns a reply holds are what its names line and rows sent, whatever
// the header announces; a grid made of it fits what the reply holds.
TEST(ResultSetLines, StoredColumnsAndGridShapeAreWhatTheReplyHolds) {
    struct Case {
        const char* body;
        int storedCols;
        int gridRows, gridCols;
    } cases[] = {
        // A complete reply: its shape as sent.
        {"x;delimiter=~;field_count=3;row_count=2;\na~b~c\n1~2~3\n4~5~\n", 3, 2, 3},
        // Announced counts far beyond what came.
        {"x;delimiter=~;field_count=2147483647;row_count=2147483647;\na~b\n1~2\n", 2, 1, 2},
        {"x;delimiter=~;field_count=40000000;row_count=1;\n", 0, 0, 0},
        // One name, one row wider than the others.
        {"x;delimiter=~;field_count=9;row_count=3;\na\n1\n1~2~3~4\n", 4, 2, 4},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        Set s(ParseReplyBody(&body, 0));
        if (c.storedCols == 0 && !s) continue;
        ASSERT_TRUE(s) << c.body;
        EXPECT_EQ(s->GetStoredColCount(), c.storedCols) << c.body;
        const REPLY_GRID_SHAPE shape = ReplyGridShape(*s);
        EXPECT_EQ(shape.rows, c.gridRows) << c.body;
        EXPECT_EQ(shape.cols, c.gridCols) << c.body;
    }
    // A names line of 2,000 names over 2,000 one-cell rows: the rows that fit
    // the budget, never the four million cells of its product.
    std::string ragged = "x;delimiter=~;field_count=2000;row_count=2000;\n";
    for (int c = 0; c < 2000; ++c)
        ragged += c ? "~n" : "n";
    ragged += "\n";
    for (int r = 0; r < 2000; ++r)
        ragged += "1\n";
    Set wide(ParseReplyBody(&ragged, 0));
    ASSERT_TRUE(wide);
    EXPECT_EQ(ReplyGridBudget(*wide), kReplyGridCells);
    const REPLY_GRID_SHAPE cut = ReplyGridShape(*wide);
    EXPECT_EQ(cut.cols, 2000);
    EXPECT_EQ(cut.rows, static_cast<int>(kReplyGridCells / 2000));
    // The text form and sets made by hand count the same way.
    std::string text = "x;delimiter=~;field_count=3;row_count=2147483647;\r\na~b~c\r\n1~2\r\n";
    Set t(ParseResultSetText(&text, 0));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetStoredColCount(), 3);
    CResultSet hand(1, 2);
    hand.AddName("a");
    hand.BeginRow();
    for (const char* cell : {"1", "2", "3"})
        hand.AddCell(cell);
    EXPECT_EQ(hand.GetStoredColCount(), 2);
    EXPECT_EQ(hand.GetCell(0, 1), "2");
}

TEST(ResultSetLines, NameCuts) {
    auto s = Parse({"x;delimiter=~;field_count=4;row_count=1;", " Price(*) ~Volume|shares~|Flag~ Name ", "1~2~3~4"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetColumnName(0), "Price");
    EXPECT_EQ(s->GetColumnName(1), "Volume");
    EXPECT_EQ(s->GetColumnName(2), "|Flag");
    EXPECT_EQ(s->GetColumnName(3), "Name");
    EXPECT_EQ(s->FindColumn("PRICE"), 0);
    EXPECT_EQ(s->GetField(0, "volume"), "2");
    s = Parse({"x;delimiter=~;field_count=1;row_count=1;", "(*)x", "1"});
    EXPECT_EQ(s->GetColumnName(0), "(*)x");
}

TEST(ResultSetLines, SetsAreCountedByHeaderLines) {
    const Lines lines = LinesOf(
        "s0;delimiter=~;field_count=1;row_count=0;\n"
        "a\n"
        "s1;delimiter=~;field_count=2;row_count=1;\n"
        "b~c\n"
        "7~8\n");
    EXPECT_FALSE(Parse(lines, 0));
    auto s = Parse(lines, 1);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetField(0, "c"), "8");
    EXPECT_FALSE(Parse(lines, 2));
}

TEST(ResultSetLines, AccessorsOutOfRange) {
    auto s = Parse({"x;delimiter=~;field_count=2;row_count=1;", "a~n", "1~ -42xyz"});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetCell(-1, 0), "");
    EXPECT_EQ(s->GetCell(0, 2), "");
    EXPECT_EQ(s->GetCell(0, -1), "");
    EXPECT_EQ(s->GetField(3, "a"), "");
    EXPECT_EQ(s->GetField(0, "missing"), "");
    int v = 99;
    EXPECT_FALSE(s->GetIntField(0, "missing", &v));
    EXPECT_EQ(v, 99);
    EXPECT_TRUE(s->GetIntField(0, "n", &v));
    EXPECT_EQ(v, -42);
    EXPECT_TRUE(s->GetIntField(5, "n", &v));  // row out of range reads as an empty cell
    EXPECT_EQ(v, 0);
}

TEST(ReplyLines, LineFormTrimsAndDropsEmptyLines) {
    EXPECT_EQ(LinesOf("  a~b\r\n\r\n\t\n   \n c\nlast"), (Lines{"a~b", "c", "last"}));
    Lines kept = {"old"};
    SplitReplyLines("new\n", &kept);
    EXPECT_EQ(kept, (Lines{"old", "new"}));
}

TEST(ResultSetText, MiddleFieldsKeepLineBreaks) {
    std::string text =
        "intro line\r\n"
        "x;delimiter=~;field_count=3;row_count=2;\r\n"
        "id~note~last\r\n"
        "1~two\r\nlines~end\r\n"
        "2~plain~tail\r\n";
    Set s(ParseResultSetText(&text, 0));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->GetColumnName(2), "last");
    EXPECT_EQ(s->GetCell(0, 1), "two\r\nlines");
    EXPECT_EQ(s->GetCell(0, 2), "end");
    EXPECT_EQ(s->GetCell(1, 0), "2");
    // The last field of the last row runs to the end of the text, line end included.
    EXPECT_EQ(s->GetCell(1, 2), "tail\r\n");
    EXPECT_EQ(text.rfind("id~note", 0), 0u);  // the text lost everything up to the header
}

TEST(ResultSetText, NextSetIsSetZeroOfTheShortenedText) {
    std::string text =
        "a;delimiter=~;field_count=1;row_count=1;\n"
        "n\n"
        "1\n"
        "b;delimiter=~;field_count=2;row_count=1;\n"
        "m~k\n"
        "2~3\n";
    Set first(ParseResultSetText(&text, 0));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetCell(0, 0), "1");
    Set second(ParseResultSetText(&text, 0));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->GetField(0, "m"), "2");
    EXPECT_EQ(second->GetField(0, "k"), "3\n");
    std::string none = "no header here\n";
    EXPECT_FALSE(ParseResultSetText(&none, 0));
    EXPECT_EQ(none, "no header here\n");
    // A header without a line end after it is not examined.
    std::string cut = "x;delimiter=~;field_count=1;row_count=1;";
    EXPECT_FALSE(ParseResultSetText(&cut, 0));
}

TEST(ReplyErrors, ErrorTextIsTheThirdTildeField) {
    struct Case {
        Lines lines;
        const char* want;
    } cases[] = {
        {{"error~Incorrect call~Symbol not found~"}, "Symbol not found"},
        {{"error~Incorrect call~X~"}, ""},
        {{"error~Incorrect call~no closing tilde"}, ""},
        {{"error~Something~Symbol not found~"}, ""},
        {{"plain", "error~Incorrect call~late~"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(GetErrorText(c.lines), c.want);
}

TEST(ReplyHeader, HeaderValues) {
    const std::string h = "result_set=0;delimiter=~;field_count=12;row_count=3;";
    EXPECT_EQ(GetHeaderValue(h, "field_count="), "12");
    EXPECT_EQ(GetHeaderValue(h, "delimiter="), "~");
    EXPECT_EQ(GetHeaderValue(h, "missing="), "");
    EXPECT_EQ(GetHeaderValue("row_count=5", "row_count="), "");
}

}  // namespace

namespace {

// The body parser reads a reply exactly as the line array made from it
// reads: the same names, rows and cells, for the line-form rules that matter
// (leading blanks, CR LF ends, empty lines, short and long rows, a delimiter
// that ends a line, several sets, cells longer than a vector block).
TEST(ResultSetBody, ReadsAsTheLineArrayOfTheSameBytes) {
    const std::string longCell(100, 'q');
    const std::string bodies[] = {
        "x;delimiter=~;field_count=3;row_count=4;\n a ~b~c\n1~2~3\r\n\n  \r\n 4~~6\n7~8\n9~10~11~12~13\n",
        "pre\r\nx;delimiter=|;field_count=2;row_count=2;\r\nn|m\r\n" + longCell + "|" + longCell + "~x|\r\n|z|\r\n",
        "x;delimiter=~;field_count=1;row_count=1;\nonly\n" + longCell + longCell,
        "x;delimiter=~;field_count=2;row_count=0;\na~b\ny;delimiter=~;field_count=2;row_count=1;\nc~d\n1~2\n",
        "x;delimiter=~;field_count=2;row_count=2000000000;\na~b\n1~2\n",
        "no header\n",
        "",
    };
    for (const std::string& reply : bodies) {
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(reply + " set " + std::to_string(n));
            const Set want = Parse(LinesOf(reply), n);
            std::string body = reply;
            const Set got(ParseReplyBody(&body, n));
            ASSERT_EQ(static_cast<bool>(got), static_cast<bool>(want));
            if (!got) {
                EXPECT_EQ(body, reply);  // left to the caller
                continue;
            }
            EXPECT_TRUE(body.empty());
            ASSERT_EQ(got->GetRowCount(), want->GetRowCount());
            ASSERT_EQ(got->GetStoredRowCount(), want->GetStoredRowCount());
            for (int c = -1; c <= want->GetColCount(); ++c) {
                EXPECT_EQ(got->GetColumnName(c), want->GetColumnName(c));
                for (int r = -1; r <= want->GetStoredRowCount(); ++r) {
                    EXPECT_EQ(got->GetCell(r, c), want->GetCell(r, c)) << r << "," << c;
                    EXPECT_EQ(got->GetCellView(r, c), want->GetCell(r, c)) << r << "," << c;
                }
            }
        }
    }
}

// A big cell is stored once and read through views without copies.
TEST(ResultSetBody, CellsAreViewsOfTheOneCopyOfTheReply) {
    std::string body = "x;delimiter=~;field_count=2;row_count=1;\ndata~type\n" + std::string(1 << 20, 'z') + "~txt\n";
    const Set set(ParseReplyBody(&body, 0));
    ASSERT_TRUE(set);
    const std::string_view a = set->GetFieldView(0, "data");
    const std::string_view b = set->GetFieldView(0, "DATA");
    EXPECT_EQ(a.size(), 1u << 20);
    EXPECT_EQ(a.data(), b.data());
    EXPECT_GE(a.data(), set->m_text.data());
    EXPECT_LE(a.data() + a.size(), set->m_text.data() + set->m_text.size());
    EXPECT_EQ(set->GetFieldView(0, "type"), "txt");
    EXPECT_TRUE(set->GetFieldView(0, "missing").empty());
    EXPECT_TRUE(set->GetFieldView(1, "data").empty());
}

}  // namespace
