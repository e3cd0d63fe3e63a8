// Averages and sums of the indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cfloat>
#include <cmath>
#include <cstdint>

using namespace pv::series;

namespace {

// Whether each of the four bars from x and the bar p before it lie within
// 2^100 and their difference is a float (the error of their float
// difference, by Knuth's two-sum, is 0).
inline bool FloatChanges4(const float* x, int p)
{
    const __m128 a = _mm_loadu_ps(x), b = _mm_loadu_ps(x - p);
    const __m128 s = _mm_sub_ps(a, b), bb = _mm_sub_ps(s, a);
    const __m128 error = _mm_sub_ps(_mm_sub_ps(a, _mm_sub_ps(s, bb)), _mm_add_ps(b, bb));
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), limit = _mm_set1_ps(0x1p100f);
    const __m128 inside = _mm_and_ps(_mm_cmple_ps(_mm_and_ps(a, magnitude), limit),
                                     _mm_cmple_ps(_mm_and_ps(b, magnitude), limit));
    return _mm_movemask_ps(_mm_and_ps(inside, _mm_cmpeq_ps(error, _mm_setzero_ps()))) == 0xf;
}

} // namespace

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
    // The running sums a stretch at a time, then their quotients (unless the
    // output overlaps the source, which the plain loop then reads as written).
    const bool apart = Apart(output, source, count);
    constexpr int kStretch = 256;
    float sums[kStretch];
    for (int j = first + 1; j < count;) {
        const int end = apart ? std::min(count, j + kStretch) : j + 1;
        int k = j;
        while (k < end) {
            // Eight bars whose changes are floats (always when a bar and the
            // bar p before it lie within a factor of two), none of them nor the
            // sum near the float range's end: each step is one float addition,
            // as a float sum rounded through double is the float sum (double
            // has more than twice float's digits).
            if (k + 8 <= end && std::fabs(sum) <= 0x1p100f && FloatChanges4(source + k, p) &&
                FloatChanges4(source + k + 4, p)) [[likely]] {
                for (int l = 0; l < 8; ++l, ++k)
                    sums[k - j] = sum = sum + (source[k] - source[k - p]);
            } else {
                sums[k - j] = sum = Out(static_cast<Ext>(sum) + (static_cast<Ext>(In(source[k])) - In(source[k - p])));
                ++k;
            }
        }
        // Each sum is finite, and so its quotient.
        for (k = j; k < end; ++k)
            output[k] = sums[k - j] / div;
        j = end;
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

namespace {

// The moving sums of bars j, j + 1, .. four at a time, when every sum is
// exact: the four changes added up first, then to the sum of the bar before.
// `sum` comes in as that of bar j - 1 and goes out as that of the last bar
// done; returns the next bar.
[[gnu::target("avx2")]] int MovingSumQuads(const float* source, float* output, int p, int count, int j, Ext& sum)
{
    __m256d s = _mm256_set1_pd(sum);
    for (; j + 4 <= count; j += 4) {
        s = _mm256_add_pd(Last4(s), Prefix4(_mm256_sub_pd(LoadIn4(source + j), LoadIn4(source + j - p))));
        _mm_storeu_ps(output + j, Out4(s));
    }
    sum = _mm256_cvtsd_f64(Last4(s));
    return j;
}

} // namespace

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
    if (ScanSums(source, count, static_cast<Ext>(p) + 8).exact) {
        // Every sum is exact (also those of the changes of four bars), so the
        // bar's change can be formed first: one addition per bar waits on the
        // one before, or one per four bars with AVX2 where the output does not
        // overlap the source.
        int j = p;
        if (Avx2Form() && Apart(output, source, count))
            j = MovingSumQuads(source, output, p, count, j, sum);
        for (; j < count; ++j) {
            sum += static_cast<Ext>(In(source[j])) - In(source[j - p]);
            output[j] = Out(sum);
        }
        return;
    }
    for (int j = p; j < count; ++j) {
        sum = sum + In(source[j]) - In(source[j - p]);
        output[j] = Out(sum);
    }
}

namespace {

// The weighted average of the window ending at bar j with weight sum w (|w| >
// 0.0001), term by term as defined.
float WeightedWindow(const float* values, const float* weights, int p, int j, float w)
{
    Ext acc = 0;
    for (int k = j - p + 1; k <= j; ++k)
        acc += static_cast<Ext>(In(weights[k])) / w * In(values[k]);
    return Out(acc);
}

// Each window's terms weight / W x value add up to S / W, S the sum of the
// products weight x value (each exact in double). S runs from bar to bar and
// is summed afresh every kSpan bars, so its error stays below a bound from the
// stretch's largest product; the defined term-by-term sum lies within (p + 2)
// units of roundoff of sum |weight x value| / |W| of S / W. Where every value
// in that range rounds to the same non-zero float, that float is the defined
// result; otherwise (rarely, and for zeros, whose sign a bound cannot tell)
// the window is summed term by term. Per stretch the running sums go first,
// then the windows two (SSE2) or four (AVX2) at a time.
class WeightedStretches {
public:
    static constexpr int kSpan = 256;

    WeightedStretches(const float* values, const float* weights, float* output, int p)
        : m_values(values), m_weights(weights), m_output(output), m_p(p) {}

