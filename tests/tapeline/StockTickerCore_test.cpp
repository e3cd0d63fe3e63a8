// The stock ticker's core: rows and their shared subscriptions at the hub,
// the scroll range, trades sliding in, the editor's rules, keys, removing
// rows, symbol list files and the notifications to the host.
#include "libs/tapeline/StockTickerCore.h"

#include "platform/base/EventLoop.h"
#include "quotes/QuoteHub.h"
#include "platform/gfx/ImageCanvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

namespace {

using namespace tapeline;

// A hub that answers subscriptions with a record per symbol and counts the
// requests.
class FakeHub : public pv::MessageTarget {
public:
    explicit FakeHub(pv::EventLoop* loop) : pv::MessageTarget(loop) {}
    ~FakeHub() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM, pv::LPARAM l) override {
        auto* r = reinterpret_cast<QUOTE_REQUEST*>(l);
        if (m == WM_QF_SUBSCRIBE) {
            subscribed.push_back(r->symbol);
            auto& q = quotes[r->symbol];
            if (!q) {
                q = std::make_unique<RTQUOTE>();
                *q = RTQUOTE{};
                CopySymbolField(q->symbol, sizeof q->symbol, r->symbol);
            }
            r->quote = q.get();
            return 0;
        }
        if (m == WM_QF_UNSUBSCRIBE) unsubscribed.push_back(r->symbol);
        if (m == WM_QF_UNSUBSCRIBE_ALL) ++unsubscribeAll;
        return 0;
    }
    std::vector<std::string> subscribed, unsubscribed;
    int unsubscribeAll = 0;
    std::map<std::string, std::unique_ptr<RTQUOTE>> quotes;
};

class Host : public pv::MessageTarget {
public:
    explicit Host(pv::EventLoop* loop) : pv::MessageTarget(loop) {}
    ~Host() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT m, pv::WPARAM, pv::LPARAM l) override {
        if (m == pv::WM_NOTIFY) {
            const auto* r = reinterpret_cast<const NMSTOCKTICKER*>(l);
            codes.push_back(r->hdr.code);
            if (r->hdr.code == STN_SYMBOLSCHANGED) symbols.push_back(r->symbol);
        }
        return 0;
    }
    std::vector<unsigned> codes;
    std::vector<std::string> symbols;
};

struct View : StockView {
    bool visible = true;
    std::vector<std::pair<pv::gfx::Rect, int>> strips;
    std::vector<pv::gfx::Rect> invalidated;
    int timers = 0, kills = 0, repaints = 0, scrollMax = -1;
    void InvalidateRect(const pv::gfx::Rect& r) override { invalidated.push_back(r); }
    bool IsWindowVisible() const override { return visible; }
    void ScrollStrip(const pv::gfx::Rect& r, int dx) override { strips.emplace_back(r, dx); }
    void ScrollBand(const pv::gfx::Rect&, int) override {}
    void RepaintRect(const pv::gfx::Rect&) override { ++repaints; }
    void RepaintAll() override { ++repaints; }
    void SetTimer(int, int) override { ++timers; }
    void KillTimer(int) override { ++kills; }
    void SetScrollRange(int max, int) override { scrollMax = max; }
};

class StockTickerTest : public ::testing::Test {
protected:
    StockTickerTest() : hub(&loop), host(&loop), self(&loop), measure(8, 8) {
        core.m_pMeasure = &measure;
        core.m_pView = &view;
        core.m_hSelf = self.GetSafeHwnd();
        core.m_pNotifyWnd = host.GetSafeHwnd();
        core.m_nCtrlId = 3106;
        core.SetQuoteFactory(hub.GetSafeHwnd());
        core.OnCreate();
        core.OnSize(400, 5 * core.m_nRowHeight);
    }
    ~StockTickerTest() override { core.m_pView = nullptr; }
    int Chain(const std::string& symbol) {
        int n = 0;
        for (CStockTickLine* r = core.m_mapSymbols[symbol]; r; r = r->m_pNextSame) ++n;
        return n;
    }
    pv::FakeEventLoop loop;
    FakeHub hub;
    Host host;
    Host self;
    pv::gfx::ImageCanvas measure;
    View view;
    CStockTickerCore core;
};

