// Series arithmetic and in-place cleaning.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

#include <limits>

using namespace seriestest;

// Runs the series functions that combine, scale or clean bars on short inputs worked out by hand,
// and compares the whole result. Output buffers start out filled with the marker U, so a bar that
// still reads U was left alone, while 0 is a value the function wrote. The cleaning tests instead
// pass a series that is changed in place.
TEST(SeriesArithmetic, ElementWiseFunctions)
{
    const Series a{6, -1, 0, 3};
    const Series b{3, 0.5f, 0.00005f, -0.0002f};
    Series out = Filled(4);
    CalcSum(a.data(), b.data(), out.data(), 4);
    ExpectSeries(out, {9, -0.5f, 0.00005f, 3 - 0.0002f});
    CalcProduct(a.data(), b.data(), out.data(), 4);
    ExpectSeries(out, {18, -0.5f, 0, 3 * -0.0002f});
    // A divisor within 0.0001 of zero gives 0.
    CalcRatio(a.data(), b.data(), out.data(), 4);
    ExpectSeries(out, {2, -2, 0, 3 / -0.0002f});
    MultiplyByValue(a.data(), out.data(), 2, 4);
    ExpectSeries(out, {12, -2, 0, 6});
    DivideByValue(a.data(), out.data(), 2, 4);
    ExpectSeries(out, {3, -0.5f, 0, 1.5f});
    // A scalar divisor this near zero must overwrite the buffer with 0; the quotients 3 and 1.5
    // from the call before may not survive.
    DivideByValue(a.data(), out.data(), 0.00005f, 4);
    ExpectSeries(out, {0, 0, 0, 0});
}

TEST(SeriesArithmetic, SubtractFromStartBar)
{
    const Series a{5, 5, 5}, b{1, 2, 3};
    Series out = Filled(3);
    SubtractSeries(a.data(), b.data(), out.data(), 3, 1);
    ExpectSeries(out, {U, 3, 2});
}

TEST(SeriesArithmetic, PercentDiffAndDifferenceSkipLeadingBars)
{
    // Output starts at bar 2, the first where both inputs are non-zero: (12 - 10) / 10 gives 20
    // percent. After that a zero divisor writes 0 instead of skipping the bar.
    const Series a{0, 10, 12, 5}, b{4, 0, 10, 0};
    Series out = Filled(4);
    CalcPercentDiff(a.data(), b.data(), out.data(), 4);
    ExpectSeries(out, {U, U, 20, 0});

    const Series c{0.00005f, 0.5f, 3, 0}, d{1, 0.00009f, 1, 2};
    Series diff = Filled(4);
    CalcDifference(c.data(), d.data(), diff.data(), 4);
    ExpectSeries(diff, {U, U, 2, -2});
}

TEST(SeriesArithmetic, NormalizedRatioRepeatsBarsWithoutData)
{
    // Bar 1 is the base: 10 / 5 = 2 counts as 100, so 60 / 5 = 12 gives 600 at the end.
    const Series a{0, 10, 20, 30, 40, 50, 60};
    const Series b{5, 5, 5, 5, 5, 0, 5};
    Series out = Filled(7);
    CalcNormalizedRatio(a.data(), b.data(), out.data(), 7);
    ExpectSeries(out, {0, 100, 200, 300, 400, 400, 600});

    // Bars before b has data repeat the bar before, 0 at bar 0.
    const Series late{0, 0, 4, 8};
    const Series index{0, 0, 2, 2};
    Series out2 = Filled(4);
    CalcNormalizedRatio(late.data(), index.data(), out2.data(), 4);
    ExpectSeries(out2, {0, 0, 100, 200});

    // With no base bar at all, nothing is written, not even the leading zeros.
    const Series none{0, 0};
    Series untouched = Filled(2);
    CalcNormalizedRatio(none.data(), index.data(), untouched.data(), 2);
    ExpectSeries(untouched, {U, U});
}

TEST(SeriesCleaning, FillGapsForward)
{
    // Negative, near-zero and NaN values all count as gaps; bar 1 has only a 0 before it to
    // repeat.
    Series v{0, -1, 3, 0, 0.000005f, 4, std::numeric_limits<float>::quiet_NaN()};
    FillGapsForward(v.data(), 7);
    ExpectSeries(v, {0, 0, 3, 3, 3, 4, 4});
}

TEST(SeriesCleaning, ZeroInvalidValues)
{
    Series v{0.00005f, 2, 0.00005f, -3, 5};
    ZeroInvalidValues(v.data(), 5);
    ExpectSeries(v, {0, 2, 0, 0, 5});
}

TEST(SeriesCleaning, DivideAndMultiplySeries)
{
    // A zero here leaves the value as it was, so 20 stays 20 in the division and in the
    // multiplication.
    const Series other{2, 2, 0, 4};
    Series v{-1, 10, 20, 30};
    DivideSeries(v.data(), other.data(), 4);
    ExpectSeries(v, {0, 5, 20, 7.5f});
    Series m{0, 10, 20, 30};
    MultiplySeries(m.data(), other.data(), 4);
    ExpectSeries(m, {0, 20, 20, 120});
    Series n{0.00001f, 10};
    // Without a second series the cleaning still happens: 0.00001 becomes 0 and 10 is kept.
    DivideSeries(n.data(), nullptr, 2);
    ExpectSeries(n, {0, 10});
}

TEST(SeriesCleaning, FillGapsFromSeries)
{
    // The valid 5 wins over the 3 in src; bar 0 stays 0 because src has nothing there either.
    Series v{0, 0, 5, 0, -2};
    const Series src{0, 2, 3, 4, 6};
    FillGapsFromSeries(v.data(), src.data(), 5);
    ExpectSeries(v, {0, 2, 5, 4, 6});
}

TEST(SeriesCleaning, FillOpenGaps)
{
    // Open 0 after a close of 10 takes 10 and is raised to the low of 11.
    Series open{0, 0};
    const Series close{10, 10.5f}, high{10, 12}, low{9, 11};
    FillOpenGaps(open.data(), close.data(), high.data(), low.data(), 2);
    ExpectSeries(open, {10, 11});

    // Leading bars without data get 0; a valid first open stays unclamped;
    // later opens above the high are lowered to it.
    Series open2{0, 0, 5, 13};
    const Series close2{0, 0, 6, 7}, high2{0, 0, 4, 12}, low2{0, 0, 1, 7};
    FillOpenGaps(open2.data(), close2.data(), high2.data(), low2.data(), 4);
    ExpectSeries(open2, {0, 0, 5, 12});
}
