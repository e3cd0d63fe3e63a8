// The overlay layers over a painted chart: the geometry of two-point records
// (bars and prices to points and back, at the edges of the view, on linear
// and semi-log panes, in several frames), exclusive-or layers that a second
// paint undoes bit for bit, the trailing stop, annotation placement with its
// picture cache, text markup placement among other boxes, and the earnings
// line.
#include "chart/ChartSettings.h"
#include "chart/KestroChart.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "series/ChartMacro.h"
#include "tests/chart/support/ChartFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pv::gfx;
using chart_test::MakeChart;

namespace {

using chart_test::Count;

std::unique_ptr<CTrendline> Line(const CKestroChart& chart, int tf, int s, int e, float p1, float p2, int extend = 0,
                                 int scale = 0) {
    auto t = std::make_unique<CTrendline>();
    CKestroDay d;
    chart.GetBarDate(d, tf, s);
    t->m_startDay = d;
    chart.GetBarDate(d, tf, e);
    t->m_endDay = d;
    t->m_startPrice = p1;
    t->m_endPrice = p2;
    t->m_extend = extend;
    t->m_scale = static_cast<int16_t>(scale);
    return t;
}

class ChartOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        chart = MakeChart(600, 20240315);
        n = chart->GetBarCount(TF_DAILY);
    }
    // Paints view 0 of `tf` showing `bars` bars, so that the layout holds the
    // price pane snapshot the overlays map through.
    void Paint(int tf, int bars, int semiLog = 0, int width = 900, int height = 560) {
        dc = std::make_unique<ImageCanvas>(width, height);
        layout = CChartLayout();
        const int count = chart->GetBarCount(tf);
        layout.m_semiLog = semiLog;
        chart_test::SetUpLayout(layout, *dc, tf, count - bars, count - 1, width, height);
        chart->Draw(*dc, layout);
        ASSERT_TRUE(layout.m_recorded);
    }
    chart_test::ChartScope scope;
    std::unique_ptr<CKestroChart> chart;
    int n = 0;
    std::unique_ptr<ImageCanvas> dc;
    CChartLayout layout;
};

TEST_F(ChartOverlayTest, RecordPointsAtTheEdgesOfTheViewLinearAndSemiLog) {
    for (int semiLog : {0, 1}) {
        SCOPED_TRACE(semiLog);
        Paint(TF_DAILY, 200, semiLog);
        ASSERT_EQ(layout.IsPaneLogScale(), semiLog == 1);
        const int first = layout.m_firstBar, last = layout.m_lastBar;
        auto along = [&](double x, double x1, double x2, double p1, double p2) {
            return semiLog ? InterpolatePriceLog(x, x1, x2, p1, p2) : InterpolatePrice(x, x1, x2, p1, p2);
        };
        struct Case {
            const char* what;
            int s, e;
            float p1, p2;
            int extend;
            bool ok;
            int sx, ex;      // expected bars of the two points
            double sp, ep;   // expected prices
        };
        const Case cases[] = {
            {"inside", first + 10, first + 50, 15, 25, 0, true, first + 10, first + 50, 15, 25},
            {"extended to the last bar", last - 60, last - 20, 18, 22, 1, true, last - 60, last,
             18, along(last, last - 60, last - 20, 18, 22)},
            {"end beyond the view", last - 10, last + 30, 20, 24, 0, true, last - 10, last,
             20, along(last, last - 10, last + 30, 20, 24)},
            {"start before the view", first - 40, first + 40, 14, 26, 0, true, first, first + 40,
             along(first, first - 40, first + 40, 14, 26), 26},
            {"ends on the first bar", first - 40, first, 14, 26, 0, false, 0, 0, 0, 0},
            {"starts after the view", last + 1, last + 10, 14, 26, 0, false, 0, 0, 0, 0},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            auto t = Line(*chart, TF_DAILY, c.s, c.e, c.p1, c.p2, c.extend);
            Point a, b;
            ASSERT_EQ(layout.GetBarRecordPoints(&a, &b, *t, *chart, true), c.ok);
            if (!c.ok) continue;
            EXPECT_EQ(a.x, layout.BarToX(c.sx));
            EXPECT_EQ(b.x, layout.BarToX(c.ex));
            EXPECT_EQ(a.y, layout.ValueToY(c.sp));
            EXPECT_EQ(b.y, layout.ValueToY(c.ep));
            // and back: the point's bar, and its price within one pixel
            EXPECT_EQ(layout.XToBar(a.x), c.sx);
            EXPECT_EQ(layout.XToBar(b.x), c.ex);
            const double pixel = std::fabs(layout.YToValue(a.y) - layout.YToValue(a.y + 1));
            EXPECT_NEAR(layout.YToValue(a.y), c.sp, pixel);
            EXPECT_NEAR(layout.YToValue(b.y), c.ep, pixel);
        }
        // both points above the chart: not drawn, even though the line would cross it
        auto high = Line(*chart, TF_DAILY, first + 5, last - 5, 5000, 9000);
        Point a, b;
        EXPECT_FALSE(layout.GetBarRecordPoints(&a, &b, *high, *chart, true));
        EXPECT_TRUE(layout.GetBarRecordPoints(&a, &b, *high, *chart, false));
        Rect r;
        EXPECT_FALSE(layout.GetRecordRect(&r, *high, *chart));
        // a horizontal line has a 2-pixel bounding rectangle
        auto flat = Line(*chart, TF_DAILY, first + 5, first + 30, 20, 20);
        ASSERT_TRUE(layout.GetRecordLineRect(&r, *flat, *chart));
        EXPECT_EQ(r.Height(), 2);
        EXPECT_EQ(r.left, layout.BarToX(first + 5));
        EXPECT_EQ(r.right, layout.BarToX(first + 30));
    }
}

