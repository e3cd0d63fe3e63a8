// The ".qmn" monitor file: golden bytes made from the file's tables, round
// trips, old versions, damaged and cut files, and the load and save
// commands with their notifications.
#include "libs/pricewall/MonitorFile.h"
#include "platform/base/FileIO.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using pricewall_test::MonitorFixture;

// Little-endian bytes written by hand.
struct Bytes {
    std::string b;
    // The writers return the object itself, so a record can be written as one chain in file order.
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& U16(uint16_t v) { return Raw(&v, 2); }
    Bytes& F(float v) { return Raw(&v, 4); }
    // The length goes into a single byte before the text, with no terminator after it. That form
    // fits the short texts used here.
    Bytes& Str(const std::string& s) {
        b += static_cast<char>(s.size());
        b += s;
        return *this;
    }
    // The tag 0xFFFF announces a class seen for the first time, followed by its schema number, the
    // length of its name and the name. Classes and objects share one count starting at 1, each
    // taking the next number. A later object of a known class is written as 0x8000 plus the number
    // of the class, so adding an object earlier in the file shifts the tags after it.
    Bytes& Class(const std::string& name) {
        U16(0xFFFF).U16(1).U16(static_cast<uint16_t>(name.size()));
        b += name;
        return *this;
    }
    // Copies the value as it lies in memory, so the little-endian order comes from the machine
    // that runs the test.
    Bytes& Raw(const void* p, std::size_t n) {
        b.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// The callback writes the cell count and the cells between the two fixed parts of a list. It gets
// the same Bytes, which keeps everything in file order.
void ListBody(Bytes& o, bool fixed, int mode, const std::function<void(Bytes&)>& cells) {
    o.I32(0).I32(0).Str("");
    cells(o);
    o.I32(fixed).I32(mode).I32(10).I32(60).I32(0).I32(1).I32(0);
}

// The entry is the place among the entered symbols and the slot is the place in the list, gaps
// included. After a deleted slot 1 the next symbol has entry 1 but slot 2; a label has entry -1.
void CellBody(Bytes& o, int kind, const std::string& text, int col, int entry, int slot) {
    o.I32(kind).Str(text).I32(-1).I32(-1).I32(col).I32(entry).I32(slot).I32(-1).I32(0);
    for (int i = 0; i < 5; ++i) o.F(0);
}

// Fields 4 to 47 of a monitor with the constructor's values.
void Settings(Bytes& o, bool separate, int rows, int cols) {
    // The separate-lists flag is in the file twice, and the tests that turn it on set both
    // m_cellMatrix.m_bSeparate and m_bSeparateLists.
    o.I32(separate).I32(separate).I32(1);
    // A field list is its count and then the field numbers. Two lists follow each other, both
    // holding Symbol, Last, Chg and CVol here.
    o.U16(4).U16(0).U16(4).U16(5).U16(8);
    o.U16(4).U16(0).U16(4).U16(5).U16(8);
    o.I32(rows).I32(cols).I32(2).I32(0).I32(2).I32(1).I32(1).I32(1).I32(0).I32(0);
    // The font block: five 32-bit numbers with the height first, eight single bytes, and the face
    // name padded to 32 bytes (5 + 27). The name thus starts 28 bytes into the block, an offset
    // that the test of the bounds below relies on.
    o.I32(-13).I32(0).I32(0).I32(0).I32(400);
    o.b.append(8, '\0');
    o.b += "Arial";
    o.b.append(27, '\0');
    o.U32(0).U32(0xFFFFFF).U32(0).U32(0x00FF00).U32(0).U32(0x0000FF).U32(0).U32(0xFFFF00);
    o.I32(0).I32(0).I32(1).I32(0).I32(4).I32(1).I32(1).I32(1).I32(1).I32(0).I32(0).I32(0);
    // One number for each entry of m_autoAlarms, indexes 0 to 49.
    for (int i = 0; i < 50; ++i) o.I32(0);
    o.F(2.0f).I32(0).I32(0).I32(0).I32(5).I32(5).I32(1);
}

// The two colours close the file. The first is m_crNoVolBack; they are read from version 1006 on.
void Colours(Bytes& o) { o.U32(0).U32(0xFFFF00); }

TEST(MonitorFileGolden, EmptyAutoMonitor) {
    CPricewallCore m;
    Bytes o;
    o.I32(1006).Str("").U16(1).Class("CQuoteCellList");
    ListBody(o, false, 8, [](Bytes& b) { b.U16(0); });
    Settings(o, false, 0, 0);
    // No alarm records, then one column with an empty heading.
    o.U16(0).I32(1).Str("");
    Colours(o);
    EXPECT_EQ(m.Serialize(), o.b);
}

TEST(MonitorFileGolden, AutoListWithCellsAndADeletedSlot) {
    CPricewallCore m;
    m.m_strTitle = "Tech";
    m.AddSymbol("IBM", -1);
    CQuoteCell* gone = m.AddSymbol("INTC", -1);
    m.AddSymbol("msft", -1);
    // Deleting from the middle leaves the slot in place, so the list is written with three slots
    // for two symbols.
    m.DeleteCell(gone);
    Bytes o;
    o.I32(1006).Str("Tech").U16(1).Class("CQuoteCellList");
    ListBody(o, false, 8, [](Bytes& b) {
        b.U16(3).Class("CQuoteCell");
        CellBody(b, 0, "IBM", 0, 0, 0);
        // An empty slot is a null object: the tag 0 and nothing else. It takes no number in the
        // count of classes and objects.
        b.U16(0);
        // The list class is 1, the list 2, the cell class 3 and the IBM cell 4; this cell names
        // its class by 3.
        b.U16(0x8003);
        CellBody(b, 0, "MSFT", 0, 1, 2);
    });
    Settings(o, false, 0, 0);
    // The alarm records of the two symbols, in key order.
    o.U16(2).Str("IBM").Class("CAlarmInfo").Str("IBM").F(0).F(0);
    // The MSFT cell was object 5, so the alarm class became 6 and its second record refers to
    // that.
    o.Str("MSFT").U16(0x8006).Str("MSFT").F(0).F(0);
    o.I32(1).Str("");
    Colours(o);
    EXPECT_EQ(m.Serialize(), o.b);
}

TEST(MonitorFileGolden, FixedGridWithEmptySlots) {
    CPricewallCore m;
    m.m_cellMatrix.SetLayout(1, 0);
    m.m_nRows = 60;
    m.AddSymbol("*Energy", 0);
    m.AddSymbol("XOM", 2);
    Bytes o;
    o.I32(1006).Str("").U16(1).Class("CQuoteCellList");
    ListBody(o, true, 8, [](Bytes& b) {
        b.U16(3).Class("CQuoteCell");
        // The label is stored without its asterisk, since the kind 1 already says what it is. It
        // has no alarm record either, so the map below holds XOM alone.
        CellBody(b, 1, "Energy", 0, -1, 0);
        b.U16(0);
        b.U16(0x8003);
        CellBody(b, 0, "XOM", 0, 0, 2);
    });
    Settings(o, false, 60, 0);
    o.U16(1).Str("XOM").Class("CAlarmInfo").Str("XOM").F(0).F(0);
    o.I32(1).Str("");
    Colours(o);
    EXPECT_EQ(m.Serialize(), o.b);

    // It reads back with the same slots empty.
    MonitorData d;
    MonitorFileInfo info;
    ASSERT_TRUE(ReadMonitorFile(o.b, d, info));
    const CQuoteCellList* l = d.m_cellMatrix.List(0);
    ASSERT_EQ(l->m_slots.size(), 3u);
    EXPECT_TRUE(l->m_bFixed);
    EXPECT_EQ(l->m_slots[0]->m_nKind, 1);
    EXPECT_EQ(l->m_slots[1], nullptr);
    EXPECT_EQ(l->m_slots[2]->m_strSymbol, "XOM");
    // The file has one row of slots; labels and entered symbols are sorted into their own lists on
    // reading.
    EXPECT_EQ(l->m_labels.size(), 1u);
    EXPECT_EQ(l->m_entered.size(), 1u);
}

TEST(MonitorFileGolden, SeparateListsWithAlarmsAndHeadings) {
    CPricewallCore m;
    m.m_cellMatrix.m_bSeparate = m.m_bSeparateLists = true;
    // AddSymbol puts the symbol into the list of the current column when the lists are separate.
    // Column 1 is skipped on purpose, so it never gets a list.
    m.m_nCurCol = 0;
    m.AddSymbol("IBM l=150 s=90.5", -1);
    m.m_nCurCol = 2;
    m.AddSymbol("AA", -1);
    m.m_cellMatrix.SetHeading(2, "Metals");
    Bytes o;
    o.I32(1006).Str("").U16(3).Class("CQuoteCellList");
    ListBody(o, false, 8, [](Bytes& b) {
        b.U16(1).Class("CQuoteCell");
        CellBody(b, 0, "IBM", 0, 0, 0);
    });
    // The column without a list is a null object, which keeps the third list at index 2.
    o.U16(0);
    o.U16(0x8001);
    ListBody(o, false, 8, [](Bytes& b) {
        b.U16(1).U16(0x8003);
        CellBody(b, 0, "AA", 2, 0, 0);
    });
    Settings(o, true, 0, 0);
    o.U16(2).Str("AA").Class("CAlarmInfo").Str("AA").F(0).F(0);
    // Records go out in key order, AA before IBM, although IBM was entered first. The limit comes
    // before the stop. The tag is 7 because the second list and its cell took 5 and 6.
    o.Str("IBM").U16(0x8007).Str("IBM").F(150).F(90.5f);
    // The count is that of the columns, but a column without a list has no text: 3 is followed by
    // two headings, for columns 0 and 2.
    o.I32(3).Str("").Str("Metals");
    Colours(o);
    EXPECT_EQ(m.Serialize(), o.b);

    MonitorData d;
    MonitorFileInfo info;
    ASSERT_TRUE(ReadMonitorFile(o.b, d, info));
    EXPECT_EQ(d.m_cellMatrix.ListCount(), 3);
    EXPECT_EQ(d.m_cellMatrix.List(1), nullptr);
    EXPECT_EQ(d.m_cellMatrix.Heading(2, false), "Metals");
    ASSERT_EQ(d.m_alarmMap.size(), 2u);
    const CAlarmInfo* ibm = d.m_alarmMap.at("IBM");
    EXPECT_FLOAT_EQ(ibm->m_fLimit, 150);
    // The file holds just the two user values, so the sources are worked out again on reading. A
    // user value gives 50, one past the auto alarm indexes; no value gives -1.
    EXPECT_EQ(ibm->m_nLimitSource, 50);
    EXPECT_FLOAT_EQ(ibm->m_fStop, 90.5f);
    EXPECT_EQ(d.m_alarmMap.at("AA")->m_nStopSource, -1);
}

// A monitor with everything set differently from a new one.
void Fill(CPricewallCore& m) {
    m.m_strTitle = "Watch";
    m.m_cellMatrix.m_bSeparate = m.m_bSeparateLists = true;
    for (int col = 0; col < 3; ++col) {
        m.m_nCurCol = col;
        for (int i = 0; i < 4; ++i) m.AddSymbol("S" + std::to_string(col) + std::to_string(i) + " l=9 s=1", -1);
    }
    m.m_cellMatrix.SetSortMode(kSortPrice, 1);
    m.m_cellMatrix.SetHeading(1, "Second");
    // Format 0 is the user defined one, so the shown fields must be the same as the user's own
    // list set below.
    m.m_nQuoteFormat = 0;
    m.m_userFields = {0, 25, 24};
    m.m_fields = m.m_userFields;
    m.m_nGridType = 1;
    m.m_font.height = -20;
    m.m_font.faceName = "Courier New";
    m.m_crUpText = 0x123456;
    m.m_crNoVolBack = 0x654321;
    m.m_bFieldHeadings = true;
    m.m_autoAlarms[3] = 1;
    // The last index, so that a table written or read too short shows up.
    m.m_autoAlarms[49] = 7;
    m.m_fAvgVolMultiple = 3.5f;
    m.m_nGainerPct = 8;
    m.m_bScrollRows = true;
}

TEST(MonitorFileRoundTrip, ReadAndWriteGiveTheSameBytes) {
    CPricewallCore m;
    Fill(m);
    const std::string bytes = m.Serialize();
    MonitorData d;
    MonitorFileInfo info;
    ASSERT_TRUE(ReadMonitorFile(bytes, d, info));
    EXPECT_EQ(info.version, 1006);
    EXPECT_FALSE(info.oldFormat);
    EXPECT_EQ(d.m_font.faceName, "Courier New");
    EXPECT_EQ(d.m_cellMatrix.List(1)->m_nSortMode, kSortPrice);
    // What the writer stores of sorting is set up again on reading.
    CPricewallCore again;
    again.SwapData(d);
    // Before sorting just the length is compared, as the sort indexes of the two sides may still
    // differ. The bytes must match once both have sorted.
    EXPECT_EQ(again.Serialize().size(), bytes.size());
    // Sort indexes are stored as they were: equal after a sort on both sides.
    m.m_cellMatrix.SortAll();
    again.m_cellMatrix.SortAll();
    EXPECT_EQ(again.Serialize(), m.Serialize());
}

// The golden file of an auto monitor as an older version wrote it.
std::string OldFile(int version, const std::string& title) {
    Bytes o;
    o.I32(version).Str(title).U16(1).Class("CQuoteCellList");
    ListBody(o, false, 8, [](Bytes& b) {
        b.U16(1).Class("CQuoteCell");
        CellBody(b, 0, "IBM", 0, 0, 0);
    });
    Settings(o, false, 0, 0);
    o.U16(0);
    // Newer versions only append: headings came with 1005 and the two colours with 1006. What lies
    // before them is the same for all the versions tried here.
    if (version >= 1005) o.I32(1).Str("Heads");
    if (version >= 1006) o.U32(0x111111).U32(0x222222);
    return o.b;
}

TEST(MonitorFileVersions, OldVersionsRead) {
    // In version 1002 a title of "monitor", a blank and more text, in upper or lower case, is
    // dropped; "monitor " with nothing after it stays, and from 1003 on no title is dropped. Files
    // before 1005 leave the monitor modified. A number above 1006 is read like 1006.
    const struct {
        int version;
        std::string title, expected;
        bool old;
    } cases[] = {{1002, "Monitor 12", "", true},   {1002, "MONITOR xyz", "", true}, {1002, "monitor ", "monitor ", true},
                 {1002, "Mine", "Mine", true},     {1003, "Monitor 12", "Monitor 12", true},
                 {1004, "T", "T", true},           {1005, "T", "T", false},     {1006, "T", "T", false},
                 {1010, "T", "T", false}};
    for (const auto& c : cases) {
        MonitorFixture f;
        const std::string path = f.Dir() + "/old.qmn";
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the load.
        std::ofstream(path, std::ios::binary) << OldFile(c.version, c.title);
        // Set to a value that is in no file, to tell a colour that was left alone from one that
        // was read.
        f.m->m_crNoVolBack = 0x777777;
        f.m->m_nTradeMode = 2;
        ASSERT_TRUE(f.m->LoadMonitor(path)) << c.version;
        EXPECT_EQ(f.m->m_strTitle, c.expected) << c.version;
        EXPECT_EQ(f.m->m_bModified, c.old) << c.version;
        EXPECT_EQ(f.m->m_crNoVolBack, c.version >= 1006 ? 0x111111u : 0x777777u) << c.version;
        EXPECT_EQ(f.m->m_cellMatrix.Heading(0, false), c.version >= 1005 ? "Heads" : "") << c.version;
        EXPECT_EQ(f.m->m_nTradeMode, 2);  // the file's mode stays out
        EXPECT_EQ(f.hub.subscribes["IBM"], 1);
        // The file has no alarm records at all; loading still gives the cell one.
        EXPECT_TRUE(f.m->GetCell(0)->m_pAlarm);
        if (c.version == 1004) {
            // Saving writes the current version, not the one that was read: 0x03EE is 1006. The
            // explicit length 4 is needed because the text contains zero bytes.
            EXPECT_EQ(f.m->Serialize().substr(0, 4), std::string("\xEE\x03\0\0", 4));
        }
    }
}

TEST(MonitorFileDamaged, EveryCutAndBadTagIsRefusedAndTheMonitorStays) {
    CPricewallCore src;
    Fill(src);
    const std::string good = src.Serialize();
    // Tries each length in the first 400 bytes, where the tags and counts lie close together, and
    // then one in 37 to keep the run short. The full length is left out, as that file is good.
    for (std::size_t n = 0; n < good.size(); n += (n < 400 ? 1 : 37)) {
        MonitorData d;
        MonitorFileInfo info;
        EXPECT_FALSE(ReadMonitorFile(std::string_view(good).substr(0, n), d, info)) << n;
    }
    // Replaces the first match. The names swapped in are as long as the old ones, so lengths and
    // offsets stay right and the name alone is at fault.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    std::string schema2 = good;
    // Skips the version (4), the title "Watch" with its length byte (6), the list count (2) and
    // the new-class tag (2), which leads to the low byte of the schema.
    schema2[4 + 6 + 2 + 2] = 2;  // the list class's schema
    for (const std::string& bad : {replaced("CQuoteCellList", "CQuoteCellLisT"), replaced("CAlarmInfo", "CAlarmInfX"),
                                   schema2}) {
        MonitorData d;
        MonitorFileInfo info;
        EXPECT_FALSE(ReadMonitorFile(bad, d, info));
    }
    // A huge count is bounded by the bytes left.
    Bytes huge;
    // A 16-bit count of 0xFFFF means that a 32-bit count follows. Here it claims over two billion
    // lists with no bytes behind it, and must fail without reserving room for them.
    huge.I32(1006).Str("").U16(0xFFFF).U32(0x7FFFFFFF);
    MonitorData d;
    MonitorFileInfo info;
    EXPECT_FALSE(ReadMonitorFile(huge.b, d, info));

    MonitorFixture f;
    const std::string dir = f.Dir();
    f.m->AddSymbol("KEEP", -1);
    // Half a file starts out well and fails later on, so this shows that nothing reaches the
    // monitor before the whole file has been read.
    std::ofstream(dir + "/cut.qmn", std::ios::binary) << good.substr(0, good.size() / 2);
    EXPECT_FALSE(f.m->LoadMonitor(dir + "/cut.qmn"));
    EXPECT_EQ(f.m->LastError(), "damaged monitor file");
    EXPECT_EQ(f.Shown(), std::vector<std::string>{"KEEP"});
    EXPECT_EQ(f.m->m_symbolMap.count("KEEP"), 1u);
    EXPECT_FALSE(f.m->LoadMonitor(dir + "/none.qmn"));
    EXPECT_FALSE(f.m->LoadMonitor(dir));  // a folder
    // The command reports it.
    f.dialogs.answers = {dir + "/cut.qmn"};
    f.m->OnMonitorLoad();
    EXPECT_EQ(f.dialogs.messages, std::vector<std::string>{"damaged monitor file"});
}

TEST(MonitorFileDamaged, BoundsOnRowsFontsAndRepeatedAlarmKeys) {
    Bytes o;
    o.I32(1006).Str("").U16(1).Class("CQuoteCellList");
    o.I32(0).I32(0).Str("").U16(0).I32(1).I32(8).I32(0).I32(0).I32(0).I32(1).I32(0);  // 0 rows, 0 columns
    Settings(o, false, 0, 0);
    o.U16(2).Str("IBM").Class("CAlarmInfo").Str("IBM").F(1).F(0);
    o.Str("IBM").U16(0x8003).Str("IBM").F(2).F(0);
    o.I32(1).Str("");
    Colours(o);
    std::string bytes = o.b;
    // Steps back from the face name to the start of the font block, which is the height.
    const auto font = bytes.find("Arial") - 28;
    const int32_t hugeHeight = 100000;
    std::memcpy(&bytes[font], &hugeHeight, 4);
    MonitorData d;
    MonitorFileInfo info;
    ASSERT_TRUE(ReadMonitorFile(bytes, d, info));
    // Zero rows and columns are raised to 1 and the height of 100000 is cut to 200; such values
    // are corrected and do not make the file fail.
    EXPECT_EQ(d.m_cellMatrix.List(0)->m_nFixedRows, 1);
    EXPECT_EQ(d.m_cellMatrix.List(0)->FixedCols(), 1);
    EXPECT_EQ(d.m_font.height, 200);
    ASSERT_EQ(d.m_alarmMap.size(), 1u);
    EXPECT_FLOAT_EQ(d.m_alarmMap.at("IBM")->m_fUserLimit, 2);  // the later one, the first freed
}

TEST(MonitorFileCommands, LoadAndSaveNotifyInOrder) {
    MonitorFixture f;
    const std::string dir = f.Dir();
    CPricewallCore src;
    Fill(src);
    std::ofstream(dir + "/a.qmn", std::ios::binary) << src.Serialize();
    std::ofstream(dir + "/b.lst", std::ios::binary) << "MSFT\r\nINTC\r\n";
    f.dialogs.answers = {dir + "/a.qmn"};
    f.m->OnMonitorLoad();
    EXPECT_EQ(f.notify.Codes(),
              (std::vector<unsigned>{PWN_LOADBEGIN, PWN_NEWLABEL, PWN_FILECHANGED, PWN_LOADEND}));
    EXPECT_EQ(f.m->m_strFolder, dir + "/");
    EXPECT_EQ(f.m->m_strTitle, "Watch");
    EXPECT_FALSE(f.m->m_bModified);
    f.notify.notes.clear();
    // A list file goes into the current column, here the second of the three separate lists that
    // the monitor just brought in.
    f.m->m_nCurCol = 1;
    f.dialogs.answers = {dir + "/b.lst"};
    f.m->OnMonitorLoad();
    // A list changes neither the title nor the monitor's own file, so those two notifications are
    // missing. Unlike a monitor load, it leaves the monitor modified.
    EXPECT_EQ(f.notify.Codes(), (std::vector<unsigned>{PWN_LOADBEGIN, PWN_LOADEND}));
    EXPECT_EQ(f.Shown(1), (std::vector<std::string>{"MSFT", "INTC"}));  // the column's price sort: equal keys
    EXPECT_EQ(f.m->m_cellMatrix.List(1)->m_strListFile, dir + "/b.lst");
    EXPECT_TRUE(f.m->m_bModified);
    // Cancel: nothing at all.
    f.notify.notes.clear();
    f.m->OnMonitorLoad();
    EXPECT_TRUE(f.notify.notes.empty());

    // Save As...: ".qmn" and no extension write; ".lst" writes nothing.
    f.dialogs.answers = {dir + "/out/x.lst"};
    f.m->OnMonitorSave();
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/x.lst"));
    EXPECT_EQ(f.notify.Codes(), std::vector<unsigned>{PWN_FILECHANGED});
    f.dialogs.answers = {dir + "/saved"};
    f.m->OnMonitorSave();
    // A name without an extension gets ".QMN" in capitals, and the monitor remembers the completed
    // name.
    EXPECT_TRUE(std::filesystem::exists(dir + "/saved.QMN"));
    EXPECT_EQ(f.m->m_strFileName, dir + "/saved.QMN");
    EXPECT_TRUE(f.m->m_bModified);  // saving leaves the flag to the host
}

TEST(MonitorFileCommands, SaveMonitorIsAtomicAndReportsFailure) {
    MonitorFixture f;
    const std::string dir = f.Dir();
    f.m->AddSymbol("IBM", -1);
    ASSERT_TRUE(f.m->SaveMonitor(dir + "/m.qmn"));
    std::string first;
    ASSERT_TRUE(pv::ReadFileBounded(dir + "/m.qmn", first, 1 << 20));
    EXPECT_EQ(first, f.m->Serialize());
    EXPECT_FALSE(f.m->SaveMonitor(dir + "/missing/m.qmn"));
    // A failed save keeps the old file name, so a later save without a name still goes to the last
    // good file.
    EXPECT_EQ(f.m->m_strFileName, dir + "/m.qmn");
    // A folder of that name stands where the file would have to go.
    std::filesystem::create_directories(dir + "/taken.qmn");
    EXPECT_FALSE(f.m->SaveMonitor(dir + "/taken.qmn"));
    // Without a name it uses its own file; without that it asks (Cancel: false).
    f.m->AddSymbol("MSFT", -1);
    EXPECT_TRUE(f.m->SaveMonitor(""));
    std::string second;
    ASSERT_TRUE(pv::ReadFileBounded(dir + "/m.qmn", second, 1 << 20));
    EXPECT_NE(second, first);
    CPricewallCore fresh;
    fresh.SetDialogs(&f.dialogs);
    fresh.m_strTitle = "Mine";
    EXPECT_FALSE(fresh.SaveMonitor(""));
    // One request in all: the saves above had a name or a file of their own and asked nothing.
    ASSERT_EQ(f.dialogs.requests.size(), 1u);
    EXPECT_EQ(f.dialogs.requests[0].title, "Save 'Mine' As");
}

TEST(MonitorFileLists, AListFilePathIsReadSafely) {
    MonitorFixture f;
    const std::string dir = f.Dir();
    std::ofstream(dir + "/tech.lst") << "AAPL\nORCL\n";
    CPricewallCore src;
    src.m_cellMatrix.List(0)->m_bFromFile = true;
    // The folders of the stored path do not exist here. The list is found by its last part,
    // tech.lst, in the monitor's folder.
    src.m_cellMatrix.List(0)->m_strListFile = "C:\\Lists\\..\\tech.lst";
    std::ofstream(dir + "/win.qmn", std::ios::binary) << src.Serialize();
    // Reading this device would never end. The monitor must still load, with the list left empty
    // in place of the symbols from the load before.
    src.m_cellMatrix.List(0)->m_strListFile = "/dev/zero";
    std::ofstream(dir + "/dev.qmn", std::ios::binary) << src.Serialize();
    f.m->m_strFolder = dir + "/";
    ASSERT_TRUE(f.m->LoadMonitor(dir + "/win.qmn"));
    EXPECT_EQ(f.Shown(), (std::vector<std::string>{"AAPL", "ORCL"}));
    EXPECT_EQ(f.m->m_cellMatrix.List(0)->m_strListFile, "C:\\Lists\\..\\tech.lst");  // the stored text stays
    ASSERT_TRUE(f.m->LoadMonitor(dir + "/dev.qmn"));
    EXPECT_TRUE(f.Shown().empty());
}

} // namespace
