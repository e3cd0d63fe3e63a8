// The stock profile's cores: what a symbol change loads, the snap quote's
// figures, the quote line's texts, the summary text, links and calls, and
// the Format page's field moves.
#include "profile/ProfileAnnotations.h"
#include "profile/ProfileCalls.h"
#include "profile/ProfileLoader.h"
#include "profile/QuoteLine.h"
#include "profile/QuoteProps.h"
#include "profile/SnapQuote.h"

#include "data/KestroBlock.h"
#include "server/ResultSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace profile;

namespace {

// A reply of one row from name/value pairs.
std::unique_ptr<CResultSet> Row(const std::vector<std::pair<std::string, std::string>>& cells) {
    // The names and the cells are added in two passes over the same pairs, so a value ends up
    // under its own name.
    auto set = std::make_unique<CResultSet>(1, static_cast<int>(cells.size()));
    for (const auto& c : cells) set->AddName(c.first);
    set->BeginRow();
    for (const auto& c : cells) set->AddCell(c.second);
    return set;
}

// A record of `days` trading days ending on `lastYmd`, closes from `closes`
// (cycled), highs +1, lows -1, volume 10 (hundreds).
void FillBars(CKestroBlock& b, int lastYmd, int days, const std::function<float(int)>& close) {
    CKestroDay d(lastYmd);
    // Steps back days - 1 trading days so that the loop's last bar lands on lastYmd.
    d.AddTradingDays(-(days - 1));
    b.m_barCount = days;
    // Emptying the lists first lets a block be filled a second time without the old bars staying
    // in front.
    b.m_closes.clear();
    b.m_highs.clear();
    b.m_lows.clear();
    b.m_opens.clear();
    b.m_volumes.clear();
    b.m_dates.clear();
    for (int i = 0; i < days; ++i) {
        // The callback gets the bar's index: 0 is the oldest bar and days - 1 the one on lastYmd.
        const float c = close(i);
        b.m_closes.push_back(c);
        b.m_highs.push_back(c + 1);
        b.m_lows.push_back(c - 1);
        b.m_opens.push_back(c);
        b.m_volumes.push_back(10);
        b.m_dates.push_back(static_cast<uint32_t>(d.GetYmd()));
        d.AddTradingDays(1);
    }
    // Taken from lastYmd and not from d, which is one trading day further on after the loop.
    b.m_lastDate = CKestroDay(lastYmd);
}

// ---- the loader

struct FakeView : IProfileView {
    bool shown = true;
    Tab active = Tab::Quote;
    // One entry per logged call, in the order of the calls. RepaintQuoteLine, SetSummary and
    // SettleReference leave no entry, so an empty log says nothing about them.
    std::vector<std::string> log;
    bool IsBarShown() const override { return shown; }
    Tab ActiveTab() const override { return active; }
    void ClearSnapQuote() override { log.push_back("clear-snap"); }
    void RepaintQuoteLine() override {}
    void ClearPanes() override { log.push_back("clear-panes"); }
    void FillSnapQuote() override { log.push_back("fill-snap"); }
    void SetSummary(const std::string&) override {}
    void LoadTab(Tab t) override { log.push_back(std::string("load ") + TabLabel(t)); }
    void ClearTab(Tab t) override { log.push_back(std::string("clear ") + TabLabel(t)); }
    void SettleReference() override {}
    // Joins the texts with '|' into a single entry. An empty list still logs "notes " with its
    // blank, so showing no notes can be told from not being called.
    void ShowAnnotations(const CAnnotationList& notes) override {
        std::string texts;
        for (const auto& n : notes) texts += (texts.empty() ? "" : "|") + n->m_text;
        log.push_back("notes " + texts);
    }
    // Compares whole entries, so "load Group" has to be spelled with the tab's label exactly as
    // logged.
    int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
};

// A hub that answers subscriptions with its record and keeps what it is asked.
struct FakeProfileHub : pv::MessageTarget {
    // The target is destroyed while the hub is still whole; in the base class's destructor a
    // virtual call would no longer reach the WndProc below.
    ~FakeProfileHub() override { DestroyTarget(); }
    RTQUOTE record{};
    std::vector<std::pair<std::string, int>> subscribed;
    std::vector<std::string> unsubscribed;
    int unregistered = 0;
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message == WM_QF_SUBSCRIBE) {
            // What lParam points to depends on the message: a request block when subscribing, a
            // plain symbol text when unsubscribing.
            auto* r = reinterpret_cast<QUOTE_REQUEST*>(lParam);
            // Symbol and type are copied out, so the lists stay valid after the sender's request
            // block is gone.
            subscribed.emplace_back(r->symbol, r->type);
            // The answer goes back through the request itself, as a pointer to the hub's own
            // record. The hub therefore has to outlive whoever keeps that pointer.
            r->quote = &record;
        } else if (message == WM_QF_UNSUBSCRIBE) {
            unsubscribed.emplace_back(reinterpret_cast<const char*>(lParam));
        } else if (message == WM_QF_UNREGISTER) {
            ++unregistered;
        }
        return 0;
    }
};

