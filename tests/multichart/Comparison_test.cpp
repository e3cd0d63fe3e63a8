// The comparison chart's document and view cores without a server: percent
// series from the base bar and the finishing pass, the ranges of the four
// view lengths, the ranking, dates and bars in three time frames, the date
// tick tables, the range menu's texts, a Cancel during a recompute, and the
// symbols of a ".lst" file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "multichart/ComparisonDoc.h"
#include "multichart/ComparisonView.h"
#include "platform/gfx/ImageCanvas.h"
#include "server/KestroDay.h"

namespace {

// Closes by symbol, right-aligned, for any time frame (the tests use daily).
struct FakeCloses {
    std::map<std::string, std::vector<float>> bySymbol;
    // Counts each call, even for an unknown symbol, so a test can prove that a recompute loads
    // nothing again.
    int loads = 0;
    int operator()(const std::string& symbol, float* closes, int count, int) {
        ++loads;
        auto it = bySymbol.find(symbol);
        if (it == bySymbol.end()) return 0;
        const std::vector<float>& v = it->second;
        const int m = std::min<int>(count, static_cast<int>(v.size()));
        // Three closes asked for as six bars land on bars 3 to 5, and bars 0 to 2 are not written.
        // A history longer than count gives its newest closes.
        for (int i = 0; i < m; ++i) closes[count - m + i] = v[v.size() - m + i];
        return m;
    }
};

// Cancels at the given step (-1 never).
struct CancelAt : ICompareProgress {
    explicit CancelAt(int at) : at(at) {}
    void Begin(int) override { steps = 0; }
    // With at = 0 this is true before any step, with at = 1 after the first one. Begin resets the
    // count, so one object can serve several runs.
    bool Cancelled() override { return at >= 0 && steps >= at; }
    void Step() override { ++steps; }
    void End() override {}
    int at;
    int steps = 0;
};

class CompareDocTest : public ::testing::Test {
protected:
    // The calendar is global state that another test may have filled. With it cleared, the trading
    // days are the plain weekdays, and the expected bars and dates below rely on that.
    void SetUp() override { ClearTradingCalendar(); }
    // A document over `n` daily bars ending on Friday 2026-12-11.
    std::unique_ptr<CCompareDoc> Make(int n, const std::vector<std::string>& symbols, int compareDate = 0,
                                      bool relative = false) {
        COMPARE_REQUEST req;
        req.relative = relative;
        CCompareDoc::Sources s;
        // Captures this, so the closes are read when the document loads them: a test may fill them
        // after Make but before OnNewDocument, and the fixture must outlive the document.
        s.loadCloses = [this](const std::string& sym, float* c, int count, int tf) { return closes(sym, c, count, tf); };
        // An empty vector becomes a null pointer, which is how the document learns that there is
        // no reference series.
        s.reference = [this](int) { return reference.empty() ? nullptr : &reference; };
        s.activeListSymbols = [symbols] { return symbols; };
        s.dailyBars = [n] { return n; };
        auto doc = std::make_unique<CCompareDoc>(req, s, std::array<int, 3>{0, 0, 0});
        // Fixes the window and its last date without a server. Closes are loaded only by
        // OnNewDocument, so a test can still change the compare bar in between.
        doc->Init(n, CKestroDay(20261211), {compareDate, 0, 0});
        return doc;
    }
    FakeCloses closes;
    std::vector<float> reference;
};

TEST_F(CompareDocTest, PercentFromBaseBarWithGapsCarriedForward) {
    // Absolute: base bar = the compare bar, or the symbol's first close when later.
    struct Case {
        const char* name;
        std::vector<float> closes;  // the last bars
        int compareBar;
        std::vector<float> want;    // the values of the last bars
    };
    const int n = 6;
    // A close of 0 is a gap. In the third case 12 over the base of 10 gives 20, the two gaps keep
    // that 20, and the close of 20 gives 100. In the last case the compare bar 1 has no close, so
    // the base is 8 at bar 2: 10 gives 25 and 4 gives -50.
    const Case cases[] = {
        {"base at bar 0", {10, 11, 12, 9, 10, 15}, 0, {0, 10, 20, -10, 0, 50}},
        {"base at bar 2", {10, 11, 12, 9, 12, 15}, 2, {-16.6667f, -8.3333f, 0, -25, 0, 25}},
        {"gap carried forward", {10, 0, 12, 0, 0, 20}, 0, {0, 0, 20, 20, 20, 100}},
        {"history after the compare bar", {0, 0, 8, 10, 12, 4}, 1, {0, 0, 0, 25, 50, -50}},
    };
    for (const Case& c : cases) {
        closes.bySymbol = {{"AAA", c.closes}};
        auto doc = Make(n, {"AAA"});
        // Set before OnNewDocument so that the first computation already uses this base.
        doc->m_compareBar[0] = c.compareBar;
        ASSERT_TRUE(doc->OnNewDocument(nullptr)) << c.name;
        const float* s = doc->GetSeries(0, 0);
        ASSERT_NE(s, nullptr);
        for (int i = 0; i < n; ++i) {
            // Bars before the first valid one carry no value, so their entries in want are not
            // compared.
            if (i < doc->GetFirstValid(0, 0)) continue;
            EXPECT_NEAR(s[i], c.want[static_cast<size_t>(i)], 1e-3) << c.name << " bar " << i;
        }
    }
}

TEST_F(CompareDocTest, RelativeToTheReferenceAndWithoutIt) {
    closes.bySymbol = {{"AAA", {10, 20, 30, 40}}};
    // The 0 at the last bar stands for a missing reference value; the line keeps the 50 of the bar
    // before it.
    reference = {100, 100, 200, 0};
    auto doc = Make(4, {"AAA"}, 0, true);
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    const float* s = doc->GetSeries(0, 0);
    // 10/100 is the base; 20/100 is twice it; 30/200 1.5 times; no reference: the bar before.
    EXPECT_NEAR(s[0], 0, 1e-4);
    EXPECT_NEAR(s[1], 100, 1e-3);
    EXPECT_NEAR(s[2], 50, 1e-3);
    EXPECT_NEAR(s[3], 50, 1e-3);
    // From here the source returns null. The document still opens, only without a computed line.
    reference.clear();
    auto none = Make(4, {"AAA"}, 0, true);
    ASSERT_TRUE(none->OnNewDocument(nullptr));
    // Not computed: the finishing pass leaves -100 from bar 0 on.
    EXPECT_FLOAT_EQ(none->GetLastValue(0, 0), -100.0f);
}

TEST_F(CompareDocTest, RangesOfTheFourViewLengthsOver1300Bars) {
    const int n = 1300;
    // With a base of 100 at bar 0, each value in percent is simply the close minus 100.
    std::vector<float> c(n, 100.0f);
    c[1000] = 300.0f;  // +200% before the "1 Year" range (1040 on)
    c[1100] = 50.0f;   // -50% in "1 Year" only
    c[1200] = 180.0f;  // +80% in "6 Month" (1170 on)
    c[1260] = 90.0f;   // -10% in "50 Day" (1250 on)
    closes.bySymbol = {{"AAA", c}};
    auto doc = Make(n, {"AAA"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    // Each range ends at the last bar, so its start is 1300 less its length: 260, 130 and 50 bars.
    EXPECT_EQ(doc->m_rangeStart[0][1], 1040);
    EXPECT_EQ(doc->m_rangeStart[0][2], 1170);
    EXPECT_EQ(doc->m_rangeStart[0][3], 1250);
    // Each shorter range loses one spike. The first sees all of them; the second starts after bar
    // 1000, so its maximum falls from 200 to 80; the third starts after bar 1100, so its minimum
    // rises from -50 to -10; the last starts after bar 1200 and its maximum is 0.
    const float want[4][2] = {{-50, 200}, {-50, 80}, {-10, 80}, {-10, 0}};
    for (int r = 0; r < 4; ++r) {
        EXPECT_NEAR(doc->m_rangeMin[0][r], want[r][0], 1e-3) << "range " << r;
        EXPECT_NEAR(doc->m_rangeMax[0][r], want[r][1], 1e-3) << "range " << r;
    }
}

TEST_F(CompareDocTest, RankingByFinalValueAndEmptyRanking) {
    closes.bySymbol = {{"A", {10, 11}}, {"B", {10, 30}}, {"C", {10, 5}}};
    // NONE has no entry in the fake closes, so its load returns 0 bars; it still takes a place in
    // the ranking.
    auto doc = Make(2, {"A", "B", "C", "NONE"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    // B +200, A +10, NONE 0 (no line), C -50.
    EXPECT_EQ(doc->GetOrder(0, 0), 1);
    EXPECT_EQ(doc->GetOrder(0, 1), 0);
    EXPECT_EQ(doc->GetOrder(0, 2), 3);
    EXPECT_EQ(doc->GetOrder(0, 3), 2);
    // A rank outside the list of symbols comes back unchanged.
    EXPECT_EQ(doc->GetOrder(0, 7), 7);
    EXPECT_EQ(doc->GetOrder(0, -1), -1);
    // A first valid bar equal to the bar count means that the symbol has no valid bar.
    EXPECT_EQ(doc->GetFirstValid(0, 3), 2);
    auto empty = Make(2, {});
    ASSERT_TRUE(empty->OnNewDocument(nullptr));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(empty->m_rangeMin[0][r], 0.0f);
        EXPECT_EQ(empty->m_rangeMax[0][r], 0.0f);
    }
}

TEST_F(CompareDocTest, DatesAndBarsInThreeTimeFrames) {
    auto doc = Make(1300, {});
    doc->BuildTickTables();
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    struct Case {
        int tf;
        int ymd;
        int bar;
    };
    // 4 December is five weekdays before the last bar, so 1294. Monday 7 December shares the week
    // of Friday 11 December and so bar 519. December 2025 lies twelve months back: 239 - 12 = 227.
    // Dates after the window are not clamped: the next Monday gives 1300 and January 2027 gives
    // 240.
    const Case cases[] = {
        {0, 20261211, 1299}, {0, 20261210, 1298}, {0, 20261204, 1294}, {0, 20261214, 1300},
        {1, 20261211, 519},  {1, 20261207, 519},  {1, 20261204, 518},  {1, 20261120, 516},
        {2, 20261211, 239},  {2, 20261130, 238},  {2, 20251215, 227},  {2, 20270105, 240},
    };
    for (const Case& c : cases) EXPECT_EQ(doc->DateToBar(c.tf, CKestroDay(c.ymd)), c.bar) << c.tf << " " << c.ymd;
    // Back again: weekly bars are Fridays, monthly bars the month's last trading day.
    EXPECT_EQ(doc->BarToDate(0, 1294).GetYmd(), 20261204);
    EXPECT_EQ(doc->BarToDate(1, 516).GetYmd(), 20261120);
    EXPECT_EQ(doc->BarToDate(2, 238).GetYmd(), 20261130);
    // The way back need not return the same day: 15 December 2025 maps to bar 227, which reads as
    // the last trading day of that month.
    EXPECT_EQ(doc->BarToDate(2, 227).GetYmd(), 20251231);
    // Unlike DateToBar, a bar past the end is held at the last date.
    EXPECT_EQ(doc->BarToDate(0, 1400).GetYmd(), 20261211);
    // Before the first bar: the first bar's date moved back.
    EXPECT_EQ(doc->BarToDate(0, -1).m_serial + 1, doc->BarToDate(0, 0).m_serial);
}

TEST_F(CompareDocTest, TickTablesAndSmallestGaps) {
    closes.bySymbol = {{"A", {1, 2}}};
    auto doc = Make(300, {"A"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    // Every month change is a tick; a quarter tick is a month tick; a year tick a quarter tick.
    const auto& months = doc->m_monthTicks[0];
    // 300 weekdays are 60 weeks, almost fourteen months, so at least thirteen month changes fall
    // inside the window.
    ASSERT_GE(months.size(), 13u);
    for (int q : doc->m_quarterTicks[0]) EXPECT_NE(std::find(months.begin(), months.end(), q), months.end());
    // A year tick sits on the first bar of January, not on the last bar of December.
    for (int y : doc->m_yearTicks[0]) EXPECT_EQ(doc->GetBarMonth(0, y), 1);
    // A tick is the first bar of its new month and is compared with the bar before it, so bar 0
    // cannot be one.
    for (int m : months) EXPECT_NE(doc->GetBarMonth(0, m), doc->GetBarMonth(0, m - 1));
    // Without holidays a month has 20 to 23 weekdays; a quarter at least 63.
    EXPECT_GE(doc->m_minMonthGap, 19);
    EXPECT_LE(doc->m_minMonthGap, 23);
    EXPECT_GE(doc->m_minQuarterGap, 62);
    // In the monthly time frame each bar starts a new month, so month ticks would tell nothing and
    // the table stays empty.
    EXPECT_TRUE(doc->m_monthTicks[2].empty());
    // Monthly: a year tick every twelve bars.
    const auto& years = doc->m_yearTicks[2];
    for (size_t i = 1; i < years.size(); ++i) EXPECT_EQ(years[i] - years[i - 1], 12);
    auto few = Make(10, {"A"});
    ASSERT_TRUE(few->OnNewDocument(nullptr));
    // Ten weekdays up to 11 December hold no quarter change, so there is no gap to measure and the
    // value stays at the largest 16-bit number.
    EXPECT_EQ(few->m_minQuarterGap, 32767);
}

TEST_F(CompareDocTest, CancelDuringRecomputeKeepsTheEarlierComparison) {
    closes.bySymbol = {{"A", {10, 20, 40}}, {"B", {10, 10, 5}}, {"C", {10, 15, 30}}};
    auto doc = Make(3, {"A", "B", "C"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    const float before = doc->GetLastValue(0, 0);
    // A copy, because a recompute may rewrite the document's own order.
    const std::vector<int> order = doc->m_sortOrder[0];
    // Cancels after one step, with three symbols to recompute, so the run stops partway. The
    // compare bar, values and order must then all be those from before the call.
    CancelAt cancel(1);
    EXPECT_FALSE(doc->SetCompareBar(0, 1, &cancel));
    EXPECT_EQ(doc->m_compareBar[0], 0);
    EXPECT_EQ(doc->m_symbolCount, 3);
    EXPECT_FLOAT_EQ(doc->GetLastValue(0, 0), before);
    EXPECT_EQ(doc->m_sortOrder[0], order);
    CancelAt never(-1);
    EXPECT_TRUE(doc->SetCompareBar(0, 1, &never));
    // The base moves from 10 to the 20 at bar 1, so the last close of 40 is now +100 instead of
    // +300.
    EXPECT_FLOAT_EQ(doc->GetLastValue(0, 0), 100.0f);
    EXPECT_EQ(doc->m_symbolCount, 3);
    // A cancelled first load opens no window.
    CancelAt first(0);
    auto cancelled = Make(3, {"A", "B"});
    EXPECT_FALSE(cancelled->OnNewDocument(&first));
}

TEST_F(CompareDocTest, AWeeklyCompareBarLeavesTheDailySeriesAndTheOtherWay) {
    std::vector<float> c(1300);
    // A ramp that restarts every 37 bars makes a moved base visible. Weekly bar 300 reads entry
    // 1080, a close of 17, while weekly bar 0 reads entry 780, a close of 13.
    for (int i = 0; i < 1300; ++i) c[static_cast<size_t>(i)] = 10.0f + static_cast<float>(i % 37);
    closes.bySymbol = {{"A", c}};
    auto doc = Make(1300, {"A"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    ASSERT_TRUE(doc->LoadWeeklyMonthly());
    // Copied out, since GetSeries points into the document and a later recompute changes what is
    // there.
    const std::vector<float> daily(doc->GetSeries(0, 0), doc->GetSeries(0, 0) + 1300);
    const std::vector<float> weekly(doc->GetSeries(1, 0), doc->GetSeries(1, 0) + 520);
    // Taken after the weekly and monthly histories are in, so any further load would show up as a
    // difference.
    const int loads = closes.loads;
    ASSERT_TRUE(doc->SetCompareBar(1, 300, nullptr));
    EXPECT_EQ(std::vector<float>(doc->GetSeries(0, 0), doc->GetSeries(0, 0) + 1300), daily);
    EXPECT_NEAR(doc->GetSeries(1, 0)[300], 0.0f, 1e-4);
    const std::vector<float> weeklyAt300(doc->GetSeries(1, 0), doc->GetSeries(1, 0) + 520);
    EXPECT_NE(weeklyAt300, weekly);
    ASSERT_TRUE(doc->SetCompareBar(0, 900, nullptr));
    EXPECT_EQ(std::vector<float>(doc->GetSeries(1, 0), doc->GetSeries(1, 0) + 520), weeklyAt300);
    EXPECT_NEAR(doc->GetSeries(0, 0)[900], 0.0f, 1e-4);
    // Histories come once; later changes only recompute.
    EXPECT_EQ(closes.loads, loads);
    // A compare bar outside the window is clamped into it.
    ASSERT_TRUE(doc->SetCompareBar(2, 999, nullptr));
    // The monthly window has 240 bars, so 999 becomes its last bar, 239.
    EXPECT_EQ(doc->m_compareBar[2], 239);
}

TEST_F(CompareDocTest, TitlesAndTheSymbolsOfARequest) {
    COMPARE_REQUEST req;
    req.relative = true;
    req.symbol = "AAA";
    req.groupSymbol = "GRP";
    req.groupName = "Software";
    CCompareDoc::Sources s;
    // Delivers no closes at all: titles and symbols must come out right even when no symbol has a
    // line.
    s.loadCloses = [](const std::string&, float*, int, int) { return 0; };
    s.activeListTitle = "Watch List";
    CCompareDoc doc(req, s, {0, 0, 0});
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    // The request names its own symbols, so the active list is not asked; the stock comes first
    // and its group second.
    ASSERT_EQ(doc.m_symbols, (std::vector<std::string>{"AAA", "GRP"}));
    // The group's symbol is shown under the group's name, while a symbol without such a name is
    // shown as itself.
    EXPECT_EQ(doc.DisplayName(1), "Software");
    EXPECT_EQ(doc.DisplayName(0), "AAA");
    EXPECT_EQ(doc.GetTitle(), "Comparison Relative to I:SPX of Watch List");
    COMPARE_REQUEST indices;
    indices.indices = true;
    CCompareDoc idx(indices, s, {0, 0, 0});
    ASSERT_TRUE(idx.OnNewDocument(nullptr));
    // An index request brings its own four symbols, and its title leaves out the active list's.
    EXPECT_EQ(idx.m_symbols, (std::vector<std::string>{"I:DJI", "QQQ", "I:SPX", "I:RUT"}));
    EXPECT_EQ(idx.GetTitle(), "Comparison of Market Indices");
}

TEST_F(CompareDocTest, AListFileGivesItsSymbols) {
    const std::string dir = std::string(PV_BINARY_DIR) + "/multichart_compare_list";
    std::filesystem::create_directories(dir);
    const std::string path = dir + "/tech.lst";
    {
        // Binary mode keeps the \r\n endings as written on every platform. The enclosing block
        // closes the stream, so the text is on disk before the document reads it.
        std::ofstream f(path, std::ios::binary);
        // The first line is a heading and gives no symbol. A symbol ends at a comma or tab and is
        // turned to upper case, so "bbb, note" gives BBB; the blank line is skipped.
        f << "Tech Leaders List\r\nAAA\r\nbbb, note\r\n\r\nCCC\tx\r\n";
    }
    COMPARE_REQUEST req;
    req.listFile = path;
    CCompareDoc::Sources s;
    s.loadCloses = [](const std::string&, float*, int, int) { return 0; };
    s.activeListTitle = "Watch List";
    CCompareDoc doc(req, s, {0, 0, 0});
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    EXPECT_EQ(doc.m_symbols, (std::vector<std::string>{"AAA", "BBB", "CCC"}));
    // The title is a fixed text here, neither the active list's title nor the heading in the file.
    EXPECT_EQ(doc.GetTitle(), "Comparison of Active Stock List");
    EXPECT_TRUE(ReadCompareListFile(dir + "/missing.lst").empty());
}

TEST(CompareRangeText, ItemsOfTheRangeMenu) {
    struct Case {
        int tf, bars;
        const char* want;
    };
    // A year is 260 daily, 52 weekly or 12 monthly bars. 390 / 260 gives 1.5 years, while 550 /
    // 260, about 2.1, reads as 2 years. Lengths short of a year are named in months, weeks or
    // days. The weekly year texts have a space before the tab, which the comparison includes.
    const Case cases[] = {
        {0, 1300, "5 Years\tF9"}, {0, 260, "1 Year\tF9"}, {0, 130, "6 Months\tF9"}, {0, 50, "50 Days\tF9"},
        {0, 550, "2 Years\tF9"},  {0, 390, "1.5 Years\tF9"}, {1, 520, "10 Years \tF9"}, {1, 364, "7 Years \tF9"},
        {1, 52, "1 Year \tF9"},   {1, 30, "30 Weeks\tF9"}, {2, 240, "20 Years\tF9"}, {2, 12, "1 Year\tF9"},
        {2, 7, "7 Months\tF9"},
    };
    for (const Case& c : cases) EXPECT_EQ(CompareRangeText(c.tf, c.bars, 9), c.want) << c.tf << " " << c.bars;
}

TEST_F(CompareDocTest, ViewRangesLegendAndAPicture) {
    std::vector<float> a(1300), b(1300);
    for (int i = 0; i < 1300; ++i) {
        a[static_cast<size_t>(i)] = 50 + i * 0.05f;
        b[static_cast<size_t>(i)] = 80 - i * 0.02f;
    }
    closes.bySymbol = {{"AAA", a}, {"BBB", b}};
    auto doc = Make(1300, {"AAA", "BBB"});
    ASSERT_TRUE(doc->OnNewDocument(nullptr));
    // The view gets a plain pointer, so the document has to live longer; declared first, it is
    // destroyed last.
    CCompareViewCore view(doc.get());
    pv::gfx::ImageCanvas canvas(800, 500);
    view.FillLegend(canvas);
    view.Layout(canvas, 800, 500);
    const std::vector<std::string> texts = view.RangeMenuTexts();
    EXPECT_EQ(texts, (std::vector<std::string>{"5 Years\tF9", "1 Year\tF10", "6 Months\tF11", "50 Days\tF12"}));
    ASSERT_EQ(view.Legend().size(), 2u);
    EXPECT_EQ(view.Legend()[0].name, "AAA");
    // AAA runs from 50 to 50 + 1299 x 0.05 = 114.95, which is 2.299 times the base.
    EXPECT_EQ(view.Legend()[0].value, "+129.90%");
    EXPECT_TRUE(view.SetTimeRange(3));
    // Range 3 is the 50-day view: 1300 - 50 = 1250.
    EXPECT_EQ(view.m_layout.m_firstBar, 1250);
    // The bar under an x of the plot, clamped to the bars shown.
    EXPECT_EQ(view.BarAt(-50), 1250);
    EXPECT_EQ(view.BarAt(5000), 1299);
    view.PaintScreen(canvas, 800, 500);
    // The plot shows something besides the background.
    int other = 0;
    const pv::gfx::Bitmap& bmp = canvas.GetBitmap();
    // The mask drops the top byte, so a pixel is compared with the background by colour alone.
    for (int i = 0; i < bmp.Width() * bmp.Height(); ++i)
        if ((bmp.Data()[i] & 0xFFFFFF) != 0x000080) ++other;
    // Out of 400,000 pixels this is a low bound: it proves that something was drawn without tying
    // the test to exact line shapes or fonts.
    EXPECT_GT(other, 500);
}

} // namespace
