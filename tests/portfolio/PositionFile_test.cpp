// The position file (.pmn), the imports and the server list calls.
#include "platform/base/Archive.h"
#include "support/FakeMonitor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace pv::portfolio;
using pvtest::FakeMonitor;

namespace {

// A folder of the test's own, removed at its end.
struct ScratchDir {
    // The process id keeps test programs running at the same time apart, and the counter keeps
    // several folders within one program apart.
    ScratchDir() {
        static int counter = 0;
        path = (std::filesystem::temp_directory_path() /
                ("pv-positions-" + std::to_string(::getpid()) + "-" + std::to_string(++counter)))
                   .string();
        // A folder left behind by an earlier process that had the same id would otherwise hand its
        // files to this test.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~ScratchDir() {
        // The overload with an error code reports failure without throwing. An exception leaving a
        // destructor would end the whole test program.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before the
// caller loads it. A failed write is not reported here.
void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A small sheet: IBM long 100 shares, MSFT short, cash 500.
void FillSample(FakeMonitor& f) {
    // Both quotes are set before the symbols are typed. Positions start at row 3, while row 2
    // holds the cash, with its amount in the shares column.
    f.Quote("IBM", 105, 100);
    f.Quote("MSFT", 300, 290);
    f.m.m_grid.SetNumberText(3, kColShares, "100");
    f.m.m_grid.SetNumberText(3, kColTotalCost, "10000");
    f.Type(3, kColSymbol, "IBM");
    f.m.m_grid.SetNumberText(4, kColShares, "20");
    f.Type(4, kColSymbol, "MSFT");
    f.Type(4, kColType, "Short");
    f.Type(2, kColShares, "500");
}

} // namespace

TEST(PositionFile, HeaderIsWrittenByteForByte) {
    FakeMonitor f;
    f.m.m_strTitle = "Core";
    f.m.m_wCostMode = 2;
    f.m.m_wColorBasis = 1;
    const std::string bytes = f.m.PositionFileBytes();
    // The header is little-endian: EB 03 is version 1003 (0x03EB), 02 00 the cost mode, and 04 the
    // length of the title that follows. The literal is split after \x04 because the C of "Core" is
    // a hex digit and would join the escape. The lengths 9 and 34 are given because the bytes
    // contain zeros, which would end a plain C string. 34 is eight colours of 4 bytes plus 2 for
    // the colour basis.
    const std::string expected = std::string("\xEB\x03\x02\x00\x04" "Core", 9) +
                                 std::string("\x00\x80\x00\x00" "\xFF\xFF\xFF\x00" "\x80\x00\x00\x00"
                                             "\xFF\xFF\xFF\x00" "\xFF\xFF\xFF\x00" "\x00\x00\x00\x00"
                                             "\x00\x00\x80\x00" "\xFF\xFF\xFF\x00" "\x01\x00",
                                             34);
    // The grid follows the header in the file, so the bytes are compared as a prefix and not as a
    // whole.
    ASSERT_GE(bytes.size(), expected.size());
    EXPECT_EQ(bytes.substr(0, expected.size()), expected);
}

TEST(PositionFile, RoundTripAndResubscription) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    FakeMonitor f;
    FillSample(f);
    f.m.m_strTitle = "Trading";
    f.m.m_strFilePath = dir + "/a.pmn";
    ASSERT_TRUE(f.m.SavePositions());
    FakeMonitor g;
    // IBM is quoted at 110 here but at 105 in the sheet that was saved, so the check on the last
    // price can tell a live quote from a stored one.
    g.Quote("IBM", 110, 100);
    g.Quote("MSFT", 300, 290);
    // The old title and the modified flag give the load something to replace: one title notice is
    // expected and the flag must be cleared.
    g.m.m_strTitle = "Old";
    g.m.m_bModified = true;
    ASSERT_TRUE(g.m.LoadPositions(dir + "/a.pmn"));
    EXPECT_EQ(g.m.m_strTitle, "Trading");
    EXPECT_EQ(g.notes, std::vector<unsigned>{PMN_TITLECHANGED});
    EXPECT_FALSE(g.m.m_bModified);
    EXPECT_EQ(g.m.m_strFilePath, dir + "/a.pmn");
    EXPECT_EQ(g.V(4, kColType), "Short");
    EXPECT_EQ(g.F(4, kColNetChg), f.F(4, kColNetChg));
    // The total in row 1 starts at row 2, so it takes in the cash as well as the positions.
    EXPECT_EQ(g.F(1, kColMktVal), "=SUM(F2..F52)");
    EXPECT_DOUBLE_EQ(g.N(3, kColLast), 110);  // the live quote after the load
    EXPECT_DOUBLE_EQ(g.N(2, kColShares), 500);
    // Pointer equality shows that the row is tied to the hub's own quote object, not merely to one
    // with equal prices.
    EXPECT_EQ(g.m.RowsOf("IBM")->front().quote, g.hub["IBM"].get());
    // The load drops the sheet's former subscriptions once, before the rows of the new file take
    // theirs.
    EXPECT_EQ(g.unsubscribeAll, 1);
    EXPECT_EQ(g.m.m_grid.Layout().header[0][0], "Trading");
    // A file read and written again reads back to the same bytes.
    g.m.m_strFilePath = dir + "/b.pmn";
    ASSERT_TRUE(g.m.SavePositions());
    FakeMonitor h;
    // The same quotes as in the second sheet are needed here. A different price would change cells
    // and with them the bytes compared below.
    h.Quote("IBM", 110, 100);
    h.Quote("MSFT", 300, 290);
    ASSERT_TRUE(h.m.LoadPositions(dir + "/b.pmn"));
    EXPECT_TRUE(h.m.PositionFileBytes() == ReadAll(dir + "/b.pmn"));
}

TEST(PositionFile, HeaderVersions) {
    FakeMonitor f;
    FillSample(f);
    std::string grid;
    f.m.m_grid.Write(grid);
    // Builds a header as each file version has it. The title and the eight colours come together,
    // and the colour basis comes last.
    auto header = [](std::uint16_t version, bool title, bool basis) {
        std::string out;
        pv::ArchiveWriter w(out);
        w.WriteU16(version);
        w.WriteU16(0);  // cost mode
        if (title) {
            w.WriteString("Named");
            // Each colour gets its own value: 0x010203, then 0x020406, up to 0x081018. The first
            // one is the positive background, so reading the colours from a wrong offset shows up
            // in that check.
            for (int i = 0; i < 8; ++i) w.WriteI32(0x010203 * (i + 1));
        }
        if (basis) w.WriteU16(1);
        return out;
    };
    struct Case {
        std::string bytes;
        bool ok;
        const char* title;
        unsigned short basis;
        Colour positiveBack;
    };
    // Versions 1001 to 1003 each add fields to the one before. 1000 and 1104 lie just outside the
    // accepted numbers, so their bytes are taken for a grid and fail as one. The refused cases
    // expect the values the sheet had before the load.
    const Case cases[] = {
        {grid, true, "Kept", 0, 0x008000},                                  // the oldest files: the grid alone
        {header(1001, false, false) + grid, true, "Kept", 0, 0x008000},     // only the cost mode
        {header(1002, true, false) + grid, true, "Named", 0, 0x010203},     // title and colours
        {header(1003, true, true) + grid, true, "Named", 1, 0x010203},
        {header(1103, true, true) + grid, true, "Named", 1, 0x010203},      // read like 1003
        {header(1104, true, true) + grid, false, "Kept", 0, 0x008000},      // not a header: a damaged grid
        {header(1000, false, false) + grid, false, "Kept", 0, 0x008000},
    };
    for (const Case& c : cases) {
        const ScratchDir scratch;
        const std::string& dir = scratch.path;
        WriteAll(dir + "/v.pmn", c.bytes);
        FakeMonitor g;
        g.m.m_strTitle = "Kept";
        EXPECT_EQ(g.m.LoadPositions(dir + "/v.pmn"), c.ok);
        EXPECT_EQ(g.m.m_strTitle, c.title);
        EXPECT_EQ(g.m.m_wColorBasis, c.basis);
        EXPECT_EQ(g.m.m_clrPositiveBack, c.positiveBack);
        // The condition groups as (ok and not a bare grid) ? 0 : 1. The headers carry mode 0 and a
        // new sheet has mode 1, so 1 means that the mode was left untouched, which is also
        // expected after a refused load.
        EXPECT_EQ(g.m.m_wCostMode, c.ok && c.bytes != grid ? 0 : 1);  // a bare grid keeps the mode
        EXPECT_EQ(g.messages.size(), c.ok ? 0u : 1u);
    }
}

TEST(PositionFile, ADamagedFileLeavesTheSheetAsItWas) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    FakeMonitor f;
    FillSample(f);
    const std::string bytes = f.m.PositionFileBytes();
    FakeMonitor g;
    // The sheet holds a position and a path of its own, so that a partly applied load would be
    // seen.
    g.Quote("AAA", 1, 1);
    g.Type(3, kColSymbol, "AAA");
    g.m.m_strFilePath = "kept.pmn";
    // Cut anywhere, or with a count that claims more than the bytes left.
    std::string huge = bytes;
    huge[bytes.size() / 2] = '\xFF';
    // The three inputs are a file cut after 60 bytes, one that lacks just its last byte, and one
    // that ends after the version number. One sheet takes them all in turn, so the messages add up
    // to three.
    for (const std::string& damaged : {bytes.substr(0, 60), bytes.substr(0, bytes.size() - 1), std::string("\xEB\x03", 2)}) {
        WriteAll(dir + "/d.pmn", damaged);
        EXPECT_FALSE(g.m.LoadPositions(dir + "/d.pmn"));
        EXPECT_EQ(g.V(3, 1), "AAA");
        EXPECT_EQ(g.m.m_strFilePath, "kept.pmn");
        // The file has to be read completely before the old subscriptions are dropped. Otherwise a
        // damaged file would leave the kept rows without live quotes.
        EXPECT_EQ(g.unsubscribeAll, 0);
    }
    EXPECT_EQ(g.messages.size(), 3u);
    EXPECT_NE(g.messages[0].find("damaged"), std::string::npos);
    // A file that cannot be opened is ignored silently.
    EXPECT_FALSE(g.m.LoadPositions(dir + "/missing.pmn"));
    EXPECT_EQ(g.messages.size(), 3u);
}