TEST_F(ChartOverlayTest, RecordsMapThroughEachFrame) {
    for (int tf : {TF_DAILY, TF_WEEKLY, TF_MONTHLY}) {
        SCOPED_TRACE(tf);
        Paint(tf, std::min(chart->GetBarCount(tf), 60));
        const int s = layout.m_firstBar + 3, e = layout.m_lastBar - 3;
        auto t = Line(*chart, tf, s, e, 16, 24);
        Point a, b;
        ASSERT_TRUE(layout.GetRecordPoints(&a, &b, *t, *chart, true));
        EXPECT_EQ(a.x, layout.BarToX(s));
        EXPECT_EQ(b.x, layout.BarToX(e));
        Rect r;
        ASSERT_TRUE(layout.GetRecordRect(&r, *t, *chart));
        EXPECT_EQ(r, (Rect{a.x, b.y, b.x, a.y}));
    }
}

TEST_F(ChartOverlayTest, IntradayRecordsFindTheirBarsByDateAndTime) {
    // a one-minute frame of one day, 9:30 to 15:59
    chart->m_data.m_barCount[TF_MIN1] = 390;
    chart->m_data.m_intradayDate[0] = 20240315;
    chart->m_data.m_intradayTime[0] = 1559;
    CChartLayout l;
    l.m_timeFrame = TF_MIN1;
    l.m_firstBar = 0;
    l.m_lastBar = 389;
    l.m_plotRight = l.m_chartRight = 800;
    l.m_plotBottom = l.m_chartBottom = l.m_snapBottom = 500;
    l.m_snapMin = 10;
    l.m_snapMax = 30;
    l.CalcBarWidth();
    CTrendline t;
    t.m_intervalKind = 1;
    t.m_startDay = CKestroDay(20240315);
    t.m_endDay = CKestroDay(20240315);
    t.m_startTime = 1000;
    t.m_endTime = 1500;
    t.m_startPrice = 15;
    t.m_endPrice = 25;
    Point a, b;
    ASSERT_TRUE(l.GetBarRecordPoints(&a, &b, t, *chart, true));
    EXPECT_EQ(a, (Point{l.BarToX(30), l.ValueToY(15)}));
    EXPECT_EQ(b, (Point{l.BarToX(330), l.ValueToY(25)}));
    // the intraday trendline layer draws it only in intraday views
    chart->m_data.m_trendlines.push_back(std::make_unique<CTrendline>(t));
    RecordingCanvas rec(800, 500);
    chart->DrawTrendlines(rec, l);
    EXPECT_EQ(rec.Records().size(), 1u);
}

