// Every function over bad periods, bad start bars and bad values: no read or
// write outside the series (the vectors are exactly count long, so the address
// sanitizer sees any), no result that is not finite. And the sliding-window
// extremes of the stochastic family against a plain scan of each window.

#include "series/Indicators.h"
#include "SeriesTestUtil.h"

#include <functional>
#include <limits>

using namespace seriestest;

namespace {

// The four series must have the same length: RunAll takes its count from close alone and hands
// that count on with the data of all four.
struct Inputs {
    Series high, low, close, volume;
};

// Highs and lows are taken 2 % either side of the close, so a zero close gives a zero high and
// low. Where Generated flips a sign the order turns round: a close of -50 gets a high of -51 and a
// low of -49, and the functions under test meet that too.
Inputs MakeInputs(int n, bool poison)
{
    Inputs in;
    in.close = Generated(n, 7);
    in.high = in.close;
    in.low = in.close;
    in.volume = Generated(n, 11, 3000.0f);
    for (int i = 0; i < n; ++i) {
        // This runs before the bad values go in, so a bar with a NaN close still has a finite high
        // and low.
        in.high[i] = in.close[i] * 1.02f;
        in.low[i] = in.close[i] * 0.98f;
    }
    // Without the length test, n - 1 and n - 2 would be negative for the shortest series. Above 20
    // bars the indices also fall on separate bars.
    if (poison && n > 20) {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        in.close[n / 2] = nan;
        in.high[n / 3] = inf;
        in.low[n / 4] = -inf;
        in.volume[n / 5] = nan;
        // Finite, but close to the largest float of about 3.4e38: twice this value no longer fits
        // a float. It sits on the last bar, so the windows that end there contain it.
        in.close[n - 1] = 3e38f;
        in.volume[n - 2] = 3e38f;
    }
    return in;
}

// Runs every function of the library with `period` and `start` over `in` and
// checks that every output stays finite.
void RunAll(const Inputs& in, int period, int start)
{
    const int n = static_cast<int>(in.close.size());
    const float* h = in.high.data();
    const float* l = in.low.data();
    const float* c = in.close.data();
    const float* v = in.volume.data();
    // RunAll is called from nested loops, so a failure message has to carry the combination that
    // caused it.
    const std::string what = "n=" + std::to_string(n) + " period=" + std::to_string(period) +
                             " start=" + std::to_string(start);
    // Each entry takes three output buffers and ignores those its function has no use for. The
    // lambdas capture the locals by reference, so the table must not outlive this call. Take care
    // with the order of the int arguments: some functions take period, n, start and others period,
    // start, n, and the compiler accepts a swap silently.
    std::vector<std::pair<const char*, std::function<void(float*, float*, float*)>>> calls = {
        {"MovingAverage", [&](float* o, float*, float*) { CalcMovingAverage(c, o, period, n, start); }},
        {"ExponentialAverage", [&](float* o, float*, float*) { CalcExponentialAverage(c, o, period, n, start); }},
        {"WeightedAverage", [&](float* o, float*, float*) { CalcWeightedAverage(c, v, o, period, n); }},
        {"MovingSum", [&](float* o, float*, float*) { CalcMovingSum(v, o, period, n); }},
        {"WilderSum", [&](float* o, float*, float*) { CalcWilderSum(c, o, period, n); }},
        {"WilderAverage", [&](float* o, float*, float*) { CalcWilderAverage(c, o, period, n, start); }},
        {"Momentum", [&](float* o, float*, float*) { CalcMomentum(c, o, period, n); }},
        {"CumulativeSum", [&](float* o, float*, float*) { CalcCumulativeSum(v, o, 1e38f, n); }},
        {"PercentBands", [&](float* o, float* p, float*) { CalcPercentBands(c, o, p, 1e10f, 0.9f, n); }},
        {"SubtractSeries", [&](float* o, float*, float*) { SubtractSeries(c, v, o, n, start); }},
        {"PercentDiff", [&](float* o, float*, float*) { CalcPercentDiff(c, v, o, n); }},
        {"Difference", [&](float* o, float*, float*) { CalcDifference(c, v, o, n); }},
        {"Sum", [&](float* o, float*, float*) { CalcSum(c, v, o, n); }},
        {"Product", [&](float* o, float*, float*) { CalcProduct(c, v, o, n); }},
        {"Ratio", [&](float* o, float*, float*) { CalcRatio(v, l, o, n); }},
        {"MultiplyByValue", [&](float* o, float*, float*) { MultiplyByValue(c, o, 1e30f, n); }},
        {"DivideByValue", [&](float* o, float*, float*) { DivideByValue(c, o, 0.001f, n); }},
        {"NormalizedRatio", [&](float* o, float*, float*) { CalcNormalizedRatio(c, v, o, n); }},
        {"CumMoneyFlow", [&](float* o, float*, float*) { CalcCumMoneyFlow(h, l, c, v, o, n); }},
        {"MoneyFlowPct", [&](float* o, float*, float*) { CalcMoneyFlowPct(h, l, c, v, o, period, n); }},
        {"PctOfAverage", [&](float* o, float*, float*) { CalcPctOfAverage(c, o, period, start, n); }},
        {"OverboughtOversold", [&](float* o, float*, float*) { CalcOverboughtOversold(c, nullptr, o, period, n); }},
        {"OnBalanceVolume", [&](float* o, float*, float*) { CalcOnBalanceVolume(c, v, o, n); }},
        {"Macd", [&](float* o, float*, float*) { CalcMacd(c, o, period, period * 2, n); }},
        {"Rsi", [&](float* o, float*, float*) { CalcRsi(c, o, period, n); }},
        {"Cci", [&](float* o, float*, float*) { CalcCci(h, l, c, o, period, n); }},
        {"StochasticK", [&](float* o, float*, float*) { CalcStochasticK(h, l, c, o, period, n, start); }},
        {"GeneralStochastic", [&](float* o, float*, float*) { CalcGeneralStochastic(c, o, period, start, n); }},
        {"Tsi", [&](float* o, float*, float*) { CalcTsi(c, o, period, period, n); }},
        {"WilliamsR", [&](float* o, float*, float*) { CalcWilliamsR(h, l, c, o, period, start, n); }},
        {"DirectionalMovement", [&](float* o, float* p, float*) { CalcDirectionalMovement(h, l, c, o, p, n); }},
        {"TrueRange", [&](float* o, float*, float*) { CalcTrueRange(h, l, c, o, n); }},
        {"DirectionalIndicators", [&](float* o, float* p, float*) { CalcDirectionalIndicators(h, l, c, o, p, period, n); }},
        {"Dx", [&](float* o, float*, float*) { CalcDx(h, l, c, o, period, n); }},
        {"Adx", [&](float* o, float*, float*) { CalcAdx(h, l, c, o, period, n); }},
        {"UpsideTrailingStop", [&](float* o, float*, float*) { CalcUpsideTrailingStop(v, c, o, n); }},
        {"DownsideTrailingStop", [&](float* o, float*, float*) { CalcDownsideTrailingStop(v, c, o, n); }},
        {"MovingStdDev", [&](float* o, float*, float*) { CalcMovingStdDev(c, o, period, n); }},
        {"BollingerBands", [&](float* o, float* p, float* q) { CalcBollingerBands(h, l, c, o, p, q, period, 2, n); }},
        {"RegressionLine", [&](float* o, float*, float*) { CalcRegressionLine(c, o, start, n + 5, n); }},
        {"LeastSquaresAverage", [&](float* o, float*, float*) { CalcLeastSquaresAverage(c, o, period, n); }},
        {"Statistics", [&](float* o, float*, float*) {
             // With no bars, o[0] and o[n - 1] below would lie outside the empty vector.
             if (n == 0)
                 return;
             o[0] = CalcCorrelation(c, v, n);
             o[0] += CalcMean(c, start, n - 1) + CalcStdDev(c, start, n - 1);
             // The end bar is inclusive, hence n - 1 and not n. With one bar, o[0] and o[n - 1]
             // are the same element.
             ScanSeries(c, &o[0], &o[n - 1], &o[0], &o[n - 1], start, n - 1, 1);
             float slope = 0, intercept = 0;
             CalcLinearRegression(c, &slope, &intercept, start, n - 1);
             o[0] = slope + intercept;
             CalcKestroBandWidths(c, &o[0], &o[n - 1], period, period * 3, 80, n);
         }},
    };
    for (auto& [name, call] : calls) {
        // Fresh zeroed buffers for each call keep one function's results from reaching the next.
        // Bars that a function does not write stay 0 and pass the check, so an early return on a
        // bad period is accepted.
        Series a(static_cast<std::size_t>(n), 0.0f), b = a, d = a;
        call(a.data(), b.data(), d.data());
        EXPECT_TRUE(AllFinite(a) && AllFinite(b) && AllFinite(d)) << name << " " << what;
    }
    // The cleaning functions work in place.
    Series x = in.close, y = in.volume, o = in.close;
    FillGapsForward(x.data(), n);
    EXPECT_TRUE(AllFinite(x)) << what;
    x = in.close;
    ZeroInvalidValues(x.data(), n);
    EXPECT_TRUE(AllFinite(x)) << what;
    x = in.close;
    // These run as a chain on the same x, so each call works on what the one before left there.
    DivideSeries(x.data(), y.data(), n);
    MultiplySeries(x.data(), y.data(), n);
    FillGapsFromSeries(x.data(), y.data(), n);
    FillOpenGaps(o.data(), in.close.data(), in.high.data(), in.low.data(), n);
    EXPECT_TRUE(AllFinite(o)) << what;
}

} // namespace

