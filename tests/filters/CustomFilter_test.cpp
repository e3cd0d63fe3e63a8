// The custom filter and its ".cfi" file.
#include "filters/CustomFilter.h"
#include "store/DataFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace customfilter;

// Builds a file header: title from byte 0, the pass-any flag at 82, the number of bounds at 84 and
// the offset of the first bound at 86. By default the bounds follow the header directly. The title
// is copied without a length check, so it must stay short of the flag at 82.
std::string Header(const std::string& title, int passAny, int bounds, int offset = kHeaderSize) {
    std::string h(kHeaderSize, '\0');
    std::copy(title.begin(), title.end(), h.begin());
    auto* p = reinterpret_cast<unsigned char*>(h.data());
    pv::data::PutI16(p + 82, passAny);
    pv::data::PutI16(p + 84, bounds);
    pv::data::PutI32(p + 86, offset);
    return h;
}

// Builds one bound record. The field is stored plus one, so callers pass 4 for field 3. In the
// tests below kinds 0 and 2 set a minimum, 1 a maximum and 4 both.
std::string Bound(int fieldPlusOne, int kind, float value) {
    std::string b(kBoundSize, '\0');
    auto* p = reinterpret_cast<unsigned char*>(b.data());
    pv::data::PutI16(p, fieldPlusOne);
    pv::data::PutI16(p + 2, kind);
    pv::data::PutF32(p + 4, value);
    return b;
}

std::string Word(int v) {
    std::string w(2, '\0');
    pv::data::PutI16(w.data(), v);
    return w;
}

TEST(CustomFilter, WrittenAndReadBackUnchanged) {
    CCustomFilter f;
    f.m_title = "Cheap and growing";
    f.m_passAll = 0;
    // Each item lists the field, whether it has a minimum and a maximum, then the two values.
    f.m_items = {{3, 1, 0, 1500000000.0f, 0}, {1, 1, 1, 5, 18.5f}, {76, 0, 1, 0, 1234567.0f}};
    const std::string bytes = f.WriteBytes();
    // n = 4: field 3's minimum in millions, both bounds of field 1, field 76's maximum.
    auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The file holds the opposite sense of m_passAll: 0 in memory is written as 1.
    EXPECT_EQ(pv::data::GetI16(p + 82), 1);
    EXPECT_EQ(pv::data::GetI16(p + 84), 4);
    EXPECT_EQ(pv::data::GetI16(p + 90), 4);
    EXPECT_EQ(pv::data::GetI16(p + 92), 2);
    // Field 3 is kept in millions in the file, so 1500000000 becomes 1500.
    EXPECT_FLOAT_EQ(pv::data::GetF32(p + 94), 1500.0f);
    EXPECT_EQ(pv::data::GetI16(p + 98), 2);
    EXPECT_EQ(pv::data::GetI16(p + 106), 2);
    EXPECT_EQ(pv::data::GetI16(p + 108), 3);
    // Four bounds of 8 bytes end at 90 + 32 = 122, where the trailer begins with its word 3001.
    // Two more words and three items of 20 bytes follow, which gives the size checked next.
    EXPECT_EQ(pv::data::GetI16(p + 122), 3001);
    EXPECT_EQ(bytes.size(), 90u + 32 + 6 + 60);

    CCustomFilter back;
    ASSERT_TRUE(back.ReadBytes(bytes));
    EXPECT_EQ(back.m_title, "Cheap and growing");
    EXPECT_EQ(back.m_passAll, 0);
    ASSERT_EQ(back.GetItemCount(), 3);
    EXPECT_EQ(back.GetItem(0)->minimum, 1500000000.0f);
    EXPECT_EQ(back.GetItem(1)->maximum, 18.5f);
    EXPECT_EQ(back.GetItem(2)->field, 76);
    EXPECT_TRUE(back.HasField76Item());
    EXPECT_EQ(back.GetItemColumn(0), 41);
    EXPECT_EQ(back.GetItemColumn(2), 2);
    // Writing what was read must give identical bytes, which also covers values not compared one
    // by one above.
    EXPECT_EQ(back.WriteBytes(), bytes);

    const auto dir = std::filesystem::path(PV_BINARY_DIR) / "test-scratch" / "customfilter";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "cheap.cfi").string();
    ASSERT_TRUE(f.SaveFile(path));
    CCustomFilter loaded;
    ASSERT_TRUE(loaded.LoadFile(path));
    EXPECT_EQ(loaded.WriteBytes(), bytes);
    EXPECT_FALSE(loaded.LoadFile((dir / "missing.cfi").string()));
}

