// Symbol and name index files, the symbol search, the symbol list and the
// choice of price file and record.
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "lists/LocalList.h"
#include "tests/data/support/DataFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace data_test;

namespace {

// Six securities listed out of alphabetical order, so that a slot number and a place in the sort
// order differ: AAPL is slot 3 but sorts ahead of MSFT in slot 0. The tests rely on these
// positions. Slot 4 holds a single space, which reads back as an empty symbol, and perFile 2
// spreads the six over three price files.
std::string Json(int version) {
    return R"({"indexVersion": )" + std::to_string(version) + R"(, "layout": 2, "barCount": 8, "perFile": 2,
 "securities": [
  {"symbol": "MSFT", "name": "Soft Corp", "date": 20240105, "gen": {"days": 8}},
  {"symbol": "IBM", "name": "Business Machines", "date": 20240105, "gen": {"days": 8}},
  {"symbol": "ABCDE", "name": "", "gen": {"days": 3}},
  {"symbol": "AAPL", "name": "Fruit Inc", "gen": {"days": 8}},
  {"symbol": " ", "name": "", "gen": {"days": 1}},
  {"symbol": "ZZZZZ", "name": "Last One", "gen": {"days": 8}}
 ]})";
}

class LocalIndex : public ::testing::Test {
protected:
    // The record layout is a global that price reads depend on, so it has to agree with the layout
    // 2 and barCount 8 written by Json. TearDown resets it because it outlives the fixture.
    void SetUp() override { g_priceRecordLayout = {2, 8}; }
    void TearDown() override { g_priceRecordLayout = {}; }
};

TEST_F(LocalIndex, BothLayoutsReadSymbolsNamesAndSearch) {
    for (int version : {1, 2}) {
        SCOPED_TRACE(version);
        const std::string dir = WriteDataFolder("index" + std::to_string(version), Json(version));
        ASSERT_FALSE(dir.empty());
        if (version == 2) {
            // A 14-byte entry with text after its terminating zero.
            std::string sym = ReadFile(dir + "kestro.sym");
            // Offset 32 is slot 2: a 4-byte head, then two 14-byte entries. The literal is 5 + 1 +
            // 8 = 14 bytes, so the X's fill the entry and show that reading stops at the zero.
            // BRK.A sorts between AAPL and IBM just as ABCDE did, so the stored sort order still
            // holds.
            std::memcpy(&sym[4 + 2 * 14], "BRK.A\0XXXXXXXX", 14);
            WriteFile(dir + "kestro.sym", sym);
        }
        CKestroLocal local;
        local.m_indexVersion = version;
        local.SetDataPath(dir.c_str());
        ASSERT_EQ(local.LoadSymbolFile(), 1);
        ASSERT_EQ(local.LoadNameFile(), 1);
        EXPECT_EQ(local.m_symbolCount, 6);
        const char* third = version == 2 ? "BRK.A" : "ABCDE";
        EXPECT_EQ(local.m_symbols[1], "IBM");
        EXPECT_EQ(local.m_symbols[2], third);
        EXPECT_EQ(local.m_symbols[4], "");
        EXPECT_EQ(local.m_companyNames[1], "Business Machines");
        EXPECT_EQ(local.m_companyNames[2], "");
        EXPECT_EQ(local.m_nameIndex[5], 5);
        EXPECT_EQ(local.FindSymbol("ibm"), 1);
        EXPECT_EQ(local.FindSymbol(third), 2);
        EXPECT_EQ(local.FindSymbol("ZZZZZ"), 5);
        EXPECT_EQ(local.FindSymbol("AAPL"), 3);
        EXPECT_EQ(local.FindSymbol("MSFT"), 0);
        EXPECT_EQ(local.FindSymbol("NOPE"), -1);
        // The qualified call picks the base class's lookup in the loaded names; the plain call on
        // a CKestroLocal asks the server.
        EXPECT_EQ(local.CKestroData::GetCompanyName("aapl"), "Fruit Inc");
        EXPECT_EQ(local.CKestroData::GetCompanyName("NOPE"), "");

        // Listing skips blank slots and runs in symbol order.
        CLocalList list;
        EXPECT_EQ(local.GetSymbolList(&list), 1);
        ASSERT_EQ(list.m_symbols.size(), 5u);
        EXPECT_EQ(list.m_symbols[0], "AAPL");
        // A list row keeps the security's slot in the index, not its place in the list: AAPL is
        // row 0 but slot 3.
        EXPECT_EQ(list.m_dataIndexes[0], 3);
        EXPECT_EQ(list.m_symbols[4], "ZZZZZ");
    }
}

