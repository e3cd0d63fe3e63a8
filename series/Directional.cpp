// Directional movement (DI, DX, ADX), true range and trailing stops of the
// indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

void CalcDirectionalMovement(const float* high, const float* low, const float* /*close*/,
                             float* plusDm, float* minusDm, int count)
{
    for (int i = 1; i < count; ++i) {
        const float up = Out(In(high[i]) - In(high[i - 1]));
        const float down = Out(In(low[i - 1]) - In(low[i]));
        float plus = 0.0f, minus = 0.0f;
        if ((up >= 0.0f || down >= 0.0f) && up != down) {
            if (up > down)
                plus = up;
            else
                minus = down;
        }
        plusDm[i] = plus;
        minusDm[i] = minus;
    }
}

void CalcTrueRange(const float* high, const float* low, const float* close, float* output,
                   int count)
{
    if (count <= 0)
        return;
    output[0] = std::fabs(Out(In(high[0]) - In(low[0])));
    for (int i = 1; i < count; ++i) {
        const float h = In(high[i]), l = In(low[i]), c = In(close[i - 1]);
        float range = std::fabs(Out(h - l));
        const float fromHigh = std::fabs(Out(h - c));
        const float fromLow = std::fabs(Out(l - c));
        if (fromHigh > range)
            range = fromHigh;
        if (fromLow > range)
            range = fromLow;
        output[i] = range;
    }
}

namespace {

// DI+ and DI- into the two outputs (count floats each).
bool DirectionalIndicators(const float* high, const float* low, const float* close, float* diPlus,
                           float* diMinus, int p, int count)
{
    Scratch plusDm(count), minusDm(count), range(count);
    if (!plusDm.ok() || !minusDm.ok() || !range.ok())
        return false;
    CalcDirectionalMovement(high, low, close, plusDm, minusDm, count);
    CalcTrueRange(high, low, close, range, count);
    range[0] = 0.0f;
    CalcWilderSum(plusDm, plusDm, p, count);
    CalcWilderSum(minusDm, minusDm, p, count);
    CalcWilderSum(range, range, p, count);
    for (int i = 0; i < count && i < p; ++i)
        diPlus[i] = diMinus[i] = 0.0f;
    for (int i = p; i < count; ++i) {
        const float tr = range[i];
        if (static_cast<double>(tr) > 0.0001) {
            diPlus[i] = Out(static_cast<Ext>(plusDm[i]) * 100 / tr);
            diMinus[i] = Out(static_cast<Ext>(minusDm[i]) * 100 / tr);
        } else {
            diPlus[i] = diMinus[i] = 0.0f;
        }
    }
    return true;
}

bool Dx(const float* high, const float* low, const float* close, float* output, int p, int count)
{
    Scratch plus(count), minus(count);
    if (!plus.ok() || !minus.ok() || !DirectionalIndicators(high, low, close, plus, minus, p, count))
        return false;
    for (int i = 0; i < count && i < p; ++i)
        output[i] = 0.0f;
    for (int i = p; i < count; ++i) {
        const Ext sum = static_cast<Ext>(plus[i]) + minus[i];
        output[i] = std::fabs(sum) > 0.00001
                        ? Out(std::fabs(static_cast<Ext>(plus[i]) - minus[i]) * 100 / sum)
                        : 0.0f;
    }
    return true;
}

} // namespace

bool CalcDirectionalIndicators(const float* high, const float* low, const float* close,
                               float* diPlus, float* diMinus, int period, int count)
{
    if (count <= 0)
        return true;
    return DirectionalIndicators(high, low, close, diPlus, diMinus, Period(period), count);
}

bool CalcDx(const float* high, const float* low, const float* close, float* output, int period,
            int count)
{
    if (count <= 0)
        return true;
    return Dx(high, low, close, output, Period(period), count);
}

bool CalcAdx(const float* high, const float* low, const float* close, float* output, int period,
             int count)
{
    if (count <= 0)
        return true;
    const int p = Period(period);
    Scratch dx(count);
    if (!dx.ok() || !Dx(high, low, close, dx, p, count))
        return false;
    CalcWilderAverage(dx, output, p, count, 0);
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