TEST(PositionFile, SavesThatCannotWriteSaySo) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    FakeMonitor f;
    FillSample(f);
    // The save does not create missing folders, so this path cannot be opened for writing.
    f.m.m_strFilePath = dir + "/no-such-folder/x.pmn";
    EXPECT_FALSE(f.m.SavePositions());
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_NE(f.messages[0].find("Unable to save"), std::string::npos);
    // No path and no answer: false without a message.
    f.m.m_strFilePath.clear();
    // The callback stands for the file dialog: it fills in the path and returns true, or returns
    // false when the user cancels. A cancel is not an error, so the message count stays at one.
    EXPECT_FALSE(f.m.SavePositions([](std::string&) { return false; }));
    EXPECT_EQ(f.messages.size(), 1u);
    // A chosen name without extension gets ".PMN".
    EXPECT_TRUE(f.m.SavePositions([&](std::string& p) {
        p = dir + "/chosen";
        return true;
    }));
    // The sheet keeps the completed name, not the one the callback gave, so the next save goes to
    // the file that was really written.
    EXPECT_EQ(f.m.m_strFilePath, dir + "/chosen.PMN");
    EXPECT_TRUE(std::filesystem::exists(dir + "/chosen.PMN"));
}

TEST(PositionFile, SaveAsOnlyWritesPmn) {
    const ScratchDir scratch;
    const std::string& dir = scratch.path;
    FakeMonitor f;
    FillSample(f);
    f.m.m_strFilePath = dir + "/a.pmn";
    f.m.m_bModified = true;
    // An extension other than .pmn is refused before anything is written, and the sheet stays
    // bound to its former path.
    EXPECT_FALSE(f.m.SaveFileAs(dir + "/b.txt", 1));
    EXPECT_FALSE(std::filesystem::exists(dir + "/b.txt"));
    ASSERT_EQ(f.messages.size(), 1u);
    EXPECT_NE(f.messages[0].find("nothing was saved"), std::string::npos);
    EXPECT_EQ(f.m.m_strFilePath, dir + "/a.pmn");
    // The extension is added first and the paths are compared afterwards: b.PMN differs from
    // a.pmn, so the sheet still counts as modified.
    EXPECT_TRUE(f.m.SaveFileAs(dir + "/b", 1));
    EXPECT_EQ(f.m.m_strFilePath, dir + "/b.PMN");
    EXPECT_TRUE(f.m.m_bModified);  // a new path
    // B.pmn and b.PMN are equal apart from case, so this counts as saving to the sheet's own file
    // and clears the flag.
    EXPECT_TRUE(f.m.SaveFileAs(dir + "/B.pmn", 1));
    EXPECT_FALSE(f.m.m_bModified);  // the same path, without regard to case
    EXPECT_EQ(f.notes.back(), PMN_FILECHANGED);
}