TEST_F(StockTickerTest, TheScrollRangeLeavesOneEmptyRowAfterTheLast) {
    ASSERT_EQ(core.m_nVisibleRows, 5);
    for (int i = 0; i < 3; ++i) core.AddTicker("S" + std::to_string(i));
    EXPECT_EQ(core.ScrollMax(), 0);
    EXPECT_EQ(view.scrollMax, 0);
    for (int i = 3; i < 10; ++i) core.AddTicker("S" + std::to_string(i));
    EXPECT_EQ(core.ScrollMax(), 6);
    EXPECT_EQ(view.scrollMax, 6);  // set again with every new row
    core.OnVScroll(kBottom, 0);
    EXPECT_EQ(core.m_nTopRow, 5);
    core.OnVScroll(kThumbTrack, 99);
    EXPECT_EQ(core.m_nTopRow, 6);
    core.m_nMenuRow = 0;
    core.OnDelete();  // nine rows: the range shrinks and the top row follows
    EXPECT_EQ(view.scrollMax, 5);
    EXPECT_EQ(core.m_nTopRow, 5);
}

TEST_F(StockTickerTest, RowsOfOneSymbolShareOneSubscription) {
    core.AddTicker("IBM");
    core.AddTicker("IBM");
    EXPECT_EQ(hub.subscribed.size(), 1u);
    EXPECT_EQ(core.GetRow(0)->m_pQuote, core.GetRow(1)->m_pQuote);
    core.m_nMenuRow = 0;
    core.OnDelete();
    EXPECT_TRUE(hub.unsubscribed.empty());
    core.m_nMenuRow = 0;
    core.OnDelete();
    ASSERT_EQ(hub.unsubscribed.size(), 1u);
    EXPECT_EQ(hub.unsubscribed[0], "IBM");
}

