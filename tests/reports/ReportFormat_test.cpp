// The ".rpt" report format: the archive layout written and read again byte
// for byte, the head's id area, the old fixed layout by size, its base names
// as sibling files, and damaged files refused with the format unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/base/Archive.h"
#include "reports/ReportFormat.h"
#include "tests/platform_base/support/TempDir.h"

namespace {

using pvtest::TempDir;

// Reads the 16-bit ids that start at offset 104 of the head. There is no bounds check: the bytes
// must reach at least 104 + 2 * count. Copying with memcpy avoids any demand on alignment.
std::vector<std::int16_t> HeadIds(const std::string& bytes, int count) {
    std::vector<std::int16_t> ids;
    for (int i = 0; i < count; ++i) {
        std::int16_t v = 0;
        std::memcpy(&v, bytes.data() + 104 + 2 * i, 2);
        ids.push_back(v);
    }
    return ids;
}

// An old fixed-layout file of `size` bytes: name, base names, head values,
// the ids (then -1 and zeros) and the key pairs where they fall.
std::string OldLayout(std::size_t size, const std::string& name, const std::string& list, const std::string& filter,
                      const std::vector<std::int16_t>& ids) {
    // The buffer is never smaller than the 104 bytes of the fixed head, so the copies below fit
    // even for a tiny size; the resize at the end cuts it back. The list name has 10 bytes before
    // the filter name begins at 90.
    std::string b(std::max<std::size_t>(size, 104), '\0');
    std::memcpy(b.data(), name.data(), name.size());
    std::memcpy(b.data() + 80, list.data(), list.size());
    std::memcpy(b.data() + 90, filter.data(), filter.size());
    b[100] = 7;
    b[102] = 9;
    int n = 130;
    // The full layout is 104 bytes of head, 130 ids of 2 bytes and 12 bytes of key pairs, 376 in
    // all. Each two missing bytes cost one id: size 300 lacks 76, so 130 - 38 = 92 ids remain, and
    // the pairs again end at the last byte.
    if (size < 376) n = 130 - static_cast<int>((376 - size) / 2);
    for (int i = 0; i < n && 104 + 2 * i + 1 < static_cast<int>(b.size()); ++i) {
        // The first place after the given ids gets the -1 that ends the list, and the rest get
        // zeros. With no ids the -1 stands first.
        const std::int16_t v = i < static_cast<int>(ids.size()) ? ids[i] : (i == static_cast<int>(ids.size()) ? -1 : 0);
        std::memcpy(b.data() + 104 + 2 * i, &v, 2);
    }
    const std::size_t keys = 104 + 2 * static_cast<std::size_t>(n);
    const std::int16_t pairs[6] = {4, 5, 6, 7, 8, 9};
    // A pair value that would cross the end is left out. At size 301 there are 93 ids, the pairs
    // start at 290, and the sixth value would need byte 302.
    for (int i = 0; i < 6; ++i)
        if (keys + 2 * i + 2 <= b.size()) std::memcpy(b.data() + keys + 2 * i, &pairs[i], 2);
    b.resize(size);
    return b;
}

TEST(ReportFormat, ANewFormatRoundTripsByteForByte) {
    CKestroReportFormat f;
    const std::string bytes = f.WriteBytes();
    ASSERT_GE(bytes.size(), rptformat::kArchiveMinSize);
    // The seven default columns, the end mark, then a zero from the unused part of the id area.
    EXPECT_EQ(HeadIds(bytes, 9), (std::vector<std::int16_t>{0, 1, 2, 5, 26, 7, 35, -1, 0}));
    EXPECT_EQ(bytes.substr(0, 11), std::string("(untitled)\0", 11));
    CKestroReportFormat g;
    // Without its default page, the new object can only get the page checked below from the bytes.
    g.m_pages.clear();
    ASSERT_TRUE(g.ReadBytes(bytes, "/x/a.rpt"));
    ASSERT_EQ(g.GetPageCount(), 1);
    EXPECT_EQ(g.m_pages[0].m_name, "View 1");
    EXPECT_EQ(g.m_pages[0].m_columns, (std::vector<std::int32_t>{0, 1, 2, 5, 26, 7, 35}));
    EXPECT_EQ(g.m_pages[0].m_frozen, 0);
    EXPECT_EQ(g.m_pages[0].m_value2, -1);
    EXPECT_EQ(g.m_pages[0].m_value3, 0);
    EXPECT_EQ(g.m_keys[2][0], -1);
    EXPECT_EQ(g.WriteBytes(), bytes);
}

TEST(ReportFormat, AFullFormatRoundTripsThroughAFile) {
    TempDir dir;
    CKestroReportFormat f;
    f.m_title = std::string(100, 'T');  // the head keeps 78 characters
    f.m_pages.resize(3);
    f.m_pages[1].m_name = std::string(300, 'n');  // a 16-bit string length
    f.m_pages[1].m_columns.assign(125, 3);
    f.m_pages[2].m_columns = {129};
    f.m_pages[2].m_frozen = 1;
    f.m_listKind = 1;
    f.m_listName = "/lists/a.lst";
    f.m_customKind = 1;
    f.m_customName = "c.cfi";
    f.m_keys[1] = {12, -3};
    // A value above 32767, so a sign-extended 16-bit read would not compare equal further down.
    f.m_headA = 0xBEEF;
    std::memcpy(f.m_listBase.data(), "Growth", 6);
    ASSERT_TRUE(f.SaveFile(dir / "a.rpt"));
    const std::string bytes = pvtest::ReadFile(dir / "a.rpt");
    // The head's copy of the title is cut to 78 characters and a closing zero.
    EXPECT_EQ(std::string(bytes.data(), 79), std::string(78, 'T') + '\0');
    CKestroReportFormat g;
    ASSERT_TRUE(g.LoadFile(dir / "a.rpt"));
    EXPECT_EQ(g.GetPath(), dir / "a.rpt");
    // All 100 characters come back, so the stored title is read from the archive part and not from
    // the shortened head. The shown title is instead the file's name without its extension.
    EXPECT_EQ(g.GetStoredTitle(), std::string(100, 'T'));
    EXPECT_EQ(g.GetTitle(), "a");
    ASSERT_EQ(g.GetPageCount(), 3);
    EXPECT_EQ(g.m_pages[1].m_name.size(), 300u);
    EXPECT_EQ(g.m_pages[2].m_frozen, 1);
    EXPECT_EQ(g.m_headA, 0xBEEF);
    EXPECT_EQ(g.WriteBytes(), bytes);
}

// The head's id list is only a shortened copy: 120 ids fill it, while the page in the archive part
// keeps all 130. Reading must therefore take the column count from the archive.
TEST(ReportFormat, TheHeadHoldsAtMost120IdsAndNoEndMarkThen) {
    CKestroReportFormat f;
    f.m_pages[0].m_columns.assign(130, 4);
    const std::string bytes = f.WriteBytes();
    EXPECT_EQ(HeadIds(bytes, 120), std::vector<std::int16_t>(120, 4));
    CKestroReportFormat g;
    ASSERT_TRUE(g.ReadBytes(bytes, ""));
    EXPECT_EQ(g.m_pages[0].GetColumnCount(), 130);
}

TEST(ReportFormat, OldLayoutsReadTheIdsTheirSizeHolds) {
    // The ids 1..200 stand in every place, so the count read is the n of the size.
    std::vector<std::int16_t> many;
    for (int i = 1; i <= 200; ++i) many.push_back(static_cast<std::int16_t>(i));
    // An odd size rounds the loss down: 299 lacks 77 bytes, which still costs 38 ids and leaves
    // 92, while 301 lacks 75, costs 37 and leaves 93. A size above 376 adds no ids.
    const struct {
        std::size_t size;
        int ids;
    } cases[] = {{376, 130}, {300, 92}, {299, 92}, {301, 93}, {400, 130}};
    for (const auto& c : cases) {
        CKestroReportFormat f;
        ASSERT_TRUE(f.ReadBytes(OldLayout(c.size, "Old One", "", "", many), "/r/old.rpt")) << c.size;
        EXPECT_EQ(f.m_pages[0].GetColumnCount(), c.ids) << c.size;
        EXPECT_EQ(f.m_pages[0].m_name, "View 1");
        EXPECT_EQ(f.GetStoredTitle(), "Old One");
        EXPECT_EQ(f.m_headA, 7);
        EXPECT_EQ(f.GetPath(), "/r/old.rpt");
    }
    // With room for the key pairs, the first pair is the page's two values.
    CKestroReportFormat f;
    // The -1 after 3 and 4 ends the id list, though the area has room for 130. The pairs are
    // (4,5), (6,7) and (8,9), so the last value of the third pair is 9.
    ASSERT_TRUE(f.ReadBytes(OldLayout(376, "K", "", "", {3, 4}), "k.rpt"));
    EXPECT_EQ(f.m_pages[0].m_columns, (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(f.m_pages[0].m_value2, 4);
    EXPECT_EQ(f.m_pages[0].m_value3, 5);
    EXPECT_EQ(f.m_keys[2][1], 9);
}

TEST(ReportFormat, A436ByteFileIsReadAsAnArchive) {
    // The smallest archive is larger: a 436-byte file is an archive cut short,
    // while one byte less is a good old layout.
    ASSERT_GT(CKestroReportFormat().WriteBytes().size(), 436u);
    CKestroReportFormat f;
    EXPECT_FALSE(f.ReadBytes(OldLayout(436, "Old", "", "", {1, 2}), ""));
    EXPECT_EQ(f.GetStoredTitle(), "(untitled)");
    // The same object is used again, which shows that a refused read does not spoil a later one.
    ASSERT_TRUE(f.ReadBytes(OldLayout(435, "Old", "", "", {1, 2}), ""));
    EXPECT_EQ(f.GetStoredTitle(), "Old");
}

TEST(ReportFormat, OldBaseNamesBecomeSiblingFilesOnlyAsSafeNames) {
    // Kind 0 means no name and kind 1 a file beside the report; the list name "UPDATE" gives kind
    // 2 without a file. Only the last part of a stored name counts: "../../etc" becomes
    // /d/etc.lst, while ".." and "/" leave nothing and give kind 0. The report path's own
    // separator is kept, and a path without a folder gives a bare file name.
    const struct {
        std::string list, filter, path;
        int listKind;
        std::string listName;
        int filterKind;
        std::string filterName;
    } cases[] = {
        {"UPDATE", "(NoNe)", "/d/t.rpt", 2, "", 0, ""},
        {"Growth", "Breakout", "/lists/tech.rpt", 1, "/lists/Growth.lst", 1, "/lists/Breakout.flt"},
        {"", "Breakout", "tech.rpt", 0, "", 1, "Breakout.flt"},
        {"../../etc", "..", "/d/t.rpt", 1, "/d/etc.lst", 0, ""},
        {"a\\..\\b", "/", "C:\\Lists\\t.rpt", 1, "C:\\Lists\\b.lst", 0, ""},
    };
    for (const auto& c : cases) {
        CKestroReportFormat f;
        ASSERT_TRUE(f.ReadBytes(OldLayout(376, "N", c.list, c.filter, {1}), c.path)) << c.list;
        EXPECT_EQ(f.m_listKind, c.listKind) << c.list;
        EXPECT_EQ(f.m_listName, c.listName) << c.list;
        EXPECT_EQ(f.m_filterKind, c.filterKind) << c.filter;
        EXPECT_EQ(f.m_filterName, c.filterName) << c.filter;
        EXPECT_EQ(f.m_customKind, 0);
    }
}

TEST(ReportFormat, AFirstIdOfMinusOneKeepsTheDefaultColumns) {
    CKestroReportFormat f;
    // The empty id list puts -1 at offset 104, so the list ends before its first column.
    ASSERT_TRUE(f.ReadBytes(OldLayout(376, "N", "", "", {}), ""));
    EXPECT_EQ(f.m_pages[0].m_columns, (std::vector<std::int32_t>{0, 1, 2, 5, 26, 7, 35}));
}

TEST(ReportFormat, DamagedFilesAreRefusedAndTheFormatStaysAsItWas) {
    CKestroReportFormat good;
    good.m_title = "Kept";
    good.m_pages[0].m_columns = {9, 8};
    // A sound archive as the base for the damaged ones. Its title of 200 characters still has a
    // single length byte, which the offsets below rely on.
    const std::string bytes = [] {
        CKestroReportFormat f;
        f.m_pages.resize(2);
        f.m_title = std::string(200, 'z');
        return f.WriteBytes();
    }();
    // Overwrites four bytes in a copy, so each damaged file differs from the sound one in a single
    // value.
    auto with = [&](std::size_t at, std::int32_t value) {
        std::string b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // The archived title begins at 428, so the page count stands at 629 and the first page's
    // column count 15 bytes later, at 644. A change of the default page name's length would move
    // the second offset.
    const std::size_t pageCountAt = 428 + 1 + 200;  // length byte, the title
    const std::vector<std::string> damaged = {
        std::string(50, 'a'),                          // shorter than the head
        std::string(110, 'a'),                         // the head but no id
        bytes.substr(0, bytes.size() - 1),             // an archive cut short
        with(pageCountAt, 0x7FFFFFFF),                 // more pages than bytes
        with(pageCountAt + 4 + 4 + 7, 1 << 30),        // more columns than bytes
    };
    for (const std::string& b : damaged) {
        // Each case starts from a fresh copy, so a change left by one refused file cannot hide
        // behind the next.
        CKestroReportFormat f = good;
        EXPECT_FALSE(f.ReadBytes(b, "/x/y.rpt")) << b.size();
        EXPECT_EQ(f.GetStoredTitle(), "Kept");
        EXPECT_EQ(f.m_pages[0].m_columns, (std::vector<std::int32_t>{9, 8}));
        // The path is taken over only by a successful read; here it stays empty although one was
        // passed.
        EXPECT_EQ(f.GetPath(), "");
    }
    TempDir dir;
    CKestroReportFormat f = good;
    EXPECT_FALSE(f.LoadFile(dir / "missing.rpt"));
    EXPECT_EQ(f.GetStoredTitle(), "Kept");
}

TEST(ReportFormat, ResetKeepsTheOldLayoutsHeadAndCopyKeepsPath) {
    CKestroReportFormat f;
    ASSERT_TRUE(f.ReadBytes(OldLayout(376, "N", "Growth", "", {1}), "/p/t.rpt"));
    // Resetting clears the kinds and pages but not the raw head: the base name at offset 80 and
    // the value at 100 are still written out afterwards.
    f.ResetContents();
    EXPECT_EQ(f.m_listKind, 0);
    EXPECT_EQ(f.m_pages[0].m_name, "View");
    const std::string bytes = f.WriteBytes();
    EXPECT_EQ(std::string(bytes.data() + 80, 6), "Growth");
    EXPECT_EQ(static_cast<int>(bytes[100]), 7);
    CKestroReportFormat g;
    // Both members are set beforehand because CopyFrom takes the contents only and must leave the
    // target's path and modified flag alone.
    g.m_path = "/keep.rpt";
    g.m_modified = true;
    g.CopyFrom(f);
    EXPECT_EQ(g.GetPath(), "/keep.rpt");
    EXPECT_TRUE(g.m_modified);
    EXPECT_EQ(g.m_pages[0].m_name, "View");
}

TEST(ReportFormat, FilesWrittenElsewhereLoad) {
    const std::string dir = std::string(PV_SOURCE_DIR) + "/fuzz/corpus/reportformat/";
    CKestroReportFormat f;
    ASSERT_TRUE(f.LoadFile(dir + "archive.rpt"));
    EXPECT_EQ(f.GetStoredTitle(), "Two Pages");
    ASSERT_EQ(f.GetPageCount(), 2);
    EXPECT_EQ(f.m_pages[1].m_name, "Funda");
    EXPECT_EQ(f.m_pages[1].m_columns, (std::vector<std::int32_t>{38, 39, 40, 41}));
    EXPECT_EQ(f.m_listName, "/lists/a.lst");
    EXPECT_EQ(f.m_customKind, 1);
    // Writing the loaded format gives the file's own bytes, so nothing in that file is lost or
    // reordered by a load and save.
    EXPECT_EQ(f.WriteBytes(), pvtest::ReadFile(dir + "archive.rpt"));
    // Loading the old layout into the same object replaces the names taken from the archive. The
    // new ones are built from the folder of the file just loaded.
    ASSERT_TRUE(f.LoadFile(dir + "old376.rpt"));
    EXPECT_EQ(f.GetStoredTitle(), "Growth Stocks");
    EXPECT_EQ(f.m_listName, dir + "Growth.lst");
    EXPECT_EQ(f.m_filterName, dir + "Breakout.flt");
    EXPECT_EQ(f.m_pages[0].m_columns, (std::vector<std::int32_t>{0, 1, 2, 5, 26}));
}

// The default report takes a format's columns only when the format names its
// own: read from a file, or its first page set by a command; a format as
// ResetContents leaves it gives none (the server's default report).
TEST(ReportFormat, TheDefaultReportTakesOnlyColumnsAFormatNamesItself) {
    CKestroReportFormat f;
    f.ResetContents();
    EXPECT_TRUE(f.ReportColumns().empty());
    // Assigning the first page's columns directly is enough to make them count; no load is needed.
    // The order given is kept, and the frozen column set next does not change the result.
    f.m_pages[0].m_columns = {1, 0, 2, 41};
    f.m_pages[0].m_frozen = 1;
    EXPECT_EQ(f.ReportColumns(), (std::vector<int>{1, 0, 2, 41}));
    f.ResetContents();
    ASSERT_TRUE(f.LoadFile(std::string(PV_SOURCE_DIR) + "/fuzz/corpus/reportformat/old376.rpt"));
    // The load after the second reset makes the columns count again, this time those of the file.
    EXPECT_EQ(f.ReportColumns(), (std::vector<int>{0, 1, 2, 5, 26}));
}

TEST(ReportFormat, ColumnTitlesComeFromTheCatalogue) {
    // The trailing blanks belong to the title, so callers that need the bare word must trim it. An
    // id without a title, such as 130, gives an empty string and not null.
    EXPECT_STREQ(rptformat::ColumnTitle(1), "Symbol  ");
    EXPECT_STREQ(rptformat::ColumnTitle(129), "Open");
    EXPECT_STREQ(rptformat::ColumnTitle(130), "");
}

} // namespace