TEST(PositionImport, TextLines) {
    FakeMonitor f;
    f.Quote("IBM", 82, 81);
    f.m.ApplyRowCount(10);
    // The lines cover what the reader must accept: keys in any case, blanks around the separators,
    // a trailing comma and a CR before the line end. The line that has a name but no symbol takes
    // no row, so KO follows IBM directly in row 4.
    std::string text = "title=Imported, prev=3\n"
                       "sym=ibm, shr=100, pps=80\n"
                       "name=No Symbol, shr=5\n"
                       "SYM=ko , SHR = 50 , CST=2500, typ=short, last=60, chg=-1.5, name=Cola,\n"
                       "sym=-cash-, shr=2500\r\n";
    // X0 to X6 fill rows 5 to 11, after IBM in row 3 and KO in row 4. The cash line goes to row 2
    // and uses no position row.
    for (int i = 0; i < 7; ++i) text += "sym=X" + std::to_string(i) + ",shr=1\n";
    ASSERT_TRUE(f.m.ImportText(text));
    EXPECT_EQ(f.m.m_strTitle, "Imported");
    EXPECT_EQ(f.V(3, 1), "IBM");
    EXPECT_EQ(f.V(3, kColShares), "100");
    EXPECT_EQ(f.V(3, kColShrCost), "80");
    // The cost that was given is stored as a value and the other one becomes a formula. IBM came
    // with 80 per share, so its total is 80 * 100 + L3. KO came with the total 2500, so its share
    // cost is (2500 - ABS(L4)) / 50, and the test for zero shares avoids a division by zero.
    EXPECT_EQ(f.F(3, kColTotalCost), "=(K3*C3)+L3");
    EXPECT_EQ(f.V(4, 1), "KO");
    EXPECT_EQ(f.V(4, kColTotalCost), "2500");
    EXPECT_EQ(f.F(4, kColShrCost), "=IF(ABS(C4)<=0,0,(ABS(M4)-ABS(L4))/ABS(C4))");
    EXPECT_EQ(f.V(4, kColType), "Short");
    EXPECT_EQ(f.V(4, kColName), "Cola");
    // KO has no quote in this test, so the price from the text stays. The line's short type is
    // kept although its shares are positive.
    EXPECT_EQ(f.V(4, kColLast), "60");
    // KO's line is that last one, and it gives a total. The cash line and the X lines carry no
    // cost and leave the mode alone.
    EXPECT_EQ(f.m.m_wCostMode, 1);  // the last line with a cost decides
    EXPECT_EQ(f.V(2, kColShares), "2500");
    // 9 positions in a sheet of 10 rows: the ninth makes it 21 rows.
    EXPECT_EQ(f.V(11, 1), "X6");
    EXPECT_EQ(f.m.m_grid.RowCount(), 21);
    EXPECT_TRUE(f.m.m_bModified);
}