TEST_F(ChartOverlayTest, RecordsOnThePointAndFigureGrid) {
    PNF_CHART record;
    CKestroDay day(20230102);
    for (int k = 0; k < 300; ++k) {
        record.columns.push_back({static_cast<int16_t>(60 + (k % 7) * 2 + k / 10), day.m_serial, 0});
        day.AddTradingDays(5);
    }
    record.columnCount = 300;
    ImageCanvas pdc(800, 500);
    CChartLayout l;
    l.CreateFonts(pdc, 800, 500, 500, 0, 0);
    l.LayoutPnF(pdc, nullptr, &record, 800, 500);
    l.m_pointFigure = 1;
    ASSERT_GT(l.m_firstColumn, 20);
    auto dayOf = [&](int column) {
        CKestroDay d;
        d.SetSerial(static_cast<unsigned short>(record.columns[static_cast<size_t>(column)].day));
        return d;
    };
    CTrendline t;
    t.m_scale = 2;
    t.m_startDay = dayOf(l.m_firstColumn + 5);
    t.m_endDay = dayOf(l.m_lastColumn - 5);
    const double low = l.PnFBoxToPrice(l.m_bottomBox + 2), high = l.PnFBoxToPrice(l.m_topBox - 2);
    t.m_startPrice = static_cast<float>(low);
    t.m_endPrice = static_cast<float>(high);
    Point a, b;
    ASSERT_TRUE(l.GetRecordPoints(&a, &b, t, *chart, true));
    EXPECT_EQ(a, (Point{l.m_gridRect.left + 5 * l.m_cellSize, l.PnFPriceToY(low)}));
    EXPECT_EQ(b, (Point{l.PnFDateToColumn(t.m_endDay), l.PnFPriceToY(high)}));
    Rect r;
    ASSERT_TRUE(l.GetRecordRect(&r, t, *chart));
    EXPECT_EQ(r, (Rect{a.x, b.y, b.x, a.y}));
    // a start left of the grid moves to its left edge along the line
    t.m_startDay = dayOf(l.m_firstColumn - 20);
    const Point left{l.PnFDateToColumn(t.m_startDay), l.PnFPriceToY(low)};
    ASSERT_LT(left.x, l.m_gridRect.left);
    ASSERT_TRUE(l.GetRecordPoints(&a, &b, t, *chart, true));
    EXPECT_EQ(a.x, l.m_gridRect.left);
    EXPECT_EQ(a.y, l.PnFPriceToY(InterpolatePrice(l.m_gridRect.left, left.x, b.x, low, high)));
    ASSERT_TRUE(l.GetRecordLineRect(&r, t, *chart));
    EXPECT_EQ(r.left, l.m_gridRect.left);
    // wholly left of the grid: not drawn
    t.m_endDay = dayOf(l.m_firstColumn - 10);
    EXPECT_FALSE(l.GetRecordPoints(&a, &b, t, *chart, true));
}

// The colours of the whole picture (0x00RRGGBB; the byte above them is no
// part of the picture).
std::vector<std::uint32_t> Pixels(ImageCanvas& dc) {
    const Bitmap& b = dc.GetBitmap();
    std::vector<std::uint32_t> out(b.Data(), b.Data() + b.Width() * b.Height());
    for (auto& p : out) p &= 0xFFFFFF;
    return out;
}

