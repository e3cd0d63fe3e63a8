// Level-1 lines of the quote feed read into quote records.
#include "quotes/FeedLines.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests take quote feed text from raw bytes to a changed quote record. A names line sets the
// positions in FeedFieldPositions, ParseFeedUpdate uses them to read a line into a FEED_UPDATE,
// and ApplyFeedUpdate writes that into an RTQUOTE. The names line therefore has to be applied
// before the lines that follow its order; until then the default positions hold. Cutting a byte
// stream into lines is tested apart from this, with FeedLineReader and CutFeedLines.
constexpr const char* kNames =
    "S,CURRENT UPDATE FIELDNAMES,Symbol,Last,Total Volume,Incremental Volume,High,Low,Bid,Ask,Bid Size,Ask "
    "Size,Last Trade Time,Open,Close";

TEST(FeedLinesTest, SplitCommaFields) {
    std::vector<std::string> f;
    // An empty field in the middle is kept, but a comma at the end does not start another field.
    // The vector is reused, so each call has to replace its contents.
    SplitCommaFields("a,,b,", f);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "", "b"}));
    // With a limit of 2 the last field takes the whole rest of the line, commas included.
    SplitCommaFields("a,b,c,d", f, 2);
    EXPECT_EQ(f, (std::vector<std::string>{"a", "b,c,d"}));
    SplitCommaFields("", f);
    EXPECT_TRUE(f.empty());
}

TEST(FeedLinesTest, NamesLineMovesTheFieldPositions) {
    FeedFieldPositions p;
    EXPECT_EQ(p.pos[feed_field::kLast], 3);
    // A line that is not a names line is refused, which leaves the default positions in place.
    EXPECT_FALSE(p.ApplyNamesLine("S,KEY,12345"));
    ASSERT_TRUE(p.ApplyNamesLine(kNames));
    // Positions count fields in a data line, where the symbol follows the one-letter type. The
    // names line has two fields before Symbol, so each name's position is one less than its place
    // there: Symbol is field 2 and gets 1.
    EXPECT_EQ(p.pos[feed_field::kSymbol], 1);
    EXPECT_EQ(p.pos[feed_field::kLast], 2);
    EXPECT_EQ(p.pos[feed_field::kIncrementalVolume], 4);
    EXPECT_EQ(p.pos[feed_field::kLastTradeTime], 11);
    EXPECT_EQ(p.pos[feed_field::kClose], 13);
    EXPECT_EQ(p.pos[2], 2);  // names the hub does not read keep their entries
}

// One feed line with the quote expected after it. chosenLayout picks the positions set by kNames
// over the defaults. Where applies is false the numbers are not looked at.
struct LineCase {
    const char* name;
    const char* line;
    bool chosenLayout;
    bool applies;
    float last, bid, ask, tradeSize, volume, change;
    int tick, bidAskChange;
};

// Before every case the record holds last 21.50, bid 21.49, ask 21.51, sizes
// 100 and 200, volume 1000, open 21.00, previous close 21.20.
RTQUOTE Start() {
    RTQUOTE q;
    // Clears the fields not set below, so the tick, the bid/ask change and the direction bits
    // start at 0.
    std::memset(&q, 0, sizeof q);
    std::strcpy(q.symbol, "INTC");
    q.last = 21.5f;
    q.bid = 21.49f;
    q.ask = 21.51f;
    q.bidSize = 100;
    q.askSize = 200;
    q.volume = 1000;
    q.open = 21;
    q.previousClose = 21.2f;
    // An odd size that no line in the table carries, so a 7 afterwards shows that the update left
    // the trade size alone.
    q.tradeSize = 7;
    return q;
}