// The values crowd round the limits of the longest series: with 40 bars, periods 39, 40 and 41 are
// one short of, equal to and one past the length, and start 39 is the last bar while 40 is the
// first beyond it. The inputs are finite here, so a result that is not comes from the function's
// own arithmetic. That makes 300 runs of the whole table.
TEST(Robustness, BadPeriodsAndStartsStayInsideTheSeries)
{
    for (int n : {0, 1, 2, 5, 40}) {
        const Inputs in = MakeInputs(n, false);
        for (int period : {-32768, -1, 0, 1, 2, 14, 39, 40, 41, 1000})
            for (int start : {-5, 0, 3, 39, 40, 100})
                RunAll(in, period, start);
    }
}

TEST(Robustness, NonFiniteAndHugeInputsGiveFiniteResults)
{
    // With 600 bars the bad values land on bars 300 (close), 200 (high), 150 (low), 120 and 598
    // (volume) and 599 (close). Bars 120 and 150 lie inside the long run of zeros that Generated
    // puts at 100 to 159, so bad values are met both amid gaps and amid ordinary prices.
    const Inputs in = MakeInputs(600, true);
    for (int period : {1, 2, 14, 50})
        for (int start : {0, 7})
            RunAll(in, period, start);
}

namespace {

// The stochastic family by a plain scan of every window.
float ScanStochastic(const float* high, const float* low, float value, int j, int p, bool williams)
{
    // These starting values also act as limits: hh cannot end below -99999 nor ll above 99999,
    // whatever the window holds.
    float hh = -99999.0f, ll = 99999.0f;
    // The window is the p bars ending at j, so j must be at least p - 1: for p = 14 the first
    // valid j is 13, which scans bars 0 to 13.
    for (int k = j - p + 1; k <= j; ++k) {
        hh = high[k] > hh ? high[k] : hh;
        ll = low[k] < ll ? low[k] : ll;
    }
    // A flat window has no range to divide by and gives the middle value 50, as in a run of zeros.
    // The negated comparison sends a NaN range the same way. The absolute value lets a negative
    // range through, which a one-bar window with a negative price has.
    if (!(std::fabs(static_cast<double>(hh) - ll) > 0.00001))
        return 50.0f;
    // With hh = 108, ll = 100 and value = 103 the plain form gives 3 / 8, so 37.5 and then 37, and
    // the williams form 5 / 8, so 62.5 and then 62. The differences are taken in double, because
    // rounding to float first could move a quotient across a whole number and change the truncated
    // result.
    const double r = williams ? (static_cast<double>(hh) - value) / (static_cast<double>(hh) - ll)
                                   : (static_cast<double>(value) - ll) / (static_cast<double>(hh) - ll);
    return static_cast<float>(std::trunc(r * 100));
}

} // namespace

