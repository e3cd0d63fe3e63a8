// Speed of every function of the indicator library and its numeric helpers.
//
// Each benchmark reports nanoseconds per bar ("ns/bar") and, measured in the
// same run, the ratio to a plain copy of the function's input arrays ("x copy":
// the memory-bound limit). The copy baselines run first, one per number of
// input arrays and series length.

#include "series/Indicators.h"
#include "series/NiceStep.h"
#include "series/PnFScale.h"
#include "store/BitSet.h"

#include "Prices.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// Both loops in main register these lengths, so each entry has a copy baseline of the same length
// to be divided by. No length may exceed kMaxBars, since the functions read n bars straight from
// the shared arrays.
constexpr int kSizes[] = {1300, 5000, 20000, 1000000};
// Only entries with usesPeriod run over these, giving 4 lengths x 4 periods = 16 runs each. Macd
// also takes 2 * p, so the longest span asked for is 400 bars, still below the shortest series of
// 1300.
constexpr int kPeriods[] = {14, 21, 50, 200};
// The length of the generated series; it must be at least the largest value in kSizes.
constexpr int kMaxBars = 1000000;

using benchseries::Prices;

// The series is built on the first call and shared by all later runs. Both runners call this
// before their timed loop, so the generation is not measured. Every run reads the same bars from
// the front of the arrays, and the reference is const so that no entry can change the input of the
// next.
const Prices& Data()
{
    static const Prices prices(kMaxBars);
    return prices;
}

// Output buffers reused across iterations.
struct Outputs {
    // a and b take results. c starts as a copy of the closes and serves as the working array of
    // the in-place cleaners, as the bytes of the bit helpers and as the third output of
    // BollingerBands.
    std::vector<float> a, b, c;
    explicit Outputs(int n) : a(n, 0.0f), b(n, 0.0f), c(n, 0.0f) {}
};

using Body = std::function<void(const Prices&, Outputs&, int n, int period)>;

// One row of the benchmark table: main turns it into registered runs and RunEntry carries them
// out.
struct Entry {
    const char* name;
    // Selects the baseline: 3 means the time is divided by that of Copy3. It must lie in 1 to 4,
    // the baselines main registers. Outputs are not counted.
    int arrays;        // input arrays read per bar
    // Must agree with the arguments main registers: RunEntry reads the second argument only when
    // this is true, because the other entries are registered with the length alone.
    bool usesPeriod;
    Body body;
};

// Everything before the loop is setup and stays out of the measured time. The benchmark library
// may call this several times for one length and period while it looks for an iteration count, so
// each call starts from fresh buffers.
void RunEntry(benchmark::State& state, const Entry& e)
{
    const int n = static_cast<int>(state.range(0));
    // Entries without a period receive 0, and their bodies ignore that parameter.
    const int period = e.usesPeriod ? static_cast<int>(state.range(1)) : 0;
    const Prices& d = Data();
    Outputs out(n);
    // The in-place cleaners work on a copy of the closes (they leave it as it
    // is from the second pass on, so every pass does the same work).
    std::memcpy(out.c.data(), d.close.data(), sizeof(float) * n);
    // For the in-place cleaners this is also the first pass over out.c, so the timed loop begins
    // with the second.
    e.body(d, out, n, period);   // the first call sets up the thread's scratch area
    for (auto _ : state) {
        e.body(d, out, n, period);
        // Handing out the buffer addresses and then clobbering memory makes the compiler treat the
        // stored results as observed; otherwise it could drop work whose output is never read.
        benchmark::DoNotOptimize(out.a.data());
        benchmark::DoNotOptimize(out.b.data());
        benchmark::ClobberMemory();
    }
    // These two counters carry the figures to PerBarReporter, which removes them from the table
    // and uses them as the key of the baseline.
    state.counters["bars"] = n;
    state.counters["arrays"] = e.arrays;
}