// Lines whose symbol fails the symbol rule are left out and counted.
TEST(PositionImport, SymbolsAgainstTheRuleAreLeftOut) {
    FakeMonitor f;
    f.m.ApplyRowCount(10);
    int leftOut = 0;
    // The first three symbols fail on their tildes, their apostrophe and their length of 86
    // characters.
    ASSERT_TRUE(f.m.ImportText("sym=A~B~C,shr=1\nsym=KA'L,shr=2\nsym=" + std::string(86, 'K') +
                                   ",shr=3\nsym=ibm,shr=4\n",
                               &leftOut));
    EXPECT_EQ(leftOut, 3);
    // Lines left out use no row, so the one good symbol lands in the first position row.
    EXPECT_EQ(f.V(3, 1), "IBM");
    EXPECT_EQ(f.V(3, kColShares), "4");
    EXPECT_EQ(f.V(4, 1), "");
}

TEST(PositionImport, ListFill) {
    FakeMonitor f;
    f.m.m_wCostMode = 1;
    f.Quote("IBM", 105, 100);
    // KO has daily data but no live quote, and NONE has neither. The three symbols thus take the
    // three ways a row can be filled.
    f.daily["KO"] = {"Cola Co", 60, 59};
    std::vector<std::string> symbols{"ibm", "KO", "NONE"};
    for (int i = 0; i < 60; ++i) symbols.push_back("S" + std::to_string(i));
    f.m.LoadSymbols(symbols);
    // 63 symbols starting at row 3 end at row 65. The sheet grows to fit them, and the total
    // formula must reach the same row.
    EXPECT_EQ(f.m.m_grid.RowCount(), 65);
    EXPECT_EQ(f.V(3, 1), "IBM");
    EXPECT_EQ(f.V(3, kColShares), "1");
    // A listed symbol gets one share at its previous price: 100 for IBM from the quote, 59 for KO
    // from the daily data. Without a price the shares stay empty.
    EXPECT_EQ(f.V(3, kColTotalCost), "100");
    EXPECT_EQ(f.V(4, kColName), "Cola Co");
    EXPECT_EQ(f.V(4, kColTotalCost), "59");
    EXPECT_EQ(f.V(5, kColShares), "");
    EXPECT_EQ(f.F(1, kColMktVal), "=SUM(F2..F65)");
    // The whole list is handled in one batch, not in one for each symbol.
    EXPECT_EQ(f.batches, 1);
    EXPECT_TRUE(f.m.m_bModified);
}

