// Statistics, Bollinger bands, least squares and the band-width calculation of
// the indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include <algorithm>
#include <cstring>
#include <bit>
#include <cstdint>
#include <functional>
#include <vector>

using namespace pv::series;

namespace {

// Mean of bars first .. last, in extended precision (last >= first).
Ext MeanOf(const float* series, int first, int last)
{
    Ext sum = 0;
    for (int k = first; k <= last; ++k)
        sum += In(series[k]);
    return sum / (last - first + 1);
}

} // namespace

float CalcMean(const float* series, int first, int last)
{
    first = Start(first);
    if (last < first)
        return 0.0f;
    return Out(MeanOf(series, first, last));
}

float CalcStdDev(const float* series, int first, int last)
{
    first = Start(first);
    if (last < first)
        return 0.0f;
    const float mean = Out(MeanOf(series, first, last));
    Ext squares = 0;
    for (int k = first; k <= last; ++k) {
        const Ext d = static_cast<Ext>(In(series[k])) - mean;
        squares += d * d;
    }
    return Out(std::sqrt(squares / (last - first + 1)));
}

namespace {

// 2^e as an extended value (e within the normal exponent range), built from
// its bits rather than by a library call.
inline Ext Pow2(int e)
{
    return std::bit_cast<Ext>(static_cast<std::uint64_t>(1023 + e) << 52);
}

// The value step of a float: the value is a whole multiple of 2^Step (its last
// set significand bit; 2^-149 is the smallest step, that of the subnormals).
inline int Step(float v)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const int exponent = static_cast<int>((bits >> 23) & 0xffu);
    const std::uint32_t significand = (bits & 0x7fffffu) | (exponent == 0 ? 0u : 0x800000u);
    return (exponent == 0 ? -149 : exponent - 150) + std::countr_zero(significand);
}

// The scale of a series: the smallest value step of its non-zero values and its
// largest magnitude (values that are not finite count as 0).
struct ValueScale {
    int step = 1000;   // 1000: no non-zero value
    Ext largest = 0;

    ValueScale(const float* source, int count)
    {
        float top = 0.0f;
        for (int k = 0; k < count; ++k) {
            const float v = std::fabs(In(source[k]));
            if (v == 0.0f)
                continue;
            const int g = Step(v);
            step = g < step ? g : step;
            top = v > top ? v : top;
        }
        largest = top;
    }

    // Whether every sum of values with whole-number weights adding up to at most
    // `weightTotal` is exact in extended precision: such sums are whole
    // multiples of 2^step, and below 2^(step + 53) in magnitude they fit the
    // 53-bit significand. Then a running window sum (adding a bar, dropping
    // one) gives exactly a fresh left-to-right sum of the window.
    bool SumsExact(Ext weightTotal) const
    {
        return step == 1000 || weightTotal * largest < Pow2(step + 53);
    }
};

// Sums of squared deviations about the given means (as CalcStdDev) of `W`
// windows ending at bars i .. i + W - 1, run side by side.
template <int W>
void DeviationWindows(const float* source, float* output, int p, int i, const float* mean)
{
    const float* x = source + (i - p + 1);
    Ext squares[W] = {};
    for (int k = 0; k < p; ++k)
        for (int w = 0; w < W; ++w) {
            const Ext d = static_cast<Ext>(In(x[k + w])) - mean[w];
            squares[w] += d * d;
        }
    for (int w = 0; w < W; ++w)
        output[i + w] = Out(std::sqrt(squares[w] / p));
}

// Means (as CalcStdDev: the window's sum in extended precision, rounded to
// float after the division) of `W` windows ending at bars i .. i + W - 1,
// each summed left to right, side by side.
template <int W>
void MeanWindows(const float* source, int p, int i, float* mean)
{
    const float* x = source + (i - p + 1);
    Ext sum[W] = {};
    for (int k = 0; k < p; ++k)
        for (int w = 0; w < W; ++w)
            sum[w] += In(x[k + w]);
    for (int w = 0; w < W; ++w)
        mean[w] = Out(sum[w] / p);
}

} // namespace

