// The symbol entry's core on a fake clock: the completion debounce, the
// lookup and what the pop-up shows, OK with one or several rows, the recent
// list, and the symbol checks that keep bad text out of every call.
#include "shell/SymbolEntry.h"

#include "lists/ISList.h"
#include "platform/base/EventLoop.h"
#include "platform/base/Prompt.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a result set through the parser by writing the lines it reads: a descriptor, the header
// and the rows. The field count is the number of '~' in the header plus one, so kDirectory with
// four gives 5. Rows must have as many fields as the header.
std::unique_ptr<CResultSet> Set(const std::string& header, const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {"x;delimiter=~;field_count=" +
                                          std::to_string(1 + std::count(header.begin(), header.end(), '~')) +
                                          ";row_count=" + std::to_string(rows.size()) + ";",
                                      header};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return std::unique_ptr<CResultSet>(ParseResultSetLines(lines, 0));
}

// Lookup rows in these tests follow this column order; the last field comes back as m_securityId
// when a row is taken.
const char* kDirectory = "Ticker~Company Name~Exchange~Security Type~ID";

// Takes the place of the dialog's controls: what CSymbolEntry asks for is stored in fields, and
// what it asks about is answered from fields the tests set. Nothing is drawn, so a test reads the
// fields after moving the clock.
class FakeView : public ISymbolEntryView {
public:
    bool EditHasFocus() const override { return focus; }
    std::string EditText() const override { return edit; }
    bool IsPopupVisible() const override { return popup; }
    void ShowPopup(bool show) override {
        popup = show;
        ++popupShows;
    }
    void ResetList(const std::string& searchLower) override {
        items.clear();
        search = searchLower;
    }
    // Fixed widths of 8 for a bold character and 6 for a plain one, so a column's width tells
    // which font it was measured in.
    int MeasureText(const std::string& text, bool bold) override {
        return noDevice ? -1 : static_cast<int>(text.size()) * (bold ? 8 : 6);
    }
    int AverageCharWidth() override { return 7; }
    void SetColumns(const SEARCH_COLUMNS& c) override { columns = c; }
    void AddItem(const std::string& item) override { items.push_back(item); }
    int RowHeight() const override { return 15; }
    int PopupHeight() const override { return height; }
    void SetPopupHeight(int h) override { height = h; }
    void FocusList() override { listFocused = true; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    void EndDialog(int result) override { ended = result; }

    bool focus = true;
    std::string edit;
    bool popup = false;
    int popupShows = 0;
    bool noDevice = false;
    std::string search;
    SEARCH_COLUMNS columns;
    std::vector<std::string> items;
    // Starts at the same 152 the fixture sets as the maximum, so any other height comes from
    // sizing the pop-up to its rows.
    int height = 152;
    bool listFocused = false;
    std::vector<std::string> messages;
    // 0 means the dialog is still open; IDOK and IDCANCEL are both different from it.
    int ended = 0;
};

// Runs a CSymbolEntry on the fake view and clock, with services that log each call and give
// prepared answers. The lambdas read `connected` and `reply` when they are called, so a test can
// change either one after the entry is built.
class SymbolEntryTest : public ::testing::Test {
protected:
    SymbolEntryTest() {
        services.isConnected = [this] { return connected; };
        // The call is logged before it is answered, so failed ones are counted too. The caller
        // owns the returned set, which is why `reply` is copied: it has to serve several lookups.
        // With `reply` reset the lookup falls through to null, the failed call.
        services.query = [this](std::string& call) -> CResultSet* {
            queries.push_back(call);
            if (call.rfind("symbol_directory_lookup", 0) == 0 && reply)
                return new CResultSet(*reply);
            if (call.rfind("work_list_mru", 0) == 0)
                return Set("instance_id~security_count", {"3~2"}).release();
            if (call.rfind("work_list_view", 0) == 0)
                return Set("Ticker~Security ID", {"IBM~101", "MSFT~102"}).release();
            return nullptr;
        };
        services.execute = [this](const std::string& call) { executed.push_back(call); };
        services.addMruSymbol = [this](const std::string& s) { mru.push_back(s); };
        // A local list borrows the id 3 for the length of the fetch, which is why the recent-list
        // calls carry a 3, and it gives the id back as -1 before it is destroyed.
        services.fetchRecent = [this] {
            CISList list;
            list.m_instanceId = 3;
            auto rs = FetchRecentSecurities(services.query, list);
            list.m_instanceId = -1;
            return rs;
        };
        entry = std::make_unique<CSymbolEntry>(&view, services, &loop);
        entry->m_popupMaxHeight = 152;
    }

