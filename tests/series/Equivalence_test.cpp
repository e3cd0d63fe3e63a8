// The one-pass and side-by-side forms of the library give the same floats, bit
// for bit, as the plain composition of its public pieces, over long generated
// series with gaps, zeros, spikes and tiny values.

#include "series/Indicators.h"
#include "series/SeriesMath.h"
#include "SeriesTestUtil.h"

#include <cstring>
#include <limits>

using namespace seriestest;

namespace {

using pv::series::VectorForm;

// Every vector form of the faster loops that this processor runs, each used in
// turn while a test's body runs (the widest again afterwards).
std::vector<VectorForm> Forms()
{
    std::vector<VectorForm> forms = {VectorForm::Sse2};
    if (pv::series::WidestVectorForm() >= VectorForm::Avx2)
        forms.push_back(VectorForm::Avx2);
    if (pv::series::WidestVectorForm() >= VectorForm::Avx512)
        forms.push_back(VectorForm::Avx512);
    return forms;
}

class UsingForm {
public:
    explicit UsingForm(VectorForm form) : m_before(pv::series::UseVectorForm(form)), m_trace(__FILE__, __LINE__, Name(form)) {}
    ~UsingForm() { pv::series::UseVectorForm(m_before); }

private:
    static const char* Name(VectorForm form)
    {
        return form == VectorForm::Avx512 ? "AVX-512 form" : form == VectorForm::Avx2 ? "AVX2 form" : "SSE2 form";
    }
    VectorForm m_before;
    testing::ScopedTrace m_trace;
};

constexpr int kEqBars = 6000;
constexpr int kEqPeriods[] = {1, 2, 3, 14, 21, 50, 200};

int Mismatches(const Series& a, const Series& b)
{
    int n = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        n += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return n;
}

// The first bar where two series differ, with both values (for messages).
std::string FirstMismatchText(const Series& a, const Series& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
            return "bar " + std::to_string(i) + ": " + std::to_string(a[i]) + " instead of " +
                   std::to_string(b[i]);
    return "none";
}

struct Bars {
    Series high, low, close;
    Bars()
    {
        close = Generated(kEqBars, 21);
        high.resize(kEqBars);
        low.resize(kEqBars);
        for (int i = 0; i < kEqBars; ++i) {
            high[i] = close[i] * 1.013f + (i % 11 == 0 ? 2.0f : 0.0f);
            low[i] = close[i] * (i % 5 == 0 ? 0.95f : 0.992f);
        }
    }
};

} // namespace

TEST(Equivalence, MacdEqualsTwoExponentialAverages)
{
    // Generated prices (with gaps, zeros and prices below 0.0001, where the
    // output repeats), and prices with values that are not finite and runs at
    // the end of the float range, where an average can overflow.
    Series wild = Generated(kEqBars, 4);
    for (int i = 37; i < kEqBars; i += 97)
        wild[i] = (i % 2) ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
    for (int i = 0; i < 5; ++i)
        wild[i] = std::numeric_limits<float>::max();   // from the first bar: beyond it at once
    for (int i = 1000; i < 1600; ++i)
        wild[i] = std::numeric_limits<float>::max();
    for (int i = 3000; i < 3600; ++i)
        wild[i] = -std::numeric_limits<float>::max();
    const std::pair<const char*, Series> sources[] = {{"generated", Generated(kEqBars, 5)}, {"wild", wild}};
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (const auto& [what, src] : sources) {
            for (int p : kEqPeriods) {
                Series fast(kEqBars), slow(kEqBars), expected(kEqBars, kUntouched);
                CalcExponentialAverage(src.data(), fast.data(), p, kEqBars, 0);
                CalcExponentialAverage(src.data(), slow.data(), 2 * p + 1, kEqBars, 0);
                float prev = 0.0f;
                for (int i = 1; i < kEqBars; ++i) {
                    if (static_cast<double>(src[i]) > 0.0001) {
                        const double q = (static_cast<double>(fast[i]) - slow[i]) / src[i] * 100;
                        prev = std::fabs(q) <= std::numeric_limits<float>::max() ? static_cast<float>(q) : 0.0f;
                    }
                    expected[i] = prev;
                }
                for (int count : {kEqBars, kEqBars - 7}) {
                    Series out(kEqBars, kUntouched), want = expected;
                    std::fill(want.begin() + count, want.end(), kUntouched);
                    ASSERT_TRUE(CalcMacd(src.data(), out.data(), p, 2 * p + 1, count));
                    EXPECT_EQ(Mismatches(out, want), 0) << what << " period " << p << " count " << count << " "
                                                        << FirstMismatchText(out, want);
                }
            }
        }
    }
}

