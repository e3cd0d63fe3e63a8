// The study table: what each kind 0-53 computes from its parameters and
// inputs, the frame rules, the macro's arrays as study slots.
#include "data/ChartData.h"

#include "data/ViewBars.h"
#include "series/ChartMacro.h"
#include "series/GannSwing.h"
#include "series/Indicators.h"
#include "tests/chartdata/support/ChartFixtures.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <functional>

using chartdata_test::MakeBlock;

namespace {

// Fixture with one daily chart and an empty macro. Tests call CalcStudy on the chart directly, or
// fill the global macro and let RecalcAllStudies turn its arrays into slots with keys from 500 up.
class StudiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        views_.Install();
        // The macro is global, so a copy is kept for TearDown; without it the arrays a test sets
        // would reach the tests that run after it.
        savedMacro_ = g_chartMacro;
        for (int tf = 0; tf < kTimeFrames; ++tf) {
            g_chartMacro.m_arrays[tf].clear();
            g_chartMacro.m_views[tf].clear();
        }
        block_ = MakeBlock(300, 20240315);
        cd_.LoadDaily(block_.get(), nullptr, 0);
        // The frame is longer than the block's 300 bars (a test below writes bar 1200), so every
        // buffer is sized by n_ and not by the block.
        n_ = cd_.GetBarCount(0);
        // a market and a group series for the relative-strength kinds
        for (int i = 0; i < n_; ++i) {
            // Written after the load, which fills the market series itself. Both series start with
            // zeros and begin at different bars, 900 and 950, so the ratio kinds also meet bars
            // where one or both inputs have no value.
            cd_.m_market[0][i] = i >= 900 ? 100.0f + 0.1f * i : 0.0f;
            cd_.m_group[0][i] = i >= 950 ? 50.0f + 0.05f * (i % 37) : 0.0f;
        }
    }
    void TearDown() override {
        views_.Restore();
        g_chartMacro = savedMacro_;
    }
    // The pointer leads into the chart's own slot, so it shows later changes to that slot; it is
    // null for a key without a series.
    const float* S(int key) { return cd_.GetSeries(0, key); }

    chartdata_test::DefaultViewTable views_;
    CChartMacro savedMacro_;
    // Kept for the whole test because the recompute test loads further charts from it.
    std::unique_ptr<CKestroBlock> block_;
    CChartData cd_;
    int n_ = 0;
};

// One CalcStudy call and the direct computation it has to match. s1 and s2 are slot keys of the
// inputs: 0 close, 1 open, 2 high, 3 low, 4 volume. Kind 26 with s1 = 1 and s2 = 0 is thus open
// over close.
struct KindCase {
    int kind, p1, p2, p3;
    float value;
    int s1, s2;
    std::function<void(float* expected)> compute;  // null: all zeros
};