TEST_F(StockTickerTest, SetTickerAtPastTheEndLeavesEmptySlots) {
    EXPECT_EQ(core.SetTickerAt(5, "GE"), 5);
    ASSERT_EQ(core.GetRowCount(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(core.GetRow(i), nullptr);
    EXPECT_EQ(core.GetRow(5)->m_nRow, 5);
    EXPECT_EQ(core.GetRow(5)->m_strSymbol, "GE");
}

TEST_F(StockTickerTest, ReplacingTheMiddleOfThreeKeepsTheChainAndEachRowGetsTheNextTrade) {
    for (int i = 0; i < 3; ++i) core.AddTicker("IBM");
    EXPECT_EQ(core.SetTickerAt(1, "IBM"), 1);
    EXPECT_EQ(Chain("IBM"), 3);
    EXPECT_TRUE(hub.unsubscribed.empty());
    RTQUOTE* q = hub.quotes["IBM"].get();
    q->last = 12.25f;
    core.OnQuoteChange(300, q);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(core.GetRow(i)->m_items.size(), 1u) << i;
}

TEST_F(StockTickerTest, ANewTradeEndsTheSlideUnderWayAndTheTimerFinishesTheNext) {
    core.AddTicker("IBM");
    RTQUOTE* q = hub.quotes["IBM"].get();
    q->last = 12.25f;
    core.OnQuoteChange(100, q);
    CStockTickLine* row = core.GetRow(0);
    const int first = row->m_nPendingScroll;
    ASSERT_GT(first, 0);
    EXPECT_EQ(core.m_pScrollList, row);
    EXPECT_EQ(view.timers, 1);
    core.OnTimer(CStockTickerCore::kScrollTimer);
    ASSERT_EQ(view.strips.size(), 1u);
    EXPECT_EQ(view.strips[0].second, 3);
    core.OnQuoteChange(200, q);  // the rest of the first slide goes at once
    ASSERT_EQ(view.strips.size(), 2u);
    EXPECT_EQ(view.strips[1].second, first - 3);
    EXPECT_EQ(view.timers, 1);  // still running
    while (row->m_nPendingScroll > 0) core.OnTimer(CStockTickerCore::kScrollTimer);
    EXPECT_EQ(core.m_pScrollList, nullptr);
    core.OnTimer(CStockTickerCore::kScrollTimer);
    EXPECT_EQ(view.kills, 1);
    EXPECT_EQ(core.m_nTimer, 0);
}

TEST_F(StockTickerTest, AQuoteChangeOfARecordNoRowHoldsIsDroppedUnread) {
    core.AddTicker("IBM");
    auto gone = std::make_unique<RTQUOTE>();
    const RTQUOTE* stale = gone.get();
    gone.reset();  // a read of it would be caught
    core.OnQuoteChange(100, stale);
    EXPECT_TRUE(core.GetRow(0)->m_items.empty());
}

TEST_F(StockTickerTest, TheEditorsRules) {
    const struct {
        int key;
        const char* typed;
        const char* row;  // null: no row
    } cases[] = {{kKeyReturn, "ibm", "IBM"},   {kKeyReturn, "Ibm", "Ibm"}, {kKeyEscape, "msft", nullptr},
                 {kKeyReturn, "", nullptr},    {kKeyReturn, "   ", nullptr},
                 {kKeyReturn, "abcdefghijklmnop", nullptr}, {kKeyReturn, "abcdefghijklmno", "ABCDEFGHIJKLMNO"}};
    for (const auto& c : cases) {
        core.Clear();
        core.m_nEditRow = 0;
        EXPECT_EQ(core.EditDone(c.key, c.typed), c.row != nullptr) << c.typed;
        if (c.row) {
            ASSERT_EQ(core.GetRowCount(), 1);
            EXPECT_EQ(core.GetRow(0)->m_strSymbol, c.row);
        } else {
            EXPECT_EQ(core.GetRowCount(), 0) << c.typed;
        }
    }
}

TEST_F(StockTickerTest, AClickBelowTheRowsOpensTheEditorOverTheQuoteArea) {
    core.AddTicker("IBM");
    const int y = core.m_nRowHeight + 2;  // the empty row after IBM
    ClickAction a = core.OnLButtonDown(5, y);
    ASSERT_EQ(a.kind, ClickAction::kOpenEditor);
    EXPECT_EQ(a.row, 1);
    pv::gfx::Rect r;
    core.GetQuoteRect(1, r);
    EXPECT_EQ(a.rect.top, r.top);
    EXPECT_EQ(a.rect.right, core.QuoteColumnWidth());
    a = core.OnLButtonDown(5, 2);  // IBM: the focus moves there
    EXPECT_EQ(a.kind, ClickAction::kFocus);
    ASSERT_EQ(host.symbols.size(), 1u);
    EXPECT_EQ(host.symbols[0], "IBM");
    core.m_bQuoteOnRight = 1;  // the trades area of a row changes nothing
    EXPECT_EQ(core.OnLButtonDown(5, 2).kind, ClickAction::kCancelEditor);
    EXPECT_EQ(core.OnLButtonDblClk(399, 2).text, "IBM");
}

TEST_F(StockTickerTest, KeysMoveTheFocusAndTellTheHost) {
    for (const char* s : {"A", "B", "C", "D", "E", "F", "G", "H"}) core.AddTicker(s);
    core.m_nFocusRow = 0;
    core.OnKeyDown(kKeyDown);
    EXPECT_EQ(core.m_nFocusRow, 1);
    core.OnKeyDown(kKeyPageDown);
    EXPECT_EQ(core.m_nFocusRow, 6);
    EXPECT_EQ(core.m_nTopRow, 2);  // the focus stays in view
    core.OnKeyDown(kKeyEnd);
    EXPECT_EQ(core.m_nFocusRow, 7);
    core.OnKeyDown(kKeyDown);  // clamped: nothing sent
    core.OnKeyDown(kKeyHome);
    EXPECT_EQ(core.m_nTopRow, 0);
    EXPECT_EQ(host.symbols, (std::vector<std::string>{"B", "G", "H", "A"}));
}

TEST_F(StockTickerTest, RemovingRowsMovesTheFocusAsItShould) {
    for (const char* s : {"A", "B", "C", "D", "E"}) core.AddTicker(s);
    core.m_nFocusRow = 4;  // the last row
    core.m_nMenuRow = 4;
    core.OnDelete();
    EXPECT_EQ(core.m_nFocusRow, 3);
    ASSERT_EQ(host.symbols.size(), 1u);
    EXPECT_EQ(host.symbols[0], "D");
    core.m_nFocusRow = 2;
    core.m_nMenuRow = 0;  // above the focus: the index stays, nothing sent
    core.OnDelete();
    EXPECT_EQ(core.m_nFocusRow, 2);
    EXPECT_EQ(host.symbols.size(), 1u);
    EXPECT_EQ(core.GetRow(1)->m_nRow, 1);
    core.m_nFocusRow = 0;  // the focus row itself: the next row takes its place
    core.m_nMenuRow = 0;
    EXPECT_EQ(core.RemoveRowText(), "Remove 'B'");
    core.OnDelete();
    EXPECT_EQ(host.symbols.back(), "C");
    core.m_nMenuRow = 5;
    EXPECT_EQ(core.RemoveRowText(), "Remove Row");
}

TEST_F(StockTickerTest, ListFilesAndTheirFolder) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("tapeline-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string titled = (dir / "tech.lst").string(), plain = (dir / "plain.lst").string();
    std::ofstream(titled) << "Tech Stocks\r\nibm\r\n  msft \r\n\r\nBrk.A\r\n";
    std::ofstream(plain) << "IBM\nge\n";
    ASSERT_EQ(core.LoadSymbolFile(titled), 1);
    EXPECT_EQ(core.m_strListTitle, "Tech Stocks");
    ASSERT_EQ(core.GetRowCount(), 3);
    EXPECT_EQ(core.GetRow(1)->m_strSymbol, "MSFT");
    EXPECT_EQ(core.GetRow(2)->m_strSymbol, "Brk.A");
    ASSERT_EQ(core.LoadSymbolFile(plain), 1);
    ASSERT_EQ(core.GetRowCount(), 2);
    EXPECT_EQ(core.GetRow(0)->m_strSymbol, "IBM");
    // Not a regular file, or missing: nothing changes.
    EXPECT_EQ(core.LoadSymbolFile(dir.string()), 0);
    EXPECT_EQ(core.LoadSymbolFile((dir / "none.lst").string()), 0);
    EXPECT_EQ(core.GetRowCount(), 2);
    EXPECT_TRUE(core.TakeListFolder(titled));
    EXPECT_FALSE(core.TakeListFolder(plain));  // the same folder: no second notice
    std::filesystem::remove_all(dir);
}

TEST_F(StockTickerTest, ClearEndsTheSubscriptionsAtOnce) {
    core.AddTicker("IBM");
    core.Clear();
    // Sent, not posted: nothing waits in the queue to end later subscriptions.
    EXPECT_EQ(hub.unsubscribeAll, 1);
    EXPECT_EQ(core.GetRowCount(), 0);
    EXPECT_TRUE(core.m_mapSymbols.empty());
}

// Rows added right after a clear (a list file, the browse list) keep their
// subscriptions at the real hub, also for a symbol another window watches,
// and take its changes.
TEST(StockTickerHub, RowsAddedAfterAClearKeepTheirSubscriptions) {
    pv::FakeEventLoop loop;
    CQuoteFactoryWnd hub(QuoteHubServices{}, &loop);
    hub.m_feedMode = 1; // records made at once, no connections
    Host self(&loop), other(&loop);
    CStockTickerCore core;
    core.m_hSelf = self.GetSafeHwnd();
    core.SetQuoteFactory(hub.GetSafeHwnd());
    QUOTE_REQUEST held{};
    held.SetSymbol("DELL");
    ASSERT_EQ(pv::SendMessage(hub.GetSafeHwnd(), WM_QF_SUBSCRIBE,
                              reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()),
                              reinterpret_cast<pv::LPARAM>(&held)),
              0);
    core.AddTicker("IBM");
    core.Clear();
    for (const char* symbol : {"AMAT", "QCOM", "DELL"})
        core.AddTicker(symbol);
    loop.RunPending();
    EXPECT_EQ(hub.WatchedCount(), 3u); // IBM went, the three stay
    for (int i = 0; i < core.GetRowCount(); ++i) {
        const CStockTickLine* row = core.GetRow(i);
        EXPECT_EQ(row->m_pQuote, hub.FindQuote(row->m_strSymbol)) << row->m_strSymbol;
    }
    // The other window lets go of DELL: the row's subscription keeps the
    // record, which the row goes on reading.
    pv::SendMessage(hub.GetSafeHwnd(), WM_QF_UNSUBSCRIBE, reinterpret_cast<pv::WPARAM>(other.GetSafeHwnd()),
                    reinterpret_cast<pv::LPARAM>(held.symbol));
    ASSERT_NE(hub.FindQuote("DELL"), nullptr);
    EXPECT_EQ(core.GetRow(2)->m_pQuote, hub.FindQuote("DELL"));
    core.ReleaseQuoteFactory();
    EXPECT_EQ(hub.WatchedCount(), 0u);
}

// The hub frees its records when it stops: the rows must not keep them (the
// scroll timer paints the rows while the main window closes).
TEST_F(StockTickerTest, ReleasingTheHubEndsTheSubscriptionsAndDropsItsRecords) {
    core.AddTicker("IBM");
    core.AddTicker("GE");
    core.AddTicker("IBM");
    ASSERT_NE(core.GetRow(0)->m_pQuote, nullptr);
    core.ReleaseQuoteFactory();
    EXPECT_EQ(hub.unsubscribeAll, 1);
    for (int i = 0; i < core.GetRowCount(); ++i) EXPECT_EQ(core.GetRow(i)->m_pQuote, nullptr);
    hub.quotes.clear();
    pv::gfx::ImageCanvas canvas(400, 5 * core.m_nRowHeight);
    core.Paint(canvas, pv::gfx::Rect{0, 0, 400, 5 * core.m_nRowHeight});
    core.AddTicker("MSFT");  // nothing more goes to the hub
    EXPECT_EQ(hub.subscribed.size(), 2u);
}

// ---- quote changes gathered per tick, texts kept as pixels ----

// Empty when the pictures are the same, else how many pixels differ and the
// first of them.
std::string PixelDiff(const pv::gfx::Bitmap& a, const pv::gfx::Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return "sizes differ";
    int count = 0, fx = -1, fy = -1;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.GetPixel(x, y) != b.GetPixel(x, y) && count++ == 0) fx = x, fy = y;
    if (count == 0) return {};
    char text[128];
    std::snprintf(text, sizeof text, "%d pixels differ, the first at %d,%d (%06X, not %06X)", count, fx, fy,
                  static_cast<unsigned>(a.GetPixel(fx, fy)), static_cast<unsigned>(b.GetPixel(fx, fy)));
    return text;
}