TEST(Equivalence, TsiEqualsFourExponentialAveragesAndARatio)
{
    const Series src = Generated(kEqBars, 6);
    for (int p : kEqPeriods) {
        const int q = p / 2 + 1;
        Series m(kEqBars, 0.0f), am(kEqBars, 0.0f), t(kEqBars), e(kEqBars), a(kEqBars), expected(kEqBars);
        for (int i = 1; i < kEqBars; ++i) {
            m[i] = src[i] - src[i - 1];
            am[i] = std::fabs(m[i]);
        }
        CalcExponentialAverage(m.data(), t.data(), p, kEqBars, 0);
        CalcExponentialAverage(t.data(), e.data(), q, kEqBars, 0);
        CalcExponentialAverage(am.data(), t.data(), p, kEqBars, 0);
        CalcExponentialAverage(t.data(), a.data(), q, kEqBars, 0);
        CalcRatio(e.data(), a.data(), expected.data(), kEqBars);
        Series out(kEqBars, kUntouched);
        CalcTsi(src.data(), out.data(), p, q, kEqBars);
        EXPECT_EQ(Mismatches(out, expected), 0) << "period " << p;
    }
}

TEST(Equivalence, DxAndAdxEqualDiThenWilderAverage)
{
    // ADX's blocks against DI, DX and the Wilder average one after the other,
    // at lengths that end a block anywhere.
    const Bars bars;
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (int p : kEqPeriods) {
            Series plus(kEqBars), minus(kEqBars), dx(kEqBars, 0.0f), adx(kEqBars, kUntouched);
            ASSERT_TRUE(CalcDirectionalIndicators(bars.high.data(), bars.low.data(), bars.close.data(),
                                                  plus.data(), minus.data(), p, kEqBars));
            for (int i = p; i < kEqBars; ++i) {
                const double sum = static_cast<double>(plus[i]) + minus[i];
                if (std::fabs(sum) > 0.00001)
                    dx[i] = static_cast<float>(std::fabs(static_cast<double>(plus[i]) - minus[i]) * 100 / sum);
            }
            CalcWilderAverage(dx.data(), adx.data(), p, kEqBars, 0);

            Series outDx(kEqBars, kUntouched), outAdx(kEqBars, kUntouched);
            ASSERT_TRUE(CalcDx(bars.high.data(), bars.low.data(), bars.close.data(), outDx.data(), p, kEqBars));
            ASSERT_TRUE(CalcAdx(bars.high.data(), bars.low.data(), bars.close.data(), outAdx.data(), p, kEqBars));
            EXPECT_EQ(Mismatches(outDx, dx), 0) << "period " << p;
            EXPECT_EQ(Mismatches(outAdx, adx), 0) << "period " << p;
            for (int count = p; count < p + 70 && count < kEqBars; count += 3) {
                Series shortAdx(kEqBars, kUntouched), want(kEqBars, kUntouched);
                CalcWilderAverage(dx.data(), want.data(), p, count, 0);
                ASSERT_TRUE(CalcAdx(bars.high.data(), bars.low.data(), bars.close.data(), shortAdx.data(), p, count));
                EXPECT_EQ(Mismatches(shortAdx, want), 0) << "period " << p << " count " << count;
            }
        }
    }
}