TEST_F(StudiesTest, EveryKindOfTheTable) {
    const int n = n_;
    const float *C = S(0), *O = S(1), *H = S(2), *L = S(3), *V = S(4);
    const float *Mkt = cd_.m_market[0].data(), *Grp = cd_.m_group[0].data();
    // The averages and stochastics take the first valid bar as their start, so the expected values
    // must use the same one as the chart.
    const int fv = cd_.GetFirstValidBar(0, 0);
    const std::vector<uint16_t> serials = cd_.BarSerials(0);
    auto gann = [&](GannPeriod p, int periods) {
        // p and periods are captured by value because they are parameters of the outer call, gone
        // by the time the returned function runs. The serials and price pointers are locals of the
        // test and outlive the case table, so references do.
        return [&, p, periods](float* e) {
            CalcGannSwing(p, e, n, H, L, C, nullptr, periods,
                          [&](int i) { return CKestroDay().SetSerial(serials[i]); }, [](int) { return 0; });
        };
    };
    // Kinds 41 and 53 are left to the next test because they fill more than one line. The period
    // of kind 49 counts back from the newest bar: 50 gives the regression over bars n - 50 to n -
    // 1.
    const std::vector<KindCase> cases = {
        {0, 21, 0, 0, 0, 0, 0, [&](float* e) { CalcMovingAverage(C, e, 21, n, fv); }},
        {1, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcCumMoneyFlow(H, L, C, V, e, n); }},
        {2, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcMoneyFlowPct(H, L, C, V, e, 14, n); }},
        {3, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcNormalizedRatio(C, Mkt, e, n); }},
        {4, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcNormalizedRatio(C, Grp, e, n); }},
        {5, 5, 34, 0, 0, 0, 0, [&](float* e) { CalcMacd(C, e, 5, 34, n); }},
        {6, 10, 0, 0, 0, 2, 0, [&](float* e) { CalcPctOfAverage(H, e, 10, fv, n); }},
        {7, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcOnBalanceVolume(C, V, e, n); }},
        {8, 21, 0, 0, 0, 0, 0, [&](float* e) { CalcOverboughtOversold(C, nullptr, e, 21, n); }},
        {9, 14, 3, 5, 0, 0, 0, [&](float* e) {
             // slow D: %K, then two smoothings each in a buffer of its own
             std::vector<float> k(n, 0.0f), d(n, 0.0f);
             CalcStochasticK(H, L, C, k.data(), 14, n, fv);
             // The output starts as a copy of its input, so a bar the average leaves unwritten
             // holds the input's value and not 0. The second smoothing is prepared in the same
             // way.
             d = k;
             // Smoothing starts 14 bars after the first valid bar, the length of the %K window.
             CalcExponentialAverage(k.data(), d.data(), 3, n, fv + 14);
             std::vector<float> s = d;
             CalcExponentialAverage(d.data(), s.data(), 5, n, fv + 14);
             std::copy(s.begin(), s.end(), e);
         }},
        {10, 14, 3, 0, 0, 0, 0, [&](float* e) {
             CalcStochasticK(H, L, C, e, 14, n, fv);
             // Unlike kind 9, this smooths in place: input and output are the same buffer, so each
             // bar read later may already have been replaced.
             CalcExponentialAverage(e, e, 3, n, fv + 14);
         }},
        {11, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcRsi(C, e, 14, n); }},
        {12, 25, 13, 0, 0, 0, 0, [&](float* e) { CalcTsi(C, e, 25, 13, n); }},
        {13, 10, 0, 0, 0, 0, 0, [&](float* e) { CalcExponentialAverage(C, e, 10, n, fv); }},
        {14, 10, 0, 0, 0, 0, 4, [&](float* e) { CalcWeightedAverage(C, V, e, 10, n); }},
        {15, 10, 0, 0, 0, 0, 0, [&](float* e) { CalcLeastSquaresAverage(C, e, 10, n); }},
        {16, 10, 0, 0, 0, 4, 0, [&](float* e) { CalcMovingSum(V, e, 10, n); }},
        {17, 10, 0, 0, 0, 0, 0, [&](float* e) { CalcMomentum(C, e, 10, n); }},
        {18, 0, 0, 0, 0, 2, 3, [&](float* e) { CalcPercentDiff(H, L, e, n); }},
        {19, 0, 0, 0, 0, 2, 3, [&](float* e) { CalcSum(H, L, e, n); }},
        {20, 0, 0, 0, 0, 2, 3, [&](float* e) { CalcDifference(H, L, e, n); }},
        {21, 0, 0, 0, 0, 2, 3, [&](float* e) { CalcProduct(H, L, e, n); }},
        {22, 0, 0, 0, 0, 2, 3, [&](float* e) { CalcRatio(H, L, e, n); }},
        {23, 0, 0, 0, 2.5f, 0, 0, [&](float* e) { MultiplyByValue(C, e, 2.5f, n); }},
        {24, 0, 0, 0, 4.0f, 0, 0, [&](float* e) { DivideByValue(C, e, 4.0f, n); }},
        {25, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcNormalizedRatio(Grp, Mkt, e, n); }},
        {26, 0, 0, 0, 0, 1, 0, [&](float* e) { CalcNormalizedRatio(O, C, e, n); }},
        {27, 14, 0, 0, 0, 0, 0, [&](float* e) {
             // One call yields two lines. Kind 27 is the first and kind 28 the second, so each
             // case sends the line it does not want to a scratch buffer.
             std::vector<float> other(n, 0.0f);
             CalcDirectionalIndicators(H, L, C, e, other.data(), 14, n);
         }},
        {28, 14, 0, 0, 0, 0, 0, [&](float* e) {
             std::vector<float> other(n, 0.0f);
             CalcDirectionalIndicators(H, L, C, other.data(), e, 14, n);
         }},
        {29, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcAdx(H, L, C, e, 14, n); }},
        {30, 0, 0, 0, 0, 0, 0, nullptr},  // no fundamentals: zeros
        {31, 0, 0, 0, 0, 0, 0, nullptr},
        {32, 0, 0, 0, 0, 0, 0, nullptr},
        {33, 0, 0, 0, 0, 0, 0, nullptr},
        {34, 0, 0, 0, 0, 0, 0, [&](float* e) { CalcTrueRange(H, L, C, e, n); }},
        {35, 0, 0, 0, 0, 10, 0, [&](float* e) { CalcUpsideTrailingStop(S(10), C, e, n); }},
        {36, 0, 0, 0, 0, 10, 0, [&](float* e) { CalcDownsideTrailingStop(S(10), C, e, n); }},
        {37, 1, 0, 0, 0, 0, 0, gann(GannPeriod::Monthly, 1)},
        {38, 2, 0, 0, 0, 0, 0, gann(GannPeriod::Quarterly, 2)},
        {39, 1, 0, 0, 0, 0, 0, gann(GannPeriod::Weekly, 1)},
        {40, 20, 0, 0, 0, 0, 0, [&](float* e) { CalcMovingStdDev(C, e, 20, n); }},
        {42, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcStochasticK(H, L, C, e, 14, n, fv); }},
        {43, 3, 0, 0, 0, 0, 0, gann(GannPeriod::Daily, 3)},
        {44, 1, 0, 0, 0, 0, 0, gann(GannPeriod::X, 1)},
        {45, 1, 0, 0, 0, 0, 0, nullptr},  // hourly swings only on minute frames
        {46, 20, 0, 0, 0, 0, 0, [&](float* e) { CalcCci(H, L, C, e, 20, n); }},
        {47, 0, 0, 0, 100.0f, 4, 0, [&](float* e) { CalcCumulativeSum(V, e, 100.0f, n); }},
        {48, 0, 0, 0, 0, 0, 0, nullptr},
        {49, 50, 0, 0, 0, 0, 0, [&](float* e) { CalcRegressionLine(C, e, n - 50, n - 1, n); }},
        {50, 0, 0, 0, 0, 0, 0, nullptr},
        {51, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcGeneralStochastic(C, e, 14, fv, n); }},
        {52, 14, 0, 0, 0, 0, 0, [&](float* e) { CalcWilliamsR(H, L, C, e, 14, fv, n); }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        // A new slot for each kind, so no values or band lines of the kind before can pass for
        // results of this one.
        PLOT_SLOT slot;
        cd_.CalcStudy(0, slot, c.kind, c.p1, c.p2, c.p3, c.value, c.s1, c.s2);
        // Zeros to start with, so a case without a compute function expects a full-length slot of
        // zeros and not an empty one.
        std::vector<float> expected(n, 0.0f);
        if (c.compute) c.compute(expected.data());
        // This has to stop the test on a wrong length, as the loop below indexes the slot up to n.
        ASSERT_EQ(slot.values.size(), static_cast<std::size_t>(n));
        int differ = 0;
        // Values must be equal exactly, with no tolerance. Differences are counted first, so a
        // wrong kind gives one failure and not one for each bar.
        for (int i = 0; i < n; ++i) differ += slot.values[i] != expected[i];
        EXPECT_EQ(differ, 0);
        if (c.compute) {
            // Two all-zero results would match and prove nothing, so a case with a compute
            // function must give at least one value other than 0.
            bool any = false;
            for (float v : expected) any |= v != 0;
            EXPECT_TRUE(any) << "the case computes nothing";
        }
    }
}

