// Series arithmetic and in-place cleaning of the indicator library.
//
// A single IEEE operation on two floats rounded once to float gives the same
// value as that operation in extended precision rounded to float, so the
// one-operation functions below work in float directly.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

void SubtractSeries(const float* a, const float* b, float* out, int count, int start)
{
    for (int j = Start(start); j < count; ++j)
        out[j] = Out(a[j] - b[j]);
}

void CalcPercentDiff(const float* a, const float* b, float* out, int count)
{
    int j = 0;
    while (j < count && !(NonZero(a[j]) && NonZero(b[j])))
        ++j;
    for (; j < count; ++j)
        out[j] = NonZero(b[j]) ? Out((static_cast<Ext>(a[j]) / b[j] - 1) * 100) : 0.0f;
}

void CalcDifference(const float* a, const float* b, float* out, int count)
{
    auto valid = [](float v) { return std::fabs(static_cast<double>(v)) >= 0.0001; };
    int j = 0;
    while (j < count && !(valid(a[j]) && valid(b[j])))
        ++j;
    for (; j < count; ++j)
        out[j] = Out(a[j] - b[j]);
}

void CalcSum(const float* a, const float* b, float* out, int count)
{
    for (int j = 0; j < count; ++j)
        out[j] = Out(a[j] + b[j]);
}

void CalcProduct(const float* a, const float* b, float* out, int count)
{
    for (int j = 0; j < count; ++j)
        out[j] = Out(a[j] * b[j]);
}

void CalcRatio(const float* a, const float* b, float* out, int count)
{
    for (int j = 0; j < count; ++j)
        out[j] = Ratio(a[j], b[j]);
}

void MultiplyByValue(const float* source, float* output, float factor, int count)
{
    for (int j = 0; j < count; ++j)
        output[j] = Out(source[j] * factor);
}

void DivideByValue(const float* source, float* output, float divisor, int count)
{
    const bool usable = std::fabs(static_cast<double>(divisor)) > 0.0001;
    for (int j = 0; j < count; ++j)
        output[j] = usable ? Out(source[j] / divisor) : 0.0f;
}

void CalcNormalizedRatio(const float* a, const float* b, float* out, int count)
{
    int i = 0;
    while (i < count && !(Above4(a[i]) && Above4(b[i])))
        ++i;
    if (i >= count)
        return;
    const Ext base = static_cast<Ext>(a[i]) / b[i];
    const bool baseOk = base > 0.0001;
    float prev = 0.0f;
    for (int j = 0; j < count; ++j) {
        if (Above4(b[j]) && baseOk)
            prev = Out(static_cast<Ext>(In(a[j])) / b[j] / base * 100);
        out[j] = prev;
    }
}

// ---- cleaning -----------------------------------------------------------------

namespace {

// Zeroes the leading values not above 0.0001; returns the first valid bar.
int ZeroLeading(float* values, int count)
{
    int j = 0;
    for (; j < count && !Above4(values[j]); ++j)
        values[j] = 0.0f;
    return j;
}

} // namespace

void FillGapsForward(float* values, int count)
{
    int j = 0;
    for (; j < count && !Above5(values[j]); ++j)
        values[j] = 0.0f;
    for (++j; j < count; ++j)
        if (!Above5(values[j]))
            values[j] = values[j - 1];
}

void ZeroInvalidValues(float* values, int count)
{
    for (int j = ZeroLeading(values, count) + 1; j < count; ++j)
        if (!(static_cast<double>(values[j]) >= 0.0001))
            values[j] = 0.0f;
}

void DivideSeries(float* values, const float* divisors, int count)
{
    const int first = ZeroLeading(values, count);
    if (!divisors)
        return;
    for (int j = first; j < count; ++j)
        if (Above4(divisors[j]))
            values[j] = Out(values[j] / divisors[j]);
}

void MultiplySeries(float* values, const float* factors, int count)
{
    const int first = ZeroLeading(values, count);
    if (!factors)
        return;
    for (int j = first; j < count; ++j)
        if (Above4(factors[j]))
            values[j] = Out(values[j] * factors[j]);
}

void FillGapsFromSeries(float* values, const float* source, int count)
{
    int j = 0;
    while (j < count && !Above4(source[j]))
        ++j;
    for (; j < count; ++j)
        if (!Above4(values[j]))
            values[j] = source[j];
}

void FillOpenGaps(float* open, const float* close, const float* high, const float* low, int count)
{
    int j = 0;
    for (; j < count && !Above4(open[j]) && !Above4(close[j]); ++j)
        open[j] = 0.0f;
    if (j >= count)
        return;
    if (!Above4(open[j]))
        open[j] = In(close[j]);
    for (++j; j < count; ++j) {
        if (!Above4(open[j]))
            open[j] = In(close[j - 1]);
        if (open[j] < In(low[j]))
            open[j] = In(low[j]);
        else if (open[j] > In(high[j]))
            open[j] = In(high[j]);
    }
}
