#pragma once
// Small helpers for the indicator tests: series from lists, a marker value for
// outputs that must stay untouched, and exact comparison.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace seriestest {

// Outputs a function must leave untouched are pre-filled with this value.
constexpr float kUntouched = -777.0f;
// Short for kUntouched in expected series.
constexpr float U = kUntouched;

using Series = std::vector<float>;

inline Series Filled(std::size_t n, float v = kUntouched) { return Series(n, v); }

// Expects every element equal (exact float comparison unless tolerance > 0).
inline void ExpectSeries(const Series& actual, const Series& expected, double tolerance = 0.0,
                         const std::string& what = "")
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        if (tolerance > 0)
            EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " bar " << i;
        else
            EXPECT_EQ(actual[i], expected[i]) << what << " bar " << i;
    }
}

// A long price-like series with gaps (runs of 0), isolated zeros, spikes,
// negative values and tiny values, from a fixed seed.
inline Series Generated(int n, unsigned seed, float base = 50.0f)
{
    Series s(static_cast<std::size_t>(n));
    unsigned state = seed * 2654435761u + 1u;
    auto next = [&]() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0;
    };
    double price = base;
    for (int i = 0; i < n; ++i) {
        price *= 1.0 + (next() - 0.5) * 0.04;
        const double r = next();
        float v = static_cast<float>(price);
        if (r < 0.02)
            v = 0.0f;                           // missing bar
        else if (r < 0.025)
            v = static_cast<float>(price * 40);  // spike
        else if (r < 0.03)
            v = 0.00005f;                       // below every data threshold
        else if (r < 0.032)
            v = -v;                             // bad sign
        s[static_cast<std::size_t>(i)] = v;
    }
    for (int i = 100; i < n && i < 160; ++i)
        s[static_cast<std::size_t>(i)] = 0.0f;  // a long gap
    return s;
}

inline bool AllFinite(const Series& s)
{
    for (float v : s)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace seriestest