TEST_F(StudiesTest, BollingerAndKestroBandsSplitTheirLines) {
    PLOT_SLOT boll;
    // Period 21 and width 2. The upper band lands in values, the line that a study of one line
    // uses.
    cd_.CalcStudy(0, boll, 41, 21, 2, 0, 0, 0, 0);
    std::vector<float> up(n_, 0), mid(n_, 0), low(n_, 0);
    CalcBollingerBands(S(2), S(3), S(0), up.data(), mid.data(), low.data(), 21, 2, n_);
    EXPECT_EQ(boll.kind, 41);
    EXPECT_EQ(boll.values, up);
    EXPECT_EQ(boll.line3, mid);  // middle in the third line
    EXPECT_EQ(boll.line2, low);  // lower in the second line
    EXPECT_GT(boll.values[n_ - 1], boll.line3[n_ - 1]);
    EXPECT_GT(boll.line3[n_ - 1], boll.line2[n_ - 1]);

    PLOT_SLOT bands;
    cd_.CalcStudy(0, bands, 53, 21, 250, 85, 0, 0, 0);
    // The widths are percentages around the average: if u were 8 and w 6, the bands would lie at
    // (8 + 100) * 0.01 = 1.08 and (100 - 6) * 0.01 = 0.94 times the average.
    float u = 0, w = 0;
    ASSERT_TRUE(CalcKestroBandWidths(S(0), &u, &w, 21, 250, 85, n_));
    std::vector<float> avg(n_, 0), hi(n_, 0), lo(n_, 0);
    CalcMovingAverage(S(0), avg.data(), 21, n_, cd_.GetFirstValidBar(0, 0));
    CalcPercentBands(avg.data(), hi.data(), lo.data(), (u + 100) * 0.01f, (100 - w) * 0.01f, n_);
    EXPECT_EQ(bands.kind, 53);
    EXPECT_EQ(bands.values, hi);
    EXPECT_EQ(bands.line2, lo);
    // This kind has no middle line, so the third line stays empty and does not repeat the average.
    EXPECT_TRUE(bands.line3.empty());
}

