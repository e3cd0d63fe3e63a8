// Series arithmetic and in-place cleaning of the indicator library.
//
// A single IEEE operation on two floats rounded once to float gives the same
// value as that operation in extended precision rounded to float, so the
// one-operation functions below work in float directly.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

using namespace pv::series;

// Bars before the start are not written, so they keep what the output held.
void SubtractSeries(const float* a, const float* b, float* out, int count, int start)
{
    for (int j = Start(start); j < count; ++j)
        out[j] = Out(a[j] - b[j]);
}

namespace {

// (a / b - 1) x 100 of bar j in extended precision, as CalcPercentDiff stores
// it.
inline float PercentDiffAt(const float* a, const float* b, int j) {
    // For example, a = 110 and b = 100 give (1.1 - 1) x 100 = 10.
    return NonZero(b[j]) ? Out((static_cast<Ext>(a[j]) / b[j] - 1) * 100) : 0.0f;
}

// The percent differences of bars j .. count - 1 by vectors of doubles: each
// lane does the scalar step's operations (a division, a subtraction and a
// multiplication in double, then Out()), so every float is the same; a lane
// whose b is not non-zero (|b| below 0.00001 in double, or not a number)
// stores 0.
void PercentDiffSse2(const float* a, const float* b, float* out, int j, int count) {
    const __m128d one = _mm_set1_pd(1.0), hundred = _mm_set1_pd(100.0), least = _mm_set1_pd(0.00001);
    // Clears the sign bit, which gives the absolute value of a double.
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    for (; j + 2 <= count; j += 2) {
        const __m128d x = _mm_cvtps_pd(Load2(a + j)), y = _mm_cvtps_pd(Load2(b + j));
        // The comparison is false for a value that is not a number, so such a lane gets an
        // all-zero mask.
        const __m128d valid = _mm_cmpge_pd(_mm_and_pd(y, magnitude), least);
        // The division runs in both lanes, even where b is zero; the mask then turns the unusable
        // quotient into 0 before it is narrowed to float.
        const __m128d q = _mm_mul_pd(_mm_sub_pd(_mm_div_pd(x, y), one), hundred);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + j), Out2(_mm_and_pd(q, valid)));
    }
    for (; j < count; ++j)
        out[j] = PercentDiffAt(a, b, j);
}

[[gnu::target("avx2")]] void PercentDiffAvx2(const float* a, const float* b, float* out, int j, int count) {
    const __m256d one = _mm256_set1_pd(1.0), hundred = _mm256_set1_pd(100.0), least = _mm256_set1_pd(0.00001);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    for (; j + 4 <= count; j += 4) {
        const __m256d x = _mm256_cvtps_pd(_mm_loadu_ps(a + j)), y = _mm256_cvtps_pd(_mm_loadu_ps(b + j));
        const __m256d valid = _mm256_cmp_pd(_mm256_and_pd(y, magnitude), least, _CMP_GE_OQ);
        const __m256d q = _mm256_mul_pd(_mm256_sub_pd(_mm256_div_pd(x, y), one), hundred);
        _mm_storeu_ps(out + j, Out4(_mm256_and_pd(q, valid)));
    }
    // Clears the upper register halves before the scalar tail, avoiding the cost some processors
    // charge for mixing AVX and SSE code.
    _mm256_zeroupper();
    for (; j < count; ++j)
        out[j] = PercentDiffAt(a, b, j);
}

[[gnu::target(PV_AVX512)]] void PercentDiffAvx512(const float* a, const float* b, float* out, int j,
                                                  int count) {
    const __m512d one = _mm512_set1_pd(1.0), hundred = _mm512_set1_pd(100.0), least = _mm512_set1_pd(0.00001);
    const __m512d largest = _mm512_set1_pd(FLT_MAX);
    for (; j < count; j += 8) {
        // The last round covers the remaining bars with a partial mask, so no scalar tail is
        // needed: 3 bars left give (1 << 3) - 1 = 7, the lowest three lanes. The masked loads and
        // store leave memory past the arrays untouched.
        const __mmask8 lanes = count - j >= 8 ? 0xff : static_cast<__mmask8>((1u << (count - j)) - 1);
        const __m512d x = _mm512_cvtps_pd(_mm256_maskz_loadu_ps(lanes, a + j));
        const __m512d y = _mm512_cvtps_pd(_mm256_maskz_loadu_ps(lanes, b + j));
        const __mmask8 valid = _mm512_cmp_pd_mask(_mm512_abs_pd(y), least, _CMP_GE_OQ);
        // Only valid lanes are divided. The others get quotient 0 and so reach -100 here, which
        // the keep mask must clear.
        const __m512d q = _mm512_mul_pd(_mm512_sub_pd(_mm512_maskz_div_pd(valid, x, y), one), hundred);
        // Also drops results too large for a float, as well as infinities and values that are not
        // numbers; these lanes store 0.
        const __mmask8 keep = valid & _mm512_cmp_pd_mask(_mm512_abs_pd(q), largest, _CMP_LE_OQ);
        _mm256_mask_storeu_ps(out + j, lanes, _mm512_maskz_cvtpd_ps(keep, q));
    }
    _mm256_zeroupper();
}

} // namespace

