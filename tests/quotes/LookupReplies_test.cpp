// How the lookup connection's bytes are cut into replies: end lines with ids
// and trailing commas, error replies with and without their end line, markers
// split across reads, over-long replies and given-up ones.
#include "quotes/LookupReplies.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = LookupReply::Kind;

// The comparable copy of a delivered reply, so a whole sequence can be checked with one EXPECT_EQ.
// Kind and text both count: an Error and a Complete with the same text differ.
struct Got {
    Kind kind;
    std::string text;
    bool operator==(const Got& o) const { return kind == o.kind && text == o.text; }
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the namespace
// of Got. A kind that is neither Complete nor Error prints as TooLong.
void PrintTo(const Got& g, std::ostream* os) {
    *os << (g.kind == Kind::Complete ? "Complete" : g.kind == Kind::Error ? "Error" : "TooLong") << " \"" << g.text
        << "\"";
}

// Feeds the reads in order and gathers the replies of all of them. The reader belongs to the
// caller and keeps its state between calls, so a second Read on the same reader goes on in the
// middle of a reply, which the Abandon test relies on.
std::vector<Got> Read(LookupReplyReader& reader, const std::vector<std::string>& reads) {
    std::vector<Got> out;
    for (const std::string& r : reads) reader.Feed(r, [&](LookupReply&& reply) { out.push_back({reply.kind, reply.text}); });
    return out;
}

// The strings in reads are separate Feed calls, so where a case splits them is part of what it
// tests.
struct FramingCase {
    const char* name;
    std::vector<std::string> reads;
    std::vector<Got> replies;
};

TEST(LookupRepliesTest, FramingTable) {
    const FramingCase cases[] = {
        {"an id before the marker and a trailing comma",
         {"FB,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\nFB,!ENDMSG!,\r\nN,DTN,1,IBM:,x\r\n!ENDMSG!\r\n"},
         {{Kind::Complete, "FB,2026-12-11 09:31:00,1,2,3,4,5,6,7,"}, {Kind::Complete, "N,DTN,1,IBM:,x"}}},
        {"an error reply without an end line completes alone",
         {"AAPL,E,!NO_DATA!,,\r\nIBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\nIBM,!ENDMSG!,\r\n"},
         {{Kind::Error, "AAPL,E,!NO_DATA!,,"}, {Kind::Complete, "IBM,2026-12-11 09:31:00,1,2,3,4,5,6,7,"}}},
        {"an error reply's own end line is consumed with it",
         {"NOSUCH,E,Invalid symbol.,\r\nNOSUCH,!ENDMSG!,\r\nnext\r\n!ENDMSG!\r\n"},
         {{Kind::Error, "NOSUCH,E,Invalid symbol.,"}, {Kind::Complete, "next"}}},
        {"an end line without an id after an error is its own too",
         {"X,E,!SYNTAX_ERROR!,\r\n!ENDMSG!,\r\nnext\r\n!ENDMSG!\r\n"},
         {{Kind::Error, "X,E,!SYNTAX_ERROR!,"}, {Kind::Complete, "next"}}},
        {"an end line naming another id after an error ends the next reply",
         {"A,E,x,\r\nB,!ENDMSG!,\r\n"}, {{Kind::Error, "A,E,x,"}, {Kind::Complete, ""}}},
        {"an error-shaped line inside a reply is data",
         {"IBM,1,\r\nIBM,E,x\r\nIBM,!ENDMSG!,\r\n"}, {{Kind::Complete, "IBM,1,\r\nIBM,E,x"}}},
        {"the marker split across reads",
         {"a\r\n!END", "MS", "G!,\r", "\nb\r\n!ENDMSG!\r\n"}, {{Kind::Complete, "a"}, {Kind::Complete, "b"}}},
        {"an error line split across reads",
         {"AAPL,", "E", ",!NO_DATA!,,\r", "\nb\r\n!ENDMSG!\r\n"},
         {{Kind::Error, "AAPL,E,!NO_DATA!,,"}, {Kind::Complete, "b"}}},
        {"a marker ends the reply before its line end comes; the rest of its line is consumed",
         {"a\r\n!ENDMSG!", ",trailing", ",\r\nb\r\n!ENDMSG!\r\n"}, {{Kind::Complete, "a"}, {Kind::Complete, "b"}}},
        {"a story keeps its line feeds",
         {"<BEGIN>Story 1\nFirst.\nSecond.<END>\r\n!ENDMSG!\r\n"},
         {{Kind::Complete, "<BEGIN>Story 1\nFirst.\nSecond.<END>"}}},
        {"an empty reply", {"\r\n!ENDMSG!\r\n"}, {{Kind::Complete, ""}}},
        {"two replies in one read, the second unfinished", {"a\r\n!ENDMSG!\r\nb\r\nc"}, {{Kind::Complete, "a"}}},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        LookupReplyReader whole;
        EXPECT_EQ(Read(whole, c.reads), c.replies);
        // Any cut of the same bytes frames them the same: one byte a read.
        std::string all;
        // Joining the reads and cutting them again into single characters puts a cut at every
        // position, inside each marker and between each CR and LF.
        for (const std::string& r : c.reads) all += r;
        std::vector<std::string> bytes;
        for (const char ch : all) bytes.emplace_back(1, ch);
        LookupReplyReader single;
        EXPECT_EQ(Read(single, bytes), c.replies);
    }
}

// With a cap of 64, the second 41-byte line already takes the reply over (82 bytes), yet the
// twenty lines together report TooLong once and with an empty text.
TEST(LookupRepliesTest, AnOverLongReplyEndsAsTooLongAndItsRestIsDropped) {
    LookupReplyReader reader(64);
    std::vector<std::string> reads;
    for (int i = 0; i < 20; ++i) reads.push_back("LONG,2026-12-11 09:31:00,1,2,3,4,5,6,7,\r\n");
    // The end marker is cut in two while the reply is being dropped. Unless it is still recognised
    // across the reads, "next" would be lost with the rest.
    reads.push_back("LONG,!END");
    reads.push_back("MSG!,\r\nnext\r\n!ENDMSG!\r\n");
    EXPECT_EQ(Read(reader, reads), (std::vector<Got>{{Kind::TooLong, ""}, {Kind::Complete, "next"}}));
    // One line without an end, far over the cap, is held to a marker's length.
    LookupReplyReader endless(1024);
    std::vector<Got> got;
    const std::string chunk(65536, 'x');
    // Sends 4 MiB (64 chunks of 65536 bytes) with no line end. What is held is checked after each
    // chunk, since a check after the loop would miss a buffer that grew and was then cleared.
    for (int i = 0; i < 64; ++i) {
        endless.Feed(chunk, [&](LookupReply&& r) { got.push_back({r.kind, r.text}); });
        EXPECT_LE(endless.Held(), 2048u);
    }
    EXPECT_EQ(got, (std::vector<Got>{{Kind::TooLong, ""}}));
}

TEST(LookupRepliesTest, AbandonDropsTheRestOfAReplyUnderWay) {
    LookupReplyReader reader;
    // No end line has come, so nothing is delivered, but the reader is inside a reply and Abandon
    // has something to drop.
    EXPECT_TRUE(Read(reader, {"late,1,\r\nlate,2"}).empty());
    EXPECT_TRUE(reader.InReply());
    reader.Abandon();
    // Everything up to and including the end line of "late" disappears, and framing picks up at
    // "next".
    EXPECT_EQ(Read(reader, {",\r\nlate,!ENDMSG!,\r\nnext\r\n!ENDMSG!\r\n"}), (std::vector<Got>{{Kind::Complete, "next"}}));
    // With nothing of a reply come, the next end line is the next reply's.
    reader.Abandon();
    // This Abandon falls between two replies. Were it to start dropping anyway, the reply "x"
    // below would be swallowed.
    EXPECT_FALSE(reader.InReply());
    EXPECT_EQ(Read(reader, {"x\r\n!ENDMSG!\r\n"}), (std::vector<Got>{{Kind::Complete, "x"}}));
}

} // namespace
