// Chart macro model and the ".chm" file: the built-in default, writing and
// reading back, the older layouts and damaged files.
#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "series/DefaultMacro.h"

#include "../platform_base/support/TempDir.h"
#include "tests/support/PromptAnswers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::string Fixture(const std::string& name) {
    return std::string(PV_SOURCE_DIR) + "/tests/macros/fixtures/" + name;
}

// Holds only what the file carries, so two macros with equal bytes can still differ in path,
// title, modified flag or server fields.
std::string Bytes(const CChartMacro& m) {
    pv::ArchiveWriter ar;
    m.Write(ar);
    return ar.Take();
}

std::string ReadAll(const std::string& path) {
    std::string out;
    // The limit is 16 MiB. A failed read marks the test as failed but does not stop it.
    EXPECT_TRUE(pv::ReadFileBounded(path, out, 1 << 24));
    return out;
}

void WriteAll(const std::string& path, const std::string& data) {
    pvtest::WriteFile(path, data);
}

// A macro that differs from the default in every part the file carries.
CChartMacro Edited() {
    CChartMacro m;
    m.m_arrays[4].push_back(m.m_arrays[0][10]);
    m.m_arrays[4].back().m_input3 = 511;
    m.m_arrays[4].back().m_value = -2.5f;
    // The negative marks check that the 16-bit fields keep their sign on the way through the file.
    m.m_views[0][0].m_panes[0].m_marks.push_back({1, -2, 3, -4, 5});
    m.m_views[0][0].m_panes[1].m_reserved1 = 7;
    m.m_views[0][0].m_panes[1].m_reserved2 = -7;
    m.m_views[6][0].m_name = "Stunden \xE9t\xE9";
    m.m_views[6][0].m_reservedOption = 9;
    m.m_views[2][1].m_pnfDefault = 0;
    m.m_views[2][1].m_variableBox = 0;
    m.m_views[2][1].m_boxSize = 0.5f;
    m.m_views[2][1].m_useHighLow = 0;
    m.m_views[2][1].m_pnfIndicator = 501;
    // Gives -4, -1, 2 and so on up to 17, so that a swapped or skipped word shows.
    for (int i = 0; i < 8; ++i)
        m.m_reservedWords[i] = static_cast<int16_t>(i * 3 - 4);
    m.m_applyColorsToAll = 1;
    for (int tf = 0; tf < 7; ++tf)
        m.m_reservedValues[tf] = 100 + tf;
    m.m_arrays[3].push_back(CArraySpec());
    // 300 characters do not fit the single length byte that short names are written with.
    m.m_arrays[3].back().m_name = std::string(300, 'n'); // long string form
    return m;
}

} // namespace

TEST(ChartMacro, DefaultHasTheBuiltInListsAndTitle) {
    const CChartMacro m;
    // The index is the time frame: 0 daily, 1 weekly, 2 monthly, 3 to 5 intraday, 6 hourly.
    const int arrays[7] = {20, 3, 0, 0, 0, 0, 0};
    const int views[7] = {8, 2, 2, 1, 1, 1, 1};
    for (int tf = 0; tf < 7; ++tf) {
        EXPECT_EQ(m.GetArrayCount(tf), arrays[tf]) << tf;
        EXPECT_EQ(m.GetViewCount(tf), views[tf]) << tf;
    }
    EXPECT_EQ(m.GetStoredTitle(), "Kestro Default");
    EXPECT_TRUE(m.GetPath().empty());
    // Keys from 500 up name arrays of the same time frame by index, so 505 makes this array take
    // its input from array 5.
    EXPECT_EQ(m.GetArray(0, 6)->m_input1, 505);
    EXPECT_EQ(m.GetArray(0, 14)->m_period3, 3);
    EXPECT_EQ(m.GetArray(1, 2)->m_period1, 10);
    // The price pane of the first six daily views.
    for (int i = 0; i < 6; ++i) {
        const CPlotSpec& p = m.GetView(0, i)->m_panes[0];
        EXPECT_EQ(p.m_name, "Price");
        ASSERT_EQ(p.GetItemCount(), 5);
        EXPECT_EQ(p.m_items[0].style, kPlotTradingBands);
        EXPECT_EQ(p.m_items[4].source2, 3);
    }
    const CPlotSpec& pav = m.GetView(0, 0)->m_panes[3];
    EXPECT_EQ(pav.m_top, 667);
    EXPECT_EQ(pav.m_gridLabels, 1);
    EXPECT_EQ(pav.m_items[2].borderColor, 0xFF00FFu);
    EXPECT_EQ(m.GetView(0, 6)->m_panes[6].m_items[1].color, 0xFFFFFFu);
    // The point-and-figure view is the last one of the daily, weekly and monthly lists (8, 2 and 2
    // views). It has settings but no panes.
    for (auto [tf, i] : {std::pair{0, 7}, {1, 1}, {2, 1}}) {
        EXPECT_TRUE(m.GetView(tf, i)->IsPointFigure());
        EXPECT_EQ(m.GetView(tf, i)->GetPaneCount(), 0);
    }
    // Monthly and intraday price views are the reader's fallback view.
    for (int tf = 2; tf < 7; ++tf)
        EXPECT_EQ(*m.GetView(tf, 0), CChartMacro::MakeFallbackView());
}