// Finds the first bar where both series are non-zero and hands the rest to one vector form.
// Earlier bars of the output are not written. After that bar a zero in b gives 0, while a zero in
// a gives -100.
void CalcPercentDiff(const float* a, const float* b, float* out, int count)
{
    int j = 0;
    while (j < count && !(NonZero(a[j]) && NonZero(b[j])))
        ++j;
    if (Avx512Form())
        PercentDiffAvx512(a, b, out, j, count);
    else if (Avx2Form())
        PercentDiffAvx2(a, b, out, j, count);
    else
        PercentDiffSse2(a, b, out, j, count);
}

void CalcDifference(const float* a, const float* b, float* out, int count)
{
    // Tests the magnitude, so negative values count as valid. It decides only where the output
    // starts: from there on the bars are subtracted whatever they hold, so a later a = 0 with b =
    // 3 gives -3.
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
    // Decided once for the whole series: a divisor of 0.00005 gives all zeros, while -2 divides
    // normally.
    const bool usable = std::fabs(static_cast<double>(divisor)) > 0.0001;
    for (int j = 0; j < count; ++j)
        output[j] = usable ? Out(source[j] / divisor) : 0.0f;
}

void CalcNormalizedRatio(const float* a, const float* b, float* out, int count)
{
    int i = 0;
    while (i < count && !(Above4(a[i]) && Above4(b[i])))
        ++i;
    // Without a bar where both series are usable there is no base, and the output is left
    // unwritten.
    if (i >= count)
        return;
    // The ratio at this bar becomes 100. With a base of 50 / 25 = 2, a later 60 / 24 = 2.5 gives
    // 125.
    const Ext base = static_cast<Ext>(a[i]) / b[i];
    const bool baseOk = base > 0.0001;
    float prev = 0.0f;
    // Starts at bar 0 rather than at the base bar, so the whole output is filled. A bar without a
    // usable b repeats the previous result, or 0 when there is none yet.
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
    // When no value is valid the whole array becomes zero and `count` is returned, so the callers'
    // loops do not run.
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
    // Starts after the first valid bar, so the previous value is already valid or filled: 0, 5, 0,
    // 0, 7 becomes 0, 5, 5, 5, 7.
    for (++j; j < count; ++j)
        if (!Above5(values[j]))
            values[j] = values[j - 1];
}

void ZeroInvalidValues(float* values, int count)
{
    // The first valid bar needs no second test. The negated comparison zeroes negative values and
    // those that are not numbers as well.
    for (int j = ZeroLeading(values, count) + 1; j < count; ++j)
        if (!(static_cast<double>(values[j]) >= 0.0001))
            values[j] = 0.0f;
}

void DivideSeries(float* values, const float* divisors, int count)
{
    // Leading values are cleaned even when no divisors are given. Later, a bar whose divisor is
    // not usable keeps its value undivided.
    const int first = ZeroLeading(values, count);
    if (!divisors)
        return;
    for (int j = first; j < count; ++j)
        if (Above4(divisors[j]))
            values[j] = Out(values[j] / divisors[j]);
}

void MultiplySeries(float* values, const float* factors, int count)
{
    // Same order as in DivideSeries: cleaning happens with or without factors, and a bar without a
    // usable factor keeps its value.
    const int first = ZeroLeading(values, count);
    if (!factors)
        return;
    for (int j = first; j < count; ++j)
        if (Above4(factors[j]))
            values[j] = Out(values[j] * factors[j]);
}

void FillGapsFromSeries(float* values, const float* source, int count)
{
    // Nothing is filled before the source's first usable bar. Values 0, 0, 8, 0 with source 0, 4,
    // 5, 6 become 0, 4, 8, 6.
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
    // The first usable bar has no earlier close to rely on, so it takes its own, and it is not
    // held to the bar's range.
    if (!Above4(open[j]))
        open[j] = In(close[j]);
    for (++j; j < count; ++j) {
        if (!Above4(open[j]))
            open[j] = In(close[j - 1]);
        // Keeps given and filled opens alike within the bar's range: a previous close of 10 used
        // in a bar from 10.5 to 11 becomes 10.5.
        if (open[j] < In(low[j]))
            open[j] = In(low[j]);
        else if (open[j] > In(high[j]))
            open[j] = In(high[j]);
    }
}
