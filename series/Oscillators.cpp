// Oscillators, volume and money-flow studies and the stochastics of the
// indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

namespace {

// The money flow of bar i > 0: the bar's range is taken against the previous
// bar when the bar lies wholly outside it (a gap down uses the previous low as
// the high, a gap up the previous high as the low). `minRange` raises a smaller
// divisor (0 keeps it).
Ext BarFlow(const float* high, const float* low, const float* close, const float* volume, int i,
            Ext minRange)
{
    Ext h = In(high[i]);
    Ext l = In(low[i]);
    if (In(high[i]) < In(low[i - 1]))
        h = In(low[i - 1]);
    if (In(low[i]) > In(high[i - 1]))
        l = In(high[i - 1]);
    const Ext c = In(close[i]);
    Ext range = h - l;
    if (range < minRange)
        range = minRange;
    if (range == 0)
        return 0;
    return In(volume[i]) * ((c - l) - (h - c)) / range;
}

bool HasFlow(float high, float low, float volume)
{
    return In(low) > 0.0f && In(high) > In(low) && In(volume) != 0.0f;
}

} // namespace

void CalcCumMoneyFlow(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int count)
{
    if (count <= 0)
        return;
    float prev = 0.0f;
    if (HasFlow(high[0], low[0], volume[0])) {
        const Ext h = high[0], l = low[0], c = In(close[0]);
        prev = Out(volume[0] * ((c - l) - (h - c)) / (h - l));
    }
    output[0] = prev;
    for (int i = 1; i < count; ++i) {
        if (HasFlow(high[i], low[i], volume[i]))
            prev = Out(prev + BarFlow(high, low, close, volume, i, 0));
        output[i] = prev;
    }
}

bool CalcMoneyFlowPct(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return true;
    Scratch v(count, false), flow(count), s(count, false);
    if (!v.ok() || !flow.ok() || !s.ok())
        return false;
    CalcMovingSum(volume, v, p, count);
    for (int i = p; i < count; ++i)
        flow[i] = Out(BarFlow(high, low, close, volume, i, Ext(0.125)));
    CalcMovingSum(flow, s, p, count);
    for (int j = p - 1; j < count; ++j) {
        if (Above4(v[j]))
            output[j] = Out(static_cast<Ext>(s[j]) / v[j] * 100);
        if (output[j] > 100.0f)
            output[j] = 100.0f;
    }
    return true;
}

bool CalcPctOfAverage(const float* source, float* output, int period, int start, int count)
{
    const int p = Period(period);
    const int s = Start(start);
    if (count - s >= p) {
        Ext sum = 0;
        for (int k = s; k < s + p; ++k)
            sum += In(source[k]);
        for (int j = s + p - 1; j < count; ++j) {
            const Ext mean = sum / p;
            output[j] = mean > 0.0001 ? Out(In(source[j]) / mean * 100) : 0.0f;
            if (j + 1 < count)
                sum = sum + In(source[j + 1]) - In(source[j + 1 - p]);
        }
    }
    for (int j = 0; j < count; ++j)
        if (!(output[j] >= 0.0f))
            output[j] = 0.0f;
    return true;
}

bool CalcOverboughtOversold(const float* source, const float* /*seed200*/, float* output,
                            int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return true;
    Scratch average(count), distance(count), absDistance(count);
    if (!average.ok() || !distance.ok() || !absDistance.ok())
        return false;
    CalcMovingAverage(source, average, p, count, 0);
    for (int j = p - 1; j < count; ++j) {
        distance[j] = Out(In(source[j]) - average[j]);
        absDistance[j] = std::fabs(distance[j]);
    }
    CalcMovingAverage(absDistance, output, p, count, 0);
    bool capping = true;
    for (int j = 2 * p - 1; j < count; ++j) {
        const float m = output[j];
        if (!(std::fabs(static_cast<double>(m)) > 0.00001))
            continue;
        float r = Out(static_cast<Ext>(distance[j]) / m * 67);
        if (capping) {
            if (r > 100.0f)
                r = 100.0f;
            else
                capping = false;
        }
        output[j] = r;
    }
    return true;
}

