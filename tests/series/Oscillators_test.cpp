// Oscillators, volume studies and stochastics.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

using namespace seriestest;

// Runs short series, small enough to work out by hand, through the indicator functions and
// compares every bar of the output. Inputs and outputs are plain arrays with a bar count, and the
// caller owns the output buffer. Many cases fill that buffer with Filled first, so an expected U
// marks a bar the function must leave alone. Other cases preload chosen numbers, because some
// functions read or adjust what the buffer already holds.
TEST(OnBalanceVolume, AddsSubtractsOrRepeats)
{
    // Running total: 5, then 5 + 6 = 11 on a rise, unchanged on an equal close, then 11 - 8 = 3 on
    // a fall.
    const Series close{10, 11, 11, 9}, volume{5, 6, 7, 8};
    Series out = Filled(4);
    CalcOnBalanceVolume(close.data(), volume.data(), out.data(), 4);
    ExpectSeries(out, {5, 11, 11, 3});
    // The first bar is signed as if the close before it were 0, so a negative first close
    // subtracts its volume.
    const Series negative{-1, -2};
    CalcOnBalanceVolume(negative.data(), volume.data(), out.data(), 2);
    EXPECT_EQ(out[0], -5);
}

// Each bar adds volume * ((close - low) - (high - close)) / (high - low) to the total. In the
// first series bars 0 and 2 close at their highs, so they add their whole volume: 100, then 50.
TEST(CumMoneyFlow, ZeroVolumeRepeatsAndGapsUseThePreviousBar)
{
    const Series high{10, 12, 12}, low{8, 10, 10}, close{10, 11, 12}, volume{100, 0, 50};
    Series out = Filled(3);
    CalcCumMoneyFlow(high.data(), low.data(), close.data(), volume.data(), out.data(), 3);
    ExpectSeries(out, {100, 100, 150});

    // Gap up: the previous high stands in for the low (range 10 .. 15).
    const Series upH{10, 15}, upL{8, 12}, upC{9, 14}, v{0, 10};
    // With the low taken as 10, bar 1 adds 10 * (4 - 1) / 5 = 6. Its own low of 12 would give a
    // different share.
    Series up = Filled(2);
    CalcCumMoneyFlow(upH.data(), upL.data(), upC.data(), v.data(), up.data(), 2);
    ExpectSeries(up, {0, 6});

    // Gap down: the previous low stands in for the high (range 5 .. 8).
    const Series dnH{10, 7}, dnL{8, 5}, dnC{9, 6};
    // Over the range 5 to 8 the close of 6 gives 10 * (1 - 2) / 3.
    Series down = Filled(2);
    CalcCumMoneyFlow(dnH.data(), dnL.data(), dnC.data(), v.data(), down.data(), 2);
    ExpectSeries(down, {0, static_cast<float>(-10.0L / 3)});
}

TEST(MoneyFlowPct, MainPathAndCap)
{
    // The flows of bars 1 to 3 are 0, 1 and -1, so bar 2 is (0 + 1) / 2 = 50 percent and bar 3 is
    // 0. Bar 1 is 0 although bar 0 closes at its high, so that first flow does not count.
    const Series high{10, 10, 10, 10}, low{8, 8, 8, 8}, close{10, 9, 10, 8}, volume{1, 1, 1, 1};
    Series out = Filled(4);
    ASSERT_TRUE(CalcMoneyFlowPct(high.data(), low.data(), close.data(), volume.data(), out.data(), 2, 4));
    ExpectSeries(out, {U, 0, 50, 0});

    // A close above the high gives a flow larger than the volume: capped at 100.
    const Series h{10, 10, 10}, l{9, 9, 9}, c{9.5f, 12, 12}, vol{10, 10, 10};
    // At bar 1 the flow is 10 * (3 + 2) / 1 = 50 on a volume of 10, or 500 percent before the cap.
    Series capped = Filled(3);
    ASSERT_TRUE(CalcMoneyFlowPct(h.data(), l.data(), c.data(), vol.data(), capped.data(), 1, 3));
    ExpectSeries(capped, {0, 100, 100});

    // Without volume the outputs stay, apart from the cap.
    const Series none{0, 0};
    Series kept{150, 50};
    ASSERT_TRUE(CalcMoneyFlowPct(h.data(), l.data(), c.data(), none.data(), kept.data(), 1, 2));
    ExpectSeries(kept, {100, 50});
}