TEST_F(ChartOverlayTest, ExclusiveOrLayersRestoreThePictureBitForBit) {
    chart->m_data.m_trendlines.push_back(Line(*chart, TF_DAILY, n - 150, n - 30, 15, 27, 1));
    chart->m_data.m_trendlines.push_back(Line(*chart, TF_DAILY, n - 120, n - 10, 22, 22));
    auto bold = Line(*chart, TF_DAILY, n - 100, n - 50, 26, 14);
    bold->m_bold = 1;
    chart->m_data.m_trendlines.push_back(std::move(bold));
    auto stop = Line(*chart, TF_DAILY, n - 140, n - 1, 10, 10);
    chart->m_stopLosses.push_back(std::move(stop));
    CBandInfo* band = chart->m_listBands.Add();
    band->m_stopLoss = 1;
    band->m_stopLossPct = 15;
    CKestroDay on;
    chart->GetBarDate(on, TF_DAILY, n - 90);
    CBandItem period;
    period.dateOn = on.GetYmd();
    band->m_items.push_back(period);
    Paint(TF_DAILY, 200);
    ASSERT_NE(chart->m_bkColor, kWhite);   // a dark background: the layers draw by exclusive-or
    const auto before = Pixels(*dc);
    chart->DrawTrendlines(*dc, layout);
    EXPECT_NE(Pixels(*dc), before);
    chart->DrawTrendlines(*dc, layout);
    EXPECT_EQ(Pixels(*dc), before);
    chart->DrawStopLossLines(*dc, layout);
    EXPECT_NE(Pixels(*dc), before);
    chart->DrawStopLossLines(*dc, layout);
    EXPECT_EQ(Pixels(*dc), before);
}

TEST_F(ChartOverlayTest, TrendlineLayerChoosesLinesByScaleAndWritesSvg) {
    chart->m_data.m_trendlines.push_back(Line(*chart, TF_DAILY, n - 150, n - 30, 15, 27, 0, 1));  // semi-log, rising
    chart->m_data.m_trendlines.push_back(Line(*chart, TF_DAILY, n - 150, n - 30, 20, 20, 0, 1));  // semi-log, flat
    chart->m_data.m_trendlines.push_back(Line(*chart, TF_DAILY, n - 150, n - 30, 15, 27, 0, 0));  // linear
    auto intraday = Line(*chart, TF_DAILY, n - 150, n - 30, 15, 27);
    intraday->m_intervalKind = 1;
    chart->m_data.m_trendlines.push_back(std::move(intraday));
    for (int semiLog : {0, 1}) {
        Paint(TF_DAILY, 200, semiLog);
        CSvgSink sink;
        chart->m_svg = &sink;
        chart->DrawTrendlines(*dc, layout);
        chart->m_svg = nullptr;
        // the flat line shows on both scales, a sloped one only on its own
        EXPECT_EQ(Count(sink.Text(), "<line "), 2) << semiLog;
        EXPECT_NE(sink.Text().find("\t<g id=\"trendlines\" fill=\"none\" stroke=\""), std::string::npos);
    }
}

// Paints `chart` showing its last 200 bars, then only its stop-loss layer
// with one stop of pct percent from bar s to bar e into `rec`.
void DrawStop(CKestroChart& chart, int s, int e, float pct, CChartLayout& l, RecordingCanvas& rec) {
    chart.m_stopLosses.push_back(Line(chart, TF_DAILY, s, e, pct, pct));
    const int m = chart.GetBarCount(TF_DAILY);
    ImageCanvas image(900, 560);
    chart_test::SetUpLayout(l, image, TF_DAILY, m - 200, m - 1, 900, 560);
    chart.Draw(image, l);
    chart.DrawStopLossLines(rec, l);
}

TEST_F(ChartOverlayTest, TrailingStopStepsUpAtNewHighsOnly) {
    // flat highs: one line at 80% of the first high for a 20% stop
    auto flat = MakeChart(300, 20240315, [](int) { return chart_test::Bar{10, 10, 9, 9.5f, 1000}; });
    const int m = flat->GetBarCount(TF_DAILY);
    CChartLayout l;
    RecordingCanvas rec(900, 560);
    DrawStop(*flat, m - 100, m - 20, 20, l, rec);
    ASSERT_EQ(rec.Records().size(), 1u);
    const DrawRecord& r = rec.Records()[0];
    ASSERT_EQ(r.points.size(), 2u);
    EXPECT_EQ(r.points[0], (Point{l.BarToX(m - 100), l.ValueToY(8.0)}));
    EXPECT_EQ(r.points[1], (Point{l.BarToX(m - 20), l.ValueToY(8.0)}));

    // rising highs: horizontal steps joined by rising verticals
    auto rising = MakeChart(300, 20240315, [](int k) {
        const float h = 10 + (k / 10) * 0.5f;
        return chart_test::Bar{h - 0.5f, h, h - 1, h - 0.2f, 1000};
    });
    CChartLayout l2;
    RecordingCanvas rec2(900, 560);
    DrawStop(*rising, m - 95, m - 50, 10, l2, rec2);
    int previousY = 1 << 30;
    for (const DrawRecord& line : rec2.Records()) {
        if (line.points[0].y == line.points[1].y) {
            EXPECT_LE(line.points[0].y, previousY);  // the stop never falls
            previousY = line.points[0].y;
        } else {
            EXPECT_EQ(line.points[0].x, line.points[1].x);
            EXPECT_LT(line.points[1].y, line.points[0].y);
        }
    }
    EXPECT_GE(rec2.Records().size(), 9u);
}