void CalcOnBalanceVolume(const float* close, const float* volume, float* output, int count)
{
    if (count <= 0)
        return;
    const double c0 = In(close[0]);
    float prev = c0 > 0.0001 ? In(volume[0]) : (c0 < -0.0001 ? -In(volume[0]) : 0.0f);
    output[0] = prev;
    // The signed volume is chosen without a branch (the direction of the close
    // is as good as random) and away from the running total: -0 when the close
    // is unchanged, which leaves every total as it is (+0 and -0 included);
    // prev - v is prev + (-v). A stretch whose volumes cannot carry the total
    // near the float range (as a bound) runs without the overflow test, so one
    // float addition per bar waits on the one before.
    auto step = [&](int i) {
        const float c = In(close[i]), before = In(close[i - 1]), v = In(volume[i]);
        return Select(c > before, v, Select(c < before, -v, -0.0f));
    };
    constexpr int kStretch = 256;
    alignas(16) float steps[kStretch];
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int i = 1; i < count;) {
        const int n = count - i > kStretch ? kStretch : count - i;
        // The steps four bars at a time (each lane as step()), and the sum of
        // the volumes' magnitudes.
        __m128 magnitudes = _mm_setzero_ps();
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            const __m128 c = In4(_mm_loadu_ps(close + i + k));
            const __m128 before = In4(_mm_loadu_ps(close + i + k - 1));
            const __m128 v = In4(_mm_loadu_ps(volume + i + k));
            const __m128 up = _mm_cmpgt_ps(c, before), down = _mm_cmplt_ps(c, before);
            const __m128 otherwise = _mm_or_ps(_mm_and_ps(down, _mm_xor_ps(v, sign)), _mm_andnot_ps(down, sign));
            _mm_store_ps(steps + k, _mm_or_ps(_mm_and_ps(up, v), _mm_andnot_ps(up, otherwise)));
            magnitudes = _mm_add_ps(magnitudes, _mm_andnot_ps(sign, v));
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, magnitudes);
        float reach = std::fabs(prev) + ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
        for (; k < n; ++k) {
            steps[k] = step(i + k);
            reach += std::fabs(In(volume[i + k]));
        }
        // Within half the float range (with room for the roundings of the
        // bound itself) no total can overflow.
        if (reach <= FLT_MAX * 0.5f) {
            for (k = 0; k < n; ++k) {
                prev += steps[k];
                output[i + k] = prev;
            }
        } else {
            for (k = 0; k < n; ++k) {
                prev = Out(prev + steps[k]);
                output[i + k] = prev;
            }
        }
        i += n;
    }
}

bool CalcMacd(const float* source, float* output, int fastPeriod, int slowPeriod, int count)
{
    if (count <= 0)
        return false;
    // The two exponential averages run side by side, each step as in
    // CalcExponentialAverage from bar 0.
    const Ema fast(fastPeriod), slow(slowPeriod);
    float fastAverage = In(source[0]), slowAverage = fastAverage;
    float prev = 0.0f;
    for (int i = 1; i < count; ++i) {
        const float price = source[i];
        fastAverage = fast.Next(fastAverage, In(price));
        slowAverage = slow.Next(slowAverage, In(price));
        if (Above4(price))
            prev = Out((static_cast<Ext>(fastAverage) - slowAverage) / price * 100);
        output[i] = prev;
    }
    return true;
}

