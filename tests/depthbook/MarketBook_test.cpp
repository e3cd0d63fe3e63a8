// The level II window's core against the test hub: loading makers page by
// page and exchanges, the records and quotes the hub sends, the order and
// colour levels of the rows, the watch list, the layout values and the
// price texts.
#include "libs/depthbook/MarketBook.h"
#include "tools/depthhost/TestHub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// The window's message-layer handle.
struct Handle : pv::MessageTarget {
    // Messages sent to this handle end here and never reach the book, so the tests call the book's
    // handlers directly.
    pv::LRESULT WndProc(pv::UINT, pv::WPARAM, pv::LPARAM) override { return 0; }
};

// Members are destroyed in reverse order, so the book goes before the handle and the hub that it
// was given. Keep the book declared last.
struct BookFixture : ::testing::Test {
    CDepthTestHub hub;
    Handle handle;
    CMarketBook book;
    int paints = 0;
    int invalidated = 0;

    // The paint hooks go in before the first call that could use them. The counters may already
    // stand above zero when a test body starts, so a test that counts paints sets them to zero
    // first.
    void SetUp() override {
        book.m_hWnd = handle.GetSafeHwnd();
        book.m_view.invalidate = [this](const pv::gfx::Rect*, bool) { ++invalidated; };
        book.m_view.updateWindow = [this] { ++paints; };
        book.OnCreate();
        book.OnSize(640, 300);
        book.InitRealTime(hub.GetSafeHwnd());
    }
    // All makers made here share one price and size, so a test that needs a certain order must
    // change a record or add its own.
    void AddMakers(const std::string& symbol, int n, float bid = 10.0f) {
        for (int i = 0; i < n; ++i) {
            const std::string id = "M" + std::to_string(100 + i);
            hub.m_makers[symbol].push_back(CDepthTestHub::Maker(symbol, id, bid, 100, bid + 0.5f, 100));
        }
    }
    // Reads the sorted list from the top row down. The map beside it is keyed by id and says
    // nothing about the order on screen.
    std::vector<std::string> BidIds() const {
        std::vector<std::string> ids;
        for (const CBidAsk* row : book.m_sortedBids) ids.push_back(MakerIdText(row->id));
        return ids;
    }
};

} // namespace

// A page holds up to 20 makers, and a full page cannot tell whether more follow. With 45 makers
// the pages hold 20, 20 and 5, and the 5 ends the loading; with exactly 40 it takes an empty third
// page to end it.
TEST_F(BookFixture, PagesAreAskedUntilOneHoldsFewerThanTwenty) {
    struct Case {
        int makers;
        // The count the hub claims for a page; -1 leaves the hub's real count in place.
        int forced;
        std::vector<int> pages;
        int type;
        // One number serves for makers, bids and asks, because each maker loaded here gets a row
        // on both halves.
        int count;
    };
    const Case cases[] = {
        {40, -1, {0, 1, 2}, 1, 40},   // two full pages, then an empty one ends it
        {45, -1, {0, 1, 2}, 1, 45},   // the third page holds 5
        {7, -1, {0}, 1, 7},           // fewer than 20 at once
        {0, -1, {0}, 0, 0},           // count 0: nothing, and no exchanges either
        {20, 21, {0}, 0, 0},          // a count above 20 loads nothing from the page
    };
    // The same book runs through all cases without a Reset, so the counts also show that SetSymbol
    // drops the rows of the symbol before: 7 makers after 45 must give 7, not 52.
    for (const Case& c : cases) {
        hub.m_makers.clear();
        hub.m_exchanges.clear();
        hub.m_pagesAsked.clear();
        hub.m_forcedCount = c.forced;
        AddMakers("ZEL", c.makers);
        EXPECT_EQ(book.SetSymbol("ZEL", 1), c.type ? 1 : 0) << c.makers;
        EXPECT_EQ(hub.m_pagesAsked, c.pages) << c.makers;
        EXPECT_EQ(book.GetType(), c.type);
        EXPECT_EQ(book.m_nMakerCount, c.count);
        EXPECT_EQ(book.m_nBidCount, c.count);
        EXPECT_EQ(book.m_nAskCount, c.count);
    }
}