void CalcMovingStdDev(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    for (int i = 0; i < count && i < p - 1; ++i)
        output[i] = 0.0f;
    if (count < p)
        return;
    const ValueScale scale(source, count);
    if (!scale.SumsExact(static_cast<Ext>(p) + 1)) {
        // Every window summed afresh, four side by side.
        int i = p - 1;
        float mean[4];
        for (; i + 4 <= count; i += 4) {
            MeanWindows<4>(source, p, i, mean);
            DeviationWindows<4>(source, output, p, i, mean);
        }
        for (; i < count; ++i) {
            MeanWindows<1>(source, p, i, mean);
            DeviationWindows<1>(source, output, p, i, mean);
        }
        return;
    }
    // The window sum S1 runs exactly. When the running sum of squares S2 is
    // exact too, a window's sum of squared deviations about its mean m is
    // S2 - 2 m S1 + p m^2, computed exactly whenever every term is a whole
    // multiple of 2^h (h the smaller of the series' and m's value steps) below
    // 2^(h + 53): m S1 has at most 24 + log2(p max / 2^step) bits; every sum is
    // at most p (max + |m|)^2. Under the same bound each step of the window's
    // own sum (x - m)^2, x - m, (x - m)^2 and their sum, is exact as well, so
    // both give the same value. A window outside the bound is summed afresh.
    const bool squaresExact = p < 65536 && scale.step != 1000 &&
                              (static_cast<Ext>(p) + 1) * scale.largest * scale.largest <
                                  Pow2(2 * scale.step + 53) &&
                              static_cast<Ext>(p) * scale.largest < Pow2(scale.step + 28);
    Ext s1 = 0, s2 = 0;
    for (int k = 0; k < p; ++k) {
        const Ext x = In(source[k]);
        s1 += x;
        s2 += x * x;
    }
    if (!squaresExact) {
        // Running means; the squared deviations of four windows side by side.
        int i = p - 1;
        float mean[4];
        for (; i < count;) {
            const int n = i + 4 <= count ? 4 : 1;
            for (int w = 0; w < n; ++w) {
                const int j = i + w;
                if (j > p - 1)
                    s1 = s1 + In(source[j]) - In(source[j - p]);
                mean[w] = Out(s1 / p);
            }
            if (n == 4)
                DeviationWindows<4>(source, output, p, i, mean);
            else
                DeviationWindows<1>(source, output, p, i, mean);
            i += n;
        }
        return;
    }
    for (int i = p - 1; i < count; ++i) {
        if (i > p - 1) {
            const Ext in = In(source[i]), out = In(source[i - p]);
            s1 = s1 + in - out;
            s2 = s2 + in * in - out * out;
        }
        const float mean = Out(s1 / p);
        const int h = mean == 0.0f ? scale.step : std::min(scale.step, Step(mean));
        const Ext reach = scale.largest + std::fabs(mean);
        if (p * reach * reach < Pow2(2 * h + 52)) {
            const Ext squares =
                (s2 - 2 * static_cast<Ext>(mean) * s1) + static_cast<Ext>(p) * mean * mean;
            output[i] = Out(std::sqrt(squares / p));
        } else {
            DeviationWindows<1>(source, output, p, i, &mean);
        }
    }
}

bool CalcBollingerBands(const float* price1, const float* price2, const float* price3, float* upper,
                        float* middle, float* lower, int period, int width, int count)
{
    if (count <= 0)
        return true;
    const int p = Period(period);
    Scratch typical(count, false), deviation(count, false);
    if (!typical.ok() || !deviation.ok())
        return false;
    for (int i = 0; i < count; ++i)
        typical[i] = Out((static_cast<Ext>(In(price1[i])) + In(price2[i]) + In(price3[i])) *
                         0.33333334f);
    CalcMovingAverage(typical, middle, p, count, 0);
    CalcMovingStdDev(typical, deviation, p, count);
    for (int i = p - 1; i < count; ++i) {
        const Ext band = static_cast<Ext>(width) * deviation[i];
        upper[i] = Out(middle[i] + band);
        lower[i] = Out(middle[i] - band);
    }
    return true;
}