void CalcRsi(const float* source, float* output, int period, int count)
{
    if (count <= 1)
        return;
    const int p = Period(period);
    const Ext alpha = static_cast<float>(Ext(2) / (p + 1));
    const Ext rest = 1 - alpha;
    // The thresholds as floats: for a float d, d >= 0.0001 in double holds
    // exactly when d >= gainFloor, and d <= 0.0001 when d <= lossCeiling.
    float gainFloor = static_cast<float>(0.0001), lossCeiling = gainFloor;
    if (static_cast<double>(gainFloor) < 0.0001)
        gainFloor = std::nextafter(gainFloor, FLT_MAX);
    if (static_cast<double>(lossCeiling) > 0.0001)
        lossCeiling = std::nextafter(lossCeiling, -FLT_MAX);
    // Stretch by stretch: the gains and losses four bars at a time, then the
    // averages and the outputs.
    constexpr int kStretch = 256;
    alignas(16) float gain[kStretch], loss[kStretch];
    Ext gains = 0, losses = 0;
    for (int i = 1; i < count;) {
        const int n = count - i > kStretch ? kStretch : count - i;
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            const __m128 d = Finite4(_mm_sub_ps(In4(_mm_loadu_ps(source + i + k)),
                                                In4(_mm_loadu_ps(source + i + k - 1))));
            _mm_store_ps(gain + k, _mm_and_ps(_mm_cmpge_ps(d, _mm_set1_ps(gainFloor)), d));
            _mm_store_ps(loss + k, _mm_and_ps(_mm_cmple_ps(d, _mm_set1_ps(lossCeiling)), d));
        }
        for (; k < n; ++k) {
            const float d = Out(In(source[i + k]) - In(source[i + k - 1]));
            gain[k] = Select(d >= gainFloor, d, 0.0f);
            loss[k] = Select(d <= lossCeiling, d, 0.0f);
        }
        // The averages, the only steps that wait on the bar before, with the
        // outputs where |G - L| > 0.00001: the whole part of 100 G / (G - L) +
        // 0.5.
        for (k = 0; k < n; ++k) {
            gains = rest * gains + alpha * gain[k];
            losses = rest * losses + alpha * loss[k];
            const Ext spread = gains - losses;
            if (std::fabs(spread) > 0.00001)
                output[i + k] = WholePart(100 * gains / spread + Ext(0.5));
        }
        i += n;
    }
}

namespace {

// CCI's typical price T[j] = (highest high + lowest low + close) x
// 0.3333333333333333 for bars from..count - 1, four at a time.
void CciTypical(const float* close, const WindowExtremes& window, float* typical, int from, int count)
{
    int j = from;
    const __m128d third = _mm_set1_pd(0.3333333333333333);
    for (; j + 4 <= count; j += 4) {
        const __m128 h = window.High4(j), l = window.Low4(j), c = In4(_mm_loadu_ps(close + j));
        const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(h), _mm_cvtps_pd(l)), _mm_cvtps_pd(c)), third);
        const __m128d high = _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(h, h)),
                                                              _mm_cvtps_pd(_mm_movehl_ps(l, l))),
                                                   _mm_cvtps_pd(_mm_movehl_ps(c, c))),
                                        third);
        _mm_storeu_ps(typical + j, _mm_movelh_ps(Out2(low), Out2(high)));
    }
    for (; j < count; ++j)
        typical[j] = Out((static_cast<Ext>(window.High(j)) + window.Low(j) + In(close[j])) * 0.3333333333333333);
}

