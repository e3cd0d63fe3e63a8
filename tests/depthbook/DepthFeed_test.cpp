// The level-2 lines of the quote feed as market-maker records.
#include "tools/depthhost/DepthFeed.h"

#include <gtest/gtest.h>

TEST(DepthFeedLines, ParseLevel2Line) {
    OLD_MKT_MAKER r;
    ASSERT_TRUE(ParseLevel2Line("2,IBM,NITE,35.46,35.57,1900,700,09:30:57,2026-12-14,52,10:01:02,T,F,Y,", r));
    EXPECT_EQ(FieldText(r.symbol, sizeof r.symbol), "IBM");
    EXPECT_EQ(MakerIdText(r.mmid), "NITE");
    EXPECT_FLOAT_EQ(r.bidPrice, 35.46f);
    EXPECT_EQ(r.askPrice, 0.0f);  // the ask is not valid
    EXPECT_EQ(r.bidSize, 1900);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.bidTime[1], 12);
    EXPECT_EQ(r.bidTime[3], 9);
    EXPECT_EQ(r.askTime[4], 1);
    ASSERT_TRUE(ParseLevel2Line("2,IBM,GS,1,2,3,4,09:30:57,2026-12-14,52,09:30:57,F,F,N,", r));
    EXPECT_EQ(r.status, kMakerClosed);
    EXPECT_EQ(MakerIdText(r.mmid), "GS");
    for (const char* bad : {"Q,IBM,1,2", "2,IBM,NITE,x,35.57,1900,700,09:30:57,2026-12-14,52,10:01:02,T,T,Y,",
                            "2,ABCDEFGHIJKLMN,NITE,1,2,3,4,09:30:57,2026-12-14,52,10:01:02,T,T,Y,",
                            "2,IBM,TOOLONG,1,2,3,4,09:30:57,2026-12-14,52,10:01:02,T,T,Y,", "2,IBM"})
        EXPECT_FALSE(ParseLevel2Line(bad, r)) << bad;
}

// A symbol or maker id that the window would read as empty (a NUL first, a
// blank first) or a symbol against the symbol rule is no record.
TEST(DepthFeedLines, EmptyAfterNulsAndBlanksIsRefused) {
    const std::string tail = ",1,2,3,4,09:30:57,2026-12-14,52,10:01:02,T,T,Y,";
    struct Case {
        std::string symbol, id;
    } cases[] = {
        {std::string("\0IBM", 4), "NITE"},
        {std::string("\0", 1), "NITE"},
        {" IBM", "NITE"},
        {"A~B", "NITE"},
        {"KA'L", "NITE"},
        {"IBM", " GS"},
        {"IBM", std::string("\0GS", 3)},
        {"IBM", std::string("G\0S", 3)},
        {"IBM", " "},
    };
    OLD_MKT_MAKER r;
    for (const Case& c : cases) {
        const std::string line = "2," + c.symbol + "," + c.id + tail;
        EXPECT_FALSE(ParseLevel2Line(line, r)) << c.symbol << "/" << c.id;
    }
    ASSERT_TRUE(ParseLevel2Line("2,I:SPX,GS  " + tail, r)); // trailing blanks end the id
    EXPECT_EQ(MakerIdText(r.mmid), "GS");
    EXPECT_EQ(FieldText(r.symbol, sizeof r.symbol), "I:SPX");
}