// Every field is first moved off its reset value, which for m_serverFlag is 1 and not 0. The byte
// comparison covers the content only, so path, title, modified flag and server fields each need
// their own check.
TEST(ChartMacro, ResetRestoresTheDefaultAndClearsServerFields) {
    CChartMacro m = Edited();
    m.m_path = "/x/y.chm";
    m.m_title = "y";
    m.m_modified = true;
    m.m_serverFlag = 0;
    m.m_attachmentId = 12;
    m.m_attachmentName = "a";
    m.m_serverFileName = "b";
    m.m_sharingRights = 3;
    m.ResetContents();
    EXPECT_TRUE(Bytes(m) == Bytes(CChartMacro()));
    EXPECT_TRUE(m.GetPath().empty());
    EXPECT_EQ(m.GetStoredTitle(), "Kestro Default");
    EXPECT_FALSE(m.m_modified);
    EXPECT_EQ(m.m_serverFlag, 1);
    EXPECT_EQ(m.m_attachmentId, 0);
    EXPECT_TRUE(m.m_attachmentName.empty());
    EXPECT_TRUE(m.m_serverFileName.empty());
    EXPECT_EQ(m.m_sharingRights, 0);
    EXPECT_EQ(m.m_ownerFlag, 0);
}

TEST(ChartMacro, RecordsHaveTheFileLayout) {
    // A small macro written by hand, field by field.
    CChartMacro m;
    // Empties the default lists so that only the records made below are written; an empty list
    // still costs its two-byte count.
    for (int tf = 0; tf < 7; ++tf) {
        m.m_arrays[tf].clear();
        m.m_views[tf].clear();
    }
    CArraySpec a;
    a.m_name = "A";
    a.m_kind = 5;
    a.m_period1 = 5;
    a.m_period2 = 34;
    a.m_input3 = -1;
    a.m_value = 1.0f;
    m.m_arrays[0].push_back(a);
    CMacroSpec v;
    v.m_name = "V";
    CPlotSpec p;
    p.m_name = "P";
    p.m_hGrid = 1;
    p.m_top = 10;
    p.m_bottom = 1000;
    PLOT_ITEM it;
    it.borderColor = kNoBorder;
    it.level = 2.0f;
    p.m_items.push_back(it);
    p.m_marks.push_back({1, 2, 3, 4, -1});
    v.m_panes.push_back(p);
    m.m_views[6].push_back(v);
    m.m_reservedWords[7] = -1;
    m.m_applyColorsToAll = 1;
    // Four different bytes show the byte order: the file must end in 04 03 02 01.
    m.m_reservedValues[6] = 0x01020304;

    // Numbers are little-endian: 1003 is 0x03EB and is stored as EB 03, and the period 34 as 22
    // 00. A short string is one length byte and its characters. Each record also has its own
    // version after the name, 1001 (E9 03) for the array and 1002 (EA 03) for the view. "\x01" and
    // "A" are separate literals because a hex escape takes in every hex digit that follows, so
    // "\x01A" would be the one byte 1A.
    static const char kExpected[] =
        "\xEB\x03"                                   // version 1003
        "\x01\x00"                                   // daily: one array
        "\x01" "A" "\xE9\x03" "\x05\x00" "\x05\x00" "\x22\x00" "\x00\x00"
        "\x00\x00" "\x00\x00" "\xFF\xFF" "\x00\x00\x80\x3F"
        "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" // other arrays
        "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" "\x00\x00" // views 0-5
        "\x01\x00"                                   // hourly: one view
        "\x01" "V" "\xEA\x03" "\x01\x00"
        "\x01" "P" "\x01\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00" "\x00\x00\x00\x00"
        "\x0A\x00" "\xE8\x03" "\x01\x00"
        "\x01\x00" "\x00\x00" "\x00\x00" "\x00\x00" "\xFF\xFF\xFF\x00" "\x00\x80\x00\x00"
        "\xFF\xFF\xFF\xFF" "\x00\x00" "\x01\x00" "\x00\x00\x00\x40"
        "\x01\x00" "\x01\x00\x02\x00\x03\x00\x04\x00\xFF\xFF"
        "\x01\x00\x00\x00" "\x00\x00\x80\x00" "\x00\x00\x80\x00" "\x00\x80\x00\x00"
        "\xFF\xFF\xFF\x00"
        "\x00\x00" "\x01\x00" "\x00\x00\x00\x00" "\x03\x00" "\x01\x00" "\x01\x00\x00\x00"
        "\xFF\xFF\xFF\xFF"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xFF\xFF" // reserved words
        "\x01\x00\x00\x00"                           // apply colours
        "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x00\x04\x03\x02\x01";
    // The length has to be passed because the data contains zero bytes; the 1 taken off is the
    // literal's own terminator.
    EXPECT_EQ(Bytes(m), std::string(kExpected, sizeof kExpected - 1));
}

