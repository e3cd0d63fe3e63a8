// The indicator library beside two reference C libraries, TA-Lib and Tulip
// Indicators, in one program and one run, on the same generated security
// (floats for the library, the same values as doubles for the references).
//
// Where the library's definition makes each bar wait on the previous bar's
// value (the moving average's float running sum, the exponential and Wilder
// averages, RSI's averages, on-balance volume), the bare loop of that chain is
// timed too: the floor the chain alone sets.
//
// Each figure is the best of several timed rounds of the thread's own processor
// time (the machine is shared: time spent waiting for a processor is left
// out), in nanoseconds per bar; the calls of one row take turns round by
// round. Output is a Markdown table.
//
// The library's faster loops come in vector forms (SSE2, AVX2, AVX-512), the
// widest the processor has taken by default; --forms times each form named
// that the processor runs, in turns with the references, one line each.
//   series_compare [--bars N[,N...]] [--rounds R] [--only TEXT] [--forms sse2,avx2,avx512]

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include "Prices.h"

extern "C" {
#include "ta_libc.h"
#include "indicators.h"
}

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kPeriod = 14;

// The inputs of one size, as floats and as doubles.
struct Inputs {
    int n;
    benchseries::Prices f;
    std::vector<double> high, low, close, volume;
    explicit Inputs(int bars) : n(bars), f(static_cast<std::size_t>(bars))
    {
        auto widen = [](const std::vector<float>& v) { return std::vector<double>(v.begin(), v.end()); };
        high = widen(f.high), low = widen(f.low), close = widen(f.close), volume = widen(f.volume);
    }
};

// Output and temporary buffers, allocated once and reused.
struct Outputs {
    std::vector<float> a, b, c, t;
    std::vector<double> x, y, z;
    explicit Outputs(int n) : a(n), b(n), c(n), t(n), x(n), y(n), z(n) {}
};

using Call = std::function<void(const Inputs&, Outputs&)>;

volatile float g_sink;

// The calling thread's processor time in nanoseconds.
double ThreadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// The number of calls that take long enough to time (after one call that warms
// the caches and the scratch areas).
int Repeats(const Call& call, const Inputs& in, Outputs& out)
{
    call(in, out);
    int reps = 1;
    for (;;) {
        const double t0 = ThreadNs();
        for (int r = 0; r < reps; ++r)
            call(in, out);
        if (ThreadNs() - t0 > 2e7 || reps > (1 << 20))
            return reps;
        reps *= 2;
    }
}

// Best time per bar of each call over `rounds` rounds. The calls take turns
// within each round, so that a passing disturbance of the processor (another
// program, or another machine on the same host) falls on all of them alike
// rather than on one call's every round.
std::vector<double> BestNsPerBar(const std::vector<const Call*>& calls, const Inputs& in, Outputs& out, int rounds)
{
    std::vector<int> reps;
    for (const Call* call : calls)
        reps.push_back(Repeats(*call, in, out));
    std::vector<double> best(calls.size(), 1e300);
    for (int round = 0; round < rounds; ++round) {
        for (std::size_t c = 0; c < calls.size(); ++c) {
            const double t0 = ThreadNs();
            for (int r = 0; r < reps[c]; ++r)
                (*calls[c])(in, out);
            best[c] = std::min(best[c], (ThreadNs() - t0) / reps[c]);
        }
    }
    g_sink = out.a[in.n / 2] + static_cast<float>(out.x[in.n / 2]);
    for (double& b : best)
        b /= in.n;
    return best;
}

// ---- floors: the bare dependency chains, with the library's arithmetic --------

// The moving average's running sum, rounded to float at every bar.
void SmaChain(const float* x, float* out, int p, int n)
{
    float sum = 0.0f;
    for (int j = p; j < n; ++j) {
        sum = static_cast<float>(static_cast<double>(sum) +
                                 (static_cast<double>(x[j]) - static_cast<double>(x[j - p])));
        out[j] = sum;
    }
}

// The exponential average: alpha x value + (1 - alpha) x previous, in double,
// rounded to float.
void EmaChain(const float* x, float* out, int p, int n)
{
    const float alpha = static_cast<float>(2.0 / (p + 1)), rest = static_cast<float>(1.0 - alpha);
    float prev = x[0];
    for (int i = 1; i < n; ++i) {
        prev = static_cast<float>(static_cast<double>(alpha) * x[i] + static_cast<double>(rest) * prev);
        out[i] = prev;
    }
}