TEST_F(StudiesTest, FrameRulesMissingInputsAndPeriods) {
    // True when no value differs from 0, which includes a slot without any values.
    auto zeros = [&](int tf, int kind, int p1, int p2, int s1) {
        PLOT_SLOT slot;
        cd_.CalcStudy(tf, slot, kind, p1, p2, 0, 0, s1, 0);
        for (float v : slot.values)
            if (v != 0) return false;
        return true;
    };
    EXPECT_TRUE(zeros(TF_MONTHLY, 39, 1, 0, 0));  // weekly swing: not on the monthly frame
    EXPECT_TRUE(zeros(TF_WEEKLY, 43, 1, 0, 0));   // daily swing: not on weekly or monthly
    EXPECT_TRUE(zeros(TF_MONTHLY, 43, 1, 0, 0));
    EXPECT_TRUE(zeros(TF_HOURLY, 45, 1, 0, 0));   // hourly swing: only 1, 5 and 15 minutes
    // The counterpart of the checks above: on a frame that allows it the same kind does give
    // values, so the zeros come from the frame rule and not from missing bars.
    EXPECT_FALSE(zeros(TF_WEEKLY, 39, 1, 0, 0));
    // A period of 0 would run from bar n - 0 to bar n - 1, so the start lies after the end.
    EXPECT_TRUE(zeros(0, 49, 0, 0, 0));           // no bar range
    EXPECT_TRUE(zeros(0, 0, 21, 0, 12));          // an input that names no series
    // 500 is the key of the first macro array, and SetUp left the macro without arrays.
    EXPECT_TRUE(zeros(0, 0, 21, 0, 500));
    // The series keeps its full length; being zero throughout is enough for it to count as
    // missing.
    cd_.m_market[0].assign(n_, 0.0f);
    EXPECT_TRUE(zeros(0, 3, 0, 0, 0));            // no market series
    // a period below 1 is handed on as 1
    PLOT_SLOT p0, p1;
    cd_.CalcStudy(0, p0, 0, 0, 0, 0, 0, 0, 0);
    cd_.CalcStudy(0, p1, 0, 1, 0, 0, 0, 0, 0);
    EXPECT_EQ(p0.values, p1.values);
    PLOT_SLOT s0, s1;
    // Each of the three periods is raised by itself: -3, 0 and -1 all become 1.
    cd_.CalcStudy(0, s0, 9, -3, 0, -1, 0, 0, 0);
    cd_.CalcStudy(0, s1, 9, 1, 1, 1, 0, 0, 0);
    EXPECT_EQ(s0.values, s1.values);
    // first valid bars that the table sets
    PLOT_SLOT w;
    cd_.CalcStudy(0, w, 52, 14, 0, 0, 0, 0, 0);
    // The first bar with a full window of 14: if the valid bars began at 1000, the window 1000 to
    // 1013 would make 1013 the first valid result.
    EXPECT_EQ(w.firstValid, 14 + cd_.GetFirstValidBar(0, 0) - 1);
}

TEST_F(StudiesTest, SeedReplacesTheFirstValuesOfTheLongAverage) {
    // 1300 bars fill the frame from bar 0, which the assertion below confirms; the seed values can
    // then be compared by bar number without an offset.
    auto block = MakeBlock(1300, 20240315);
    // The flag and the 200 seed values must be in the block before LoadDaily, the one call here
    // that hands the block to the chart.
    block->m_blockFlag = 1;
    for (int i = 0; i < 200; ++i) block->m_block[i] = 5.0f + i;
    CChartData cd;
    cd.LoadDaily(block.get(), nullptr, 0);
    ASSERT_EQ(cd.GetFirstValidBar(0, 0), 0);
    PLOT_SLOT slot;
    cd.CalcStudy(0, slot, 0, 200, 0, 0, 0, 0, 0);
    // Bars 0 to 198 have fewer than 200 closes behind them and take the seed. Bar 199 is the first
    // with a full window, so from there the computed average stands, although the block has a seed
    // value for it too.
    for (int i = 0; i < 199; ++i) ASSERT_EQ(slot.values[i], 5.0f + i) << i;
    std::vector<float> avg(1300, 0.0f);
    CalcMovingAverage(cd.GetSeries(0, 0), avg.data(), 200, 1300, 0);
    EXPECT_EQ(slot.values[199], avg[199]);
    // base slot 7 takes the seed too
    EXPECT_EQ(cd.GetSeries(0, SLOT_LONG_AVERAGE)[10], 15.0f);
}

