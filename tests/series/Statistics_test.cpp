// Statistics, Bollinger bands, regression and band widths.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

using namespace seriestest;

TEST(Statistics, MeanAndStdDev)
{
    // The values add up to 40, so the mean is 5. The squared deviations add up to 32, and 32 / 8 =
    // 4 has the root 2: the deviation divides by the count, not by the count less one.
    const Series s{2, 4, 4, 4, 5, 5, 7, 9};
    EXPECT_EQ(CalcMean(s.data(), 0, 7), 5);
    EXPECT_EQ(CalcMean(s.data(), 1, 3), 4);
    // A range whose end lies before its start gives 0.
    EXPECT_EQ(CalcMean(s.data(), 3, 2), 0);
    EXPECT_EQ(CalcStdDev(s.data(), 0, 7), 2);
    EXPECT_EQ(CalcStdDev(s.data(), 5, 4), 0);
    EXPECT_EQ(CalcStdDev(s.data(), 2, 2), 0);

    Series out = Filled(4);
    const Series alt{1, 3, 1, 3};
    CalcMovingStdDev(alt.data(), out.data(), 2, 4);
    // Each pair 1, 3 has mean 2 and deviation 1. Bar 0 has no full window and is written as 0, not
    // left at the marker.
    ExpectSeries(out, {0, 1, 1, 1});
}

TEST(Statistics, BollingerBands)
{
    const Series price{1, 3, 1, 3};
    Series upper = Filled(4), middle = Filled(4), lower = Filled(4);
    ASSERT_TRUE(CalcBollingerBands(price.data(), price.data(), price.data(), upper.data(),
                                   middle.data(), lower.data(), 2, 2, 4));
    // The middle is the two-bar mean 2, and the bands lie two deviations of 1 away, at 4 and 0.
    // Bar 0 stays untouched here, unlike in CalcMovingStdDev.
    ExpectSeries(middle, {U, 2, 2, 2});
    ExpectSeries(upper, {U, 4, 4, 4});
    ExpectSeries(lower, {U, 0, 0, 0});
}

TEST(Statistics, Correlation)
{
    Series a(50), b(50), c(50);
    for (int i = 0; i < 50; ++i) {
        // 7 and 13 share no factor, so the values run through 1 to 13 in mixed order. b is an
        // exact falling line of a, which is why its correlation is -1.
        a[i] = static_cast<float>((i * 7) % 13) + 1;
        b[i] = -2 * a[i] + 5;
        c[i] = 3;
    }
    EXPECT_NEAR(CalcCorrelation(a.data(), a.data(), 50), 1.0f, 1e-6);
    EXPECT_NEAR(CalcCorrelation(a.data(), b.data(), 50), -1.0f, 1e-6);
    // Zero deviation, no values or a single value give 0.
    EXPECT_EQ(CalcCorrelation(a.data(), c.data(), 50), 0);
    EXPECT_EQ(CalcCorrelation(a.data(), b.data(), 0), 0);
    EXPECT_EQ(CalcCorrelation(a.data(), b.data(), 1), 0);
}

TEST(Statistics, ScanSeries)
{
    const Series s{0, 5, 3};
    float lo = U, hi = U, mean = U, sum = U;
    EXPECT_EQ(ScanSeries(s.data(), &lo, &hi, &mean, &sum, 0, 2, 1), 0);
    EXPECT_EQ(lo, 0);   // the start value stands although zeros are skipped
    EXPECT_EQ(hi, 5);
    // The last argument 1 leaves zeros out of the count, so the mean is 8 / 2.
    EXPECT_EQ(mean, 4);
    EXPECT_EQ(sum, 8);

    ScanSeries(s.data(), &lo, &hi, &mean, &sum, 1, 2, 1);
    // Starting at bar 1 makes 5 the start value, so the zero no longer holds the minimum down.
    EXPECT_EQ(lo, 3);
    // Results that are not wanted may be passed as null. The last argument 0 counts the zero bar,
    // so the mean is 8 / 3.
    ScanSeries(s.data(), nullptr, nullptr, &mean, nullptr, 0, 2, 0);
    EXPECT_EQ(mean, static_cast<float>(8.0L / 3));

    const Series zeros{0, 0};
    ScanSeries(zeros.data(), &lo, &hi, &mean, &sum, 0, 1, 1);
    EXPECT_EQ(mean, 0);   // nothing counted
    EXPECT_EQ(sum, 0);
}