TEST(Equivalence, AdxOverWildBarsEqualsDxThenWilderAverage)
{
    // Bars with values that are not finite and values beyond 2^60, where every
    // step's range tests matter.
    Bars bars;
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 41; i < kEqBars; i += 113) {
        bars.high[i] = (i % 3 == 0) ? inf : std::numeric_limits<float>::quiet_NaN();
        bars.low[i + 3] = 3e38f;
        bars.close[i + 5] = -2e37f;
    }
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (int p : kEqPeriods) {
            Series dx(kEqBars, kUntouched), adx(kEqBars, kUntouched);
            ASSERT_TRUE(CalcDx(bars.high.data(), bars.low.data(), bars.close.data(), dx.data(), p, kEqBars));
            CalcWilderAverage(dx.data(), adx.data(), p, kEqBars, 0);
            Series out(kEqBars, kUntouched);
            ASSERT_TRUE(CalcAdx(bars.high.data(), bars.low.data(), bars.close.data(), out.data(), p, kEqBars));
            EXPECT_EQ(Mismatches(out, adx), 0) << "period " << p << " " << FirstMismatchText(out, adx);
        }
    }
}

namespace {

// Sources for the window functions: the generated series as it is (running
// sums are exact there), and with one value so small that they would not be
// (the windows are then summed afresh).
std::vector<std::pair<const char*, Series>> WindowSources(unsigned seed)
{
    Series plain = Generated(kEqBars, seed);
    Series tiny = plain;
    tiny[kEqBars / 2] = 1e-30f;
    Series steps = plain;
    for (float& v : steps)
        v = std::round(v * 100.0f) / 100.0f;   // prices in cents
    // A stock between about 20 and 80 in cents: running sums of squares are
    // exact there too.
    Series stock(kEqBars);
    double price = 45.0;
    unsigned state = seed;
    for (int i = 0; i < kEqBars; ++i) {
        state = state * 1664525u + 1013904223u;
        price += ((state >> 8) / 16777216.0 - 0.5) * 1.2;
        price = std::min(80.0, std::max(20.0, price));
        stock[i] = static_cast<float>(std::round(price * 100) / 100);
    }
    for (int i = 300; i < 320; ++i)
        stock[i] = 0.0f;   // a gap
    // Values around zero whose windows' means are much finer than the values:
    // those windows are summed afresh.
    Series zigzag(kEqBars);
    for (int i = 0; i < kEqBars; ++i)
        zigzag[i] = (i % 2 ? 50.0f : -49.99f) + (i % 7 == 0 ? 0.25f : 0.0f);
    // Huge values beside ordinary ones, and a stretch of values of about 1e-20.
    Series huge = plain;
    for (int i = 0; i < kEqBars; i += 97)
        huge[i] = (i % 2 ? 3e37f : -1e30f);
    for (int i = 2000; i < 2400; ++i)
        huge[i] = plain[i] * 1e-20f;
    return {{"plain", plain}, {"tiny value", tiny}, {"cents", steps}, {"stock", stock},
            {"zigzag", zigzag}, {"huge and tiny", huge}};
}

} // namespace

TEST(Equivalence, MovingStdDevEqualsStdDevOfEachWindow)
{
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (const auto& [what, src] : WindowSources(8)) {
            for (int p : kEqPeriods) {
                Series expected(kEqBars, 0.0f);
                for (int i = p - 1; i < kEqBars; ++i)
                    expected[i] = CalcStdDev(src.data(), i - p + 1, i);
                Series out(kEqBars, kUntouched);
                CalcMovingStdDev(src.data(), out.data(), p, kEqBars);
                EXPECT_EQ(Mismatches(out, expected), 0) << what << " period " << p;
            }
        }
    }
}