// ---- server portfolio lists

TEST(PositionServer, ImportCalls) {
    FakeMonitor f;
    f.m.m_ServerList.listId = 42;
    // With this flag set, SavePositions sends the sheet to the bound list and needs no file path.
    f.m.m_bServerList = 1;
    f.Quote("IBM", 105, 100);
    f.m.m_grid.SetNumberText(3, kColShares, "100");
    f.m.m_grid.SetNumberText(3, kColTotalCost, "1234.5");
    f.Type(3, kColSymbol, "IBM");
    f.m.m_grid.SetNumberText(4, kColShares, "-20");
    f.m.m_grid.SetNumberText(4, kColTotalCost, "300");
    f.Type(4, kColSymbol, "IBM");
    f.m.m_grid.SetNumberText(5, kColShares, "1");
    f.m.m_grid.SetNumberText(5, kColTotalCost, "5");
    // The apostrophe would end the quoted argument of the server call, so it has to be sent with a
    // backslash before it.
    f.Type(5, kColSymbol, "O'B");
    f.Type(2, kColShares, "0");
    f.m.m_bModified = true;
    ASSERT_TRUE(f.m.SavePositions());
    // The list is cleared once and then filled row by row, so rows deleted from the sheet also
    // vanish from the list.
    EXPECT_EQ(f.queries.back(), "list_clear_detail('LIST',42)");
    ASSERT_EQ(f.updates.size(), 3u);  // no cash import for 0
    EXPECT_EQ(f.updates[0], "import_portfolio(42,fn_get_security_id('IBM'),100,1234.5,'Y')");
    // Two rows with the same symbol are sent as two imports and are not added together.
    EXPECT_EQ(f.updates[1], "import_portfolio(42,fn_get_security_id('IBM'),-20,300,'N')");
    // 46 characters reach just past the bracket that closes the security lookup, so the shares and
    // the cost are not compared here.
    EXPECT_EQ(f.updates[2].substr(0, 46), "import_portfolio(42,fn_get_security_id('O\\'B')");
    EXPECT_FALSE(f.m.m_bModified);
    f.Type(2, kColShares, "2500");
    f.updates.clear();
    f.m.SaveToServerList();
    // Cash goes out ahead of the positions, through a lookup call of its own, with the amount as
    // both shares and cost.
    EXPECT_EQ(f.updates[0], "import_portfolio(42,fn_security_id('-cash-',0),2500,2500,'Y')");
}

