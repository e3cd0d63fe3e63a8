#pragma once
// The generated security of the indicator benchmarks: one security's daily
// bars as a random walk with realistic ranges and volumes (in hundreds of
// shares), a few bars without data at the start.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace benchseries {

struct Prices {
    std::vector<float> open, high, low, close, volume, offset, ones;
    explicit Prices(std::size_t n)
    {
        open.resize(n), high.resize(n), low.resize(n), close.resize(n), volume.resize(n);
        offset.resize(n), ones.assign(n, 1.0f);
        unsigned state = 12345u;
        auto next = [&]() {
            state = state * 1664525u + 1013904223u;
            return (state >> 8) / 16777216.0;
        };
        double price = 40.0;
        for (std::size_t i = 0; i < n; ++i) {
            const double prev = price;
            price *= 1.0 + (next() - 0.5) * 0.04;
            if (price < 1.0)
                price = 1.0 + next();
            const double hi = std::max(prev, price) * (1.0 + next() * 0.01);
            const double lo = std::min(prev, price) * (1.0 - next() * 0.01);
            open[i] = static_cast<float>(prev);
            close[i] = static_cast<float>(price);
            high[i] = static_cast<float>(hi);
            low[i] = static_cast<float>(lo);
            volume[i] = static_cast<float>(std::floor(1000.0 + next() * 50000.0));
            offset[i] = static_cast<float>((hi - lo) * 2.0);
        }
        for (std::size_t i = 0; i < 5 && i < n; ++i)
            open[i] = high[i] = low[i] = close[i] = volume[i] = 0.0f;
    }
};

} // namespace benchseries