// Two exponential averages side by side (MACD).
void TwoEmaChains(const float* x, float* out, int fast, int slow, int n)
{
    const float a1 = static_cast<float>(2.0 / (fast + 1)), r1 = static_cast<float>(1.0 - a1);
    const float a2 = static_cast<float>(2.0 / (slow + 1)), r2 = static_cast<float>(1.0 - a2);
    float e1 = x[0], e2 = x[0];
    for (int i = 1; i < n; ++i) {
        e1 = static_cast<float>(static_cast<double>(a1) * x[i] + static_cast<double>(r1) * e1);
        e2 = static_cast<float>(static_cast<double>(a2) * x[i] + static_cast<double>(r2) * e2);
        out[i] = e1 - e2;
    }
}

// The Wilder average: ((p - 1) x previous + value) / p in double, rounded to
// float.
void WilderChain(const float* x, float* out, int p, int n)
{
    float prev = 0.0f;
    for (int j = p; j < n; ++j) {
        prev = static_cast<float>((static_cast<double>(p - 1) * prev + x[j]) / p);
        out[j] = prev;
    }
}

// ADX's chains side by side: three Wilder sums (S - S / p + value, in double)
// and the Wilder average.
void AdxChains(const float* h, const float* l, const float* c, float* out, int p, int n)
{
    double s1 = 0, s2 = 0, s3 = 0;
    float prev = 0.0f;
    for (int j = 1; j < n; ++j) {
        s1 = s1 - s1 / p + h[j];
        s2 = s2 - s2 / p + l[j];
        s3 = s3 - s3 / p + c[j];
        prev = static_cast<float>((static_cast<double>(p - 1) * prev + static_cast<float>(s1 + s2 - s3)) / p);
        out[j] = prev;
    }
}

// v when `pick` holds, else 0, by a mask on the bits.
inline float Pick(bool pick, float v)
{
    return std::bit_cast<float>(std::bit_cast<std::uint32_t>(v) & (0u - static_cast<std::uint32_t>(pick)));
}

// RSI's two exponential averages of gains and losses, in double. Gains and
// losses are picked by arithmetic, not branches: the chain is what is timed,
// not mispredicted jumps (a branch predictor learns a short series by heart
// over the repeated rounds).
void RsiChain(const float* x, float* out, int p, int n)
{
    const double alpha = static_cast<float>(2.0 / (p + 1)), rest = 1 - alpha;
    double g = 0, l = 0;
    for (int i = 1; i < n; ++i) {
        const float d = x[i] - x[i - 1];
        g = rest * g + alpha * Pick(d >= 0.0001f, d);
        l = rest * l + alpha * Pick(d <= 0.0001f, d);
        out[i] = static_cast<float>(g - l);
    }
}

// On-balance volume: the float running total of signed volumes (the sign by
// arithmetic, as above).
void ObvChain(const float* c, const float* v, float* out, int n)
{
    float prev = 0.0f;
    for (int i = 1; i < n; ++i) {
        prev += Pick(c[i] > c[i - 1], v[i]) - Pick(c[i] < c[i - 1], v[i]);
        out[i] = prev;
    }
}

struct Row {
    const char* name;
    const char* note;
    Call ours, talib, tulip, floor;
};