// The member order matters. The loader comes last, so the view, the hub and the maps its services
// use exist before it is built and are still there when it is destroyed.
struct LoaderRig {
    FakeView view;
    FakeProfileHub hub;
    bool withHub = true;
    // Doubles as the list of known symbols: one that is missing here makes loadRecord fail.
    std::map<std::string, int> exchange{{"ZEL", 7}, {"I:SPX", 10}, {"OLBE", 3}};
    int refreshed = 0;
    std::map<std::string, std::vector<std::string>> localNotes;
    // Services() runs while the rig is still being built, but it only stores lambdas that hold
    // this; the members they read are declared above.
    CProfileLoader loader{view, Services()};
    PROFILE_SERVICES Services() {
        PROFILE_SERVICES s;
        s.feedSymbol = [](const std::string& sym) { return sym; };
        s.loadRecord = [this](const std::string& sym, long, CKestroBlock* out) {
            auto it = exchange.find(sym);
            if (it == exchange.end()) return false;
            out->m_ticker = sym;
            out->m_companyName = sym + " Corp";
            out->m_exchangeCode = static_cast<uint8_t>(it->second);
            // The id is the length of the symbol, so ZEL gets 3 and OLBE 4. Tests that hand in a
            // chart's record rely on this to match it with the loaded security.
            out->m_securityId = static_cast<int>(sym.size());
            out->m_cik = "1007";
            out->m_hasQuote = 1;
            return true;
        };
        // The service returns a plain pointer, so release() gives up the reply and leaves it to
        // the receiver.
        s.queryFundamentals = [](const std::string&) { return Row({{"CIK", "1007"}}).release(); };
        s.refreshQuote = [this](CKestroBlock&) { ++refreshed; };
        // Looked up on each call, so a test can take the hub away between two loads by clearing
        // withHub. A null handle stands for no hub.
        s.hub = [this] { return withHub ? hub.GetSafeHwnd() : nullptr; };
        s.loadLocalAnnotations = [this](CKestroBlock& record, CAnnotationList* out) {
            // Indexing the map gives an empty list for a symbol without notes, and nothing is
            // added.
            for (const std::string& text : localNotes[record.m_ticker]) {
                out->push_back(std::make_unique<CAnnotation>());
                out->back()->m_text = text;
            }
        };
        return s;
    }
};

} // namespace

TEST(ProfileLoader, AHiddenBarKeepsTheSymbolAndLoadsItWhenShown) {
    LoaderRig rig;
    rig.view.shown = false;
    // The arguments are the symbol, its security id with -1 for unknown, the chart it comes from,
    // and whether to force a reload.
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    EXPECT_EQ(rig.loader.PendingSymbol(), "ZEL");
    // While hidden the bar neither touches the view nor subscribes; it just remembers the symbol.
    EXPECT_TRUE(rig.view.log.empty());
    EXPECT_TRUE(rig.hub.subscribed.empty());
    rig.view.shown = true;
    // Does the load that was put off, and in doing so empties the pending symbol.
    rig.loader.TakePending();
    EXPECT_EQ(rig.loader.Symbol(), "ZEL");
    EXPECT_TRUE(rig.loader.PendingSymbol().empty());
    EXPECT_EQ(rig.view.Count("fill-snap"), 1);
}

TEST(ProfileLoader, TheSameSymbolRefreshesOnlyTheQuoteAndForceKeepsTheFundamentals) {
    LoaderRig rig;
    // Without a hub the quote is refreshed through the refreshQuote service, which the rig counts.
    rig.withHub = false;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    ASSERT_EQ(rig.loader.FundamentalsAsked(), 1);
    rig.view.log.clear();
    rig.loader.LoadSymbol("zel", -1, nullptr, false);  // without case
    EXPECT_TRUE(rig.view.log.empty());
    // One refresh after two loads: it came from the repeated symbol, as the first load didn't call
    // the service.
    EXPECT_EQ(rig.refreshed, 1);
    // Force: everything again but the fundamentals.
    rig.loader.SetLoaded(Tab::Fundamentals);
    // Sets the flags by hand, as if both tabs had been opened, so the forced load shows which of
    // them it resets.
    rig.loader.SetLoaded(Tab::Positions);
    rig.loader.LoadSymbol("ZEL", -1, nullptr, true);
    EXPECT_EQ(rig.view.Count("fill-snap"), 1);
    // Still one query in all: the forced load kept the reply it had, and the tab's loaded flag
    // with it.
    EXPECT_EQ(rig.loader.FundamentalsAsked(), 1);
    EXPECT_TRUE(rig.loader.IsLoaded(Tab::Fundamentals));
    EXPECT_FALSE(rig.loader.IsLoaded(Tab::Positions));
    ASSERT_NE(rig.loader.Fundamentals(), nullptr);
    // Another symbol asks again.
    rig.loader.LoadSymbol("OLBE", -1, nullptr, false);
    // A changed symbol makes the kept reply useless, so it is asked for again and the flag is
    // dropped.
    EXPECT_EQ(rig.loader.FundamentalsAsked(), 2);
    EXPECT_FALSE(rig.loader.IsLoaded(Tab::Fundamentals));
}

TEST(ProfileLoader, TheSubscriptionFollowsTheExchangeCodeAndTheOldSymbolLeaves) {
    LoaderRig rig;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    rig.loader.LoadSymbol("I:SPX", -1, nullptr, false);   // code 10 asks for no exchange
    rig.loader.LoadSymbol("NOSUCH", -1, nullptr, false);  // the hub still quotes it
    // Exchange code 7 is passed on as it is, 10 turns into 0, and a symbol without a record asks
    // with 0 too.
    const std::vector<std::pair<std::string, int>> want{{"ZEL", 7}, {"I:SPX", 0}, {"NOSUCH", 0}};
    EXPECT_EQ(rig.hub.subscribed, want);
    // Each change unsubscribes the symbol before it. NOSUCH is missing because it is still the
    // shown one.
    EXPECT_EQ(rig.hub.unsubscribed, (std::vector<std::string>{"ZEL", "I:SPX"}));
    EXPECT_TRUE(rig.loader.IsLiveQuote(&rig.hub.record));
    // The two states are separate: no record was found for NOSUCH, yet its live quote is in use.
    EXPECT_FALSE(rig.loader.RecordLoaded());
    rig.loader.Unregister();
    EXPECT_EQ(rig.hub.unregistered, 1);
}