std::unique_ptr<CAnnotation> Note(int ymd, const char* text, int bitmap, int textBox, int category = 0) {
    auto a = std::make_unique<CAnnotation>();
    a->m_date = ymd;
    a->m_text = text;
    a->m_bitmap = bitmap;
    a->m_textOnChart = textBox;
    a->m_category = category;
    return a;
}

TEST_F(ChartOverlayTest, AnnotationsSitOnTheirBarsInsideThePlot) {
    CKestroDay d;
    auto ymd = [&](int bar) {
        chart->GetBarDate(d, TF_DAILY, bar);
        return d.GetYmd();
    };
    chart->m_annotations.clear();
    chart->m_annotations.push_back(Note(ymd(n - 1), "A long note at the last bar that wraps", 0, 1));
    chart->m_annotations.push_back(Note(ymd(n - 200), "first bar", 3709, 0));
    chart->m_annotations.push_back(Note(ymd(n - 150), "earnings", 3710, 0, 1));
    chart->m_annotations.push_back(Note(ymd(n - 120), "hidden", 3709, 0));
    chart->m_annotations.back()->m_display = 0;
    layout = CChartLayout();
    Paint(TF_DAILY, 200);
    layout.m_cacheRects = 1;
    layout.m_annotations[1] = 0;   // "Show EPS Annotations" off
    CAnnotationPictures::Instance().Clear();
    chart->DrawAnnotations(*dc, layout);
    ASSERT_EQ(layout.m_annotationIds, (std::vector<int>{0, 1}));
    EXPECT_EQ(layout.m_annotationRects[0].right, layout.m_plotRight);   // shifted left to end at the edge
    EXPECT_EQ(layout.m_annotationRects[1].left, layout.m_plotLeft);     // a picture left of the plot starts at its edge
    EXPECT_GE(layout.m_annotationRects[0].top, layout.m_snapTop);
    // pictures are made once, not per paint
    const int loads = CAnnotationPictures::Instance().Loads();
    EXPECT_EQ(loads, 1);
    chart->DrawAnnotations(*dc, layout);
    EXPECT_EQ(CAnnotationPictures::Instance().Loads(), loads);

    // 45 trading days before the first valid bar is drawn, 46 is not
    CKestroDay firstDay;
    chart->GetBarDate(firstDay, TF_DAILY, chart->m_data.GetFirstValidBar(TF_DAILY, SLOT_CLOSE));
    layout.m_firstBar = -60;
    for (int back : {45, 46}) {
        CKestroDay early;
        early.SetSerial(static_cast<unsigned short>(firstDay.m_serial - back));
        chart->m_annotations.clear();
        chart->m_annotations.push_back(Note(early.GetYmd(), "early", 0, 1));
        layout.m_annotationIds.clear();
        chart->DrawAnnotations(*dc, layout);
        EXPECT_EQ(layout.m_annotationIds.size(), back == 45 ? 1u : 0u) << back;
    }
}

