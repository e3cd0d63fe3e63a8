/*
 * Compares the escaping functions and the SQL call builder with exact expected texts. The URL and
 * query functions are also run one after the other, since the output of one is meant to pass
 * through the other unchanged. Two SQL forms are set apart by how they treat a backslash that
 * already precedes a quote, and the builder's quoted strings are held to the stricter one.
 */
#include "server/Escape.h"

#include <gtest/gtest.h>

#include "server/CallBuilder.h"

namespace {

TEST(Escaping, EscapeUrl) {
    // A percent sign stays only where it starts an accepted escape such as %41 or %2F. Two hex
    // digits are not enough, as %a1 becomes %25a1.
    struct Case {
        const char* in;
        const char* want;
    } cases[] = {
        {"100%41", "100%41"},   {"100%4g", "100%254g"}, {"100%a1", "100%25a1"},
        {"100%", "100%25"},     {"100%4", "100%254"},   {"a;b", "a%3Bb"},
        {"a%2Fb%26c%23d", "a%2Fb%26c%23d"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeUrl(c.in), c.want) << c.in;
}

TEST(Escaping, EscapeQueryText) {
    EXPECT_EQ(EscapeQueryText("a/b&c#d"), "a%2Fb%26c%23d");
    // Escaping the percent signs again would turn %2F into %252F.
    EXPECT_EQ(EscapeUrl(EscapeQueryText("a/b&c#d")), "a%2Fb%26c%23d");
    EXPECT_EQ(EscapeQueryText("lookup('x y')"), "lookup('x y')");
}

TEST(Escaping, EscapeSql) {
    // The fields are std::string because one input holds a zero byte, which would end a C string
    // early.
    struct Case {
        std::string in;
        std::string want;
    } cases[] = {
        {"O'Neil", "O\\'Neil"},
        {"already \\' escaped", "already \\' escaped"},
        {"lone \\x", "lone \\\\x"},
        {"a\nb", "a\\nb"},
        {std::string("n\0l", 3), "n\\0l"},
        {"\b\t\r\x1a\"", "\\b\\t\\r\\Z\\\""},
        {"trailing \\", "trailing \\\\"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapeSql(c.in), c.want) << c.in;
    // The literal form escapes a backslash whatever follows it.
    EXPECT_EQ(EscapeSqlLiteral("already \\' escaped"), "already \\\\\\' escaped");
    EXPECT_EQ(EscapeSqlLiteral("O'Neil"), EscapeSql("O'Neil"));
}

TEST(Escaping, EscapeXml) {
    EXPECT_EQ(EscapeXml("a&b<c>'d\""), "a&amp;b&lt;c&gt;&apos;d&quot;");
    // The ampersand of an existing entity is escaped again, so this must be applied just once to a
    // text.
    EXPECT_EQ(EscapeXml("&amp;"), "&amp;amp;");
}

TEST(CallBuilder, TextsMatchThePlainFormats) {
    EXPECT_EQ(BuildCall("get_dates", 13000, kSqlNull), "get_dates(13000,NULL)");
    EXPECT_EQ(BuildCall("view_holidays", kSqlNull), "view_holidays(NULL)");
    EXPECT_EQ(BuildCall("lookup", "User Bookmarks"), "lookup('User Bookmarks')");
    EXPECT_EQ(BuildCall("get_codes", 7), "get_codes(7)");
    EXPECT_EQ(BuildCall("view_quick_filter_buttons"), "view_quick_filter_buttons()");
    // Strings are quoted and numbers are not, and an empty optional becomes a bare NULL.
    // Fixed(1.5, 2) keeps its trailing zero.
    EXPECT_EQ(BuildCall("x", -5L, 7u, Fixed(1.5, 2), std::optional<int>(), std::optional<std::string>("s")),
              "x(-5,7,1.50,NULL,'s')");
    EXPECT_EQ(CallBuilder("view_quotes")
                  .Call(CallBuilder("fn_security_id").Str("IBM").Null())
                  .Int(0)
                  .Str(std::optional<std::string>())
                  .Text(),
              "view_quotes(fn_security_id('IBM',NULL),0,NULL)");
    // 0.0 / 0.0 is NaN, which has no SQL number form and is written as NULL.
    EXPECT_EQ(BuildCall("f", Fixed(0.0 / 0.0, 2)), "f(NULL)");
}

TEST(CallBuilder, StringsCannotLeaveTheirQuotes) {
    EXPECT_EQ(BuildCall("find", "x'); drop table x; --"), "find('x\\'); drop table x; --')");
    // The input backslash becomes two and the quote gains one of its own, which makes three before
    // the quote.
    EXPECT_EQ(BuildCall("find", "a\\'b"), "find('a\\\\\\'b')");
    EXPECT_EQ(BuildCall("find", "O'Neil"), "find('" + EscapeSql("O'Neil") + "')");
}

}  // namespace
