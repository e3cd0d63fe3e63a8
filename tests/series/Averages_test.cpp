// Averages and sums of the indicator library.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

using namespace seriestest;

// Checks the rolling averages, sums and momentum on short series with hand-worked results,
// comparing warm-up bars as well as computed ones. The functions differ in how they treat warm-up:
// the moving average leaves those bars at the marker U, while the moving sum, Wilder sum and
// momentum write 0. Where a start bar is given, the bars before it stay U. Periods below one are
// expected to act as one.
TEST(MovingAverage, SkipsLeadingZerosAndLeavesWarmUpUntouched)
{
    // The first window covers bars 2 to 4, so (2 + 4 + 6) / 3 = 4 lands on bar 4.
    const Series src{0, 0, 2, 4, 6, 8};
    Series out = Filled(src.size());
    CalcMovingAverage(src.data(), out.data(), 3, 6, 0);
    ExpectSeries(out, {U, U, U, U, 4, 6});
}

TEST(MovingAverage, TooShortWritesNothing)
{
    // Four bars would hold a window of 3, but only two remain once the leading zeros are skipped.
    const Series src{0, 0, 2, 4};
    Series out = Filled(src.size());
    CalcMovingAverage(src.data(), out.data(), 3, 4, 0);
    ExpectSeries(out, Filled(4));
}

TEST(MovingAverage, StartBarAndInnerZeros)
{
    const Series src{1, 2, 3, 0, 5, 6};
    Series out = Filled(src.size());
    CalcMovingAverage(src.data(), out.data(), 2, 6, 1);
    // From bar 1 on; the zero at bar 3 is not leading, so it is averaged.
    ExpectSeries(out, {U, U, 2.5f, 1.5f, 2.5f, 5.5f});
}

TEST(MovingAverage, RunningSumIsRoundedToFloatEachStep)
{
    // 16777216 + 1 is not a float: the running sum keeps 16777216, and after
    // the big value leaves the window the sum is 1, not 2.
    const Series src{16777216.0f, 1, 1, 1};
    Series out = Filled(src.size());
    // The first window gives 16777216 / 2; the next sum is 16777216 + (1 - 16777216) = 1, hence
    // 0.5.
    CalcMovingAverage(src.data(), out.data(), 2, 4, 0);
    ExpectSeries(out, {U, 8388608.0f, 0.5f, 0.5f});
}

TEST(MovingAverage, PeriodBelowOneIsOne)
{
    const Series src{0, 3, 5};
    for (int period : {0, -1, -32768}) {
        Series out = Filled(src.size());
        // A window of one copies the source, yet bar 0 stays U because its zero is still skipped
        // as leading.
        CalcMovingAverage(src.data(), out.data(), period, 3, 0);
        ExpectSeries(out, {U, 3, 5}, 0, "period " + std::to_string(period));
    }
}

TEST(ExponentialAverage, MainPathAndWarmUp)
{
    const Series src{9, 2, 4, 8};
    Series out = Filled(src.size());
    // The average is seeded with the 2 at bar 1, so the 9 before it has no influence: 0.5 x 4 +
    // 0.5 x 2 = 3, then 0.5 x 8 + 0.5 x 3 = 5.5.
    CalcExponentialAverage(src.data(), out.data(), 3, 4, 1);   // alpha 0.5
    ExpectSeries(out, {U, 2, 3, 5.5f});
}

TEST(ExponentialAverage, PeriodOneAndBelowCopyTheSource)
{
    const Series src{1, 2, 3, 4};
    for (int period : {1, 0, -1}) {
        Series out = Filled(src.size());
        CalcExponentialAverage(src.data(), out.data(), period, 4, 1);
        ExpectSeries(out, {U, 2, 3, 4}, 0, "period " + std::to_string(period));
    }
}

TEST(ExponentialAverage, StartOutsideTheSeries)
{
    const Series src{1, 2};
    Series out = Filled(2);
    // A start equal to the count leaves no bar to write, so the buffer is still all U for the next
    // call.
    CalcExponentialAverage(src.data(), out.data(), 3, 2, 2);
    ExpectSeries(out, {U, U});
    CalcExponentialAverage(src.data(), out.data(), 3, 2, -5);   // taken as bar 0
    ExpectSeries(out, {1, 1.5f});
}

TEST(WeightedAverage, VolumeWeightsAndZeroWeightWindows)
{
    const Series values{1, 2, 3, 4, 5};
    const Series weights{1, 1, 2, 0, 0};
    Series out = Filled(values.size());
    // Bar 2 is (2 x 1 + 3 x 2) / 3 = 2.667. At bar 4 both weights in the window are 0, and the
    // result is 0 rather than a division by zero.
    CalcWeightedAverage(values.data(), weights.data(), out.data(), 2, 5);
    ExpectSeries(out, {0, 1.5f, 2.6666667f, 3, 0});
}