TEST(ProfileLoader, AChartsRecordIsTakenOverAndAForeignListingIsNotQuoted) {
    LoaderRig rig;
    // BMW is not among the rig's known symbols, so the name and the id checked below can only come
    // from this block.
    CKestroBlock chart;
    chart.m_ticker = "BMW";
    chart.m_companyName = "Bavarian Motor";
    chart.m_securityId = 77;
    chart.m_countryName = "DE";
    rig.loader.LoadSymbol("bmw", 77, &chart, false);
    // The symbol was typed in small letters; the ticker of the chart's record replaces it.
    EXPECT_EQ(rig.loader.Symbol(), "BMW");  // the record's ticker
    EXPECT_EQ(rig.loader.DisplayName(), "Bavarian Motor");
    // A hub is at hand here, so the empty list shows that the record's country, DE, kept the
    // loader from subscribing.
    EXPECT_TRUE(rig.hub.subscribed.empty());
    // The same record again is the same security: nothing reloads.
    rig.view.log.clear();
    rig.loader.LoadSymbol("BMW", 77, &chart, false);
    EXPECT_TRUE(rig.view.log.empty());
    // Another id under the same symbol is a change.
    chart.m_securityId = 78;
    // The symbol alone doesn't identify a security. With 78 in place of 77 the same ticker is
    // loaded afresh.
    rig.loader.LoadSymbol("BMW", 78, &chart, false);
    EXPECT_EQ(rig.view.Count("fill-snap"), 1);
}

TEST(ProfileLoader, AnUnknownSymbolWithoutAQuoteIsShownBare) {
    LoaderRig rig;
    // With neither a record nor a hub nothing is known about NOSUCH. With a hub it would still be
    // subscribed.
    rig.withHub = false;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    // Forgets the entries of ZEL's load, so the counts below belong to NOSUCH alone.
    rig.view.log.clear();
    rig.loader.LoadSymbol("NOSUCH", -1, nullptr, false);
    EXPECT_EQ(rig.loader.Symbol(), "NOSUCH");
    EXPECT_EQ(rig.loader.DisplayName(), "NOSUCH");
    EXPECT_FALSE(rig.loader.RecordLoaded());
    EXPECT_EQ(rig.view.Count("fill-snap"), 0);
    // The panes have to be emptied, or ZEL's data would stay on view under the new symbol.
    EXPECT_EQ(rig.view.Count("clear-panes"), 1);
}

TEST(ProfileLoader, EachTabLoadsOncePerSymbolAndListsEveryTime) {
    LoaderRig rig;
    rig.view.active = Tab::Positions;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    EXPECT_EQ(rig.view.Count("load Positions"), 1);  // the active tab at once
    EXPECT_EQ(rig.view.Count("load Inst. Holdings"), 0);
    // Positions was loaded along with the symbol, so selecting it does nothing more. Group loads
    // at its first selection only, and Lists at both of its two.
    for (Tab t : {Tab::Positions, Tab::Group, Tab::Group, Tab::Lists, Tab::Lists, Tab::InstHoldings, Tab::Quote})
        rig.loader.OnTabSelected(t);
    EXPECT_EQ(rig.view.Count("load Positions"), 1);
    EXPECT_EQ(rig.view.Count("load Group"), 1);
    EXPECT_EQ(rig.view.Count("load Lists"), 2);
    EXPECT_EQ(rig.view.Count("load Inst. Holdings"), 1);
    rig.loader.LoadSymbol("OLBE", -1, nullptr, false);
    rig.loader.OnTabSelected(Tab::Group);
    // The count covers both symbols: one load for ZEL and one for OLBE, whose arrival reset the
    // flag.
    EXPECT_EQ(rig.view.Count("load Group"), 2);
}

TEST(ProfileLoader, NewsLoadsWithItsTabOncePerSymbol) {
    LoaderRig rig;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    EXPECT_EQ(rig.view.Count("clear Stock News"), 1);  // another tab shows: the list empties
    EXPECT_EQ(rig.view.Count("load Stock News"), 0);
    rig.loader.OnTabSelected(Tab::StockNews);
    rig.loader.OnTabSelected(Tab::StockNews);
    EXPECT_EQ(rig.view.Count("load Stock News"), 1);
    // While the tab shows, the next symbol's headlines are asked at once.
    rig.view.active = Tab::StockNews;
    rig.loader.LoadSymbol("OLBE", -1, nullptr, false);
    // Two in all: ZEL's when the tab was selected, and OLBE's straight from LoadSymbol because the
    // tab is active.
    EXPECT_EQ(rig.view.Count("load Stock News"), 2);
    rig.loader.OnTabSelected(Tab::StockNews);
    // Loading with the symbol counts as the tab's one load, so selecting it again asks for
    // nothing.
    EXPECT_EQ(rig.view.Count("load Stock News"), 2);
    // A symbol nobody knows keeps the list until the tab is selected again.
    rig.withHub = false;
    rig.loader.LoadSymbol("NOSUCH", -1, nullptr, false);
    EXPECT_EQ(rig.view.Count("load Stock News"), 2);
    rig.loader.OnTabSelected(Tab::StockNews);
    // The skipped load left the tab unmarked, so this selection asks for the headlines.
    EXPECT_EQ(rig.view.Count("load Stock News"), 3);
}