TEST(CustomFilter, BoundsOnlyFilesComeBackInFieldOrder) {
    // Kind 4 (both), a second minimum of one field (the first counts), kind 0
    // and 1, millions scaling, a field past 81, an unknown kind, fields 24/25.
    const std::string body = Bound(2, 4, 12.0f) + Bound(77, 0, 10.0f) + Bound(77, 2, 99.0f) + Bound(4, 2, 1500.0f) +
                             Bound(4, 1, 2000.0f) + Bound(90, 2, 1.0f) + Bound(6, 7, 3.0f) + Bound(25, 2, 4.0f);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"no trailer", Header("Bounds", 1, 8) + body},
        {"trailer 3100", Header("Bounds", 1, 8) + body + Word(3100) + Word(1) + Word(0)},
    };
    // Both files must give the same three items, so a trailer marked 3100 leaves the bounds in
    // charge. Of the eight bounds, the second minimum of field 76, field 89, kind 7 and field 24
    // add nothing.
    for (const Case& c : cases) {
        CCustomFilter f;
        ASSERT_TRUE(f.ReadBytes(c.bytes)) << c.name;
        EXPECT_EQ(f.m_title, "Bounds");
        EXPECT_EQ(f.m_passAll, 0);
        ASSERT_EQ(f.GetItemCount(), 3) << c.name;
        // field order: 76, 3, 0, 1 ...
        EXPECT_EQ(f.GetItem(0)->field, 76);
        EXPECT_EQ(f.GetItem(0)->minimum, 10.0f);
        EXPECT_FALSE(f.GetItem(0)->hasMax);
        EXPECT_EQ(f.GetItem(1)->field, 3);
        EXPECT_EQ(f.GetItem(1)->minimum, 1500000000.0f);
        EXPECT_EQ(f.GetItem(1)->maximum, 2000000000.0f);
        EXPECT_EQ(f.GetItem(2)->field, 1);
        EXPECT_TRUE(f.GetItem(2)->hasMin && f.GetItem(2)->hasMax);
        // The single kind 4 bound of 12 supplies both ends, so the item accepts one exact value.
        EXPECT_EQ(f.GetItem(2)->minimum, f.GetItem(2)->maximum);
    }
    CCustomFilter empty;
    ASSERT_TRUE(empty.ReadBytes(Header("Nothing", 0, 0)));
    EXPECT_EQ(empty.m_title, "Nothing");
    EXPECT_EQ(empty.m_passAll, 1);
    EXPECT_EQ(empty.GetItemCount(), 0);
}

TEST(CustomFilter, DamagedFiles) {
    CCustomFilter f;
    f.m_title = "Kept";
    f.m_items = {{5, 1, 0, 2, 0}};
    // Short file, an offset past the end: refused, the filter unchanged.
    EXPECT_FALSE(f.ReadBytes(std::string(89, 'x')));
    EXPECT_FALSE(f.ReadBytes(Header("Far", 0, 1, 1 << 30)));
    EXPECT_FALSE(f.ReadBytes(Header("Negative", 0, 1, -8)));
    EXPECT_EQ(f.m_title, "Kept");
    EXPECT_EQ(f.GetItemCount(), 1);
    // A title without its zero stops at 80 characters.
    std::string longTitle = Header(std::string(81, 'T'), 0, 0);
    // The title has 81 letters and must be cut to 80, leaving out the last one.
    ASSERT_TRUE(f.ReadBytes(longTitle));
    EXPECT_EQ(f.m_title, std::string(80, 'T'));
    // More bounds and items announced than the file holds; items of
    // unknown fields dropped.
    std::string item(kItemSize, '\0');
    // An item starts with its field number, here 200, which is not a known field; the good item
    // below has field 9 and its minimum flag set at byte 4.
    pv::data::PutI32(item.data(), 200);
    std::string good(kItemSize, '\0');
    pv::data::PutI32(good.data(), 9);
    pv::data::PutI32(good.data() + 4, 1);
    // The trailer announces 60000 items, but two whole ones and three stray bytes follow. Reading
    // must stop at the end of the data and still succeed, keeping just field 9.
    ASSERT_TRUE(f.ReadBytes(Header("Trailer", 0, 0) + Word(3001) + Word(1) + Word(60000) + item + good + "xyz"));
    ASSERT_EQ(f.GetItemCount(), 1);
    EXPECT_EQ(f.GetItem(0)->field, 9);
    // The same for bounds: 60000 announced, one whole record present, and "abc" too short to be
    // another.
    ASSERT_TRUE(f.ReadBytes(Header("Many", 0, 60000) + Bound(1, 2, 1.0f) + "abc"));
    EXPECT_EQ(f.GetItemCount(), 1);
}

TEST(CustomFilter, FieldTable) {
    EXPECT_STREQ(FieldName(28), "Consensus EPS Surprise (%)");
    EXPECT_STREQ(FieldName(76), "Closing Price");
    // A number past the last field gives an empty string, not null.
    EXPECT_STREQ(FieldName(82), "");
    EXPECT_EQ(FieldOrder().size(), 80u);
    for (int f : {3, 4, 9, 30, 66, 77}) EXPECT_TRUE(StoredInMillions(f)) << f;
    EXPECT_FALSE(StoredInMillions(0));
    // -1 stands for a field without a report column.
    EXPECT_EQ(ReportColumn(20), -1);
    // Field 24 is absent from the order, in line with the bounds test, where the record stored as
    // 25 yields no item.
    EXPECT_EQ(std::count(FieldOrder().begin(), FieldOrder().end(), 24), 0);
}

} // namespace