TEST(Equivalence, LeastSquaresAverageEqualsRegressionOfEachWindow)
{
    // Besides the window sources, series whose running sums are exact at the
    // edges of the eight-lane form's range and past them: eighths walking
    // around zero with flat stretches and negative zeros (slopes of 0,
    // intercepts far smaller than the mean), whole multiples of 2^-76 and of
    // 2^67 up to 2^90 (inside), of 2^-80 and of 2^70 past 2^90 (outside),
    // subnormal floats, values near FLT_MAX beside zeros (lines beyond the
    // floats), ramps from 0 with a little noise (intercepts near 0 under large
    // means: the fast forms leave those windows to the plain one), and eighths
    // with values that are not finite.
    auto sources = WindowSources(9);
    auto walk = [](float unit, unsigned seed, int start, int range) {
        Series s(kEqBars);
        int k = start;
        unsigned state = seed;
        for (int i = 0; i < kEqBars; ++i) {
            state = state * 1664525u + 1013904223u;
            if (i % 500 >= 40)   // else a flat stretch
                k = std::clamp(k + static_cast<int>(state >> 28) - 7, -range, range);
            s[i] = static_cast<float>(k) * unit;
        }
        return s;
    };
    Series eighths = walk(0.125f, 1, 0, 400);
    for (int i = 1000; i < 1100; ++i)
        eighths[i] = i % 3 ? -0.0f : 0.0f;
    Series subnormal = walk(0x1p-149f, 6, 1 << 20, (1 << 23) - 1);
    Series nearMax = walk(0x1p104f, 7, (1 << 24) - 2000, (1 << 24) - 1);
    for (int i = 0; i < kEqBars; i += 2)
        nearMax[i] = 0.0f;
    Series ramps(kEqBars);
    for (int i = 0; i < kEqBars; ++i) {
        const double scale = 0.7 + (i / 60) * 0.0137, noise = ((i * 7919) % 5 - 2) * 0x1p-21;
        ramps[i] = static_cast<float>(scale * ((i % 60 ? i % 60 : 60) + noise));
    }
    Series notFinite = eighths;
    notFinite[2500] = std::numeric_limits<float>::quiet_NaN();
    notFinite[4000] = std::numeric_limits<float>::infinity();
    sources.insert(sources.end(), {{"eighths around zero", eighths},
                                   {"multiples of 2^-76", walk(0x1p-76f, 2, 1 << 22, (1 << 23) - 1)},
                                   {"multiples of 2^67", walk(0x1p67f, 3, (1 << 23) - 2000, (1 << 23) - 1)},
                                   {"multiples of 2^-80", walk(0x1p-80f, 4, 1 << 22, (1 << 23) - 1)},
                                   {"multiples of 2^70", walk(0x1p70f, 5, 1 << 20, (1 << 23) - 1)},
                                   {"subnormal", subnormal},
                                   {"near FLT_MAX", nearMax},
                                   {"ramps", ramps},
                                   {"eighths, not finite", notFinite}});
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (const auto& [what, src] : sources) {
            for (int p : kEqPeriods) {
                Series expected(kEqBars, 0.0f);
                for (int i = p - 1; i < kEqBars; ++i) {
                    float slope = 0, intercept = 0;
                    CalcLinearRegression(src.data(), &slope, &intercept, i - p + 1, i);
                    const double line = intercept + static_cast<double>(p + 1) * slope;
                    expected[i] = std::fabs(line) <= 3.4028234663852886e38 ? static_cast<float>(line) : 0.0f;
                }
                Series out(kEqBars, kUntouched);
                CalcLeastSquaresAverage(src.data(), out.data(), p, kEqBars);
                EXPECT_EQ(Mismatches(out, expected), 0) << what << " period " << p << " first at "
                                                        << FirstMismatchText(out, expected);
            }
        }
    }
}

