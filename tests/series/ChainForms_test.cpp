// The running averages that wait on the bar before (the Wilder average and
// what is built on it) give the defined floats, bit for bit, in their faster
// forms: the step by a reciprocal where its float is certain, and the vector
// passes around the chains, in every vector form the processor has.

#include "series/Indicators.h"
#include "series/SeriesMath.h"
#include "SeriesTestUtil.h"

#include <bit>
#include <cfloat>
#include <cstring>
#include <limits>

using namespace seriestest;
using pv::series::VectorForm;

namespace {

constexpr int kBars = 6000;
constexpr int kPeriods[] = {1, 2, 3, 14, 21, 50, 200};

// Every vector form; one the processor has not got runs as its widest.
constexpr VectorForm kForms[] = {VectorForm::Sse2, VectorForm::Avx2, VectorForm::Avx512};

const char* FormName(VectorForm form)
{
    return form == VectorForm::Avx512 ? "AVX-512" : form == VectorForm::Avx2 ? "AVX2" : "SSE2";
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The first bar where two series differ (-1 when none).
int FirstMismatch(const Series& a, const Series& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!SameBits(a[i], b[i]))
            return static_cast<int>(i);
    return -1;
}

float In(float v) { return std::isfinite(v) ? v : 0.0f; }
float Out(double v) { return std::fabs(v) <= FLT_MAX ? static_cast<float>(v) : 0.0f; }

// The Wilder average as defined: the mean of the first window, then
// ((p - 1) x previous + value) / p in double, each rounded to float.
Series PlainWilderAverage(const Series& src, int p, int count, int start, float untouched)
{
    Series out(src.size(), untouched);
    if (count - start < p)
        return out;
    double sum = 0;
    for (int k = start; k < start + p; ++k)
        sum += In(src[k]);
    for (int j = start; j < start + p - 1; ++j)
        out[j] = 0.0f;
    float prev = Out(sum / p);
    out[start + p - 1] = prev;
    for (int j = start + p; j < count; ++j) {
        prev = Out((static_cast<double>(p - 1) * prev + In(src[j])) / p);
        out[j] = prev;
    }
    return out;
}

// The moving average as defined: from the first bar at or after `start` whose
// value is not near 0, the float running sum of the last p values (each step
// added in double, rounded to float), divided by p. Runs in place as well.
void PlainMovingAverage(const float* src, float* out, int p, int count, int start)
{
    int f = start;
    while (f < count && std::fabs(static_cast<double>(src[f])) < 0.00001)
        ++f;
    if (f >= count || p > count - f)
        return;
    double window = 0;
    for (int k = f; k < f + p; ++k)
        window += In(src[k]);
    float sum = Out(window);
    const float div = static_cast<float>(p);
    out[f + p - 1] = Out(sum / div);
    for (int j = f + p; j < count; ++j) {
        sum = Out(static_cast<double>(sum) + (static_cast<double>(In(src[j])) - In(src[j - p])));
        out[j] = Out(sum / div);
    }
}

// Series for the chains: generated prices with gaps; whole numbers between
// 2^23 and 2^26 (whose sums halved fall exactly half way between two floats);
// and values that are not finite, huge, tiny and subnormal among prices.
std::vector<std::pair<const char*, Series>> ChainSources()
{
    Series plain = Generated(kBars, 31);
    Series whole(kBars);
    unsigned state = 77;
    for (float& v : whole) {
        state = state * 1664525u + 1013904223u;
        v = static_cast<float>(0x800000u + (state >> 6));
    }
    Series wild = Generated(kBars, 32);
    for (int i = 23; i + 9 < kBars; i += 71) {
        wild[i] = (i % 2) ? std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
        wild[i + 2] = 3e38f;
        wild[i + 4] = -2.5e38f;
        wild[i + 6] = 1e-30f;
        wild[i + 8] = 1e-42f;
    }
    return {{"plain", plain}, {"whole", whole}, {"wild", wild}};
}

} // namespace

