/*
 * Checks small application helpers that turn plain values into a caption, a choice or a yes/no
 * answer. Each test passes literals straight to the helpers and compares the results, with no
 * fixture or state shared between tests, so their order does not matter.
 */
#include "app/AppServices.h"

#include <gtest/gtest.h>

// Positions count from zero, so 24 of 25 reads "25/25". A position outside the list, or a hidden
// one, gives the plain count, and an empty list gives "List 0" rather than "1/0".
TEST(AppServices, ListCountCaption) {
    const struct {
        int count, position;
        bool shown;
        const char* text;
    } cases[] = {
        {25, 0, true, "1/25"},     {25, 24, true, "25/25"}, {25, 25, true, "List 25"},
        {25, -1, true, "List 25"}, {25, 3, false, "List 25"}, {0, 0, true, "List 0"},
    };
    // The count and position are streamed so that a failure tells which row broke.
    for (const auto& c : cases)
        EXPECT_EQ(ListCountCaption(c.count, c.position, c.shown), c.text) << c.count << " " << c.position;
}

TEST(AppServices, SymbolToOpen) {
    // A pending symbol wins even though the list is empty, and its id is passed along.
    SYMBOL_TO_OPEN s = ChooseSymbolToOpen("IBM", 17, 0);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::Pending);
    EXPECT_EQ(s.symbol, "IBM");
    EXPECT_EQ(s.id, 17);
    // A pending id is preferred to the ten entries of the active list.
    s = ChooseSymbolToOpen("", 42, 10);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::PendingId);
    EXPECT_EQ(s.symbol, "");
    EXPECT_EQ(s.id, 42);
    // No pending symbol, no pending id and an empty active list.
    s = ChooseSymbolToOpen("", -1, 0);
    EXPECT_EQ(s.source, SYMBOL_TO_OPEN::Default);
    EXPECT_EQ(s.symbol, "DJIA");
    EXPECT_EQ(s.id, -1);
    // An id of 0 does not count as pending, so the list is used.
    EXPECT_EQ(ChooseSymbolToOpen("", 0, 3).source, SYMBOL_TO_OPEN::FromList);
}

TEST(AppServices, CurrentSecurityAgain) {
    // An id of 0 still matches the current id 5 when the symbols are equal.
    EXPECT_TRUE(IsCurrentSecurity("IBM", 0, "IBM", 5, false, 0));
    EXPECT_TRUE(IsCurrentSecurity("IBM", 5, "IBM", 5, true, 5));
    // Symbols are compared with regard to case.
    EXPECT_FALSE(IsCurrentSecurity("ibm", 0, "IBM", 5, false, 0));
    // The same symbol with a larger id is a new security.
    EXPECT_FALSE(IsCurrentSecurity("IBM", 9, "IBM", 5, false, 0));
    // The id is not larger here, yet the answer is no: the flag is set and the last value, 6,
    // differs from the current id 5.
    EXPECT_FALSE(IsCurrentSecurity("IBM", -1, "IBM", 5, true, 6));
}

TEST(AppServices, WebLinks) {
    // An empty delimiter still expands tilde tokens, and both occurrences are replaced.
    EXPECT_EQ(ExpandWebLink("https://q.example/~ticker~/x?s=~ticker~", "", "IBM", "", ""),
              "https://q.example/IBM/x?s=IBM");
    // The company token stays without a chart; the delimiter is the link's.
    EXPECT_EQ(ExpandWebLink("http://q.example/#company#/#ticker#", "#", "BRK/A", "", ""),
              "http://q.example/#company#/BRK%2FA");
    // Inserted values are percent-encoded, so the ampersand in the name becomes %26 while the
    // link's own separator stays.
    EXPECT_EQ(ExpandWebLink("https://q.example/?n=~company~&c=~cik~", "~", "T", "AT&T Inc.", "0000732717"),
              "https://q.example/?n=AT%26T%20Inc.&c=0000732717");
    // A value holding its own token is not expanded again.
    EXPECT_EQ(ExpandWebLink("https://q.example/~ticker~", "~", "~ticker~", "", ""),
              "https://q.example/~ticker~");
    // Only web addresses are opened.
    EXPECT_EQ(ExpandWebLink("file:///etc/passwd?~ticker~", "~", "IBM", "", ""), "");
    EXPECT_EQ(ExpandWebLink("", "~", "IBM", "", ""), "");
}

TEST(AppServices, AboutLinesAndFiles) {
    ABOUT_LINES a = AboutServerLines(true, true, "logon.example", false, "backup.example", "data.example");
    EXPECT_EQ(a.quoteServer, "Quote Server: DTN IQFeed");
    EXPECT_EQ(a.logonServer, "Logon Server: logon.example");
    EXPECT_EQ(a.dataServer, "Data Server: data.example");
    // With the backup flag set, the data line names the backup host and "d" is not shown.
    a = AboutServerLines(true, false, "l", true, "backup.example", "d");
    EXPECT_EQ(a.quoteServer, "Quote Server: KESTRO Delayed");
    EXPECT_EQ(a.dataServer, "Using Backup Server - backup.example");

    // Case is ignored, but the name must end in the full extension: "lst2" and a bare "lst" both
    // fail.
    EXPECT_TRUE(IsListFilePath("/home/u/Tech.LST"));
    EXPECT_TRUE(IsListFilePath("a.b/tech.lst"));
    EXPECT_FALSE(IsListFilePath("/home/u/chart.ich"));
    EXPECT_FALSE(IsListFilePath("/home/u/list.lst2"));
    EXPECT_FALSE(IsListFilePath("/home/u/lst"));
}

TEST(AppServices, FilterRunTexts) {
    EXPECT_EQ(FilterRunTitle("New Highs", ""), "New Highs");
    EXPECT_EQ(FilterRunTitle("New Highs", "Tech"), "Tech - New Highs");
    // An untitled or unnamed filter gives an empty title even when a list name is present.
    EXPECT_EQ(FilterRunTitle("(untitled)", "Tech"), "");
    EXPECT_EQ(FilterRunTitle("", "Tech"), "");
    // Only a count of 1 takes the singular; 0 is plural.
    EXPECT_EQ(FilterPassedText(1), "1 Stock passed the filter");
    EXPECT_EQ(FilterPassedText(0), "0 Stocks passed the filter");
    EXPECT_EQ(FilterPassedText(12), "12 Stocks passed the filter");
}
