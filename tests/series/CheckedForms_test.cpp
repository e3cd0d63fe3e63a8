// The helpers that let the faster forms of the indicator library keep the
// defined floats: the exactness scan of running sums and the test that a
// rounding to float is certain.

#include "series/SeriesMath.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace pv::series;

namespace {

// CertainFloats4 of four values (for processors with AVX2).
[[gnu::target("avx2")]] int CertainFloats4Of(const double* x) { return CertainFloats4(_mm256_loadu_pd(x)); }

} // namespace

TEST(CheckedForms, ScanSumsAgreesWithTheSmallestValueStep)
{
    // Short and long series (so that every tail length after groups of four
    // occurs) of whole numbers, cents, full-precision values, subnormals,
    // zeros, values that are not finite and huge values, against the step
    // found value by value.
    unsigned state = 5;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(), 1e-40f, 3e38f, 1e-30f};
    int exact = 0, inexact = 0;
    for (int round = 0; round < 400; ++round) {
        const int n = 1 + round % 23 + (round % 5 == 0 ? 200 : 0);
        const int kind = round % 4;
        std::vector<float> x(static_cast<std::size_t>(n));
        for (float& v : x) {
            const double r = next() * 1000 - 300;
            v = kind == 0   ? static_cast<float>(std::floor(r))
                : kind == 1 ? std::round(static_cast<float>(r) * 100.0f) / 100.0f
                : kind == 2 ? static_cast<float>(r)
                            : static_cast<float>(std::floor(r)) * 0x1p-130f;
        }
        if (round % 3 == 0)
            x[static_cast<std::size_t>(round / 3) % x.size()] = specials[round % 7];
        for (double weights : {1.0, 15.0, 134.0, 1e6, 1e12}) {
            const ValueScale scale(x.data(), n);
            const SumScan scan = ScanSums(x.data(), n, weights);
            EXPECT_EQ(scan.exact, scale.SumsExact(weights)) << "round " << round << " weights " << weights;
            bool finite = true;
            for (float v : x)
                finite = finite && std::isfinite(v);
            EXPECT_EQ(scan.finite, finite) << "round " << round;
            (scan.exact ? exact : inexact) += 1;
        }
    }
    EXPECT_GT(exact, 100);
    EXPECT_GT(inexact, 100);
}

TEST(CheckedForms, CertainFloatsOnlyWhereEveryNearbyValueRoundsAlike)
{
    // Values at and around the points where the float rounding changes (half
    // way between two floats, in several binades and at both ends of the
    // float range), and values far from them; each checked against the
    // values 2^-41 of itself away on either side.
    std::vector<double> xs;
    for (float f : {1.0f, 1.5f, 3.1415927f, 100.37f, 1e-30f, 1.1754944e-38f, 6e29f, 1e38f, -42.25f}) {
        const double half = (static_cast<double>(f) + std::nextafter(f, 2 * f)) / 2;
        for (std::int64_t k : {-70000LL, -4097LL, -4096LL, -100LL, -1LL, 0LL, 1LL, 4096LL, 4097LL, 70000LL})
            xs.push_back(std::bit_cast<double>(std::bit_cast<std::int64_t>(half) + k));
        xs.push_back(f);
    }
    xs.push_back(0.0);
    xs.push_back(0x1p100);
    xs.push_back(std::numeric_limits<double>::infinity());
    int certain = 0;
    for (std::size_t i = 0; i + 2 <= xs.size(); i += 2) {
        const int lanes = CertainFloats(_mm_setr_pd(xs[i], xs[i + 1]));
        for (int l = 0; l < 2; ++l) {
            const double x = xs[i + static_cast<std::size_t>(l)];
            if (!(lanes >> l & 1))
                continue;
            ++certain;
            const double reach = std::fabs(x) * 0x1p-41;
            EXPECT_EQ(static_cast<float>(x - reach), static_cast<float>(x)) << x;
            EXPECT_EQ(static_cast<float>(x + reach), static_cast<float>(x)) << x;
            EXPECT_LT(std::fabs(x), 0x1p100);
            EXPECT_GE(std::fabs(x), 0x1p-126);
        }
        float value = 0;
        EXPECT_EQ(CertainFloat(xs[i], value), (lanes & 1) != 0) << xs[i];
    }
    EXPECT_GT(certain, 20);
    // The four-lane form gives the same lanes.
    if (WidestVectorForm() >= VectorForm::Avx2)
        for (std::size_t i = 0; i + 4 <= xs.size(); ++i) {
            const int pairs = CertainFloats(_mm_loadu_pd(&xs[i]), _mm_loadu_pd(&xs[i + 2]));
            EXPECT_EQ(CertainFloats4Of(&xs[i]), pairs) << xs[i];
        }
}

namespace {
[[gnu::target(PV_AVX512)]] void Prefix8Of(const double* d, double* prefix, double* last)
{
    const __m512d v = _mm512_loadu_pd(d);
    _mm512_storeu_pd(prefix, Prefix8(v));
    _mm512_storeu_pd(last, Last8(v));
}
} // namespace

TEST(CheckedForms, EightLanePrefixSumsAndTopLane)
{
    if (WidestVectorForm() < VectorForm::Avx512)
        GTEST_SKIP() << "no AVX-512 on this processor";
    const double d[8] = {1, -2, 4, 8, 16, -32, 64, 128};
    double prefix[8], last[8], sum = 0;
    Prefix8Of(d, prefix, last);
    for (int k = 0; k < 8; ++k) {
        sum += d[k];
        EXPECT_EQ(prefix[k], sum) << k;
        EXPECT_EQ(last[k], 128.0) << k;
    }
}