TEST(ChainForms, WilderStepEqualsTheDivision)
{
    // Pairs of previous value and new value of many kinds against the quotient
    // rounded to float; some must take the division (values outside the normal
    // float range, and sums whose quotient lies near or at a point where the
    // float rounding changes).
    unsigned state = 3;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    auto value = [&](unsigned kind) {
        const double r = next() / 16777216.0;
        switch (kind % 8) {
        case 0: return static_cast<float>(0x800000u + next() * 4);          // whole, 2^23 .. 2^26
        case 1: return static_cast<float>(r * 100);                        // full precision
        case 2: return static_cast<float>(std::round(r * 10000) / 100);    // cents
        case 3: return static_cast<float>(r * 1e-39);                      // subnormal
        case 4: return static_cast<float>(r * 3e38);                       // near the float range's end
        case 5: return 0.0f;
        case 6: return static_cast<float>(-r * 1e20);
        default: return static_cast<float>(r * 0x1p-120);
        }
    };
    int divided = 0;
    for (int p : {1, 2, 3, 4, 7, 14, 21, 50, 200}) {
        const pv::series::WilderStep step(p);
        for (int n = 0; n < 200000; ++n) {
            const unsigned kinds = next();
            const float previous = value(kinds), v = value(kinds >> 3);
            const double sum = static_cast<double>(p - 1) * previous + v;
            const float want = Out(sum / p);
            const float got = step.Next(previous, v);
            ASSERT_TRUE(SameBits(got, want)) << "p " << p << " previous " << previous << " value " << v
                                             << ": " << got << " instead of " << want;
            float certain;
            divided += !pv::series::CertainFloat(sum * (1.0 / p), certain) && sum != 0;
        }
    }
    EXPECT_GT(divided, 1000);

    // Sums whose quotient lies a fraction of a double step from a point half
    // way between two floats, where a product with the reciprocal can round
    // to the other float: for an even p with odd part o, previous = p x t and
    // (p - 1) x t = M odd with 25 bits (t odd, (p - 1) x t >= 2^24 > o x t),
    // so (p - 1) x previous = p x M, and a tiny value moves the quotient a
    // hair off M.
    int nearHalf = 0;
    for (int p : {14, 50, 200}) {
        const pv::series::WilderStep step(p);
        const unsigned odd = static_cast<unsigned>(p) >> std::countr_zero(static_cast<unsigned>(p));
        const unsigned low = (1u << 24) / (p - 1) + 1, high = (1u << 24) / odd;
        for (int n = 0; n < 20000; ++n) {
            const unsigned t = (low + next() % (high - low)) | 1u;
            const float previous = static_cast<float>(static_cast<double>(p) * t);
            const double m = static_cast<double>(p - 1) * t;
            const float v = static_cast<float>(m * 0x1p-50 * (0.5 + (next() % 1000) / 700.0) * (n % 2 ? 1 : -1));
            const double sum = static_cast<double>(p - 1) * previous + v;
            const float want = Out(sum / p);
            ASSERT_TRUE(SameBits(step.Next(previous, v), want)) << "p " << p << " t " << t << " value " << v;
            nearHalf += static_cast<float>(sum * (1.0 / p)) != want;
        }
    }
    EXPECT_GT(nearHalf, 100);   // cases where the product alone would be wrong
}

TEST(ChainForms, WilderAverageEqualsItsDefinition)
{
    for (const VectorForm form : kForms) {
        const VectorForm before = pv::series::UseVectorForm(form);
        for (const auto& [what, src] : ChainSources()) {
            for (int p : kPeriods) {
                for (int start : {0, 7}) {
                    for (int count : {kBars, kBars - 3}) {
                        const Series want = PlainWilderAverage(src, p, count, start, kUntouched);
                        Series got(kBars, kUntouched);
                        CalcWilderAverage(src.data(), got.data(), p, count, start);
                        EXPECT_EQ(FirstMismatch(got, want), -1) << FormName(form) << " " << what << " period " << p
                                                                << " start " << start << " count " << count;
                    }
                }
            }
        }
        pv::series::UseVectorForm(before);
    }
}

TEST(ChainForms, MovingAverageEqualsItsDefinition)
{
    // Besides the chains' series: arbitrary significands over several binades
    // (changes that are not floats); values about 2^100 (sums on both sides of
    // where the float additions stop); after windows of zeros, the largest
    // float followed by values far below it (the sum stays the largest float
    // in float, but leaves the float range in double); and after windows of
    // zeros, runs of values whose sum leaves the float range.
    auto sources = ChainSources();
    Series binades(kBars), huge(kBars), largest(kBars), runs(kBars);
    for (int i = 0; i < kBars; ++i) {
        const int k = i % 400;
        largest[i] = i == 0 ? 1.0f : k < 200 ? 0.0f : k == 200 ? FLT_MAX : k % 2 ? 0x1p99f : 0x1p100f;
        runs[i] = i == 0 ? 1.0f : k < 300 ? 0.0f : 3e38f;
    }
    sources.emplace_back("the largest float", largest);
    sources.emplace_back("runs beyond the float range", runs);
    unsigned state = 5;
    for (int i = 0; i < kBars; ++i) {
        state = state * 1664525u + 1013904223u;
        binades[i] = std::bit_cast<float>((state & 0x807fffffu) | (124u + (state >> 29)) << 23);
        huge[i] = std::ldexp(1.0f + (state >> 9) * 0x1p-23f, 98 + static_cast<int>(state % 5)) * (i % 7 ? 1 : -1);
    }
    sources.emplace_back("binades", binades);
    sources.emplace_back("about 2^100", huge);
    for (const auto& [what, src] : sources) {
        for (int p : kPeriods) {
            for (int start : {0, 7}) {
                for (int count : {kBars, kBars - 3}) {
                    Series want(kBars, kUntouched), got(kBars, kUntouched);
                    PlainMovingAverage(src.data(), want.data(), p, count, start);
                    CalcMovingAverage(src.data(), got.data(), p, count, start);
                    EXPECT_EQ(FirstMismatch(got, want), -1) << what << " period " << p << " start " << start
                                                            << " count " << count;
                }
            }
            // In place: each bar's window read as the plain loop leaves it.
            Series want = src, got = src;
            PlainMovingAverage(want.data(), want.data(), p, kBars, 0);
            CalcMovingAverage(got.data(), got.data(), p, kBars, 0);
            EXPECT_EQ(FirstMismatch(got, want), -1) << what << " period " << p << " in place";
        }
    }
}