TEST_F(StudiesTest, MacroArraysBecomeStudySlotsInIndexOrder) {
    CArraySpec ema;
    ema.m_name = "EMA 10";
    ema.m_kind = 13;
    ema.m_period1 = 10;
    CArraySpec mom;
    mom.m_name = "Momentum of EMA";
    mom.m_kind = 17;
    mom.m_period1 = 5;
    // Arrays are computed in index order, so slot 500 is ready when this one reads it.
    mom.m_input1 = 500;  // the array before it
    CArraySpec boll;
    boll.m_kind = 41;
    boll.m_period1 = 21;
    boll.m_period2 = 2;
    // The position in the list sets the key: ema is 500, mom 501 and boll 502.
    g_chartMacro.m_arrays[0] = {ema, mom, boll};
    cd_.RecalcAllStudies();
    // The ranges are a step of their own after the studies; GetRangeHigh and GetRangeLow below
    // read what it leaves.
    cd_.CalcAllStudyRanges();
    ASSERT_EQ(cd_.GetStudyCount(0), 3);
    EXPECT_EQ(cd_.GetSlot(0, 500)->name, "EMA 10");
    EXPECT_EQ(cd_.GetSlot(0, 501)->kind, 17);
    std::vector<float> expected(n_, 0.0f);
    CalcMomentum(cd_.GetSeries(0, 500), expected.data(), 5, n_);
    EXPECT_EQ(std::vector<float>(cd_.GetSeries(0, 501), cd_.GetSeries(0, 501) + n_), expected);
    EXPECT_EQ(cd_.GetSeries(0, 503), nullptr);
    float hi = 0, lo = 0;
    ASSERT_TRUE(cd_.GetRangeHigh(0, 502, 0, &hi));
    ASSERT_TRUE(cd_.GetRangeLow(0, 502, 0, &lo));
    EXPECT_LT(lo, hi);  // over all three lines of the bands
    // The range must reach down to the lower band in line2; the values line alone is the upper
    // band.
    EXPECT_LE(lo, cd_.GetSlot(0, 502)->line2[n_ - 1]);

    // the same macro again reuses the slots; the band lines are made anew
    const float* before = cd_.GetSeries(0, 500);
    cd_.RecalcAllStudies();
    // Addresses are compared, not values: the buffer itself survives a recompute with an unchanged
    // macro.
    EXPECT_EQ(cd_.GetSeries(0, 500), before);
    EXPECT_FALSE(cd_.GetSlot(0, 502)->line2.empty());
    EXPECT_TRUE(cd_.GetSlot(0, 500)->line2.empty());
    // no arrays: the slots go
    g_chartMacro.m_arrays[0].clear();
    cd_.RecalcAllStudies();
    EXPECT_EQ(cd_.GetStudyCount(0), 0);
    EXPECT_EQ(cd_.GetSeries(0, 500), nullptr);
}

TEST_F(StudiesTest, FundamentalsPerBar) {
    // quarterly shares outstanding with a fiscal year ending in June
    auto* q = new OLD_SERIES_ARRAY;
    q->codeCount = 1;
    q->valueCount = 2;
    q->codes = "DGD";
    // These dates are year x 10 + quarter, so 20041 is the first quarter of fiscal 2004.
    q->dates = {20041, 20044};
    const float shares[2] = {100.0f, 200.0f};
    for (float s : shares) q->values.push_back(std::bit_cast<uint32_t>(s));
    // cd_ owns the array from here on. q stays usable for the copy below because cd_ lives until
    // the end of the test.
    cd_.m_oldSeries.m_table[1].reset(q);
    OLD_VARIANT_ENTRY pkd;
    std::memcpy(pkd.code, "PKD", 3);
    const std::string text = "FY06";
    // The length counts the closing zero: "FY06" has 4 characters, so type is 5, the number of
    // bytes value holds once the zero is appended.
    pkd.type = static_cast<int16_t>(text.size() + 1);
    pkd.value.assign(text.begin(), text.end());
    pkd.value.push_back(0);
    cd_.m_variant.m_table.push_back(pkd);
    ASSERT_EQ(cd_.m_variant.GetText("PKD"), "FY06");
    // a daily frame reaching back to 2003
    auto block = MakeBlock(1300, 20050315);
    CChartData cd;
    // A deep copy, since each chart owns and deletes its own array.
    cd.m_oldSeries.m_table[1].reset(new OLD_SERIES_ARRAY(*q));
    cd.m_variant.m_table.push_back(pkd);
    cd.LoadDaily(block.get(), nullptr, 0);
    std::vector<float> out(cd.GetBarCount(0), 0.0f);
    cd.LoadSharesOutstanding(out.data(), 0);
    // With a year ending in June, quarter 4 of 2004 ends on 30 June 2004, and quarter 1 ends nine
    // months earlier, on 30 September 2003.
    const int sep = cd.GetBarIndex(0, CKestroDay(20030930));  // quarter 1 of 2004
    const int jun = cd.GetBarIndex(0, CKestroDay(20040630));  // quarter 4 of 2004
    // The bar before sep is read below, so sep must not be the first bar, nor a negative index.
    ASSERT_GT(sep, 0);
    EXPECT_EQ(out[sep], 100.0f);
    EXPECT_EQ(out[sep - 1], 0.0f);
    // A quarter's value holds until the next one begins: 0 before sep, 100 from sep to jun - 1,
    // and 200 from jun to the newest bar.
    EXPECT_EQ(out[jun - 1], 100.0f);
    EXPECT_EQ(out[jun], 200.0f);
    EXPECT_EQ(out.back(), 200.0f);

    // the close divided by a per-bar value
    std::vector<float> values(n_, 0.00005f), ratio(n_, 1.0f);
    values[n_ - 1] = -2.0f;
    cd_.DivideCloseBy(values.data(), ratio.data(), 0);
    EXPECT_EQ(ratio[n_ - 2], 0.0f);
    EXPECT_EQ(ratio[n_ - 1], S(0)[n_ - 1] / -2.0f);
}

}  // namespace

