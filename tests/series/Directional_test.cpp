// Directional movement, true range and trailing stops.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

using namespace seriestest;

TEST(DirectionalMovement, UpDownEqualAndBothNegative)
{
    const Series high{10, 12, 11, 11, 10}, low{8, 9, 6, 6, 6.5f};
    Series plus = Filled(5), minus = Filled(5);
    // The close series may be null here: directional movement comes from highs and lows alone. Bar
    // 1 rises 2 while the low also rises, so only plus gets 2; at bar 2 the low drops 3 and the
    // high falls, so only minus gets 3. Bar 0 has no bar before it and keeps its fill value.
    CalcDirectionalMovement(high.data(), low.data(), nullptr, plus.data(), minus.data(), 5);
    // bar 3: equal moves (0, 0); bar 4: both negative (-1, -0.5).
    ExpectSeries(plus, {U, 2, 0, 0, 0});
    ExpectSeries(minus, {U, 0, 3, 0, 0});
}

TEST(TrueRange, GapUpTakesTheDistanceFromThePreviousClose)
{
    const Series high{10, 15, 9}, low{8, 13, 7}, close{9, 14, 8};
    Series out = Filled(3);
    CalcTrueRange(high.data(), low.data(), close.data(), out.data(), 3);
    // Bar 0 has only its own range, 10 - 8 = 2. Bar 1 gaps up: 15 - 9 = 6 beats its range of 2.
    // Bar 2 gaps down: 14 - 7 = 7 beats both its range and 14 - 9 = 5.
    ExpectSeries(out, {2, 6, 7});
}

TEST(DirectionalIndicators, DiDxAdxHandExample)
{
    const Series high{10, 12, 11, 13}, low{8, 9, 6, 7}, close{9, 11, 7, 12};
    Series plus = Filled(4), minus = Filled(4);
    ASSERT_TRUE(CalcDirectionalIndicators(high.data(), low.data(), close.data(), plus.data(),
                                          minus.data(), 2, 4));
    // Wilder sums: +DM 0 2 1 2.5, -DM 0 0 3 1.5, TR 0 3 6.5 9.25.
    ExpectSeries(plus, {0, 0, static_cast<float>(100.0L / 6.5L), static_cast<float>(250.0L / 9.25L)});
    ExpectSeries(minus, {0, 0, static_cast<float>(300.0L / 6.5L), static_cast<float>(150.0L / 9.25L)});

    Series dx = Filled(4);
    ASSERT_TRUE(CalcDx(high.data(), low.data(), close.data(), dx.data(), 2, 4));
    // At bar 2 the DIs stand as 1 to 3, so DX is 100 x 2 / 4 = 50; at bar 3 as 2.5 to 1.5, giving
    // 25. The tolerance absorbs the rounding of the DIs to float.
    ExpectSeries(dx, {0, 0, 50, 25}, 1e-4);

    Series adx = Filled(4);
    ASSERT_TRUE(CalcAdx(high.data(), low.data(), close.data(), adx.data(), 2, 4));
    // The Wilder average starts from 0 and moves half way at period 2: 0 + 50 / 2 = 25, then 25 /
    // 2 + 25 / 2 = 25.
    ExpectSeries(adx, {0, 0, 25, 25}, 1e-4);
}

TEST(DirectionalIndicators, FlatSeriesGivesZeros)
{
    // True range and both movements are 0 on every bar, so the DI and DX divisors are both 0 and
    // the result must be 0, not NaN.
    const Series flat(6, 5.0f);
    Series plus = Filled(6), minus = Filled(6), dx = Filled(6);
    ASSERT_TRUE(CalcDirectionalIndicators(flat.data(), flat.data(), flat.data(), plus.data(),
                                          minus.data(), 2, 6));
    ExpectSeries(plus, Series(6, 0.0f));
    ExpectSeries(minus, Series(6, 0.0f));
    ASSERT_TRUE(CalcDx(flat.data(), flat.data(), flat.data(), dx.data(), 2, 6));
    ExpectSeries(dx, Series(6, 0.0f));
}