TEST(MovingSum, WarmUpZeroedAndShortSeries)
{
    const Series src{1, 2, 3, 4};
    Series out = Filled(4);
    CalcMovingSum(src.data(), out.data(), 2, 4);
    ExpectSeries(out, {0, 3, 5, 7});

    Series shortOut = Filled(2);
    CalcMovingSum(src.data(), shortOut.data(), 5, 2);
    ExpectSeries(shortOut, {0, 0});
}

TEST(MovingSum, SumCarriedInExtendedPrecision)
{
    // In float 1e8 + 1 - 1e8 would be 0.
    const Series src{1e8f, 1, -1e8f};
    Series out = Filled(3);
    CalcMovingSum(src.data(), out.data(), 3, 3);
    ExpectSeries(out, {0, 0, 1});
}

TEST(WilderSum, MainPathShortSeriesAndPeriodClamp)
{
    const Series src{1, 2, 3, 4, 5};
    Series out = Filled(5);
    // Seeded with 1 + 2 = 3, each later bar is S - S / 2 + value: 3 - 1.5 + 3 = 4.5.
    CalcWilderSum(src.data(), out.data(), 2, 5);
    ExpectSeries(out, {0, 3, 4.5f, 6.25f, 8.125f});

    Series shortOut = Filled(5);
    // Only the three counted bars are zeroed; the buffer beyond the count must stay U.
    CalcWilderSum(src.data(), shortOut.data(), 9, 3);
    ExpectSeries(shortOut, {0, 0, 0, U, U});

    Series zero = Filled(5);
    CalcWilderSum(src.data(), zero.data(), 0, 5);   // period 1: S - S + value
    ExpectSeries(zero, src);

    Series inPlace = src;
    // Source and output may be the same buffer, so each value has to be read before its bar is
    // overwritten.
    CalcWilderSum(inPlace.data(), inPlace.data(), 2, 5);
    ExpectSeries(inPlace, out);
}

TEST(WilderAverage, WarmUpFromTheStartBar)
{
    const Series src{2, 4, 6, 8};
    Series out = Filled(4);
    CalcWilderAverage(src.data(), out.data(), 2, 4, 0);
    ExpectSeries(out, {0, 3, 4.5f, 6.25f});

    Series fromOne = Filled(4);
    // Warm-up zeros begin at the start bar: bar 1 gets 0, bar 2 the mean (4 + 6) / 2 = 5, bar 3 (5
    // + 8) / 2 = 6.5.
    CalcWilderAverage(src.data(), fromOne.data(), 2, 4, 1);
    ExpectSeries(fromOne, {U, 0, 5, 6.5f});

    Series tooShort = Filled(4);
    // From bar 2 only two bars remain for a period of 3, and unlike the Wilder sum nothing is
    // zeroed.
    CalcWilderAverage(src.data(), tooShort.data(), 3, 4, 2);
    ExpectSeries(tooShort, Filled(4));
}

TEST(Momentum, WarmUpZeroedAndPeriodClamp)
{
    const Series src{1, 2, 4, 7};
    Series out = Filled(4);
    CalcMomentum(src.data(), out.data(), 2, 4);
    ExpectSeries(out, {0, 0, 3, 5});
    // Period 0 acts as 1, giving the change from the bar before; bar 0 has none and gets 0.
    CalcMomentum(src.data(), out.data(), 0, 4);
    ExpectSeries(out, {0, 1, 2, 3});
    Series longPeriod = Filled(4);
    CalcMomentum(src.data(), longPeriod.data(), 10, 4);
    ExpectSeries(longPeriod, {0, 0, 0, 0});
}

TEST(CumulativeSumAndPercentBands, EveryBar)
{
    const Series src{1, 2, 3};
    Series out = Filled(3);
    // The 10 is the opening total, already included at bar 0: 10 + 1 = 11.
    CalcCumulativeSum(src.data(), out.data(), 10, 3);
    ExpectSeries(out, {11, 13, 16});

    const Series price{10, 20};
    Series upper = Filled(2), lower = Filled(2);
    // The bands are plain multiples of the price: 10 x 1.5 = 15 above and 10 x 0.5 = 5 below.
    CalcPercentBands(price.data(), upper.data(), lower.data(), 1.5f, 0.5f, 2);
    ExpectSeries(upper, {15, 30});
    ExpectSeries(lower, {5, 10});
}