TEST(Equivalence, CciWindowExtremesEqualAPlainScan)
{
    // CCI's typical price from a plain scan of each window, then the steps, at
    // lengths that end its blocks anywhere; over tame bars, over bars with
    // values that are not finite, and over a series long enough to take its
    // typical price in pieces.
    Bars wild;
    for (int i = 53; i < kEqBars; i += 127) {
        wild.high[i] = std::numeric_limits<float>::infinity();
        wild.low[i + 2] = std::numeric_limits<float>::quiet_NaN();
    }
    Bars longer;
    for (int round = 0; round < 3; ++round) {
        const Bars more;
        longer.high.insert(longer.high.end(), more.high.begin(), more.high.end());
        longer.low.insert(longer.low.end(), more.low.begin(), more.low.end());
        longer.close.insert(longer.close.end(), more.close.begin(), more.close.end());
    }
    const std::pair<const char*, Bars> sources[] = {{"tame", Bars()}, {"wild", wild}, {"long", longer}};
    auto in = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (const auto& [what, bars] : sources) {
            const int n = static_cast<int>(bars.close.size());
            for (int p : kEqPeriods) {
                int f = 0;
                while (f < n && !(static_cast<double>(bars.close[f]) >= 0.0001))
                    ++f;
                Series typical(n, 0.0f), average(n, 0.0f), deviation(n, 0.0f), mean(n, 0.0f);
                for (int j = f + p - 1; j < n; ++j) {
                    float hh = in(bars.high[j]), ll = in(bars.low[j]);
                    for (int k = j - p + 1; k <= j; ++k) {
                        hh = std::max(hh, in(bars.high[k]));
                        ll = std::min(ll, in(bars.low[k]));
                    }
                    typical[j] = static_cast<float>((static_cast<double>(hh) + ll + bars.close[j]) *
                                                    0.3333333333333333);
                }
                CalcMovingAverage(typical.data(), average.data(), p, n, f);
                SubtractSeries(typical.data(), average.data(), deviation.data(), n, f);
                for (float& d : deviation)
                    d = std::fabs(d);
                CalcMovingAverage(deviation.data(), mean.data(), p, n, f);
                Series expected(n, kUntouched);
                for (int j = f + 3 * p - 3; j < n; ++j) {
                    const double scale = static_cast<double>(mean[j]) * 0.015;
                    const double q = (static_cast<double>(typical[j]) - average[j]) / scale;
                    expected[j] = scale != 0 && std::fabs(q) <= std::numeric_limits<float>::max() ? static_cast<float>(q) : 0.0f;
                }
                for (int count : {n, n - 13, 3 * p + 45}) {
                    if (count > n)
                        continue;
                    Series out(n, kUntouched), want = expected;
                    std::fill(want.begin() + count, want.end(), kUntouched);
                    ASSERT_TRUE(CalcCci(bars.high.data(), bars.low.data(), bars.close.data(), out.data(), p, count));
                    EXPECT_EQ(Mismatches(out, want), 0) << what << " period " << p << " count " << count << " "
                                                        << FirstMismatchText(out, want);
                }
            }
        }
    }
}

TEST(Equivalence, BollingerBandsEqualTheAverageAndDeviationOfTheTypicalPrice)
{
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        const Bars bars;
        for (const auto& [what, src] : WindowSources(10)) {
            for (int p : kEqPeriods) {
                Series typical(kEqBars);
                for (int i = 0; i < kEqBars; ++i)
                    typical[i] = static_cast<float>((static_cast<double>(bars.high[i]) + bars.low[i] + src[i]) * 0.33333334f);
                Series middle(kEqBars, kUntouched), deviation(kEqBars);
                CalcMovingAverage(typical.data(), middle.data(), p, kEqBars, 0);
                CalcMovingStdDev(typical.data(), deviation.data(), p, kEqBars);
                Series up(kEqBars, kUntouched), down(kEqBars, kUntouched);
                for (int i = p - 1; i < kEqBars; ++i) {
                    const double band = static_cast<double>(2) * deviation[i];
                    up[i] = static_cast<float>(middle[i] + band);
                    down[i] = static_cast<float>(middle[i] - band);
                }
                Series outUp(kEqBars, kUntouched), outMiddle(kEqBars, kUntouched), outDown(kEqBars, kUntouched);
                ASSERT_TRUE(CalcBollingerBands(bars.high.data(), bars.low.data(), src.data(), outUp.data(),
                                               outMiddle.data(), outDown.data(), p, 2, kEqBars));
                EXPECT_EQ(Mismatches(outMiddle, middle), 0) << what << " period " << p;
                EXPECT_EQ(Mismatches(outUp, up), 0) << what << " period " << p;
                EXPECT_EQ(Mismatches(outDown, down), 0) << what << " period " << p;
            }
        }
    }
}

namespace {

// The moving sum as defined: the first window summed, then the sum carried in
// double from bar to bar.
Series PlainMovingSum(const Series& src, int p)
{
    const int n = static_cast<int>(src.size());
    Series out(n, 0.0f);
    if (n < p)
        return out;
    double sum = 0;
    for (int k = 0; k < p; ++k)
        sum += src[k];
    out[p - 1] = static_cast<float>(sum);
    for (int j = p; j < n; ++j) {
        sum = sum + src[j] - src[j - p];
        out[j] = static_cast<float>(sum);
    }
    return out;
}

} // namespace

