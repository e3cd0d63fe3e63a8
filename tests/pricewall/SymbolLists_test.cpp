// Symbol lists (".lst") and the clipboard.
#include "libs/pricewall/SymbolListFile.h"
#include "platform/base/FileIO.h"
#include "quotes/QuoteHub.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using pricewall_test::MonitorFixture;
using Strings = std::vector<std::string>;

TEST(MonitorLists, TheFirstLineIsATitleWhenLongerThanFive) {
    // The 14-character first line is dropped as a title. Blanks around MSFT are trimmed, the empty
    // line gives no entry, and a label keeps its asterisk.
    EXPECT_EQ(ReadSymbolListLines("My Tech Stocks\r\nIBM\r\n MSFT \r\n\r\n*Label\r\n"),
              (Strings{"IBM", "MSFT", "*Label"}));
    // Three characters are too few for a title, so IBM stays. The last line counts without a line
    // end.
    EXPECT_EQ(ReadSymbolListLines("IBM\nINTC"), (Strings{"IBM", "INTC"}));
    EXPECT_EQ(ReadSymbolListLines(" AAPL\n"), (Strings{"AAPL"}));    // 5 before trimming: a symbol
    EXPECT_EQ(ReadSymbolListLines("  AAPL\nX\n"), (Strings{"X"}));  // 6: a title
    EXPECT_TRUE(ReadSymbolListLines("").empty());
}

TEST(MonitorLists, TheWriterKeepsALongFirstSymbol) {
    EXPECT_EQ(WriteSymbolListText({"IBM", "", "MSFT"}), "IBM\r\nMSFT\r\n");
    // BRK.A has exactly five characters, which the reader still takes for a symbol, so no title
    // line is needed.
    EXPECT_EQ(WriteSymbolListText({"BRK.A", "IBM"}), "BRK.A\r\nIBM\r\n");
    // GOOGLX has six characters and would be read as a title and lost. The writer therefore puts a
    // title of its own in front, and the reader drops that one instead.
    const std::string text = WriteSymbolListText({"GOOGLX", "IBM"});
    EXPECT_EQ(text, "Symbols\r\nGOOGLX\r\nIBM\r\n");
    EXPECT_EQ(ReadSymbolListLines(text), (Strings{"GOOGLX", "IBM"}));
    EXPECT_EQ(WriteSymbolListText({}), "");
}

TEST(MonitorLists, PasteSplitting) {
    // Each line gives its first word only, ended by a blank, comma or tab. A lone carriage return
    // also ends a line, so X is an entry and Y, behind the tab, is not.
    EXPECT_EQ(PastedSymbols("IBM\r\nMSFT 100 200\n\n  INTC,5\rX\tY\r\n AA  \n"),
              (Strings{"IBM", "MSFT", "INTC", "X", "AA"}));
    EXPECT_EQ(PastedSymbols(",A"), (Strings{",A"}));  // the cut only after the first character
    EXPECT_TRUE(PastedSymbols("\r\n\r\n").empty());
}

struct MonitorListCommands : ::testing::Test, MonitorFixture {};

TEST_F(MonitorListCommands, SaveListWritesTheCurrentListAndKeepsTheNameOnFailure) {
    const std::string dir = Dir();
    m->AddSymbol("GOOGLX", -1);
    m->AddSymbol("IBM", -1);
    // The answer has no extension; the save adds ".LST", and the list remembers the full name.
    dialogs.answers = {dir + "/out"};
    m->OnSaveList();
    std::string bytes;
    ASSERT_TRUE(pv::ReadFileBounded(dir + "/out.LST", bytes, 1000));
    EXPECT_EQ(bytes, "Symbols\r\nGOOGLX\r\nIBM\r\n");
    EXPECT_EQ(m->m_cellMatrix.List(0)->m_strListFile, dir + "/out.LST");
    // The folder does not exist, so the write fails. The list must go on naming the last file that
    // was really written.
    dialogs.answers = {dir + "/no/such/x.lst"};
    m->OnSaveList();
    EXPECT_EQ(m->m_cellMatrix.List(0)->m_strListFile, dir + "/out.LST");
    // The one message belongs to the failed save; the good save showed none.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    // Read back whole.
    m->OnClear();
    ASSERT_TRUE(m->LoadSymbolList(dir + "/out.LST", 0));
    EXPECT_EQ(Shown(), (Strings{"GOOGLX", "IBM"}));
    EXPECT_FALSE(m->LoadSymbolList(dir + "/none.lst", 0));
}

