// The explorer's log keeps every step whole: what a step typed (tabs, line
// breaks, backslashes, quotes) comes back from the line as it was, so a
// replay types the same.
#include "tests/explore/ExploreLog.h"

#include <gtest/gtest.h>

namespace {

TEST(ExploreLog, RecordsComeBackFromTheirLines) {
    const std::vector<std::string> texts = {"",
                                            "plain",
                                            "tab\there",
                                            "two\nlines\r\n",
                                            "back\\slash\\",
                                            "a=b=c",
                                            "'; DROP TABLE x; --",
                                            std::string(300, 'W'),
                                            "\\t not a tab"};
    for (const std::string& text : texts) {
        explore::Record r('A');
        r.Set("kind", "type").Set("text", text).Set("x", 12L).Set("rx", 0.25);
        const std::string line = explore::FormatRecord(r);
        EXPECT_EQ(line.find('\n'), line.size() - 1) << text;
        explore::Record back;
        ASSERT_TRUE(explore::ParseRecord(line, &back)) << line;
        EXPECT_EQ(back.kind, 'A');
        EXPECT_EQ(back.Get("text"), text);
        EXPECT_EQ(back.GetLong("x"), 12);
        EXPECT_DOUBLE_EQ(back.GetDouble("rx"), 0.25);
        EXPECT_EQ(back.Get("kind"), "type");
    }
}

TEST(ExploreLog, CommentsAndOtherLinesAreNoRecords) {
    explore::Record r;
    EXPECT_FALSE(explore::ParseRecord("", &r));
    EXPECT_FALSE(explore::ParseRecord("# a comment\n", &r));
    EXPECT_FALSE(explore::ParseRecord("palvenor: a line of the program\n", &r));
    ASSERT_TRUE(explore::ParseRecord("S\tsession=2", &r));
    EXPECT_EQ(r.GetLong("session", -1), 2);
    EXPECT_EQ(r.GetLong("missing", 7), 7);
    EXPECT_EQ(r.GetLong("session2", 7), 7);
}

} // namespace