TEST(Equivalence, MovingSumAndWeightedAverageEqualTheirDefinitions)
{
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        // Weights: whole volumes with gaps, and the generated sources themselves
        // (negative, tiny and huge weights).
        Series volume(kEqBars);
        unsigned state = 77;
        for (int i = 0; i < kEqBars; ++i) {
            state = state * 1664525u + 1013904223u;
            volume[i] = (i % 50 < 3) ? 0.0f : static_cast<float>(1000 + (state >> 12) % 50000);
        }
        auto weightSets = WindowSources(12);
        weightSets.insert(weightSets.begin(), {"volume", volume});
        const auto valueSets = WindowSources(11);
        for (const auto& [weightName, weights] : weightSets) {
            for (int p : kEqPeriods) {
                const Series sums = PlainMovingSum(weights, p);
                Series outSums(kEqBars, kUntouched);
                CalcMovingSum(weights.data(), outSums.data(), p, kEqBars);
                EXPECT_EQ(Mismatches(outSums, sums), 0) << weightName << " period " << p;
                for (const auto& [valueName, values] : valueSets) {
                    Series expected(kEqBars, 0.0f);
                    for (int j = p - 1; j < kEqBars; ++j) {
                        const float w = sums[j];
                        if (!(std::fabs(static_cast<double>(w)) > 0.0001))
                            continue;
                        double acc = 0;
                        for (int k = j - p + 1; k <= j; ++k)
                            acc += static_cast<double>(weights[k]) / w * values[k];
                        expected[j] = std::fabs(acc) <= 3.4028234663852886e38 ? static_cast<float>(acc) : 0.0f;
                    }
                    Series out(kEqBars, kUntouched);
                    CalcWeightedAverage(values.data(), weights.data(), out.data(), p, kEqBars);
                    EXPECT_EQ(Mismatches(out, expected), 0)
                        << valueName << " weighted by " << weightName << " period " << p << " first at "
                        << FirstMismatchText(out, expected);
                }
            }
        }
    }
}

TEST(Equivalence, WindowFunctionsOverLengthsWithATail)
{
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        // Lengths that leave one to three bars after the last pair or group of
        // four (and 4943: the eight lanes of period 14 end at the last bar but
        // one), over prices in cents (running sums exact), over the same with
        // a last value that makes them inexact, and with a value that is not
        // finite among the last.
        for (int n : {4943, 4997, 4998, 4999, 5000}) {
            Series cents = Generated(n, 16);
            for (float& v : cents)
                v = std::round(v * 100.0f) / 100.0f;
            Series inexact = cents, notFinite = cents;
            inexact[n - 1] = 1e-30f;
            notFinite[n - 3] = std::numeric_limits<float>::quiet_NaN();
            for (const Series* series : {&cents, &inexact, &notFinite}) {
                const Series& src = *series;
                for (int p : {2, 14}) {
                    Series deviations(n, 0.0f), averages(n, 0.0f);
                    for (int j = p - 1; j < n; ++j) {
                        float slope = 0, intercept = 0;
                        CalcLinearRegression(src.data(), &slope, &intercept, j - p + 1, j);
                        averages[j] = static_cast<float>(intercept + static_cast<double>(p + 1) * slope);
                        deviations[j] = CalcStdDev(src.data(), j - p + 1, j);
                    }
                    Series outAverages(n, kUntouched), outDeviations(n, kUntouched), outSums(n, kUntouched);
                    CalcLeastSquaresAverage(src.data(), outAverages.data(), p, n);
                    CalcMovingStdDev(src.data(), outDeviations.data(), p, n);
                    CalcMovingSum(src.data(), outSums.data(), p, n);
                    EXPECT_EQ(Mismatches(outAverages, averages), 0) << n << " period " << p;
                    EXPECT_EQ(Mismatches(outDeviations, deviations), 0) << n << " period " << p;
                    if (series != &notFinite) // PlainMovingSum does not read such a value as 0
                        EXPECT_EQ(Mismatches(outSums, PlainMovingSum(src, p)), 0) << n << " period " << p;
                }
            }
        }
    }
}