// The baseline: copying `arrays` input arrays of n floats.
void RunCopy(benchmark::State& state, int arrays)
{
    const int n = static_cast<int>(state.range(0));
    const Prices& d = Data();
    // The first `arrays` of these are copied, so the count may not exceed 4.
    const float* src[] = {d.high.data(), d.low.data(), d.close.data(), d.volume.data()};
    // Each source has its own destination, allocated before the loop so that only the copying is
    // timed.
    std::vector<std::vector<float>> dst(arrays, std::vector<float>(n));
    for (auto _ : state) {
        // One iteration copies arrays * n floats: with 2 arrays of 1300 bars that is 2 * 5200 =
        // 10400 bytes.
        for (int k = 0; k < arrays; ++k)
            std::memcpy(dst[k].data(), src[k], sizeof(float) * n);
        benchmark::DoNotOptimize(dst[0].data());
        benchmark::ClobberMemory();
    }
    state.counters["bars"] = n;
    state.counters["arrays"] = arrays;
}

// Each lambda adapts one library function to the common Body signature, fixing the arguments that
// are not varied. To add a function, add a row here; main registers whatever the table holds.
std::vector<Entry> Entries()
{
    using P = const Prices&;
    using O = Outputs&;
    // The first field becomes the benchmark's name. It must not begin with "Copy", or the reporter
    // would store its time as a baseline.
    return {
        // averages and sums
        {"MovingAverage", 1, true, [](P d, O o, int n, int p) { CalcMovingAverage(d.close.data(), o.a.data(), p, n, 0); }},
        {"ExponentialAverage", 1, true, [](P d, O o, int n, int p) { CalcExponentialAverage(d.close.data(), o.a.data(), p, n, 0); }},
        {"WeightedAverage", 2, true, [](P d, O o, int n, int p) { CalcWeightedAverage(d.close.data(), d.volume.data(), o.a.data(), p, n); }},
        {"MovingSum", 1, true, [](P d, O o, int n, int p) { CalcMovingSum(d.volume.data(), o.a.data(), p, n); }},
        {"WilderSum", 1, true, [](P d, O o, int n, int p) { CalcWilderSum(d.close.data(), o.a.data(), p, n); }},
        {"WilderAverage", 1, true, [](P d, O o, int n, int p) { CalcWilderAverage(d.close.data(), o.a.data(), p, n, 0); }},
        {"Momentum", 1, true, [](P d, O o, int n, int p) { CalcMomentum(d.close.data(), o.a.data(), p, n); }},
        {"CumulativeSum", 1, false, [](P d, O o, int n, int) { CalcCumulativeSum(d.volume.data(), o.a.data(), 0.0f, n); }},
        {"PercentBands", 1, false, [](P d, O o, int n, int) { CalcPercentBands(d.close.data(), o.a.data(), o.b.data(), 1.1f, 0.9f, n); }},
        // series arithmetic
        {"SubtractSeries", 2, false, [](P d, O o, int n, int) { SubtractSeries(d.high.data(), d.low.data(), o.a.data(), n, 0); }},
        {"PercentDiff", 2, false, [](P d, O o, int n, int) { CalcPercentDiff(d.high.data(), d.low.data(), o.a.data(), n); }},
        {"Difference", 2, false, [](P d, O o, int n, int) { CalcDifference(d.high.data(), d.low.data(), o.a.data(), n); }},
        {"Sum", 2, false, [](P d, O o, int n, int) { CalcSum(d.high.data(), d.low.data(), o.a.data(), n); }},
        {"Product", 2, false, [](P d, O o, int n, int) { CalcProduct(d.close.data(), d.volume.data(), o.a.data(), n); }},
        {"Ratio", 2, false, [](P d, O o, int n, int) { CalcRatio(d.high.data(), d.low.data(), o.a.data(), n); }},
        {"MultiplyByValue", 1, false, [](P d, O o, int n, int) { MultiplyByValue(d.close.data(), o.a.data(), 1.5f, n); }},
        {"DivideByValue", 1, false, [](P d, O o, int n, int) { DivideByValue(d.close.data(), o.a.data(), 1.5f, n); }},
        {"NormalizedRatio", 2, false, [](P d, O o, int n, int) { CalcNormalizedRatio(d.close.data(), d.open.data(), o.a.data(), n); }},
        // cleaning, in place (on data that stays the same from pass to pass)
        {"FillGapsForward", 1, false, [](P, O o, int n, int) { FillGapsForward(o.c.data(), n); }},
        {"ZeroInvalidValues", 1, false, [](P, O o, int n, int) { ZeroInvalidValues(o.c.data(), n); }},
        {"DivideSeries", 2, false, [](P d, O o, int n, int) { DivideSeries(o.c.data(), d.ones.data(), n); }},
        {"MultiplySeries", 2, false, [](P d, O o, int n, int) { MultiplySeries(o.c.data(), d.ones.data(), n); }},
        {"FillOpenGaps", 4, false, [](P d, O o, int n, int) { FillOpenGaps(o.c.data(), d.close.data(), d.high.data(), d.low.data(), n); }},
        {"FillGapsFromSeries", 2, false, [](P d, O o, int n, int) { FillGapsFromSeries(o.c.data(), d.close.data(), n); }},
        // oscillators and volume studies
        {"CumMoneyFlow", 4, false, [](P d, O o, int n, int) { CalcCumMoneyFlow(d.high.data(), d.low.data(), d.close.data(), d.volume.data(), o.a.data(), n); }},
        {"MoneyFlowPct", 4, true, [](P d, O o, int n, int p) { CalcMoneyFlowPct(d.high.data(), d.low.data(), d.close.data(), d.volume.data(), o.a.data(), p, n); }},
        {"PctOfAverage", 1, true, [](P d, O o, int n, int p) { CalcPctOfAverage(d.volume.data(), o.a.data(), p, 0, n); }},
        {"OverboughtOversold", 1, true, [](P d, O o, int n, int p) { CalcOverboughtOversold(d.close.data(), nullptr, o.a.data(), p, n); }},
        {"OnBalanceVolume", 2, false, [](P d, O o, int n, int) { CalcOnBalanceVolume(d.close.data(), d.volume.data(), o.a.data(), n); }},
        {"Macd", 1, true, [](P d, O o, int n, int p) { CalcMacd(d.close.data(), o.a.data(), p, 2 * p, n); }},
        {"Rsi", 1, true, [](P d, O o, int n, int p) { CalcRsi(d.close.data(), o.a.data(), p, n); }},
        {"Cci", 3, true, [](P d, O o, int n, int p) { CalcCci(d.high.data(), d.low.data(), d.close.data(), o.a.data(), p, n); }},
        {"StochasticK", 3, true, [](P d, O o, int n, int p) { CalcStochasticK(d.high.data(), d.low.data(), d.close.data(), o.a.data(), p, n, 0); }},
        {"GeneralStochastic", 1, true, [](P d, O o, int n, int p) { CalcGeneralStochastic(d.close.data(), o.a.data(), p, 0, n); }},
        {"Tsi", 1, true, [](P d, O o, int n, int p) { CalcTsi(d.close.data(), o.a.data(), p, (p + 1) / 2, n); }},
        {"WilliamsR", 3, true, [](P d, O o, int n, int p) { CalcWilliamsR(d.high.data(), d.low.data(), d.close.data(), o.a.data(), p, 0, n); }},
        // directional, volatility, statistics and regression
        {"DirectionalMovement", 2, false, [](P d, O o, int n, int) { CalcDirectionalMovement(d.high.data(), d.low.data(), nullptr, o.a.data(), o.b.data(), n); }},
        {"TrueRange", 3, false, [](P d, O o, int n, int) { CalcTrueRange(d.high.data(), d.low.data(), d.close.data(), o.a.data(), n); }},
        {"DirectionalIndicators", 3, true, [](P d, O o, int n, int p) { CalcDirectionalIndicators(d.high.data(), d.low.data(), d.close.data(), o.a.data(), o.b.data(), p, n); }},
        {"Dx", 3, true, [](P d, O o, int n, int p) { CalcDx(d.high.data(), d.low.data(), d.close.data(), o.a.data(), p, n); }},
        {"Adx", 3, true, [](P d, O o, int n, int p) { CalcAdx(d.high.data(), d.low.data(), d.close.data(), o.a.data(), p, n); }},
        {"UpsideTrailingStop", 2, false, [](P d, O o, int n, int) { CalcUpsideTrailingStop(d.offset.data(), d.close.data(), o.a.data(), n); }},
        {"DownsideTrailingStop", 2, false, [](P d, O o, int n, int) { CalcDownsideTrailingStop(d.offset.data(), d.close.data(), o.a.data(), n); }},
        {"Mean", 1, false, [](P d, O o, int n, int) { o.a[0] = CalcMean(d.close.data(), 0, n - 1); }},
        {"StdDev", 1, false, [](P d, O o, int n, int) { o.a[0] = CalcStdDev(d.close.data(), 0, n - 1); }},
        {"MovingStdDev", 1, true, [](P d, O o, int n, int p) { CalcMovingStdDev(d.close.data(), o.a.data(), p, n); }},
        {"BollingerBands", 3, true, [](P d, O o, int n, int p) { CalcBollingerBands(d.high.data(), d.low.data(), d.close.data(), o.a.data(), o.b.data(), o.c.data(), p, 2, n); }},
        {"Correlation", 2, false, [](P d, O o, int n, int) { o.a[0] = CalcCorrelation(d.close.data(), d.open.data(), n); }},
        {"ScanSeries", 1, false, [](P d, O o, int n, int) { ScanSeries(d.close.data(), &o.a[0], &o.a[1], &o.a[2], &o.a[3], 0, n - 1, 1); }},
        {"LinearRegression", 1, false, [](P d, O o, int n, int) { CalcLinearRegression(d.close.data(), &o.a[0], &o.a[1], 0, n - 1); }},
        {"RegressionLine", 1, false, [](P d, O o, int n, int) { CalcRegressionLine(d.close.data(), o.a.data(), n / 2, n - 1, n); }},
        {"LeastSquaresAverage", 1, true, [](P d, O o, int n, int p) { CalcLeastSquaresAverage(d.close.data(), o.a.data(), p, n); }},
        {"KestroBandWidths", 1, true, [](P d, O o, int n, int p) { CalcKestroBandWidths(d.close.data(), &o.a[0], &o.a[1], p, n, 85, n); }},
        // numeric helpers, one call per bar (bit sets: one byte per 8 bars)
        {"TestBit", 1, false, [](P, O o, int n, int) {
             // The floats of c are viewed as raw bytes. n bits need about n / 8 bytes, and the
             // buffer has 4 * n: for 1300 bars, 163 of 5200 bytes.
             const auto* bytes = reinterpret_cast<const unsigned char*>(o.c.data());
             // Adding up the results and storing the total gives every call a visible effect, so
             // the loop cannot be removed.
             int set = 0;
             for (int i = 0; i < n; ++i)
                 set += TestBit(bytes, i);
             o.a[0] = static_cast<float>(set);
         }},
        {"CompareBitMasks", 1, false, [](P d, O o, int n, int) {
             // The closes serve as both the first and the third argument. The mask in c holds the
             // same bytes, because RunEntry copied the closes there.
             const auto* a = reinterpret_cast<const unsigned char*>(d.close.data());
             const auto* mask = reinterpret_cast<const unsigned char*>(o.c.data());
             // The length is in bytes, rounded down: 1300 bars give 162.
             o.a[0] = static_cast<float>(CompareBitMasks(a, mask, a, n / 8, 0));
         }},
        {"NiceStepCeil", 1, false, [](P d, O o, int n, int) {
             // The conversion to float and the store are part of the measured time. The first five
             // closes are 0, so the helper is called with zero as well.
             for (int i = 0; i < n; ++i)
                 o.a[i] = static_cast<float>(NiceStepCeil(d.close[i]));
         }},
        {"NiceStepRound", 1, false, [](P d, O o, int n, int) {
             // Same loop and input as NiceStepCeil, so the two figures can be compared directly.
             for (int i = 0; i < n; ++i)
                 o.a[i] = static_cast<float>(NiceStepRound(d.close[i]));
         }},
        {"PnFPriceToBox", 1, false, [](P d, O o, int n, int) {
             // i & 1 switches the second argument between 0 and 1 from bar to bar, so both
             // settings are measured in equal shares.
             for (int i = 0; i < n; ++i)
                 o.a[i] = static_cast<float>(PnFPriceToBox(d.close[i], i & 1, 0.0f, 20));
         }},
        {"PnFBoxToPrice", 1, false, [](P d, O o, int n, int) {
             // The mask keeps the box number within 0 to 1023, whereas volumes run to about
             // 51,000. A volume of 1500 becomes box 476. Volumes are whole numbers, so the cast
             // loses nothing.
             for (int i = 0; i < n; ++i)
                 o.a[i] = static_cast<float>(PnFBoxToPrice(static_cast<int>(d.volume[i]) & 1023, 0.0f, 20));
         }},
    };
}