// A = CalcMovingAverage(T, start f), D = T - A from f, M =
// CalcMovingAverage(|D|, start f), each as those functions do (outputs not
// yet written count as 0), in one pass: the two float running sums run side
// by side. A starts p - 1 bars after the first non-zero T from f; M p - 1 bars
// after the first non-zero |D|, found on the way.
void CciPlain(const float* typical, float* absDeviation, float* output, int p, int f, int count)
{
    int firstT = f;
    while (firstT < count && !NonZero(typical[firstT]))
        ++firstT;
    const int firstA = firstT < count && p <= count - firstT ? firstT + p - 1 : count;
    int firstD = -1, firstM = count;
    const float div = static_cast<float>(p);
    float sumA = 0.0f, sumM = 0.0f;
    for (int j = f; j < count; ++j) {
        float a = 0.0f;
        if (j >= firstA) {
            if (j == firstA) {
                Ext w = 0;
                for (int k = firstT; k <= j; ++k)
                    w += typical[k];
                sumA = Out(w);
            } else {
                sumA = Out(static_cast<Ext>(sumA) + (static_cast<Ext>(typical[j]) - typical[j - p]));
            }
            a = Out(sumA / div);
        }
        absDeviation[j] = std::fabs(Out(typical[j] - a));
        if (firstD < 0 && NonZero(absDeviation[j])) {
            firstD = j;
            firstM = p <= count - j ? j + p - 1 : count;
        }
        float m = 0.0f;
        if (j >= firstM) {
            if (j == firstM) {
                Ext w = 0;
                for (int k = firstD; k <= j; ++k)
                    w += absDeviation[k];
                sumM = Out(w);
            } else {
                sumM = Out(static_cast<Ext>(sumM) +
                           (static_cast<Ext>(absDeviation[j]) - absDeviation[j - p]));
            }
            m = Out(sumM / div);
        }
        if (j >= f + 3 * p - 3) {
            const Ext scale = static_cast<Ext>(m) * 0.015;
            output[j] = scale != 0 ? Out((static_cast<Ext>(typical[j]) - a) / scale) : 0.0f;
        }
    }
}

// CciPlain over a typical price whose every value and every sum of p of them
// is far inside the float range (tame inputs), for p >= 2, where the steps
// are known in advance: before A starts (bar firstA), A is 0, so |D| = |T|
// and its first non-zero bar is that of T; M therefore starts at firstA too.
// Out() changes nothing in the running sums, only the final quotient may
// leave the float range.
void CciTame(const float* typical, float* absDeviation, float* output, int p, int f, int count)
{
    int firstT = f;
    while (firstT < count && !NonZero(typical[firstT]))
        ++firstT;
    const int firstA = firstT < count && p <= count - firstT ? firstT + p - 1 : count;
    const int firstOut = f + 3 * p - 3;
    for (int j = f; j < firstA; ++j) {
        absDeviation[j] = std::fabs(typical[j]);
        if (j >= firstOut)
            output[j] = 0.0f;   // M is 0
    }
    if (firstA >= count)
        return;
    const float div = static_cast<float>(p);
    Ext w = 0;
    for (int k = firstT; k <= firstA; ++k)
        w += typical[k];
    float sumA = static_cast<float>(w);
    auto result = [&](int j, float a, float m) {
        const Ext scale = static_cast<Ext>(m) * 0.015;
        output[j] = scale != 0 ? Out((static_cast<Ext>(typical[j]) - a) / scale) : 0.0f;
    };
    float a = sumA / div;
    absDeviation[firstA] = std::fabs(typical[firstA] - a);
    w = 0;
    for (int k = firstT; k <= firstA; ++k)
        w += absDeviation[k];
    float sumM = static_cast<float>(w);
    if (firstA >= firstOut)
        result(firstA, a, sumM / div);
    auto step = [&](int j, float& m) {
        sumA = static_cast<float>(static_cast<Ext>(sumA) + (static_cast<Ext>(typical[j]) - typical[j - p]));
        const float av = sumA / div;
        const float d = std::fabs(typical[j] - av);
        absDeviation[j] = d;
        sumM = static_cast<float>(static_cast<Ext>(sumM) + (static_cast<Ext>(d) - absDeviation[j - p]));
        m = sumM / div;
        return av;
    };
    int j = firstA + 1;
    for (float m; j < count && j < firstOut; ++j)
        step(j, m);
    for (float m; j < count; ++j) {
        const float av = step(j, m);
        result(j, av, m);
    }
}

} // namespace