// Quote changes between two ticks (or paint passes) cost one repaint of the
// row's quote area: the change only marks the row and invalidates its area.
TEST_F(StockTickerTest, QuoteChangesOfARowAreGatheredIntoOneRepaint) {
    core.AddTicker("IBM");
    core.AddTicker("GE");
    RTQUOTE* ibm = hub.quotes["IBM"].get();
    RTQUOTE* ge = hub.quotes["GE"].get();
    view.repaints = 0;
    for (int i = 0; i < 5; ++i) core.OnQuoteChange(0, ibm);
    core.OnQuoteChange(0, ge);
    EXPECT_EQ(view.repaints, 0);
    ASSERT_EQ(view.invalidated.size(), 2u);  // once a row, however many changes
    pv::gfx::Rect area;
    ASSERT_TRUE(core.GetQuoteRect(0, area));
    EXPECT_EQ(view.invalidated[0], area);
    EXPECT_TRUE(core.QuotesPending());
    core.FlushQuotes();
    EXPECT_EQ(view.repaints, 2);
    EXPECT_FALSE(core.QuotesPending());
    core.FlushQuotes();  // nothing changed since
    EXPECT_EQ(view.repaints, 2);
    // A trade marks the row too; the scroll tick paints it before sliding.
    ibm->last = 12.5f;
    core.OnQuoteChange(100, ibm);
    core.OnQuoteChange(200, ibm);
    EXPECT_EQ(view.invalidated.size(), 3u);
    core.OnTimer(CStockTickerCore::kScrollTimer);
    EXPECT_EQ(view.repaints, 3);
    EXPECT_FALSE(core.QuotesPending());
    // A row out of sight is not marked.
    for (int i = 2; i < 8; ++i) core.AddTicker("S" + std::to_string(i));
    core.OnQuoteChange(0, hub.quotes["S7"].get());
    EXPECT_FALSE(core.QuotesPending());
}