TEST(Equivalence, MomentumAndTrueRangeEqualTheBarByBarDefinition)
{
    Bars bars;
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 37; i < kEqBars; i += 101) {
        bars.high[i] = (i % 3 == 0) ? inf : std::numeric_limits<float>::quiet_NaN();
        bars.close[i + 1] = -inf;
        bars.low[i + 2] = 3e38f;
    }
    auto in = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    auto out = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    Series range(kEqBars, kUntouched);
    CalcTrueRange(bars.high.data(), bars.low.data(), bars.close.data(), range.data(), kEqBars);
    Series expected(kEqBars);
    expected[0] = std::fabs(out(in(bars.high[0]) - in(bars.low[0])));
    for (int i = 1; i < kEqBars; ++i) {
        const float h = in(bars.high[i]), l = in(bars.low[i]), c = in(bars.close[i - 1]);
        float r = std::fabs(out(h - l));
        r = std::max(r, std::fabs(out(h - c)));
        expected[i] = std::max(r, std::fabs(out(l - c)));
    }
    EXPECT_EQ(Mismatches(range, expected), 0) << FirstMismatchText(range, expected);
    for (int p : kEqPeriods) {
        Series momentum(kEqBars, kUntouched), want(kEqBars, 0.0f);
        CalcMomentum(bars.high.data(), momentum.data(), p, kEqBars);
        for (int j = p; j < kEqBars; ++j)
            want[j] = out(bars.high[j] - bars.high[j - p]);
        EXPECT_EQ(Mismatches(momentum, want), 0) << "period " << p << " " << FirstMismatchText(momentum, want);
    }
}

TEST(Equivalence, PercentDiffEqualsItsDefinition) {
    // A series against itself some bars before (the rate of change) and
    // against another, with gaps, divisors at the non-zero threshold, values
    // that are not finite, quotients beyond the float range and below its
    // normal range; counts and starts that leave a tail of every length.
    Series a = Generated(kEqBars, 17), b = Generated(kEqBars, 18);
    const float inf = std::numeric_limits<float>::infinity();
    const float edge = static_cast<float>(0.00001);
    for (int i = 41; i + 8 < kEqBars; i += 97) {
        a[i] = (i % 3 == 0) ? inf : std::numeric_limits<float>::quiet_NaN();
        b[i + 1] = (i % 2 ? -inf : std::numeric_limits<float>::quiet_NaN());
        b[i + 2] = std::nextafter(edge, 1.0f);
        b[i + 3] = std::nextafter(edge, 0.0f);
        b[i + 4] = -edge;
        a[i + 5] = 3e38f, b[i + 5] = 0.001f;
        a[i + 6] = 1e-40f, b[i + 6] = 3e30f;
        b[i + 7] = inf, a[i + 8] = -0.0f;
    }
    auto expectedOf = [](const float* x, const float* y, int count) {
        Series want(kEqBars, kUntouched);
        int j = 0;
        auto nonZero = [](float v) {
            return static_cast<double>(v) <= -0.00001 || static_cast<double>(v) >= 0.00001;
        };
        while (j < count && !(nonZero(x[j]) && nonZero(y[j])))
            ++j;
        for (; j < count; ++j) {
            const double q = (static_cast<double>(x[j]) / y[j] - 1) * 100;
            want[j] = nonZero(y[j]) && std::fabs(q) <= std::numeric_limits<float>::max()
                          ? static_cast<float>(q)
                          : 0.0f;
        }
        return want;
    };
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (int p : {1, 14, 21}) {
            for (int count : {kEqBars - p, kEqBars - p - 1, kEqBars - p - 6, 3, 0}) {
                Series got(kEqBars, kUntouched);
                CalcPercentDiff(a.data() + p, a.data(), got.data(), count);
                const Series want = expectedOf(a.data() + p, a.data(), count);
                EXPECT_EQ(Mismatches(got, want), 0)
                    << "lag " << p << " count " << count << " " << FirstMismatchText(got, want);
            }
        }
        for (int from : {0, 1, 5}) {
            Series got(kEqBars, kUntouched);
            CalcPercentDiff(a.data() + from, b.data() + from, got.data(), kEqBars - from);
            const Series want = expectedOf(a.data() + from, b.data() + from, kEqBars - from);
            EXPECT_EQ(Mismatches(got, want), 0) << "from " << from << " " << FirstMismatchText(got, want);
        }
    }
}

