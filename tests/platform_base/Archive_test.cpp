/*
 * Pins down the byte format of the archive classes by comparing written data with literal bytes
 * and then reading it back. ArchiveWriter and ArchiveReader handle numbers, strings and counts;
 * the object writer and reader sit on top of them and add tags for classes and objects. Tags and
 * object bodies share one stream, so a reader has to take them in the order they were written.
 * Damaged input must put the reader into a lasting failed state and leave zero or empty results.
 */
#include "platform/base/Archive.h"

#include <gtest/gtest.h>

#include <cstring>

using pv::ArchiveObjectReader;
using pv::ArchiveObjectWriter;
using pv::ArchiveReader;
using pv::ArchiveWriter;

namespace {

// Takes ints so that values from 0x80 up can be listed without a narrowing error where char is
// signed.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(static_cast<char>(b));
    return s;
}

// The prefix a string of `n` bytes must carry.
std::string ExpectedPrefix(std::size_t n) {
    if (n < 0xFF)
        return Bytes({int(n)});
    // 0xFFFE is left out of the 16-bit form because it would give FF FE FF, the wide-string marker
    // that the reader refuses. So 65533 is the last length written this way, and 65534 already
    // takes the long form.
    if (n < 0xFFFE)
        return Bytes({0xFF, int(n & 0xFF), int(n >> 8)});
    return Bytes({0xFF, 0xFF, 0xFF, int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF),
                  int(n >> 24)});
}

// Since 7 is odd, the bytes run through all 256 values before repeating, so a lost or shifted byte
// shows up in a comparison.
std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>(i * 7 + 3);
    return s;
}

} // namespace

TEST(Archive, NumbersAreLittleEndian) {
    ArchiveWriter w;
    w.WriteU8(0x81);
    w.WriteI16(-2);
    w.WriteU32(0x11223344);
    w.WriteI64(-0x0102030405060708LL);
    w.WriteFloat(1.5f);
    w.WriteDouble(-2.25);
    w.WriteBool(true);
    w.WriteBool(false);
    EXPECT_EQ(w.Data().substr(0, 7), Bytes({0x81, 0xFE, 0xFF, 0x44, 0x33, 0x22, 0x11}));
    // Offset 15 is 1 + 2 + 4 + 8, just past the I64. 1.5f is 0x3FC00000, stored lowest byte first.
    EXPECT_EQ(w.Data().substr(15, 4), Bytes({0x00, 0x00, 0xC0, 0x3F})); // 1.5f
    // The last two terms are the bools, which take four bytes each.
    EXPECT_EQ(w.Size(), 1u + 2 + 4 + 8 + 4 + 8 + 4 + 4);

    ArchiveReader r(w.Data());
    EXPECT_EQ(r.U8(), 0x81);
    EXPECT_EQ(r.I16(), -2);
    EXPECT_EQ(r.U32(), 0x11223344u);
    EXPECT_EQ(r.I64(), -0x0102030405060708LL);
    EXPECT_EQ(r.Float(), 1.5f);
    EXPECT_EQ(r.Double(), -2.25);
    // Each starts as the opposite of the expected value, so a read that leaves its output
    // untouched is caught.
    bool b1 = false, b2 = true;
    EXPECT_TRUE(r.ReadBool(b1));
    EXPECT_TRUE(r.ReadBool(b2));
    EXPECT_TRUE(b1);
    EXPECT_FALSE(b2);
    EXPECT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
}

TEST(Archive, WriterAppendsToGivenString) {
    std::string out = "head";
    ArchiveWriter w(out);
    w.WriteU16(0x0102);
    // The writer adds to the caller's string directly and keeps what was there; no copy back from
    // Data() is needed.
    EXPECT_EQ(out, "head" + Bytes({0x02, 0x01}));
}