TEST(TickSchedule, EachTickIsDueOneIntervalAfterThePreviousWasDue) {
    using namespace std::chrono_literals;
    const auto t0 = std::chrono::steady_clock::time_point{} + 1s;
    struct Case {
        std::chrono::microseconds late;  // when the tick due at t0 was handled
        std::chrono::microseconds next;  // when the next is due, from t0
    } cases[] = {
        {0us, 15000us},     // on time
        {-800us, 15000us},  // the toolkit's rounding woke it early
        {1500us, 15000us},  // late a little: the next keeps its time
        {3000us, 16000us},  // late more: at most 2 ms caught up
        {4000us, 17000us},
        {4100us, 19100us},  // missed its slot: the schedule starts again
        {30000us, 45000us},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NextTickDue(t0, t0 + c.late, 15ms) - t0, c.next) << c.late.count();
}

// Every text drawn from the cache is the same pixels as the text laid out on
// the spot, in each layout: quote left, right, on two lines, with headings,
// with the focus row, with trades sliding in.
TEST_F(StockTickerTest, TextsFromTheCacheDrawTheSamePixelsAsTextsLaidOut) {
    core.AddTicker("IBM");
    core.AddTicker("GE");
    core.AddTicker("NOQUOTE");
    core.GetRow(2)->m_pQuote = nullptr;  // the symbol is drawn instead
    RTQUOTE* ibm = hub.quotes["IBM"].get();
    RTQUOTE* ge = hub.quotes["GE"].get();
    ibm->change = 0.25f;
    ge->change = -1.5f;
    for (int i = 0; i < 6; ++i) {
        ibm->last = 12.5f + 0.25f * static_cast<float>(i);
        ge->last = 30.0f - 0.125f * static_cast<float>(i);
        ibm->tick = 1 + i % 2;
        core.OnQuoteChange(static_cast<unsigned>(100 * (i + 1)), ibm);
        core.OnQuoteChange(static_cast<unsigned>(1500 * (i + 1)), ge);
    }
    for (int i = 0; i < 4; ++i) core.OnTimer(CStockTickerCore::kScrollTimer);  // mid-slide
    core.m_nFocusRow = 1;
    struct Layout {
        const char* name;
        int right, lines, headings;
    } layouts[] = {{"left", 0, 1, 0}, {"right", 1, 1, 0}, {"two lines", 0, 2, 0}, {"headings", 0, 1, 1},
                   {"right, headings", 1, 1, 1}};
    const int w = 400, h = 5 * core.m_nRowHeight + 40;
    for (const Layout& l : layouts) {
        core.m_bQuoteOnRight = l.right;
        core.m_nLinesPerQuote = l.lines;
        core.m_bFieldHeadings = l.headings;
        core.RecalcLayout();
        core.OnSize(w, h);
        auto paint = [&](bool cached, const pv::gfx::Rect& update) {
            core.m_bCacheTexts = cached;
            pv::gfx::ImageCanvas canvas(w, h, 0x123456);
            canvas.IntersectClipRect(update);
            core.Paint(canvas, update);
            return canvas.GetBitmap();
        };
        const pv::gfx::Rect all{0, 0, w, h};
        const pv::gfx::Bitmap laidOut = paint(false, all);
        EXPECT_EQ(PixelDiff(paint(true, all), laidOut), "") << l.name;
        EXPECT_GT(core.m_textCache.Size(), 0u);
        const long renders = core.m_textCache.Renders();
        EXPECT_EQ(PixelDiff(paint(true, all), laidOut), "") << l.name << ", from the cache";
        EXPECT_EQ(core.m_textCache.Renders(), renders) << l.name;  // nothing laid out again
        // A narrow column through the middle of the texts (what a slide
        // uncovers).
        for (int x : {150, 233, 301}) {
            const pv::gfx::Rect column{x, 0, x + 3, h};
            EXPECT_EQ(PixelDiff(paint(true, column), paint(false, column)), "") << l.name << " at " << x;
        }
    }
}