TEST_F(ChartOverlayTest, PicturesAreDrawnThroughTheirMask) {
    CKestroDay d;
    chart->GetBarDate(d, TF_DAILY, n - 100);
    chart->m_annotations.clear();
    chart->m_annotations.push_back(Note(d.GetYmd(), "Bull Vorlik", 3709, 0, 0));
    g_chartSettings.showAnnotations = 0;   // the paint leaves the annotations out
    Paint(TF_DAILY, 200);
    layout.m_annotations[0] = 1;
    layout.m_cacheRects = 1;
    const auto before = Pixels(*dc);
    chart->DrawAnnotations(*dc, layout);
    ASSERT_EQ(layout.m_annotationRects.size(), 1u);
    const Rect r = layout.m_annotationRects[0];
    Bitmap picture;
    ASSERT_TRUE(MakeProgramPicture(3709, picture));
    ASSERT_EQ(r.Width(), picture.Width());
    const auto after = Pixels(*dc);
    const int width = dc->GetBitmap().Width();
    int kept = 0, drawn = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const size_t i = static_cast<size_t>(r.top + y) * width + r.left + x;
            if (picture.GetPixel(x, y) == kOlive) {
                EXPECT_EQ(after[i], before[i]);   // the chart shows through
                ++kept;
            } else {
                EXPECT_EQ(after[i], Bitmap::ToNative(picture.GetPixel(x, y)));
                ++drawn;
            }
        }
    EXPECT_GT(kept, 0);
    EXPECT_GT(drawn, 0);
}

TEST_F(ChartOverlayTest, GannDayMarkersByWeightAndCount) {
    Paint(TF_DAILY, 200);
    layout.m_gannDays = 1;
    chart->m_gannDays = {GANN_DAY{0, n - 150, 3, 49}, GANN_DAY{0, n - 120, 1, 30}, GANN_DAY{0, n - 90, 4, 30},
                         GANN_DAY{0, n - 300, 5, 30}};
    RecordingCanvas rec(900, 560);
    chart->DrawTrendlines(rec, layout);
    ASSERT_EQ(rec.Records().size(), 3u);   // the marker before the view is left out
    EXPECT_EQ(rec.Records()[0].pen, Pen::Solid(RGB(255, 0, 0), 1));
    EXPECT_EQ(rec.Records()[1].pen, Pen::Solid(kWhite, 1));
    EXPECT_EQ(rec.Records()[2].pen, Pen::Solid(chart->m_textColor, 2));
    EXPECT_EQ(rec.Records()[0].points[0], (Point{layout.BarToX(n - 150), layout.m_snapTop}));
}

TEST_F(ChartOverlayTest, GlyphPicturesComeFromTheGlyphLibrary) {
    auto library = GlyphLibrary::Open();
    if (!library) GTEST_SKIP() << "glyph library not built";
    CAnnotationPictures& cache = CAnnotationPictures::Instance();
    cache.Clear();
    Bitmap direct;
    ASSERT_TRUE(library->LoadBitmap(105, direct));
    const Bitmap* picture = cache.Get(library.get(), 5);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(*picture, direct);
    EXPECT_EQ(cache.Get(nullptr, 5), nullptr);      // without the library no glyph
    EXPECT_NE(cache.Get(nullptr, 3709), nullptr);   // the program's own pictures need none
    EXPECT_EQ(cache.Get(library.get(), 5), picture);
    EXPECT_EQ(cache.Loads(), 3);
    cache.Clear();
}

TEST_F(ChartOverlayTest, TextMarkupsMoveClearOfEachOther) {
    const Rect plot{0, 0, 400, 300};
    std::vector<std::pair<int, Rect>> placed;
    // ten boxes at one place: each goes below the ones before while there is room
    for (int i = 0; i < 10; ++i) {
        const Rect box = PlaceMarkupBox(Rect{100, 100, 160, 130}, placed, plot);
        for (const auto& [id, other] : placed) EXPECT_TRUE(box.Intersect(other).IsEmpty()) << i;
        placed.emplace_back(i, box);
    }
    EXPECT_EQ(placed[1].second, (Rect{100, 130, 160, 160}));
    EXPECT_EQ(placed[5].second, (Rect{100, 250, 160, 280}));
    // then above, and beside when neither fits
    EXPECT_EQ(placed[6].second, (Rect{100, 70, 160, 100}));
    EXPECT_EQ(placed[8].second, (Rect{100, 10, 160, 40}));
    const Rect tall = PlaceMarkupBox(Rect{120, 20, 180, 290}, {{0, Rect{100, 0, 150, 300}}}, plot);
    EXPECT_EQ(tall, (Rect{150, 20, 210, 290}));
}