// Each length at a form boundary: the prefix written, the round trip, and
// the string read back with a trailing marker still in place.
TEST(Archive, StringPrefixesAtEveryBoundary) {
    for (std::size_t n : {0u, 254u, 255u, 65533u, 65534u, 65535u, 70000u}) {
        SCOPED_TRACE(n);
        const std::string text = Pattern(n);
        ArchiveWriter w;
        w.WriteString(text);
        w.WriteU8(0x5A);
        const std::string prefix = ExpectedPrefix(n);
        ASSERT_EQ(w.Size(), prefix.size() + n + 1);
        EXPECT_EQ(w.Data().substr(0, prefix.size()), prefix);

        ArchiveReader r(w.Data());
        std::string back;
        ASSERT_TRUE(r.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_EQ(r.U8(), 0x5A);
        EXPECT_TRUE(r.AtEnd());
    }
}

// The reader takes every form for any length, as older writers used them
// (e.g. a short string in the long form).
TEST(Archive, ReaderAcceptsAllThreeFormsForAnyLength) {
    for (std::size_t n : {3u, 254u, 255u, 65533u, 65534u, 65535u, 70000u}) {
        const std::string text = Pattern(n);
        std::vector<std::string> forms;
        if (n < 0xFF)
            forms.push_back(Bytes({int(n)}));
        // A length of 254 gives FF FE 00 here. Only the third byte tells it from the wide-string
        // marker FF FE FF, so the reader has to look at the whole 16-bit value.
        if (n < 0xFFFE)
            forms.push_back(Bytes({0xFF, int(n & 0xFF), int(n >> 8)}));
        // The top byte can be a constant 0 because the largest length tried is 70000.
        forms.push_back(Bytes({0xFF, 0xFF, 0xFF, int(n & 0xFF), int((n >> 8) & 0xFF),
                               int((n >> 16) & 0xFF), 0}));
        for (const std::string& prefix : forms) {
            SCOPED_TRACE(testing::Message() << n << " prefix " << prefix.size());
            const std::string data = prefix + text;
            ArchiveReader r(data);
            std::string back;
            ASSERT_TRUE(r.ReadString(back));
            EXPECT_EQ(back, text);
            EXPECT_TRUE(r.AtEnd());
        }
    }
}

// Each case breaks the string at a different stage: no prefix, a cut prefix, too little data, or a
// refused marker. For example, FF 00 01 announces 256 bytes and only 255 follow.
TEST(Archive, TruncatedOrBadStringsFailCleanly) {
    struct Case {
        const char* what;
        std::string data;
    };
    const std::vector<Case> cases = {
        {"empty input", ""},
        {"one-byte length, data short", Bytes({5, 'a', 'b'})},
        {"16-bit length cut", Bytes({0xFF, 0x10})},
        {"16-bit length, data short", Bytes({0xFF, 0x00, 0x01}) + std::string(255, 'x')},
        {"32-bit length cut", Bytes({0xFF, 0xFF, 0xFF, 0x01, 0x00})},
        {"32-bit length past the end", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}) + "abc"},
        {"wide-string marker", Bytes({0xFF, 0xFE, 0xFF, 0x01, 'a', 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveReader r(c.data);
        std::string s = "old";
        EXPECT_FALSE(r.ReadString(s));
        EXPECT_TRUE(s.empty());
        EXPECT_TRUE(r.Failed());
        // A failed string read goes back to where it began, so the prefix does not count as
        // consumed.
        EXPECT_EQ(r.Position(), 0u);
        // Sticky: later reads fail too, even ones that would fit.
        std::uint8_t b = 1;
        EXPECT_FALSE(r.ReadU8(b));
        EXPECT_EQ(b, 0);
    }
}

TEST(Archive, ReadsPastTheEndGiveZeroAndStayFailed) {
    const std::string data = Bytes({1, 2, 3});
    ArchiveReader r(data);
    EXPECT_EQ(r.U16(), 0x0201);
    EXPECT_EQ(r.U32(), 0u); // one byte left
    EXPECT_TRUE(r.Failed());
    // The failed U32 took nothing, so the third byte is still unread; the U8 below would fit but
    // fails because the reader has already failed.
    EXPECT_EQ(r.Remaining(), 1u);
    EXPECT_EQ(r.U8(), 0);
    char buf[4] = {9, 9, 9, 9};
    EXPECT_FALSE(r.ReadBytes(buf, 1));
    EXPECT_EQ(buf[0], 0);
    // Even a skip of zero bytes reports the earlier failure.
    EXPECT_FALSE(r.Skip(0));
}

// A count is a 16-bit value up to 0xFFFE; 0xFFFF announces a 32-bit value after it. 70000 is
// 0x00011170, hence 70 11 01 00 after the two FF bytes.
TEST(Archive, CountsInBothFormsAndCheckedAgainstData) {
    struct Case {
        std::uint32_t n;
        std::string prefix;
    };
    const std::vector<Case> cases = {
        {0, Bytes({0, 0})},
        {0xFFFE, Bytes({0xFE, 0xFF})},
        {0xFFFF, Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0})},
        {70000, Bytes({0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        ArchiveWriter w;
        w.WriteCount(c.n);
        EXPECT_EQ(w.Data(), c.prefix);
        // ReadCount(n, 2) requires n * 2 bytes to remain, so the filler is exactly as long as the
        // check needs.
        const std::string data = w.Data() + std::string(c.n * 2, 'x');
        ArchiveReader r(data);
        std::uint32_t n = 1;
        ASSERT_TRUE(r.ReadCount(n, 2));
        EXPECT_EQ(n, c.n);
    }
    // Three 4-byte elements announced, eleven bytes there.
    const std::string shortData = Bytes({3, 0}) + std::string(11, 'x');
    ArchiveReader r(shortData);
    std::uint32_t n = 7;
    // Three elements of 4 bytes need 12 bytes and 11 remain, so the count is refused and n is
    // reset from 7 to 0.
    EXPECT_FALSE(r.ReadCount(n, 4));
    EXPECT_EQ(n, 0u);
    EXPECT_TRUE(r.Failed());
    // A huge count in the long form cannot ask for memory.
    const std::string huge = Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
    ArchiveReader r2(huge);
    EXPECT_FALSE(r2.ReadCount(n, 1));
    // Element size 0: no check against the data.
    ArchiveReader r3(huge);
    EXPECT_TRUE(r3.ReadCount(n, 0));
    EXPECT_EQ(n, 0xFFFFFFFFu);
}

// WriteObject returns true when the object is new and the caller must write its body, and false
// for a null or an object already written, known by its address. The marker bytes AA, BB and CC
// stand in for those bodies.
TEST(ArchiveTags, ClassesAndObjectsShareOneIndex) {
    int a = 0, b = 0, c = 0;
    ArchiveWriter w;
    ArchiveObjectWriter ow(w);
    EXPECT_TRUE(ow.WriteObject(&a, "CTrendline", 2)); // class 1, object 2
    w.WriteU8(0xAA);
    EXPECT_TRUE(ow.WriteObject(&b, "CTrendline", 2)); // class ref, object 3
    w.WriteU8(0xBB);
    EXPECT_FALSE(ow.WriteObject(&a, "CTrendline", 2)); // ref to 2
    EXPECT_FALSE(ow.WriteObject(nullptr, "CTrendline", 2));
    EXPECT_TRUE(ow.WriteObject(&c, "CNote", 1)); // class 4, object 5
    w.WriteU8(0xCC);
    EXPECT_FALSE(ow.WriteObject(&c, "CNote", 1));

    // A new class is FF FF, then schema, name length and name. A known class is its index with the
    // top bit set, so class 1 gives 01 80. A plain index refers back to an object, and 0 is null.
    const std::string expected = Bytes({0xFF, 0xFF, 2, 0, 10, 0}) + "CTrendline" + Bytes({0xAA}) +
                                 Bytes({0x01, 0x80, 0xBB}) + Bytes({2, 0}) + Bytes({0, 0}) +
                                 Bytes({0xFF, 0xFF, 1, 0, 5, 0}) + "CNote" + Bytes({0xCC}) +
                                 Bytes({5, 0});
    EXPECT_EQ(w.Data(), expected);

    ArchiveReader r(w.Data());
    ArchiveObjectReader orr(r);
    ArchiveObjectReader::Tag t;
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::New);
    EXPECT_EQ(t.index, 2u);
    EXPECT_EQ(t.cls->name, "CTrendline");
    EXPECT_EQ(t.cls->schema, 2);
    // The reader only assigns indexes. The caller has to register the object it built under
    // t.index, or a later reference cannot be turned into a pointer.
    orr.SetObject(t.index, &a);
    EXPECT_EQ(r.U8(), 0xAA);
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::New);
    EXPECT_EQ(t.index, 3u);
    EXPECT_EQ(t.cls->name, "CTrendline");
    EXPECT_EQ(r.U8(), 0xBB);
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::Ref);
    EXPECT_EQ(orr.Object(t.index), &a);
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::Null);
    ASSERT_TRUE(orr.ReadObject(t));
    // Index 5 rather than 4 shows that the new class CNote used up an index of its own.
    EXPECT_EQ(t.index, 5u);
    EXPECT_EQ(t.cls->name, "CNote");
    EXPECT_EQ(r.U8(), 0xCC);
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::Ref);
    EXPECT_EQ(t.index, 5u);
    EXPECT_TRUE(r.AtEnd());
}

