// The moving standard deviation and Bollinger bands give the plain floats in
// every vector form over series made to reach each branch of the faster forms:
// windows whose deviation is exactly half way between two floats, values that
// are not finite, runs of equal values, subnormals, arbitrary bit patterns,
// means far finer than the values, values far beyond any price, and zeros
// before the first bar.

#include "series/Indicators.h"
#include "series/SeriesMath.h"
#include "SeriesTestUtil.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

using namespace seriestest;
using pv::series::VectorForm;

namespace {

constexpr int kLength = 5000;
constexpr int kWindows[] = {1, 2, 3, 14, 21, 50, 200};

std::vector<std::pair<std::string, Series>> Sources()
{
    std::vector<std::pair<std::string, Series>> sources;
    // Pairs 1, -(1 + 2^-23) (scaled by powers of two): the deviation of two
    // such bars is 1 + 2^-24 exactly, half way between two floats.
    Series ties(kLength);
    for (int i = 0; i < kLength; ++i)
        ties[i] = std::ldexp(i % 2 ? 1.0f : -(1.0f + 0x1p-23f), (i / 700) % 9 - 4);
    sources.emplace_back("ties", ties);

    Series notFinite = Generated(kLength, 31);
    for (int i = 0; i < kLength; i += 113)
        notFinite[i] = std::numeric_limits<float>::quiet_NaN();
    for (int i = 50; i < kLength; i += 251)
        notFinite[i] = std::numeric_limits<float>::infinity();
    for (int i = 70; i < kLength; i += 379)
        notFinite[i] = -std::numeric_limits<float>::infinity();
    sources.emplace_back("not finite", notFinite);

    Series flat = Generated(kLength, 32);
    for (int i = 1000; i < 1600; ++i)
        flat[i] = 42.5f;
    for (int i = 3000; i < 3400; ++i)
        flat[i] = 0.0f;
    for (int i = 4000; i < 4003; ++i)
        flat[i] = 7.0f;
    sources.emplace_back("runs of equal values", flat);

    Series subnormal = Generated(kLength, 33);
    for (int i = 0; i < kLength; ++i)
        if (i < 2000 || i > 2600)
            subnormal[i] *= 1e-40f;
    sources.emplace_back("subnormal", subnormal);

    // Arbitrary significands and signs over a few binades.
    Series bits(kLength);
    std::uint32_t state = 77;
    for (int i = 0; i < kLength; ++i) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t exponent = 124u + (state >> 29);
        bits[i] = std::bit_cast<float>((state & 0x807fffffu) | exponent << 23);
    }
    sources.emplace_back("bit patterns", bits);

    // Around zero: means far finer than the values.
    Series zero(kLength);
    for (int i = 0; i < kLength; ++i)
        zero[i] = (i % 2 ? 1.0f : -1.0f) * (1.0f + 0x1p-20f * static_cast<float>(i % 17));
    sources.emplace_back("around zero", zero);

    // Zeros before the first bar: the middle band starts at bar 44 + p (in a
    // group of eight, not at its first lane), or only a few bars before the
    // end.
    Series leading = Generated(kLength, 36);
    std::fill(leading.begin(), leading.begin() + 45, 0.0f);
    sources.emplace_back("leading zeros", leading);
    Series late = Generated(kLength, 37);
    std::fill(late.begin(), late.end() - 12, 0.0f);
    sources.emplace_back("late start", late);

    Series large = Generated(kLength, 34);
    for (float& v : large)
        v *= 1e30f;
    sources.emplace_back("large", large);

    // Runs at the float range's end: the typical price of FLT_MAX alone is
    // FLT_MAX x 1.00000003 in double, which rounds to FLT_MAX as a float but
    // is beyond it (so 0).
    Series huge = Generated(kLength, 38);
    for (int i = 0; i < kLength; ++i)
        if (i % 1000 >= 600 && i % 1000 < 700) huge[i] = FLT_MAX;
    sources.emplace_back("FLT_MAX", huge);
    return sources;
}

// Runs `body` in each vector form this processor has.
template <class Body>
void InEveryForm(Body body)
{
    for (const VectorForm form : {VectorForm::Sse2, VectorForm::Avx2, VectorForm::Avx512}) {
        if (form > pv::series::WidestVectorForm())
            continue;
        const VectorForm before = pv::series::UseVectorForm(form);
        SCOPED_TRACE("vector form " + std::to_string(static_cast<int>(form)));
        body();
        pv::series::UseVectorForm(before);
    }
}