TEST(ProfileLoader, TheNotesAreTheChartsElseTheLocalFilesWhenThereAreAny) {
    LoaderRig rig;
    rig.localNotes["OLBE"] = {"Local one", "Local two"};
    CAnnotationList chartNotes;
    chartNotes.push_back(std::make_unique<CAnnotation>());
    chartNotes.back()->m_text = "On the chart";
    CKestroBlock record;
    record.m_ticker = "ZEL";
    record.m_securityId = 3;
    FillBars(record, 20240315, 300, [](int i) { return 10.0f + static_cast<float>(i % 7); });
    PROFILE_CHART chart;
    chart.record = &record;
    // The chart holds the address of the notes and not the notes themselves, so chartNotes has to
    // live as long as the chart is in use.
    chart.annotations = &chartNotes;
    rig.loader.LoadSymbol("ZEL", 3, chart, false);
    EXPECT_EQ(rig.view.Count("notes On the chart"), 1);
    // The rig's own ZEL record has no bars, so 300 proves that the chart's record was taken.
    EXPECT_EQ(rig.loader.Record().GetBarCount(), 300);  // the chart's bars
    rig.loader.LoadSymbol("OLBE", -1, nullptr, false);
    EXPECT_EQ(rig.view.Count("notes Local one|Local two"), 1);
    rig.loader.LoadSymbol("I:SPX", -1, nullptr, false);  // no local notes: the tree stays empty
    // Counts entries that begin with "notes", whatever follows. The two are the chart's and
    // OLBE's; I:SPX adds none.
    EXPECT_EQ(std::count_if(rig.view.log.begin(), rig.view.log.end(),
                            [](const std::string& e) { return e.rfind("notes", 0) == 0; }),
              2);
}

TEST(ProfileLoader, TheSameSecurityFromAChartTakesItsRecordAndChangedChartDataReachesTheShownSymbol) {
    LoaderRig rig;
    rig.loader.LoadSymbol("ZEL", -1, nullptr, false);
    // The chart's record below must carry this same id, or it would count as another security and
    // cause a reload.
    ASSERT_EQ(rig.loader.SecurityId(), 3);
    CKestroBlock record;
    record.m_ticker = "ZEL";
    record.m_companyName = "ZEL Corp";
    record.m_securityId = 3;
    FillBars(record, 20240315, 260, [](int i) { return 20.0f + static_cast<float>(i); });
    CAnnotationList notes;
    PROFILE_CHART chart;
    chart.record = &record;
    chart.annotations = &notes;
    // The chart of the shown security: its record (bars) without a reload.
    rig.view.log.clear();
    rig.loader.LoadSymbol("ZEL", 3, chart, false);
    // Nothing is loaded again: only the chart's notes are shown.
    EXPECT_TRUE(std::all_of(rig.view.log.begin(), rig.view.log.end(),
                            [](const std::string& e) { return e.rfind("notes", 0) == 0; }));
    // The bars were taken over even though the symbol did not change and nothing was reloaded.
    EXPECT_EQ(rig.loader.Record().GetBarCount(), 260);
    EXPECT_EQ(rig.loader.FundamentalsAsked(), 1);
    // A note added on that chart: the tree and the snap quote follow.
    notes.push_back(std::make_unique<CAnnotation>());
    notes.back()->m_text = "Added";
    // The chart's block is changed in place. The loader shows 250 bars only after TakeChartData
    // has handed the block over again.
    record.m_barCount = 250;
    // The symbol is compared without case, and the result says whether the chart belongs to the
    // shown security.
    EXPECT_TRUE(rig.loader.TakeChartData("zel", chart));
    EXPECT_EQ(rig.view.Count("notes Added"), 1);
    EXPECT_EQ(rig.view.Count("fill-snap"), 1);
    EXPECT_EQ(rig.loader.Record().GetBarCount(), 250);
    // A chart of another symbol changes nothing.
    EXPECT_FALSE(rig.loader.TakeChartData("OLBE", chart));
    EXPECT_EQ(rig.view.Count("fill-snap"), 1);
}

// ---- the annotations tree's rows

TEST(ProfileAnnotations, RowTexts) {
    // Text and comment are joined by a colon and two blanks, and a text that opens with a date of
    // its own gets none in front. In the comment each pair of line breaks becomes one, in a single
    // pass: three breaks leave two, and four leave two as well.
    struct Case {
        int date;
        const char* text;
        const char* comment;
        const char* want;
    } cases[] = {
        {20030415, "Split", "", "04/15/03, Split"},
        {20030415, "3/4 typed date", "", "3/4 typed date"},
        {20100105, "Gap", "A\r\n\r\nB", "01/05/10, Gap:  A\r\nB"},
        {19991231, "Note", "one line", "12/31/99, Note:  one line"},
        {20200101, "Runs", "x\r\n\r\n\r\ny\r\n\r\n\r\n\r\nz", "01/01/20, Runs:  x\r\n\r\ny\r\n\r\nz"},
        {20200101, "Lone", "a\nb\r\n", "01/01/20, Lone:  a\nb\r\n"},
    };
    for (const Case& c : cases) {
        CAnnotation note;
        note.m_date = c.date;
        note.m_text = c.text;
        note.m_comment = c.comment;
        EXPECT_EQ(AnnotationRowText(note), c.want) << c.text;
    }
}

// ---- snap quote figures