bool CalcCci(const float* high, const float* low, const float* close, float* output, int period,
             int count)
{
    const int p = Period(period);
    int f = 0;
    while (f < count && !(static_cast<double>(close[f]) >= 0.0001))
        ++f;
    if (!(f < count - 1))
        return true;
    Scratch typical(count, false), absDeviation(count, false);
    WindowExtremes window(high, low, p, f, count);
    if (!typical.ok() || !absDeviation.ok() || !window.ok())
        return false;
    // T from f + p - 1; before it T is 0, as in a zero-filled buffer.
    const int t0 = f + p - 1 < count ? f + p - 1 : count;
    for (int j = f; j < t0; ++j)
        typical[j] = 0.0f;
    CciTypical(close, window, typical, t0, count);
    if (p >= 2 && window.tame() && TameSeries(close + f, count - f))
        CciTame(typical, absDeviation, output, p, f, count);
    else
        CciPlain(typical, absDeviation, output, p, f, count);
    return true;
}

namespace {

// The stochastic family: for each bar j from `first` on, the window's highest
// high and lowest low (from -99999 and 99999) and `value(j, hh, ll)` unless the
// window has no range (then 50). Falls back to scanning each window when the
// block buffers of WindowExtremes cannot be had.
template <class Value>
void Stochastic(const float* high, const float* low, float* output, int p, int first, int count,
                Value value)
{
    if (first >= count)
        return;
    auto store = [&](int j, float hh, float ll) {
        hh = hh > -99999.0f ? hh : -99999.0f;
        ll = ll < 99999.0f ? ll : 99999.0f;
        output[j] = std::fabs(static_cast<Ext>(hh) - ll) > 0.00001 ? value(j, hh, ll) : 50.0f;
    };
    WindowExtremes window(high, low, p, first - p + 1, count);
    if (window.ok()) {
        for (int j = first; j < count; ++j)
            store(j, window.High(j), window.Low(j));
        return;
    }
    for (int j = first; j < count; ++j) {
        float hh = -99999.0f, ll = 99999.0f;
        for (int k = j - p + 1; k <= j; ++k) {
            hh = In(high[k]) > hh ? In(high[k]) : hh;
            ll = In(low[k]) < ll ? In(low[k]) : ll;
        }
        store(j, hh, ll);
    }
}

} // namespace

void CalcStochasticK(const float* high, const float* low, const float* close, float* output,
                     int period, int count, int start)
{
    const int p = Period(period);
    Stochastic(high, low, output, p, Start(start) + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(In(close[j])) - ll) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcGeneralStochastic(const float* source, float* output, int period, int start, int count)
{
    const int p = Period(period);
    Stochastic(source, source, output, p, Start(start) + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(In(source[j])) - ll) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcWilliamsR(const float* high, const float* low, const float* close, float* output,
                   int period, int start, int count)
{
    const int p = Period(period);
    const int s = Start(start);
    for (int j = 0; j < count && j < p + s; ++j)
        output[j] = 0.0f;
    Stochastic(high, low, output, p, s + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(hh) - In(close[j])) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcTsi(const float* source, float* output, int firstPeriod, int secondPeriod, int count)
{
    if (count <= 0)
        return;
    // Momentum m (0 at bar 0) and |m|, each through two exponential averages
    // from bar 0; the four averages run side by side in one pass, each step as
    // in CalcExponentialAverage, then their ratio as in CalcRatio.
    const Ema first(firstPeriod), second(secondPeriod);
    float move1 = 0.0f, move2 = 0.0f, abs1 = 0.0f, abs2 = 0.0f;
    output[0] = 0.0f;
    for (int i = 1; i < count; ++i) {
        const float m = Out(In(source[i]) - In(source[i - 1]));
        move1 = first.Next(move1, m);
        move2 = second.Next(move2, move1);
        abs1 = first.Next(abs1, std::fabs(m));
        abs2 = second.Next(abs2, abs1);
        output[i] = Ratio(move2, abs2);
    }
}