// A recompute after a change keeps the slots the change does not reach; what
// it leaves must be what a whole computation of the same macro over the same
// data gives, bit for bit, whatever changed since the last one.
TEST_F(StudiesTest, RecomputeAfterAChangeEqualsAWholeComputation) {
    // One change, split by when it is applied. A null hook means that the stage is skipped.
    struct Change {
        const char* what;
        std::function<void(CChartMacro&)> macro;
        std::function<void(CChartData&)> data;      // before the recompute, on both charts
        std::function<void(CChartData&)> afterLast; // on the recomputed chart alone
    };
    // the built-in macro: twenty daily arrays, some reading others
    auto readBy = [](const CChartMacro& m) {
        // Finds an array that another one reads through its first input, or -1 if there is none.
        // The caller asserts on that before using it as an index.
        for (const CArraySpec& a : m.m_arrays[0])
            if (a.m_input1 >= 500) return a.m_input1 - 500;
        return -1;
    };
    const std::vector<Change> changes = {
        {"nothing", nullptr, nullptr, nullptr},
        {"a period of the first array", [](CChartMacro& m) { m.m_arrays[0][0].m_period1 = 150; }, nullptr,
         nullptr},
        {"an array other arrays read",
         [&](CChartMacro& m) {
             const int j = readBy(m);
             ASSERT_GE(j, 0);
             m.m_arrays[0][static_cast<size_t>(j)].m_period1 += 3;
         },
         nullptr, nullptr},
        {"a kind with band lines", [](CChartMacro& m) { m.m_arrays[0][1].m_kind = 41; }, nullptr, nullptr},
        {"an input read before it is computed",
         [](CChartMacro& m) {
             // Array 0 now reads slot 502, which comes after it in index order. The kept chart may
             // still hold values of its earlier run there, and they must not show in the result.
             m.m_arrays[0][0].m_kind = 13;
             m.m_arrays[0][0].m_input1 = 502;
         },
         nullptr, nullptr},
        {"the newest close", nullptr,
         [](CChartData& d) { d.GetSeries(0, SLOT_CLOSE)[d.GetBarCount(0) - 1] *= 1.5f; }, nullptr},
        {"a first valid bar", nullptr, [](CChartData& d) { d.GetSlot(0, SLOT_CLOSE)->firstValid = 40; },
         nullptr},
        {"the market series", nullptr, [](CChartData& d) { d.m_market[0][1200] = 7.0f; }, nullptr},
        {"the weekly high", nullptr, [](CChartData& d) { d.GetSeries(1, SLOT_HIGH)[5] += 1.0f; }, nullptr},
        {"a study slot written from outside", nullptr, nullptr,
         [](CChartData& d) { d.GetSeries(0, 503)[700] = 12345.0f; }},
        {"a band line written from outside", nullptr, nullptr,
         [](CChartData& d) {
             // The place of the banded arrays in the built-in macro is not assumed; every slot
             // with a second line is changed.
             for (int j = 0; j < d.GetStudyCount(0); ++j)
                 if (!d.GetSlot(0, 500 + j)->line2.empty()) d.GetSlot(0, 500 + j)->line2[900] = 1.0f;
         }},
    };
    g_chartMacro.ResetContents();
    const CChartMacro builtIn = g_chartMacro;
    // The cases touch arrays 0 and 1 and slots 502 and 503, so indexes up to 3 must exist.
    ASSERT_GE(builtIn.GetArrayCount(0), 4);
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        g_chartMacro = builtIn;
        // kept is computed before and after the change, whole only after it; whole is therefore
        // the reference.
        CChartData kept, whole;
        for (CChartData* d : {&kept, &whole}) {
            d->LoadDaily(block_.get(), nullptr, 0);
            for (int tf = 1; tf < 3; ++tf)
                d->LoadTimeFrame(tf);
            // Copied after the load, which fills the market series itself, so both charts compare
            // against the same non-zero data.
            d->m_market[0] = cd_.m_market[0];
            d->m_group[0] = cd_.m_group[0];
        }
        kept.RecalcAllStudies();
        // Applied to kept alone: a value written over a finished result must be replaced by the
        // recompute, though no input changed.
        if (c.afterLast) c.afterLast(kept);
        if (c.macro) c.macro(g_chartMacro);
        for (CChartData* d : {&kept, &whole})
            if (c.data) c.data(*d);
        kept.RecalcAllStudies();
        whole.RecalcAllStudies();
        for (int tf = 0; tf < kTimeFrames; ++tf) {
            ASSERT_EQ(kept.GetStudyCount(tf), whole.GetStudyCount(tf)) << tf;
            for (int j = 0; j < kept.GetStudyCount(tf); ++j) {
                const PLOT_SLOT& a = *kept.GetSlot(tf, 500 + j);
                const PLOT_SLOT& b = *whole.GetSlot(tf, 500 + j);
                EXPECT_EQ(a.name, b.name) << tf << " " << j;
                EXPECT_EQ(a.kind, b.kind) << tf << " " << j;
                EXPECT_EQ(a.firstValid, b.firstValid) << tf << " " << j;
                // memcmp compares bits, so 0.0 and -0.0 differ and identical NaNs match, both
                // unlike ==. Empty vectors are settled first because their data pointer may be
                // null.
                auto same = [](const std::vector<float>& x, const std::vector<float>& y) {
                    return x.size() == y.size() &&
                           (x.empty() || std::memcmp(x.data(), y.data(), x.size() * sizeof(float)) == 0);
                };
                EXPECT_TRUE(same(a.values, b.values)) << tf << " " << j;
                EXPECT_TRUE(same(a.line2, b.line2)) << tf << " " << j;
                EXPECT_TRUE(same(a.line3, b.line3)) << tf << " " << j;
            }
        }
    }
}