TEST(ArchiveTags, LargeIndexesUseTheLongForm) {
    // The vector is sized once and never grows, so the element addresses that identify the objects
    // stay valid and distinct.
    std::vector<int> objects(0x7FFF);
    ArchiveWriter w;
    ArchiveObjectWriter ow(w);
    for (int& o : objects)
        ow.WriteObject(&o, "CItem", 1); // class 1, objects 2 .. 0x8000
    const std::size_t mark = w.Size();
    ow.WriteObject(&objects.back(), "CItem", 1);
    // 0x8000 would collide with the class bit in a 16-bit tag, so 0x7FFF is written as an escape
    // and the index follows in 32 bits.
    EXPECT_EQ(w.Data().substr(mark), Bytes({0xFF, 0x7F, 0x00, 0x80, 0x00, 0x00}));

    ArchiveReader r(w.Data());
    ArchiveObjectReader orr(r);
    ArchiveObjectReader::Tag t;
    for (std::size_t i = 0; i < objects.size(); ++i)
        ASSERT_TRUE(orr.ReadObject(t));
    ASSERT_TRUE(orr.ReadObject(t));
    EXPECT_EQ(t.kind, ArchiveObjectReader::Kind::Ref);
    EXPECT_EQ(t.index, 0x8000u);
    EXPECT_TRUE(r.AtEnd());
}