std::vector<Row> Rows()
{
    using I = const Inputs&;
    using O = Outputs&;
    const int p = kPeriod;
    int b = 0, e = 0;
    auto cl = [](I in) { return in.f.close.data(); };
    return {
        {"SMA", "", [=](I in, O o) { CalcMovingAverage(cl(in), o.a.data(), p, in.n, 0); },
         [=](I in, O o) mutable { TA_SMA(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_sma(in.n, i, opt, r); },
         [=](I in, O o) { SmaChain(cl(in), o.a.data(), p, in.n); }},
        {"EMA", "", [=](I in, O o) { CalcExponentialAverage(cl(in), o.a.data(), p, in.n, 0); },
         [=](I in, O o) mutable { TA_EMA(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_ema(in.n, i, opt, r); },
         [=](I in, O o) { EmaChain(cl(in), o.a.data(), p, in.n); }},
        {"Weighted average (volume)", "TA-Lib: WMA (linear weights)",
         [=](I in, O o) { CalcWeightedAverage(cl(in), in.f.volume.data(), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_WMA(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data(), in.volume.data()}; double* r[] = {o.x.data()}; ti_vwma(in.n, i, opt, r); },
         nullptr},
        {"Least squares", "TSF",
         [=](I in, O o) { CalcLeastSquaresAverage(cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_TSF(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_tsf(in.n, i, opt, r); },
         nullptr},
        {"RSI", "", [=](I in, O o) { CalcRsi(cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_RSI(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_rsi(in.n, i, opt, r); },
         [=](I in, O o) { RsiChain(cl(in), o.a.data(), p, in.n); }},
        {"MACD", "12, 26 (references: signal 9 as well)",
         [=](I in, O o) { CalcMacd(cl(in), o.a.data(), 12, 26, in.n); },
         [=](I in, O o) mutable { TA_MACD(0, in.n - 1, in.close.data(), 12, 26, 9, &b, &e, o.x.data(), o.y.data(), o.z.data()); },
         [=](I in, O o) { const double opt[] = {12, 26, 9}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data(), o.y.data(), o.z.data()}; ti_macd(in.n, i, opt, r); },
         [=](I in, O o) { TwoEmaChains(cl(in), o.a.data(), 12, 26, in.n); }},
        {"Bollinger", "20, 2 (ours: of the typical price)",
         [=](I in, O o) { CalcBollingerBands(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), o.b.data(), o.c.data(), 20, 2, in.n); },
         [=](I in, O o) mutable { TA_BBANDS(0, in.n - 1, in.close.data(), 20, 2.0, 2.0, TA_MAType_SMA, &b, &e, o.x.data(), o.y.data(), o.z.data()); },
         [=](I in, O o) { const double opt[] = {20, 2}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data(), o.y.data(), o.z.data()}; ti_bbands(in.n, i, opt, r); },
         [=](I in, O o) { SmaChain(cl(in), o.a.data(), 20, in.n); }},
        {"Standard deviation", "",
         [=](I in, O o) { CalcMovingStdDev(cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_STDDEV(0, in.n - 1, in.close.data(), p, 1.0, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_stddev(in.n, i, opt, r); },
         nullptr},
        {"Stochastic %K", "references: fast %K, %D of 1",
         [=](I in, O o) { CalcStochasticK(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), p, in.n, 0); },
         [=](I in, O o) mutable { TA_STOCHF(0, in.n - 1, in.high.data(), in.low.data(), in.close.data(), p, 1, TA_MAType_SMA, &b, &e, o.x.data(), o.y.data()); },
         [=](I in, O o) { const double opt[] = {double(p), 1, 1}; const double* i[] = {in.high.data(), in.low.data(), in.close.data()}; double* r[] = {o.x.data(), o.y.data()}; ti_stoch(in.n, i, opt, r); },
         nullptr},
        {"Williams %R", "",
         [=](I in, O o) { CalcWilliamsR(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), p, 0, in.n); },
         [=](I in, O o) mutable { TA_WILLR(0, in.n - 1, in.high.data(), in.low.data(), in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.high.data(), in.low.data(), in.close.data()}; double* r[] = {o.x.data()}; ti_willr(in.n, i, opt, r); },
         nullptr},
        {"CCI", "floor: two moving-average chains",
         [=](I in, O o) { CalcCci(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_CCI(0, in.n - 1, in.high.data(), in.low.data(), in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.high.data(), in.low.data(), in.close.data()}; double* r[] = {o.x.data()}; ti_cci(in.n, i, opt, r); },
         [=](I in, O o) { SmaChain(cl(in), o.a.data(), p, in.n); SmaChain(in.f.high.data(), o.b.data(), p, in.n); }},
        {"ATR", "ours: true range, then the Wilder average",
         [=](I in, O o) { CalcTrueRange(in.f.high.data(), in.f.low.data(), cl(in), o.t.data(), in.n); CalcWilderAverage(o.t.data(), o.a.data(), p, in.n, 0); },
         [=](I in, O o) mutable { TA_ATR(0, in.n - 1, in.high.data(), in.low.data(), in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.high.data(), in.low.data(), in.close.data()}; double* r[] = {o.x.data()}; ti_atr(in.n, i, opt, r); },
         [=](I in, O o) { WilderChain(in.f.high.data(), o.a.data(), p, in.n); }},
        {"ADX", "floor: three Wilder sums and the Wilder average",
         [=](I in, O o) { CalcAdx(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_ADX(0, in.n - 1, in.high.data(), in.low.data(), in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.high.data(), in.low.data(), in.close.data()}; double* r[] = {o.x.data()}; ti_adx(in.n, i, opt, r); },
         [=](I in, O o) { AdxChains(in.f.high.data(), in.f.low.data(), cl(in), o.a.data(), p, in.n); }},
        {"OBV", "",
         [=](I in, O o) { CalcOnBalanceVolume(cl(in), in.f.volume.data(), o.a.data(), in.n); },
         [=](I in, O o) mutable { TA_OBV(0, in.n - 1, in.close.data(), in.volume.data(), &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {0}; const double* i[] = {in.close.data(), in.volume.data()}; double* r[] = {o.x.data()}; ti_obv(in.n, i, opt, r); },
         [=](I in, O o) { ObvChain(cl(in), in.f.volume.data(), o.a.data(), in.n); }},
        {"ROC", "ours: CalcPercentDiff of the close and the close 14 bars before (Tulip: a fraction)",
         [=](I in, O o) { CalcPercentDiff(cl(in) + p, cl(in), o.a.data() + p, in.n - p); },
         [=](I in, O o) mutable { TA_ROC(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_roc(in.n, i, opt, r); },
         nullptr},
        {"Momentum", "",
         [=](I in, O o) { CalcMomentum(cl(in), o.a.data(), p, in.n); },
         [=](I in, O o) mutable { TA_MOM(0, in.n - 1, in.close.data(), p, &b, &e, o.x.data()); },
         [=](I in, O o) { const double opt[] = {double(p)}; const double* i[] = {in.close.data()}; double* r[] = {o.x.data()}; ti_mom(in.n, i, opt, r); },
         nullptr},
    };
}

using pv::series::VectorForm;

const char* FormName(VectorForm form) {
    return form == VectorForm::Avx512 ? "AVX-512" : form == VectorForm::Avx2 ? "AVX2" : "SSE2";
}

// The forms named in a list such as "sse2,avx2" that this processor runs; an
// unknown name or one the processor lacks is reported and left out.
std::vector<VectorForm> ParseForms(const std::string& list) {
    std::vector<VectorForm> forms;
    std::size_t at = 0;
    while (at <= list.size()) {
        const std::size_t comma = std::min(list.find(',', at), list.size());
        const std::string name = list.substr(at, comma - at);
        at = comma + 1;
        VectorForm form;
        if (name == "sse2")
            form = VectorForm::Sse2;
        else if (name == "avx2")
            form = VectorForm::Avx2;
        else if (name == "avx512")
            form = VectorForm::Avx512;
        else {
            std::fprintf(stderr, "series_compare: unknown form '%s' (sse2, avx2, avx512)\n", name.c_str());
            continue;
        }
        if (form > pv::series::WidestVectorForm())
            std::fprintf(stderr, "series_compare: this processor does not run the %s form\n", FormName(form));
        else
            forms.push_back(form);
    }
    return forms;
}

std::string Fmt(double v, const char* format = "%.2f")
{
    char text[32];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes = {5000, 1000000};
    int rounds = 7;
    std::string only;
    std::vector<VectorForm> forms = {pv::series::CurrentVectorForm()};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--bars") == 0) {
            sizes.clear();
            for (char* s = argv[i + 1]; *s;) {
                sizes.push_back(static_cast<int>(std::strtol(s, &s, 10)));
                if (*s == ',')
                    ++s;
            }
        } else if (std::strcmp(argv[i], "--only") == 0) {
            only = argv[i + 1];
        } else if (std::strcmp(argv[i], "--rounds") == 0) {
            rounds = std::max(1, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--forms") == 0) {
            forms = ParseForms(argv[i + 1]);
            if (forms.empty()) return 2;
        }
    }
    TA_Initialize();
    const std::vector<Row> rows = Rows();
    std::printf("Period 14 unless noted; ns/bar of processor time, best of %d rounds.\n\n", rounds);
    std::printf("| function | bars | form | ours | TA-Lib | Tulip | floor | ours / faster reference | ours / "
                "floor | note |\n");
    std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
    for (const int n : sizes) {
        const Inputs in(n);
        Outputs out(n);
        for (const Row& row : rows) {
            if (!only.empty() && std::string(row.name).find(only) == std::string::npos)
                continue;
            // Ours once per form, each call choosing its form first.
            std::vector<Call> ours;
            for (const VectorForm form : forms)
                ours.push_back([&row, form](const Inputs& i, Outputs& o) {
                    pv::series::UseVectorForm(form);
                    row.ours(i, o);
                });
            std::vector<const Call*> calls = {&row.talib, &row.tulip};
            if (row.floor)
                calls.push_back(&row.floor);
            const std::size_t first = calls.size();
            for (const Call& call : ours)
                calls.push_back(&call);
            const std::vector<double> best = BestNsPerBar(calls, in, out, rounds);
            const double talib = best[0], tulip = best[1];
            const double floor = row.floor ? best[2] : 0.0;
            for (std::size_t f = 0; f < forms.size(); ++f) {
                const double mine = best[first + f];
                std::printf("| %s | %d | %s | %s | %s | %s | %s | %s | %s | %s |\n", row.name, n,
                            FormName(forms[f]), Fmt(mine).c_str(), Fmt(talib).c_str(), Fmt(tulip).c_str(),
                            row.floor ? Fmt(floor).c_str() : "", Fmt(mine / std::min(talib, tulip)).c_str(),
                            row.floor ? Fmt(mine / floor).c_str() : "", row.note);
            }
            std::fflush(stdout);
        }
    }
    TA_Shutdown();
    return 0;
}
