#pragma once
// Internal helpers of the indicator library (not for callers).

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <new>

namespace pv::series {

// Extended precision used inside every function (x87 80-bit on x86-64).
using Ext = long double;

/// An input value that is not finite counts as "no data".
inline float In(float v) { return std::isfinite(v) ? v : 0.0f; }

/// A float result that is not finite is stored as 0.
inline float Out(float v) { return std::isfinite(v) ? v : 0.0f; }

/// An extended result rounded to float; 0 when it is not finite or overflows.
inline float Out(Ext v) { return std::fabs(v) <= static_cast<Ext>(FLT_MAX) ? static_cast<float>(v) : 0.0f; }

/// Data tests; each compares in double against the float value.
inline bool NonZero(float v) { const double d = v; return !(d > -0.00001 && d < 0.00001); }
inline bool Above4(float v) { return static_cast<double>(v) > 0.0001; }
inline bool Above5(float v) { return static_cast<double>(v) > 0.00001; }

/// A period below 1 is taken as 1.
inline int Period(int p) { return p < 1 ? 1 : p; }
/// A start bar below 0 is taken as 0.
inline int Start(int s) { return s < 0 ? 0 : s; }

/// Whole part (towards zero) of an extended value, as a float.
inline float WholePart(Ext v) { return Out(std::trunc(v)); }

/// A zero-filled temporary series of one float per bar, allocated without
/// throwing; ok() is false when the memory could not be had.
class Scratch {
public:
    explicit Scratch(int count)
        : m_data(new (std::nothrow) float[count > 0 ? static_cast<std::size_t>(count) : 1]()) {}
    bool ok() const { return m_data != nullptr; }
    float* get() { return m_data.get(); }
    operator float*() { return m_data.get(); }

private:
    std::unique_ptr<float[]> m_data;
};

/// Sliding window extremes: the largest of `highs` and the smallest of `lows`
/// over bars j - period + 1 .. j, kept with two monotonic queues of bar numbers
/// so that each bar is pushed and popped once. The results are exact (the
/// values are only compared), so they equal a plain scan of each window.
class WindowExtremes {
public:
    WindowExtremes(const float* highs, const float* lows, int period, int count)
        : m_highs(highs), m_lows(lows), m_period(period),
          m_maxQ(new (std::nothrow) int[count > 0 ? static_cast<std::size_t>(count) : 1]),
          m_minQ(new (std::nothrow) int[count > 0 ? static_cast<std::size_t>(count) : 1]) {}
    bool ok() const { return m_maxQ != nullptr && m_minQ != nullptr; }
    /// Adds bar j; bars come in order, each once. After adding bar j the
    /// extremes are those of the window ending at j (or of the bars added so far
    /// when fewer than a window).
    void Push(int j)
    {
        const float h = In(m_highs[j]);
        while (m_maxTail > m_maxHead && In(m_highs[m_maxQ[m_maxTail - 1]]) <= h)
            --m_maxTail;
        m_maxQ[m_maxTail++] = j;
        if (m_maxQ[m_maxHead] <= j - m_period)
            ++m_maxHead;
        const float l = In(m_lows[j]);
        while (m_minTail > m_minHead && In(m_lows[m_minQ[m_minTail - 1]]) >= l)
            --m_minTail;
        m_minQ[m_minTail++] = j;
        if (m_minQ[m_minHead] <= j - m_period)
            ++m_minHead;
    }
    float High() const { return In(m_highs[m_maxQ[m_maxHead]]); }
    float Low() const { return In(m_lows[m_minQ[m_minHead]]); }

private:
    const float* m_highs;
    const float* m_lows;
    int m_period;
    std::unique_ptr<int[]> m_maxQ, m_minQ;
    int m_maxHead = 0, m_maxTail = 0, m_minHead = 0, m_minTail = 0;
};

} // namespace pv::series