TEST(SnapQuote, PerformanceFromTheBars) {
    CKestroBlock b;
    // 300 days ending Wed 2024-05-15; closes rise by 0.1 a day from 50.
    FillBars(b, 20240515, 300, [](int i) { return 50 + 0.1f * i; });
    // The last 250 of 300 bars are 50 to 299, so bar 10 is outside and bar 60 inside. Were the
    // older one counted, the high would be 500.
    b.m_highs[10] = 500;   // older than 250 bars: not in the range
    b.m_highs[60] = 200;   // inside
    // Bar 100 lies within the range, so a zero taken as a price would become the 52-week low.
    b.m_lows[100] = 0;     // missing lows do not count
    // A rank of -1 stands for none; the two set below are the current and the previous one.
    for (int& r : b.m_ranks) r = -1;
    b.m_ranks[0] = 81;
    b.m_ranks[1] = 64;
    CSnapQuoteData d;
    d.Fill("ZEL", b, nullptr, nullptr);
    const CDataBox& p = d.Get(kPerformance);
    EXPECT_EQ(p.Value(rows::k52High), "200 ");  // whole prices keep the blank before a fraction
    // With rising closes the lowest low is at bar 50, the first in range: 50 + 5 - 1 = 54.
    EXPECT_FLOAT_EQ(d.m_low52, 50 + 0.1f * 50 - 1);
    EXPECT_FLOAT_EQ(d.m_last, 50 + 0.1f * 299);
    EXPECT_FLOAT_EQ(d.m_prevClose, 50 + 0.1f * 298);
    // Bases: the last close of March (quarter) and of December (year).
    int march = -1, december = -1;
    // Each match overwrites the one before, so both end at the last bar ahead of their date. This
    // needs the dates in ascending order.
    for (int i = 0; i < 300; ++i) {
        if (b.m_dates[i] < 20240401u) march = i;
        if (b.m_dates[i] < 20240101u) december = i;
    }
    EXPECT_FLOAT_EQ(d.m_quarterBase, b.m_closes[march]);
    EXPECT_FLOAT_EQ(d.m_yearBase, b.m_closes[december]);
    // The closes are 79.8 and 79.9, and 0.1 / 79.8 is 0.125%, shown with one decimal.
    EXPECT_EQ(p.Value(rows::kToday), "+0.1%");
    EXPECT_EQ(p.Value(rows::kRsRank), "81%");
    EXPECT_EQ(p.Value(rows::kPrevRsRank), "64%");
    EXPECT_EQ(p.Value(rows::kLastDate), "05/15/24");
    EXPECT_TRUE(d.Get(kDividend).Value(rows::kYield).empty());  // no dividends
    EXPECT_EQ(d.Get(kRank).Value(0, 0), "81");
    EXPECT_TRUE(d.Get(kRank).Value(0, 1).empty());
}

TEST(SnapQuote, DividendAndFundamentalsRows) {
    CKestroBlock b;
    // The flat close of 100 is half the "Last Trade" of 200 below, so ratios are halved: price to
    // book goes from 4 to 2.00 and price to cash flow from 10 to 5.00.
    FillBars(b, 20240515, 60, [](int) { return 100.0f; });
    // After a 2:1 split the fundamentals still price at 200: their ratios
    // are restated at the last close.
    auto f = Row({{"Last Trade", "200"}, {"Price To Book", "4"}, {"Latest Price/Cash Flow", "10"},
                  {"EPS", "5"}, {"Latest Shares out", "2000000"}, {"Latest Shares Report Date", "2023-11-30"},
                  {"Short Shares", "4000"}, {"Short Date", "2024-04-30"}, {"year_end", "1231"},
                  {"sic_code", "3571"}, {"Used Def Code", "Y"}, {"CIK", "0000001007"}});
    auto div = Row({{"Dividend", "2"}, {"Dividend Amount", "0.5"}, {"Dividend ExDate", "2024-08-15 00:00:00"},
                    {"Dividend Code", "cs"}, {"5yr Div Growth", "3.26"}});
    CSnapQuoteData d;
    d.Fill("ZEL", b, f.get(), div.get());
    const CDataBox& fu = d.Get(kFundamentals);
    EXPECT_EQ(fu.Value(rows::kPriceBook), "2.00");
    EXPECT_EQ(fu.Value(rows::kPriceCash), "5.00");
    // Worked out directly from the close and the earnings, 100 / 5, so no restating is needed.
    EXPECT_EQ(fu.Value(rows::kPe), "20.00");
    // Two million shares at the last close of 100.
    EXPECT_EQ(fu.Value(rows::kMktCap), "200.0M");
    EXPECT_EQ(fu.Label(rows::kSharesOut), "Shrs Out (Nov '23)");
    // Average volume 50 bars x 10 hundreds x 100 x 0.02 = 1000 shares a day.
    EXPECT_EQ(fu.Value(rows::kShortInt), "4.0 dys");
    EXPECT_EQ(fu.Label(rows::kShortInt), "Short Int.(04-30)");
    EXPECT_EQ(fu.Value(rows::kYearEnd), "Dec");
    EXPECT_EQ(d.Get(kClassification).Value(rows::kSic), "3571*");
    // The leading zeros are kept for display, unlike in the calls that need the CIK as a number.
    EXPECT_EQ(d.Get(kListing).Value(rows::kCik), "0000001007");
    const CDataBox& dv = d.Get(kDividend);
    // The yield rests on the yearly "Dividend" of 2 at a close of 100, not on the single payment
    // of 0.5.
    EXPECT_EQ(dv.Value(rows::kYield), "2.0%");
    EXPECT_EQ(dv.Label(rows::kLastDiv), "Last Div (8/15)");
    EXPECT_EQ(dv.Value(rows::kDivType), "Cash + Stock");
    EXPECT_EQ(dv.Value(rows::kGrowth), "+3.3%");
    // dv and fu refer to boxes inside d, so they show the cleared state. Clear also has to restore
    // the labels that Fill extended with dates, or an old date would stand beside the next symbol.
    d.Clear();
    EXPECT_EQ(dv.Label(rows::kLastDiv), "Last Div");
    EXPECT_EQ(fu.Label(rows::kShortInt), "Short Int.");
    EXPECT_TRUE(fu.Value(rows::kPriceBook).empty());
}