// With the count forced to 20 no page ever looks like the last one, so the page limit alone ends
// the loop. Reaching it is no failure: the makers already loaded stay and SetSymbol returns 1.
TEST_F(BookFixture, PagingStopsAfterFiveHundredPages) {
    AddMakers("ZEL", 20);
    hub.m_forcedCount = 20;  // a hub that always says the page is full
    EXPECT_EQ(book.SetSymbol("ZEL", 1), 1);
    EXPECT_EQ(hub.m_pagesAsked.size(), static_cast<std::size_t>(CMarketBook::kMaxMakerPages));
}

// The hub does answer with a maker, but its record carries another symbol and is skipped. What
// sends kind 0 on to the exchanges is therefore that no row was loaded, not that the page was
// empty.
TEST_F(BookFixture, OtherSymbolsAreSkippedAndKindZeroGoesOnToTheExchanges) {
    hub.m_makers["zel"].push_back(CDepthTestHub::Maker("OLBE", "MLCO", 10, 100, 11, 100));
    hub.m_exchanges["ZEL"].push_back(CDepthTestHub::Exchange("ZEL", 'N', 10, 0.5f, 1000, 9.5f, 10.5f, 9.5f));
    hub.m_exchanges["ZEL"].push_back(CDepthTestHub::Exchange("OLBE", 'B', 10, 0.5f, 1000, 9.5f, 10.5f, 9.5f));
    EXPECT_EQ(book.SetSymbol("zel", 0), 1);
    EXPECT_EQ(book.GetType(), 2);
    EXPECT_EQ(hub.m_exchangeRequests, 1);
    // The OLBE exchange is dropped in the same way, while the ZEL one is kept for the symbol
    // "zel": symbols are compared without regard to case.
    ASSERT_EQ(book.m_exchRows.size(), 1u);
    EXPECT_EQ(book.m_exchRows[0]->exchange, 'N');
    // kind 1 asks for makers only
    hub.m_exchangeRequests = 0;
    EXPECT_EQ(book.SetSymbol("zel", 1), 0);
    EXPECT_EQ(hub.m_exchangeRequests, 0);
    EXPECT_EQ(book.GetType(), 0);
    // An answer without usable rows differs from a refusal, which leaves the symbol empty.
    EXPECT_EQ(book.GetSymbol(), "zel");  // still subscribed at the hub
}

TEST_F(BookFixture, NoHubRefusalAndLongSymbolsLeaveOrClearTheWindow) {
    AddMakers("ZEL", 3);
    ASSERT_EQ(book.SetSymbol("ZEL", 0), 1);
    // a symbol longer than the pages' 12 characters changes nothing
    EXPECT_EQ(book.SetSymbol("ABCDEFGHIJKLM", 0), 0);
    EXPECT_EQ(book.GetSymbol(), "ZEL");
    EXPECT_EQ(book.GetType(), 1);
    // a refusal leaves the window cleared, without a symbol
    hub.m_setSymbolAnswer = -1;
    EXPECT_EQ(book.SetSymbol("OLBE", 0), 0);
    EXPECT_EQ(book.GetSymbol(), "");
    EXPECT_EQ(book.GetType(), 0);
    // The one clear belongs to ZEL, which is given up at the hub when OLBE is asked for. The
    // overlong symbol before it sent none.
    EXPECT_EQ(hub.m_clearSymbols, 1);
    // without a hub nothing is done at all
    hub.m_setSymbolAnswer = 0;
    // Loads ZEL again, since the refusal emptied the window and the next check needs a symbol that
    // can be kept.
    ASSERT_EQ(book.SetSymbol("ZEL", 0), 1);
    book.InitRealTime(nullptr);
    EXPECT_EQ(book.SetSymbol("OLBE", 0), 0);
    EXPECT_EQ(book.GetSymbol(), "ZEL");
}