TEST(Regression, LinearFitAndDegenerateRanges)
{
    const Series s{2, 4, 6, 7};
    float slope = U, intercept = U;
    CalcLinearRegression(s.data(), &slope, &intercept, 0, 2);
    EXPECT_EQ(slope, 2);
    // Bar 0 stands at x = 1 in the fit: 0 + 2 * 1 gives its value 2.
    EXPECT_EQ(intercept, 0);
    CalcLinearRegression(s.data(), &slope, &intercept, 3, 3);
    // A single bar gives a level line through its value, and an empty range gives 0 for both
    // results.
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 7);
    CalcLinearRegression(s.data(), &slope, &intercept, 3, 2);
    EXPECT_EQ(slope, 0);
    EXPECT_EQ(intercept, 0);
}

TEST(Regression, RegressionLineExtendsBothWays)
{
    const Series s{0, 0, 5, 7, 9, 0};
    Series out = Filled(6);
    CalcRegressionLine(s.data(), out.data(), 2, 4, 6);
    // Bars 2 to 4 hold 5, 7, 9, so the slope is 2 and the line runs back to 1 at bar 0 and on to
    // 11 at bar 5.
    ExpectSeries(out, {1, 3, 5, 7, 9, 11});
    // A last bar beyond the series is held at its end.
    CalcRegressionLine(s.data(), out.data(), 2, 40, 5);
    // The count is 5 in this call, so out[5] is not written and its 11 remains from the call
    // before.
    ExpectSeries(out, {1, 3, 5, 7, 9, 11});
}

TEST(Regression, LeastSquaresAverageIsTheLineOneBarAhead)
{
    const Series s{1, 2, 3, 4, 5};
    Series out = Filled(5);
    CalcLeastSquaresAverage(s.data(), out.data(), 3, 5);
    // The window 1, 2, 3 ends at bar 2, and its line reaches 4 one bar later. Bars before the
    // first full window are written as 0.
    ExpectSeries(out, {0, 0, 4, 5, 6});
    Series clamped = Filled(5);
    CalcLeastSquaresAverage(s.data(), clamped.data(), 0, 5);   // one bar: slope 0
    ExpectSeries(clamped, s);
}

namespace {

// Even bars close at 100 and odd bars at 110, so any two neighbours average 105.
Series Alternating(int n)
{
    Series c(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        c[i] = i % 2 ? 110.0f : 100.0f;
    return c;
}

} // namespace

// Zeroing the first 15 of 60 bars leaves 45 with prices. The call still returns true and sets both
// widths to 8.
TEST(KestroBandWidths, ShortHistoryGivesEight)
{
    Series c = Alternating(60);
    for (int i = 0; i < 15; ++i)
        c[i] = 0;
    float upper = U, lower = U;
    ASSERT_TRUE(CalcKestroBandWidths(c.data(), &upper, &lower, 2, 100, 80, 60));
    EXPECT_EQ(upper, 8);
    EXPECT_EQ(lower, 8);
}

TEST(KestroBandWidths, PercentilesOfTheRatios)
{
    // Average 105 from bar 1: closes 110 give 1.0476, closes 100 give 0.9524.
    const Series c = Alternating(120);
    float upper = U, lower = U;
    ASSERT_TRUE(CalcKestroBandWidths(c.data(), &upper, &lower, 2, 100, 80, 120));
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(lower, 6);
    // A look-back longer than the history is shortened by the average period.
    ASSERT_TRUE(CalcKestroBandWidths(c.data(), &upper, &lower, 2, 500, 80, 120));
    EXPECT_EQ(upper, 5);
    EXPECT_EQ(lower, 6);
    // More kept ratios than bars of one side: the starting values give 12.
    ASSERT_TRUE(CalcKestroBandWidths(c.data(), &upper, &lower, 2, 100, -100, 120));
    EXPECT_EQ(upper, 12);
    EXPECT_EQ(lower, 12);
}

TEST(KestroBandWidths, NothingOutsideTheBandFails)
{
    const Series c = Alternating(120);
    float upper = U, lower = U;
    // A false return must leave both results as they were, which the marker values show.
    EXPECT_FALSE(CalcKestroBandWidths(c.data(), &upper, &lower, 2, 60, 99, 120));
    EXPECT_EQ(upper, U);
    EXPECT_EQ(lower, U);
}