TEST_F(StockTickerTest, ANewFontOrNewColoursDropTheCachedTexts) {
    core.AddTicker("IBM");
    RTQUOTE* ibm = hub.quotes["IBM"].get();
    ibm->last = 12.5f;
    core.OnQuoteChange(100, ibm);
    const pv::gfx::Rect all{0, 0, 400, 5 * core.m_nRowHeight};
    auto paint = [&](bool cached) {
        core.m_bCacheTexts = cached;
        pv::gfx::ImageCanvas canvas(all.right, all.bottom);
        core.Paint(canvas, all);
        return canvas.GetBitmap();
    };
    paint(true);
    ASSERT_GT(core.m_textCache.Size(), 0u);
    // New colours through the options (ReformatItems) empty the cache, and
    // the texts show in the new colour.
    core.m_clrQuoteText = 0x00FFFF;
    core.m_clrText = 0xFF00FF;
    core.ReformatItems();
    EXPECT_EQ(core.m_textCache.Size(), 0u);
    EXPECT_EQ(PixelDiff(paint(true), paint(false)), "");
    // A new font written straight into the member: the next paint finds
    // nothing of the old font.
    const long renders = core.m_textCache.Renders();
    const std::size_t size = core.m_textCache.Size();
    core.m_font = pv::gfx::PointFont(120, "Arial", 96, 700);
    const pv::gfx::Bitmap cached = paint(true);
    EXPECT_EQ(core.m_textCache.Renders() - renders, static_cast<long>(core.m_textCache.Size()));
    EXPECT_LE(core.m_textCache.Size(), size);
    EXPECT_EQ(PixelDiff(cached, paint(false)), "");
}