    /// The stretch of windows ending at bars i .. end - 1, whose weight sums
    /// are in the output.
    void Run(int i, int end)
    {
        const int p = m_p;
        Ext s, a, top;
        FirstWindow(i, s, a, top);
        // Two bars a step: the pair's changes are added up first.
        const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)), zero = _mm_setzero_pd();
        auto products = [this](int k) {
            return _mm_mul_pd(_mm_cvtps_pd(In4(Load2(m_weights + k))), _mm_cvtps_pd(In4(Load2(m_values + k))));
        };
        __m128d sum = _mm_set1_pd(s), total = _mm_set1_pd(a), largest = _mm_set1_pd(top);
        int j = i + 1;
        for (; j + 2 <= end; j += 2) {
            const __m128d in = products(j), out = products(j - p);
            const __m128d d = _mm_sub_pd(in, out);
            const __m128d m = _mm_sub_pd(_mm_and_pd(in, absMask), _mm_and_pd(out, absMask));
            sum = _mm_add_pd(_mm_unpackhi_pd(sum, sum), _mm_add_pd(d, _mm_unpacklo_pd(zero, d)));
            total = _mm_add_pd(_mm_unpackhi_pd(total, total), _mm_add_pd(m, _mm_unpacklo_pd(zero, m)));
            largest = _mm_max_pd(largest, _mm_and_pd(in, absMask));
            _mm_storeu_pd(m_sums + (j - i), sum);
            _mm_storeu_pd(m_magnitudes + (j - i), total);
        }
        s = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
        a = _mm_cvtsd_f64(_mm_unpackhi_pd(total, total));
        top = std::max(_mm_cvtsd_f64(largest), _mm_cvtsd_f64(_mm_unpackhi_pd(largest, largest)));
        SumsTail(i, j, end, s, a, top);
        SetBounds(top);
        j = i;
        const __m128d magnitude = absMask;
        for (; j + 2 <= end; j += 2) {
            const __m128 w = _mm_setr_ps(m_output[j], m_output[j + 1], 1.0f, 1.0f);
            const __m128d wd = _mm_cvtps_pd(w);
            const __m128d valid = _mm_cmpgt_pd(_mm_and_pd(wd, magnitude), _mm_set1_pd(0.0001));
            const __m128d inverse = _mm_div_pd(_mm_set1_pd(1.0), wd);
            const __m128d x = _mm_mul_pd(_mm_loadu_pd(m_sums + (j - i)), inverse);
            const __m128 c = _mm_cvtpd_ps(x);
            const __m128d e = _mm_add_pd(
                _mm_add_pd(_mm_mul_pd(_mm_mul_pd(_mm_add_pd(_mm_set1_pd(m_drift),
                                                            _mm_mul_pd(_mm_set1_pd(m_spread),
                                                                       _mm_add_pd(_mm_loadu_pd(m_magnitudes + (j - i)),
                                                                                  _mm_set1_pd(m_drift)))),
                                                 _mm_and_pd(inverse, magnitude)),
                                      _mm_set1_pd(1 + 4 * kUnit)),
                           _mm_mul_pd(_mm_and_pd(x, magnitude), _mm_set1_pd(4 * kUnit))),
                _mm_set1_pd(0x1p-1000));
            // The neighbouring floats of c: one step away from zero is +1 on
            // the bits of a positive float and -1 on those of a negative one.
            const __m128i bits = _mm_castps_si128(c);
            const __m128i sign = _mm_srai_epi32(bits, 31);
            const __m128i step = _mm_sub_epi32(_mm_xor_si128(_mm_set1_epi32(1), sign), sign);
            const __m128d cd = _mm_cvtps_pd(c), half = _mm_set1_pd(0.5);
            const __m128d hi = _mm_mul_pd(_mm_add_pd(cd, _mm_cvtps_pd(_mm_castsi128_ps(_mm_add_epi32(bits, step)))), half);
            const __m128d lo = _mm_mul_pd(_mm_add_pd(cd, _mm_cvtps_pd(_mm_castsi128_ps(_mm_sub_epi32(bits, step)))), half);
            const __m128d cMagnitude = _mm_and_pd(cd, magnitude);
            const __m128d usable = _mm_and_pd(_mm_cmplt_pd(cMagnitude, _mm_set1_pd(FLT_MAX)),
                                              _mm_cmpneq_pd(cMagnitude, _mm_setzero_pd()));
            const __m128d settled = _mm_and_pd(_mm_cmpgt_pd(_mm_sub_pd(x, e), _mm_min_pd(lo, hi)),
                                               _mm_cmplt_pd(_mm_add_pd(x, e), _mm_max_pd(lo, hi)));
            const int ok = _mm_movemask_pd(_mm_and_pd(usable, settled));
            const int has = _mm_movemask_pd(valid);
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, c);
            for (int l = 0; l < 2; ++l)
                Settle(j + l, has >> l & 1, ok >> l & 1, lanes[l]);
        }
        WindowsTail(i, j, end);
    }

    /// Run with AVX2: four bars a step, the four changes added up as prefix
    /// sums first.
    [[gnu::target("avx2")]] void RunAvx2(int i, int end)
    {
        const int p = m_p;
        Ext s, a, top;
        FirstWindow(i, s, a, top);
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        __m256d sum = _mm256_set1_pd(s), total = _mm256_set1_pd(a), largest = _mm256_set1_pd(top);
        int j = i + 1;
        for (; j + 4 <= end; j += 4) {
            const __m256d in = _mm256_mul_pd(LoadIn4(m_weights + j), LoadIn4(m_values + j));
            const __m256d out = _mm256_mul_pd(LoadIn4(m_weights + j - p), LoadIn4(m_values + j - p));
            const __m256d inMagnitude = _mm256_and_pd(in, magnitude);
            sum = _mm256_add_pd(Last4(sum), Prefix4(_mm256_sub_pd(in, out)));
            total = _mm256_add_pd(Last4(total), Prefix4(_mm256_sub_pd(inMagnitude, _mm256_and_pd(out, magnitude))));
            largest = _mm256_max_pd(largest, inMagnitude);
            _mm256_storeu_pd(m_sums + (j - i), sum);
            _mm256_storeu_pd(m_magnitudes + (j - i), total);
        }
        s = _mm256_cvtsd_f64(Last4(sum));
        a = _mm256_cvtsd_f64(Last4(total));
        alignas(32) Ext tops[4];
        _mm256_store_pd(tops, largest);
        top = std::max(std::max(tops[0], tops[1]), std::max(tops[2], tops[3]));
        SumsTail(i, j, end, s, a, top);
        SetBounds(top);
        const __m256d drift = _mm256_set1_pd(m_drift), spread = _mm256_set1_pd(m_spread);
        const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
        j = i;
        for (; j + 4 <= end; j += 4) {
            const __m256d wd = _mm256_cvtps_pd(_mm_loadu_ps(m_output + j));
            const int has = _mm256_movemask_pd(
                _mm256_cmp_pd(_mm256_and_pd(wd, magnitude), _mm256_set1_pd(0.0001), _CMP_GT_OQ));
            const __m256d inverse = _mm256_div_pd(_mm256_set1_pd(1.0), wd);
            const __m256d x = _mm256_mul_pd(_mm256_loadu_pd(m_sums + (j - i)), inverse);
            const __m128 c = _mm256_cvtpd_ps(x);
            const __m256d e = _mm256_add_pd(
                _mm256_add_pd(
                    _mm256_mul_pd(
                        _mm256_mul_pd(_mm256_add_pd(drift, _mm256_mul_pd(spread, _mm256_add_pd(_mm256_loadu_pd(m_magnitudes + (j - i)), drift))),
                                      _mm256_and_pd(inverse, magnitude)),
                        _mm256_set1_pd(1 + 4 * kUnit)),
                    _mm256_mul_pd(_mm256_and_pd(x, magnitude), _mm256_set1_pd(4 * kUnit))),
                _mm256_set1_pd(0x1p-1000));
            // The neighbouring floats of c, as in Run.
            const __m128i bits = _mm_castps_si128(c);
            const __m128i sign = _mm_srai_epi32(bits, 31);
            const __m128i step = _mm_sub_epi32(_mm_xor_si128(_mm_set1_epi32(1), sign), sign);
            const __m256d cd = _mm256_cvtps_pd(c);
            const __m256d hi = _mm256_mul_pd(
                _mm256_add_pd(cd, _mm256_cvtps_pd(_mm_castsi128_ps(_mm_add_epi32(bits, step)))), half);
            const __m256d lo = _mm256_mul_pd(
                _mm256_add_pd(cd, _mm256_cvtps_pd(_mm_castsi128_ps(_mm_sub_epi32(bits, step)))), half);
            const __m256d cMagnitude = _mm256_and_pd(cd, magnitude);
            const __m256d usable = _mm256_and_pd(_mm256_cmp_pd(cMagnitude, _mm256_set1_pd(FLT_MAX), _CMP_LT_OQ),
                                                 _mm256_cmp_pd(cMagnitude, zero, _CMP_NEQ_OQ));
            const __m256d settled =
                _mm256_and_pd(_mm256_cmp_pd(_mm256_sub_pd(x, e), _mm256_min_pd(lo, hi), _CMP_GT_OQ),
                              _mm256_cmp_pd(_mm256_add_pd(x, e), _mm256_max_pd(lo, hi), _CMP_LT_OQ));
            const int ok = _mm256_movemask_pd(_mm256_and_pd(usable, settled));
            if ((ok & has) == 15) {
                _mm_storeu_ps(m_output + j, c);
                continue;
            }
            alignas(16) float lanes[4];
            _mm_store_ps(lanes, c);
            for (int l = 0; l < 4; ++l)
                Settle(j + l, has >> l & 1, ok >> l & 1, lanes[l]);
        }
        WindowsTail(i, j, end);
    }

private:
    Ext Product(int k) const { return static_cast<Ext>(In(m_weights[k])) * In(m_values[k]); }

    // The sums of the stretch's first window (ending at bar i); the largest
    // product over the stretch's windows is found on the way.
    void FirstWindow(int i, Ext& s, Ext& a, Ext& top)
    {
        s = 0, a = 0, top = 0;
        for (int k = i - m_p + 1; k <= i; ++k) {
            const Ext t = Product(k);
            s += t;
            a += std::fabs(t);
            top = std::fabs(t) > top ? std::fabs(t) : top;
        }
        m_sums[0] = s, m_magnitudes[0] = a;
    }

    // The running sums of the bars from j to the stretch's end, one at a time.
    void SumsTail(int i, int j, int end, Ext s, Ext a, Ext& top)
    {
        for (; j < end; ++j) {
            const Ext in = Product(j), out = Product(j - m_p);
            s += in - out;
            a += std::fabs(in) - std::fabs(out);
            top = std::fabs(in) > top ? std::fabs(in) : top;
            m_sums[j - i] = s, m_magnitudes[j - i] = a;
        }
    }

    // Each rounding is of a sum of at most p + 8 products.
    void SetBounds(Ext top)
    {
        m_drift = static_cast<Ext>(m_p + 8) * (m_p + 2 * kSpan) * 1.0625 * kUnit * top;
        m_spread = (m_p + 2) * kUnit * 1.0625;
    }

    // Bar j's result: 0 without a weight sum, the candidate c where it is
    // certain, else the window term by term.
    void Settle(int j, bool has, bool ok, float c)
    {
        m_output[j] = !has ? 0.0f : ok ? c : WeightedWindow(m_values, m_weights, m_p, j, m_output[j]);
    }

    // The windows from j to the stretch's end, one at a time.
    void WindowsTail(int i, int j, int end)
    {
        for (; j < end; ++j) {
            const float w = m_output[j];
            if (!(std::fabs(static_cast<double>(w)) > 0.0001)) {
                m_output[j] = 0.0f;
                continue;
            }
            const Ext inverse = 1 / static_cast<Ext>(w);
            const Ext x = m_sums[j - i] * inverse;
            const float c = static_cast<float>(x);
            const Ext e = (m_drift + m_spread * (m_magnitudes[j - i] + m_drift)) * std::fabs(inverse) *
                              (1 + 4 * kUnit) +
                          std::fabs(x) * (4 * kUnit) + 0x1p-1000;
            Ext lo = 0, hi = 0;
            const bool usable = std::fabs(c) < FLT_MAX && c != 0.0f;
            if (usable)
                RoundingInterval(c, lo, hi);
            Settle(j, true, usable && x - e > lo && x + e < hi, c);
        }
    }

    const float* m_values;
    const float* m_weights;
    float* m_output;
    int m_p;
    Ext m_drift = 0, m_spread = 0;
    Ext m_sums[kSpan], m_magnitudes[kSpan];
};

// The windows ending at bars i .. end - 1 (i >= p) by WeightedStretches (its
// AVX2 form), when the weights' moving sums are exact (so carried in any
// order): w is W at bar i - 1.
void WeightedFromExactSums(const float* values, const float* weights, float* output, int p, int i, int end,
                           Ext w) {
    for (int j = i; j < end; ++j) {
        w += static_cast<Ext>(weights[j]) - weights[j - p];
        output[j] = Out(w);
    }
    WeightedStretches stretches(values, weights, output, p);
    for (int k = i; k < end; k += WeightedStretches::kSpan)
        stretches.RunAvx2(k, std::min(end, k + WeightedStretches::kSpan));
}

// Bars 0 .. p - 1, once the weights' sums are known exact: zeros, then the
// first window as defined.
void WeightedFirstBars(const float* values, const float* weights, float* output, int p) {
    Ext w = 0;
    for (int k = 0; k < p; ++k)
        w += weights[k];
    const float first = Out(w);
    for (int j = 0; j < p - 1; ++j)
        output[j] = 0.0f;
    output[p - 1] = std::fabs(static_cast<double>(first)) > 0.0001
                        ? WeightedWindow(values, weights, p, p - 1, first)
                        : 0.0f;
}