TEST(PositionServer, RefusedSavesKeepTheSheetModified) {
    FakeMonitor f;
    f.m.m_ServerList.listId = 42;
    f.m.m_bServerList = 1;
    f.Quote("IBM", 105, 100);
    f.Type(3, kColSymbol, "IBM");
    f.Type(4, kColSymbol, "IBM");
    // Not connected: nothing is cleared.
    f.connected = false;
    f.m.m_bModified = true;
    EXPECT_FALSE(f.m.SaveToServerList());
    EXPECT_TRUE(f.queries.empty());
    EXPECT_TRUE(f.m.m_bModified);
    EXPECT_EQ(f.messages.size(), 1u);
    // Shares that are not a number refuse the row before anything is sent.
    f.connected = true;
    // SetText puts the bad text straight into the cell. All rows are checked before the first
    // request, so even the good row above it is not sent.
    f.m.m_grid.SetText(4, kColShares, "12abc");
    EXPECT_FALSE(f.m.SaveToServerList());
    EXPECT_TRUE(f.queries.empty());
    EXPECT_NE(f.messages.back().find("is not a number"), std::string::npos);
}

// Every row goes to the cleared list: a row the server refuses costs the
// list that row alone, a request that fails leaves the rest unsent, and the
// user is told which rows the list lacks (in a message, or in the text the
// close asks about).
TEST(PositionServer, ARefusedRowIsToldAndTheOthersAreSaved) {
    struct Case {
        const char* name;
        int refusedCall; // 1-based import the server refuses (0: none)
        int failedCall;  // 1-based import whose request fails (0: none)
        // A refusal lets the remaining rows go out, so all 3 are sent. A failed request stops the
        // save, so just 2 are sent and the third row is reported as well.
        std::size_t sent;
        const char* told;
    };
    const Case cases[] = {
        {"all taken", 0, 0, 3, ""},
        {"second refused", 2, 0, 3, "saved without IBM (row 2): the server refused it"},
        {"second fails", 0, 2, 2, "saved without IBM (row 2) and NEXN (row 3): the server did not answer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMonitor f;
        f.m.m_strTitle = "MIXPF";
        f.m.m_ServerList.listId = 42;
        f.m.m_bServerList = 1;
        const char* rows[][3] = {{"ZEL", "10", "100"}, {"IBM", "5", "180"}, {"NEXN", "20", "800"}};
        for (int i = 0; i < 3; ++i)
            f.Position(3 + i, rows[i][0], rows[i][1], rows[i][2]);
        // The call being answered is already in the list of updates, so its size is the 1-based
        // number of this call. A result of 0 means refused, -1 means that the request failed, and
        // a positive one means taken.
        f.updateResult = [&](const std::string&) {
            const int n = static_cast<int>(f.updates.size());
            return n == c.refusedCall ? 0 : n == c.failedCall ? -1 : n;
        };
        // An empty text stands for a save without problems, so success, the modified flag and the
        // messages all follow from it.
        EXPECT_EQ(f.m.SaveToServerList(), !*c.told);
        EXPECT_EQ(f.queries, std::vector<std::string>{"list_clear_detail('LIST',42)"});
        ASSERT_EQ(f.updates.size(), c.sent);
        EXPECT_NE(f.updates.back().find(c.sent == 3 ? "NEXN" : "IBM"), std::string::npos);
        EXPECT_EQ(f.m.m_bModified, *c.told != 0);
        if (!*c.told) {
            EXPECT_TRUE(f.messages.empty());
            continue;
        }
        ASSERT_EQ(f.messages.size(), 1u);
        EXPECT_NE(f.messages[0].find(c.told), std::string::npos) << f.messages[0];
        EXPECT_NE(f.messages[0].find("keeps its changes"), std::string::npos);
        // Asked for the text (as the close is), the save shows nothing.
        f.updates.clear();
        std::string problem;
        EXPECT_FALSE(f.m.SavePositions(nullptr, &problem));
        EXPECT_EQ(f.messages.size(), 1u);
        EXPECT_NE(problem.find(c.told), std::string::npos) << problem;
    }
}

TEST(PositionServer, CreatingTheList) {
    struct Case {
        std::string name, title;
        std::string sentName;
    };
    // Without a name the title supplies one. A title of more than 14 characters loses its blanks
    // and is cut to 14, while one of exactly 14 is used as it stands. The title itself is sent in
    // full.
    const Case cases[] = {{"", "My Long Portfolio Name X", "MyLongPortfoli"},
                          {"", "Short Title 14", "Short Title 14"},
                          {"Named", "Whatever", "Named"}};
    for (const Case& c : cases) {
        FakeMonitor f;
        f.m.m_wCostMode = 0;
        // The answer to the creating call becomes the id of the new list, so it differs from the 1
        // given to other calls.
        f.updateResult = [](const std::string& call) { return call.rfind("list_set_properties", 0) == 0 ? 77 : 1; };
        ASSERT_TRUE(f.m.SaveToServer([&](SaveListValues& v) {
            v.name = c.name;
            v.title = c.title;
            return true;
        }));
        EXPECT_EQ(f.updates[0], "list_set_properties(0,'" + c.sentName + "','" + c.title + "',NULL,3,0,NULL,'N','N',0)");
        EXPECT_EQ(f.m.m_ServerList.listId, 77);
        EXPECT_EQ(f.m.m_bServerList, 1);
        // A server list stores total costs, so a sheet in another cost mode is switched to mode 1
        // when it is bound.
        EXPECT_EQ(f.m.m_wCostMode, 1);
        EXPECT_TRUE(f.m.m_bModified);
    }
    // A first answer of 0 retries once with the cut name and the date; the
    // name is cut before it is escaped.
    FakeMonitor f;
    int calls = 0;
    f.updateResult = [&](const std::string&) { return ++calls == 1 ? 0 : 88; };
    ASSERT_TRUE(f.m.SaveToServer([](SaveListValues& v) {
        // The retry keeps 7 characters, ab'cdef, and adds an underscore and six digits, which
        // makes 14 again. Escaping before the cut would count the backslash too and could split it
        // from its apostrophe.
        v.name = "ab'cdefghij";
        v.title = "T";
        return true;
    }));
    EXPECT_EQ(f.updates[1], "list_set_properties(0,'ab\\'cdef_121126','T',NULL,3,0,NULL,'N','N',0)");
    // Refusals.
    FakeMonitor g;
    // A failed request gives a message that starts with the call itself. An answer of 0 to both
    // attempts gives the general message instead, and the sheet stays unbound.
    g.updateResult = [](const std::string&) { return -1; };
    EXPECT_FALSE(g.m.SaveToServer([](SaveListValues&) { return true; }));
    EXPECT_EQ(g.messages.size(), 1u);
    EXPECT_EQ(g.messages[0].rfind("list_set_properties(", 0), 0u);
    FakeMonitor h;
    h.updateResult = [](const std::string&) { return 0; };
    EXPECT_FALSE(h.m.SaveToServer([](SaveListValues&) { return true; }));
    EXPECT_EQ(h.messages.back(), "Unable to save portfolio list to server");
    EXPECT_EQ(h.m.m_bServerList, 0);
}

TEST(PositionServer, LoadingAList) {
    FakeMonitor f;
    f.Quote("IBM", 105, 100);
    // Each query gets this same answer: a line with the delimiter and the counts, a line of column
    // names, then the four rows.
    f.queryResult = [](const std::string&) {
        std::string text = "x;delimiter=~;field_count=6;row_count=4;\n"
                           "Ticker~Company Name~Shares~Basis~Last Sale~Prev\n"
                           "IBM~Ibm Corp~100~10000~104~100\n"
                           "KO~Cola~-200~12000~60~61\n"
                           "-cash-~~2500~2500~~\n"
                           "IBM~Ibm Corp~~~~\n";
        return std::unique_ptr<CResultSet>(ParseResultSetText(&text, 0));
    };
    PositionServerList list;
    list.listId = 5;
    list.instanceId = 7;
    list.title = "Server Book";
    f.m.LoadFromServerList(&list);
    // The rows are asked for by the instance id 7, not by the list id 5.
    EXPECT_EQ(f.queries[0], "work_list_view_format(7,0,0,'QUOTE',NULL)");
    EXPECT_EQ(f.m.m_bServerList, 1);
    EXPECT_EQ(f.m.m_wCostMode, 1);
    EXPECT_EQ(f.m.m_strTitle, "Server Book");
    // The live quote of 105 wins over the last sale of 104 that the list carries.
    EXPECT_DOUBLE_EQ(f.N(3, kColLast), 105);
    // The list has no column for the type, so the negative share count makes the row short.
    EXPECT_EQ(f.V(4, kColType), "Short");
    EXPECT_DOUBLE_EQ(f.N(4, kColLast), 60);  // no quote: the list's last sale
    // Without a quote the change comes from the list's own prices: 60 - 61.
    EXPECT_DOUBLE_EQ(f.N(4, kColChange), -1);
    // For a short row with a positive cost the first inner branch applies. With a cost of 12000 in
    // M4 and a market value of 11000 either way in sign, the result is a gain of 1000.
    EXPECT_EQ(f.F(4, kColNetChg), "=IF(C4<0,IF(M4>0,M4-ABS(F4),-(M4-F4)),M4-F4)");
    EXPECT_EQ(f.V(2, kColShares), "2500");
    // The second IBM row has no shares or cost in the list. It is still loaded, with 0 shares, and
    // counts as long.
    EXPECT_EQ(f.V(5, kColShares), "0");
    EXPECT_EQ(f.V(5, kColType), "Long");
    // Both IBM rows share one subscription, so a symbol held twice is not asked for twice.
    EXPECT_EQ(std::count(f.subscribed.begin(), f.subscribed.end(), "IBM"), 1);
}
