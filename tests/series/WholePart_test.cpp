// The whole-part helper of the library equals std::trunc.

#include "series/SeriesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

TEST(WholePart, EqualsTrunc)
{
    // Halves and negative values tell truncation from rounding and from floor: -1.5 must give -1,
    // not -2. The values of 1e30 in size lie beyond any 64-bit integer, so a bare integer cast
    // would not do.
    const double cases[] = {0.0, 0.4, 0.5, 0.9999999, 1.0, 1.5, 2.5, 66.666, 99.99999,
                            100.0, 100.5, -0.5, -1.0, -1.5, -2.5, -66.6, 4.5e15,
                            0x1p62 - 0.5, 0x1p62, 1e30, -1e30, 12345.999999999};
    for (double v : cases)
        EXPECT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    unsigned state = 9;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        // Centring the 32-bit state on 0 and dividing by 997 gives fractions of both signs up to
        // about 2.15 million in size.
        const double v = (static_cast<double>(state) - 2147483648.0) / 997.0;
        ASSERT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    }
    // NaN has no whole part and must come out as 0.
    EXPECT_EQ(pv::series::WholePart(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}

TEST(ValueScale, FindsTheSmallestStepAndTheLargestMagnitude)
{
    using pv::series::ValueScale;
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        std::vector<float> values;
        int step;
        float largest;
    };
    // The step is the exponent of the lowest set bit over the finite nonzero values: 8 is 2^3 and
    // 24 is 3 * 2^3, giving 3, while 0.75 is 3 * 2^-2, giving -2. With no such value it stays
    // 1000.
    const Case cases[] = {
        {{}, 1000, 0.0f},
        {{0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::quiet_NaN()}, 1000, 0.0f},
        {{1000.0f, 51000.0f, 0.0f, 3.0f, 2.0f}, 0, 51000.0f},            // whole numbers
        {{8.0f, 16.0f, -24.0f, 64.0f, 0.0f, 32.0f}, 3, 64.0f},
        {{0.25f, 1.0f, -3.5f, 2.0f, 1e-45f, 7.0f, 9.0f}, -149, 9.0f},    // a subnormal
        {{1.5f, -2.0f, 3e38f, 4.0f, 0.75f, 2.5f, 1.25f, 0.5f, 6.0f}, -2, 3e38f},
    };
    for (const Case& c : cases) {
        // Every start offset, so each value passes through every lane and the tail.
        for (std::size_t shift = 0; shift < 4; ++shift) {
            // The zeros put in front affect neither step nor largest, so the expected results hold
            // for every shift.
            std::vector<float> v(shift, 0.0f);
            v.insert(v.end(), c.values.begin(), c.values.end());
            const ValueScale scale(v.data(), static_cast<int>(v.size()));
            EXPECT_EQ(scale.step, c.step) << c.values.size() << " values, shift " << shift;
            EXPECT_EQ(scale.largest, static_cast<double>(c.largest)) << c.values.size() << " values, shift " << shift;
        }
    }
}