// The weighted average in one pass, eight bars a step (AVX-512), where the
// weights' moving sums are exact: the weight sum W, the sum S of the products
// weight x value and the quotient come out of one loop, with no series in
// between. Each stretch of kStretch windows starts from a fresh sum of the
// products of the window before it.
//
// Exactness of W: weights of one sign that are whole numbers below
// 2^53 / max(p, 16) have exact sums (ScanSums with the step 1; eight bars'
// changes add up to sums of 16 weights), checked on the way; other weights
// leave the pass at the first stretch that has one, and ScanSums decides.
// Below 2^31 / max(p, 16) (volumes, say) the sums are taken in 32-bit
// integers; a stretch with larger weights runs again in doubles.
//
// The bound. Let T be the largest |weight| times the largest |value| that a
// stretch touches (so |weight x value| <= T, each product exact in double)
// and u = 2^-53. The fresh sum, in any order, is within (p - 1) x p x uT of
// the true one; each step of eight bars adds at most 8 x 2uT (its eight
// changes), 3 x 16uT (the three levels of their prefix sums, each a sum of at
// most 16 products) and (p + 1)uT (the carry), so after G steps S is off by
// at most E = (p(p - 1) + G(p + 65))uT (with 1/16 added for second-order
// terms and the roundings of the bounds themselves). When the weights have
// one sign and the values have one sign, so have the products, whose
// magnitudes then add up to |S| + E at most; the defined term-by-term sum
// lies within spread = (p + 2)u of that over |W| of S / W (as in
// WeightedStretches), so within (E (1 + spread) + spread |S|) / |W|. Where
// |S| >= E (1 + spread) 2^k that is (2^-k + spread)|S / W|, and x, the
// rounded S / W, is within (2^-k + spread + 2u)|x| of the defined sum. Where
// x (1 - d) and x (1 + d), d that plus a few u for their own roundings, round
// to the same finite non-zero float, so does every value between them
// (rounding, also from double to float, is monotone): that float is the
// result. Elsewhere the window is summed term by term. k is chosen per stretch
// from its first window's sum, so that |S| >= E 2^k holds with room.
//
// T is guessed before the stretch runs (twice that of the stretch before, or
// of the window before it) and measured while it runs; a stretch whose
// inputs were larger runs again with the measured T. A stretch whose weights
// or values are not of one sign (or that meets a value that is not finite,
// which leaves S not finite) is left to WeightedStretches.
class WeightedEights {
public:
    static constexpr int kStretch = 1024;

    WeightedEights(const float* values, const float* weights, float* output, int p)
        : m_values(values), m_weights(weights), m_output(output), m_p(p) {}

    /// The whole series (count > p, the output apart from the inputs). With
    /// `checkWhole` the weights are checked as above; false (and the output
    /// of no use) when that fails. Without it their sums must be known exact.
    [[gnu::target(PV_AVX512)]] bool Run(int count, bool checkWhole)
    {
        if (!Windows(m_p, count, checkWhole))
            return false;
        FirstBars();
        return true;
    }

    /// The windows ending at bars from .. to - 1 (from >= p), as Run.
    [[gnu::target(PV_AVX512)]] bool Windows(int from, int to, bool checkWhole)
    {
        Ext w = 0;
        for (int k = from - m_p; k < from; ++k)
            w += m_weights[k];
        Ext guess = 0;
        bool small = checkWhole;
        for (int i = from; i < to; i += kStretch) {
            const int end = std::min(to, i + kStretch);
            small = small && std::fabs(w) < 0x1p31;
            Outcome o = small ? Stretch<true>(i, end, w, guess, checkWhole) : Stretch<false>(i, end, w, guess, checkWhole);
            if (checkWhole && !o.exact)
                return false;
            if (small && !o.small) {
                small = false;
                o = Stretch<false>(i, end, w, guess, false);
            }
            if (o.oneSign && o.finite && !o.bounded)
                o = small ? Stretch<true>(i, end, w, o.top, false) : Stretch<false>(i, end, w, o.top, false);
            if (!(o.oneSign && o.finite))
                Fallback(i, end, w);
            w = o.weightSum;
            guess = o.finite ? 2 * o.top : 0;
        }
        return true;
    }

    /// Bars 0 .. p - 1 (WeightedFirstBars).
    void FirstBars() { WeightedFirstBars(m_values, m_weights, m_output, m_p); }

private:
    struct Outcome {
        bool exact = false, small = false, oneSign = false, finite = false, bounded = false;
        Ext top = 0;         // T measured
        Ext weightSum = 0;   // W at the stretch's last bar
    };