TEST_F(ChartOverlayTest, MarkupsOfEveryShapeAreDrawnAndHit) {
    const char* names[] = {"", "round", "ellipse", "rect", "line", "arrow", "A note that is long enough to wrap", "arc"};
    for (int shape = 1; shape <= 7; ++shape) {
        auto m = Line(*chart, TF_DAILY, n - 120 + shape * 10, n - 112 + shape * 10, 16, 24);
        m->m_style = static_cast<int16_t>(shape);
        m->m_note = names[shape];
        chart->m_markups.push_back(std::move(m));
    }
    auto label = Line(*chart, TF_DAILY, n - 30, n - 30, 20, 20);
    label->m_style = 6;
    label->m_note = "X & Y";
    chart->m_markups.push_back(std::move(label));
    auto pnf = Line(*chart, TF_DAILY, n - 60, n - 40, 16, 24);
    pnf->m_scale = 2;
    pnf->m_style = 3;
    chart->m_markups.push_back(std::move(pnf));   // a point and figure markup stays off bar views
    Paint(TF_DAILY, 200);
    CSvgSink sink;
    chart->m_svg = &sink;
    EXPECT_EQ(chart->DrawMarkups(*dc, layout), 8);
    chart->m_svg = nullptr;
    const std::string& svg = sink.Text();
    EXPECT_NE(svg.find("<marker id=\"arwMarker\""), std::string::npos);
    EXPECT_EQ(Count(svg, "<rect "), 2);
    EXPECT_EQ(Count(svg, "<ellipse "), 1);
    EXPECT_EQ(Count(svg, "<line "), 2);
    EXPECT_EQ(Count(svg, "marker-end=\"url(#arwMarker)\""), 1);
    EXPECT_EQ(Count(svg, "<path d=\"M"), 1);
    EXPECT_NE(svg.find(">X &amp; Y</text>"), std::string::npos);
    EXPECT_EQ(Count(svg, "<g id=\"markups\""), 1);
    EXPECT_EQ(layout.m_markupRects.size(), 1u);
    // walked from the last markup to the first
    EXPECT_EQ(layout.m_drawnMarkups.front(), 7);
    // the hit test finds the text box where it was placed, and the line on its path
    const Rect box = layout.m_markupRects[0].second;
    EXPECT_EQ(HitTestMarkup(*chart, layout, *dc, Point{box.left + 2, box.top + 2}), 5);
    Point a, b;
    ASSERT_TRUE(layout.GetRecordPoints(&a, &b, *chart->m_markups[3], *chart, true));
    EXPECT_EQ(HitTestMarkup(*chart, layout, *dc, Point{(a.x + b.x) / 2, (a.y + b.y) / 2}), 3);
    EXPECT_EQ(HitTestMarkup(*chart, layout, *dc, Point{layout.m_plotLeft + 1, layout.m_plotBottom - 1}), -1);
}

TEST_F(ChartOverlayTest, MarkupRectangleOfACommentaryHasRoomForItsText) {
    Paint(TF_DAILY, 200);
    auto m = Line(*chart, TF_DAILY, n - 50, n - 49, 20, 21);
    m->m_note = std::string(40, 'w');
    Rect r;
    ASSERT_TRUE(layout.GetMarkupRect(-1, &r, *m, *dc, *chart));
    dc->SelectFont(layout.m_markupFont);
    TextMetrics tm;
    dc->GetTextMetrics(tm);
    EXPECT_GE(r.Width(), 20 * tm.tmAveCharWidth);
    EXPECT_LE(r.right, layout.m_plotRight + 5);
    // a cached rectangle is returned as it was placed
    layout.m_markupRects.emplace_back(7, Rect{1, 2, 3, 4});
    ASSERT_TRUE(layout.GetMarkupRect(7, &r, *m, *dc, *chart));
    EXPECT_EQ(r, (Rect{1, 2, 3, 4}));
}