TEST(ChartMacro, DefaultFileIsWrittenOnceAndReadsBackByteIdentical) {
    pvtest::TempDir dir;
    // Neither "docs" nor "Kestro" is made here, so the call below has to create the folders as
    // well as the file.
    const std::string folder = dir.Path() + "/docs/Kestro";
    ASSERT_TRUE(EnsureDefaultMacroFile(folder));
    const std::string path = folder + "/default.chm";
    const std::string written = ReadAll(path);
    EXPECT_TRUE(written == Bytes(CChartMacro()));

    // Starting from an edited macro shows that loading replaces the old content and does not merge
    // with it.
    CChartMacro m = Edited();
    ASSERT_TRUE(m.LoadFile(path));
    EXPECT_TRUE(m.SameContent(CChartMacro()));
    EXPECT_TRUE(Bytes(m) == written);
    EXPECT_EQ(m.GetPath(), path);

    // An existing file is left alone.
    WriteAll(path, "mine");
    // The result is true for a file that already exists, whatever it contains; the content is not
    // checked or repaired.
    EXPECT_TRUE(EnsureDefaultMacroFile(folder));
    EXPECT_EQ(ReadAll(path), "mine");
}

TEST(ChartMacro, EveryFieldSurvivesSaveAndLoad) {
    pvtest::TempDir dir;
    const std::string path = dir.Path() + "/edited.chm";
    // A successful save takes over the path and clears the modified flag. The flag is set by hand
    // before both the save and the load, since it could otherwise pass by having been false all
    // along.
    CChartMacro m = Edited();
    m.m_modified = true;
    ASSERT_TRUE(m.SaveFile(path));
    EXPECT_EQ(m.GetPath(), path);
    EXPECT_FALSE(m.m_modified);

    CChartMacro back;
    back.m_modified = true;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_FALSE(back.m_modified);
    EXPECT_TRUE(back.SameContent(m));
    EXPECT_TRUE(Bytes(back) == ReadAll(path));
    EXPECT_EQ(back.m_views[2][1].m_pnfIndicator, 501);
    EXPECT_EQ(back.m_arrays[4][0].m_input3, 511);
}