    // Each lane the sum of itself and the lanes below it, added as Prefix8
    // does, with zeros shifted in.
    [[gnu::target(PV_AVX512)]] static __m512d Prefix(__m512d d)
    {
        const __m512i zero = _mm512_setzero_si512();
        d = _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, _mm512_castpd_si512(d), zero, 7)));
        d = _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, _mm512_castpd_si512(d), zero, 6)));
        return _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, _mm512_castpd_si512(d), zero, 4)));
    }

    // Eight floats as doubles.
    [[gnu::target(PV_AVX512)]] static __m512d Wide(__m256 v) { return _mm512_maskz_cvtps_pd(0xff, v); }

    // From the lanes' largest and smallest bits (as signed integers) of a set
    // of floats: whether they are of one sign (as bits: -0 is negative), and
    // then the largest magnitude.
    [[gnu::target(PV_AVX512)]] static bool OneSign(__m256i high, __m256i low, float& largest)
    {
        alignas(32) std::int32_t highs[8], lows[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(highs), high);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lows), low);
        const std::int32_t top = *std::max_element(highs, highs + 8), bottom = *std::min_element(lows, lows + 8);
        largest = std::bit_cast<float>(top & 0x7fffffff);
        return (top < 0) == (bottom < 0);
    }

    [[gnu::target(PV_AVX512)]] static Ext Total(__m512d v)
    {
        alignas(64) Ext lanes[8];
        _mm512_store_pd(lanes, v);
        Ext total = 0;
        for (const Ext lane : lanes)
            total += lane;
        return total;
    }

    // Each lane the sum of itself and the lanes below it (exact integers).
    [[gnu::target(PV_AVX512)]] static __m256i PrefixWhole(__m256i d)
    {
        const __m256i zero = _mm256_setzero_si256();
        d = _mm256_add_epi32(d, _mm256_maskz_alignr_epi32(0xff, d, zero, 7));
        d = _mm256_add_epi32(d, _mm256_maskz_alignr_epi32(0xff, d, zero, 6));
        return _mm256_add_epi32(d, _mm256_maskz_alignr_epi32(0xff, d, zero, 4));
    }

    // The windows ending at bars i .. end - 1 (i >= p); w is W at bar i - 1.
    // `Small`: the weights are whole and their sums (as checked) stay within
    // 32-bit integers, whose sums are exact and whose conversion to float
    // rounds as that of the same value in double does.
    template <bool Small>
    [[gnu::target(PV_AVX512)]] Outcome Stretch(int i, int end, Ext w, Ext guess, bool checkWhole)
    {
        const int p = m_p;
        const float* weights = m_weights;
        const float* values = m_values;
        auto lanes = [](int n) { return static_cast<__mmask8>(n >= 8 ? 0xff : (1u << n) - 1); };
        // Per lane the largest and smallest bits of the weights and values,
        // and whether every weight is whole.
        __m256i wHigh = _mm256_set1_epi32(INT32_MIN), wLow = _mm256_set1_epi32(INT32_MAX);
        __m256i vHigh = wHigh, vLow = wLow;
        __mmask8 whole = 0xff;
        auto track = [&](__mmask8 m, __m256 wf, __m256 vf) __attribute__((target(PV_AVX512))) {
            const __m256i wb = _mm256_castps_si256(wf), vb = _mm256_castps_si256(vf);
            wHigh = _mm256_mask_max_epi32(wHigh, m, wHigh, wb);
            wLow = _mm256_mask_min_epi32(wLow, m, wLow, wb);
            vHigh = _mm256_mask_max_epi32(vHigh, m, vHigh, vb);
            vLow = _mm256_mask_min_epi32(vLow, m, vLow, vb);
            if (checkWhole)
                whole &= _mm256_cmp_ps_mask(_mm256_round_ps(wf, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), wf, _CMP_EQ_OQ);
        };
        auto measure = [&](Outcome& o) __attribute__((target(PV_AVX512))) {
            float wTop = 0, vTop = 0;
            const bool wOne = OneSign(wHigh, wLow, wTop);
            o.oneSign = wOne && OneSign(vHigh, vLow, vTop);
            o.top = static_cast<Ext>(wTop) * vTop;
            const Ext most = static_cast<Ext>(wTop) * std::max(p, 16);
            o.exact = whole == 0xff && wOne && most < 0x1p53;
            o.small = o.exact && most < 0x1p31;
        };
        __m512d acc = _mm512_setzero_pd();
        for (int k = i - p; k < i; k += 8) {
            const __mmask8 m = lanes(i - k);
            const __m256 wf = _mm256_maskz_loadu_ps(m, weights + k), vf = _mm256_maskz_loadu_ps(m, values + k);
            track(m, wf, vf);
            acc = _mm512_add_pd(acc, _mm512_mul_pd(Wide(wf), Wide(vf)));
        }
        const Ext first = Total(acc);
        Outcome o;
        measure(o);
        const Ext top = std::max(guess, 2 * o.top);
        const Ext spread = (p + 2) * kUnit * 1.0625;
        const Ext drift = (static_cast<Ext>(p) * (p - 1) + static_cast<Ext>((end - i + 7) / 8) * (p + 65)) *
                          1.0625 * kUnit * top * (1 + spread);
        int k = 44;
        if (drift > 0) {
            const Ext room = std::fabs(first) / drift;
            k = room >= 0x1p47 ? 44 : room >= 0x1p23 ? std::ilogb(room) - 3 : 20;
        }
        const Ext d = Pow2(-k) + spread + 8 * kUnit;
        const __m512d threshold = _mm512_set1_pd(drift * Pow2(k));
        const __m512d below = _mm512_set1_pd(1 - d), above = _mm512_set1_pd(1 + d);
        const __m512d magnitude = _mm512_castsi512_pd(_mm512_set1_epi64(0x7fffffffffffffffLL));
        const __m256i magnitude32 = _mm256_set1_epi32(0x7fffffff), one32 = _mm256_set1_epi32(1);
        const __m256i limit = _mm256_set1_epi32(0x7f7ffffe);   // |c| - 1 below it: neither 0 nor FLT_MAX or more
        const __m256i least = _mm256_set1_epi32(std::bit_cast<std::int32_t>(kLeastWeight));
        const __m256i most = _mm256_set1_epi32(0x7f7fffff);
        __m512d weightSum = _mm512_set1_pd(w), sum = _mm512_set1_pd(first);
        __m256i weightWhole = _mm256_set1_epi32(Small ? static_cast<std::int32_t>(w) : 0);
        const __m256i top32 = _mm256_set1_epi32(7);
        auto group = [&](int j, __mmask8 m) __attribute__((target(PV_AVX512))) {
            const __m256 wfIn = _mm256_maskz_loadu_ps(m, weights + j), vfIn = _mm256_maskz_loadu_ps(m, values + j);
            const __m256 wfOut = _mm256_maskz_loadu_ps(m, weights + j - p);
            track(m, wfIn, vfIn);
            const __m512d wIn = Wide(wfIn), wOut = Wide(wfOut);
            const __m512d in = _mm512_mul_pd(wIn, Wide(vfIn));
            const __m512d out = _mm512_mul_pd(wOut, Wide(_mm256_maskz_loadu_ps(m, values + j - p)));
            const __m512d ds = Prefix(_mm512_sub_pd(in, out));
            const __m512d s = _mm512_add_pd(sum, ds);
            sum = _mm512_add_pd(sum, Last8(ds));
            // W as the float it is stored as: a weight to divide by where
            // above 0.0001 and below FLT_MAX (a sum beyond the float range is
            // stored as 0; one that rounds to FLT_MAX is left to the lane
            // loop below). Whole weights within 32 bits add up as integers,
            // half the width of doubles.
            __m256 wf;
            __m512d ws;
            if constexpr (Small) {
                const __m256i dw = PrefixWhole(_mm256_sub_epi32(_mm256_cvttps_epi32(wfIn), _mm256_cvttps_epi32(wfOut)));
                wf = _mm256_cvtepi32_ps(_mm256_add_epi32(weightWhole, dw));
                weightWhole = _mm256_add_epi32(weightWhole, _mm256_permutexvar_epi32(top32, dw));
            } else {
                const __m512d dw = Prefix(_mm512_sub_pd(wIn, wOut));
                ws = _mm512_add_pd(weightSum, dw);
                weightSum = _mm512_add_pd(weightSum, Last8(dw));
                wf = _mm512_maskz_cvtpd_ps(0xff, ws);
            }
            const __m256i wBits = _mm256_and_si256(_mm256_castps_si256(wf), magnitude32);
            const __mmask8 weighed = _mm256_mask_cmpgt_epu32_mask(m, wBits, least);
            const __m512d x = _mm512_div_pd(s, Wide(wf));
            const __m256i lo = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xff, _mm512_mul_pd(x, below)));
            const __m256i hi = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xff, _mm512_mul_pd(x, above)));
            const __mmask8 certain =
                (Small ? weighed : _mm256_mask_cmplt_epu32_mask(weighed, wBits, most)) &
                _mm512_cmp_pd_mask(_mm512_and_pd(s, magnitude), threshold, _CMP_GE_OQ) &
                _mm256_cmpeq_epi32_mask(lo, hi) &
                _mm256_cmplt_epu32_mask(_mm256_sub_epi32(_mm256_and_si256(lo, magnitude32), one32), limit);
            _mm256_mask_storeu_ps(m_output + j, m, _mm256_castsi256_ps(_mm256_maskz_mov_epi32(certain, lo)));
            unsigned rest = weighed & ~certain;
            if (rest != 0) {
                alignas(64) Ext sums[8];
                alignas(32) float floats[8];
                if constexpr (Small)
                    _mm256_store_ps(floats, wf);
                else
                    _mm512_store_pd(sums, ws);
                for (; rest != 0; rest &= rest - 1) {
                    const int l = std::countr_zero(rest);
                    const float wl = Small ? floats[l] : Out(sums[l]);
                    m_output[j + l] = std::fabs(static_cast<double>(wl)) > 0.0001
                                          ? WeightedWindow(values, weights, p, j + l, wl) : 0.0f;
                }
            }
        };
        int j = i;
        for (; j + 8 <= end; j += 8)
            group(j, 0xff);
        if (j < end)
            group(j, lanes(end - j));
        measure(o);
        o.bounded = o.top <= top;
        o.finite = std::isfinite(_mm512_cvtsd_f64(sum));
        o.weightSum = Small ? _mm256_cvtsi256_si32(weightWhole) : _mm512_cvtsd_f64(weightSum);
        return o;
    }

    void Fallback(int i, int end, Ext w) {
        WeightedFromExactSums(m_values, m_weights, m_output, m_p, i, end, w);
    }

public:
    // The largest float that is not above 0.0001 as a double.
    static inline const float kLeastWeight = [] {
        const float f = static_cast<float>(0.0001);
        return static_cast<double>(f) > 0.0001 ? std::nextafter(f, 0.0f) : f;
    }();

private:
    const float* m_values;
    const float* m_weights;
    float* m_output;
    int m_p;
};

// Per lane of WeightedLanes' blocks of `len` steps (their bound below): from
// the fresh sum S and T guessed, the threshold on |S| (2^k times the bound,
// k at least `least`), d and the factors 1 - d and 1 + d.
struct LaneBounds {
    alignas(64) Ext threshold[8], below[8], above[8], margin[8];

    LaneBounds(int p, int len, const Ext* sums, const Ext* limits, int least = 20) {
        const Ext spread = (p + 2) * kUnit * 1.0625;
        const Ext factor = (static_cast<Ext>(p) * (p - 1) + static_cast<Ext>(len) * (p + 3) +
                            static_cast<Ext>(p) * (p + 2)) *
                           1.0625 * kUnit * (1 + spread);
        for (int l = 0; l < 8; ++l) {
            const Ext drift = limits[l] * factor;
            int k = 44;
            if (drift > 0) {
                const Ext room = std::fabs(sums[l]) / drift;
                k = room >= 0x1p47 ? 44 : room >= 0x1p23 ? std::ilogb(room) - 3 : 20;
            }
            k = std::max(k, least);
            const Ext d = Pow2(-k) + spread + 8 * kUnit;
            threshold[l] = drift * Pow2(k);
            margin[l] = d;
            below[l] = 1 - d;
            above[l] = 1 + d;
        }
    }
};

// The weighted average with each of eight lanes running down its own eighth of
// the series (AVX-512), where the weights are whole and their sums stay within
// 32 bits (volumes, say): then each lane carries W and S from bar to bar with
// one addition each, no prefix sums, and the products and weights leaving the
// window come back from a ring of the last p. Eight bars of each lane are
// loaded at a time and turned into eight steps of all lanes (a transposition),
// and the results turned back.
//
// Blocks of kBlock steps start from fresh sums of the ring. The bound is that
// of WeightedEights, per lane, for a sum carried one bar at a time: the fresh
// sum is within (p - 1) x p x uT of the true one and each step adds at most
// 2uT (the change, at most 2T) and (p + 1)uT (the sum), so after G steps S is
// within (p(p - 1) + G(p + 3))uT. The products' magnitudes add up to at most
// pT, so the defined sum's own error is within (p + 2)u x pT / |W| whatever
// their signs: E = (p(p - 1) + G(p + 3) + p(p + 2))uT covers both, with T,
// the threshold on |S| and d taken per lane. A lane whose block fails a
// condition (a finite sum, T within the guess) has that stretch of bars done
// by WeightedEights.
// What the lanes of both forms hold: their inputs, each lane's first bar and
// the ring.
class LaneRing {
public:
    static constexpr int kBlock = 512;
    static constexpr int kLongestPeriod = 1024;

    /// Whether the series is long enough for the lanes (each at least 64
    /// bars) and the period short enough for the ring.
    static bool Fits(int p, int count) { return p <= kLongestPeriod && count - p >= 8 * 64; }

protected:
    LaneRing(const float* values, const float* weights, float* output, int p)
        : m_values(values), m_weights(weights), m_output(output), m_p(p) {}

    // The steps each lane takes (a multiple of 8), the lanes' first bars and
    // the ring in `ring`; 0 when the memory could not be had.
    int Lay(int count, Scratch& ring) {
        if (!ring.ok()) return 0;
        const int steps = (count - m_p) / 64 * 8;
        const auto at = reinterpret_cast<std::uintptr_t>(ring.get());
        m_products = reinterpret_cast<Ext*>((at + 63) & ~std::uintptr_t{63});
        m_wholes = reinterpret_cast<std::int32_t*>(m_products + 8 * static_cast<std::size_t>(m_p));
        for (int l = 0; l < 8; ++l)
            m_base[l] = m_p + l * steps;
        m_slot = 0;
        return steps;
    }

