/*
 * Checks the defaults of chart records, the order of annotation lists and the two stored forms of
 * a trendline, all without a server. One form is a block of bytes at fixed offsets, the other an
 * archive read in sequence. They do not carry the same fields: the block has only the note's
 * length, while the archive has its text. One sample line feeds both checks, which pin exact bytes
 * and sizes because data already stored depends on them.
 */
#include "platform/base/Archive.h"
#include "store/Annotation.h"
#include "store/Trendline.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ChartRecordsTest, Defaults) {
    // The day set here is static and would outlast the test, so the last line sets it to 0.
    CKestroDay::SetToday(20070305);
    CAnnotation a;
    EXPECT_EQ(a.m_display, 1);
    EXPECT_EQ(a.m_serverId, -1);
    EXPECT_EQ(a.m_category, 0);
    EXPECT_TRUE(a.m_linkedSymbols.empty());
    EXPECT_EQ(a.m_owner, 0);
    EXPECT_EQ(a.m_thirdStyle, 0);
    // The OR is 0 only when all three parts are 0.
    EXPECT_EQ(a.m_ownerKey[0] | a.m_ownerKey[1] | a.m_ownerKey[2], 0);
    CTrendline t;
    EXPECT_FLOAT_EQ(t.m_splitFactor, 1.0f);
    EXPECT_EQ(t.m_createdDay.GetYmd(), 20070305);
    EXPECT_EQ(t.m_serverId, 0);
    EXPECT_EQ(t.m_startDay.m_serial, 0);
    CKestroDay::SetToday(0);
}

TEST(ChartRecordsTest, AnnotationsInsertNewestFirst) {
    CAnnotationList list;
    for (int d : {20030301, 20030101, 20021201}) {
        auto a = std::make_unique<CAnnotation>();
        a->m_date = d;
        list.push_back(std::move(a));
    }
    auto n = std::make_unique<CAnnotation>();
    n->m_date = 20030101;
    // The pointer is taken before the move empties n; the list then owns the same object, so its
    // address identifies it.
    CAnnotation* raw = n.get();
    InsertAnnotationByDate(list, std::move(n));
    ASSERT_EQ(list.size(), 4u);
    // Among equal dates the new note goes behind the one already there: index 1 holds the old
    // 20030101, index 2 the new one.
    EXPECT_EQ(list[2].get(), raw);

    CAnnotationList order;
    for (int d : {20070105, 20070103, 20070104}) {
        auto a = std::make_unique<CAnnotation>();
        a->m_date = d;
        InsertAnnotationByDate(order, std::move(a));
    }
    EXPECT_EQ(order[0]->m_date, 20070105);
    EXPECT_EQ(order[1]->m_date, 20070104);
    EXPECT_EQ(order[2]->m_date, 20070103);
}

// The fields get values unlike the defaults, so one that is lost on the way shows up. The prices
// are exact in binary, which allows a comparison of bytes.
CTrendline SampleLine() {
    CTrendline t;
    t.m_symbol = "MSFT";
    t.m_startPrice = 25.5f;
    t.m_endPrice = 31.25f;
    t.m_startDay = CKestroDay(20070305);
    t.m_endDay = CKestroDay(20070306);
    t.m_startTime = 1030;
    t.m_endTime = 1500;
    t.m_refClose = 30.0f;
    t.m_createdDay = CKestroDay(20070307);
    t.m_splitFactor = 0.5f;
    t.m_intervalKind = 1;
    t.m_style = 2;
    t.m_scale = 1;
    t.m_extend = 1;
    t.m_timeFrame = 3;
    t.m_colour = 0x00FF00;
    t.m_bold = 1;
    t.m_note = "breakout";
    t.m_localRecord = 660;
    t.m_serverId = 812;
    t.m_access = 1;
    t.m_category = 9;
    t.m_owner = 77;
    t.m_saved = 1;
    return t;
}