TEST_F(LocalIndex, FindSymbolOverEveryLengthAndTheEmptyIndex) {
    std::string secs;
    std::vector<std::string> symbols;
    for (int len = 1; len <= 14; ++len) {
        // The length also picks the letter, giving A, BB, CCC up to fourteen N's. The symbols are
        // thus already sorted and the expected slot is simply i. The longest one fills its 14-byte
        // entry and leaves no room for a terminating zero.
        std::string s(static_cast<std::size_t>(len), static_cast<char>('A' + len - 1));
        symbols.push_back(s);
        secs += std::string(secs.empty() ? "" : ",") + R"({"symbol": ")" + s + R"(", "gen": {"days": 1}})";
    }
    const std::string dir =
        WriteDataFolder("lengths", R"({"indexVersion": 2, "layout": 2, "barCount": 1, "securities": [)" + secs + "]}");
    CKestroLocal local;
    local.m_indexVersion = 2;
    local.SetDataPath(dir.c_str());
    ASSERT_EQ(local.LoadSymbolFile(), 1);
    for (std::size_t i = 0; i < symbols.size(); ++i) {
        EXPECT_EQ(local.FindSymbol(symbols[i].c_str()), static_cast<int>(i)) << symbols[i];
        std::string lower = symbols[i];
        for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
        EXPECT_EQ(local.FindSymbol(lower.c_str()), static_cast<int>(i)) << lower;
    }
    EXPECT_EQ(local.FindSymbol(""), -1);
    EXPECT_EQ(local.FindSymbol("AAAAAAAAAAAAAAA"), -1);  // 15 characters
    EXPECT_EQ(local.FindSymbol(nullptr), -1);

    // A lower-case stored ticker is never found.
    CKestroLocal lower;
    // The index is set by hand to get a lower-case entry. The search raises its argument to upper
    // case but compares the stored text as it is, so IBM never equals ibm.
    lower.m_symbols = {"ibm"};
    lower.m_sortedIndex = {0};
    lower.m_symbolCount = 1;
    EXPECT_EQ(lower.FindSymbol("ibm"), -1);

    // The empty index: a count of 0 never searches.
    CKestroLocal empty;
    EXPECT_EQ(empty.FindSymbol("IBM"), -1);
    // The explicit lengths are needed because a string built from the literal alone would end at
    // its first zero byte. The four bytes are a head with a count of 0 and no entries, which loads
    // successfully.
    WriteFile(dir + "kestro.sym", std::string("\0\0\0\0", 4));
    WriteFile(dir + "kestro.nme", std::string("\0\0", 2));
    empty.m_indexVersion = 2;
    empty.SetDataPath(dir.c_str());
    EXPECT_EQ(empty.LoadSymbolFile(), 1);
    EXPECT_EQ(empty.m_symbolCount, 0);
    EXPECT_EQ(empty.FindSymbol("A"), -1);
}

// The sort order comes after the symbols in the file, so losing the last byte fails the load when
// the symbols are already read. They stay in m_symbols, but the search goes through the sort order
// and finds nothing.
TEST_F(LocalIndex, AShortIndexPartLeavesNothingToFind) {
    const std::string dir = WriteDataFolder("shortindex", Json(1));
    std::string sym = ReadFile(dir + "kestro.sym");
    CKestroLocal local;
    local.m_symbolCount = 6;  // the count as a deployment sets it
    local.SetDataPath(dir.c_str());
    WriteFile(dir + "kestro.sym", sym.substr(0, sym.size() - 1));
    EXPECT_EQ(local.LoadSymbolFile(), 0);
    EXPECT_EQ(local.m_symbols[1], "IBM");
    EXPECT_EQ(local.FindSymbol("IBM"), -1);
}

// No file is opened here, so the folder need not exist. The choice is the last letter whose first
// index is not above k, and the record is k minus that first index: 999 stays in A as record 999,
// while 1000 starts B at record 0. Z has no upper limit, so 30000 gives record 30000 - 25000 =
// 5000.
TEST_F(LocalIndex, PriceFileAndRecordChoice) {
    CKestroLocal local;
    local.SetDataPath("/nowhere/");
    for (int i = 0; i < 26; ++i) local.m_firstIndex[i] = 1000 * i;
    struct Case {
        int k;
        char letter;
        int record;
    } cases[] = {{999, 'A', 999}, {1000, 'B', 0}, {30000, 'Z', 5000}, {0, 'A', 0}, {25999, 'Z', 999}};
    for (const Case& c : cases) {
        std::string path;
        int record = -1;
        ASSERT_TRUE(local.PriceRecordOf(c.k, &path, &record));
        EXPECT_EQ(path, std::string("/nowhere/datafile.-") + c.letter + "-") << c.k;
        EXPECT_EQ(record, c.record) << c.k;
    }
    // Two equal entries (an empty file): the later letter wins.
    local.m_firstIndex[2] = 1000;
    std::string path;
    int record = -1;
    ASSERT_TRUE(local.PriceRecordOf(1500, &path, &record));
    // The path ends in "-C-", so the letter is the last character but one.
    EXPECT_EQ(path.back() == '-' ? path[path.size() - 2] : '?', 'C');
    EXPECT_EQ(record, 500);
    EXPECT_FALSE(local.PriceRecordOf(-1, &path, &record));
}