    /// Room for the ring of period p.
    static long long RingFloats(int p) { return 24LL * p + 32; }

    const float* m_values;
    const float* m_weights;
    float* m_output;
    int m_p;
    alignas(32) std::int32_t m_base[8] = {}; // each lane's first bar
    Ext* m_products = nullptr;               // the ring: p steps of eight products
    std::int32_t* m_wholes = nullptr;        // and of eight weights
    int m_slot = 0;                          // the ring's oldest step
    __m256i m_weightSum{};                   // W of each lane
};

class WeightedLanes : public LaneRing {
public:
    WeightedLanes(const float* values, const float* weights, float* output, int p)
        : LaneRing(values, weights, output, p) {}

    /// The windows ending at bars p .. count - 1 (the rest as
    /// WeightedEights::Run); false, the output of no use, where a weight is
    /// not whole or the weights' sums could leave 32 bits.
    [[gnu::target(PV_AVX512)]] bool Run(int count, WeightedEights& eights)
    {
        const int p = m_p;
        Scratch ring(RingFloats(p), false);
        const int steps = Lay(count, ring);
        if (steps == 0) return false;
        // The ring starts with the products and weights of the p bars before
        // each lane's first.
        const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(m_base));
        m_weightSum = _mm256_setzero_si256();
        for (int s = 0; s < p; ++s) {
            const __m256i bars = _mm256_add_epi32(lanes, _mm256_set1_epi32(s - p));
            const __m256 wf = _mm256_mmask_i32gather_ps(_mm256_setzero_ps(), 0xff, bars, m_weights, 4);
            const __m256 vf = _mm256_mmask_i32gather_ps(_mm256_setzero_ps(), 0xff, bars, m_values, 4);
            const __m256i wi = _mm256_cvttps_epi32(wf);
            // Whole weights whose sums stay within 32 bits (checked for the
            // rest in Block).
            const __m512d size = _mm512_and_pd(Wide(wf), _mm512_castsi512_pd(_mm512_set1_epi64(0x7fffffffffffffffLL)));
            if ((_mm256_cmp_ps_mask(_mm256_cvtepi32_ps(wi), wf, _CMP_EQ_OQ) &
                 _mm512_cmp_pd_mask(_mm512_mul_pd(size, _mm512_set1_pd(std::max(p, 16))), _mm512_set1_pd(0x1p31),
                                    _CMP_LT_OQ)) != 0xff)
                return false;
            _mm256_store_si256(reinterpret_cast<__m256i*>(m_wholes + 8 * s), wi);
            _mm512_store_pd(m_products + 8 * s, _mm512_mul_pd(Wide(wf), Wide(vf)));
            m_weightSum = _mm256_add_epi32(m_weightSum, wi);
        }
        __m512d guess = _mm512_setzero_pd();
        for (int t0 = 0; t0 < steps; t0 += kBlock) {
            const int len = std::min(kBlock, steps - t0);
            __m512d top;
            __mmask8 ok = 0;
            if (!Block(t0, len, guess, ok, top))
                return false;
            for (unsigned rest = static_cast<__mmask8>(~ok); rest != 0; rest &= rest - 1) {
                const int l = std::countr_zero(rest);
                if (!eights.Windows(m_base[l] + t0, m_base[l] + t0 + len, true))
                    return false;
            }
            guess = _mm512_maskz_add_pd(ok, top, top);
        }
        return eights.Windows(p + 8 * steps, count, true);
    }

private:
    [[gnu::target(PV_AVX512)]] static __m512d Wide(__m256 v) { return _mm512_maskz_cvtps_pd(0xff, v); }


    // One block of `len` steps from step t0 of each lane (bars base[l] + t0
    // on). False where a weight is not whole or too large; else `ok` has the
    // lanes done and `top` their T.
    [[gnu::target(PV_AVX512)]] bool Block(int t0, int len, __m512d guess, __mmask8& ok, __m512d& top)
    {
        const int p = m_p;
        const std::int32_t* base = m_base;
        Ext* products = m_products;
        std::int32_t* wholes = m_wholes;
        const float* weights = m_weights;
        const float* values = m_values;
        const __m256i magnitude32 = _mm256_set1_epi32(0x7fffffff);
        // Per lane the largest magnitudes of the weights and values (as
        // their bits), and whether every weight is whole.
        __m256i wHigh = _mm256_setzero_si256(), vHigh = wHigh;
        __mmask8 whole = 0xff;
        auto track = [&](__m256 wf, __m256 vf) __attribute__((target(PV_AVX512))) {
            wHigh = _mm256_max_epu32(wHigh, _mm256_and_si256(_mm256_castps_si256(wf), magnitude32));
            vHigh = _mm256_max_epu32(vHigh, _mm256_and_si256(_mm256_castps_si256(vf), magnitude32));
            whole &= _mm256_cmp_ps_mask(_mm256_round_ps(wf, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), wf, _CMP_EQ_OQ);
        };
        auto largest = [&](__m256i high) __attribute__((target(PV_AVX512))) { return Wide(_mm256_castsi256_ps(high)); };
        // The fresh sums from the ring (the products of the p bars before the
        // block), with their largest magnitude.
        const __m512d magnitude = _mm512_castsi512_pd(_mm512_set1_epi64(0x7fffffffffffffffLL));
        __m512d sum = _mm512_setzero_pd(), ringTop = _mm512_setzero_pd();
        for (int s = 0; s < p; ++s) {
            const __m512d product = _mm512_load_pd(products + 8 * s);
            sum = _mm512_add_pd(sum, product);
            ringTop = _mm512_maskz_max_pd(0xff, ringTop, _mm512_and_pd(product, magnitude));
        }
        __m256i weightSum = m_weightSum;
        // Per lane: T guessed, the bound, the threshold on |S| and d.
        const __m512d limit = _mm512_maskz_max_pd(0xff, guess, _mm512_add_pd(ringTop, ringTop));
        alignas(64) Ext sums[8], limits[8];
        _mm512_store_pd(sums, sum);
        _mm512_store_pd(limits, limit);
        const LaneBounds bounds(p, len, sums, limits);
        const __m512d threshold = _mm512_load_pd(bounds.threshold), below = _mm512_load_pd(bounds.below),
                      above = _mm512_load_pd(bounds.above);
        const __m256i one32 = _mm256_set1_epi32(1), usableLimit = _mm256_set1_epi32(0x7f7ffffe);
        int slot = m_slot;
        for (int t = t0; t < t0 + len; t += 8) {
            __m256 w[8], v[8], out[8], divisors[8];
            __mmask8 rest[8];
            for (int l = 0; l < 8; ++l) {
                w[l] = _mm256_loadu_ps(weights + base[l] + t);
                v[l] = _mm256_loadu_ps(values + base[l] + t);
            }
            Transpose8(w);
            Transpose8(v);
            for (int s = 0; s < 8; ++s) {
                track(w[s], v[s]);
                auto* ringWhole = reinterpret_cast<__m256i*>(wholes + 8 * slot);
                Ext* ringProduct = products + 8 * slot;
                const __m256i wi = _mm256_cvttps_epi32(w[s]);
                weightSum = _mm256_add_epi32(weightSum, _mm256_sub_epi32(wi, _mm256_load_si256(ringWhole)));
                _mm256_store_si256(ringWhole, wi);
                const __m512d product = _mm512_mul_pd(Wide(w[s]), Wide(v[s]));
                sum = _mm512_add_pd(sum, _mm512_sub_pd(product, _mm512_load_pd(ringProduct)));
                _mm512_store_pd(ringProduct, product);
                slot = slot + 1 == p ? 0 : slot + 1;
                const __m256 wf = _mm256_cvtepi32_ps(weightSum);
                divisors[s] = wf;
                // A whole W is above 0.0001 in magnitude where it is not 0.
                const __mmask8 weighed = _mm256_test_epi32_mask(weightSum, weightSum);
                const __m512d x = _mm512_div_pd(sum, Wide(wf));
                const __m256i lo = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xff, _mm512_mul_pd(x, below)));
                const __m256i hi = _mm256_castps_si256(_mm512_maskz_cvtpd_ps(0xff, _mm512_mul_pd(x, above)));
                const __mmask8 certain =
                    weighed & _mm512_cmp_pd_mask(_mm512_and_pd(sum, magnitude), threshold, _CMP_GE_OQ) &
                    _mm256_cmpeq_epi32_mask(lo, hi) &
                    _mm256_cmplt_epu32_mask(_mm256_sub_epi32(_mm256_and_si256(lo, magnitude32), one32), usableLimit);
                out[s] = _mm256_castsi256_ps(_mm256_maskz_mov_epi32(certain, lo));
                rest[s] = weighed & ~certain;
            }
            Transpose8(out);
            for (int l = 0; l < 8; ++l)
                _mm256_storeu_ps(m_output + base[l] + t, out[l]);
            for (int s = 0; s < 8; ++s) {
                if (rest[s] == 0)
                    continue;
                alignas(32) float lanesOf[8];
                _mm256_store_ps(lanesOf, divisors[s]);
                for (unsigned r = rest[s]; r != 0; r &= r - 1) {
                    const int l = std::countr_zero(r);
                    const int bar = base[l] + t + s;
                    m_output[bar] = WeightedWindow(values, weights, p, bar, lanesOf[l]);
                }
            }
        }
        m_slot = slot;
        m_weightSum = weightSum;
        // The lanes' conditions: finite sums, T within the guess.
        const __mmask8 fits = _mm512_cmp_pd_mask(_mm512_mul_pd(largest(wHigh), _mm512_set1_pd(std::max(p, 16))),
                                                 _mm512_set1_pd(0x1p31), _CMP_LT_OQ);
        if (whole != 0xff || fits != 0xff)
            return false;
        top = _mm512_maskz_max_pd(0xff, ringTop, _mm512_mul_pd(largest(wHigh), largest(vHigh)));
        ok = _mm512_cmp_pd_mask(top, limit, _CMP_LE_OQ) &
             _mm512_cmp_pd_mask(_mm512_and_pd(sum, magnitude), _mm512_set1_pd(DBL_MAX), _CMP_LE_OQ);
        return true;
    }
};