// The weekly point-and-figure view is given the price view's panes, which the writer must leave
// out. The same Serialize name writes or reads depending on the archive. AtEnd proves that the
// reader expects exactly as many bytes as were written, which matters because any surplus would be
// taken for the next record.
TEST(ChartMacro, PointFigureViewIsWrittenWithoutPanes) {
    CChartMacro m;
    CMacroSpec& v = m.m_views[1][1];
    v.m_panes = m.m_views[1][0].m_panes;
    pv::ArchiveWriter w;
    v.Serialize(w);
    CMacroSpec back;
    pv::ArchiveReader r(w.Data());
    back.Serialize(r);
    ASSERT_TRUE(r.Ok());
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.GetPaneCount(), 0);
    EXPECT_TRUE(back.IsPointFigure());
}

TEST(ChartMacro, Version1000SortsOldViewsIntoTheirTimeFrames) {
    CChartMacro m;
    // Marks a field that this layout lacks, to show at the end that the load does not touch it.
    m.m_reservedValues[0] = 77;
    ASSERT_TRUE(m.LoadFile(Fixture("v1000.chm"))) << m.GetLastError();
    ASSERT_EQ(m.GetArrayCount(0), 3);
    const CArraySpec* slow = m.GetArray(0, 0);
    EXPECT_EQ(slow->m_kind, 9);
    EXPECT_EQ(slow->m_period1, 14);
    EXPECT_EQ(slow->m_period2, 3);
    EXPECT_EQ(slow->m_period3, 3);
    EXPECT_EQ(m.GetArray(0, 1)->m_kind, 38);
    EXPECT_EQ(m.GetArray(0, 1)->m_period1, 1);  // swing kinds before 1001
    EXPECT_EQ(m.GetArray(0, 2)->m_period1, 1);
    EXPECT_EQ(m.GetArray(0, 2)->m_input1, 500);
    ASSERT_EQ(m.GetArrayCount(1), 1);
    EXPECT_EQ(m.GetArray(1, 0)->m_period1, 14);
    EXPECT_EQ(m.GetArray(1, 0)->m_period2, 3);
    EXPECT_EQ(m.GetArray(1, 0)->m_period3, 0);
    for (int tf = 2; tf < 7; ++tf)
        EXPECT_EQ(m.GetArrayCount(tf), 0) << tf;

    // Types 0, 2, 1, 0, 3: daily gets the first, fourth and fifth.
    ASSERT_EQ(m.GetViewCount(0), 3);
    // Old files keep all views in one list with a type each. Types 0 and 3 go to daily in file
    // order, type 3 becoming a point-and-figure view, while 1 goes to weekly and 2 to monthly.
    EXPECT_EQ(m.GetView(0, 0)->m_name, "Daily A");
    EXPECT_EQ(m.GetView(0, 1)->m_name, "Daily P&F");
    EXPECT_EQ(m.GetView(0, 2)->m_name, "Old P&F");
    EXPECT_FALSE(m.GetView(0, 0)->IsPointFigure());
    for (int i : {1, 2}) {
        const CMacroSpec* v = m.GetView(0, i);
        EXPECT_TRUE(v->IsPointFigure());
        // These are the values of a view whose point-and-figure settings were never touched, the
        // same ones the layout test expects.
        EXPECT_EQ(v->m_pnfDefault, 1);
        EXPECT_EQ(v->m_reversal, 3);
        EXPECT_EQ(v->m_pnfIndicator, -1);
        EXPECT_EQ(v->m_variableBox, 1);
    }
    ASSERT_EQ(m.GetViewCount(1), 1);
    EXPECT_EQ(m.GetView(1, 0)->m_name, "Weekly A");
    ASSERT_EQ(m.GetViewCount(2), 1);
    EXPECT_EQ(m.GetView(2, 0)->m_name, "Monthly A");
    // The frames from 3 up get nothing from this file, and the reader gives each of them one
    // fallback view.
    for (int tf = 3; tf < 7; ++tf) {
        ASSERT_EQ(m.GetViewCount(tf), 1);
        EXPECT_EQ(*m.GetView(tf, 0), CChartMacro::MakeFallbackView());
    }
    // The stray keys of a Departure item are dropped; marks and colours kept.
    const CPlotSpec& price = m.GetView(0, 0)->m_panes[0];
    EXPECT_EQ(price.m_items[1].style, kPlotDeparture);
    EXPECT_EQ(price.m_items[1].source2, 0);
    EXPECT_EQ(price.m_items[1].source3, 0);
    EXPECT_EQ(price.m_reserved2, -9);
    ASSERT_EQ(price.GetMarkCount(), 1);
    EXPECT_EQ(price.m_marks[0][4], 5);
    EXPECT_EQ(m.GetView(0, 0)->m_bkgndColor, 0x112233u);
    EXPECT_EQ(m.m_reservedWords[1], -2);
    EXPECT_EQ(m.m_applyColorsToAll, 0);
    EXPECT_EQ(m.m_reservedValues[0], 77); // not in this layout: kept
}

