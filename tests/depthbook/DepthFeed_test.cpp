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
