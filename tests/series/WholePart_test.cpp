// The whole-part helper of the library equals std::trunc.

#include "series/SeriesMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(WholePart, EqualsTrunc)
{
    const double cases[] = {0.0, 0.4, 0.5, 0.9999999, 1.0, 1.5, 2.5, 66.666, 99.99999,
                            100.0, 100.5, -0.5, -1.0, -1.5, -2.5, -66.6, 4.5e15,
                            0x1p62 - 0.5, 0x1p62, 1e30, -1e30, 12345.999999999};
    for (double v : cases)
        EXPECT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    unsigned state = 9;
    for (int i = 0; i < 100000; ++i) {
        state = state * 1664525u + 1013904223u;
        const double v = (static_cast<double>(state) - 2147483648.0) / 997.0;
        ASSERT_EQ(pv::series::WholePart(v), pv::series::Out(std::trunc(v))) << static_cast<double>(v);
    }
    EXPECT_EQ(pv::series::WholePart(std::numeric_limits<double>::quiet_NaN()), 0.0f);
}