// Turns the raw times into nanoseconds per bar and the ratio to the copy
// baseline of the same number of arrays and bars.
class PerBarReporter : public benchmark::ConsoleReporter {
public:
    // Tabular output gives each counter its own column.
    PerBarReporter() : ConsoleReporter(OO_Tabular) {}
    // The ratio depends on order: a baseline must have been reported before the entries that are
    // divided by it, which main ensures by registering the copies first.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The incoming runs are const, so the counters are changed in a copy, which is then
        // printed.
        std::vector<Run> shown = runs;
        for (Run& r : shown) {
            // Indexing a counter that is absent creates it with value 0, which the check on bars
            // below then catches.
            const double bars = r.counters["bars"];
            const int arrays = static_cast<int>(r.counters["arrays"]);
            // Removed before the check, so that they do not appear as columns even for rows that
            // are skipped.
            r.counters.erase("bars");
            r.counters.erase("arrays");
            // A failed run is still printed, but without the two figures; the test on bars also
            // prevents a division by zero.
            if (r.error_occurred || bars <= 0)
                continue;
            // The adjusted time is per iteration in the run's own unit. Dividing by the multiplier
            // gives seconds: 13 microseconds over 1300 bars is 13 / 1e6 * 1e9 / 1300 = 10 ns per
            // bar.
            const double ns = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e9 / bars;
            const auto key = std::make_pair(arrays, static_cast<long>(bars));
            // rfind with position 0 tests only the start of the name. The baseline is stored
            // before the lookup below, so a copy row finds itself and shows a ratio of 1.
            if (r.run_name.function_name.rfind("Copy", 0) == 0)
                m_copyNs[key] = ns;
            r.counters["ns/bar"] = ns;
            // find is used because indexing would insert an empty baseline for a missing key.
            const auto base = m_copyNs.find(key);
            // 10 ns per bar against a baseline of 2.5 shows as 4. A ratio of 0 means that no
            // baseline was measured, for example when a filter on the command line left out the
            // copies.
            r.counters["x copy"] = base != m_copyNs.end() && base->second > 0 ? ns / base->second : 0.0;
        }
        ConsoleReporter::ReportRuns(shown);
    }