// State comes before price, so SHUT stands below LOW although its bid of 12 is the best. Among the
// three bids at 10, BIG leads by size, and NEW (10:45) precedes OLD (9:30) by time.
TEST_F(BookFixture, SortKeysAreStatePriceSizeThenNewerTime) {
    auto& m = hub.m_makers["ZEL"];
    m.push_back(CDepthTestHub::Maker("ZEL", "LOW", 9.5f, 100, 11, 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "BIG", 10, 900, 11, 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "OLD", 10, 100, 11, 100, 9, 30));
    m.push_back(CDepthTestHub::Maker("ZEL", "NEW", 10, 100, 11, 100, 10, 45));
    m.push_back(CDepthTestHub::Maker("ZEL", "SHUT", 12, 100, 13, 100, 10, 0, kMakerClosed));
    m.push_back(CDepthTestHub::Maker("ZEL", "ZERO", 0, 100, 0, 100));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    EXPECT_EQ(BidIds(), (std::vector<std::string>{"BIG", "NEW", "OLD", "LOW", "SHUT", "ZERO"}));
    // a zero bid is closed and coloured 6; a zero ask is an open row at 1,000,000
    const CBidAsk& zeroBid = *book.m_bidMap.at("ZERO");
    EXPECT_EQ(zeroBid.state, kMakerClosed);
    EXPECT_EQ(zeroBid.color, 6);
    const CBidAsk& zeroAsk = *book.m_askMap.at("ZERO");
    EXPECT_EQ(zeroAsk.price, kClosedAsk);
    EXPECT_EQ(zeroAsk.state, 0);
    EXPECT_EQ(book.m_sortedAsks[4], &zeroAsk);  // after every open ask
    // The closed ask at 13 comes after the open one at 1,000,000, again because state is compared
    // first.
    EXPECT_EQ(MakerIdText(book.m_sortedAsks[5]->id), "SHUT");
}

// A row's colour number is its price level modulo 4. The two bids at 10.5 share level 0, then
// 10.25, 10 and 9.75 take 1, 2 and 3, and 9.5 starts again at 0.
TEST_F(BookFixture, PriceLevelsTakeTheFourPairsInTurn) {
    const float prices[] = {10.5f, 10.5f, 10.25f, 10, 9.75f, 9.5f};
    auto& m = hub.m_makers["ZEL"];
    // The minutes fall from 10 to 5, so the two equal prices have a definite order too.
    for (int i = 0; i < 6; ++i)
        m.push_back(CDepthTestHub::Maker("ZEL", "MM" + std::to_string(i), prices[i], 100, 11, 100, 10, 10 - i));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    std::vector<int> colors;
    for (const CBidAsk* row : book.m_sortedBids) colors.push_back(row->color);
    EXPECT_EQ(colors, (std::vector<int>{0, 0, 1, 2, 3, 0}));
}

// Rows are keyed by maker id, so the third record overwrites MLCO's bid and ask and the count
// stays at 2. Counting records instead would put the counts out of step with the rows.
TEST_F(BookFixture, AKnownMakerInAPageReplacesItsRowsWithoutCounting) {
    auto& m = hub.m_makers["ZEL"];
    m.push_back(CDepthTestHub::Maker("ZEL", "MLCO", 10, 100, 11, 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "GSCO", 10, 100, 11, 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "MLCO", 10.25f, 300, 10.75f, 200));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    EXPECT_EQ(book.m_nMakerCount, 2);
    EXPECT_EQ(book.m_nBidCount, 2);
    EXPECT_EQ(book.m_bidMap.at("MLCO")->price, 10.25f);
    EXPECT_EQ(book.m_askMap.at("MLCO")->size, 200);
}

