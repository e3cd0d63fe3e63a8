// The whole-part helper of the library equals std::trunc.

#include "series/SeriesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(WholePart, EqualsTrunc)
{
    const long double cases[] = {0.0L, 0.4L, 0.5L, 0.9999999L, 1.0L, 1.5L, 2.5L, 66.666L, 99.99999L,
                                 100.0L, 100.5L, -0.5L, -1.0L, -1.5L, -2.5L, -66.6L, 4.5e15L,
                                 0x1p62L - 0.5L, 0x1p62L, 1e30L, -1e30L, 12345.999999999L};
    for (long double v : cases)
        EXPECT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    unsigned state = 9;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        const long double v = (static_cast<long double>(state) - 2147483648.0L) / 997.0L;
        ASSERT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    }
    EXPECT_EQ(pv::series::WholePart(std::numeric_limits<long double>::quiet_NaN()), 0.0f);
}
