// Directional movement (DI, DX, ADX), true range and trailing stops of the
// indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

namespace {

// +DM and -DM of bar i > 0.
inline void BarMovement(const float* high, const float* low, int i, float& plus, float& minus)
{
    const float up = Out(In(high[i]) - In(high[i - 1]));
    const float down = Out(In(low[i - 1]) - In(low[i]));
    const bool moved = (up >= 0.0f) | (down >= 0.0f);
    plus = Select(moved & (up > down), up, 0.0f);
    minus = Select(moved & (up < down), down, 0.0f);
}

// True range of bar i > 0.
inline float BarTrueRange(const float* high, const float* low, const float* close, int i)
{
    const float h = In(high[i]), l = In(low[i]), c = In(close[i - 1]);
    float range = std::fabs(Out(h - l));
    const float fromHigh = std::fabs(Out(h - c));
    const float fromLow = std::fabs(Out(l - c));
    range = fromHigh > range ? fromHigh : range;
    return fromLow > range ? fromLow : range;
}

// DI+ and DI-: +DM, -DM and the true range (0 at bar 0) each go through a
// Wilder sum (carried in extended precision, read back as float), then
// DI = sum of DM x 100 / sum of TR; 0 for bars 0 .. p - 1. The three sums run
// side by side in one pass, with the same operations in the same order as
// three separate passes. `sink(i, diPlus, diMinus)` takes each bar's values.
template <class Sink>
void DirectionalPass(const float* high, const float* low, const float* close, int p, int count,
                     Sink sink)
{
    for (int i = 0; i < count && i < p; ++i)
        sink(i, 0.0f, 0.0f);
    if (count < p)
        return;
    Ext sumPlus = 0, sumMinus = 0, sumRange = 0;
    for (int k = 1; k < p; ++k) {
        float plus, minus;
        BarMovement(high, low, k, plus, minus);
        sumPlus += plus;
        sumMinus += minus;
        sumRange += BarTrueRange(high, low, close, k);
    }
    for (int i = p; i < count; ++i) {
        float plus, minus;
        BarMovement(high, low, i, plus, minus);
        const float range = BarTrueRange(high, low, close, i);
        sumPlus = sumPlus - sumPlus / p + plus;
        sumMinus = sumMinus - sumMinus / p + minus;
        sumRange = sumRange - sumRange / p + range;
        const float tr = Out(sumRange);
        if (static_cast<double>(tr) > 0.0001)
            sink(i, Out(static_cast<Ext>(Out(sumPlus)) * 100 / tr),
                 Out(static_cast<Ext>(Out(sumMinus)) * 100 / tr));
        else
            sink(i, 0.0f, 0.0f);
    }
}

// DX from DI+ and DI-: |DI+ - DI-| x 100 / (DI+ + DI-), 0 for bars 0 .. p - 1
// and where the sum is within 0.00001 of 0.
inline float DxOf(int i, int p, float plus, float minus)
{
    if (i < p)
        return 0.0f;
    const Ext sum = static_cast<Ext>(plus) + minus;
    return std::fabs(sum) > 0.00001 ? Out(std::fabs(static_cast<Ext>(plus) - minus) * 100 / sum)
                                    : 0.0f;
}

} // namespace

void CalcDirectionalMovement(const float* high, const float* low, const float* /*close*/,
                             float* plusDm, float* minusDm, int count)
{
    for (int i = 1; i < count; ++i)
        BarMovement(high, low, i, plusDm[i], minusDm[i]);
}

