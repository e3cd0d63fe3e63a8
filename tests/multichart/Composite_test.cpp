// The composite trend chart without a window: the rows a reply keeps (the
// empty newest row, the 7,800-row cap, the member-average filter), the
// series values (thin rows, cumulative sums), the price gaps, the zoom
// ranges, the layout formulas, the scale step search, flat panes and the
// view's zooms, the printed page's strokes.
#include "multichart/CompositeDoc.h"
#include "multichart/CompositePaint.h"
#include "multichart/CompositeView.h"

#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "server/KestroDay.h"

#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <limits>

#include <memory>
#include <string>
#include <vector>

namespace {

struct CompositeRow {
    std::string ct, count, date, last, open, high, low;
};

// A reply newest first: row 0 the newest date.
std::unique_ptr<CResultSet> CompositeReply(const std::vector<CompositeRow>& rows) {
    auto rs = std::make_unique<CResultSet>(static_cast<int>(rows.size()), 7);
    for (const char* n : {"ct_value", "count", "trade_date", "last", "open", "high", "low"}) rs->AddName(n);
    for (const CompositeRow& r : rows) {
        rs->BeginRow();
        for (const std::string* c : {&r.ct, &r.count, &r.date, &r.last, &r.open, &r.high, &r.low}) rs->AddCell(*c);
    }
    return rs;
}

// n rows of count `members` and value 1, closes 10 (newest date 2024-03-15 and back one weekday a row).
std::vector<CompositeRow> PlainRows(int n, int members = 100) {
    std::vector<CompositeRow> rows;
    CKestroDay day(20240315);
    for (int i = 0; i < n; ++i) {
        rows.push_back({"1", std::to_string(members), day.FormatYmd(), "10", "10", "11", "9"});
        day.AddDays(-1);
    }
    return rows;
}

std::unique_ptr<CResultSet> CompositeLookup() {
    auto rs = std::make_unique<CResultSet>(3, 3);
    for (const char* n : {"series_id", "series_desc", "plot"}) rs->AddName(n);
    const char* rows[3][3] = {{"1", "Line", "line"}, {"2", "Bars", "UPDN"}, {"3", "Sum", "Cumulative"}};
    for (auto& r : rows) {
        rs->BeginRow();
        for (const char* c : r) rs->AddCell(c);
    }
    return rs;
}

class CompositeTest : public ::testing::Test {
protected:
    void SetUp() override { ClearTradingCalendar(); }
    CCompositeDoc Loaded(const std::vector<CompositeRow>& rows, int seriesIndex = 0) {
        CCompositeDoc doc;
        doc.m_lookup = CompositeLookup();
        doc.m_seriesIndex = seriesIndex;
        doc.m_seriesId = seriesIndex + 1;
        doc.LoadReply(*CompositeReply(rows));
        return doc;
    }
};

TEST_F(CompositeTest, RowsKept) {
    struct Case {
        const char* what;
        int rows;
        bool emptyNewest;
        int emptyOldest;
        int bars;
        int skipped;
    };
    const Case cases[] = {
        {"plain", 300, false, 0, 300, 0},
        {"empty newest row", 300, true, 0, 299, 1},
        {"empty oldest rows", 300, false, 3, 297, 0},
        {"cap", 7900, false, 0, 7800, 0},
        {"cap and empty newest", 7900, true, 0, 7799, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CompositeRow> rows = PlainRows(c.rows, 20);
        if (c.emptyNewest) rows[0].ct = rows[0].count = "";
        for (int k = 0; k < c.emptyOldest; ++k) rows[rows.size() - 1 - k].ct = rows[rows.size() - 1 - k].count = "";
        CCompositeDoc doc = Loaded(rows);
        EXPECT_EQ(doc.m_barCount, c.bars);
        EXPECT_EQ(doc.m_skippedRows, c.skipped);
        // the newest bar is the date of the first kept row
        EXPECT_EQ(doc.m_lastDate, ParseDateText(rows[c.skipped].date));
        EXPECT_EQ(static_cast<int>(doc.m_last.size()), c.bars);
    }
}

TEST_F(CompositeTest, MemberAverageFilter) {
    struct Case {
        const char* what;
        int rows, members, thin, thinMembers, bars;
    };
    const Case cases[] = {
        // 20 old rows with few members go
        {"thin oldest rows", 300, 100, 20, 10, 280},
        // 250 rows or fewer: never filtered
        {"short reply", 250, 100, 20, 10, 250},
        // an average of 25 or less: never filtered
        {"small lists", 300, 24, 20, 2, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CompositeRow> rows = PlainRows(c.rows, c.members);
        for (int k = 0; k < c.thin; ++k) rows[rows.size() - 1 - k].count = std::to_string(c.thinMembers);
        EXPECT_EQ(Loaded(rows).m_barCount, c.bars);
    }
}

// Member counts near the int range: the filter compares twice a count
// without overflowing, and counts beyond the range read as its largest.
TEST_F(CompositeTest, HugeMemberCountsCompareWithoutOverflow) {
    struct Case {
        const char* what;
        const char* members;
        const char* thinMembers;
        int bars;
    };
    const Case cases[] = {
        {"a billion and a half", "1500000000", "1500000000", 300},
        {"thin rows among them", "1500000000", "700000000", 280},
        {"beyond the int range", "99999999999", "99999999999", 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CompositeRow> rows = PlainRows(300);
        for (CompositeRow& r : rows)
            r.count = c.members;
        for (int k = 0; k < 20; ++k)
            rows[rows.size() - 1 - k].count = c.thinMembers;
        rows[10].count = c.thinMembers; // a thin row among the kept ones repeats the bar before
        rows[10].ct = "9";
        const CCompositeDoc doc = Loaded(rows);
        EXPECT_EQ(doc.m_barCount, c.bars);
        ASSERT_NE(doc.m_current, nullptr);
        EXPECT_EQ(doc.m_current->values[static_cast<std::size_t>(doc.m_barCount - 1 - 10)],
                  std::string(c.members) == c.thinMembers ? 9.0f : 1.0f);
    }
}

// Prices beyond the int range: the price scale takes the range's end.
TEST_F(CompositeTest, PricesBeyondTheIntRangeScaleToItsEnd) {
    std::vector<CompositeRow> rows = PlainRows(300);
    rows[3].last = rows[3].high = "1.07333e+38";
    const CCompositeDoc doc = Loaded(rows);
    EXPECT_EQ(doc.m_priceMax[0], std::numeric_limits<int>::max());
    EXPECT_LT(doc.m_priceMin[0], 100);
}

TEST_F(CompositeTest, ThinRowsRepeatAndCumulativeSums) {
    std::vector<CompositeRow> rows = PlainRows(300, 100);
    // oldest first: values 1, 2, 3 ... ; the row of bar 5 is thin
    for (int i = 0; i < 300; ++i) rows[299 - i].ct = std::to_string(i + 1);
    rows[299 - 5].count = "10";
    CCompositeDoc line = Loaded(rows, 0);
    ASSERT_NE(line.m_current, nullptr);
    EXPECT_EQ(line.m_current->values[4], 5.0f);
    EXPECT_EQ(line.m_current->values[5], 5.0f);  // the value the bar before took
    EXPECT_EQ(line.m_current->values[6], 7.0f);
    CCompositeDoc sum = Loaded(rows, 2);
    ASSERT_EQ(sum.m_current->plot, 2);
    // 1+2+3+4+5, then +5 again for the thin row, then +7
    EXPECT_EQ(sum.m_current->values[4], 15.0f);
    EXPECT_EQ(sum.m_current->values[5], 20.0f);
    EXPECT_EQ(sum.m_current->values[6], 27.0f);
    EXPECT_EQ(sum.m_series.size(), 3u);
    EXPECT_FALSE(sum.m_series[0].HasValues());
}

TEST_F(CompositeTest, PriceFallbacks) {
    std::vector<CompositeRow> rows = PlainRows(4, 10);
    // bars oldest first: 0 = row 3
    rows[3] = {"1", "10", rows[3].date, "", "", "", ""};         // nothing: close 0
    rows[2] = {"1", "10", rows[2].date, "12", "", "11", ""};     // open and low from the close, high up to it
    rows[1] = {"1", "10", rows[1].date, "0.00001", "13", "14", "8"};  // close from the bar before
    rows[0] = {"1", "10", rows[0].date, "15", "14", "16", "13"};
    CCompositeDoc doc = Loaded(rows);
    struct Want {
        float close, open, high, low;
    };
    const Want want[] = {{0, 0, 0, 0}, {12, 12, 12, 12}, {12, 13, 14, 8}, {15, 14, 16, 13}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(doc.GetPrice(0, i), want[i].close);
        EXPECT_EQ(doc.GetPrice(1, i), want[i].open);
        EXPECT_EQ(doc.GetPrice(2, i), want[i].high);
        EXPECT_EQ(doc.GetPrice(3, i), want[i].low);
    }
    EXPECT_EQ(doc.m_firstValidBar, 1);
    EXPECT_EQ(doc.m_priceMin[0], 0);
    EXPECT_EQ(doc.m_priceMax[0], 16);
    EXPECT_EQ(doc.GetPrice(4, 1), 0.0f);
    EXPECT_EQ(doc.GetPaneValue(0, 99), 0.0f);
}

TEST_F(CompositeTest, DatesWithTimeAndDigitsAgree) {
    std::vector<CompositeRow> a = PlainRows(3), b = PlainRows(3);
    a[0].date = "2024-03-15 00:00:00";
    b[0].date = "20240315";
    EXPECT_EQ(Loaded(a).m_lastDate, 20240315);
    EXPECT_EQ(Loaded(b).m_lastDate, 20240315);
}

TEST_F(CompositeTest, ZoomRangeExtremes) {
    struct Case {
        int bars;
        int lengths[4];
    };
    for (const Case& c : {Case{1400, {1400, 1300, 260, 130}}, Case{300, {300, 260, 130, 50}}, Case{100, {100, 0, 0, 50}},
                          Case{40, {40, 0, 0, 0}}}) {
        SCOPED_TRACE(c.bars);
        std::vector<float> v(static_cast<std::size_t>(c.bars));
        for (int i = 0; i < c.bars; ++i) v[static_cast<std::size_t>(i)] = static_cast<float>(i);
        float mn[4], mx[4];
        CompositeExtremes(v, mn, mx);
        for (int r = 0; r < 4; ++r) {
            if (c.lengths[r] == 0) {
                EXPECT_EQ(mn[r], 0.0f) << r;
                EXPECT_EQ(mx[r], 0.0f) << r;
            } else {
                EXPECT_EQ(mn[r], static_cast<float>(c.bars - c.lengths[r])) << r;
                EXPECT_EQ(mx[r], static_cast<float>(c.bars - 1)) << r;
            }
        }
    }
    // flat keeps equal extremes; nothing at all gives 0 and 10
    float mn[4], mx[4];
    CompositeExtremes(std::vector<float>(60, 3.0f), mn, mx);
    EXPECT_EQ(mn[0], 3.0f);
    EXPECT_EQ(mx[0], 3.0f);
    CompositeExtremes({}, mn, mx);
    EXPECT_EQ(mn[0], 0.0f);
    EXPECT_EQ(mx[0], 10.0f);
}

TEST_F(CompositeTest, SelectSeriesAndOverlaysFromTheServer) {
    std::vector<CompositeRow> rows = PlainRows(300, 100);
    rows.insert(rows.begin(), CompositeRow{"", "", "2024-03-18", "", "", "", ""});
    CCompositeDoc doc = Loaded(rows);
    ASSERT_EQ(doc.m_skippedRows, 1);
    std::vector<std::string> calls;
    doc.m_activeListInstance = 7;
    doc.m_query = [&](std::string& call) -> CResultSet* {
        calls.push_back(call);
        std::vector<CompositeRow> r = PlainRows(300, 100);  // starts at the document's last date: no row skipped
        for (CompositeRow& x : r) x.ct = "4";
        return CompositeReply(r).release();
    };
    ASSERT_TRUE(doc.SelectSeries(1));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], "composite_trend_view(2,7,fn_get_security_id('I:SPX'),NULL,'CT_LAST')");
    EXPECT_EQ(doc.m_current->values[0], 4.0f);
    EXPECT_EQ(doc.m_current->values[299], 4.0f);
    // an up/down series of positive values reaches down to zero
    EXPECT_EQ(doc.m_current->minimum[0], 0.0f);
    EXPECT_EQ(doc.GetPaneTitle(1), "Bars");
    EXPECT_EQ(doc.GetPaneTitle(0), "Closing Price");
    // a second choice does not ask again
    doc.SelectSeries(0);
    doc.SelectSeries(1);
    EXPECT_EQ(calls.size(), 1u);
    // overlays: chosen list, colours by count
    for (int k = 0; k < 10; ++k) ASSERT_TRUE(doc.AddOverlay(1, 900001, 2));
    EXPECT_EQ(calls.back(), "composite_trend_view(3,NULL,900001,NULL,'CT_LAST')");
    const auto& o = doc.m_current->overlays;
    ASSERT_EQ(o.size(), 10u);
    EXPECT_EQ(o[0].colour, 0xC0C0C0u);
    EXPECT_EQ(o[1].colour, 0x0000FFu);
    EXPECT_EQ(o[7].colour, 0x8000FFu);
    EXPECT_EQ(o[8].colour, 0xC0C0C0u);
    EXPECT_EQ(o[0].values[299], 1200.0f);  // cumulative
    // no reply: no overlay
    doc.m_query = [](std::string&) -> CResultSet* { return nullptr; };
    EXPECT_FALSE(doc.AddOverlay(0, 0, 0));
    EXPECT_EQ(doc.m_current->overlays.size(), 10u);
}

TEST_F(CompositeTest, NewDocumentChoosesListAndSeries) {
    CCompositeDoc doc;
    std::vector<std::string> calls;
    doc.m_query = [&](std::string& call) -> CResultSet* {
        calls.push_back(call);
        if (call.rfind("lookup", 0) == 0) return CompositeLookup().release();
        if (call.rfind("view_security_directory", 0) == 0) {
            auto rs = std::make_unique<CResultSet>(1, 2);
            rs->AddName("security_id");
            rs->AddName("security_desc");
            rs->BeginRow();
            rs->AddCell("900001");
            rs->AddCell("Tech");
            return rs.release();
        }
        return CompositeReply(PlainRows(30)).release();
    };
    // cancel: no chart
    EXPECT_FALSE(doc.OnNewDocument([](SELECT_ITEM_CHOICE&) { return false; }));
    SELECT_ITEM_CHOICE seen;
    ASSERT_TRUE(doc.OnNewDocument([&](SELECT_ITEM_CHOICE& c) {
        seen = c;
        c.currentBrowseList = 0;
        c.item = 0;
        c.seriesIndex = 2;
        return true;
    }));
    EXPECT_EQ(seen.title, "Select Composite Trend List");
    EXPECT_EQ(seen.lists, std::vector<std::string>{"Tech"});
    EXPECT_EQ(seen.series.size(), 3u);
    EXPECT_EQ(calls.back(), "composite_trend_view(3,NULL,900001,NULL,'CT_OHLCV')");
    EXPECT_EQ(doc.m_title, "Composite Trends - Tech");
    EXPECT_EQ(doc.m_barCount, 30);
    EXPECT_EQ(doc.m_serials.size(), 30u);
    // 30 weekdays back from 15 March 2024: one month boundary (1 March)
    EXPECT_EQ(doc.m_months, std::vector<int>{3});
    EXPECT_EQ(doc.m_smallestMonth, 32767);
}

TEST(CompositePaintTest, LayoutFormulas) {
    COMPOSITE_LAYOUT l;
    l.textHeight = 10;
    l.charWidth = 5;
    l.labelWidth = 40;
    l.visibleCount = 100;
    CompositeScreenLayout(&l, 640, 480);
    // H = (480 - 50) / 2 = 215, a = 15
    EXPECT_EQ(l.pane[0], (pv::gfx::Rect{10, 15, 600, 230}));
    EXPECT_EQ(l.pane[1], (pv::gfx::Rect{10, 245, 600, 460}));
    EXPECT_DOUBLE_EQ(l.ppb, (640 - 40 - 10 - 1) / 100.0);
    l.firstBar = 20;
    for (int bar : {20, 21, 57, 119}) {
        EXPECT_EQ(CompositeXToBar(l, CompositeBarToX(l, bar)), bar);
        EXPECT_LE(CompositeBarToLeftX(l, bar), CompositeBarToX(l, bar));
    }
    l.visibleCount = 0;
    CompositeScreenLayout(&l, 640, 480);
    EXPECT_EQ(l.ppb, 1.0);
}

TEST(CompositePaintTest, ScaleStepSearch) {
    struct Case {
        float low, high;
        int height, text;
        int valid;
        double step;
        float scaleLow, scaleHigh;
        int labels;
    };
    const Case cases[] = {
        {0, 100, 200, 10, 1, 5, 0, 100, 21},
        {1, 11, 20, 10, 1, 10, 0, 20, 3},        // coarser steps until the labels fit
        {0.12f, 0.5f, 100, 10, 1, 0.05, 0.1f, 0.5f, 9},
        {5, 5, 100, 10, 0, 0, 0, 0, 0},          // flat: no scale
        {0, 100, 5, 10, 0, 0, 0, 0, 0},          // no room for a row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.high);
        const COMPOSITE_SCALE s = CompositeScale(c.low, c.high, c.height, c.text);
        EXPECT_EQ(s.valid, c.valid);
        if (!c.valid) continue;
        EXPECT_NEAR(s.step, c.step, 1e-9);
        EXPECT_NEAR(s.low, c.scaleLow, 1e-6);
        EXPECT_NEAR(s.high, c.scaleHigh, 1e-6);
        EXPECT_EQ(s.labels, c.labels);
    }
    COMPOSITE_SCALE s;
    s.step = 0.5;
    EXPECT_EQ(CompositeLabelText(s, 1.5), "1.50");
    s.step = 0.005;
    EXPECT_EQ(CompositeLabelText(s, 1.5), "1.500");
    s.step = 10;
    s.high = 100;
    EXPECT_EQ(CompositeLabelText(s, 40), "40");
}

TEST_F(CompositeTest, FlatPanesAreWidenedAndMappedWithTheLabels) {
    // every close 10, every value 1: both panes flat
    std::vector<CompositeRow> rows = PlainRows(60, 10);
    for (CompositeRow& r : rows) r.high = r.low = r.open = "10";
    CCompositeDoc doc = Loaded(rows);
    doc.SelectSeries(0);
    CCompositeViewCore view(&doc);
    view.Size(500, 300);
    view.InitialUpdate();
    for (int fixed : {1, 0}) {
        view.m_layout.fixedScale = fixed;
        for (int pane = 0; pane < 2; ++pane) {
            float lo = 0, hi = 0;
            CompositePaneExtremes(doc, view.m_layout, pane, &lo, &hi);
            EXPECT_LT(lo, hi) << pane;
        }
        view.Paint();
        for (int pane = 0; pane < 2; ++pane) {
            const COMPOSITE_SCALE& s = view.m_layout.scale[pane];
            ASSERT_TRUE(s.valid) << pane;
            const pv::gfx::Rect& r = view.m_layout.pane[pane];
            // data and labels on the same rounded scale: its ends are the pane's edges
            EXPECT_EQ(CompositeValueY(view.m_layout, pane, 0, 1, s.low), r.bottom);
            EXPECT_EQ(CompositeValueY(view.m_layout, pane, 0, 1, s.high), r.top);
            const int y = CompositeValueY(view.m_layout, pane, 0, 1, doc.GetPaneValue(pane, 30));
            EXPECT_GT(y, r.top);
            EXPECT_LT(y, r.bottom);
        }
        view.TrackBar(30);
        EXPECT_TRUE(view.Tracking());
        EXPECT_GT(view.m_layout.marker[0].top, view.m_layout.pane[0].top);
    }
}

TEST_F(CompositeTest, ViewZooms) {
    struct Case {
        int bars, key, first, count, range;
    };
    const Case cases[] = {
        {1400, 32872, 100, 1300, 1}, {1400, 32873, 1140, 260, 2}, {1400, 32874, 1270, 130, 3},
        {800, 32872, 540, 260, 1},   {800, 32874, 750, 50, 3},    {200, 32872, 0, 200, 0},
        {40, 32874, 0, 40, 0},       {800, 32871, 0, 800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars * 100000 + c.key);
        CCompositeDoc doc = Loaded(PlainRows(c.bars, 10));
        CCompositeViewCore view(&doc);
        view.Size(800, 400);
        view.InitialUpdate();
        ASSERT_TRUE(view.Zoom(c.key));
        EXPECT_EQ(view.m_layout.firstBar, c.first);
        EXPECT_EQ(view.m_layout.visibleCount, c.count);
        EXPECT_EQ(view.m_layout.lastBar, c.bars - 1);
        EXPECT_EQ(doc.m_zoomRange, c.range);
        EXPECT_EQ(view.m_layout.fixedScale, 1);
    }
    // an area: a drag of 3 pixels changes nothing; a wider one scales to the visible bars; F9 takes all again
    CCompositeDoc doc = Loaded(PlainRows(400, 10));
    CCompositeViewCore view(&doc);
    view.Size(800, 400);
    view.InitialUpdate();
    EXPECT_FALSE(view.AreaZoom(300, 303));
    EXPECT_EQ(view.m_layout.visibleCount, 400);
    ASSERT_TRUE(view.AreaZoom(400, 200));
    EXPECT_EQ(view.m_layout.fixedScale, 0);
    EXPECT_LT(view.m_layout.visibleCount, 400);
    view.Zoom(32871);
    EXPECT_EQ(view.m_layout.visibleCount, 400);
    EXPECT_EQ(view.m_layout.fixedScale, 1);
    // right of pane 0 tracks the last visible bar
    EXPECT_EQ(view.TrackedBarAt(799, false), 399);
    EXPECT_EQ(CompositeSeriesOfCommand(33025), 0);
    EXPECT_EQ(CompositeSeriesOfCommand(33128), 11);
    EXPECT_EQ(CompositeSeriesOfCommand(33232), 19);
    EXPECT_EQ(CompositeSeriesOfCommand(36855), 50);
    EXPECT_EQ(CompositeSeriesOfCommand(33129), -1);
    EXPECT_FALSE(view.ChooseSeries(20));
}

// File > Print hands the bars' strokes to the page together: drawn one by
// one, each is an operation the page's writer weighs against all the others
// before it, and a page of a thousand bars held the window for seconds. On an
// SVG page every stroked path is an element of its own; the price bars at
// many bars a pixel, at a few pixels a bar and as wide bars with ticks, and a
// histogram series, all in a handful of paths (pane frames and grid lines
// included) where there were thousands.
TEST_F(CompositeTest, APrintedPageTakesTheBarsAsAFewPaths) {
    struct Case {
        int bars, seriesIndex;
    };
    const Case cases[] = {{2500, 0}, {700, 0}, {120, 0}, {2500, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bars * 10 + c.seriesIndex);
        std::vector<CompositeRow> rows = PlainRows(c.bars, 10);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            rows[i].ct = i % 2 ? "3" : "-2";
            rows[i].open = i % 3 ? "9.5" : "10.5";
        }
        CCompositeDoc doc = Loaded(rows, c.seriesIndex);
        CCompositeViewCore view(&doc);
        view.Size(1200, 800);
        view.InitialUpdate();
        std::string svg;
        cairo_surface_t* page = cairo_svg_surface_create_for_stream(
            [](void* into, const unsigned char* data, unsigned int length) {
                static_cast<std::string*>(into)->append(reinterpret_cast<const char*>(data), length);
                return CAIRO_STATUS_SUCCESS;
            },
            &svg, 8.5 * 72, 11 * 72);
        cairo_t* cr = cairo_create(page);
        {
            pv::gfx::PrinterCanvas printer(cr, 72.0, 2550, 3300, 300);
            view.PrintPage(printer);
        }
        cairo_destroy(cr);
        cairo_surface_finish(page);
        cairo_surface_destroy(page);
        std::size_t strokes = 0;
        for (std::size_t at = svg.find("stroke-width"); at != std::string::npos; at = svg.find("stroke-width", at + 1))
            ++strokes;
        EXPECT_GT(strokes, 0u);
        EXPECT_LT(strokes, 100u);
    }
}

} // namespace