    // Types `text` one character at a time, `gapMs` apart.
    void Type(const std::string& text, int gapMs = 50) {
        // The clock moves after every character, the last included, so on return the last key is
        // already `gapMs` old. With a gap of 0 no timer can run between keys. The text is appended
        // to view.edit, so a test that types twice clears it first.
        for (char c : text) {
            view.edit += c;
            entry->OnEditChange(view.edit);
            loop.AdvanceTime(gapMs);
        }
    }

    int Lookups() const {
        int n = 0;
        // Adds 1 for each call that begins with the lookup's name; work list calls are not
        // counted.
        for (const auto& q : queries)
            n += q.rfind("symbol_directory_lookup", 0) == 0;
        return n;
    }

    pv::FakeEventLoop loop;
    FakeView view;
    SymbolEntryServices services;
    bool connected = true;
    std::unique_ptr<CResultSet> reply = Set(kDirectory, {"IBM~International Business Machines~NYSE~Stock~101"});
    std::vector<std::string> queries;
    std::vector<std::string> executed;
    std::vector<std::string> mru;
    // Declared last and so destroyed first, while the loop, the view and the services it was given
    // still exist.
    std::unique_ptr<CSymbolEntry> entry;
};

TEST(SymbolCheck, AllowedCharactersAndLength) {
    // The longest accepted text here has 15 characters; the same letters with one more are among
    // the refused.
    for (const char* ok : {"IBM", "I:SPX", "MID.X", "BRK/A", "BF-B", "^DJI", "ABCDEFGHIJKLMNO", "a1"})
        EXPECT_TRUE(IsValidSymbol(ok)) << ok;
    for (const char* bad : {"", "ABCDEFGHIJKLMNOP", "IB M", "X'Y", "A;B", "A,B", "A\\B", "A(B)", "A%", "\xe9T"})
        EXPECT_FALSE(IsValidSymbol(bad)) << bad;
    // A run of commas and blanks counts as one separator and gives no empty parts.
    EXPECT_EQ(SplitSymbolList("IBM, MSFT,AAPL  X"), (std::vector<std::string>{"IBM", "MSFT", "AAPL", "X"}));
    EXPECT_TRUE(SplitSymbolList(" , ").empty());
}

TEST(SymbolCheck, MatchedTextKeepsItsOwnLetters) {
    // A typed text inside a company name, in another case, is bold at its place.
    const std::string name = "Micron Technology, Microchip";
    // The search text is passed in lower case. The parts cover the name without gaps: bold 0 to 4,
    // plain 4 to 19, bold 19 to 23, then the rest, so drawing them one after another gives back
    // the whole name.
    const auto parts = MatchSegments(name, "micr");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_TRUE(parts[0].bold);
    EXPECT_EQ(name.substr(parts[0].start, parts[0].length), "Micr");
    EXPECT_EQ(name.substr(parts[1].start, parts[1].length), "on Technology, ");
    EXPECT_FALSE(parts[1].bold);
    EXPECT_EQ(name.substr(parts[2].start, parts[2].length), "Micr");
    EXPECT_EQ(name.substr(parts[3].start, parts[3].length), "ochip");
    // Without a match the whole text is one plain part; an empty text has no parts at all.
    EXPECT_EQ(MatchSegments("IBM", "xyz").size(), 1u);
    EXPECT_TRUE(MatchSegments("", "a").empty());
    // Overlapping candidates: the search goes on after each occurrence.
    EXPECT_EQ(MatchSegments("aaa", "aa").size(), 2u);
}

TEST(SymbolCheck, RowGeometry) {
    // Rows times row height plus 2: 3 x 15 + 2 = 47. Twelve rows would need 182 and are cut to the
    // maximum of 152. The result -1 means leave the height alone, as for no rows or an unchanged
    // height.
    EXPECT_EQ(PopupHeightFor(3, 15, 152, 152), 47);
    EXPECT_EQ(PopupHeightFor(3, 15, 152, 47), -1);   // already that high
    EXPECT_EQ(PopupHeightFor(12, 15, 152, 47), 152); // capped
    EXPECT_EQ(PopupHeightFor(12, 15, 152, 152), -1);
    EXPECT_EQ(PopupHeightFor(0, 15, 152, 47), -1);
    SEARCH_COLUMNS w{40, 100, 30, 20, 7};
    // Exchange and type are placed from the right edge: type starts at 300 - 20 = 280, exchange at
    // 280 - 7 - 30 = 243. The name gets what is left, 40 to 243, whatever its own measured width
    // of 100.
    const SEARCH_ROW_BOXES b = SearchRowBoxes(300, w);
    EXPECT_EQ(b.tickerRight, 40);
    EXPECT_EQ(b.nameLeft, 40);
    EXPECT_EQ(b.nameRight, 300 - 7 - 20 - 30);
    EXPECT_EQ(b.exchangeLeft, 300 - 20 - 7 - 30);
    EXPECT_EQ(b.exchangeRight, 280);
    EXPECT_EQ(b.typeLeft, 280);
    EXPECT_EQ(SplitSearchItem("IBM\tIntl\tNYSE\tStock"), (std::vector<std::string>{"IBM", "Intl", "NYSE", "Stock"}));
    EXPECT_EQ(SplitSearchItem("IBM"), (std::vector<std::string>{"IBM"}));
}

TEST_F(SymbolEntryTest, InitialCharacterSeedsTheEdit) {
    // No key, Enter, Escape and blank leave the edit empty. Only the visible ASCII characters, 33
    // to 126, seed it, and the loop below tries both ends of that range.
    for (int key : {0, 13, 27, 32}) {
        entry->SetInitialChar(key);
        EXPECT_EQ(entry->OnInitDialog("I:SPX"), "") << key;
    }
    for (int key : {33, int('M'), 126}) {
        entry->SetInitialChar(key);
        EXPECT_EQ(entry->OnInitDialog("I:SPX"), std::string(1, char(key)));
    }
    // The edit is upper case, its seed too.
    entry->SetInitialChar('k');
    EXPECT_EQ(entry->OnInitDialog("I:SPX"), "K");
    EXPECT_EQ(entry->m_rsSymbol, "I:SPX");
}

TEST_F(SymbolEntryTest, OneLookupHalfASecondAfterTheLastKey) {
    entry->OnInitDialog("I:SPX");
    Type("IB", 50);
    EXPECT_EQ(Lookups(), 0);
    // Each key starts the half second again; the next step brings the wait to 550 ms and lets the
    // one lookup out.
    loop.AdvanceTime(300); // 350 ms after the last key
    EXPECT_EQ(Lookups(), 0);
    loop.AdvanceTime(200);
    ASSERT_EQ(Lookups(), 1);
    EXPECT_EQ(queries.back(), "symbol_directory_lookup('IB',NULL)");
    // The timer does not repeat: two more idle seconds bring no second call.
    loop.AdvanceTime(2000);
    EXPECT_EQ(Lookups(), 1);
    // The pop-up shows the row, the search text in lower case, sized to one row.
    EXPECT_TRUE(view.popup);
    EXPECT_EQ(view.search, "ib");
    ASSERT_EQ(view.items.size(), 1u);
    EXPECT_EQ(view.items[0], "IBM\tInternational Business Machines\tNYSE\tStock");
    // One row: 1 x 15 + 2.
    EXPECT_EQ(view.height, 17);
    // Ticker and name are measured bold and the exchange plain, each with one average character
    // width of 7 added: 3 x 8 + 7 = 31 for "IBM".
    EXPECT_EQ(view.columns.ticker, 3 * 8 + 7);
    EXPECT_EQ(view.columns.name, 31 * 8 + 7);
    EXPECT_EQ(view.columns.exchange, 4 * 6 + 7);
    EXPECT_EQ(entry->m_lastLookup, "IB");
}

TEST_F(SymbolEntryTest, LookupHeldBackWhileTheFocusIsElsewhere) {
    entry->OnInitDialog("");
    view.focus = false;
    Type("M", 0);
    loop.AdvanceTime(600);
    EXPECT_EQ(Lookups(), 0);
    // The lookup was put off, not dropped: it goes out once the focus is back, without another
    // key.
    view.focus = true;
    loop.AdvanceTime(500);
    EXPECT_EQ(Lookups(), 1);
}

TEST_F(SymbolEntryTest, TextsThatAreNeverLookedUp) {
    entry->OnInitDialog("");
    // A comma makes the text a list, even with nothing after it. The gap of 0 matters, since a
    // pause before the comma would let "IBM" be looked up by itself.
    for (const char* text : {"IBM, MSFT", "A,"}) {
        view.edit.clear();
        Type(text, 0);
        loop.AdvanceTime(1000);
    }
    EXPECT_EQ(Lookups(), 0);
    // Not connected: a plain text entry.
    connected = false;
    view.edit.clear();
    Type("IBM", 0);
    loop.AdvanceTime(1000);
    EXPECT_TRUE(queries.empty());
    EXPECT_FALSE(view.popup);
}

// A company name is looked up as typed, blanks and all; the call builder
// quotes what would end the text. Only a symbol that is loaded is checked.
TEST_F(SymbolEntryTest, CompanyNamesAreLookedUpAsTyped) {
    entry->OnInitDialog("");
    // The backslash before the quote is part of the call, and the 17 letters are looked up
    // although they are too long for a symbol.
    const std::pair<const char*, const char*> cases[] = {
        {"KASTRI HOLDINGS", "symbol_directory_lookup('KASTRI HOLDINGS',NULL)"},
        {"O'NEIL", "symbol_directory_lookup('O\\'NEIL',NULL)"},
        {"ABCDEFGHIJKLMNOPQ", "symbol_directory_lookup('ABCDEFGHIJKLMNOPQ',NULL)"},
    };
    for (const auto& [text, call] : cases) {
        view.edit.clear();
        Type(text, 0);
        loop.AdvanceTime(1000);
        ASSERT_FALSE(queries.empty()) << text;
        EXPECT_EQ(queries.back(), call);
    }
    EXPECT_EQ(Lookups(), 3);
    // OK with the typed name (no one-row pop-up to take): the text is a
    // symbol to check before it is loaded.
    view.popup = false;
    EXPECT_FALSE(entry->OnOK("O'NEIL", ""));
}

TEST_F(SymbolEntryTest, EmptyResultStillShowsThePopupAndClearingHidesIt) {
    // A reply with zero rows is an answer and opens the pop-up empty; the null reply further down
    // does not open it.
    reply = std::make_unique<CResultSet>(0, 0); // a reply without rows
    entry->OnInitDialog("");
    Type("ZZ", 0);
    loop.AdvanceTime(500);
    EXPECT_TRUE(view.popup);
    EXPECT_TRUE(view.items.empty());
    view.edit.clear();
    entry->OnEditChange("");
    EXPECT_FALSE(view.popup);
    // A failed call: nothing shown, nothing kept.
    reply.reset();
    Type("Q", 0);
    loop.AdvanceTime(500);
    EXPECT_FALSE(view.popup);
    EXPECT_FALSE(entry->m_lookupResult);
}

TEST_F(SymbolEntryTest, OkWithAOneRowPopupReturnsThatRow) {
    entry->OnInitDialog("I:SPX");
    // Typed in lower case, so the "IBM" checked below can only come from the row.
    Type("ib", 0);
    loop.AdvanceTime(500);
    ASSERT_TRUE(view.popup);
    EXPECT_TRUE(entry->OnOK("ib", "I:SPX"));
    EXPECT_EQ(view.ended, pv::IDOK);
    EXPECT_EQ(entry->m_symbolText, "IBM");
    EXPECT_EQ(entry->m_securityId, 101);
    EXPECT_TRUE(executed.empty()); // not recorded as recently used
    EXPECT_TRUE(mru.empty());
}

TEST_F(SymbolEntryTest, OkWithSeveralRowsReturnsTheTypedText) {
    // With two rows there is no single one to take: the typed text is the result and the id stays
    // 0. The symbol is then recorded twice, by a server call that finds the id from the ticker and
    // in the local list.
    reply = Set(kDirectory, {"IBM~Intl~NYSE~Stock~101", "IBKR~Interactive~NASDAQ~Stock~7"});
    entry->OnInitDialog("");
    Type("IB", 0);
    loop.AdvanceTime(500);
    ASSERT_EQ(view.items.size(), 2u);
    EXPECT_TRUE(entry->OnOK("IB", "I:SPX"));
    EXPECT_EQ(entry->m_symbolText, "IB");
    EXPECT_EQ(entry->m_securityId, 0);
    EXPECT_EQ(executed, (std::vector<std::string>{"mru_add('SECURITY',fn_security_id('IB',NULL))"}));
    EXPECT_EQ(mru, (std::vector<std::string>{"IB"}));
}

TEST_F(SymbolEntryTest, OkWithAListRecordsEachSymbol) {
    entry->OnInitDialog("");
    Type("IBM, MSFT,AAPL", 0);
    loop.AdvanceTime(1000);
    EXPECT_EQ(Lookups(), 0);
    EXPECT_TRUE(entry->OnOK("IBM, MSFT,AAPL", "I:SPX"));
    // The result keeps the list exactly as typed; splitting it serves only to check and record
    // each symbol.
    EXPECT_EQ(entry->m_symbolText, "IBM, MSFT,AAPL");
    ASSERT_EQ(executed.size(), 3u);
    EXPECT_EQ(executed[1], "mru_add('SECURITY',fn_security_id('MSFT',NULL))");
    EXPECT_EQ(mru, (std::vector<std::string>{"IBM", "MSFT", "AAPL"}));
}

TEST_F(SymbolEntryTest, OkRefusesATextThatIsNoSymbol) {
    entry->OnInitDialog("");
    // A quote would end the call's string; a long text no field holds.
    for (const char* text : {"IBM, X')--", "ABCDEFGHIJKLMNOPQRS"}) {
        view.ended = 0;
        EXPECT_FALSE(entry->OnOK(text, "I:SPX"));
        EXPECT_EQ(view.ended, 0);
    }
    // The second argument is checked as well, even when the typed symbol is good.
    EXPECT_FALSE(entry->OnOK("IBM", "I:SPX'"));
    // "IBM" in the first text is valid, yet nothing was recorded: every symbol is checked before
    // the first call goes out.
    EXPECT_TRUE(executed.empty());
    EXPECT_TRUE(mru.empty());
    // One message for each refusal, naming only the part that failed.
    ASSERT_EQ(view.messages.size(), 3u);
    EXPECT_EQ(view.messages[0], "\"X')--\" is not a valid symbol");
}

TEST_F(SymbolEntryTest, RowsChosenFromThePopup) {
    reply = Set(kDirectory, {"IBM~Intl~NYSE~Stock~101", "~Empty~NYSE~Stock~5"});
    entry->OnInitDialog("");
    Type("IB", 0);
    loop.AdvanceTime(500);
    // Two rows have the indexes 0 and 1, so 2 is refused, and a refused row leaves the dialog
    // open.
    EXPECT_FALSE(entry->SelectResult(2));
    EXPECT_FALSE(entry->SelectResult(1)); // no ticker
    EXPECT_EQ(view.ended, 0);
    EXPECT_TRUE(entry->SelectResult(0));
    EXPECT_EQ(view.ended, pv::IDOK);
    EXPECT_EQ(entry->m_symbolText, "IBM");
    EXPECT_EQ(entry->m_securityId, 101);
    // Taking a row also leaves no timer running that could start a lookup after the dialog has
    // ended.
    EXPECT_FALSE(entry->m_timerRunning);
}

TEST_F(SymbolEntryTest, EscapeAndDownBetweenEditAndPopup) {
    entry->OnInitDialog("");
    entry->OnEditDown();
    EXPECT_FALSE(view.listFocused); // no pop-up yet
    Type("I", 0);
    loop.AdvanceTime(500);
    entry->OnEditDown();
    EXPECT_TRUE(view.listFocused);
    entry->OnEditEscape();
    EXPECT_FALSE(view.popup);
    entry->OnCancel();
    EXPECT_EQ(view.ended, pv::IDCANCEL);
    EXPECT_TRUE(entry->m_cancelled);
    // The edit losing the focus to another window hides the pop-up; to the
    // pop-up it does not.
    view.popup = true;
    // The argument tells whether the focus went to the pop-up itself; hiding it then would take
    // away the list the user has just entered.
    entry->OnEditKillFocus(true);
    EXPECT_TRUE(view.popup);
    entry->OnEditKillFocus(false);
    EXPECT_FALSE(view.popup);
}

TEST_F(SymbolEntryTest, RecentListFilledOnceFromATemporaryWorkList) {
    entry->OnInitDialog("");
    // The second call depends on the first: work_list_mru fills the list with id 3, then
    // work_list_view reads its rows.
    EXPECT_EQ(entry->OnRecentDropDown(), (std::vector<std::string>{"IBM", "MSFT"}));
    EXPECT_EQ(queries, (std::vector<std::string>{"work_list_mru(3)", "work_list_view(3,0,100)"}));
    // Later drop-downs return nothing to add and ask nothing. The rows of the first are kept, so
    // index 1 still leads to MSFT and its id 102.
    EXPECT_TRUE(entry->OnRecentDropDown().empty());
    EXPECT_EQ(queries.size(), 2u);
    entry->OnRecentSelect(1, "MSFT");
    EXPECT_EQ(view.ended, pv::IDOK);
    EXPECT_EQ(entry->m_symbolText, "MSFT");
    EXPECT_EQ(entry->m_securityId, 102);
}

} // namespace
