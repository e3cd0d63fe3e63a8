// Averages and sums of the indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

void CalcMovingAverage(const float* source, float* output, int period, int count, int start)
{
    const int p = Period(period);
    int f = Start(start);
    while (f < count && !NonZero(source[f]))
        ++f;
    if (f >= count || p > count - f)
        return;
    const int first = f + p - 1;
    Ext window = 0;
    for (int k = f; k <= first; ++k)
        window += In(source[k]);
    // The running sum lives in a float, as it would in the output element.
    float sum = Out(window);
    const float div = static_cast<float>(p);
    output[first] = Out(sum / div);
    for (int j = first + 1; j < count; ++j) {
        sum = Out(static_cast<Ext>(sum) + (static_cast<Ext>(In(source[j])) - In(source[j - p])));
        output[j] = Out(sum / div);
    }
}

void CalcExponentialAverage(const float* source, float* output, int period, int count, int start)
{
    const int s = Start(start);
    if (s >= count)
        return;
    const Ema ema(period);
    float prev = In(source[s]);
    output[s] = prev;
    for (int i = s + 1; i < count; ++i) {
        prev = ema.Next(prev, In(source[i]));
        output[i] = prev;
    }
}

void CalcMovingSum(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return;
    if (count < p) {
        for (int j = 0; j < count; ++j)
            output[j] = 0.0f;
        return;
    }
    Ext sum = 0;
    for (int k = 0; k < p; ++k)
        sum += In(source[k]);
    for (int j = 0; j < p - 1; ++j)
        output[j] = 0.0f;
    output[p - 1] = Out(sum);
    for (int j = p; j < count; ++j) {
        sum = sum + In(source[j]) - In(source[j - p]);
        output[j] = Out(sum);
    }
}

void CalcWeightedAverage(const float* values, const float* weights, float* output, int period,
                         int count)
{
    const int p = Period(period);
    CalcMovingSum(weights, output, p, count);
    for (int j = p - 1; j < count; ++j) {
        const float w = output[j];
        if (!(std::fabs(static_cast<double>(w)) > 0.0001)) {
            output[j] = 0.0f;
            continue;
        }
        Ext acc = 0;
        for (int k = j - p + 1; k <= j; ++k)
            acc += static_cast<Ext>(In(weights[k])) / w * In(values[k]);
        output[j] = Out(acc);
    }
}

void CalcWilderSum(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return;
    // The first window is summed before any output is written, so the function
    // also works in place.
    Ext sum = 0;
    if (count >= p)
        for (int k = 0; k < p; ++k)
            sum += In(source[k]);
    const int zeros = (count < p ? count : p - 1);
    for (int j = 0; j < zeros; ++j)
        output[j] = 0.0f;
    if (count < p)
        return;
    output[p - 1] = Out(sum);
    for (int j = p; j < count; ++j) {
        sum = sum - sum / p + In(source[j]);
        output[j] = Out(sum);
    }
}

void CalcWilderAverage(const float* source, float* output, int period, int count, int start)
{
    const int p = Period(period);
    const int s = Start(start);
    if (count - s < p)
        return;
    Ext sum = 0;
    for (int k = s; k < s + p; ++k)
        sum += In(source[k]);
    for (int j = s; j < s + p - 1; ++j)
        output[j] = 0.0f;
    float prev = Out(sum / p);
    output[s + p - 1] = prev;
    for (int j = s + p; j < count; ++j) {
        prev = Out((static_cast<Ext>(p - 1) * prev + In(source[j])) / p);
        output[j] = prev;
    }
}

void CalcMomentum(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    for (int j = 0; j < count && j < p; ++j)
        output[j] = 0.0f;
    for (int j = p; j < count; ++j)
        output[j] = Out(source[j] - source[j - p]);
}

void CalcCumulativeSum(const float* source, float* output, float initial, int count)
{
    if (count <= 0)
        return;
    float sum = Out(In(initial) + In(source[0]));
    output[0] = sum;
    for (int j = 1; j < count; ++j) {
        sum = Out(sum + In(source[j]));
        output[j] = sum;
    }
}

void CalcPercentBands(const float* source, float* upper, float* lower, float upperFactor,
                      float lowerFactor, int count)
{
    for (int j = 0; j < count; ++j) {
        upper[j] = Out(upperFactor * source[j]);
        lower[j] = Out(lowerFactor * source[j]);
    }
}