TEST(ChartMacro, Version1001HasNoHourlyFrame) {
    CChartMacro m;
    m.m_reservedValues[6] = 66;
    ASSERT_TRUE(m.LoadFile(Fixture("v1001.chm"))) << m.GetLastError();
    // The period rule goes by the version of the single array record, not of the file, so one file
    // can hold both kinds.
    EXPECT_EQ(m.GetArray(0, 0)->m_period1, 1);  // record 1000, swing kind
    EXPECT_EQ(m.GetArray(0, 1)->m_period1, 7);  // record 1001 keeps its period
    EXPECT_EQ(m.GetArrayCount(6), 0);
    ASSERT_EQ(m.GetViewCount(6), 1);
    EXPECT_EQ(*m.GetView(6, 0), CChartMacro::MakeFallbackView());
    const CMacroSpec* pnf = m.GetView(1, 0);
    EXPECT_TRUE(pnf->IsPointFigure());
    // The first three settings differ from an untouched view; the last three still have its values
    // of 1, 1 and -1.
    EXPECT_EQ(pnf->m_pnfDefault, 0);
    EXPECT_EQ(pnf->m_boxSize, 0.5f);
    EXPECT_EQ(pnf->m_reversal, 2);
    EXPECT_EQ(pnf->m_variableBox, 1);
    EXPECT_EQ(pnf->m_useHighLow, 1);
    EXPECT_EQ(pnf->m_pnfIndicator, -1);
    // The layout carries six of these values, 10 to 15. The seventh, for hourly, keeps the 66 set
    // before the load.
    for (int tf = 0; tf < 6; ++tf)
        EXPECT_EQ(m.m_reservedValues[tf], 10 + tf);
    EXPECT_EQ(m.m_reservedValues[6], 66);
    EXPECT_EQ(m.m_applyColorsToAll, 0);
}

TEST(ChartMacro, Version1002ReadsSevenFramesAndDropsTheApplyColoursWord) {
    CChartMacro m;
    ASSERT_TRUE(m.LoadFile(Fixture("v1002.chm"))) << m.GetLastError();
    EXPECT_EQ(m.m_applyColorsToAll, 0);
    EXPECT_EQ(m.GetViewCount(0), 0); // no fallback for daily
    EXPECT_EQ(m.GetArrayCount(0), 0);
    ASSERT_EQ(m.GetArrayCount(1), 1);
    EXPECT_EQ(m.GetArray(1, 0)->m_input3, 11);
    EXPECT_EQ(m.GetArray(1, 0)->m_value, 1.5f);
    const CMacroSpec* custom = m.GetView(1, 0);
    // With m_pnfDefault at 0 the view's own settings count, and all of them must come through from
    // the file.
    EXPECT_EQ(custom->m_pnfDefault, 0);
    EXPECT_EQ(custom->m_variableBox, 0);
    EXPECT_EQ(custom->m_useHighLow, 0);
    EXPECT_EQ(custom->m_pnfIndicator, 501);
    EXPECT_EQ(custom->m_boxSize, 0.25f);
    EXPECT_EQ(m.GetView(1, 1)->m_pnfIndicator, -1); // default settings force -1
    for (int tf = 2; tf < 7; ++tf) {
        ASSERT_EQ(m.GetViewCount(tf), 1);
        EXPECT_EQ(m.GetView(tf, 0)->m_name, "Intraday");
        EXPECT_EQ(m.GetView(tf, 0)->GetPaneCount(), 2);
    }
    for (int tf = 0; tf < 7; ++tf)
        EXPECT_EQ(m.m_reservedValues[tf], 20 + tf);
}