private:
    // Nanoseconds per bar of each copy, keyed by number of arrays and bars. It lives as long as
    // the reporter, since baselines and entries arrive in separate calls.
    std::map<std::pair<int, long>, double> m_copyNs;
};

} // namespace

int main(int argc, char** argv)
{
    // Takes the library's own flags out of argv, and has to come before the benchmarks are run.
    benchmark::Initialize(&argc, argv);
    // Registered ahead of the entries because benchmarks run in the order of registration by
    // default and the reporter needs these times first.
    for (int arrays = 1; arrays <= 4; ++arrays) {
        auto* b = benchmark::RegisterBenchmark(("Copy" + std::to_string(arrays)).c_str(), RunCopy, arrays);
        for (int n : kSizes)
            b->Arg(n);
        // A longer minimum time than the 0.05 seconds of the entries, because noise in a baseline
        // passes into every ratio computed from it.
        b->ArgName("bars")->Unit(benchmark::kMicrosecond)->MinTime(0.2);
    }
    static const std::vector<Entry> entries = Entries();
    for (const Entry& e : entries) {
        auto* b = benchmark::RegisterBenchmark(e.name, RunEntry, e);
        // The arguments go in as length, then period, the order in which RunEntry reads them.
        for (int n : kSizes) {
            if (e.usesPeriod)
                for (int p : kPeriods)
                    b->Args({n, p});
            else
                b->Arg(n);
        }
        // The number of names has to match the number of arguments registered above.
        if (e.usesPeriod)
            b->ArgNames({"bars", "period"});
        else
            b->ArgName("bars");
        b->Unit(benchmark::kMicrosecond)->MinTime(0.05);
    }
    // Must outlive the run, since it collects the baselines while the benchmarks are executed.
    PerBarReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