// The second WriteClass names a class already in the stream, yet the reader must still return its
// full name and schema.
TEST(ArchiveTags, ClassTagAlone) {
    ArchiveWriter w;
    ArchiveObjectWriter ow(w);
    ow.WriteClass("CPlotSpec", 3);
    ow.WriteClass("CPlotSpec", 3);
    ArchiveReader r(w.Data());
    ArchiveObjectReader orr(r);
    pv::ArchiveClass c1, c2;
    ASSERT_TRUE(orr.ReadClass(c1));
    ASSERT_TRUE(orr.ReadClass(c2));
    EXPECT_EQ(c1.name, "CPlotSpec");
    EXPECT_EQ(c2.name, "CPlotSpec");
    EXPECT_EQ(c2.schema, 3);
}

TEST(ArchiveTags, DamagedTagsFailCleanly) {
    struct Case {
        const char* what;
        std::string data;
    };
    // A complete tag for class "C" with schema 1. Read as an object it takes index 1 for the class
    // and 2 for the object, so the following tag 1 points at a class and must be refused.
    const std::string newClass = Bytes({0xFF, 0xFF, 1, 0, 1, 0}) + "C";
    const std::vector<Case> cases = {
        {"reference to an object never read", Bytes({3, 0})},
        {"reference to a class as object", newClass + Bytes({1, 0})},
        {"unknown class index", Bytes({0x05, 0x80})},
        {"class index 0", Bytes({0x00, 0x80})},
        {"class name of 64 characters", Bytes({0xFF, 0xFF, 1, 0, 64, 0}) + std::string(64, 'C')},
        {"class name cut", Bytes({0xFF, 0xFF, 1, 0, 9, 0}) + "CSho"},
        {"long form cut", Bytes({0xFF, 0x7F, 0x01})},
        {"long reference out of range", Bytes({0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveReader r(c.data);
        ArchiveObjectReader orr(r);
        ArchiveObjectReader::Tag t;
        bool ok = true;
        // A case may need a first good tag; read until one fails.
        for (int i = 0; i < 3 && ok; ++i)
            ok = orr.ReadObject(t);
        EXPECT_FALSE(ok);
        // The failure is recorded in the byte reader, so plain reads after a bad tag fail as well.
        EXPECT_TRUE(r.Failed());
    }
    // An object tag where a class tag belongs.
    const std::string ref = Bytes({1, 0});
    ArchiveReader r(ref);
    ArchiveObjectReader orr(r);
    pv::ArchiveClass cls;
    EXPECT_FALSE(orr.ReadClass(cls));
}