TEST(TextImageCache, HoldsAtMostItsBoundDroppingTheLeastRecentlyDrawn) {
    TextImageCache cache(3);
    pv::gfx::ImageCanvas canvas(200, 20);
    const pv::gfx::Rect box{10, 0, 190, 20};
    auto draw = [&](const char* text) {
        cache.Draw(canvas, text, box, pv::gfx::DT_LEFT, 0x000000, 0xFFFFFF);
    };
    for (const char* t : {"one", "two", "three", "four", "five"}) draw(t);
    EXPECT_EQ(cache.Size(), 3u);
    EXPECT_EQ(cache.Renders(), 5);
    draw("five");  // kept
    draw("three");  // kept, and now the most recent
    EXPECT_EQ(cache.Renders(), 5);
    draw("one");  // dropped long ago: rendered again, "four" goes
    EXPECT_EQ(cache.Renders(), 6);
    draw("three");
    draw("five");
    EXPECT_EQ(cache.Renders(), 6);
    draw("four");
    EXPECT_EQ(cache.Renders(), 7);
    EXPECT_EQ(cache.Size(), 3u);
    // The same text in another colour, or another box height, is another entry.
    cache.Draw(canvas, "four", box, pv::gfx::DT_LEFT, 0x0000FF, 0xFFFFFF);
    cache.Draw(canvas, "four", pv::gfx::Rect{10, 0, 190, 14}, pv::gfx::DT_LEFT, 0x000000, 0xFFFFFF);
    EXPECT_EQ(cache.Renders(), 9);
    cache.SetFont(pv::gfx::PointFont(100, "Arial", 96, 400));
    EXPECT_EQ(cache.Size(), 0u);
}

} // namespace