TEST(ChartMacro, VersionBelow1000LoadsTheDefault) {
    pvtest::TempDir dir;
    const std::string path = dir.Path() + "/old.chm";
    // E7 03 is 0x03E7, or 999. The text after it is no valid record, yet the load succeeds,
    // because the version alone selects the default. The path is still taken over, and the
    // attachment is cleared.
    WriteAll(path, std::string("\xE7\x03junk", 6));
    CChartMacro m = Edited();
    m.m_attachmentId = 5;
    ASSERT_TRUE(m.LoadFile(path));
    EXPECT_TRUE(m.SameContent(CChartMacro()));
    EXPECT_EQ(m.GetPath(), path);
    EXPECT_EQ(m.m_attachmentId, 0);
}

// Damaged input is tried in two ways. Serialize on a reader must fail and leave the macro whole;
// LoadFile must also return false, set an error text, keep the old path and show no message box.
// One macro goes through every case, so a partial change made by one of them would show in the
// comparison that follows.
TEST(ChartMacro, DamagedFilesAreRefusedAndTheMacroKept) {
    pvtest::TempDir dir;
    const std::string path = dir.Path() + "/bad.chm";
    const std::string good = Bytes(Edited());
    const std::string v1000 = ReadAll(Fixture("v1000.chm"));

    std::vector<std::pair<std::string, std::string>> cases;
    // Every cut of a current and of an old file.
    for (std::size_t n = 0; n < good.size(); n += (n < 64 ? 1 : 37))
        cases.push_back({"cut " + std::to_string(n), good.substr(0, n)});
    for (std::size_t n = 0; n < v1000.size(); ++n)
        cases.push_back({"cut 1000 at " + std::to_string(n), v1000.substr(0, n)});
    // A negative array count.
    std::string negative = good;
    // Bytes 0 and 1 are the version, bytes 2 and 3 the daily array count. FF FF is -1 as a signed
    // 16-bit number.
    negative[2] = '\xFF';
    negative[3] = '\xFF';
    cases.push_back({"negative count", negative});
    // A count far larger than the file could hold.
    std::string huge = good;
    // FF 7F is 32767, the largest count the field can hold.
    huge[2] = '\xFF';
    huge[3] = '\x7F';
    cases.push_back({"impossible count", huge});
    // A negative item count inside the first pane of the first daily view.
    {
        CChartMacro small;
        // Without arrays the part before the views has a fixed size: the version and seven zero
        // counts.
        for (int tf = 0; tf < 7; ++tf) small.m_arrays[tf].clear();
        std::string bytes = Bytes(small);
        // version, 7 array counts, daily view count, view name, version, pane
        // count, pane name and fields up to its item count.
        std::size_t at = 2 + 14 + 2 + 1 + 21 + 2 + 2 + 1 + 5 + 16 + 4;
        // The offset comes to 70. The 1 + 21 is the view name with its length byte, 1 + 5 is
        // "Price", 16 the four 32-bit pane fields and 4 the top and bottom. If the layout or the
        // name changes, this stops the test before it damages some other byte.
        ASSERT_EQ(bytes[at], 5); // five items in the price pane
        // FB FF is -5, the negative of the real count.
        bytes[at] = '\xFB';
        bytes[at + 1] = '\xFF';
        cases.push_back({"negative item count", bytes});
    }

    pv::test::OkAnswers prompt;
    pv::Prompt* old = pv::SetPrompt(&prompt);
    CChartMacro m;
    // This file's content differs from the default, so a macro that was reset on failure cannot
    // pass for one that was kept.
    ASSERT_TRUE(m.LoadFile(Fixture("v1002.chm")));
    const CChartMacro before = m;
    const std::string beforePath = m.GetPath();
    for (const auto& [what, data] : cases) {
        // The stream form leaves the macro as it was and the reader failed.
        pv::ArchiveReader ar(data);
        m.Serialize(ar);
        EXPECT_TRUE(ar.Failed()) << what;
        EXPECT_TRUE(m.SameContent(before)) << what;
    }
    // The file form says why; the last few cases (bad counts) and a cut file.
    for (std::size_t k = cases.size() - 4; k <= cases.size(); ++k) {
        const auto& [what, data] = k < cases.size() ? cases[k] : cases[40];
        WriteAll(path, data);
        EXPECT_FALSE(m.LoadFile(path)) << what;
        EXPECT_FALSE(m.GetLastError().empty()) << what;
        EXPECT_TRUE(m.SameContent(before)) << what;
        EXPECT_EQ(m.GetPath(), beforePath) << what;
    }
    EXPECT_FALSE(m.LoadFile(dir.Path() + "/missing.chm"));
    EXPECT_TRUE(m.SameContent(before));
    EXPECT_TRUE(prompt.texts.empty()); // loading tells the caller, not the user
    pv::SetPrompt(old);
}