void CalcTrueRange(const float* high, const float* low, const float* close, float* output,
                   int count)
{
    if (count <= 0)
        return;
    output[0] = std::fabs(Out(In(high[0]) - In(low[0])));
    int i = 1;
    // Four bars at a time (each lane as BarTrueRange) where the output does not
    // overlap an input.
    auto apart = [&](const float* in) { return output + count <= in || in + count <= output; };
    if (apart(high) && apart(low) && apart(close)) {
        const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        for (; i + 4 <= count; i += 4) {
            const __m128 h = In4(_mm_loadu_ps(high + i)), l = In4(_mm_loadu_ps(low + i));
            const __m128 c = In4(_mm_loadu_ps(close + i - 1));
            const __m128 range = _mm_and_ps(Finite4(_mm_sub_ps(h, l)), sign);
            const __m128 fromHigh = _mm_and_ps(Finite4(_mm_sub_ps(h, c)), sign);
            const __m128 fromLow = _mm_and_ps(Finite4(_mm_sub_ps(l, c)), sign);
            // fromHigh > range ? fromHigh : range, then the same with fromLow.
            const __m128 first = _mm_max_ps(range, fromHigh);
            _mm_storeu_ps(output + i, _mm_max_ps(first, fromLow));
        }
    }
    for (; i < count; ++i)
        output[i] = BarTrueRange(high, low, close, i);
}

bool CalcDirectionalIndicators(const float* high, const float* low, const float* close,
                               float* diPlus, float* diMinus, int period, int count)
{
    DirectionalPass(high, low, close, Period(period), count, [&](int i, float plus, float minus) {
        diPlus[i] = plus;
        diMinus[i] = minus;
    });
    return true;
}

bool CalcDx(const float* high, const float* low, const float* close, float* output, int period,
            int count)
{
    const int p = Period(period);
    DirectionalPass(high, low, close, p, count,
                    [&](int i, float plus, float minus) { output[i] = DxOf(i, p, plus, minus); });
    return true;
}

bool CalcAdx(const float* high, const float* low, const float* close, float* output, int period,
             int count)
{
    // The Wilder average of DX from bar 0 (as CalcWilderAverage): nothing when
    // the series is shorter than a period; 0 up to bar p - 2; at bar p - 1 the
    // mean of DX over bars 0 .. p - 1, which are all 0; then
    // ((p - 1) x previous + DX) / p. Runs in the same pass as DI.
    const int p = Period(period);
    if (count < p)
        return true;
    float prev = 0.0f;
    DirectionalPass(high, low, close, p, count, [&](int i, float plus, float minus) {
        if (i < p - 1) {
            output[i] = 0.0f;
        } else if (i == p - 1) {
            prev = Out(static_cast<Ext>(0) / p);
            output[i] = prev;
        } else {
            prev = Out((static_cast<Ext>(p - 1) * prev + DxOf(i, p, plus, minus)) / p);
            output[i] = prev;
        }
    });
    return true;
}

namespace {

// The trailing stop: `Upside` keeps the running high and sets the stop below
// it; the downside stop mirrors it with the running low above the price.
template <bool Upside>
void TrailingStop(const float* offset, const float* close, float* output, int count)
{
    int i = 0;
    while (i < count && !(static_cast<double>(close[i]) >= 0.00001))
        ++i;
    if (i >= count)
        return;
    float extreme = close[i];
    bool violated = false;
    for (const int first = i; i < count; ++i) {
        const float c = In(close[i]);
        const float off = In(offset[i]);
        if (Upside ? c > extreme : c < extreme)
            extreme = c;
        float stop = Out(Upside ? extreme - off : extreme + off);
        if (!violated) {
            violated = Upside ? c < stop : c > stop;
        } else if (i > first && (Upside ? c > In(close[i - 1]) : c < In(close[i - 1]))) {
            stop = Out(Upside ? c - off : c + off);
            extreme = c;
            violated = false;
        }
        output[i] = stop;
    }
}

} // namespace

void CalcUpsideTrailingStop(const float* offset, const float* close, float* output, int count)
{
    TrailingStop<true>(offset, close, output, count);
}

void CalcDownsideTrailingStop(const float* offset, const float* close, float* output, int count)
{
    TrailingStop<false>(offset, close, output, count);
}