TEST(SnapQuote, YearEndInEveryForm) {
    // Three digits are read as MMDD without the leading zero, so "930" is September. What gives no
    // month, such as "13" or five digits, is shown as it is. The fiscal date counts when the year
    // end is empty, and if it can't be read the result is empty.
    const struct { const char* yearEnd; const char* fiscal; const char* shown; } cases[] = {
        {"1231", "", "Dec"}, {"12", "", "Dec"}, {"0131", "", "Jan"}, {"930", "", "Sep"}, {"13", "", "13"},
        {"12310", "", "12310"}, {"Dec", "", "Dec"}, {"J6", "", "J6"}, {"", "2023-06-30", "Jun"},
        {"", "20230331", "Mar"}, {"", "junk", ""}};
    // Every month in its four-digit (MMDD) and two-digit (MM) forms.
    for (int m = 1; m <= 12; ++m) {
        char mmdd[8], mm[4];
        // Day 28 exists in every month, so each of the twelve texts is a real date.
        std::snprintf(mmdd, sizeof mmdd, "%02d28", m);
        std::snprintf(mm, sizeof mm, "%02d", m);
        EXPECT_EQ(YearEndText(mmdd, ""), MonthName(m)) << mmdd;
        EXPECT_EQ(YearEndText(mm, ""), MonthName(m)) << mm;
    }
    EXPECT_EQ(YearEndText("7", ""), "7");  // one character: as it is
    for (const auto& c : cases) EXPECT_EQ(YearEndText(c.yearEnd, c.fiscal), c.shown) << c.yearEnd << c.fiscal;
}

TEST(SnapQuote, LiveQuotesMoveThePerformanceRowsPastTheThreshold) {
    CKestroBlock b;
    FillBars(b, 20240515, 30, [](int) { return 10.0f; });
    CSnapQuoteData d;
    d.Fill("ZEL", b, nullptr, nullptr);
    RTQUOTE q{};
    // That is 0.01% away from the close of 10, too little to redraw the rows.
    q.last = 10.001f;
    EXPECT_FALSE(d.LiveUpdate(q));
    q.last = 12;
    EXPECT_TRUE(d.LiveUpdate(q));
    // The bars' highs are 11, so 12 sets a new high. It comes from the last price, as the quote's
    // own high is still zero.
    EXPECT_EQ(d.Get(kPerformance).Value(rows::k52High), "12 ");
    // (12 - 10) / 10, measured from the previous close.
    EXPECT_EQ(d.Get(kPerformance).Value(rows::kToday), "+20.0%");
}

TEST(SnapQuote, BoxWidthsAndPlacing) {
    CDataBox one;
    one.m_labelWidth = 40;
    one.m_valueWidth = 30;
    EXPECT_EQ(one.GetWidth(), 40 + 30 + 4 + 6);
    one.m_valueColumns = 3;
    one.m_secondWidth = one.m_thirdWidth = 10;
    // The further value columns add their 10 + 10, and the spacing grows from 6 to 12, giving 106
    // in all.
    EXPECT_EQ(one.GetWidth(), 40 + 30 + 20 + 4 + 12);
    one.SetLabel(9, "tenth");
    // A label in row 9 makes the box lay its rows out side by side: twice 40 + 30 + 2, with 9
    // between, is 153. The second and third value widths don't enter into it.
    EXPECT_EQ(one.GetWidth(), 2 * (40 + 30 + 2) + 9);

    CSnapQuoteData d;
    // Every character counts as 6 wide, so the layout doesn't depend on a real font.
    d.Measure([](const std::string& s, void*) { return static_cast<int>(s.size()) * 6; }, nullptr, 14);
    SNAP_FLAGS flags;
    const SNAP_LAYOUT wide = PlaceBoxes(d, flags, 2000, 7);
    EXPECT_EQ(wide.left[kPerformance], 7);
    EXPECT_EQ(wide.width[kClassification], 0);  // off by default
    // The last box is stretched to the right margin: it ends at 1993, not where its text would.
    EXPECT_EQ(wide.left[kFundamentals] + wide.width[kFundamentals], 2000 - 7);  // to the right edge
    const SNAP_LAYOUT narrow = PlaceBoxes(d, flags, 300, 7);
    EXPECT_GT(narrow.width[kRank], 0);
    EXPECT_EQ(narrow.left[kRank] + narrow.width[kRank], 300 - 7);  // clipped
    // The rank box was already clipped at the edge, so no room is left and this box gets width 0,
    // as a box that is switched off does.
    EXPECT_EQ(narrow.width[kDividend], 0);
}

// ---- quote line

TEST(QuoteLine, TextsByQuoteKind) {
    QUOTE_LINE_STYLE style;
    QUOTE_LINE_INPUT in;
    in.symbol = "ZEL";
    in.displayName = "Zeller Inc";
    in.compositeCode = "us";
    EXPECT_EQ(BuildQuoteLine(in, style).full, "Zeller Inc (ZEL:us)");  // no quote: the name part
    in.quote.has = in.quote.live = true;
    // A reference into the input, so the later changes to q reach the next BuildQuoteLine without
    // being copied back.
    RTQUOTE& q = in.quote.quote;
    q.last = 10.5f;
    q.change = 0.25f;
    q.previousClose = 10.25f;
    q.high = 11;
    q.low = 10;
    q.volume = 1234567;
    q.tradeSize = 300;
    q.bid = 10.5f;
    q.ask = 10.75f;
    q.bidSize = 100;
    q.askSize = 200;
    // A time of 0:00 counts as no time, so field 9 shows the date, 03/15, until hour and minute
    // are set further down.
    q.hour = 0;
    q.minute = 0;
    q.date = 20240315;
    q.tick = 1;
    q.exchange = 'Q';
    style.fields = {9, 0, 1};
    QUOTE_LINE_TEXT t = BuildQuoteLine(in, style);
    // Field 0 is the change and field 1 its percentage, 0.25 / 10.25 = 2.4%. The exchange letter
    // closes the line whatever fields are chosen.
    EXPECT_EQ(t.full, "Zeller Inc (ZEL:us) +10.50  03/15  +.25  +2.4% Q");
    EXPECT_EQ(t.back, style.upBack);
    style.fields = DefaultQuoteFields();
    q.hour = 9;
    q.minute = 5;
    t = BuildQuoteLine(in, style);
    // Whole prices keep a blank where a fraction would stand, hence the three blanks after 11 and
    // 10.
    EXPECT_EQ(t.shortest, "ZEL +10.50  +.25  h 11   l 10   v 300  cv 1.2M  b 10.50  a 10.75  100x200  09:05 Q");
    // The forms differ in the name part alone, so comparing the first seven characters is enough.
    EXPECT_EQ(t.withComposite.substr(0, 7), "ZEL:us ");
    // Delayed quotes hide the trade details unless the record has a quote.
    in.quote.delayed = true;
    t = BuildQuoteLine(in, style);
    // The trade size, bid, ask and their sizes are gone, while the cumulative volume, the range
    // and the time stay.
    EXPECT_EQ(t.shortest, "ZEL +10.50  +.25  h 11   l 10   cv 1.2M  09:05 Q");
    q.change = -1;
    EXPECT_EQ(BuildQuoteLine(in, style).back, style.downBack);
    // No fields: the price alone; unchanged: the plain colours.
    style.fields.clear();
    q.change = 0;
    t = BuildQuoteLine(in, style);
    // The plus before the price is still there with a change of 0, so it doesn't come from the
    // change.
    EXPECT_EQ(t.shortest, "ZEL +10.50 Q");
    EXPECT_EQ(t.back, style.back);
    // Without a symbol, the idle text.
    EXPECT_EQ(BuildQuoteLine(QUOTE_LINE_INPUT{}, style).full, kQuoteLineIdleText);
}