TEST_F(BookFixture, RecordsMoveRowsRepaintAndNeverWriteTheHubsRecord) {
    AddMakers("ZEL", 5);
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    // Loading the symbol may have painted already; from here on the counter shows what the records
    // alone cause.
    paints = 0;
    // M104 bids higher: to the top, the last bid
    OLD_MKT_MAKER r = CDepthTestHub::Maker("ZEL", "M104", 10.5f, 100, 0, 100);
    const OLD_MKT_MAKER before = r;
    hub.SendMaker(handle.GetSafeHwnd(), r);  // not the book's handle: nothing happens
    book.OnDepthbookChange(&r);
    // The book replaces a zero ask with kClosedAsk in its own row. Doing that in the record passed
    // in would change data that belongs to the sender.
    EXPECT_EQ(std::memcmp(&r, &before, sizeof r), 0);  // the zero ask stays zero in the hub's record
    EXPECT_EQ(BidIds().front(), "M104");
    EXPECT_EQ(book.m_pLastBid, book.m_bidMap.at("M104").get());
    // The bid rose from 10 to 10.5, which gives tick 1.
    EXPECT_EQ(book.m_bidMap.at("M104")->tick, 1);
    EXPECT_EQ(book.m_askMap.at("M104")->price, kClosedAsk);
    // One record changes both halves but paints once.
    EXPECT_EQ(paints, 1);
    // only the sixth and seventh time fields: stored, no move, no paint
    r.bidTime[5] = 33;
    r.askTime[6] = 7;
    book.OnDepthbookChange(&r);
    // The record still says ask 0 while the row holds kClosedAsk. The two must count as equal, or
    // this record would look like a price change and paint.
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(book.m_bidMap.at("M104")->time[5], 33);
    // other symbols are ignored; a new maker is added and sorted in
    OLD_MKT_MAKER other = CDepthTestHub::Maker("OLBE", "NITE", 20, 100, 21, 100);
    book.OnDepthbookChange(&other);
    EXPECT_EQ(book.m_nMakerCount, 5);
    OLD_MKT_MAKER fresh = CDepthTestHub::Maker("zel", "NITE", 9, 100, 10.25f, 100);
    book.OnDepthbookChange(&fresh);
    // The lower-case "zel" belongs to the loaded symbol, so the maker is added.
    EXPECT_EQ(book.m_nMakerCount, 6);
    EXPECT_EQ(BidIds().back(), "NITE");
    // Its ask of 10.25 beats the 10.5 of the others, while its bid of 9 is the lowest, so the same
    // maker is first on one half and last on the other.
    EXPECT_EQ(MakerIdText(book.m_sortedAsks.front()->id), "NITE");
    // The OLBE record caused no paint; the second one comes from the new maker.
    EXPECT_EQ(paints, 2);
}

// Comparisons with NaN are false both ways, which breaks the strict ordering a sort relies on. The
// price must therefore be replaced before sorting, with the same result as a zero price. NANS is
// loaded between two good makers, so a spoilt order would show.
TEST_F(BookFixture, APriceThatIsNoNumberCountsAsNone) {
    auto& m = hub.m_makers["ZEL"];
    m.push_back(CDepthTestHub::Maker("ZEL", "MLCO", 10, 100, 11, 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "NANS", std::nanf(""), 100, std::nanf(""), 100));
    m.push_back(CDepthTestHub::Maker("ZEL", "GSCO", 10.5f, 100, 10.75f, 100));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    EXPECT_EQ(BidIds(), (std::vector<std::string>{"GSCO", "MLCO", "NANS"}));
    EXPECT_EQ(book.m_bidMap.at("NANS")->state, kMakerClosed);
    EXPECT_EQ(book.m_askMap.at("NANS")->price, kClosedAsk);
}