// WeightedLanes with AVX2: the same lanes, blocks and bound; each step's eight
// products and sums as two vectors of four doubles. A lane whose block fails
// a condition, and the bars after the lanes, are done by WeightedStretches
// from the weights' exact sums.
//
// Where no weight or value of a block's windows is negative (volumes and
// prices), OneSignBlock takes the block with a cheaper test per window than
// Block's two roundings of x (1 - d) and x (1 + d): with LaneBounds' bound,
// the defined sum v lies within d|x| of x, the rounded S / W, wherever S is
// at or above the threshold. For x in [2^e, 2^(e+1)) that is fewer than
// d 2^54 doubles away (a double step is at least 2^(e-53) on either side), so
// fewer than D = ceil(d 2^54) + 1 steps of x's bits as an integer. Within the
// normal float exponents the points where the float rounding changes are the
// doubles whose last 29 significand bits are 2^28 (the midpoints between
// floats), so where those bits are more than D from 2^28, v and x round to
// the same float, which is the result. The block proves beforehand that x
// lies in that range for every window that passes the threshold: the
// threshold is at least 2^-95 and W, whole, between 1 and 2^31, so x >=
// 2^-126; |S| <= (p + 1)T < 2^125 and W >= 1, so x < 2^125. A window whose
// weights are all 0 has S within the drift of 0, below the threshold. A
// window below the threshold, or near a rounding point (about one in 10,000
// for prices and volumes), is summed term by term. The block's weights and
// values are checked for their sign, wholeness and size as it runs; where a
// check fails afterwards the ring is filled again and Block takes the block.
class WeightedLanesAvx2 : public LaneRing {
public:
    WeightedLanesAvx2(const float* values, const float* weights, float* output, int p)
        : LaneRing(values, weights, output, p) {}

    /// The windows ending at bars p .. count - 1 (Fits(p, count)); false, the output of no use, where a
    /// weight is not whole or the weights' sums could leave 32 bits.
    [[gnu::target(PV_AVX2)]] bool Run(int count) {
        const int p = m_p;
        Scratch ring(RingFloats(p), false);
        const int steps = Lay(count, ring);
        if (steps == 0) return false;
        // The ring starts with the products and weights of the p bars before
        // each lane's first.
        if (!FillRing(0, 0)) return false;
        // T of each lane's first block measured (a guess from the ring alone
        // is often outgrown there, which leaves the block to the general
        // form, several times slower), later ones guessed from the block
        // before.
        alignas(64) Ext guess[8], top[8];
        FirstGuess(std::min(kBlock, steps), guess);
        // A block that OneSignBlock could not take, or where more than one
        // window in 64 was in doubt, leaves the next few to Block.
        int pause = 0;
        for (int t0 = 0; t0 < steps; t0 += kBlock) {
            const int len = std::min(kBlock, steps - t0);
            if (pause > 0) {
                --pause;
            } else {
                const int slot = m_slot;
                int doubts = 0;
                const OneSign done = OneSignBlock(t0, len, guess, top, doubts);
                if (done == OneSign::Done) {
                    for (int l = 0; l < 8; ++l)
                        guess[l] = top[l] + top[l];
                    if (doubts > len / 8) pause = 8;
                    continue;
                }
                pause = 8;
                if (done == OneSign::Undo) {
                    FillRing(t0, slot);
                    m_slot = slot;
                }
            }
            int ok = 0;
            if (!Block(t0, len, guess, ok, top)) return false;
            for (int l = 0; l < 8; ++l) {
                if (!(ok >> l & 1))
                    WeightedFromExactSums(m_values, m_weights, m_output, p, m_base[l] + t0,
                                          m_base[l] + t0 + len, WindowWeight(m_base[l] + t0));
                guess[l] = ok >> l & 1 ? top[l] + top[l] : 0;
            }
        }
        // The bars after the lanes, where their weights are whole and small
        // enough as well.
        const int rest = p + 8 * steps;
        for (int k = rest - p; k < count; ++k) {
            const float w = m_weights[k];
            if (!(std::trunc(w) == w && std::fabs(static_cast<Ext>(w)) * std::max(p, 16) < 0x1p31))
                return false;
        }
        WeightedFromExactSums(m_values, m_weights, m_output, p, rest, count, WindowWeight(rest));
        return true;
    }

private:
    // Each lane's largest product magnitude of weight and value (as the
    // product of the largest of each) over its first `len` steps (a multiple
    // of 8); 0 where a magnitude is not finite (Block then finds it).
    [[gnu::target(PV_AVX2)]] void FirstGuess(int len, Ext* guess) const {
        const __m256i magnitude32 = _mm256_set1_epi32(0x7fffffff);
        for (int l = 0; l < 8; ++l) {
            __m256i wTop = _mm256_setzero_si256(), vTop = wTop;
            for (int k = m_base[l]; k < m_base[l] + len; k += 8) {
                wTop = _mm256_max_epu32(
                    wTop, _mm256_and_si256(_mm256_castps_si256(_mm256_loadu_ps(m_weights + k)), magnitude32));
                vTop = _mm256_max_epu32(
                    vTop, _mm256_and_si256(_mm256_castps_si256(_mm256_loadu_ps(m_values + k)), magnitude32));
            }
            const Ext t = static_cast<Ext>(std::bit_cast<float>(GreatestBits(wTop))) *
                          std::bit_cast<float>(GreatestBits(vTop));
            guess[l] = std::isfinite(t) ? t : 0;
        }
    }