TEST(PctOfAverage, WindowsAndNegativeOutputsZeroed)
{
    // Bar 1 is 4 against an average of 3, bar 2 is 6 against 5. Bar 4 would come to 200 from -4
    // over -2, yet a negative average has to give 0.
    const Series src{2, 4, 6, 0, -4};
    Series out{-7, 9, 9, 9, 9};
    ASSERT_TRUE(CalcPctOfAverage(src.data(), out.data(), 2, 0, 5));
    // Bar 0 is not written, but as a negative output it is set to 0.
    ExpectSeries(out, {0, static_cast<float>(400.0L / 3), 120, 0, 0});

    // The arguments after the buffers are period, first bar and count. Bars before the first keep
    // their 9, since only negative leftovers are cleared.
    Series fromTwo{9, 9, 9, 9, 9};
    ASSERT_TRUE(CalcPctOfAverage(src.data(), fromTwo.data(), 1, 2, 5));
    ExpectSeries(fromTwo, {9, 9, 100, 0, 0});

    // Period 0 acts as 1 and first bar -3 as 0, so each positive value is compared with itself and
    // gives 100.
    Series clamped{9, 9, 9, 9, 9};
    ASSERT_TRUE(CalcPctOfAverage(src.data(), clamped.data(), 0, -3, 5));
    ExpectSeries(clamped, {100, 100, 100, 0, 0});
}

TEST(OverboughtOversold, CapsOnlyTheFirstRunAbove100)
{
    // Bar 3 starts the first run above 100 and is cut to 100. Bar 4 falls back to 0 and ends it,
    // so bar 5 may show 134; the negative side at bar 7 is not cut either.
    const Series src{2, 4, 4, 8, 8, 20, 20, 2};
    Series out = Filled(8);
    ASSERT_TRUE(CalcOverboughtOversold(src.data(), nullptr, out.data(), 2, 8));
    ExpectSeries(out, {U, U, 0.5f, 100, 0, 134, 0, -134});
}

TEST(Macd, PercentOfPriceAndMissingPrice)
{
    // Periods 1 and 3 give smoothing factors 1 and 0.5. Bar 1 is (4 - 3) / 4 = 25 percent. The 0
    // at bar 2 repeats the output but still enters the averages: the slow one goes 3, 1.5, 4.75,
    // and bar 3 is (8 - 4.75) / 8 = 40.625 percent.
    const Series src{2, 4, 0, 8};
    Series out = Filled(4);
    ASSERT_TRUE(CalcMacd(src.data(), out.data(), 1, 3, 4));
    ExpectSeries(out, {U, 25, 25, 40.625f});

    Series none = Filled(1);
    EXPECT_FALSE(CalcMacd(src.data(), none.data(), 1, 3, 0));

    // A price of 0 repeats the bar before.
    Series rising(12);
    for (int i = 0; i < 12; ++i)
        rising[i] = 10.0f + i;
    rising[7] = 0;
    Series macd = Filled(12);
    ASSERT_TRUE(CalcMacd(rising.data(), macd.data(), 12, 26, 12));
    EXPECT_EQ(macd[0], U);
    EXPECT_EQ(macd[7], macd[6]);
    EXPECT_NE(macd[8], macd[7]);
}

TEST(Rsi, RisingConstantAndMixed)
{
    const Series rising{1, 2, 3, 4};
    Series out = Filled(4);
    CalcRsi(rising.data(), out.data(), 14, 4);
    ExpectSeries(out, {U, 100, 100, 100});

    // Without a single rise or fall both averages are 0 and the ratio has no value, so no bar is
    // written.
    const Series flat{5, 5, 5};
    Series flatOut = Filled(3);
    CalcRsi(flat.data(), flatOut.data(), 14, 3);
    ExpectSeries(flatOut, Filled(3));

    // Both averages start from 0. The rise of 2 makes the upper one 1, then 0.5; the fall of 1
    // makes the lower one 0.5, hence 50. An unchanged close halves both and keeps the ratio.
    const Series mixed{10, 12, 11, 11};
    Series mixedOut = Filled(4);
    CalcRsi(mixed.data(), mixedOut.data(), 3, 4);   // alpha 0.5
    ExpectSeries(mixedOut, {U, 100, 50, 50});

    // Period -1 is taken as 1 (alpha 1): the last change alone decides.
    const Series turn{1, 2, 1};
    Series turnOut = Filled(3);
    CalcRsi(turn.data(), turnOut.data(), -1, 3);
    ExpectSeries(turnOut, {U, 100, 0});
}