TEST(Robustness, WindowExtremesMatchAPlainScanBitForBit)
{
    const int n = 20000;
    // The inputs stay unpoisoned, since the plain scan has no treatment for infinite prices.
    const Inputs in = MakeInputs(n, false);
    for (int p : {1, 2, 14, 21, 50, 200}) {
        for (int start : {0, 33}) {
            Series k(n, 0.0f), g(n, 0.0f), w(n, 0.0f);
            CalcStochasticK(in.high.data(), in.low.data(), in.close.data(), k.data(), p, n, start);
            CalcGeneralStochastic(in.close.data(), g.data(), p, start, n);
            CalcWilliamsR(in.high.data(), in.low.data(), in.close.data(), w.data(), p, start, n);
            // Mismatches are counted and reported once per period and start, which avoids a
            // message for each bad bar. A NaN on either side counts as a mismatch, as it compares
            // unequal to everything.
            int mismatches = 0;
            // Comparison begins at the first bar whose window lies wholly at or after start: start
            // 33 with p = 14 gives bar 46. Earlier bars are not compared.
            for (int j = start + p - 1; j < n; ++j) {
                mismatches += k[j] != ScanStochastic(in.high.data(), in.low.data(), in.close[j], j, p, false);
                // The general form is the same scan with the close serving as both high and low.
                // For p = 1 the range is then 0 and the expected value 50.
                mismatches += g[j] != ScanStochastic(in.close.data(), in.close.data(), in.close[j], j, p, false);
                mismatches += w[j] != ScanStochastic(in.high.data(), in.low.data(), in.close[j], j, p, true);
            }
            EXPECT_EQ(mismatches, 0) << "period " << p << " start " << start;
        }
    }
}