    // The greatest of eight magnitudes' bits.
    [[gnu::target(PV_AVX2)]] static std::uint32_t GreatestBits(__m256i v) {
        __m128i four = _mm_max_epu32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        four = _mm_max_epu32(four, _mm_shuffle_epi32(four, 0x4e));
        four = _mm_max_epu32(four, _mm_shuffle_epi32(four, 0xb1));
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(four));
    }

    // Whether max(p, 16) times each weight's magnitude is below 2^31.
    [[gnu::target(PV_AVX2)]] bool Fit(__m256 wf) const {
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        const __m256d most = _mm256_set1_pd(std::max(m_p, 16)), limit = _mm256_set1_pd(0x1p31);
        const __m256d low =
            _mm256_cmp_pd(_mm256_mul_pd(_mm256_and_pd(WidenLow(wf), magnitude), most), limit, _CMP_LT_OQ);
        const __m256d high =
            _mm256_cmp_pd(_mm256_mul_pd(_mm256_and_pd(WidenHigh(wf), magnitude), most), limit, _CMP_LT_OQ);
        return _mm256_movemask_pd(_mm256_and_pd(low, high)) == 15;
    }

    // The ring and W as they are at step t0 of the lanes, the ring's oldest
    // step in `slot`: false where a weight is not whole or too large.
    [[gnu::target(PV_AVX2)]] bool FillRing(int t0, int slot) {
        const int p = m_p;
        const __m256i lanes = _mm256_load_si256(reinterpret_cast<const __m256i*>(m_base));
        m_weightSum = _mm256_setzero_si256();
        for (int s = 0; s < p; ++s) {
            const __m256i bars = _mm256_add_epi32(lanes, _mm256_set1_epi32(t0 + s - p));
            const __m256 wf = _mm256_i32gather_ps(m_weights, bars, 4);
            const __m256 vf = _mm256_i32gather_ps(m_values, bars, 4);
            const __m256i wi = _mm256_cvttps_epi32(wf);
            if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_cvtepi32_ps(wi), wf, _CMP_EQ_OQ)) != 0xff || !Fit(wf))
                return false;
            const int at = slot + s < p ? slot + s : slot + s - p;
            _mm256_store_si256(reinterpret_cast<__m256i*>(m_wholes + 8 * at), wi);
            _mm256_store_pd(m_products + 8 * at, _mm256_mul_pd(WidenLow(wf), WidenLow(vf)));
            _mm256_store_pd(m_products + 8 * at + 4, _mm256_mul_pd(WidenHigh(wf), WidenHigh(vf)));
            m_weightSum = _mm256_add_epi32(m_weightSum, wi);
        }
        return true;
    }

    // W of the window ending at bar j - 1 (whole weights, exact).
    Ext WindowWeight(int j) const {
        Ext w = 0;
        for (int k = j - m_p; k < j; ++k)
            w += m_weights[k];
        return w;
    }

    // The fresh sums S of the ring (the p steps before a block), each lane's
    // limit on T (its guess, or twice the ring's largest product if more):
    // true where none of the ring's products and weights has a sign bit.
    [[gnu::target(PV_AVX2)]] bool RingSums(const Ext* guess, Ext* sums, Ext* ringTop, Ext* limits,
                                           __m256d& sumLow, __m256d& sumHigh) const {
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        __m256d ringLow = _mm256_setzero_pd(), ringHigh = ringLow, productSigns = ringLow;
        __m256i weightSigns = _mm256_setzero_si256();
        sumLow = sumHigh = ringLow;
        for (int s = 0; s < m_p; ++s) {
            const __m256d low = _mm256_load_pd(m_products + 8 * s),
                          high = _mm256_load_pd(m_products + 8 * s + 4);
            sumLow = _mm256_add_pd(sumLow, low);
            sumHigh = _mm256_add_pd(sumHigh, high);
            ringLow = _mm256_max_pd(ringLow, _mm256_and_pd(low, magnitude));
            ringHigh = _mm256_max_pd(ringHigh, _mm256_and_pd(high, magnitude));
            productSigns = _mm256_or_pd(productSigns, _mm256_or_pd(low, high));
            weightSigns = _mm256_or_si256(
                weightSigns, _mm256_load_si256(reinterpret_cast<const __m256i*>(m_wholes + 8 * s)));
        }
        _mm256_store_pd(sums, sumLow);
        _mm256_store_pd(sums + 4, sumHigh);
        _mm256_store_pd(ringTop, ringLow);
        _mm256_store_pd(ringTop + 4, ringHigh);
        for (int l = 0; l < 8; ++l)
            limits[l] = std::max(guess[l], ringTop[l] + ringTop[l]);
        return _mm256_movemask_pd(productSigns) == 0 &&
               _mm256_movemask_ps(_mm256_castsi256_ps(weightSigns)) == 0;
    }

    // Steps t .. t + 7 of the eight lanes' weights and values, as eight
    // steps of all lanes.
    [[gnu::always_inline, gnu::target(PV_AVX2)]] static void Steps(const float* weights, const float* values,
                                                                   const std::int32_t* base, int t,
                                                                   __m256 (&w)[8], __m256 (&v)[8]) {
#pragma GCC unroll 8
        for (int l = 0; l < 8; ++l) {
            w[l] = _mm256_loadu_ps(weights + base[l] + t);
            v[l] = _mm256_loadu_ps(values + base[l] + t);
        }
        Transpose8(w);
        Transpose8(v);
    }

    // One step of the lanes (weights w, values v): the ring's oldest step
    // takes their whole weights and products, and W and S move on a bar.
    [[gnu::always_inline, gnu::target(PV_AVX2)]] void Carry(__m256 w, __m256 v, Ext* products,
                                                            std::int32_t* wholes, int& slot,
                                                            __m256i& weightSum, __m256d& sumLow,
                                                            __m256d& sumHigh) const {
        auto* ringWhole = reinterpret_cast<__m256i*>(wholes + 8 * slot);
        Ext* ringProduct = products + 8 * slot;
        const __m256i wi = _mm256_cvttps_epi32(w);
        weightSum = _mm256_add_epi32(weightSum, _mm256_sub_epi32(wi, _mm256_load_si256(ringWhole)));
        _mm256_store_si256(ringWhole, wi);
        const __m256d productLow = _mm256_mul_pd(WidenLow(w), WidenLow(v));
        const __m256d productHigh = _mm256_mul_pd(WidenHigh(w), WidenHigh(v));
        sumLow = _mm256_add_pd(sumLow, _mm256_sub_pd(productLow, _mm256_load_pd(ringProduct)));
        sumHigh = _mm256_add_pd(sumHigh, _mm256_sub_pd(productHigh, _mm256_load_pd(ringProduct + 4)));
        _mm256_store_pd(ringProduct, productLow);
        _mm256_store_pd(ringProduct + 4, productHigh);
        slot = slot + 1 == m_p ? 0 : slot + 1;
    }

    enum class OneSign { NotTried, Done, Undo };

    // One block as Block where its windows' weights and values are none of
    // them negative (see the class): NotTried where the ring's products or
    // weights are not, or a lane's bound does not show x's range (nothing
    // changed); Undo where the block's own inputs fail a condition (the ring
    // and W changed); Done with `top` their T. `doubts` counts the windows
    // summed term by term.
    [[gnu::target(PV_AVX2)]] OneSign OneSignBlock(int t0, int len, const Ext* guess, Ext* top, int& doubts) {
        const int p = m_p;
        const std::int32_t* base = m_base;
        Ext* products = m_products;
        std::int32_t* wholes = m_wholes;
        const float* weights = m_weights;
        const float* values = m_values;
        const __m256i zero = _mm256_setzero_si256();
        alignas(64) Ext sums[8], ringTop[8], limits[8];
        __m256d sumLow, sumHigh;
        if (!RingSums(guess, sums, ringTop, limits, sumLow, sumHigh)) return OneSign::NotTried;
        // k at least 36 (D at most about 2^18, so about one window in 2^10
        // near a rounding point at worst), also where the first window's sum
        // is small or 0.
        const LaneBounds bounds(p, len, sums, limits, 36);
        // Per lane D, as the offset that moves the bits 2^28 - D to 0 (modulo
        // 2^29) and 2D + 1, the first distance that is not near.
        alignas(32) std::int64_t offsets[8], nears[8];
        for (int l = 0; l < 8; ++l) {
            const Ext steps = std::ceil(bounds.margin[l] * 0x1p54) + 1;
            if (!(steps <= 0x1p20 && bounds.threshold[l] >= 0x1p-95 && limits[l] * (p + 1) < 0x1p125 &&
                  sums[l] <= DBL_MAX))
                return OneSign::NotTried;
            offsets[l] = 0x10000000 + static_cast<std::int64_t>(steps);
            nears[l] = 2 * static_cast<std::int64_t>(steps) + 1;
        }
        const __m256d thresholdLow = _mm256_load_pd(bounds.threshold),
                      thresholdHigh = _mm256_load_pd(bounds.threshold + 4);
        const __m256i offsetLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets)),
                      offsetHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets + 4));
        const __m256i nearLow = _mm256_load_si256(reinterpret_cast<const __m256i*>(nears)),
                      nearHigh = _mm256_load_si256(reinterpret_cast<const __m256i*>(nears + 4));
        const __m256i discarded = _mm256_set1_epi64x(0x1fffffff);
        // Whether a window is below the threshold or near a rounding point.
        auto doubtful = [&](__m256d x, __m256d sum, __m256i offset, __m256i near, __m256d threshold)
            __attribute__((target(PV_AVX2), always_inline)) {
            const __m256i bits =
                _mm256_and_si256(_mm256_add_epi64(_mm256_castpd_si256(x), offset), discarded);
            return _mm256_movemask_pd(_mm256_or_pd(_mm256_castsi256_pd(_mm256_cmpgt_epi64(near, bits)),
                                                   _mm256_cmp_pd(sum, threshold, _CMP_NGE_UQ)));
        };
        __m256i weightSum = m_weightSum;
        // Per lane the largest bits of the weights and values (a sign bit
        // among them makes them largest), and whether every weight is whole.
        __m256i wHigh = zero, vHigh = zero;
        __m256 whole = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        int slot = m_slot;
        for (int t = t0; t < t0 + len; t += 8) {
            __m256 w[8], v[8], out[8];
            int doubt[8];
            Steps(weights, values, base, t, w, v);
            __m256 wholes8 = whole;
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s) {
                wHigh = _mm256_max_epu32(wHigh, _mm256_castps_si256(w[s]));
                vHigh = _mm256_max_epu32(vHigh, _mm256_castps_si256(v[s]));
                wholes8 = _mm256_and_ps(
                    wholes8, _mm256_cmp_ps(_mm256_round_ps(w[s], _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                           w[s], _CMP_EQ_OQ));
            }
            whole = wholes8;
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s) {
                Carry(w[s], v[s], products, wholes, slot, weightSum, sumLow, sumHigh);
                const __m256 wf = _mm256_cvtepi32_ps(weightSum);
                const __m256d xLow = _mm256_div_pd(sumLow, WidenLow(wf));
                const __m256d xHigh = _mm256_div_pd(sumHigh, WidenHigh(wf));
                doubt[s] = doubtful(xLow, sumLow, offsetLow, nearLow, thresholdLow) |
                           doubtful(xHigh, sumHigh, offsetHigh, nearHigh, thresholdHigh) << 4;
                out[s] = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm256_cvtpd_ps(xLow)),
                                              _mm256_cvtpd_ps(xHigh), 1);
            }
            Transpose8(out);