// MoveBid places one row among others that are already in order; a positive result means down the
// list. Lowering 12 to 9.5 gives 11, 10, 9.5, 9, two places down. Raising the last row to 13 then
// takes it three places up, and the row at 11 already fits.
TEST_F(BookFixture, MoveBidReturnsThePlacesMoved) {
    const float prices[] = {12, 11, 10, 9};
    for (int i = 0; i < 4; ++i)
        hub.m_makers["ZEL"].push_back(CDepthTestHub::Maker("ZEL", "MM" + std::to_string(i), prices[i], 100, 13, 100));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    book.m_sortedBids[0]->price = 9.5f;
    EXPECT_EQ(book.MoveBid(0), 2);
    book.m_sortedBids[3]->price = 13;
    EXPECT_EQ(book.MoveBid(3), -3);
    EXPECT_EQ(book.MoveBid(1), 0);
}

TEST_F(BookFixture, ExchangesUpdateInPlaceAndNewOnesAreAppended) {
    // The window is kept low so that the rows do not all fit. Otherwise a third row would not have
    // to change the scroll range checked at the end.
    book.OnSize(640, 60);
    auto& e = hub.m_exchanges["ZEL"];
    e.push_back(CDepthTestHub::Exchange("ZEL", 'N', 10, 0.5f, 1000, 9.5f, 10.5f, 9.5f));
    e.push_back(CDepthTestHub::Exchange("ZEL", 'B', 10, 0.5f, 1000, 9.5f, 10.5f, 9.5f));
    ASSERT_EQ(book.SetSymbol("ZEL", 2), 1);
    const int vmax = book.m_nVMax;
    RTQUOTE q{};
    CopySymbolField(q.symbol, sizeof q.symbol, "ZEL");
    q.last = 10.25f;
    q.tradeSize = 300;
    q.exchange = 'B';
    book.OnQuoteChange(300, &q);
    // The index of the row for 'B', the second one loaded. Its volume grows by the trade: 1000 +
    // 300 = 1300.
    EXPECT_EQ(book.m_nLastExch, 1);
    EXPECT_EQ(book.m_exchRows[1]->volume, 1300);
    EXPECT_EQ(book.m_exchRows[1]->last, 10.25f);
    // no exchange code, or another symbol: ignored
    q.exchange = 0;
    book.OnQuoteChange(300, &q);
    EXPECT_EQ(book.m_exchRows[1]->volume, 1300);
    q.exchange = 'Q';
    book.OnQuoteChange(0, &q);
    ASSERT_EQ(book.m_exchRows.size(), 3u);
    EXPECT_EQ(book.m_exchRows[2]->exchange, 'Q');
    // One more row lengthens the scroll range by one, so appending has to recompute the layout.
    EXPECT_EQ(book.m_nVMax, vmax + 1);
}

// Known codes give a text of four characters, padded with a blank where needed, as in "Bos ". An
// unlisted letter stands for itself, while NUL and a byte outside ASCII give an empty text.
TEST(MarketBookText, ExchangeNames) {
    EXPECT_EQ(GetExchangeName('B'), "Bos ");
    EXPECT_EQ(GetExchangeName('N'), "NYEX");
    EXPECT_EQ(GetExchangeName('X'), "Phil");
    EXPECT_EQ(GetExchangeName('Q'), "Q");
    EXPECT_EQ(GetExchangeName(0), "");
    EXPECT_EQ(GetExchangeName(0x85), "");
}