TEST(DirectionalIndicators, PeriodBelowOneIsOne)
{
    const Series high{10, 12, 11}, low{8, 9, 6}, close{9, 11, 7};
    for (int period : {0, -1}) {
        Series plus = Filled(3), minus = Filled(3), adx = Filled(3);
        ASSERT_TRUE(CalcDirectionalIndicators(high.data(), low.data(), close.data(), plus.data(),
                                              minus.data(), period, 3));
        // With period 1 a Wilder sum is just the current bar: 2 of a true range of 3 at bar 1, and
        // for minus 3 of 5 at bar 2.
        ExpectSeries(plus, {0, static_cast<float>(200.0L / 3), 0});
        ExpectSeries(minus, {0, 0, 60});
        ASSERT_TRUE(CalcAdx(high.data(), low.data(), close.data(), adx.data(), period, 3));
        // Only one DI is non-zero on each of bars 1 and 2, so DX is 100, and averaging over period
        // 1 leaves it unchanged.
        ExpectSeries(adx, {0, 100, 100});
    }
}

TEST(TrailingStops, RestartAfterAViolation)
{
    const Series offset(7, 1.0f);
    const Series up{0, 10, 12, 11, 10.5f, 11, 13};
    Series out = Filled(7);
    CalcUpsideTrailingStop(offset.data(), up.data(), out.data(), 7);
    // The leading 0 is skipped. The stop rises to 12 - 1 = 11 and holds; a price equal to it (bar
    // 3) is no violation. At bar 4, 10.5 is below 11, yet that bar still shows 11; the restart
    // comes one bar later, at 11 - 1 = 10.
    ExpectSeries(out, {U, 9, 11, 11, 11, 10, 12});

    const Series down{0, 10, 8, 9, 9.5f, 9, 7};
    Series dout = Filled(7);
    CalcDownsideTrailingStop(offset.data(), down.data(), dout.data(), 7);
    // The mirror image: 9.5 breaks the stop of 9 at bar 4, and bar 5 restarts at 9 + 1 = 10.
    ExpectSeries(dout, {U, 11, 9, 9, 9, 10, 8});

    const Series none{0, 0};
    Series untouched = Filled(2);
    CalcUpsideTrailingStop(offset.data(), none.data(), untouched.data(), 2);
    ExpectSeries(untouched, Filled(2));
}

TEST(DirectionalIndicators, OnePassEqualsTheSeparateStepsBitForBit)
{
    // DI computed step by step from the public pieces: +DM, -DM and TR (0 at
    // bar 0) through Wilder sums, then sum x 100 / TR sum.
    const int n = 5000;
    const Series close = Generated(n, 3);
    Series high(n), low(n);
    for (int i = 0; i < n; ++i) {
        high[i] = close[i] * 1.01f + (i % 7 == 0 ? 0.5f : 0.0f);
        low[i] = close[i] * 0.985f;
    }
    for (int p : {1, 2, 14, 21, 50, 200}) {
        Series plusDm(n, 0.0f), minusDm(n, 0.0f), range(n, 0.0f);
        CalcDirectionalMovement(high.data(), low.data(), close.data(), plusDm.data(), minusDm.data(), n);
        CalcTrueRange(high.data(), low.data(), close.data(), range.data(), n);
        // CalcTrueRange writes high - low at bar 0, which would otherwise enter every later Wilder
        // sum; this must come before the sums are taken.
        range[0] = 0;
        Series sp(n), sm(n), st(n);
        CalcWilderSum(plusDm.data(), sp.data(), p, n);
        CalcWilderSum(minusDm.data(), sm.data(), p, n);
        CalcWilderSum(range.data(), st.data(), p, n);
        Series expectPlus(n, 0.0f), expectMinus(n, 0.0f);
        for (int i = p; i < n; ++i) {
            if (static_cast<double>(st[i]) > 0.0001) {
                // Product and quotient stay in double and round to float once; rounding in between
                // could change the last bit.
                expectPlus[i] = static_cast<float>(static_cast<double>(sp[i]) * 100 / st[i]);
                expectMinus[i] = static_cast<float>(static_cast<double>(sm[i]) * 100 / st[i]);
            }
        }
        Series plus = Filled(n), minus = Filled(n);
        ASSERT_TRUE(CalcDirectionalIndicators(high.data(), low.data(), close.data(), plus.data(),
                                              minus.data(), p, n));
        int mismatches = 0;
        for (int i = 0; i < n; ++i)
            mismatches += plus[i] != expectPlus[i] || minus[i] != expectMinus[i];
        EXPECT_EQ(mismatches, 0) << "period " << p;
    }
}