TEST(ChartRecordsTest, LocalRecordBytes) {
    CTrendline t = SampleLine();
    unsigned char rec[CTrendline::kRecordSize];
    // The filler makes a byte that ToRecord leaves unwritten differ from the zeros expected below.
    std::memset(rec, 0xAA, sizeof rec);
    t.ToRecord(rec);
    // Numbers are stored low byte first: 20070305 is 0x01323FA1 and becomes A1 3F 32 01. The
    // symbol takes bytes 4 to 19, padded with zeros.
    const unsigned char want[66] = {
        0, 0, 0, 0,                                      // deleted flag
        'M', 'S', 'F', 'T', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        0x00, 0x00, 0xCC, 0x41,                          // 25.5
        0x00, 0x00, 0xFA, 0x41,                          // 31.25
        0xA1, 0x3F, 0x32, 0x01,                          // 20070305
        0xA2, 0x3F, 0x32, 0x01,                          // 20070306
        0x06, 0x04, 0xDC, 0x05,                          // 1030, 1500
        0x00, 0x00, 0xF0, 0x41,                          // 30.0
        0xA3, 0x3F, 0x32, 0x01,                          // 20070307
        0x01, 0x00, 0x01, 0x00,                          // interval kind, scale
        0x08, 0x00,                                      // note length
        0x00, 0xFF, 0x00, 0x00,                          // colour
        0x01, 0x00, 0x00, 0x00,                          // extend
        0, 0, 0, 0,                                      // previous record
    };
    EXPECT_EQ(0, std::memcmp(rec, want, 66));

    CTrendline back;
    back.FromRecord(rec);
    EXPECT_EQ(back.m_symbol, "MSFT");
    EXPECT_EQ(back.m_startDay, t.m_startDay);
    EXPECT_EQ(back.m_endDay, t.m_endDay);
    EXPECT_EQ(back.m_createdDay, t.m_createdDay);
    EXPECT_EQ(back.m_startTime, 1030);
    EXPECT_EQ(back.m_endTime, 1500);
    EXPECT_FLOAT_EQ(back.m_endPrice, 31.25f);
    EXPECT_FLOAT_EQ(back.m_refClose, 30.0f);
    EXPECT_EQ(back.m_intervalKind, 1);
    EXPECT_EQ(back.m_scale, 1);
    EXPECT_EQ(back.m_colour, 0x00FF00);
    EXPECT_EQ(back.m_extend, 1);
}

TEST(ChartRecordsTest, LongSymbolsAreCutInTheRecord) {
    CTrendline t;
    unsigned char rec[CTrendline::kRecordSize];
    t.m_symbol = "ABCDEFGHIJKLMNO";  // 15: the NUL takes the last byte
    t.ToRecord(rec);
    EXPECT_EQ(0, std::memcmp(rec + 4, "ABCDEFGHIJKLMNO", 16));
    t.m_symbol = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    t.ToRecord(rec);
    EXPECT_EQ(0, std::memcmp(rec + 4, "ABCDEFGHIJKLMNO", 16));
    // Byte 20 follows the symbol's 16 bytes; an uncut copy would put the 'Q' here.
    EXPECT_EQ(rec[20], 0);  // the start price is not written over
    CTrendline back;
    back.FromRecord(rec);
    EXPECT_EQ(back.m_symbol, "ABCDEFGHIJKLMNO");
}

TEST(ChartRecordsTest, ArchiveRoundTripDropsBold) {
    CTrendline t = SampleLine();
    pv::ArchiveWriter w;
    // A short string takes one length byte plus its characters, so "MSFT" needs 5 and "breakout"
    // 9; the whole comes to 90 bytes.
    t.Store(w);
    // string(5) + 2 floats + 4 x 16-bit + float + 16-bit + float + 3 x 16-bit
    // + 5 x int32 + string(9) + 6 x int32
    EXPECT_EQ(w.Size(), 5u + 8 + 8 + 4 + 2 + 4 + 6 + 20 + 9 + 24);
    const std::string bytes = w.Take();
    pv::ArchiveReader r(bytes);
    CTrendline back;
    ASSERT_TRUE(back.Load(r));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.m_bold, 0);
    // With bold set again, equal bytes show that the other stored fields came back unchanged.
    back.m_bold = 1;
    pv::ArchiveWriter w2;
    back.Store(w2);
    EXPECT_EQ(w2.Data(), bytes);
    EXPECT_EQ(back.m_note, "breakout");
    EXPECT_EQ(back.m_saved, 1);

    // Two bytes less cut into the last number, after the whole note. The note still stays "kept",
    // so a failed load must not hand over what it has already read.
    pv::ArchiveReader cut(std::string_view(bytes).substr(0, bytes.size() - 2));
    CTrendline partial;
    partial.m_note = "kept";
    EXPECT_FALSE(partial.Load(cut));
    EXPECT_EQ(partial.m_note, "kept");
}

} // namespace