TEST_F(ChartOverlayTest, EarningsLineFromTheViewEdgeAndItsEstimates) {
    // quarters every 63 bars; the view starts between two of them
    CKestroDay d;
    chart->m_data.m_epsCount = 0;
    for (int bar = n - 1 - 63 * 5; bar < n; bar += 63) {
        chart->GetBarDate(d, TF_DAILY, bar);
        chart->m_data.m_epsDates[chart->m_data.m_epsCount] = d.GetYmd();
        chart->m_data.m_epsValues[chart->m_data.m_epsCount++] = 1.0f;
    }
    chart->GetBarDate(d, TF_DAILY, n - 1);
    chart->m_epsEstimates.dates[0] = d.GetYmd();
    chart->m_epsEstimates.values[0] = 1.1f;
    chart->m_epsEstimates.dailyCount = 1;
    auto paintEps = [&](int first, int last) {
        layout.m_firstBar = first;
        layout.m_lastBar = last;
        layout.CalcBarWidth();
        RecordingCanvas rec(900, 560);
        chart->DrawEpsLine(rec, layout);
        int dots = 0, lines = 0;
        for (const DrawRecord& r : rec.Records()) {
            dots += r.op == DrawRecord::Op::Ellipse;
            lines += r.op == DrawRecord::Op::Polyline;
        }
        return std::make_pair(dots, lines);
    };
    Paint(TF_DAILY, 200);
    // bars of the quarters: n-316, n-253, n-190, n-127, n-64, n-1
    // view n-200..n-1: from the view's edge (no dot) through four quarters, then the estimate
    EXPECT_EQ(paintEps(n - 200, n - 1), std::make_pair(4 + 1, 4 + 1));
    // a view whose left edge falls between the last two quarters
    EXPECT_EQ(paintEps(n - 30, n - 1), std::make_pair(1 + 1, 1 + 1));
    // a single quarter: its dot, and no estimates
    chart->m_data.m_epsCount = 1;
    chart->GetBarDate(d, TF_DAILY, n - 10);
    chart->m_data.m_epsDates[0] = d.GetYmd();
    EXPECT_EQ(paintEps(n - 30, n - 1), std::make_pair(1, 0));
    // nothing without earnings
    chart->m_data.m_epsCount = 0;
    EXPECT_EQ(paintEps(n - 200, n - 1), std::make_pair(0, 0));
}

TEST_F(ChartOverlayTest, NoteOffsetPlotFlagsAndLastBar) {
    Paint(TF_DAILY, 200);
    const int bar = n - 100;
    const int y = chart->GetNoteOffset(bar, 20, layout);
    float high = 0, low = 0;
    chart->m_data.GetValue(TF_DAILY, SLOT_HIGH, bar, &high);
    chart->m_data.GetValue(TF_DAILY, SLOT_LOW, bar, &low);
    // above the highs or below the lows of the bars around it, never across the bar
    EXPECT_TRUE(y + 20 + 5 <= layout.ValueToY(high) || y - 5 >= layout.ValueToY(low));
    EXPECT_EQ(chart->GetNoteOffset(n + 50, 20, layout), 0);

    chart->SetPlotFlag(0xFFFF, 1);
    chart->SetPlotFlag(0xFFFF, 0);
    chart->SetPlotFlag(2, 1);
    EXPECT_EQ(chart->TestPlotFlag(2 | 16), 2);
    chart->SetPlotFlag(2, 0);
    EXPECT_EQ(chart->TestPlotFlag(0xFFFF), 0);

    float close = 0;
    chart->m_data.GetValue(TF_DAILY, SLOT_CLOSE, n - 1, &close);
    EXPECT_EQ(chart->GetLastClose(), close);
    EXPECT_EQ(chart->GetLastDate(), 20240315);
    EXPECT_EQ(chart->GetAnnotation(-1), nullptr);
    std::unique_ptr<CTrendline> none;
    EXPECT_TRUE(chart->AddTrendline(none));
}

} // namespace