float CalcCorrelation(const float* a, const float* b, int count)
{
    if (count <= 0)
        return 0.0f;
    float meanA = 0.0f, meanB = 0.0f;
    ScanSeries(a, nullptr, nullptr, &meanA, nullptr, 0, count - 1, 0);
    ScanSeries(b, nullptr, nullptr, &meanB, nullptr, 0, count - 1, 0);
    const Ext devA = CalcStdDev(a, 0, count - 1);
    const Ext devB = CalcStdDev(b, 0, count - 1);
    const Ext scale = devA * devB;
    if (scale == 0)
        return 0.0f;
    Ext sum = 0;
    for (int i = 0; i < count; ++i)
        sum += (static_cast<Ext>(In(a[i])) - meanA) * (static_cast<Ext>(In(b[i])) - meanB);
    return Out(sum / count / scale);
}

int ScanSeries(const float* series, float* minimum, float* maximum, float* mean, float* sum,
               int first, int last, int skipZeros)
{
    first = Start(first);
    float lo = 0.0f, hi = 0.0f;
    Ext total = 0;
    int counted = 0;
    if (last >= first) {
        lo = hi = In(series[first]);
        for (int k = first; k <= last; ++k) {
            const float v = In(series[k]);
            const bool skip = skipZeros && v == 0.0f;
            if (!skip && v < lo)
                lo = v;
            if (v > hi)
                hi = v;
            if (!skip) {
                total += v;
                ++counted;
            }
        }
    }
    if (minimum)
        *minimum = lo;
    if (maximum)
        *maximum = hi;
    if (sum)
        *sum = Out(total);
    if (mean)
        *mean = counted > 0 ? Out(total / counted) : 0.0f;
    return 0;
}

void CalcLinearRegression(const float* series, float* slope, float* intercept, int first, int last)
{
    first = Start(first);
    const int n = last >= first ? last - first + 1 : 0;
    Ext sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (int x = 1; x <= n; ++x) {
        const Ext y = In(series[first + x - 1]);
        sx += x;
        sy += y;
        sxx += static_cast<Ext>(x) * x;
        sxy += x * y;
    }
    const Ext denominator = n * sxx - sx * sx;
    const Ext b = denominator != 0 ? (n * sxy - sx * sy) / denominator : 0;
    const Ext a = n > 0 ? sy / n - (sx / n) * b : 0;
    *slope = Out(b);
    *intercept = Out(a);
}

void CalcRegressionLine(const float* series, float* output, int first, int last, int count)
{
    if (count <= 0)
        return;
    first = Start(first);
    last = std::min(last, count - 1);
    float slope = 0.0f, intercept = 0.0f;
    CalcLinearRegression(series, &slope, &intercept, first, last);
    for (int j = 0; j < count; ++j)
        output[j] = Out(intercept + static_cast<Ext>(j - first + 1) * slope);
}

namespace {

// The least-squares average of one window from its sums (as
// CalcLinearRegression, then the fitted line at x = p + 1).
inline float LeastSquaresValue(int p, Ext sx, Ext sxx, Ext sy, Ext sxy)
{
    const Ext denominator = p * sxx - sx * sx;
    const Ext b = denominator != 0 ? (p * sxy - sx * sy) / denominator : 0;
    const Ext a = sy / p - (sx / p) * b;
    const float slope = Out(b), intercept = Out(a);
    return Out(intercept + static_cast<Ext>(p + 1) * slope);
}

// Least-squares averages of `W` windows ending at bars i .. i + W - 1, their
// sums run side by side. Sx and Sxx are sums of whole numbers, exact in any
// order.
template <int W>
void LeastSquaresWindows(const float* source, float* output, int p, Ext sx, Ext sxx, int i)
{
    const float* y = source + (i - p + 1);
    Ext sy[W] = {}, sxy[W] = {};
    for (int x = 1; x <= p; ++x)
        for (int w = 0; w < W; ++w) {
            const Ext v = In(y[x - 1 + w]);
            sy[w] += v;
            sxy[w] += x * v;
        }
    for (int w = 0; w < W; ++w)
        output[i + w] = LeastSquaresValue(p, sx, sxx, sy[w], sxy[w]);
}

} // namespace