// Bars whose floats differ in their bits, with the first of them.
std::string Differences(const Series& actual, const Series& expected)
{
    int n = 0, first = -1;
    for (std::size_t i = 0; i < actual.size(); ++i)
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0 && n++ == 0)
            first = static_cast<int>(i);
    if (n == 0)
        return "";
    return std::to_string(n) + " bars differ, first bar " + std::to_string(first) + ": " +
           std::to_string(actual[first]) + " instead of " + std::to_string(expected[first]);
}

} // namespace

TEST(DeviationForms, MovingStdDevEqualsStdDevOfEachWindow)
{
    const auto sources = Sources();
    InEveryForm([&] {
        for (const auto& [what, src] : sources) {
            for (int p : kWindows) {
                Series expected(kLength, 0.0f);
                for (int i = p - 1; i < kLength; ++i)
                    expected[i] = CalcStdDev(src.data(), i - p + 1, i);
                Series out(kLength, kUntouched);
                CalcMovingStdDev(src.data(), out.data(), p, kLength);
                EXPECT_EQ(Differences(out, expected), "") << what << ", period " << p;
                // Three bars shorter: the same bars, the last three untouched.
                Series shorter(kLength, kUntouched);
                CalcMovingStdDev(src.data(), shorter.data(), p, kLength - 3);
                std::fill(expected.end() - 3, expected.end(), kUntouched);
                EXPECT_EQ(Differences(shorter, expected), "") << what << ", period " << p << ", shorter";
            }
        }
    });
}

TEST(DeviationForms, BollingerBandsEqualTheirDefinition)
{
    const auto sources = Sources();
    const Series other = Generated(kLength, 35);
    InEveryForm([&] {
        for (const auto& [what, src] : sources) {
            for (int p : kWindows) {
                // The typical price of the source with two ordinary series, and
                // of the source alone three times; the bands 2 or 3 deviations
                // out.
                const int width = p % 2 == 0 ? 2 : 3;
                for (const bool alone : {false, true}) {
                    const float* a = alone ? src.data() : other.data();
                    Series typical(kLength);
                    for (int i = 0; i < kLength; ++i) {
                        const double sum = static_cast<double>(pv::series::In(a[i])) + pv::series::In(src[i]) + pv::series::In(alone ? src[i] : 0.5f * other[i]);
                        typical[i] = pv::series::Out(sum * 0.33333334f);
                    }
                    Series middle(kLength, kUntouched);
                    CalcMovingAverage(typical.data(), middle.data(), p, kLength, 0);
                    Series up(kLength, kUntouched), down(kLength, kUntouched);
                    for (int i = p - 1; i < kLength; ++i) {
                        const double band =
                            width * static_cast<double>(CalcStdDev(typical.data(), i - p + 1, i));
                        up[i] = pv::series::Out(middle[i] + band);
                        down[i] = pv::series::Out(middle[i] - band);
                    }
                    Series third(kLength);
                    for (int i = 0; i < kLength; ++i)
                        third[i] = alone ? src[i] : 0.5f * other[i];
                    Series outUp(kLength, kUntouched), outMiddle(kLength, kUntouched), outDown(kLength, kUntouched);
                    ASSERT_TRUE(CalcBollingerBands(a, src.data(), third.data(), outUp.data(),
                                                   outMiddle.data(), outDown.data(), p, width, kLength));
                    const std::string where = what + (alone ? " alone" : "") + ", period " +
                                              std::to_string(p) + ", width " + std::to_string(width);
                    EXPECT_EQ(Differences(outMiddle, middle), "") << where;
                    EXPECT_EQ(Differences(outUp, up), "") << where;
                    EXPECT_EQ(Differences(outDown, down), "") << where;
                    // Three bars shorter: the same bars, the last three untouched.
                    Series shortUp(kLength, kUntouched), shortMiddle(kLength, kUntouched), shortDown(kLength, kUntouched);
                    ASSERT_TRUE(CalcBollingerBands(a, src.data(), third.data(), shortUp.data(),
                                                   shortMiddle.data(), shortDown.data(), p, width,
                                                   kLength - 3));
                    for (Series* s : {&middle, &up, &down})
                        std::fill(s->end() - 3, s->end(), kUntouched);
                    EXPECT_EQ(Differences(shortMiddle, middle), "") << where << ", shorter";
                    EXPECT_EQ(Differences(shortUp, up), "") << where << ", shorter";
                    EXPECT_EQ(Differences(shortDown, down), "") << where << ", shorter";
                }
            }
        }
    });
}