TEST(ChartMacro, SaveFailureTellsTheUserAndKeepsThePath) {
    pvtest::TempDir dir;
    pv::test::OkAnswers prompt;
    pv::Prompt* old = pv::SetPrompt(&prompt);
    CChartMacro m;
    m.m_path = "/kept.chm";
    m.m_modified = true;
    // SaveFile does not create missing folders, unlike EnsureDefaultMacroFile, so this path cannot
    // be opened.
    EXPECT_FALSE(m.SaveFile(dir.Path() + "/no/such/folder/x.chm"));
    // Put back before the assertions, since an ASSERT that fails returns at once and would leave
    // the global prompt pointing at a dead local.
    pv::SetPrompt(old);
    ASSERT_EQ(prompt.texts.size(), 1u);
    EXPECT_EQ(prompt.texts[0], "Unable to create the macro file");
    EXPECT_EQ(prompt.types[0], pv::MB_OK | pv::MB_ICONERROR);
    EXPECT_EQ(m.GetPath(), "/kept.chm");
    EXPECT_TRUE(m.m_modified);
}

TEST(ChartMacro, CopyFromCopiesContentOnly) {
    const CChartMacro src = Edited();
    CChartMacro dst;
    dst.m_path = "/p.chm";
    dst.m_title = "t";
    dst.m_attachmentId = 4;
    // The index belongs to the view object but not to the copied content, so replacing whole views
    // in CopyFrom would lose it.
    dst.m_views[0][7].m_pnfChartIndex = 3;
    dst.CopyFrom(src);
    EXPECT_TRUE(dst.SameContent(src));
    EXPECT_EQ(dst.GetPath(), "/p.chm");
    EXPECT_EQ(dst.GetStoredTitle(), "t");
    EXPECT_EQ(dst.m_attachmentId, 4);
    EXPECT_EQ(dst.m_views[0][7].m_pnfChartIndex, 3); // not copied

    // The pane copy drops stray Departure keys as a read does.
    CPlotSpec p;
    PLOT_ITEM it;
    it.style = kPlotDeparture;
    it.source2 = 7;
    // 500 would be a valid array key in another style; a Departure item must have 0 in both fields
    // after the copy.
    it.source3 = 500;
    p.m_items.push_back(it);
    CPlotSpec q;
    q.CopyFrom(p);
    EXPECT_EQ(q.m_items[0].source2, 0);
    EXPECT_EQ(q.m_items[0].source3, 0);
}