TEST_F(LocalIndex, LoadsPriceRecordsThroughTheComputedTable) {
    const std::string dir = WriteDataFolder("prices", Json(1));
    CKestroLocal local;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    EXPECT_EQ(local.m_firstIndex[0], 0);
    EXPECT_EQ(local.m_firstIndex[1], 2);
    EXPECT_EQ(local.m_firstIndex[2], 4);
    // The last letter starts at 6, one past the final slot. With a lower start it would win the
    // choice for slots that belong to C, such as 5.
    EXPECT_EQ(local.m_firstIndex[25], 6);
    // One symbol from each price file: slot 0 is A record 0, slot 3 is B record 1 and slot 5 is C
    // record 1. The ticker stored in the record proves that the right one was read.
    for (const char* symbol : {"MSFT", "AAPL", "ZZZZZ"}) {
        CKestroBlock block;
        std::string path;
        int record = 0;
        ASSERT_TRUE(local.PriceRecordOf(local.FindSymbol(symbol), &path, &record));
        ASSERT_EQ(block.ReadPriceRecord(path.c_str(), record), 1) << symbol;
        EXPECT_EQ(block.m_ticker, symbol);
    }
}

TEST_F(LocalIndex, DamagedIndexFilesAreRefusedWithoutACrash) {
    for (int version : {1, 2}) {
        const std::string dir = WriteDataFolder("damaged" + std::to_string(version), Json(version));
        for (const char* name : {"kestro.sym", "kestro.nme"}) {
            ForEachDamagedCopy(dir + name, [&] {
                CKestroLocal local;
                local.m_indexVersion = version;
                local.SetDataPath(dir.c_str());
                // The results are ignored because some damage may still load. The later calls run
                // even after a failed load, since they must cope with whatever it left behind.
                local.LoadSymbolFile();
                local.LoadNameFile();
                local.FindSymbol("IBM");
                CLocalList list;
                local.GetSymbolList(&list);
                EXPECT_LE(list.m_symbols.size(), local.m_symbols.size());
            });
        }
    }
}

TEST_F(LocalIndex, AFileCutShortGivesNoCount) {
    // Without a count set, the count follows from the file: a file cut short,
    // inside an entry or at an entry's end, is refused, not read as fewer
    // securities.
    const std::string dir = WriteDataFolder("cutshort", Json(2));
    const std::string sym = ReadFile(dir + "kestro.sym");
    const std::size_t entry = 14 + 4;
    // The whole file is 4 + 6 * 18 = 112 bytes. Cutting 18 leaves 94, exactly the size of a file
    // with five entries, so the size alone cannot reveal this cut.
    for (const std::size_t cut : {std::size_t{1}, entry}) {
        SCOPED_TRACE(cut);
        WriteFile(dir + "kestro.sym", sym.substr(0, sym.size() - cut));
        CKestroLocal local;
        local.m_indexVersion = 2;
        EXPECT_EQ(local.OpenFolder(dir), 0);
        EXPECT_EQ(local.m_symbolCount, 0);
        EXPECT_EQ(local.FindSymbol("IBM"), -1);
    }
    // Whole again: all six; cut once read, the count stays and the read fails.
    WriteFile(dir + "kestro.sym", sym);
    CKestroLocal local;
    local.m_indexVersion = 2;
    ASSERT_EQ(local.OpenFolder(dir), 1);
    EXPECT_EQ(local.m_symbolCount, 6);
    WriteFile(dir + "kestro.sym", sym.substr(0, sym.size() - entry));
    EXPECT_EQ(local.LoadSymbolFile(), 0);
    EXPECT_EQ(local.m_symbolCount, 6);
    // A count above 0 does not mean the index can be searched: after the failed read it is still
    // 6, yet nothing is found.
    EXPECT_EQ(local.FindSymbol("IBM"), -1);
}

} // namespace