// A list's symbols replace the monitor's: the old subscriptions end
// before the new ones are made, so at the real hub every new cell keeps its
// record, also one whose symbol another window watches and lets go of.
TEST_F(MonitorListCommands, SymbolsLoadedAfterTheClearKeepTheirSubscriptions) {
    CQuoteFactoryWnd real(QuoteHubServices{}, &loop);
    real.m_feedMode = 1; // records made at once, no connections
    struct Other : pv::MessageTarget {
        using pv::MessageTarget::MessageTarget;
        ~Other() override { DestroyTarget(); }
        pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
    } other(&loop);
    // A second window watches DELL before the monitor does, so that record has two holders once
    // the monitor has loaded it.
    QUOTE_REQUEST held{};
    held.SetSymbol("DELL");
    ASSERT_EQ(pv::SendMessage(real.GetSafeHwnd(), WM_QF_SUBSCRIBE,
                              reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()),
                              reinterpret_cast<pv::LPARAM>(&held)),
              0);
    m->SetQuoteFactory(real.GetSafeHwnd());
    m->AddSymbol("IBM", -1);
    m->LoadSymbolArray({"AMAT", "QCOM", "DELL"}); // the browse list, after a clear
    loop.RunPending();
    EXPECT_EQ(Shown(), (Strings{"AMAT", "QCOM", "DELL"}));
    // Symbols are counted, not watchers: DELL counts once although two windows hold it.
    EXPECT_EQ(real.WatchedCount(), 3u); // IBM went, the three stay
    // From here only the monitor's own subscription keeps DELL. Had the clear ended it after the
    // new one was made, the record would go now and the cell would lose it.
    pv::SendMessage(real.GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(held.symbol));
    for (const char* symbol : {"AMAT", "QCOM", "DELL"}) {
        // Checked first, because two null pointers would pass the comparison below.
        ASSERT_NE(real.FindQuote(symbol), nullptr) << symbol;
        EXPECT_EQ(m->GetQuoteRef(symbol), real.FindQuote(symbol)) << symbol;
    }
    // The hub is a local and ends before the fixture's monitor, so the monitor must let go of it
    // here.
    m->ReleaseQuoteFactory();
    EXPECT_EQ(real.WatchedCount(), 0u);
}

TEST_F(MonitorListCommands, LoadingAnArrayTurnsAFixedListIntoEnteredOrder) {
    m->m_cellMatrix.SetLayout(1, 0);
    m->AddSymbol("OLD", 3);
    m->m_nActiveCell = 4;
    m->LoadSymbolArray({"B", "A", "C"});
    const CQuoteCellList* l = m->m_cellMatrix.List(0);
    EXPECT_FALSE(l->m_bFixed);
    EXPECT_EQ(l->m_nSortMode, kSortEntered);
    EXPECT_EQ(Shown(), (Strings{"B", "A", "C"}));
    EXPECT_EQ(m->m_nActiveCell, 4);
    EXPECT_TRUE(m->m_bModified);
    EXPECT_EQ(progress.positions.back(), 100);
    loop.RunPending();
    // The clear ends the old subscriptions with a single request for all of them, seen once the
    // loop has run.
    EXPECT_EQ(hub.unsubscribeAll, 1);
    progress.positions.clear();
    m->LoadSymbolArray({});
    EXPECT_TRUE(Shown().empty());
    // With nothing to load the progress still goes straight to 100.
    EXPECT_EQ(progress.positions, std::vector<int>{100});
    // Cancel keeps what was added so far.
    progress.cancelAt = 2;
    m->LoadSymbolArray({"X", "Y", "Z", "W"});
    // Cancelled at 2 of four symbols: X and Y are in, Z and W are never added.
    EXPECT_EQ(Shown(), (Strings{"X", "Y"}));
}

TEST_F(MonitorListCommands, CopyPasteAndExport) {
    // The record is filled before the symbol is added, so the cell has its values without a change
    // message.
    hub.Quote("IBM") = pricewall_test::MakeQuote("IBM", 125.5f, 2.5f, 2500000, 123);
    m->AddSymbol("IBM", -1);
    m->AddSymbol("ABCDEFGHIJKLMNOPQ", -1);  // never subscribed: its text alone
    m->OnEditCopy();
    EXPECT_EQ(clipboard.text, "IBM\t125.50\t+2.50\t2M\t\r\nABCDEFGHIJKLMNOPQ\r\n");
    m->OnrCopySymbols();
    EXPECT_EQ(clipboard.text, "IBM\r\nABCDEFGHIJKLMNOPQ\r\n");
    for (const char* s : {"A", "B", "C", "D"}) m->AddSymbol(s, -1);
    m->m_nActiveCell = 3;
    // The selection runs from the active cell 3 to cell 5, both included: B, C and D.
    m->OnLButtonDown(5, true, false);
    m->OnEditCopy();
    // Cells without a price leave last and change empty but still write a volume of 0.
    EXPECT_EQ(clipboard.text, "B\t\t\t0\t\r\nC\t\t\t0\t\r\nD\t\t\t0\t\r\n");
    std::vector<std::string> stock;
    EXPECT_TRUE(m->GetStockList(stock));
    EXPECT_EQ(stock, (Strings{"B", "C", "D"}));
    m->ClearSelection();
    // Paste appends to the current column through AddSymbol.
    clipboard.text = "msft 10\r\nintc\r\n";
    m->OnEditPaste();
    EXPECT_EQ(Shown(), (Strings{"IBM", "ABCDEFGHIJKLMNOPQ", "A", "B", "C", "D", "MSFT", "INTC"}));
    EXPECT_EQ(hub.subscribes["MSFT"], 1);
    clipboard.locked = true;
    m->OnEditPaste();
    EXPECT_EQ(dialogs.messages, Strings{"Unable to access Windows clipboard"});
    clipboard.text.clear();
    m->OnEditPaste();  // no text: nothing, no message
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

} // namespace