void CalcLeastSquaresAverage(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    for (int i = 0; i < count && i < p - 1; ++i)
        output[i] = 0.0f;
    if (count < p)
        return;
    Ext sx = 0, sxx = 0;
    for (int x = 1; x <= p; ++x) {
        sx += x;
        sxx += static_cast<Ext>(x) * x;
    }
    // Moving one bar on: Sy gains the new value and drops the oldest; Sxy loses
    // Sy (every x falls by one) and gains p x the new value. Used when every
    // such sum is exact (weights up to p (p + 1) / 2 + 2p), else each window is
    // summed afresh.
    const Ext weights = static_cast<Ext>(p) * (p + 1) / 2 + 2 * static_cast<Ext>(p) + 1;
    if (ValueScale(source, count).SumsExact(weights)) {
        Ext sy = 0, sxy = 0;
        for (int x = 1; x <= p; ++x) {
            const Ext v = In(source[x - 1]);
            sy += v;
            sxy += x * v;
        }
        output[p - 1] = LeastSquaresValue(p, sx, sxx, sy, sxy);
        for (int i = p; i < count; ++i) {
            const Ext v = In(source[i]);
            sxy = sxy - sy + p * v;
            sy = sy + v - In(source[i - p]);
            output[i] = LeastSquaresValue(p, sx, sxx, sy, sxy);
        }
        return;
    }
    int i = p - 1;
    for (; i + 2 <= count; i += 2)
        LeastSquaresWindows<2>(source, output, p, sx, sxx, i);
    for (; i < count; ++i)
        LeastSquaresWindows<1>(source, output, p, sx, sxx, i);
}

bool CalcKestroBandWidths(const float* close, float* upperPercent, float* lowerPercent,
                          int averagePeriod, int lookBack, int percentInside, int count)
{
    const int a = Period(averagePeriod);
    int firstClose = 0;
    while (firstClose < count && !(In(close[firstClose]) > 0.0f))
        ++firstClose;
    const int valid = count > firstClose ? count - firstClose : 0;
    long long n = lookBack;
    if (valid < 50 || (valid < n && (n = valid - a) <= 0) || n <= 0) {
        *upperPercent = 8.0f;
        *lowerPercent = 8.0f;
        return true;
    }
    const long long inside = percentInside >= 100 ? 85 : percentInside;
    long long k = (100 - inside) * n / 200;
    if (k <= 0)
        return false;
    // Past the number of bars looked at, every larger k keeps a starting value.
    k = std::min(k, n + 1);
    Scratch average(count);
    if (!average.ok())
        return false;
    std::vector<float> above, below;
    try {
        above.reserve(static_cast<std::size_t>(n));
        below.reserve(static_cast<std::size_t>(n));
    } catch (const std::bad_alloc&) {
        return false;
    }
    CalcMovingAverage(close, average, a, count, 0);
    for (int j = count - static_cast<int>(n); j < count; ++j) {
        const float c = In(close[j]), m = average[j];
        if (!(static_cast<double>(m) > 0.001 && static_cast<double>(c) > 0.001))
            continue;
        const float ratio = c / m;
        (c > m ? above : below).push_back(ratio);
    }
    // e: the k-th largest ratio of the closes above their average; f: the k-th
    // smallest of those at or below it (the starting values when fewer).
    Ext e = -999999, f = 999999;
    if (static_cast<long long>(above.size()) >= k) {
        std::nth_element(above.begin(), above.begin() + (k - 1), above.end(), std::greater<float>());
        e = above[k - 1];
    }
    if (static_cast<long long>(below.size()) >= k) {
        std::nth_element(below.begin(), below.begin() + (k - 1), below.end());
        f = below[k - 1];
    }
    *upperPercent = (e > 1 && e < 1.5) ? static_cast<float>(std::trunc((e + 0.005) * 100) - 100) : 12.0f;
    *lowerPercent = (f > 0.5 && f < 1) ? static_cast<float>(100 - std::trunc((f - 0.005) * 100)) : 12.0f;
    return true;
}