TEST_F(BookFixture, WatchListComparesWithoutCaseAndMarksByExactKey) {
    hub.m_makers["ZEL"].push_back(CDepthTestHub::Maker("ZEL", "MLCO", 10, 100, 11, 100));
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    book.AddMarketList("mlco");
    book.AddMarketList("MLCO");  // present in another case: nothing added
    EXPECT_EQ(book.m_watchList.size(), 1u);
    EXPECT_EQ(book.IsInMarketList("Mlco"), 1);
    EXPECT_EQ(book.m_bidMap.at("MLCO")->watched, 0);  // rows are not marked by Add
    // Put in directly, because AddMarketList would refuse a second spelling of the same id.
    book.m_watchList.push_back("MlCo");
    book.DelMarketList("MLCO");  // every case variant goes
    EXPECT_TRUE(book.m_watchList.empty());
    // Here both spellings are handed over as a list. The row's key is "MLCO", so the second entry
    // is the one that marks it; "mlco" alone would not.
    book.SetMarketList({"mlco", "MLCO"});
    EXPECT_EQ(book.m_bidMap.at("MLCO")->watched, 1);  // the exact key marks
    book.ClearMarketList();
    EXPECT_EQ(book.m_bidMap.at("MLCO")->watched, 0);
    EXPECT_TRUE(book.m_watchList.empty());
    // the watch list survives a new symbol, and marks the loaded rows
    book.AddMarketList("MLCO");
    // Loading builds new rows, so their marks have to be taken from the list again.
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    EXPECT_EQ(book.m_askMap.at("MLCO")->watched, 1);
}

// Each click toggles the list entry and the marks of both rows together. The rows share the maker
// id, and the ask row is found by that id because it may stand at another height.
TEST_F(BookFixture, AClickWatchesTheMakerOnBothHalves) {
    AddMakers("ZEL", 3);
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    // The middle of the first row, worked out from the current heights so that it holds for any
    // font.
    const int y = book.m_nHeaderHeight + book.m_nRowHeight / 2;
    book.OnLButtonDown(5, y);
    const CBidAsk* row = book.m_sortedBids[0];
    const std::string id = MakerIdText(row->id);
    EXPECT_EQ(row->watched, 1);
    EXPECT_EQ(book.m_askMap.at(id)->watched, 1);
    EXPECT_EQ(book.IsInMarketList(id.c_str()), 1);
    book.OnLButtonDown(5, y);
    EXPECT_EQ(row->watched, 0);
    EXPECT_EQ(book.m_askMap.at(id)->watched, 0);
    EXPECT_EQ(book.IsInMarketList(id.c_str()), 0);
    // the header band does nothing
    book.OnLButtonDown(5, 1);
    EXPECT_EQ(row->watched, 0);
}

// The selection is a row position and is not limited to the rows that exist: with one row loaded,
// a click three rows further down gives 3. Code that uses it as an index must check it against the
// row count.
TEST_F(BookFixture, ClickingTheSelectedExchangeRowClearsTheSelection) {
    hub.m_exchanges["ZEL"].push_back(CDepthTestHub::Exchange("ZEL", 'N', 10, 0.5f, 1000, 9.5f, 10.5f, 9.5f));
    ASSERT_EQ(book.SetSymbol("ZEL", 2), 1);
    const int y = book.m_nHeaderHeight + book.m_nRowHeight / 2;
    book.OnLButtonDown(5, y);
    EXPECT_EQ(book.m_nSelExch, 0);
    book.OnLButtonDown(5, y);
    EXPECT_EQ(book.m_nSelExch, -1);
    book.OnLButtonDown(5, y + 3 * book.m_nRowHeight);  // past the last row
    EXPECT_EQ(book.m_nSelExch, 3);
}