TEST(FeedLinesTest, RealShapedLines) {
    // The letter after the time decides what a line does. With t or o it is a trade and sets tick
    // (1 up, 2 down) and trade size; with a or b both stay; with T the line is dropped.
    // bidAskChange is 1 for a changed price, 2 for a changed size and 3 for both. An empty field
    // keeps the record's value, so a last of 21.40 with no close gives 21.40 - 21.20 = 0.2.
    const LineCase cases[] = {
        {"trade up", "Q,INTC,21.6000,35089385,300,22.0200,21.4100,21.5900,21.6000,25400,14200,12:21:24t,21.75,21.20,",
         true, true, 21.6f, 21.59f, 21.6f, 300, 35089385.0f, 0.4f, 1, 3},
        {"trade down", "Q,INTC,21.4000,35089385,300,,,,,,,12:21:24t,,,", true, true, 21.4f, 21.49f, 21.51f, 300,
         35089385.0f, 0.2f, 2, 0},
        {"bid update keeps tick and trade size", "Q,INTC,21.5,1001,0,,,21.50,21.51,100,200,12:21:25b,,,", true, true,
         21.5f, 21.5f, 21.51f, 7, 1001, 0.3f, 0, 1},
        {"extended-hours trade changes nothing", "Q,INTC,30.0,5,5,,,,,,,12:21:24T,,,", true, false, 0, 0, 0, 0, 0, 0,
         0, 0},
        {"empty time changes nothing", "Q,INTC,30.0,5,5,,,,,,,,,,", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"last of 0 leaves the last", "Q,INTC,0,1000,0,0,0,21.49,21.51,100,200,12:21:26a,,,", true, true, 21.5f,
         21.49f, 21.51f, 7, 1000, 0.3f, 0, 0},
        {"malformed number changes nothing", "Q,INTC,2x.5,1000,10,,,,,,,12:21:26t,,,", true, false, 0, 0, 0, 0, 0, 0,
         0, 0},
        {"cut short of the layout changes nothing", "Q,INTC,21.6,1000,10,,,,", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"no symbol", "Q,,21.6,1000,10,,,,,,,12:21:26t,,,", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
        {"symbol too long for a record", "Q,ABCDEFGHIJKLMNOP,21.6,1000,10,,,,,,,12:21:26t,,,", true, false, 0, 0, 0,
         0, 0, 0, 0, 0},
        {"summary by the default layout",
         "P,INTC,F,21.6000,-0.29,-0.013,35072914,100,22.0200,21.4100,21.5900,21.6000,25400,14200,,,0.61,12:21:04t,,"
         "21.7500,21.8900,",
         false, true, 21.6f, 21.59f, 21.6f, 100, 35072914.0f, -0.29f, 1, 3},
        {"old fixed order before the names", "Q,INTC,F,21.55,,,2000,50,,,,,,,,,,12:21:04o,,,21.20,", false, true,
         21.55f, 21.49f, 21.51f, 50, 2000, 0.35f, 1, 0},
        {"tiny change is 0", "Q,INTC,21.2005,1000,10,,,,,,,12:21:26t,,21.20,", true, true, 21.2005f, 21.49f, 21.51f,
         10, 1000, 0, 2, 0},
        // A line that stops before some of its layout's fields: those read as empty.
        {"short: stops after the trade time", "Q,INTC,21.6,1000,10,,,21.48,21.52,100,200,12:21:24t", true, true,
         21.6f, 21.48f, 21.52f, 10, 1000, 0.4f, 1, 1},
        {"short: stops after the trade time with its comma", "Q,INTC,21.4,2000,5,,,,,,,12:21:24t,", true, true,
         21.4f, 21.49f, 21.51f, 5, 2000, 0.2f, 2, 0},
        {"short summary without open and close", "P,INTC,F,21.7,,,3000,10,,,21.69,21.71,,,,,,12:21:04t", false, true,
         21.7f, 21.69f, 21.71f, 10, 3000, 0.5f, 1, 1},
        {"short: stops before the trade time", "Q,INTC,21.6,1000,10", true, false, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    FeedFieldPositions chosen;
    chosen.ApplyNamesLine(kNames);
    // Never given a names line, so it keeps the positions used for summary lines and for the old
    // fixed order.
    const FeedFieldPositions defaults;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RTQUOTE q = Start();
        const RTQUOTE before = q;
        FEED_UPDATE u;
        const bool ok = ParseFeedUpdate(c.line, c.chosenLayout ? chosen : defaults, u);
        // A mismatch ends the whole test here, because u holds nothing worth applying after a
        // failed parse.
        ASSERT_EQ(ok, c.applies);
        if (!ok) {
            EXPECT_EQ(std::memcmp(&q, &before, sizeof q), 0);
            continue;
        }
        EXPECT_EQ(u.symbol, "INTC");
        const FEED_APPLIED applied = ApplyFeedUpdate(u, q);
        EXPECT_FLOAT_EQ(q.last, c.last);
        EXPECT_FLOAT_EQ(q.bid, c.bid);
        EXPECT_FLOAT_EQ(q.ask, c.ask);
        EXPECT_FLOAT_EQ(q.tradeSize, c.tradeSize);
        EXPECT_FLOAT_EQ(q.volume, c.volume);
        // The change may come from subtracting two floats, and 21.6f - 21.2f is not exactly 0.4f,
        // so a small tolerance is needed.
        EXPECT_NEAR(q.change, c.change, 0.0005);
        EXPECT_EQ(q.tick, c.tick);
        EXPECT_EQ(q.bidAskChange, c.bidAskChange);
        EXPECT_EQ(q.updated, 1);
        // The returned size is 0 unless the update was a trade, even though the record goes on
        // showing the old size of 7.
        EXPECT_EQ(applied.tradeSize, u.trade ? static_cast<int>(c.tradeSize) : 0);
    }
}

TEST(FeedLinesTest, TradeTimeGivesHourAndMinuteAndBidAskDirections) {
    FeedFieldPositions chosen;
    chosen.ApplyNamesLine(kNames);
    RTQUOTE q = Start();
    FEED_UPDATE u;
    // Against the starting record the bid falls from 21.49 to 21.48 and the ask rises from 21.51
    // to 21.55, which sets bidDown and askUp.
    ASSERT_TRUE(ParseFeedUpdate("Q,INTC,21.6,1000,10,,,21.48,21.55,100,200,14:07:59t,,,", chosen, u));
    ApplyFeedUpdate(u, q);
    EXPECT_EQ(q.hour, 14);
    EXPECT_EQ(q.minute, 7);
    EXPECT_EQ(q.bidDown, 1);
    EXPECT_EQ(q.askUp, 1);
    EXPECT_EQ(q.bidUp, 0);
    // The next update clears the bits first.
    ASSERT_TRUE(ParseFeedUpdate("Q,INTC,21.6,1000,0,,,21.48,21.55,100,300,14:08:00a,,,", chosen, u));
    ApplyFeedUpdate(u, q);
    EXPECT_EQ(q.bidDown, 0);
    EXPECT_EQ(q.askUp, 0);
    // The prices are the same as before and only the ask size moves, from 200 to 300, so the value
    // is 2.
    EXPECT_EQ(q.bidAskChange, 2);
    EXPECT_EQ(q.minute, 7);  // only a trade sets the time
}

TEST(FeedLinesTest, AdminLinesThatMeanConnected) {
    EXPECT_TRUE(AdminLineConnected("S,SERVER CONNECTED"));
    EXPECT_TRUE(AdminLineConnected("S,STATS,66.112.148.225,60002,1300,0,1,0,0,0,Dec 12 10:00AM,Dec 12 10:00AM,Connected,6.2.0.25,ID,0,0,0"));
    // In a STATS line the state is field 12, counting from 0, and its case does not matter. The
    // whole field has to match: "Not Connected" contains the word and still fails, just as SERVER
    // DISCONNECTED does.
    EXPECT_TRUE(AdminLineConnected("S,STATS,1,2,3,4,5,6,7,8,9,10,CONNECTED,x"));
    EXPECT_FALSE(AdminLineConnected("S,STATS,1,2,3,4,5,6,7,8,9,10,Not Connected,x"));
    EXPECT_FALSE(AdminLineConnected("S,SERVER DISCONNECTED"));
    EXPECT_FALSE(AdminLineConnected("S,REGISTER CLIENT APP COMPLETED"));
}

TEST(FeedLinesTest, ALayoutBeyondWhatALineIsReadIntoDropsTheLine) {
    // A names line that puts Last at position 200: a line reaching it cannot
    // be read; one stopping before it reads the last as empty.
    std::string names = "S,CURRENT UPDATE FIELDNAMES,Symbol";
    // Fills positions 2 to 199 with made-up names, which puts Last at 200 and the trade time at
    // 201.
    for (int i = 2; i < 200; ++i) names += ",X" + std::to_string(i);
    names += ",Last,Last Trade Time";
    FeedFieldPositions p;
    ASSERT_TRUE(p.ApplyNamesLine(names));
    ASSERT_EQ(p.pos[feed_field::kLast], 200);
    std::string line = "Q,INTC";
    // Adds 198 empty fields, up to position 199, so that 21.6 lands exactly on position 200.
    for (int i = 2; i < 200; ++i) line += ",";
    line += ",21.6,12:21:24t";
    FEED_UPDATE u;
    EXPECT_FALSE(ParseFeedUpdate(line, p, u));
}

TEST(FeedLinesTest, LineReaderKeepsItsPlaceAndCapsALine) {
    FeedLineReader reader(16);
    std::vector<std::string> lines;
    // A string_view does not own its text, so each line is copied to be compared after Feed has
    // returned.
    auto take = [&](std::string_view l) { lines.emplace_back(l); };
    // The first line comes out without its \r, and "Q,B" waits for the next read to complete it.
    // The empty line after it is not passed on.
    reader.Feed("Q,A,1\r\nQ,B", take);
    reader.Feed(",2\n\n", take);
    EXPECT_EQ(lines, (std::vector<std::string>{"Q,A,1", "Q,B,2"}));
    // A line over the cap is dropped whole, however it is cut, and the next
    // line comes through; the reader holds no more than the cap meanwhile.
    lines.clear();
    reader.Feed("Q,LONG,", take);
    // "Q,LONG," is 7 bytes, so the first ten digits already make 17 and break the cap of 16. The
    // rest is thrown away up to the line end.
    for (int i = 0; i < 100; ++i) {
        reader.Feed("0123456789", take);
        EXPECT_LE(reader.Partial().size(), 16u);
    }
    reader.Feed("\nQ,C,3\n", take);
    EXPECT_EQ(lines, (std::vector<std::string>{"Q,C,3"}));
    // The line counts as one drop, although it came in over a hundred pieces.
    EXPECT_EQ(reader.DroppedLines(), 1u);
    // A line just at the cap passes, one byte more does not, also in one read.
    lines.clear();
    reader.Feed(std::string(16, 'x') + "\n" + std::string(17, 'y') + "\nQ,D\n", take);
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(16, 'x'), "Q,D"}));
}

TEST(FeedLinesTest, CutFeedLinesKeepsThePartialLine) {
    std::string buffer = "Q,A,1\r\nQ,B";
    std::vector<std::string> lines;
    // Here the caller owns the buffer: complete lines are handed out and removed from it, and the
    // unfinished rest stays for the next bytes to be added behind it.
    CutFeedLines(buffer, [&](std::string_view l) { lines.emplace_back(l); });
    EXPECT_EQ(lines, std::vector<std::string>{"Q,A,1"});
    EXPECT_EQ(buffer, "Q,B");
    buffer += ",2\n\n";
    CutFeedLines(buffer, [&](std::string_view l) { lines.emplace_back(l); });
    // The blank line is used up without being passed on, so the joined line is still the last one
    // and the buffer ends empty.
    EXPECT_EQ(lines.back(), "Q,B,2");
    EXPECT_TRUE(buffer.empty());
}

} // namespace