TEST(Cci, HandExampleAndZeroMeanDeviation)
{
    // The result is the deviation over 0.015 times the mean absolute deviation of the last two
    // bars. At bar 3 deviations 0 and 1 average 0.5, giving about 133.3; at bar 4 deviations 1 and
    // 0.5 average 0.75, giving about 44.4.
    const Series x{3, 3, 3, 6, 6, 3, 3};
    Series out = Filled(7);
    ASSERT_TRUE(CalcCci(x.data(), x.data(), x.data(), out.data(), 2, 7));
    ExpectSeries(out, {U, U, U, static_cast<float>(1 / (0.5L * 0.015)),
                       static_cast<float>(0.5L / (0.75L * 0.015)),
                       static_cast<float>(-1 / (0.75L * 0.015)),
                       static_cast<float>(-0.5L / (0.75L * 0.015))},
                 1e-3);

    // A constant price makes the divisor 0, and the answer must then be 0 instead of 0 / 0.
    const Series flat(8, 10.0f);
    Series flatOut = Filled(8);
    ASSERT_TRUE(CalcCci(flat.data(), flat.data(), flat.data(), flatOut.data(), 2, 8));
    ExpectSeries(flatOut, {U, U, U, 0, 0, 0, 0, 0});

    // Nothing unless a close of data comes before the last bar.
    const Series late{0, 0, 5};
    Series lateOut = Filled(3);
    ASSERT_TRUE(CalcCci(late.data(), late.data(), late.data(), lateOut.data(), 1, 3));
    ExpectSeries(lateOut, Filled(3));
}

// CalcStochasticK takes period, count, first bar, while the other two take period, first bar,
// count. All are plain ints, so the compiler will not notice a swap.
TEST(Stochastics, StochasticKGeneralAndWilliams)
{
    const Series high{10, 12, 11}, low{8, 9, 7}, close{9, 11, 8};
    Series k = Filled(3);
    CalcStochasticK(high.data(), low.data(), close.data(), k.data(), 2, 3, 0);
    ExpectSeries(k, {U, 75, 20});

    // Starting at bar 1, the first full window of two ends at bar 2, so bar 1 stays unwritten.
    Series later = Filled(3);
    CalcStochasticK(high.data(), low.data(), close.data(), later.data(), 2, 3, 1);
    ExpectSeries(later, {U, U, 20});

    // Whole numbers towards zero: 2 / 3 x 100 gives 66.
    const Series h2{3, 3}, l2{0, 0}, c2{1, 2};
    Series k2 = Filled(2);
    CalcStochasticK(h2.data(), l2.data(), c2.data(), k2.data(), 2, 2, 0);
    ExpectSeries(k2, {U, 66});

    // Equal highs and lows give 50.
    const Series same{4, 4, 4};
    Series k3 = Filled(3);
    CalcStochasticK(same.data(), same.data(), same.data(), k3.data(), 2, 3, 0);
    ExpectSeries(k3, {U, 50, 50});

    const Series one{1, 5, 3, 3, 3};
    Series g = Filled(5);
    CalcGeneralStochastic(one.data(), g.data(), 2, 0, 5);
    ExpectSeries(g, {U, 100, 0, 50, 50});

    const Series wClose{9, 11, 7};
    Series w = Filled(3);
    CalcWilliamsR(high.data(), low.data(), wClose.data(), w.data(), 2, 0, 3);
    ExpectSeries(w, {0, 25, 100});   // close at the lowest low gives 100
    // One element more than the count shows that nothing is written past the end. Bars before the
    // first full window become 0 here, where CalcStochasticK leaves them alone.
    Series w1 = Filled(4);
    CalcWilliamsR(high.data(), low.data(), wClose.data(), w1.data(), 2, 1, 3);
    ExpectSeries(w1, {0, 0, 100, U});
}

TEST(Tsi, RatioOfDoublySmoothedMomentum)
{
    const Series src{1, 2, 3, 2};
    Series out = Filled(4);
    CalcTsi(src.data(), out.data(), 1, 1, 4);
    ExpectSeries(out, {0, 1, 1, -1});
    // Factor 0.5 applies twice, from 0. The changes 1, 1, -1 smooth to 0.5, 0.75, -0.125 and then
    // 0.25, 0.5, 0.1875; their absolute values end at 0.6875, the divisor.
    CalcTsi(src.data(), out.data(), 3, 3, 4);
    ExpectSeries(out, {0, 1, 1, static_cast<float>(0.1875L / 0.6875L)});
}