TEST_F(BookFixture, DisplayValuesAndScrolling) {
    AddMakers("ZEL", 25);
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    book.OnSize(900, book.m_nHeaderHeight + 10 * book.m_nRowHeight);
    EXPECT_EQ(book.m_nVisibleRows, 10);
    // 25 rows less 10 visible, plus 1, so the last position leaves one line free below the last
    // row.
    EXPECT_EQ(book.m_nVMax, 16);
    book.OnVScroll(CMarketBook::SB_PAGEDOWN, 0);
    // A page is one row less than the visible ten, which keeps one row in view as a guide.
    EXPECT_EQ(book.m_nVPos, 9);
    book.OnVScroll(CMarketBook::SB_BOTTOM, 0);
    EXPECT_EQ(book.m_nVPos, 16);
    book.OnVScroll(CMarketBook::SB_THUMBTRACK, 40);
    // The asked position 40 is limited to the maximum of 16.
    EXPECT_EQ(book.m_nVPos, 16);
    // a window narrower than its columns: gap 10, the scroll range the difference
    book.OnSize(100, 200);
    EXPECT_EQ(book.m_nGap, 10);
    // Both halves have the same width: seven gaps of 10 plus the sum of the columns.
    EXPECT_EQ(book.m_nTotalWidth, 2 * (7 * 10 + book.m_nColSum));
    EXPECT_EQ(book.m_nHMax, book.m_nTotalWidth - 100);
    book.OnHScroll(CMarketBook::SB_PAGEDOWN, 0);
    // Sideways, a page is the full window width.
    EXPECT_EQ(book.m_nHPos, 100);
    book.OnHScroll(CMarketBook::SB_BOTTOM, 0);
    EXPECT_EQ(book.m_nHPos, book.m_nHMax);
}

// The setters leave repainting to the caller, so several colours can be set before one repaint.
TEST_F(BookFixture, ColourSettersReturnThePreviousColourAndPaintNothing) {
    const pv::gfx::COLORREF navy = pv::gfx::RGB(0, 0, 128);
    paints = invalidated = 0;
    EXPECT_EQ(book.SetColor(CMarketBook::kWndBk, pv::gfx::RGB(1, 2, 3)), navy);
    EXPECT_EQ(book.GetColor(CMarketBook::kWndBk), pv::gfx::RGB(1, 2, 3));
    EXPECT_EQ(paints + invalidated, 0);
    // the window's creation sets every colour to its default
    book.OnCreate();
    // Colours set before the window is created are therefore lost; set them after OnCreate.
    EXPECT_EQ(book.GetColor(CMarketBook::kWndBk), navy);
    // fractions: a change recomputes and repaints, the same flag does nothing
    book.UseFractions(0);
    EXPECT_EQ(paints, 1);
    book.UseFractions(0);
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(book.IsUsingFractions(), 0);
}

// The rows are owned by the maps, so the last-bid pointer must be cleared with them or it would
// point to freed memory. The watch list is the user's own and stays.
TEST_F(BookFixture, ResetForgetsTheSymbolAtTheHubAndEveryRow) {
    AddMakers("ZEL", 4);
    ASSERT_EQ(book.SetSymbol("ZEL", 1), 1);
    book.AddMarketList("M100");
    book.Reset();
    EXPECT_EQ(hub.m_clearSymbols, 1);
    EXPECT_TRUE(hub.m_current.empty());
    EXPECT_EQ(book.GetType(), 0);
    EXPECT_EQ(book.m_nMakerCount, 0);
    EXPECT_TRUE(book.m_bidMap.empty() && book.m_sortedAsks.empty());
    EXPECT_EQ(book.m_pLastBid, nullptr);
    EXPECT_EQ(book.m_nVMax, 0);
    EXPECT_EQ(book.m_watchList.size(), 1u);
    book.Reset();  // nothing more to forget
    EXPECT_EQ(hub.m_clearSymbols, 1);
}

// With too little room nothing counts as copied: the call returns 0 and sets count to the 7
// needed, so a caller can ask first and allocate afterwards.
TEST_F(BookFixture, ExchangeColumnsCopyOnlyWithinTheCapacity) {
    int ids[3] = {};
    int count = 3;
    EXPECT_EQ(book.GetExchCols(ids, &count), 0);
    EXPECT_EQ(count, 7);
    int all[13] = {};
    count = 13;
    EXPECT_EQ(book.GetExchCols(all, &count), 1);
    // The ids come in display order, not sorted: column 7 stands fourth by default.
    EXPECT_EQ((std::vector<int>(all, all + 7)), (std::vector<int>{0, 1, 2, 7, 3, 4, 5}));
    int* copy = nullptr;
    EXPECT_EQ(book.GetExchCols(&copy), 7);
    EXPECT_EQ(copy[3], 7);
    // This overload allocates the array with new[], and the caller has to free it.
    delete[] copy;
    book.SetExchCols(0, nullptr, 0);
    EXPECT_EQ(book.GetExchCols(&copy), 0);
    // With no columns the pointer is set to null, so the stale address of the freed array is gone
    // and there is nothing to free.
    EXPECT_EQ(copy, nullptr);
}

