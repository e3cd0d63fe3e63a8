// The local list document and its ".lst" file.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroData.h"
#include "lists/LocalList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

using Strings = std::vector<std::string>;

namespace {

// The folder is named after the running test, so two tests can use the same file name without
// meeting. The environment variable wins over the compiled-in path. current_test_info() is null
// outside a running test, so call this from a test body or SetUp.
std::string Scratch(const std::string& name) {
    const char* bin = std::getenv("PV_BINARY_DIR");
    const auto dir = std::filesystem::path(bin ? bin : PV_BINARY_DIR) / "test-scratch" / "lists" /
                     ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

// Binary mode keeps CR and LF exactly as given. The temporary stream is destroyed at the end of
// its statement, so the bytes are written out before the path is handed to a reader.
std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Scratch(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Binary as well, so that comparisons see the CR of each line end. A file that cannot be opened
// also gives "", which is why the tests assert SaveFile before they compare with an empty file.
std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A local database that knows IBM (0), MSFT (1) and QQQQ (2).
class FakeData : public CKestroData {
public:
    // Publishes itself through the global pointer, where the lists find their data. The symbols
    // are already in alphabetical order, so the sorted index is simply 0, 1, 2; a symbol added
    // here needs its sorted place and the count changed too.
    FakeData() {
        m_symbols = {"IBM", "MSFT", "QQQQ"};
        m_sortedIndex = {0, 1, 2};
        m_symbolCount = 3;
        g_pLocalData = this;
    }
};

class LocalList : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string dir = Scratch("profile");
        std::filesystem::create_directories(dir);
        theApp.m_profile.Choose(dir, dir + "/registry");
        // Rule numbers start at 1 and the array at 0. Rule 1 starts off and the other four on;
        // ListRulesAppendRemoveAndSort switches rule 1 on when it wants a sorted list.
        for (int i = 1; i <= 5; ++i) g_config.m_listRules[i - 1] = i == 1 ? 0 : 1;
    }
    FakeData data;
};

TEST_F(LocalList, ReaderEdgeCases) {
    // The length of the first line decides what it is: "QQQQ" with 4 characters is a symbol,
    // "NASDAQ" with 6 is a title. Trailing blanks count, so "IBM" plus three blanks is a title and
    // keeps them. A symbol ends at a comma or tab, and one all in lower case is raised while
    // "Brk.b" stays as written.
    struct Case {
        const char* name;
        std::string bytes;
        std::string title;
        Strings symbols;
    } cases[] = {
        {"title.lst", "NASDAQ\r\nIBM\r\n", "NASDAQ", {"IBM"}},
        {"short.lst", "QQQQ\r\nIBM\r\n", "(untitled)", {"QQQQ", "IBM"}},
        {"onlytitle.lst", "Tech stocks", "Tech stocks", {}},
        {"blanks.lst", "IBM   \nx\n", "IBM   ", {"X"}},
        {"mixed.lst",
         "list one\n  msft  \r\nIBM, Business Machines\r\nBrk.b\t12.50\r\n\r\n   \n",
         "list one",
         {"MSFT", "IBM", "Brk.b"}},
        {"comma.lst", "TITLE!\n,IBM\nIBM\n", "TITLE!", {"IBM"}}, // ",IBM" fails the symbol rule
        {"digits.lst", "123\n", "(untitled)", {"123"}},
    };
    for (const Case& c : cases) {
        CLocalList list;
        ASSERT_TRUE(list.LoadFile(Write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(list.GetStoredTitle(), c.title) << c.name;
        EXPECT_EQ(list.m_symbols, c.symbols) << c.name;
        // Symbols and data indexes are parallel arrays; whatever adds or removes an entry has to
        // change both.
        EXPECT_EQ(list.m_symbols.size(), list.m_dataIndexes.size());
        EXPECT_FALSE(list.m_modified);
    }
    CLocalList list;
    list.LoadFile(Write("idx.lst", "TITLE!\nmsft\nNOPE\n"));
    // MSFT is entry 1 of FakeData. An unknown symbol and a position past the end both give -1, so
    // the caller cannot tell them apart by the result.
    EXPECT_EQ(list.GetDataIndex(0), 1);
    EXPECT_EQ(list.GetDataIndex(1), -1);
    EXPECT_EQ(list.GetDataIndex(2), -1);
    // GetTitle comes from the file name without its extension, while GetStoredTitle is the title
    // line inside the file.
    EXPECT_EQ(list.GetTitle(), "idx");
    // A failed load does not keep the old content: the two symbols of idx.lst are gone and the
    // title is back to its default.
    EXPECT_FALSE(list.LoadFile(Scratch("missing.lst")));
    EXPECT_TRUE(list.m_symbols.empty());
    EXPECT_EQ(list.GetStoredTitle(), "(untitled)");
}

// Lines that fail the symbol rule are left out and counted, the rest of the
// file loads; bytes that are not text are refused. One message names the
// file.
TEST_F(LocalList, HostileLinesAreLeftOutAndBinaryFilesRefused) {
    // With 86 characters this is far over the limit of 15. The other three bad lines hold a tilde,
    // a quote and a semicolon, which makes 4; the title, the blank line and "msft, Microsoft", cut
    // at its comma, are not counted.
    const std::string longLine(86, 'K');
    const std::string path = Write("hostile.lst", "Hostile picks\r\nIBM\r\nZEL~OLBE~KALF\r\n" + longLine +
                                                      "\r\nKA'L\r\nA;B\r\nmsft, Microsoft\r\n\r\n");
    // Loading and appending to an empty list must apply the same checks and give the same message.
    for (const bool append : {false, true}) {
        CLocalList list;
        ASSERT_TRUE(append ? list.AppendFile(path) : list.LoadFile(path));
        EXPECT_EQ(list.m_symbols, (Strings{"IBM", "MSFT"}));
        EXPECT_EQ(list.FileCheck().leftOut, 4);
        EXPECT_FALSE(list.FileCheck().binary);
        EXPECT_EQ(list.FileMessage(),
                  "4 lines of \"" + path +
                      "\" hold no valid symbol (1 to 15 letters, digits or .:-/^$_#&=) and were "
                      "left out.");
    }
    // Random bytes: nothing of them becomes a list.
    std::string noise(3 << 20, '\0');
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. The unsigned
    // product wraps at 32 bits, and the shift by 24 takes the top byte.
    std::uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    const std::string random = Write("random.lst", noise);
    for (const bool append : {false, true}) {
        CLocalList list;
        EXPECT_FALSE(append ? list.AppendFile(random) : list.LoadFile(random));
        EXPECT_TRUE(list.m_symbols.empty());
        EXPECT_TRUE(list.FileCheck().binary);
        EXPECT_EQ(list.FileMessage(),
                  "\"" + random + "\" is not a text file of symbols; nothing was loaded from it.");
    }
    // A clean file has nothing to tell.
    CLocalList clean;
    // Colon, slash and equals sign belong to valid symbols. "IBM" is too short for a title, so the
    // four lines make four symbols.
    ASSERT_TRUE(clean.LoadFile(Write("clean.lst", "IBM\r\nI:SPX\r\nBRK/A\r\nEURUSD=X\r\n")));
    EXPECT_EQ(clean.GetCount(), 4);
    EXPECT_TRUE(clean.FileMessage().empty());
}

TEST_F(LocalList, WriterBytesAndRoundTrips) {
    CLocalList list;
    list.m_title = "(untitled)";
    list.AddSymbol("ibm");
    // The empty symbol must leave no blank line in the file, as the bytes compared below show.
    list.AddSymbol("");
    list.AddSymbol("Brk.b");
    const std::string path = Scratch("out.lst");
    ASSERT_TRUE(list.SaveFile(path));
    EXPECT_EQ(Read(path), "(untitled)\r\nIBM\r\nBrk.b\r\n");
    CLocalList back;
    ASSERT_TRUE(back.LoadFile(path));
    EXPECT_EQ(back.GetStoredTitle(), "(untitled)");
    EXPECT_EQ(back.m_symbols, (Strings{"IBM", "Brk.b"}));

    // A four-character title reads back as the first symbol.
    list.m_title = "Tech";
    ASSERT_TRUE(list.SaveFile(path));
    // The same object is loaded again: LoadFile replaces the earlier symbols instead of adding to
    // them.
    back.LoadFile(path);
    EXPECT_EQ(back.m_symbols, (Strings{"Tech", "IBM", "Brk.b"}));

    // Empty list, empty title: an empty file; with a title only that line.
    CLocalList empty;
    empty.m_title.clear();
    ASSERT_TRUE(empty.SaveFile(path));
    EXPECT_EQ(Read(path), "");
    empty.m_title = "Title";
    ASSERT_TRUE(empty.SaveFile(path));
    EXPECT_EQ(Read(path), "Title\r\n");

    // A long first symbol without a title: the writer adds a title line so
    // that the symbol is not read back as the title.
    CLocalList longFirst;
    longFirst.m_title.clear();
    // Seven characters, enough for the reader to take a first line as the title; "IBM" in first
    // place would not need the extra line.
    longFirst.AddSymbol("BRK.A.X");
    longFirst.AddSymbol("IBM");
    ASSERT_TRUE(longFirst.SaveFile(path));
    EXPECT_EQ(Read(path), "(untitled)\r\nBRK.A.X\r\nIBM\r\n");
    back.LoadFile(path);
    EXPECT_EQ(back.m_symbols, longFirst.m_symbols);
    // SaveFile creates no folders. Scratch makes the test's own folder but not the ones inside the
    // name, so the save has to fail.
    EXPECT_FALSE(list.SaveFile(Scratch("no/such/folder/x.lst")));

    // A CR, VT or FF inside a line ends the symbol, so that what is read
    // saves and reads back the same.
    const std::string in = Scratch("controls.lst");
    {
        // "AB" is short, so there is no title line. After the CR, " z" is dropped, and after the
        // FF, ",x" is dropped, which leaves four symbols from four lines.
        std::ofstream(in, std::ios::binary) << "AB\nIBM\r z\nZEL\v\nKALF\f,x\r\n";
    }
    ASSERT_TRUE(back.LoadFile(in));
    EXPECT_EQ(back.m_symbols, (Strings{"AB", "IBM", "ZEL", "KALF"}));
    ASSERT_TRUE(back.SaveFile(path));
    CLocalList again;
    ASSERT_TRUE(again.LoadFile(path));
    EXPECT_EQ(again.m_symbols, back.m_symbols);
}

TEST_F(LocalList, ListRulesAppendRemoveAndSort) {
    const std::string path = Write("rules.lst", "IBM\nNOPE\nIBM\nmsft\n");
    CLocalList rules;
    // With the flag set, NOPE goes because the local data does not know it and the second IBM goes
    // as a repeat: 4 lines become 2. The list "temp" below reads the same file without the flag
    // and keeps 4.
    rules.m_useListRules = true;
    ASSERT_TRUE(rules.LoadFile(path));
    EXPECT_EQ(rules.m_symbols, (Strings{"IBM", "MSFT"}));
    g_config.m_listRules[0] = 1;
    CLocalList sorted;
    sorted.m_useListRules = true;
    sorted.LoadFile(Write("rules2.lst", "MSFT\nIBM\n"));
    EXPECT_EQ(sorted.m_symbols, (Strings{"IBM", "MSFT"}));
    CLocalList temp;
    temp.LoadFile(path);
    EXPECT_EQ(temp.GetCount(), 4);

    CLocalList c;
    c.AddSymbol("C");
    c.m_title = "Mine";
    // Appending sorts the joined list although m_useListRules is not set here, and it drops the
    // title "Mine".
    ASSERT_TRUE(c.AppendFile(Write("append.lst", "b\nA\n")));
    EXPECT_EQ(c.m_symbols, (Strings{"A", "B", "C"}));
    EXPECT_EQ(c.GetStoredTitle(), "(untitled)");
    EXPECT_FALSE(c.AppendFile(Scratch("missing.lst")));

    CLocalList r;
    r.LoadFile(Write("remove.lst", "TITLE!\nIBM\nIbm\nMSFT\n"));
    // Matching ignores case, so both IBM and Ibm go. The file the list was loaded from is
    // rewritten at once, without a call of SaveFile.
    r.RemoveSymbol("ibm");
    EXPECT_EQ(r.m_symbols, (Strings{"MSFT"}));
    EXPECT_EQ(Read(r.GetPath()), "TITLE!\r\nMSFT\r\n");

    CLocalList p;
    for (const char* s : {"A", "B", "C", "D"}) p.AddSymbol(s);
    // Position 2 survives the first removal, which leaves 3 entries. The second leaves 2, so 2 is
    // no longer a valid position and becomes 0.
    p.m_position = 2;
    p.RemoveAt(0);
    EXPECT_EQ(p.m_position, 2);
    p.RemoveAt(0);
    p.RemoveAt(0);
    EXPECT_EQ(p.m_position, 0);
    EXPECT_EQ(p.m_symbols, Strings{"D"});

    // Flagged entries go in one pass, the rest keep their order and their
    // data indexes; entries past the flags stay.
    CLocalList f;
    for (const char* s : {"A", "B", "C", "D", "E"}) f.AddSymbol(s);
    // FakeData knows none of these letters, so distinct indexes are set by hand to show that each
    // moves with its symbol.
    f.m_dataIndexes = {10, 11, 12, 13, 14};
    f.RemoveFlagged({1, 0, 1, 0});
    EXPECT_EQ(f.m_symbols, (Strings{"B", "D", "E"}));
    EXPECT_EQ(f.m_dataIndexes, (std::vector<int16_t>{11, 13, 14}));

    CLocalList a, b;
    for (const char* s : {"IBM", "MSFT", "QQQQ"}) a.AddSymbol(s);
    b.AddSymbol("MSFT");
    a.m_position = 2;
    a.RemoveSymbolsOf(b);
    EXPECT_EQ(a.m_symbols, (Strings{"IBM", "QQQQ"}));
    EXPECT_EQ(a.m_position, 0);
    // The position is not shifted by the removals: kept while below the new
    // count, 0 otherwise.
    struct PositionCase {
        int before;
        Strings drop;
        int after;
    } positions[] = {{3, {"C", "D"}, 0}, {1, {"A"}, 1}, {3, {"A"}, 0}, {2, {"D"}, 2}, {2, {}, 2}};
    // Dropping A from position 1 keeps the 1, which then stands for C instead of B. Dropping C and
    // D from position 3 leaves 2 entries, so the position becomes 0.
    for (const PositionCase& c : positions) {
        CLocalList l, other;
        for (const char* s : {"A", "B", "C", "D"}) l.AddSymbol(s);
        for (const std::string& s : c.drop) other.AddSymbol(s);
        l.m_position = c.before;
        l.RemoveSymbolsOf(other);
        EXPECT_EQ(l.m_position, c.after) << c.before << " less " << c.drop.size();
    }
    CLocalList copy;
    // Assignment carries the data indexes along: 0 for IBM and 2 for QQQQ. Find is exact about
    // case, unlike RemoveSymbol.
    copy = a;
    EXPECT_EQ(copy.m_dataIndexes, (std::vector<int16_t>{0, 2}));
    EXPECT_EQ(copy.Find("QQQQ"), 1);
    EXPECT_EQ(copy.Find("qqqq"), -1);
}

TEST_F(LocalList, ClipboardSymbolText) {
    // Quotes, commas, semicolons and line ends separate symbols, but a blank does not: "IBM MSFT"
    // stays one entry. Case is left as it was pasted. Pieces made of blanks alone are dropped, so
    // the second text gives nothing.
    EXPECT_EQ(CLocalList::SplitSymbolText("'IBM',\"MSFT\";aapl\r\nIBM MSFT"),
              (Strings{"IBM", "MSFT", "aapl", "IBM MSFT"}));
    EXPECT_TRUE(CLocalList::SplitSymbolText(" ,,; \t").empty());
}

} // namespace