TEST_F(StudiesTest, KeptScansAndPointAndFigureChartsEqualAFreshBuild) {
    // A wave that swings wider over the bars, so that both climax kinds and
    // point & figure columns are found.
    auto wave = [](int k) {
        // A slow wave of about 140 bars with a faster one of about 17 on top. The slow swing is 4
        // at k = 0 and 24 at k = 1000.
        const float c = 100.0f + (4.0f + 0.02f * k) * std::sin(k * 0.045f) + 1.5f * std::sin(k * 0.37f);
        return chartdata_test::BarValues{c, c + 0.6f, c - 0.6f, c, 1000.0f};
    };
    const auto block = chartdata_test::MakeBlock(n_, 20240315, wave);
    g_chartMacro.ResetContents();
    const CChartMacro builtIn = g_chartMacro;
    int pnfView = -1;
    for (int i = 0; i < builtIn.GetViewCount(0) && pnfView < 0; ++i)
        if (builtIn.m_views[0][static_cast<size_t>(i)].IsPointFigure()) pnfView = i;
    // Without such a view the index would stay -1 and the casts below would turn it into a huge
    // subscript.
    ASSERT_GE(pnfView, 0);
    // changesResults keeps the cases honest: where it is true, the change must alter what a fresh
    // build gives, or the comparison would test nothing.
    struct Change {
        const char* what;
        bool changesResults; // a fresh build differs from the first one
        std::function<void(CChartMacro&)> macro;
        std::function<void(CChartData&)> data;
        std::function<void()> calendar;
        std::function<void(CChartMacro&)> before; // the macro of the first build
    };
    auto view = [&](CChartMacro& m) -> CMacroSpec& { return m.m_views[0][static_cast<size_t>(pnfView)]; };
    // the point & figure chart of the first array, a short average of the closes
    const std::function<void(CChartMacro&)> chartFromArray = [&](CChartMacro& m) {
        view(m).m_pnfDefault = 0;
        view(m).m_useHighLow = 0;
        // Key 500 is the first array, which the next lines make a 3-bar average of the close. It
        // gives one value per bar, hence high and low are switched off above.
        view(m).m_pnfIndicator = 500;
        m.m_arrays[0][0].m_kind = 0;
        m.m_arrays[0][0].m_period1 = 3;
        m.m_arrays[0][0].m_input1 = 0;
    };
    const std::vector<Change> changes = {
        {"nothing", false, nullptr, nullptr, nullptr, nullptr},
        {"an array no scan reads", false, [](CChartMacro& m) { m.m_arrays[0][0].m_period1 = 150; }, nullptr,
         nullptr, nullptr},
        {"the lows", true, nullptr,
         [](CChartData& d) {
             // Only the newest 400 bars are lowered, so older results may stay while the newer
             // ones move.
             float* low = d.GetSeries(0, SLOT_LOW);
             for (int i = d.GetBarCount(0) - 400; i < d.GetBarCount(0); ++i)
                 low[i] -= 6.0f;
         },
         nullptr, nullptr},
        {"the newest bar's date", true, nullptr, [](CChartData& d) { d.m_lastDaily.AddTradingDays(3); },
         nullptr, nullptr},
        {"the holidays", true, nullptr, nullptr,
         [] {
             std::vector<uint32_t> days;
             CKestroDay d(20240315);
             for (int k = 0; k < 600; k += 7) {
                 // Each date is counted from 20240315 under the calendar as it was, and all are
                 // added in one go afterwards. Adding them one by one would shift the trading days
                 // that later steps count. k = 0 makes the newest bar's own day a holiday.
                 CKestroDay h = d;
                 h.AddTradingDays(-k);
                 days.push_back(static_cast<uint32_t>(h.GetYmd()));
             }
             AddHolidays(days);
         },
         nullptr},
        {"the reversal", true,
         [&](CChartMacro& m) {
             view(m).m_pnfDefault = 0;
             view(m).m_variableBox = 1;
             view(m).m_reversal = 1;
         },
         nullptr, nullptr, nullptr},
        {"an array as the source", true, chartFromArray, nullptr, nullptr, nullptr},
        {"the source array's period", true, [](CChartMacro& m) { m.m_arrays[0][0].m_period1 = 9; }, nullptr,
         nullptr, chartFromArray},
    };
    // Everything is held by value, so the first results stay as they were when the same chart is
    // computed again.
    struct Results {
        std::vector<int> buying, selling;
        std::vector<PNF_CHART> pnf;
        int index = -1;
    };
    auto results = [&](CChartData& d) {
        // The studies come first because a point & figure chart may take an array as its source.
        // The view's chart index lives in the global macro, so it is read here before another
        // chart's run can set it.
        d.RecalcAllStudies();
        d.FindClimaxBars();
        Results r{d.m_buyingClimaxBars,
                  d.m_sellingClimaxBars,
                  {},
                  g_chartMacro.m_views[0][static_cast<size_t>(pnfView)].m_pnfChartIndex};
        for (int tf = 0; tf < 3; ++tf) // daily, weekly, monthly
            r.pnf.insert(r.pnf.end(), d.m_pnfCharts[tf].begin(), d.m_pnfCharts[tf].end());
        return r;
    };
    auto same = [](const Results& a, const Results& b) {
        if (a.buying != b.buying || a.selling != b.selling || a.index != b.index ||
            a.pnf.size() != b.pnf.size())
            return false;
        for (size_t k = 0; k < a.pnf.size(); ++k) {
            const PNF_CHART& x = a.pnf[k];
            const PNF_CHART& y = b.pnf[k];
            // The box size and the two objectives are compared by their bits, so even a NaN has to
            // be the same one.
            if (x.columns != y.columns || x.columnCount != y.columnCount || x.boxRows != y.boxRows ||
                x.topBox != y.topBox || x.bottomBox != y.bottomBox || x.boxStep != y.boxStep ||
                std::bit_cast<uint32_t>(x.boxSize) != std::bit_cast<uint32_t>(y.boxSize) ||
                x.reversal != y.reversal || x.useHighLow != y.useHighLow || x.stValid != y.stValid ||
                x.ltValid != y.ltValid ||
                std::bit_cast<uint32_t>(x.stObjective) != std::bit_cast<uint32_t>(y.stObjective) ||
                std::bit_cast<uint32_t>(x.ltObjective) != std::bit_cast<uint32_t>(y.ltObjective) ||
                x.direction != y.direction || x.sourceKey != y.sourceKey)
                return false;
        }
        return true;
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        // Clears the holidays that an earlier case added; the macro is put back for the same
        // reason.
        ClearTradingCalendar();
        g_chartMacro = builtIn;
        if (c.before) c.before(g_chartMacro);
        auto load = [&](CChartData& d) {
            d.LoadDaily(block.get(), nullptr, 0);
            for (int tf = 1; tf < 3; ++tf)
                d.LoadTimeFrame(tf);
        };
        CChartData kept;
        load(kept);
        const Results first = results(kept);
        // Empty results would compare equal without testing anything, so the first build must find
        // both climax kinds and a chart with a fair number of columns.
        EXPECT_FALSE(first.buying.empty());
        EXPECT_FALSE(first.selling.empty());
        ASSERT_GE(first.pnf.size(), 1u);
        EXPECT_GT(first.pnf[0].columnCount, 10);
        if (c.calendar) {
            c.calendar();
            load(kept); // the frames folded by the new trading days, as a chart loaded after it
        }
        if (c.macro) c.macro(g_chartMacro);
        CChartData fresh;
        load(fresh);
        // The data change follows the load of the fresh chart, as loading again would overwrite
        // it.
        for (CChartData* d : {&kept, &fresh})
            if (c.data) c.data(*d);
        // the point & figure index of a fresh macro copy is set again
        g_chartMacro.m_views[0][static_cast<size_t>(pnfView)].m_pnfChartIndex = -1;
        // The index has just been set to -1, so this run must write it again even if it keeps all
        // its charts.
        const Results again = results(kept);
        const Results expected = results(fresh);
        EXPECT_TRUE(same(again, expected));
        // Compares the fresh build with the results from before the change, which shows whether
        // the change had the effect the case claims.
        EXPECT_EQ(!same(first, expected), c.changesResults);
    }
    // TearDown restores the view table and the macro but makes no call to clear the calendar, so
    // the last case's trading days are dropped here.
    ClearTradingCalendar();
}