// With fractions on, a value that is no exact fraction falls back to four decimals, as 12.3 does;
// with them off there are two. The sign stays with the whole part, even as "-0". A lone fraction
// has no whole text, and 1,000,000, the price of a missing ask, shows as "0".
TEST(MarketBookText, PriceTexts) {
    struct Case {
        double value;
        bool fractions;
        const char* whole;
        const char* decimals;
        const char* numerator;
        const char* denominator;
    };
    const Case cases[] = {
        {12.375, true, "12", "", "3/", "8"},
        {12.375, false, "12", ".38", "", ""},
        {0.5, true, "", "", "1/", "2"},
        {-0.25, false, "-0", ".25", "", ""},
        {12.3, true, "12", ".3000", "", ""},
        {0, true, "0", "", "", ""},
        {1000000, false, "0", "", "", ""},
        {0.996, false, "1", ".00", "", ""},      // the fraction carries into the whole part
        {9.999996, true, "10", ".0000", "", ""},
        {-3.03125, true, "-3", "", "1/", "32"},
        {20, false, "20", "", "", ""},
    };
    for (const Case& c : cases) {
        const PriceTexts t = FormatPrice(c.value, c.fractions);
        EXPECT_EQ(t.whole, c.whole) << c.value;
        EXPECT_EQ(t.decimals, c.decimals) << c.value;
        EXPECT_EQ(t.numerator, c.numerator) << c.value;
        EXPECT_EQ(t.denominator, c.denominator) << c.value;
    }
}

// The denominators are powers of two up to 64 and the result is in lowest terms: 0.75 gives 3/4,
// not 6/8. These values are exact in binary, so they can be matched exactly.
TEST(MarketBookText, SplitFraction) {
    struct Case {
        double x;
        const char* n;
        const char* d;
    };
    const Case found[] = {{0.125, "1", "8"}, {0.25, "1", "4"}, {0.75, "3", "4"}, {0.875, "7", "8"},
                          {0.0625, "1", "16"}, {0.9375, "15", "16"}, {0.03125, "1", "32"},
                          {0.984375, "63", "64"}};
    for (const Case& c : found) {
        std::string n, d;
        ASSERT_TRUE(SplitFraction(c.x, n, d)) << c.x;
        EXPECT_EQ(n, c.n);
        EXPECT_EQ(d, c.d);
    }
    // 0.0078125 is 1/128, one step finer than the smallest fraction allowed.
    for (double x : {0.3, 0.1, 0.0078125}) {
        std::string n, d;
        EXPECT_FALSE(SplitFraction(x, n, d)) << x;
    }
}

TEST(MarketBookText, SizeAndTimeCells) {
    // The zeroed time matters: an hour and minute of 0 select the date form.
    CBidAsk row{};
    row.size = 1250;
    row.time[1] = 3;
    row.time[2] = 17;
    // Sizes are shown in whole hundreds and the rest is cut off: 1250 gives 12.
    EXPECT_EQ(CMarketBook::SizeText(row), "12");
    EXPECT_EQ(CMarketBook::TimeText(row), "3/17");
    row.time[3] = 9;
    row.time[4] = 5;
    // Once an hour or minute is set, the time replaces the date, with both parts padded to two
    // digits.
    EXPECT_EQ(CMarketBook::TimeText(row), "09:05");
}