TEST(Equivalence, OnBalanceVolumeEqualsItsDefinition)
{
    // Closes with repeats and gaps; volumes with zeros, a negative zero first
    // total (close below 0, volume 0) and overflowing volumes.
    for (unsigned seed : {13u, 14u}) {
        Series close = Generated(kEqBars, seed), volume = Generated(kEqBars, seed + 1, 20000.0f);
        for (int i = 0; i < kEqBars; i += 7)
            close[i] = close[i > 0 ? i - 1 : 0];
        close[0] = -5.0f;
        volume[0] = 0.0f;
        for (int i = 3000; i < 3010; ++i)
            volume[i] = 3e38f;
        Series expected(kEqBars);
        float prev = close[0] > 0.0001f ? volume[0] : (close[0] < -0.0001f ? -volume[0] : 0.0f);
        expected[0] = prev;
        auto out = [](float v) { return std::isfinite(v) ? v : 0.0f; };
        for (int i = 1; i < kEqBars; ++i) {
            if (close[i] > close[i - 1])
                prev = out(prev + volume[i]);
            else if (close[i] < close[i - 1])
                prev = out(prev - volume[i]);
            expected[i] = prev;
        }
        Series got(kEqBars, kUntouched);
        CalcOnBalanceVolume(close.data(), volume.data(), got.data(), kEqBars);
        EXPECT_EQ(Mismatches(got, expected), 0) << FirstMismatchText(got, expected);
    }
}

TEST(Equivalence, RsiEqualsItsDefinition)
{
    // Generated series, one whose changes sit at the 0.0001 threshold and near
    // zero, where gains and losses overlap, and one with values that are not
    // finite and changes that overflow the float range.
    Series edge(kEqBars);
    for (int i = 0; i < kEqBars; ++i)
        edge[i] = 1.0f + static_cast<float>(i % 13) * 0.0001f - static_cast<float>(i % 7) * 0.00004f;
    Series wild = Generated(kEqBars, 16);
    const float inf = std::numeric_limits<float>::infinity();
    for (int i = 29; i < kEqBars; i += 89) {
        wild[i] = (i % 3 == 0) ? inf : std::numeric_limits<float>::quiet_NaN();
        wild[i + 2] = (i % 2 ? 3e38f : -3e38f);
        wild[i + 3] = (i % 2 ? -3e38f : 2e38f);
        wild[i + 7] = 1e-30f;
    }
    std::vector<std::pair<const char*, Series>> sources = WindowSources(15);
    sources.emplace_back("threshold", edge);
    sources.emplace_back("wild", wild);
    auto in = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    auto out = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    for (const VectorForm form : Forms()) {
        const UsingForm use(form);
        for (const auto& [what, src] : sources) {
            for (int p : kEqPeriods) {
                const double alpha = static_cast<float>(2.0 / (p + 1)), rest = 1 - alpha;
                double g = 0, l = 0;
                Series expected(kEqBars, kUntouched);
                for (int i = 1; i < kEqBars; ++i) {
                    const float d = out(in(src[i]) - in(src[i - 1]));
                    g = rest * g + alpha * (static_cast<double>(d) >= 0.0001 ? d : 0.0f);
                    l = rest * l + alpha * (static_cast<double>(d) <= 0.0001 ? d : 0.0f);
                    if (std::fabs(g - l) > 0.00001) {
                        // The whole part as a float (+0 for a zero; 0 beyond the float range).
                        const double whole = std::trunc(100 * g / (g - l) + 0.5);
                        expected[i] = std::fabs(whole) <= std::numeric_limits<float>::max()
                                          ? static_cast<float>(whole) + 0.0f : 0.0f;
                    }
                }
                for (int count : {kEqBars, kEqBars - 5}) {
                    Series got(kEqBars, kUntouched), want = expected;
                    std::fill(want.begin() + count, want.end(), kUntouched);
                    CalcRsi(src.data(), got.data(), p, count);
                    EXPECT_EQ(Mismatches(got, want), 0) << what << " period " << p << " count " << count
                                                        << " " << FirstMismatchText(got, want);
                }
            }
        }
    }
}