TEST(QuoteLine, RecordTimesAndFieldsText) {
    QUOTE_LINE_STYLE style;
    style.fields = {9};
    QUOTE_LINE_INPUT in;
    in.symbol = "ZEL";
    in.quote.has = true;
    in.quote.quote.last = 5;
    // Hours and minutes as one number: 1545 reads 15:45. It is used because the quote itself
    // carries no time.
    in.recordTradeTime = 1545;
    in.quoteMessage = "Closed";
    EXPECT_EQ(BuildQuoteLine(in, style).shortest, "ZEL 5   15:45 Closed");
    in.endOfDay = true;
    in.recordLastDateYmd = 20240105;
    // An end-of-day record shows its last date in place of the time, and the quote message is
    // dropped too.
    EXPECT_EQ(BuildQuoteLine(in, style).shortest, "ZEL 5   01/05");
    // Commas, blanks and tabs all separate, empty items are skipped, and a repeated code keeps its
    // first place: the later 9 and 1 vanish.
    EXPECT_EQ(ParseQuoteFields("9, 0\t1,,2 3 4 5 6 7 8 9 1"), (std::vector<int>{9, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(JoinQuoteFields({0, 2, 9}), "0,2,9");
    EXPECT_EQ(FormatVolume(999), "999");
    EXPECT_EQ(FormatVolume(2.5e9f), "2.5B");
}

TEST(QuoteLine, NarrowWidthsFallBack) {
    QUOTE_LINE_TEXT t;
    t.full = std::string(40, 'a');
    t.withComposite = std::string(20, 'b');
    t.shortest = std::string(10, 'c');
    // One unit per character, so the three texts measure 40, 20 and 10.
    auto width = [](const std::string& s) { return static_cast<int>(s.size()); };
    EXPECT_EQ(FittingText(t, 50, width), t.full);
    EXPECT_EQ(FittingText(t, 25, width), t.withComposite);
    EXPECT_EQ(FittingText(t, 15, width), t.shortest);
    // Even when the shortest text is too wide it is returned whole; nothing is cut here.
    EXPECT_EQ(FittingText(t, 5, width), t.shortest);
}

// ---- summary, calls and links

TEST(ProfileSummary, AddressRules) {
    // Parts that are missing take their punctuation with them: the comma appears only between a
    // city and a state. The state "ff" is left out as if it were empty. A blank line closes the
    // address part, and a description alone comes without one.
    const struct {
        std::vector<std::pair<std::string, std::string>> cells;
        const char* text;
    } cases[] = {
        {{{"Suite", "Floor 9"}, {"City", "Boston"}}, "Boston \r\n\r\n"},  // no street: no suite
        {{{"Street", "1 Main"}, {"Suite", "Floor 9"}}, "1 Main\r\nFloor 9\r\n\r\n"},
        {{{"City", "Boston"}, {"State", "ff"}, {"Zip", "02110"}}, "Boston 02110\r\n\r\n"},
        {{{"City", "Boston"}, {"State", "MA"}, {"Zip", "02110"}}, "Boston, MA 02110\r\n\r\n"},
        {{{"State", "MA"}, {"Zip", "02110"}}, "MA 02110\r\n\r\n"},
        {{{"Zip", "02110"}}, "02110\r\n\r\n"},
        {{{"Tel", "555"}, {"Fax", "556"}, {"Long Description", "Makes things."}},
         "555\r\n556(fax)\r\n\r\nMakes things.\r\n"},
        {{{"Long Description", "Only this."}}, "Only this.\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(SummaryText(Row(c.cells).get()), c.text);
    std::string website;
    // The optional second argument receives the address by itself, while the text still shows it
    // on its own line.
    EXPECT_EQ(SummaryText(Row({{"Website", "www.zel.example"}}).get(), &website), "www.zel.example\r\n\r\n");
    EXPECT_EQ(website, "www.zel.example");
    EXPECT_EQ(SummaryText(nullptr), "");
}

TEST(ProfileCalls, TextsGoThroughTheCallBuilder) {
    EXPECT_EQ(FundamentalsCall("0000001007", "ZEL"), "view_variant_fundamentals('0000001007')");
    EXPECT_EQ(FundamentalsCall("", "O'NE"), "view_variant_fundamentals(fn_get_cik('O\\'NE'))");
    EXPECT_EQ(PositionsCall(7, "ZEL"), "inventory_view(7,'SECURITY',NULL)");
    EXPECT_EQ(PositionsCall(-1, "ZEL"), "inventory_view(fn_security_id('ZEL',NULL),'SECURITY',NULL)");
    // Here the CIK goes in unquoted as a number, so its leading zeros are dropped; the
    // fundamentals call above quotes it and keeps them.
    EXPECT_EQ(HoldingsCall("0000001007", "ZEL"), "view_institutional_holdings(NULL,1007, NULL)");
    // A CIK that is not all digits is never placed unquoted.
    EXPECT_EQ(HoldingsCall("1007);drop", "ZEL"), "view_institutional_holdings(NULL,fn_get_cik('ZEL'), NULL)");
    EXPECT_EQ(ReferenceCall(-1, "ZEL"), "reference_view(fn_security_id('ZEL',NULL))");
    EXPECT_EQ(ReferenceDataCall(3), "reference_view_data(3,'DAILY')");
    EXPECT_EQ(DividendCall(7), "view_dividend_info_by_id(7)");
    std::string why;
    // The result is optional; value_or turns a refusal into an empty text, which then fails the
    // comparison instead of reading a missing value.
    EXPECT_EQ(PasteSummaryCall("0000001007", "It's new", &why).value_or(""),
              "set_properties(1007,'long_bus_desc',0,NULL,'It\\'s new')");
    // An empty CIK, zero and letters name no company to write to, so there is no lookup by symbol
    // as in the calls above.
    for (const char* cik : {"", "0", "abc"}) {
        why.clear();
        EXPECT_FALSE(PasteSummaryCall(cik, "text", &why)) << cik;
        EXPECT_FALSE(why.empty());
    }
    // The pasted text alone already reaches the limit, and the call around it goes beyond.
    EXPECT_FALSE(PasteSummaryCall("1007", std::string(kUpdateCallLimit, 'x'), &why));
}

TEST(ProfileLinks, EncodedAndOnlyWebAddresses) {
    std::string why;
    // Each occurrence of the placeholder is replaced, and the value is encoded so that its '&' and
    // '=' can't add parameters of their own.
    EXPECT_EQ(BuildLink("https://x.example/c?id=~cik~&again=~cik~", "~cik~", "10 07&a=b", &why),
              "https://x.example/c?id=10%2007%26a%3Db&again=10%2007%26a%3Db");
    for (const char* bad : {"file:///etc/passwd?~cik~", "javascript:alert(~cik~)", "~cik~", "ftp://x/~cik~"}) {
        // Emptied for each address, so a reason left from the previous one can't satisfy the check
        // below.
        why.clear();
        EXPECT_EQ(BuildLink(bad, "~cik~", "1", &why), "") << bad;
        EXPECT_FALSE(why.empty());
    }
    EXPECT_EQ(WebsiteAddress("www.zel.example", &why), "http://www.zel.example");
    // A colon before a port number is not mistaken for the end of a scheme, as the one in
    // "mailto:" below is.
    EXPECT_EQ(WebsiteAddress("zel.example:8080/x", &why), "http://zel.example:8080/x");
    // The scheme is recognised in any case, and the address is returned as written.
    EXPECT_EQ(WebsiteAddress("HTTPS://zel.example", &why), "HTTPS://zel.example");
    EXPECT_EQ(WebsiteAddress("file:///etc/passwd", &why), "");
    EXPECT_EQ(WebsiteAddress("mailto:a@b", &why), "");
    EXPECT_EQ(WebsiteAddress("", &why), "");
}

// ---- the Format page

TEST(QuoteProps, FieldsMoveBetweenTheLists) {
    CQuoteFieldChoice c({0, 2, 3});
    // The codes run from 0 to 9 and each is in exactly one of the two lists; those not chosen
    // stand here in code order.
    EXPECT_EQ(c.Available(), (std::vector<int>{1, 4, 5, 6, 7, 8, 9}));
    c.Add({6, 0});  // codes 9 and 1, in list order
    EXPECT_EQ(c.Chosen(), (std::vector<int>{0, 2, 3, 1, 9}));
    // The first list holds positions among the available fields, the second the selection among
    // the chosen ones, which marks where to insert.
    c.Insert({0}, {});  // nothing chosen: nothing happens
    EXPECT_EQ(c.Chosen().size(), 5u);
    // Available is now 4, 5, 6, 7, 8, so positions 1 and 0 are the codes 5 and 4. They go in by
    // list order, not in the order given.
    c.Insert({1, 0}, {2, 1});  // 4 and 5 before the first selected (2)
    EXPECT_EQ(c.Chosen(), (std::vector<int>{0, 4, 5, 2, 3, 1, 9}));
    // Positions refer to the list as it was before the call. Taken out one after another, 9 and
    // then 0, position 3 would have moved on to code 3 instead of 2.
    c.Remove({6, 0, 3});  // 9, 0 and 2 go back in code order
    EXPECT_EQ(c.Available(), (std::vector<int>{0, 2, 6, 7, 8, 9}));
    EXPECT_EQ(c.Chosen(), (std::vector<int>{4, 5, 3, 1}));
    const auto none = CQuoteFieldChoice::Buttons(false, false);
    EXPECT_FALSE(none.add || none.insert || none.remove);
    const auto both = CQuoteFieldChoice::Buttons(true, true);
    EXPECT_TRUE(both.add && both.insert && both.remove);
    // Insert needs a selection on both sides: the fields to move and the place to put them.
    const auto left = CQuoteFieldChoice::Buttons(true, false);
    EXPECT_TRUE(left.add && !left.insert && !left.remove);
    // An alignment outside the known values falls back to 0.
    EXPECT_EQ(CheckedAlignment(3), 0);
}