// Each index is one past the end, negative, or into an empty list: there are 8 daily views, 3
// weekly arrays, 7 frames and no monthly arrays. The pointer accessors answer null, and
// GetViewName leaves the caller's string as it was.
TEST(ChartMacro, AccessorsOutOfRange) {
    const CChartMacro m;
    EXPECT_EQ(m.GetView(0, -1), nullptr);
    EXPECT_EQ(m.GetView(0, 8), nullptr);
    EXPECT_EQ(m.GetView(7, 0), nullptr);
    EXPECT_EQ(m.GetArray(1, 3), nullptr);
    EXPECT_EQ(m.GetArray(2, 0), nullptr);
    std::string name = "unchanged";
    m.GetViewName(0, 8, name);
    EXPECT_EQ(name, "unchanged");
    m.GetViewName(0, 5, name);
    EXPECT_EQ(name, "Divergence");
}

// Key 42 is plotted in pane 0 and twice in pane 2. The expected 0x222222 shows both halves of the
// rule: the last pane wins, but within that pane the first matching item does.
TEST(ChartMacro, SourceColourComesFromTheLastPaneThatPlotsTheKey) {
    CChartMacro m;
    CMacroSpec& v = m.m_views[0][3];
    v.m_panes.resize(3);
    v.m_panes[0].m_items = {PLOT_ITEM{}, PLOT_ITEM{}};
    v.m_panes[0].m_items[1].source1 = 42;
    v.m_panes[0].m_items[1].color = 0x111111;
    v.m_panes[2].m_items = {PLOT_ITEM{}, PLOT_ITEM{}};
    v.m_panes[2].m_items[0].source1 = 42;
    v.m_panes[2].m_items[0].color = 0x222222;
    v.m_panes[2].m_items[1].source1 = 42;
    v.m_panes[2].m_items[1].color = 0x333333;
    uint32_t colour = 7;
    EXPECT_TRUE(m.GetSourceColor(0, 3, 42, colour));
    EXPECT_EQ(colour, 0x222222u);
    // Set again so that the check after both failures, an unplotted key and a view index out of
    // range, shows that the output was left alone.
    colour = 7;
    EXPECT_FALSE(m.GetSourceColor(0, 3, 43, colour));
    EXPECT_FALSE(m.GetSourceColor(0, 9, 42, colour));
    EXPECT_EQ(colour, 7u);
}

// The arguments are time frame, view and key. A view depends on a key if one of its items uses it
// directly, or names an array whose inputs lead to it through any number of further arrays.
TEST(ChartMacro, ViewDependsOnFollowsArrayInputs) {
    CChartMacro m;
    // The default's relative-strength views take Close only.
    EXPECT_FALSE(m.ViewDependsOn(0, 3, 11));
    EXPECT_FALSE(m.ViewDependsOn(0, 4, 11));
    EXPECT_TRUE(m.ViewDependsOn(0, 0, 4));   // volume bars
    EXPECT_TRUE(m.ViewDependsOn(0, 4, 511)); // directly
    EXPECT_FALSE(m.ViewDependsOn(0, 99, 0));

    // A cycle of arrays naming each other ends and does not use the key.
    std::vector<CArraySpec>& a = m.m_arrays[1];
    a.resize(3);
    // The chain runs 500, 501, 502 and back to 500, each step through a different input field so
    // that all three are followed. A search that did not notice arrays it had already visited
    // would never end here.
    a[0].m_input1 = 501;
    a[1].m_input2 = 502;
    a[2].m_input3 = 500;
    CMacroSpec& v = m.m_views[1][0];
    v.m_panes[0].m_items[0].source1 = 2;
    // The way into the chain is a second source, so the search has to look beyond source1.
    v.m_panes[0].m_items[0].source2 = 500;
    EXPECT_FALSE(m.ViewDependsOn(1, 0, 11));
    // Through the third input of a chained array.
    a[2].m_input3 = 11;
    // Found by way of the item's 500, then 501, then 502, whose third input is now 11.
    EXPECT_TRUE(m.ViewDependsOn(1, 0, 11));
    // Keys naming no array are ignored.
    a[2].m_input3 = 900;
    EXPECT_FALSE(m.ViewDependsOn(1, 0, 11));
}
