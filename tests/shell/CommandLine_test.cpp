/*
 * Checks how the program's arguments become one text, and how switches and their values are read
 * from it. Join builds the text and Scan reads it, so the two must agree on quoting: a switch has
 * to be found even inside an argument that Join put in quotes. Scan also decides whether the text
 * may go to a copy of the program that is already running. A separate test splits the list of a
 * chart option into accepted and refused symbols.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

// One row holds a text and what Scan must make of it. Rows are filled by position, so a new field
// has to be added at the same place in each row.
struct Case {
    const char* text;
    // A value ends at a blank or a slash, and single quotes around it are dropped without
    // protecting a blank: "/USER='jdoe smith'" gives "jdoe". The upper-case switch wins over the
    // lower-case one wherever it stands, so "/user=low /USER=cap" gives "cap".
    const char* user;
    const char* password;
    // The colon doesn't end a value, so a port stays with its host.
    const char* server;
    // Starts true. A user, password or server switch turns it off, as do the end-of-day and HTTP
    // switches, and a switch with an empty value such as "/USER=" does so too.
    bool identity;
    // Switches need no blank between them: "/EOD/HTTP/DTN" sets this and the outside feed. Text
    // after the switch doesn't matter either, so "/eodx" counts.
    bool endOfDay;
    // This one and the next two leave the identity alone, so a text holding just these may still
    // go to a running copy.
    bool noTimeout;
    bool postLogin;
    bool outsideFeed;
    // Both spellings, "logon" and "login", set this in all upper or all lower case. "/Login"
    // matches neither.
    bool logon;
    // True only for a text that isn't empty, still has its identity and holds no logon switch.
    // "/DTN /home/x/list.lst" passes, while adding "/SERVER=" to it would stop the search.
    bool search;
};

// clang-format off
const Case kCases[] = {
    // text                                          user    password server        ident  eod    notime post   dtn    logon  search
    {"",                                             "",     "",      "",           true,  false, false, false, false, false, false},
    {"/home/x/list.lst",                             "",     "",      "",           true,  false, false, false, false, false, true},
    // A switch's text is found anywhere, inside a path too.
    {"/home/x/eod/list.lst",                         "",     "",      "",           false, true,  false, false, false, false, false},
    {"/srv/a/USER=bob/b/HTTP/c/logon.lst",           "bob",  "",      "",           false, false, false, false, false, true,  false},
    // Inside an argument that holds a blank (quoted when joined).
    {"\"/PASSWORD=my secret\"",                       "",     "my",    "",           false, false, false, false, false, false, false},
    {"\"/USER='j doe'\" a.lst",                        "j",    "",      "",           false, false, false, false, false, false, false},
    {"/USER=jdoe",                                   "jdoe", "",      "",           false, false, false, false, false, false, false},
    {"/USER='jdoe'",                                 "jdoe", "",      "",           false, false, false, false, false, false, false},
    {"/USER=jdoe/PASSWORD=pw",                       "jdoe", "pw",    "",           false, false, false, false, false, false, false},
    {"/EOD/HTTP/DTN",                                "",     "",      "",           false, true,  false, false, true,  false, false},
    {"/DTN/home/x/eod/list.lst",                     "",     "",      "",           false, true,  false, false, true,  false, false},
    {"/DTN /home/x/list.lst",                        "",     "",      "",           true,  false, false, false, true,  false, true},
    {"/USER='jdoe smith' /PASSWORD='p w'",           "jdoe", "p",     "",           false, false, false, false, false, false, false},
    {"/USER=",                                       "",     "",      "",           false, false, false, false, false, false, false},
    {"/user=low /USER=cap",                          "cap",  "",      "",           false, false, false, false, false, false, false},
    {"/User=mixed",                                  "",     "",      "",           true,  false, false, false, false, false, true},
    {"/password=s3cret /server='host:8080'",         "",     "s3cret","host:8080",  false, false, false, false, false, false, false},
    {"/SERVER=default",                              "",     "",      "default",    false, false, false, false, false, false, false},
    {"/EOD",                                         "",     "",      "",           false, true,  false, false, false, false, false},
    {"/eodx /home/x/list.lst",                       "",     "",      "",           false, true,  false, false, false, false, false},
    {"/HTTP",                                        "",     "",      "",           false, false, false, false, false, false, false},
    {"/http",                                        "",     "",      "",           false, false, false, false, false, false, false},
    {"/NOTIMEOUT /POSTLOGIN",                        "",     "",      "",           true,  false, true,  true,  false, false, true},
    {"/notimeout /postlogin",                        "",     "",      "",           true,  false, true,  true,  false, false, true},
    {"/DTN",                                         "",     "",      "",           true,  false, false, false, true,  false, true},
    {"/dtn",                                         "",     "",      "",           true,  false, false, false, true,  false, true},
    {"/LOGON",                                       "",     "",      "",           true,  false, false, false, false, true,  false},
    {"/logon",                                       "",     "",      "",           true,  false, false, false, false, true,  false},
    {"/LOGIN /home/x/list.lst",                      "",     "",      "",           true,  false, false, false, false, true,  false},
    {"/login",                                       "",     "",      "",           true,  false, false, false, false, true,  false},
    {"/Login",                                       "",     "",      "",           true,  false, false, false, false, false, true},
    {"\"/home/x/my lists/a.lst\"",                   "",     "",      "",           true,  false, false, false, false, false, true},
    {"/home/x/a.lst /SERVER=10.0.0.1:81 /DTN",       "",     "",      "10.0.0.1:81",false, false, false, false, true,  false, false},
};
// clang-format on

} // namespace

// Runs each row through Scan and compares every field, so a switch that wrongly sets a second flag
// shows up as well.
TEST(CommandLine, SwitchTableAndValueRule) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        const CommandLine scan = CommandLine::Scan(c.text);
        // The text is kept as given, with its quotes and its case.
        EXPECT_EQ(scan.m_text, c.text);
        EXPECT_EQ(scan.m_user, c.user);
        EXPECT_EQ(scan.m_password, c.password);
        EXPECT_EQ(scan.m_server, c.server);
        EXPECT_EQ(scan.m_identity, c.identity);
        EXPECT_EQ(scan.m_endOfDay, c.endOfDay);
        EXPECT_EQ(scan.m_noTimeout, c.noTimeout);
        EXPECT_EQ(scan.m_postLogin, c.postLogin);
        EXPECT_EQ(scan.m_outsideFeed, c.outsideFeed);
        EXPECT_EQ(scan.m_logonSeen, c.logon);
        EXPECT_EQ(scan.m_searchRunningCopy, c.search);
    }
}

// An argument is put in double quotes when it holds a blank or is empty. Without the quotes an
// empty one would vanish from the text.
TEST(CommandLine, JoinQuotesArgumentsWithBlanks) {
    EXPECT_EQ(CommandLine::Join({}), "");
    EXPECT_EQ(CommandLine::Join({"/home/x/a.lst"}), "/home/x/a.lst");
    EXPECT_EQ(CommandLine::Join({"/EOD", "/home/x/my lists/a.lst"}), "/EOD \"/home/x/my lists/a.lst\"");
    EXPECT_EQ(CommandLine::Join({"", "a"}), "\"\" a");
    // A switch stays a switch after joining, wherever it stands.
    EXPECT_TRUE(CommandLine::Scan(CommandLine::Join({"/home/x/a.lst", "/LOGON"})).m_logonSeen);
    // An argument with a user or a password, blanks and all, is never handed
    // to a running copy.
    for (const char* arg : {"/PASSWORD=my secret", "/USER='j doe'", "/password=a b", "x /SERVER=h y"}) {
        // Only the flags are checked, because the values are cut at the blank: "/PASSWORD=my
        // secret" yields just "my". The last argument has its switch in the middle, where it must
        // be found too.
        const CommandLine scan = CommandLine::Scan(CommandLine::Join({arg}));
        EXPECT_FALSE(scan.m_searchRunningCopy) << arg;
        EXPECT_FALSE(scan.m_identity) << arg;
    }
}

// "--chart=" takes the symbol entry's list: commas and blanks separate, and
// each symbol passes the typed-symbol rule or is named as refused.
TEST(CommandLine, ChartOptionSymbols) {
    // Hides the outer Case inside this test. Both lists keep the order in which the symbols were
    // typed.
    struct Case {
        const char* text;
        std::vector<std::string> symbols;
        std::vector<std::string> refused;
    };
    // Separators in a row give no empty symbol, and an empty text gives none at all. A refused
    // symbol doesn't stop the ones around it: "ZEL" is kept beside "B@D". The last refusals are a
    // name with a non-ASCII letter and one of 16 letters.
    const Case cases[] = {
        {"ZEL", {"ZEL"}, {}},
        {"ZEL,OLBE", {"ZEL", "OLBE"}, {}},
        {" ZEL , OLBE,,I:SPX BRK/A ", {"ZEL", "OLBE", "I:SPX", "BRK/A"}, {}},
        {"ZEL,B@D,'x'", {"ZEL"}, {"B@D", "'x'"}},
        {"\xc3\x89TAT,ABCDEFGHIJKLMNOP", {}, {"\xc3\x89TAT", "ABCDEFGHIJKLMNOP"}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        // Made anew for each row, so refusals from one text can't be counted in the next.
        std::vector<std::string> refused;
        EXPECT_EQ(ChartSymbolsOfOption(c.text, &refused), c.symbols) << c.text;
        EXPECT_EQ(refused, c.refused) << c.text;
    }
}