#pragma GCC unroll 8
            for (int l = 0; l < 8; ++l)
                _mm256_storeu_ps(m_output + base[l] + t, out[l]);
            if ((doubt[0] | doubt[1] | doubt[2] | doubt[3] | doubt[4] | doubt[5] | doubt[6] | doubt[7]) != 0)
                [[unlikely]] {
                for (int s = 0; s < 8; ++s)
                    for (unsigned r = static_cast<unsigned>(doubt[s]); r != 0; r &= r - 1, ++doubts) {
                        const int bar = base[std::countr_zero(r)] + t + s;
                        const float wl = static_cast<float>(WindowWeight(bar + 1));
                        m_output[bar] = std::fabs(static_cast<double>(wl)) > 0.0001
                                            ? WeightedWindow(values, weights, p, bar, wl)
                                            : 0.0f;
                    }
            }
        }
        m_slot = slot;
        m_weightSum = weightSum;
        // The conditions: whole weights that fit, no sign bit among the
        // weights and values, T within the limit, finite sums.
        if (_mm256_movemask_ps(whole) != 0xff || !Fit(_mm256_castsi256_ps(wHigh)) ||
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_or_si256(wHigh, vHigh))) != 0)
            return OneSign::Undo;
        alignas(32) float wTop[8], vTop[8];
        _mm256_store_ps(wTop, _mm256_castsi256_ps(wHigh));
        _mm256_store_ps(vTop, _mm256_castsi256_ps(vHigh));
        _mm256_store_pd(sums, sumLow);
        _mm256_store_pd(sums + 4, sumHigh);
        for (int l = 0; l < 8; ++l) {
            top[l] = std::max(ringTop[l], static_cast<Ext>(wTop[l]) * vTop[l]);
            if (!(top[l] <= limits[l] && sums[l] <= DBL_MAX)) return OneSign::Undo;
        }
        return OneSign::Done;
    }

    // One block of `len` steps from step t0 of each lane, as WeightedLanes'
    // Block: false where a weight is not whole or too large; else `ok` has
    // the lanes done and `top` their T.
    [[gnu::target(PV_AVX2)]] bool Block(int t0, int len, const Ext* guess, int& ok, Ext* top) {
        const int p = m_p;
        const std::int32_t* base = m_base;
        Ext* products = m_products;
        std::int32_t* wholes = m_wholes;
        const float* weights = m_weights;
        const float* values = m_values;
        const __m256i magnitude32 = _mm256_set1_epi32(0x7fffffff), zero = _mm256_setzero_si256();
        const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        // Per lane the largest magnitudes of the weights and values (as their
        // bits), and whether every weight is whole.
        __m256i wHigh = zero, vHigh = zero;
        __m256 whole = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        alignas(64) Ext sums[8], ringTop[8], limits[8];
        __m256d sumLow, sumHigh;
        RingSums(guess, sums, ringTop, limits, sumLow, sumHigh);
        __m256i weightSum = m_weightSum;
        const LaneBounds bounds(p, len, sums, limits);
        const __m256d thresholdLow = _mm256_load_pd(bounds.threshold),
                      thresholdHigh = _mm256_load_pd(bounds.threshold + 4);
        const __m256d belowLow = _mm256_load_pd(bounds.below), belowHigh = _mm256_load_pd(bounds.below + 4);
        const __m256d aboveLow = _mm256_load_pd(bounds.above), aboveHigh = _mm256_load_pd(bounds.above + 4);
        // |c| - 1 within 0 .. below FLT_MAX's bits less 1: neither 0 nor
        // FLT_MAX or more (an unsigned comparison as the least of two).
        const __m256i one32 = _mm256_set1_epi32(1), usableMost = _mm256_set1_epi32(0x7f7ffffe - 1);
        int slot = m_slot;
        for (int t = t0; t < t0 + len; t += 8) {
            __m256 w[8], v[8], out[8], divisors[8];
            int rest[8];
            Steps(weights, values, base, t, w, v);
            // The eight steps' largest magnitudes and whole weights first, so
            // that the steps below carry fewer values.
            __m256i wTop = zero, vTop = zero;
            __m256 wholes8 = whole;
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s) {
                wTop = _mm256_max_epu32(wTop, _mm256_and_si256(_mm256_castps_si256(w[s]), magnitude32));
                vTop = _mm256_max_epu32(vTop, _mm256_and_si256(_mm256_castps_si256(v[s]), magnitude32));
                wholes8 = _mm256_and_ps(
                    wholes8, _mm256_cmp_ps(_mm256_round_ps(w[s], _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC),
                                           w[s], _CMP_EQ_OQ));
            }
            wHigh = _mm256_max_epu32(wHigh, wTop);
            vHigh = _mm256_max_epu32(vHigh, vTop);
            whole = wholes8;
#pragma GCC unroll 8
            for (int s = 0; s < 8; ++s) {
                Carry(w[s], v[s], products, wholes, slot, weightSum, sumLow, sumHigh);
                const __m256 wf = _mm256_cvtepi32_ps(weightSum);
                divisors[s] = wf;
                // A whole W is above 0.0001 in magnitude where it is not 0.
                const __m256i weighed =
                    _mm256_xor_si256(_mm256_cmpeq_epi32(weightSum, zero), _mm256_set1_epi32(-1));
                // The quotients, 0 where |S| is below the threshold (and so
                // not certain below).
                const __m256d xLow =
                    _mm256_and_pd(_mm256_div_pd(sumLow, WidenLow(wf)),
                                  _mm256_cmp_pd(_mm256_and_pd(sumLow, magnitude), thresholdLow, _CMP_GE_OQ));
                const __m256d xHigh = _mm256_and_pd(
                    _mm256_div_pd(sumHigh, WidenHigh(wf)),
                    _mm256_cmp_pd(_mm256_and_pd(sumHigh, magnitude), thresholdHigh, _CMP_GE_OQ));
                const __m256i lo = _mm256_castps_si256(_mm256_insertf128_ps(
                    _mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_mul_pd(xLow, belowLow))),
                    _mm256_cvtpd_ps(_mm256_mul_pd(xHigh, belowHigh)), 1));
                const __m256i hi = _mm256_castps_si256(_mm256_insertf128_ps(
                    _mm256_castps128_ps256(_mm256_cvtpd_ps(_mm256_mul_pd(xLow, aboveLow))),
                    _mm256_cvtpd_ps(_mm256_mul_pd(xHigh, aboveHigh)), 1));
                const __m256i least = _mm256_sub_epi32(_mm256_and_si256(lo, magnitude32), one32);
                const __m256i certain =
                    _mm256_and_si256(_mm256_and_si256(weighed, _mm256_cmpeq_epi32(lo, hi)),
                                     _mm256_cmpeq_epi32(_mm256_min_epu32(least, usableMost), least));
                out[s] = _mm256_castsi256_ps(_mm256_and_si256(certain, lo));
                rest[s] = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_andnot_si256(certain, weighed)));
            }
            Transpose8(out);
#pragma GCC unroll 8
            for (int l = 0; l < 8; ++l)
                _mm256_storeu_ps(m_output + base[l] + t, out[l]);
            for (int s = 0; s < 8; ++s) {
                if (rest[s] == 0) continue;
                alignas(32) float lanesOf[8];
                _mm256_store_ps(lanesOf, divisors[s]);
                for (unsigned r = static_cast<unsigned>(rest[s]); r != 0; r &= r - 1) {
                    const int l = std::countr_zero(r);
                    const int bar = base[l] + t + s;
                    m_output[bar] = WeightedWindow(values, weights, p, bar, lanesOf[l]);
                }
            }
        }
        m_slot = slot;
        m_weightSum = weightSum;
        // The lanes' conditions: finite sums, T within the guess.
        if (_mm256_movemask_ps(whole) != 0xff || !Fit(_mm256_castsi256_ps(wHigh))) return false;
        alignas(32) float wTop[8], vTop[8];
        _mm256_store_ps(wTop, _mm256_castsi256_ps(wHigh));
        _mm256_store_ps(vTop, _mm256_castsi256_ps(vHigh));
        _mm256_store_pd(sums, sumLow);
        _mm256_store_pd(sums + 4, sumHigh);
        ok = 0;
        for (int l = 0; l < 8; ++l) {
            top[l] = std::max(ringTop[l], static_cast<Ext>(wTop[l]) * vTop[l]);
            ok |= (top[l] <= limits[l] && std::fabs(sums[l]) <= DBL_MAX) << l;
        }
        return true;
    }
};

} // namespace

void CalcWeightedAverage(const float* values, const float* weights, float* output, int period,
                         int count)
{
    const int p = Period(period);
    if (Avx512Form() && count > p && Apart(output, values, count) && Apart(output, weights, count)) {
        WeightedEights pass(values, weights, output, p);
        if (WeightedLanes::Fits(p, count) && WeightedLanes(values, weights, output, p).Run(count, pass)) {
            pass.FirstBars();
            return;
        }
        if (pass.Run(count, true))
            return;
        // Weights that are not whole may still have exact sums; every partial
        // sum of the pass adds at most max(p, 16) weights.
        const SumScan scan = ScanSums(weights, count, static_cast<Ext>(std::max(p, 16)));
        if (scan.exact && scan.finite && pass.Run(count, false))
            return;
    }
    if (Avx2Form() && !Avx512Form() && count > p && Apart(output, values, count) &&
        Apart(output, weights, count) && WeightedLanes::Fits(p, count) &&
        WeightedLanesAvx2(values, weights, output, p).Run(count)) {
        WeightedFirstBars(values, weights, output, p);
        return;
    }
    CalcMovingSum(weights, output, p, count);
    WeightedStretches stretches(values, weights, output, p);
    const bool wide = Avx2Form();
    for (int i = p - 1; i < count; i += WeightedStretches::kSpan) {
        const int end = std::min(count, i + WeightedStretches::kSpan);
        if (wide)
            stretches.RunAvx2(i, end);
        else
            stretches.Run(i, end);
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
    // ((p - 1) x previous + value) / p, by the reciprocal where that is certain.
    const WilderStep step(p);
    for (int j = s + p; j < count; ++j) {
        prev = step.Next(prev, In(source[j]));
        output[j] = prev;
    }
}

void CalcMomentum(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    for (int j = 0; j < count && j < p; ++j)
        output[j] = 0.0f;
    int j = p;
    // Four bars at a time where the output does not overlap the source (each
    // lane the same single float subtraction and finiteness test).
    if (Apart(output, source, count))
        for (; j + 4 <= count; j += 4)
            _mm_storeu_ps(output + j, Finite4(_mm_sub_ps(_mm_loadu_ps(source + j),
                                                         _mm_loadu_ps(source + j - p))));
    for (; j < count; ++j)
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
