// Statistics, Bollinger bands, least squares and the band-width calculation of
// the indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <emmintrin.h>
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

// The bars before the first whole window of p bars read 0; false when the
// series has no whole window.
bool ZeroLead(float* output, int p, int count)
{
    for (int i = 0; i < count && i < p - 1; ++i)
        output[i] = 0.0f;
    return count >= p;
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

// The standard deviations of the windows of `p` bars ending at the bars of a
// stretch of at most kSpan consecutive bars, each the same float as
// CalcStdDev over the window, from running sums.
//
// The window sum S1 = sum of x and the sum of squares S2 = sum of x^2 are
// summed afresh at the start of each stretch and run from bar to bar within
// it (two bars a step with SSE2, four with AVX2: the changes are added up
// first), so their rounding error stays below a bound known from the stretch's
// largest
// magnitude M. When the series' values make S1 exact (ScanSums), the mean is
// the plain one; otherwise a mean is taken only when every value within S1's
// bound gives the same float. The window's sum of squared deviations about
// that mean m is then S2 - 2 m S1 + p m^2, within a known bound of the exact
// value, and the plain left-to-right sum is within (p + 4) units of roundoff of
// the exact value as well (all its terms are positive). When every value in
// that range gives the same float after the division by p, the square root and
// the rounding, that float is the plain result. Otherwise (rarely: when the
// result lies within a few parts in 2^40 of a rounding boundary, or the values
// dwarf the deviation) the window is summed afresh as CalcStdDev does.
class RunningDeviation {
public:
    static constexpr int kSpan = 256;

    /// Over the whole series, or, with `from` and `end`, only for the
    /// stretches whose windows lie within bars from .. end - 1.
    RunningDeviation(const float* source, int p, int count, int from = 0, int end = -1)
        : m_x(source), m_p(p), m_count(count), m_invP(1.0 / p),
          m_meanExact(p < (1 << 20) &&
                      ScanSums(source + from, (end < 0 ? count : end) - from, static_cast<Ext>(std::max(p, 8)) + 1).exact),
          m_wide(Avx2Form()) {}

    /// The deviations of the stretch of bars from i (i >= p - 1) into
    /// output[i ..], ending before `limit` at the latest; returns the stretch's
    /// end. `state = perBar(j, state)` is done for each bar j of the stretch in
    /// order, in the same loop (for work that runs beside the sums; the state
    /// is held in a local meanwhile, so that a running value stays in a
    /// register).
    template <class State, class PerBar>
    int Run(int i, float* output, State& carried, PerBar perBar, int limit = INT_MAX)
    {
        if (m_wide)
            return RunAvx2(i, output, carried, perBar, limit);
        State state = carried;
        const int p = m_p;
        Ext s1, s2;
        const int end = Open(i, limit, output, s1, s2, state, perBar);
        __m128d sum = _mm_set1_pd(s1), squares = _mm_set1_pd(s2);
        const __m128d zero = _mm_setzero_pd();
        int j = i + 1;
        for (; j + 2 <= end; j += 2) {
            const __m128d a = _mm_cvtps_pd(In4(Load2(m_x + j))), b = _mm_cvtps_pd(In4(Load2(m_x + j - p)));
            const __m128d d = _mm_sub_pd(a, b);
            const __m128d q = _mm_sub_pd(_mm_mul_pd(a, a), _mm_mul_pd(b, b));
            sum = _mm_add_pd(_mm_unpackhi_pd(sum, sum), _mm_add_pd(d, _mm_unpacklo_pd(zero, d)));
            squares = _mm_add_pd(_mm_unpackhi_pd(squares, squares), _mm_add_pd(q, _mm_unpacklo_pd(zero, q)));
            if (m_meanExact) {
                Pair(j, sum, squares, output);
            } else {
                alignas(16) Ext s1s[2], s2s[2];
                _mm_store_pd(s1s, sum);
                _mm_store_pd(s2s, squares);
                output[j] = One(j, s1s[0], s2s[0]);
                output[j + 1] = One(j + 1, s1s[1], s2s[1]);
            }
            state = perBar(j, state);
            state = perBar(j + 1, state);
        }
        s1 = _mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum));
        s2 = _mm_cvtsd_f64(_mm_unpackhi_pd(squares, squares));
        carried = Tail(j, end, s1, s2, output, state, perBar);
        return end;
    }

private:
    // The start of the stretch of bars from i: its error bounds, bar i's
    // deviation into output[i] with its window's sums, and `state` after bar
    // i; returns the stretch's end (before `limit` at the latest).
    template <class State, class PerBar>
    int Open(int i, int limit, float* output, Ext& s1, Ext& s2, State& state, PerBar& perBar)
    {
        const int end = std::min({m_count, i + kSpan, limit});
        Bounds(i - m_p + 1, end);
        output[i] = First(i, s1, s2);
        state = perBar(i, state);
        return end;
    }

    // The sums of the window ending at bar i, and its deviation.
    float First(int i, Ext& s1, Ext& s2) const
    {
        s1 = 0, s2 = 0;
        for (int k = i - m_p + 1; k <= i; ++k) {
            const Ext x = In(m_x[k]);
            s1 += x;
            s2 += x * x;
        }
        return One(i, s1, s2);
    }

    // The bars from j to `end` one at a time, from the sums of bar j - 1;
    // returns the state after them.
    template <class State, class PerBar>
    State Tail(int j, int end, Ext s1, Ext s2, float* output, State state, PerBar& perBar) const
    {
        for (; j < end; ++j) {
            const Ext a = In(m_x[j]), b = In(m_x[j - m_p]);
            s1 += a - b;
            s2 += a * a - b * b;
            output[j] = One(j, s1, s2);
            state = perBar(j, state);
        }
        return state;
    }

    // Run with AVX2: four bars a step, the four changes added up as prefix sums
    // first (each lane's sum then waits on the last lane of the step before).
    template <class State, class PerBar>
    [[gnu::target("avx2")]] int RunAvx2(int i, float* output, State& carried, PerBar perBar, int limit)
    {
        State state = carried;
        const int p = m_p;
        Ext s1, s2;
        const int end = Open(i, limit, output, s1, s2, state, perBar);
        __m256d sum = _mm256_set1_pd(s1), squares = _mm256_set1_pd(s2);
        int j = i + 1;
        for (; j + 4 <= end; j += 4) {
            const __m256d a = LoadIn4(m_x + j), b = LoadIn4(m_x + j - p);
            const __m256d d = Prefix4(_mm256_sub_pd(a, b));
            const __m256d q = Prefix4(_mm256_sub_pd(_mm256_mul_pd(a, a), _mm256_mul_pd(b, b)));
            sum = _mm256_add_pd(Last4(sum), d);
            squares = _mm256_add_pd(Last4(squares), q);
            if (m_meanExact) {
                Quad(j, sum, squares, output);
            } else {
                alignas(32) Ext s1s[4], s2s[4];
                _mm256_store_pd(s1s, sum);
                _mm256_store_pd(s2s, squares);
                for (int l = 0; l < 4; ++l)
                    output[j + l] = One(j + l, s1s[l], s2s[l]);
            }
            for (int l = 0; l < 4; ++l)
                state = perBar(j + l, state);
        }
        s1 = _mm256_cvtsd_f64(Last4(sum));
        s2 = _mm256_cvtsd_f64(Last4(squares));
        carried = Tail(j, end, s1, s2, output, state, perBar);
        return end;
    }

    // Bars i .. i + 3 side by side from their sums, as Pair.
    [[gnu::target("avx2"), gnu::always_inline]] inline void Quad(int i, __m256d s1, __m256d s2, float* output) const
    {
        const __m256d p = _mm256_set1_pd(m_p);
        const __m256d m = _mm256_cvtps_pd(_mm256_cvtpd_ps(_mm256_div_pd(s1, p)));
        const __m256d q = _mm256_add_pd(_mm256_sub_pd(s2, _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), m), s1)),
                                        _mm256_mul_pd(_mm256_mul_pd(p, m), m));
        const __m256d absMask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
        const __m256d e = _mm256_add_pd(
            _mm256_add_pd(_mm256_set1_pd(m_squaresBound),
                          _mm256_mul_pd(_mm256_and_pd(q, absMask), _mm256_set1_pd((m_p + 12) * kUnit))),
            _mm256_set1_pd(0x1p-1000));
        const __m128 g = _mm256_cvtpd_ps(
            _mm256_sqrt_pd(_mm256_mul_pd(_mm256_max_pd(q, _mm256_setzero_pd()), _mm256_set1_pd(m_invP))));
        const __m128i bits = _mm_castps_si128(g);
        const __m128 up = _mm_castsi128_ps(_mm_add_epi32(bits, _mm_set1_epi32(1)));
        const __m128 down = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_set1_epi32(1)));
        const __m256d gd = _mm256_cvtps_pd(g), half = _mm256_set1_pd(0.5);
        const __m256d hi = _mm256_mul_pd(_mm256_add_pd(gd, _mm256_cvtps_pd(up)), half);
        const __m256d lo = _mm256_mul_pd(_mm256_add_pd(gd, _mm256_cvtps_pd(down)), half);
        const __m256d upperOk = _mm256_cmp_pd(_mm256_add_pd(q, e), _mm256_mul_pd(p, _mm256_mul_pd(hi, hi)), _CMP_LT_OQ);
        const __m256d lowerOk =
            _mm256_or_pd(_mm256_cmp_pd(_mm256_sub_pd(q, e), _mm256_mul_pd(p, _mm256_mul_pd(lo, lo)), _CMP_GT_OQ),
                         _mm256_cmp_pd(gd, _mm256_setzero_pd(), _CMP_EQ_OQ));
        const __m256d finite = _mm256_cmp_pd(gd, _mm256_set1_pd(FLT_MAX), _CMP_LT_OQ);
        const int ok = _mm256_movemask_pd(_mm256_and_pd(_mm256_and_pd(upperOk, lowerOk), finite));
        if (ok == 15) {
            _mm_storeu_ps(output + i, g);
            return;
        }
        alignas(16) float values[4];
        _mm_store_ps(values, g);
        for (int l = 0; l < 4; ++l)
            output[i + l] = ok >> l & 1 ? values[l] : Plain(i + l);
    }

    // The error bounds of the stretch whose windows cover bars from .. end - 1:
    // at most p + 2 kSpan roundings, each of a sum of at most p + 8 values of
    // magnitude up to M (M^2 for the squares); the plain mean's own sum adds p
    // roundings of sums of p values; the formula's four roundings are of terms
    // up to (p + 1) M^2 each.
    void Bounds(int from, int end)
    {
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
        __m128 top4 = _mm_setzero_ps();
        int k = from;
        for (; k + 4 <= end; k += 4)
            top4 = _mm_max_ps(top4, _mm_and_ps(In4(_mm_loadu_ps(m_x + k)), magnitude));
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, top4);
        float top = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
        for (; k < end; ++k)
            top = std::max(top, std::fabs(In(m_x[k])));
        const int p = m_p;
        const Ext M = top;
        const Ext steps = static_cast<Ext>(p + 8) * (p + 2 * kSpan) * 1.0625;
        m_meanBound = m_meanExact ? 0 : (steps + static_cast<Ext>(p) * p) * kUnit * M;
        m_squaresBound = (steps + 8 * static_cast<Ext>(p + 1)) * kUnit * M * M;
    }

    // Bar i alone, from its window's sums.
    [[gnu::noinline]] float One(int i, Ext s1, Ext s2) const
    {
        const int p = m_p;
        float mean;
        if (m_meanExact) {
            mean = Out(s1 / p);
        } else {
            mean = static_cast<float>(s1 / p);
            Ext lo, hi;
            if (!(std::fabs(mean) < FLT_MAX))
                return Plain(i);
            RoundingInterval(mean, lo, hi);
            const Ext e = m_meanBound + std::fabs(s1) * (8 * kUnit);
            if (!(s1 - e > lo * p && s1 + e < hi * p))
                return Plain(i);
        }
        const Ext m = mean;
        const Ext q = (s2 - 2 * m * s1) + static_cast<Ext>(p) * m * m;
        const Ext e = (m_squaresBound + 2 * std::fabs(m) * m_meanBound) +
                      std::fabs(q) * ((p + 12) * kUnit) + 0x1p-1000;
        const float g = static_cast<float>(std::sqrt((q > 0 ? q : 0) / p));   // a candidate
        if (!(g < FLT_MAX))
            return Plain(i);
        Ext lo, hi;
        RoundingInterval(g, lo, hi);
        if (!(q + e < p * (hi * hi)) || (g > 0.0f && !(q - e > p * (lo * lo))))
            return Plain(i);
        return g;
    }

    // Bars i and i + 1 side by side from their sums, as One with an exact mean.
    [[gnu::always_inline]] void Pair(int i, __m128d s1, __m128d s2, float* output) const
    {
        const __m128d p = _mm_set1_pd(m_p);
        const __m128d m = _mm_cvtps_pd(_mm_cvtpd_ps(_mm_div_pd(s1, p)));
        const __m128d two = _mm_set1_pd(2.0);
        const __m128d q = _mm_add_pd(_mm_sub_pd(s2, _mm_mul_pd(_mm_mul_pd(two, m), s1)),
                                     _mm_mul_pd(_mm_mul_pd(p, m), m));
        const __m128d absMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
        const __m128d e = _mm_add_pd(
            _mm_add_pd(_mm_set1_pd(m_squaresBound),
                       _mm_mul_pd(_mm_and_pd(q, absMask), _mm_set1_pd((m_p + 12) * kUnit))),
            _mm_set1_pd(0x1p-1000));
        // A candidate (the checks below decide): the division by p as a product.
        const __m128 g = _mm_cvtpd_ps(
            _mm_sqrt_pd(_mm_mul_pd(_mm_max_pd(q, _mm_setzero_pd()), _mm_set1_pd(m_invP))));
        // The neighbouring floats of g >= 0 and the midpoints to them.
        const __m128i bits = _mm_castps_si128(g);
        const __m128 up = _mm_castsi128_ps(_mm_add_epi32(bits, _mm_set1_epi32(1)));
        const __m128 down = _mm_castsi128_ps(_mm_sub_epi32(bits, _mm_set1_epi32(1)));
        const __m128d gd = _mm_cvtps_pd(g), half = _mm_set1_pd(0.5);
        const __m128d hi = _mm_mul_pd(_mm_add_pd(gd, _mm_cvtps_pd(up)), half);
        const __m128d lo = _mm_mul_pd(_mm_add_pd(gd, _mm_cvtps_pd(down)), half);
        const __m128d upperOk = _mm_cmplt_pd(_mm_add_pd(q, e), _mm_mul_pd(p, _mm_mul_pd(hi, hi)));
        const __m128d lowerOk = _mm_or_pd(_mm_cmpgt_pd(_mm_sub_pd(q, e), _mm_mul_pd(p, _mm_mul_pd(lo, lo))),
                                          _mm_cmpeq_pd(gd, _mm_setzero_pd()));
        const __m128d finite = _mm_cmplt_pd(gd, _mm_set1_pd(FLT_MAX));
        const int ok = _mm_movemask_pd(_mm_and_pd(_mm_and_pd(upperOk, lowerOk), finite));
        if (ok == 3) {
            _mm_storel_pi(reinterpret_cast<__m64*>(output + i), g);
            return;
        }
        alignas(16) float values[4];
        _mm_store_ps(values, g);
        output[i] = ok & 1 ? values[0] : Plain(i);
        output[i + 1] = ok & 2 ? values[1] : Plain(i + 1);
    }

    float Plain(int i) const { return CalcStdDev(m_x, i - m_p + 1, i); }

    const float* m_x;
    int m_p, m_count;
    Ext m_invP;
    bool m_meanExact;
    bool m_wide;
    Ext m_meanBound = 0, m_squaresBound = 0;
};

// Eight-lane conversions and reductions in the forms that name every lane
// (the plain intrinsics start from an undefined vector, which this compiler
// reports as uninitialised).
[[gnu::target(PV_AVX512)]] inline __m512d Widen8(__m256 v) { return _mm512_maskz_cvtps_pd(0xff, v); }
[[gnu::target(PV_AVX512)]] inline __m256 Narrow8(__m512d v) { return _mm512_maskz_cvtpd_ps(0xff, v); }
// Each lane the sum of itself and the lanes below it (as Prefix8, in three
// levels of additions), lanes shifted up with zeros rather than permuted
// under a mask, which costs a copy.
[[gnu::target(PV_AVX512)]] inline __m512d Prefix8Shifted(__m512d d)
{
    const __m512i zero = _mm512_setzero_si512();
    __m512i v = _mm512_castpd_si512(d);
    d = _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, v, zero, 7)));
    v = _mm512_castpd_si512(d);
    d = _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, v, zero, 6)));
    v = _mm512_castpd_si512(d);
    return _mm512_add_pd(d, _mm512_castsi512_pd(_mm512_maskz_alignr_epi64(0xff, v, zero, 4)));
}
// Eight floats stored at the lanes set in `lanes`, by a plain store when
// every lane is: a masked store costs several times a plain one on some
// processors, and almost every step of the loops below is whole.
[[gnu::target(PV_AVX512)]] inline void Store8(float* at, __mmask8 lanes, __m256 v) {
    if (lanes == 0xff)
        _mm256_storeu_ps(at, v);
    else
        _mm256_mask_storeu_ps(at, lanes, v);
}
[[gnu::target(PV_AVX512)]] inline Ext SumOf8(__m512d v)
{
    const __m256d four = _mm256_add_pd(_mm512_maskz_extractf64x4_pd(0xf, v, 0), _mm512_maskz_extractf64x4_pd(0xf, v, 1));
    const __m128d two = _mm_add_pd(_mm256_castpd256_pd128(four), _mm256_extractf128_pd(four, 1));
    return _mm_cvtsd_f64(_mm_add_sd(two, _mm_unpackhi_pd(two, two)));
}
[[gnu::target(PV_AVX512)]] inline float LeastOf16(__m512 v)
{
    __m256 eight = _mm256_min_ps(_mm512_maskz_extractf32x8_ps(0xff, v, 0), _mm512_maskz_extractf32x8_ps(0xff, v, 1));
    __m128 four = _mm_min_ps(_mm256_castps256_ps128(eight), _mm256_extractf128_ps(eight, 1));
    four = _mm_min_ps(four, _mm_movehl_ps(four, four));
    return _mm_cvtss_f32(_mm_min_ss(four, _mm_shuffle_ps(four, four, 1)));
}
[[gnu::target(PV_AVX512)]] inline float GreatestOf16(__m512 v)
{
    __m256 eight = _mm256_max_ps(_mm512_maskz_extractf32x8_ps(0xff, v, 0), _mm512_maskz_extractf32x8_ps(0xff, v, 1));
    __m128 four = _mm_max_ps(_mm256_castps256_ps128(eight), _mm256_extractf128_ps(eight, 1));
    four = _mm_max_ps(four, _mm_movehl_ps(four, four));
    return _mm_cvtss_f32(_mm_max_ss(four, _mm_shuffle_ps(four, four, 1)));
}

// The AVX-512 form of the moving deviation: eight windows a step, over
// stretches of 256 bars (or four periods), each checked on its own values
// first. Each stretch costs a scan of its values (Prepare), a window summed
// afresh and the filling and draining of the pipeline in Run(): at 128 bars
// these took about a twelfth of the Bollinger bands' time (2.37 against 2.18
// ns/bar over a million bars, Bollinger bands of period 20 on an AMD EPYC).
// Longer stretches widen the error bound with their spread and their steps
// (more windows left to CalcStdDev around a gap in the values), so the
// length stays moderate.
//
// A stretch qualifies when its windows' values are finite and their sums are
// exact in extended precision: every value is a whole multiple of 2^s, where
// 2^(s + 23) is at most the smallest non-zero magnitude (a float's step is
// 2^-23 of its leading bit, 2^-149 for subnormals), and W x L < 2^(s + 53)
// for the largest magnitude L, with W = 3 max(p, 16) + 8 covering every sum
// taken below (window sums of values less a shift c, prefix sums of 16 such
// values, and S1 + p c). Those sums, and the mean from them, are then the
// plain ones.
//
// The sums run about a shift c near the middle of the stretch's values (a
// float no finer than 2^s), so that the squares are of the small differences
// y = x - c (|y| <= M'), not of the values: S1 = sum of y exactly, S2 = sum of
// y^2 within E of the exact sum, where E counts, in units of u M'^2 (u the
// unit roundoff of double), p (p + 4) for the window summed afresh at the
// stretch's start (8 lanes of p / 8 terms, then three additions), p + 32 per
// step of eight bars (the eight changes y_a^2 - y_b^2 = (y_a - y_b)(y_a + y_b),
// each of magnitude below M'^2 and rounded once, their prefix sums in three
// additions, the addition to the running sum of magnitude below p M'^2) and
// 8 (p + 1) for the formula q = S2 - 2 d S1 + p d^2 about d = m - c (two
// fused multiply-adds and a product, each rounded once; the mean m as the
// float of S1 / p; d rounded costs 2^-22 p M M' u more, M the largest
// magnitude). The plain sum of squared deviations is within (p + 12)
// u q of the exact one as well (all its terms are positive), so both lie
// within e = E + (p + 12) u q of q.
//
// The candidate r = sqrt(q x (1 / p)) then stands within (e / q / 2 + 4 u) r
// of the plain double square root, that is within e 2^52 / q + 4 double steps
// of r. Where r's discarded 29 bits lie further than that (and than 16) from
// the half-way pattern, and r is a normal float below 2^100, both round to
// the same float, which is the plain result. The rest (a window within a few
// parts in 2^40 of a rounding boundary, a window of equal values) is summed
// afresh as CalcStdDev does.
//
// The AVX2 form (Deviation4) runs the same stretches four windows a step; its
// steps' bound counts p + 16 (four changes, two levels of prefix sums of at
// most four, the carry) where the eight-lane one counts p + 32.
class DeviationStretch {
public:
    /// Bars a stretch takes (a multiple of 8).
    int Span() const { return m_span; }

    /// The largest magnitude of the values that the last Prepare() that held
    /// studied.
    Ext Largest() const { return m_largest; }

protected:
    // `width` bars a step.
    DeviationStretch(const float* source, int p, int width)
        : m_x(source), m_p(p), m_width(width), m_span(std::max(256, (4 * p + 7) / 8 * 8)),
          m_weight(3.0 * std::max(p, 16) + 8), m_invP(1.0 / p) {}

    // The rest of Prepare(i, end) from the windows' least and greatest values
    // and least non-zero magnitude (all finite).
    bool Study(int i, int end, float xmin, float xmax, float tiniest) {
        const Ext L = std::max(-static_cast<Ext>(xmin), static_cast<Ext>(xmax));
        m_largest = L;
        m_flat = xmin == xmax;
        if (m_flat) return true; // every window's values equal: each deviation is 0
        // The step of the smallest magnitude's leading bit, 2^-23 of it (2^-149
        // for subnormals).
        const int s = std::max(static_cast<int>(std::bit_cast<std::uint32_t>(tiniest) >> 23), 1) - 150;
        if (!(m_weight * L < Pow2(s + 53)))
            return false;
        float c = static_cast<float>(0.5 * (static_cast<Ext>(xmin) + xmax));
        if (std::fabs(c) < tiniest)
            c = 0.0f;   // no finer than the values
        m_c = c;
        const Ext spread = std::max(xmax - m_c, m_c - xmin);   // M', exact
        const int p = m_p, w = m_width, steps = (end - i + w - 1) / w;
        const Ext bound =
            (spread * spread *
                 (static_cast<Ext>(p) * (p + 4) + static_cast<Ext>(steps) * (p + 4 * w) + 8.0 * (p + 1)) +
             0x1p-22 * p * L * spread) *
            kUnit * 1.0625;
        // e x 2^52, a little above (the checks' own roundings).
        m_bound52 = bound * 0x1p52 * (1 + 0x1p-20);
        m_rel52 = (p + 12) * kUnit * 0x1p52 * (1 + 0x1p-20);
        return true;
    }

    const float* m_x;
    int m_p, m_width, m_span;
    Ext m_weight, m_invP;
    Ext m_c = 0, m_bound52 = 0, m_rel52 = 0, m_largest = 0;
    bool m_flat = false;
};

class Deviation8 : public DeviationStretch {
public:
    Deviation8(const float* source, int p) : DeviationStretch(source, p, 8) {}

    /// Studies the windows of the bars i .. end - 1 (i >= p - 1); false when
    /// the stretch needs the general form.
    [[gnu::target(PV_AVX512)]] bool Prepare(int i, int end) {
        const int from = i - m_p + 1;
        __m512 lo = _mm512_set1_ps(INFINITY), hi = _mm512_set1_ps(-INFINITY), small = lo;
        __mmask16 bad = 0;
        for (int k = from; k < end; k += 16) {
            const __mmask16 lanes = end - k >= 16 ? 0xffff : static_cast<__mmask16>((1u << (end - k)) - 1);
            const __m512 v = _mm512_maskz_loadu_ps(lanes, m_x + k);
            bad |= _mm512_mask_fpclass_ps_mask(lanes, v, 0x99); // NaN or infinite
            lo = _mm512_mask_min_ps(lo, lanes, lo, v);
            hi = _mm512_mask_max_ps(hi, lanes, hi, v);
            const __m512 a = _mm512_abs_ps(v);
            small = _mm512_mask_min_ps(
                small, _mm512_mask_cmp_ps_mask(lanes, a, _mm512_setzero_ps(), _CMP_GT_OQ), small, a);
        }
        if (bad) return false;
        return Study(i, end, LeastOf16(lo), GreatestOf16(hi), LeastOf16(small));
    }

    /// The deviations of bars i .. end - 1 after Prepare(i, end) held;
    /// `state = group(j, lanes, changes, state)` runs for each group of eight
    /// bars from j (bit l of `lanes` set for the bars j + l before the end;
    /// lane l of `changes` x[j + l] - x[j + l - p] in extended precision,
    /// except lane 0 of the first group, 0), for work beside the sums, its
    /// state held in a local meanwhile. Returns the state after the last
    /// group.
    template <class State, class Group>
    [[gnu::target(PV_AVX512)]] State Run(int i, int end, float* output, State state, Group group)
    {
        const int p = m_p;
        const float* x = m_x;
        if (m_flat) {
            for (int j = i; j < end; j += 8) {
                const __mmask8 lanes = Lanes(end - j);
                // The first group's bar i has no change: the bar p before it
                // may lie before the series (a stretch at the first bar).
                const __mmask8 changes = j == i ? lanes & 0xfe : lanes;
                _mm256_mask_storeu_ps(output + j, lanes, _mm256_setzero_ps());
                state = group(j, lanes,
                              Widen8(_mm256_maskz_loadu_ps(changes, x + j)) -
                                  Widen8(_mm256_maskz_loadu_ps(changes, x + j - p)),
                              state);
            }
            return state;
        }
        const __m512d c = _mm512_set1_pd(m_c), twoC = _mm512_set1_pd(2 * m_c);
        // The window ending at bar i, afresh.
        __m512d acc1 = _mm512_setzero_pd(), acc2 = _mm512_setzero_pd();
        for (int k = i - p + 1; k <= i; k += 8) {
            const __mmask8 lanes = Lanes(i + 1 - k);
            const __m512d y = _mm512_maskz_sub_pd(lanes, Widen8(_mm256_maskz_loadu_ps(lanes, x + k)), c);
            acc1 = _mm512_add_pd(acc1, y);
            acc2 = _mm512_add_pd(acc2, _mm512_mul_pd(y, y));
        }
        __m512d s1 = _mm512_set1_pd(SumOf8(acc1)), s2 = _mm512_set1_pd(SumOf8(acc2));
        const __m512d pv = _mm512_set1_pd(p), pc = _mm512_set1_pd(p * m_c), invP = _mm512_set1_pd(m_invP);
        const __m512d bound52 = _mm512_set1_pd(m_bound52), rel52 = _mm512_set1_pd(m_rel52);
        const __m512i discarded = _mm512_set1_epi64(0x1fffffff), half = _mm512_set1_epi64(0x10000000);
        const __m512i farthest = _mm512_set1_epi64(1LL << 26);
        // A pipeline of four stages, each step taking a stage of four groups of
        // eight bars: the sums of group g, the means of g - 1, the sums of
        // squared deviations of g - 2, the square roots and checks of g - 3.
        // A stage waits only on values of the step before, so no step holds
        // the long chain of one group's work (which would stall the work laid
        // beside it).
        const int groups = (end - i + 7) / 8;
        __m512d sums1 = s1, sums2 = s2;                          // group g - 1
        __m512d mean = s1, meanSums1 = s1, meanSums2 = s2;       // group g - 2
        __m512d squares = s1, scaled = s1, bound = s1;           // group g - 3
        // Step t; `whole` where every stage runs on a whole group (3 <= t <
        // groups - 1), which the steps between the pipeline's filling and
        // draining are: their conditions and masks then fold away, and the
        // step's code runs straight through.
        auto step = [&](int t, bool whole) __attribute__((target(PV_AVX512), always_inline)) {
            if (whole || t >= 3) {
                const int j = i + 8 * (t - 3);
                const __mmask8 lanes = whole ? 0xff : Lanes(end - j);
                const __m512d r = _mm512_maskz_sqrt_pd(0xff, scaled);
                // Distance in double steps from r to the nearest rounding
                // boundary of float (at most 2^26), against the error bound in
                // the same steps.
                const __m512i bits = _mm512_castpd_si512(r);
                const __m512i off = _mm512_maskz_min_epi64(
                    0xff, _mm512_maskz_abs_epi64(0xff, _mm512_sub_epi64(_mm512_and_si512(bits, discarded), half)),
                    farthest);
                const __m512d room =
                    _mm512_mul_pd(_mm512_sub_pd(_mm512_maskz_cvtepi64_pd(0xff, off), _mm512_set1_pd(16.0)), squares);
                const __mmask8 certain = _mm512_mask_cmp_pd_mask(lanes, room, bound, _CMP_GT_OQ) &
                                         _mm512_cmpgt_epi64_mask(bits, _mm512_set1_epi64(0x380fffffffffffffLL)) &
                                         _mm512_cmpgt_epi64_mask(_mm512_set1_epi64(0x4630000000000000LL), bits);
                Store8(output + j, lanes, Narrow8(r));
                if (certain != lanes) [[unlikely]] {
                    for (int l = 0; l < 8; ++l)
                        if ((lanes & ~certain) >> l & 1)
                            output[j + l] = CalcStdDev(x, j + l - p + 1, j + l);
                }
            }
            if (whole || (t >= 2 && t < groups + 2)) {
                const __m512d dm = _mm512_sub_pd(mean, c);
                squares = _mm512_fmadd_pd(_mm512_mul_pd(pv, dm), dm,
                                          _mm512_fnmadd_pd(_mm512_add_pd(dm, dm), meanSums1, meanSums2));
                scaled = _mm512_mul_pd(squares, invP);
                bound = _mm512_fmadd_pd(squares, rel52, bound52);
            }
            if (whole || (t >= 1 && t < groups + 1)) {
                mean = Widen8(Narrow8(_mm512_div_pd(_mm512_add_pd(sums1, pc), pv)));
                meanSums1 = sums1, meanSums2 = sums2;
            }
            if (whole || t < groups) {
                const int j = i + 8 * t;
                const __mmask8 lanes = whole ? 0xff : Lanes(end - j);
                // The first group's bar i has no change: its sums are the fresh
                // ones.
                const __mmask8 changes = !whole && t == 0 ? lanes & 0xfe : lanes;
                const __m512d a = Widen8(_mm256_maskz_loadu_ps(changes, x + j));
                const __m512d b = Widen8(_mm256_maskz_loadu_ps(changes, x + j - p));
                const __m512d d = _mm512_sub_pd(a, b);
                const __m512d q = _mm512_mul_pd(d, _mm512_sub_pd(_mm512_add_pd(a, b), twoC));
                s1 = _mm512_add_pd(Last8(s1), Prefix8Shifted(d));
                s2 = _mm512_add_pd(Last8(s2), Prefix8Shifted(q));
                sums1 = s1, sums2 = s2;
                state = group(j, lanes, d, state);
            }
        };
        int t = 0;
        for (; t < std::min(3, groups - 1); ++t)
            step(t, false);
        for (; t < groups - 1; ++t)
            step(t, true);
        for (; t < groups + 3; ++t)
            step(t, false);
        return state;
    }

private:
    static __mmask8 Lanes(int left) { return left >= 8 ? 0xff : static_cast<__mmask8>((1u << left) - 1); }
};

// The least and the greatest of eight floats.
[[gnu::target(PV_AVX2)]] inline float LeastOf8(__m256 v) {
    __m128 four = _mm_min_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    four = _mm_min_ps(four, _mm_movehl_ps(four, four));
    return _mm_cvtss_f32(_mm_min_ss(four, _mm_shuffle_ps(four, four, 1)));
}
[[gnu::target(PV_AVX2)]] inline float GreatestOf8(__m256 v) {
    __m128 four = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    four = _mm_max_ps(four, _mm_movehl_ps(four, four));
    return _mm_cvtss_f32(_mm_max_ss(four, _mm_shuffle_ps(four, four, 1)));
}

// All ones in the first `n` of four lanes (as 32-bit and as 64-bit lanes).
[[gnu::target(PV_AVX2)]] inline __m128i Lanes4(int n) {
    return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
}
[[gnu::target(PV_AVX2)]] inline __m256d WideLanes4(int n) {
    return _mm256_castsi256_pd(_mm256_cmpgt_epi64(_mm256_set1_epi64x(n), _mm256_setr_epi64x(0, 1, 2, 3)));
}

// The quotient s / p rounded to double, as a division would give it, for s a
// double whose quotient is far from the ends of the double range and p a whole
// number below 2^50 (invP the reciprocal 1 / p rounded), without a division:
// q0 = s x invP rounded is within 2.01 u |s / p| of s / p (u = 2^-53), the
// remainder r = s - p q0 is then a double (a whole multiple of ulp(q0) / 2 no
// larger than 4 p ulp(q0)), and the fused q0 + r x invP is s / p + (s / p - q0)
// d with |d| <= u, off by less than 2^-104 |s / p|. Rounding that gives the
// rounding of s / p: a quotient of a double by a whole number below 2^50 lies
// either on a double or at least ulp / 2p from every midpoint between two
// doubles (s - p m for a midpoint m is a whole multiple of ulp / 2, the
// midpoint's own step), and never on a midpoint (s would need more than 53
// bits).
[[gnu::target(PV_AVX2)]] inline __m256d ExactQuotient(__m256d s, __m256d p, __m256d invP) {
    const __m256d q0 = _mm256_mul_pd(s, invP);
    return _mm256_fmadd_pd(_mm256_fnmadd_pd(p, q0, s), invP, q0);
}

// The floats from `at` at the lanes set in `lanes` (all ones), as doubles; the
// other lanes 0 (and not read).
[[gnu::target(PV_AVX2)]] inline __m256d WidenLoad(const float* at, __m128i lanes) {
    return _mm256_cvtps_pd(_mm_maskload_ps(at, lanes));
}

// The AVX2 form of the moving deviation: Deviation8's stretches, checks and
// pipeline, four windows a step.
class Deviation4 : public DeviationStretch {
public:
    Deviation4(const float* source, int p) : DeviationStretch(source, p, 4) {}

    /// As Deviation8::Prepare.
    [[gnu::target(PV_AVX2)]] bool Prepare(int i, int end) {
        const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
        const __m256 most = _mm256_set1_ps(FLT_MAX), none = _mm256_set1_ps(INFINITY);
        __m256 lo = none, hi = _mm256_set1_ps(-INFINITY), small = none, bad = _mm256_setzero_ps();
        int k = i - m_p + 1;
        for (; k + 8 <= end; k += 8) {
            const __m256 v = _mm256_loadu_ps(m_x + k), a = _mm256_and_ps(v, magnitude);
            bad = _mm256_or_ps(bad, _mm256_cmp_ps(a, most, _CMP_NLE_UQ)); // NaN or infinite
            lo = _mm256_min_ps(lo, v);
            hi = _mm256_max_ps(hi, v);
            small = _mm256_min_ps(
                small, _mm256_blendv_ps(none, a, _mm256_cmp_ps(a, _mm256_setzero_ps(), _CMP_GT_OQ)));
        }
        if (_mm256_movemask_ps(bad) != 0) return false;
        float xmin = LeastOf8(lo), xmax = GreatestOf8(hi), tiniest = LeastOf8(small);
        for (; k < end; ++k) {
            const float v = m_x[k], a = std::fabs(v);
            if (!std::isfinite(v)) return false;
            xmin = std::min(xmin, v), xmax = std::max(xmax, v);
            if (a > 0.0f) tiniest = std::min(tiniest, a);
        }
        return Study(i, end, xmin, xmax, tiniest);
    }

    /// As Deviation8::Run, `state = group(j, n, changes, state)` for each
    /// group of four bars from j, n of them before the end.
    template <class State, class Group>
    [[gnu::target(PV_AVX2)]] State Run(int i, int end, float* output, State state, Group group) {
        const int p = m_p;
        const float* x = m_x;
        // The first group's bar i has no change: the bar p before it may lie
        // before the series (a stretch at the first bar).
        auto changes = [i](int j, int n) __attribute__((target(PV_AVX2))) {
            return j == i ? _mm_and_si128(Lanes4(n), _mm_setr_epi32(0, -1, -1, -1)) : Lanes4(n);
        };
        if (m_flat) {
            for (int j = i; j < end; j += 4) {
                const int n = std::min(4, end - j);
                const __m128i in = changes(j, n);
                _mm_maskstore_ps(output + j, Lanes4(n), _mm_setzero_ps());
                state = group(j, n, _mm256_sub_pd(WidenLoad(x + j, in), WidenLoad(x + j - p, in)), state);
            }
            return state;
        }
        const __m256d c = _mm256_set1_pd(m_c), twoC = _mm256_set1_pd(2 * m_c);
        // The window ending at bar i, afresh.
        __m256d acc1 = _mm256_setzero_pd(), acc2 = _mm256_setzero_pd();
        for (int k = i - p + 1; k <= i; k += 4) {
            const int n = std::min(4, i + 1 - k);
            const __m256d y = _mm256_and_pd(_mm256_sub_pd(WidenLoad(x + k, Lanes4(n)), c), WideLanes4(n));
            acc1 = _mm256_add_pd(acc1, y);
            acc2 = _mm256_add_pd(acc2, _mm256_mul_pd(y, y));
        }
        __m256d s1 = _mm256_set1_pd(SumOf4(acc1)), s2 = _mm256_set1_pd(SumOf4(acc2));
        const __m256d pv = _mm256_set1_pd(p), pc = _mm256_set1_pd(p * m_c), invP = _mm256_set1_pd(m_invP);
        const __m256d bound52 = _mm256_set1_pd(m_bound52), rel52 = _mm256_set1_pd(m_rel52);
        // Whether the stretch itself shows every certain r a normal float
        // below 2^100: r stays below the largest deviation, under 2 L; and
        // where r < 2^-126, squares (about p r^2) times at most 2^26 steps
        // stays below bound52.
        const bool ranged = m_largest < 0x1p98 && m_bound52 >= p * 0x1p-224;
        // The pipeline of Deviation8::Run, four bars a group.
        const int groups = (end - i + 3) / 4;
        __m256d sums1 = s1, sums2 = s2;
        __m256d mean = s1, meanSums1 = s1, meanSums2 = s2;
        __m256d squares = s1, scaled = s1, bound = s1;
        auto step = [&](int t, bool whole) __attribute__((target(PV_AVX2), always_inline)) {
            if (whole || t >= 3) {
                const int j = i + 4 * (t - 3);
                const int n = whole ? 4 : std::min(4, end - j);
                const __m256d r = _mm256_sqrt_pd(scaled);
                // Distance in double steps from r to the nearest rounding
                // boundary of float (at most 2^26, in the low half of each
                // lane; made a double through the bits of 2^52 + it).
                const __m256i bits = _mm256_castpd_si256(r);
                const __m256i off = _mm256_min_epi32(
                    _mm256_abs_epi32(_mm256_sub_epi32(_mm256_and_si256(bits, _mm256_set1_epi64x(0x1fffffff)),
                                                      _mm256_set1_epi64x(0x10000000))),
                    _mm256_set1_epi64x(1LL << 26));
                const __m256d steps = _mm256_sub_pd(
                    _mm256_castsi256_pd(_mm256_or_si256(off, _mm256_castpd_si256(_mm256_set1_pd(0x1p52)))),
                    _mm256_set1_pd(0x1p52 + 16.0));
                int certain =
                    _mm256_movemask_pd(_mm256_cmp_pd(_mm256_mul_pd(steps, squares), bound, _CMP_GT_OQ));
                if (!ranged) [[unlikely]]
                    certain &= _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_and_si256(
                        _mm256_cmpgt_epi64(bits, _mm256_set1_epi64x(0x380fffffffffffffLL)),
                        _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x4630000000000000LL), bits))));
                const __m128 g = _mm256_cvtpd_ps(r);
                if (whole)
                    _mm_storeu_ps(output + j, g);
                else
                    _mm_maskstore_ps(output + j, Lanes4(n), g);
                const int lanes = (1 << n) - 1;
                if ((certain & lanes) != lanes) [[unlikely]] {
                    for (int l = 0; l < n; ++l)
                        if (!(certain >> l & 1)) output[j + l] = CalcStdDev(x, j + l - p + 1, j + l);
                }
            }
            if (whole || (t >= 2 && t < groups + 2)) {
                const __m256d dm = _mm256_sub_pd(mean, c);
                squares = _mm256_fmadd_pd(_mm256_mul_pd(pv, dm), dm,
                                          _mm256_fnmadd_pd(_mm256_add_pd(dm, dm), meanSums1, meanSums2));
                scaled = _mm256_mul_pd(squares, invP);
                bound = _mm256_fmadd_pd(squares, rel52, bound52);
            }
            if (whole || (t >= 1 && t < groups + 1)) {
                mean = _mm256_cvtps_pd(_mm256_cvtpd_ps(ExactQuotient(_mm256_add_pd(sums1, pc), pv, invP)));
                meanSums1 = sums1, meanSums2 = sums2;
            }
            if (whole || t < groups) {
                const int j = i + 4 * t;
                const int n = whole ? 4 : std::min(4, end - j);
                __m256d a, b;
                if (whole) {
                    a = _mm256_cvtps_pd(_mm_loadu_ps(x + j));
                    b = _mm256_cvtps_pd(_mm_loadu_ps(x + j - p));
                } else {
                    const __m128i in = changes(j, n);
                    a = WidenLoad(x + j, in);
                    b = WidenLoad(x + j - p, in);
                }
                const __m256d d = _mm256_sub_pd(a, b);
                const __m256d q = _mm256_mul_pd(d, _mm256_sub_pd(_mm256_add_pd(a, b), twoC));
                s1 = _mm256_add_pd(Last4(s1), Prefix4(d));
                s2 = _mm256_add_pd(Last4(s2), Prefix4(q));
                sums1 = s1, sums2 = s2;
                state = group(j, n, d, state);
            }
        };
        int t = 0;
        for (; t < std::min(3, groups - 1); ++t)
            step(t, false);
        for (; t < groups - 1; ++t)
            step(t, true);
        for (; t < groups + 3; ++t)
            step(t, false);
        return state;
    }

private:
    [[gnu::target(PV_AVX2)]] static Ext SumOf4(__m256d v) {
        const __m128d two = _mm_add_pd(_mm256_castpd256_pd128(v), _mm256_extractf128_pd(v, 1));
        return _mm_cvtsd_f64(_mm_add_sd(two, _mm_unpackhi_pd(two, two)));
    }
};

} // namespace

void CalcMovingStdDev(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    if (!ZeroLead(output, p, count))
        return;
    int none = 0;
    if (Avx512Form()) {
        // Stretch by stretch: the AVX-512 form where the stretch's values allow
        // it, the general one elsewhere.
        Deviation8 fast(source, p);
        for (int i = p - 1; i < count;) {
            const int end = std::min(count - i, fast.Span()) + i;
            if (fast.Prepare(i, end)) {
                fast.Run(
                    i, end, output, 0,
                    [](int, __mmask8, __m512d, int) __attribute__((target(PV_AVX512))) { return 0; });
            } else {
                RunningDeviation general(source, p, count, i - p + 1, end);
                for (int j = i; j < end;)
                    j = general.Run(j, output, none, [](int, int) { return 0; }, end);
            }
            i = end;
        }
        return;
    }
    if (Avx2Form()) {
        Deviation4 fast(source, p);
        for (int i = p - 1; i < count;) {
            const int end = std::min(count - i, fast.Span()) + i;
            if (fast.Prepare(i, end)) {
                fast.Run(
                    i, end, output, 0,
                    [](int, int, __m256d, int) __attribute__((target(PV_AVX2))) { return 0; });
            } else {
                RunningDeviation general(source, p, count, i - p + 1, end);
                for (int j = i; j < end;)
                    j = general.Run(
                        j, output, none, [](int, int) { return 0; }, end);
            }
            i = end;
        }
        return;
    }
    RunningDeviation deviation(source, p, count);
    for (int i = p - 1; i < count;)
        i = deviation.Run(i, output, none, [](int, int) { return 0; });
}

namespace {

// The middle band's step at bar j: CalcMovingAverage of the typical price from
// its first non-zero bar f (first = f + p - 1), the float running sum carried
// as the state. Over a tame typical price (TameSeries) no sum of p values
// leaves the float range and Out() changes nothing.
// The middle band's running sum at its first bar `first` (count when there
// is none): the typical price summed from its first non-zero bar f.
float MiddleBandStart(const float* typical, int f, int first, int count)
{
    if (first >= count)
        return 0.0f;
    Ext window = 0;
    for (int j = f; j <= first; ++j)
        window += typical[j];
    return Out(window);
}

template <bool Tame>
struct MiddleBand {
    const float* typical;
    float* middle;
    int first, p;
    float div;
    float operator()(int j, float total) const
    {
        if (j > first) {
            const Ext next = static_cast<Ext>(total) + (static_cast<Ext>(typical[j]) - typical[j - p]);
            total = Tame ? static_cast<float>(next) : Out(next);
        }
        if (j >= first)
            middle[j] = Tame ? total / div : Out(total / div);
        return total;
    }
};

// The bands of bars j .. end - 1, two at a time: middle + width x deviation
// and middle - width x deviation in extended precision.
void Bands(const float* middle, const float* deviation, float* upper, float* lower, int width, int j, int end)
{
    const __m128d w = _mm_set1_pd(width);
    for (; j + 2 <= end; j += 2) {
        const __m128d m = _mm_cvtps_pd(Load2(middle + j));
        const __m128d band = _mm_mul_pd(w, _mm_cvtps_pd(Load2(deviation + j)));
        _mm_storel_pi(reinterpret_cast<__m64*>(upper + j), Out2(_mm_add_pd(m, band)));
        _mm_storel_pi(reinterpret_cast<__m64*>(lower + j), Out2(_mm_sub_pd(m, band)));
    }
    for (; j < end; ++j) {
        const Ext band = static_cast<Ext>(width) * deviation[j];
        upper[j] = Out(middle[j] + band);
        lower[j] = Out(middle[j] - band);
    }
}

// The first bar from 0 whose typical price is not zero (count when none), the
// typical price made up to `made` and further by more(n) as needed.
template <class More> int FirstNonZero(const float* typical, int count, const int& made, More more) {
    int f = 0;
    for (;;) {
        while (f < std::min(made, count) && !NonZero(typical[f]))
            ++f;
        if (f < std::min(made, count) || made >= count) return f;
        more(made + 4096);
    }
}

// The deviation, middle band and bands of the stretch of bars i .. end - 1 in
// the general form, the middle band's running sum carried in `sum`; `tame`
// (whether the typical price has been tame so far) is updated with the
// stretch's windows.
[[gnu::always_inline]] inline void BandsInGeneralForm(const float* typical, float* deviation, float* upper,
                                                      float* middle, float* lower, int p, int width,
                                                      int count, int first, int i, int end, bool& tame,
                                                      float& sum) {
    const float div = static_cast<float>(p);
    tame = tame && TameSeries(typical + (i - p + 1), end - (i - p + 1));
    RunningDeviation general(typical, p, count, i - p + 1, end);
    for (int j = i; j < end;) {
        const int next =
            tame ? general.Run(j, deviation, sum, MiddleBand<true>{typical, middle, first, p, div}, end)
                 : general.Run(j, deviation, sum, MiddleBand<false>{typical, middle, first, p, div}, end);
        Bands(middle, deviation, upper, lower, width, j, next);
        j = next;
    }
}

// Out() of eight extended values, as eight floats.
[[gnu::target(PV_AVX512)]] inline __m256 Finite8(__m512d v)
{
    return _mm512_maskz_cvtpd_ps(_mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(FLT_MAX), _CMP_LE_OQ), v);
}

// Asks for the line of series[k] in the cache (k may lie past the series'
// end: a prefetch never faults).
inline void Prefetch(const float* series, int k)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(series) + 4 * static_cast<std::uintptr_t>(k)),
                 _MM_HINT_T0);
}
inline void PrefetchToWrite(float* series, int k)
{
    _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<std::uintptr_t>(series) + 4 * static_cast<std::uintptr_t>(k)),
                 _MM_HINT_ET0);
}

// In() of the floats at the lanes set in `lanes` (from `at`), as doubles; the
// other lanes 0.
[[gnu::target(PV_AVX512)]] inline __m512d InLanes8(__mmask8 lanes, const float* at)
{
    const __m256 v = _mm256_maskz_loadu_ps(lanes, at);
    return _mm512_maskz_cvtps_pd(lanes & ~_mm256_fpclass_ps_mask(v, 0x99), v);
}

// The bands in the AVX-512 form. The middle band's chain waits one float
// addition per bar (one rounding through double where a change is not a
// float); everything else is laid beside it in the same loop: the deviation
// of eight bars a step (Deviation8) with the chain of those eight bars, the
// typical price of eight bars of the next stretch, and the bands of eight bars
// of the stretch before (its middle band then as the running sum / period,
// eight at a time).
// Stretches that Deviation8 cannot take, and the bars before the middle band's
// first bar, run the general form.
[[gnu::target(PV_AVX512)]] void BollingerAvx512(const float* price1, const float* price2, const float* price3,
                                                float* typical, float* deviation, float* upper, float* middle,
                                                float* lower, int p, int width, int count)
{
    // The typical price eight bars at a time, computed ahead of the stretch
    // that needs it (up to `typicalEnd`).
    const __m512d third = _mm512_set1_pd(0.33333334f);
    int typicalEnd = 0;
    auto typical8 = [&]() __attribute__((target(PV_AVX512))) {
        const int k = typicalEnd;
        const __mmask8 lanes = count - k >= 8 ? 0xff : static_cast<__mmask8>((1u << (count - k)) - 1);
        const __m512d sum = _mm512_add_pd(_mm512_add_pd(InLanes8(lanes, price1 + k), InLanes8(lanes, price2 + k)),
                                          InLanes8(lanes, price3 + k));
        const __m256 t = Finite8(_mm512_mul_pd(sum, third));
        // The price series and the bands a little ahead into the cache (the
        // bars are read once, too few at a time for the processor to see the
        // streams soon enough).
        Prefetch(price1, k + 512), Prefetch(price2, k + 512), Prefetch(price3, k + 512);
        PrefetchToWrite(upper, k + 512), PrefetchToWrite(lower, k + 512), PrefetchToWrite(middle, k + 512);
        Store8(typical + k, lanes, t);
        typicalEnd = k + 8;
    };
    auto typicalTo = [&](int n) __attribute__((target(PV_AVX512))) {
        while (typicalEnd < std::min(n, count))
            typical8();
    };
    // The middle band's first bar.
    typicalTo(p + 256);
    const int f = FirstNonZero(typical, count, typicalEnd, typicalTo);
    const int first = f < count && p <= count - f ? f + p - 1 : count;
    typicalTo(first + 1);
    const float div = static_cast<float>(p);
    float sum = MiddleBandStart(typical, f, first, count);
    // Bands waiting for their bars' middle band: bars from `pending` to
    // `pendingEnd`, whose middle holds the running sum so far.
    int pending = 0, pendingEnd = 0;
    const __m512d w = _mm512_set1_pd(width);
    const __m256 divs = _mm256_set1_ps(div);
    auto bands8 = [&](int j) __attribute__((target(PV_AVX512))) {
        const int n = std::min(8, pendingEnd - j);
        const __mmask8 lanes = n >= 8 ? 0xff : static_cast<__mmask8>((1u << n) - 1);
        const __m256 m = _mm256_div_ps(_mm256_maskz_loadu_ps(lanes, middle + j), divs);
        Store8(middle + j, lanes, m);
        const __m512d band = _mm512_mul_pd(w, _mm512_maskz_cvtps_pd(0xff, _mm256_maskz_loadu_ps(lanes, deviation + j)));
        const __m512d md = _mm512_maskz_cvtps_pd(0xff, m);
        // Over a tame typical price the bands stay far inside the float range
        // (the middle band below p 2^61, the deviation below 2^61, the width
        // below 2^31), so Out() changes nothing.
        Store8(upper + j, lanes, Narrow8(_mm512_add_pd(md, band)));
        Store8(lower + j, lanes, Narrow8(_mm512_sub_pd(md, band)));
    };
    auto flush = [&]() __attribute__((target(PV_AVX512))) {
        for (; pending < pendingEnd; pending += 8)
            bands8(pending);
    };
    // Whether the typical price is tame (TameSeries) up to the stretch: the
    // middle band's running sum then stays far inside the float range, as the
    // sum of p tame values and its roundings, so Out() changes nothing in it.
    // The stretches' windows cover every bar in turn.
    bool tame = true;
    Deviation8 fast(typical, p);
    for (int i = p - 1; i < count;) {
        // The bars before the middle band's first bar are a stretch of their
        // own (the general form's), so that the stretches from there on can
        // take the AVX-512 form.
        int end = std::min(count - i, fast.Span()) + i;
        if (i < first && first < end)
            end = first;
        typicalTo(end);
        const int ahead = std::min(count, end + fast.Span());
        if (tame && i >= first && fast.Prepare(i, end) && fast.Largest() < 0x1p60) {
            // The step is always inlined: left to the optimiser's size limits
            // (-O2, the release build) it became a call, around which the
            // deviation's pipeline saved and reloaded every vector register.
            // Its usual way (the branches marked likely) is laid out in a
            // line, which saved about 3 % of the time.
            sum = fast.Run(i, end, deviation, sum,
                           [&](int j, __mmask8 lanes, __m512d d, float total)
                               __attribute__((target(PV_AVX512), always_inline)) {
                const float* t = typical + j;
                float* s = middle + j;
                // Where each of the eight changes is a float (always when a bar
                // and the bar p before it lie within a factor of two), the step
                // is one float addition: the float subtraction gives the change
                // exactly, and a float sum rounded through double is the float
                // sum (double has more than twice float's digits). The first
                // group's d has no change in lane 0.
                if (lanes == 0xff && j != i &&
                    _mm512_cmp_pd_mask(Widen8(Narrow8(d)), d, _CMP_EQ_OQ) == 0xff) [[likely]] {
#pragma GCC unroll 8
                    for (int l = 0; l < 8; ++l)
                        s[l] = total = total + (t[l] - t[l - p]);
                } else if (lanes == 0xff && j != first) {
#pragma GCC unroll 8
                    for (int l = 0; l < 8; ++l)
                        s[l] = total = static_cast<float>(static_cast<Ext>(total) + (static_cast<Ext>(t[l]) - t[l - p]));
                } else {
                    // At the middle band's first bar the sum is the one it
                    // starts from (MiddleBandStart), with no change added.
                    const int from = j == first ? 1 : 0;
                    s[0] = total;
                    for (int l = from; l < std::min(8, end - j); ++l)
                        s[l] = total = static_cast<float>(static_cast<Ext>(total) + (static_cast<Ext>(t[l]) - t[l - p]));
                }
                if (pending < pendingEnd) [[likely]] {
                    bands8(pending);
                    pending += 8;
                }
                if (typicalEnd < ahead) [[likely]]
                    typical8();
                return total;
            });
            flush();
            pending = i, pendingEnd = end;
        } else {
            flush();
            BandsInGeneralForm(typical, deviation, upper, middle, lower, p, width, count, first, i, end, tame,
                               sum);
        }
        i = end;
    }
    flush();
}

// The typical price of bars k .. count - 1, one at a time.
void TypicalTail(const float* price1, const float* price2, const float* price3, float* typical, int k,
                 int count) {
    for (; k < count; ++k)
        typical[k] = Out((static_cast<Ext>(In(price1[k])) + In(price2[k]) + In(price3[k])) * 0.33333334f);
}

// The middle band's running sum over bars j .. j + n - 1 by the defined step
// (at its first bar, `atFirst`, the sum it starts from with no change added);
// returns the sum after them.
[[gnu::noinline]] float MiddleBandSteps(const float* typical, float* middle, int p, int j, int n,
                                        bool atFirst, float total) {
    const float* t = typical + j;
    float* s = middle + j;
    s[0] = total;
    for (int l = atFirst ? 1 : 0; l < n; ++l)
        s[l] = total = static_cast<float>(static_cast<Ext>(total) + (static_cast<Ext>(t[l]) - t[l - p]));
    return total;
}

// The bands in the AVX2 form: BollingerAvx512's loop with Deviation4, four
// bars a group.
[[gnu::target(PV_AVX2)]] void BollingerAvx2(const float* price1, const float* price2, const float* price3,
                                            float* typical, float* deviation, float* upper, float* middle,
                                            float* lower, int p, int width, int count) {
    // The typical price four bars at a time, ahead of the stretch that needs
    // it (up to `typicalEnd`), the last few bars one at a time. The prices
    // are taken as they are, and the greatest magnitude of the floats made
    // since `checked` kept (as bits): where it is below FLT_MAX, every price
    // was finite (else the sum is not) and every typical price's double
    // within the float range (else its float is FLT_MAX or more), so In() and
    // Out() changed nothing; else typicalTo makes those bars again one at a
    // time. Nothing reads a bar before typicalTo has checked it.
    const __m256d third = _mm256_set1_pd(0.33333334f);
    const __m128i magnitude = _mm_set1_epi32(0x7fffffff);
    __m128i greatest = _mm_setzero_si128();
    int typicalEnd = 0, checked = 0;
    auto typical4 = [&]() __attribute__((target(PV_AVX2), always_inline)) {
        const int k = typicalEnd;
        if (count - k < 4) [[unlikely]] {
            TypicalTail(price1, price2, price3, typical, k, count);
            typicalEnd = count;
            return;
        }
        const __m256d sum = _mm256_add_pd(_mm256_add_pd(_mm256_cvtps_pd(_mm_loadu_ps(price1 + k)),
                                                        _mm256_cvtps_pd(_mm_loadu_ps(price2 + k))),
                                          _mm256_cvtps_pd(_mm_loadu_ps(price3 + k)));
        // The series a little ahead into the cache, a line (16 bars) at a
        // time.
        if ((k & 12) == 0) {
            Prefetch(price1, k + 512), Prefetch(price2, k + 512), Prefetch(price3, k + 512);
            PrefetchToWrite(upper, k + 512), PrefetchToWrite(lower, k + 512),
                PrefetchToWrite(middle, k + 512);
        }
        const __m128 t = _mm256_cvtpd_ps(_mm256_mul_pd(sum, third));
        greatest = _mm_max_epu32(greatest, _mm_and_si128(_mm_castps_si128(t), magnitude));
        _mm_storeu_ps(typical + k, t);
        typicalEnd = k + 4;
    };
    auto typicalTo = [&](int n) __attribute__((target(PV_AVX2))) {
        while (typicalEnd < std::min(n, count))
            typical4();
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(greatest, _mm_set1_epi32(0x7f7ffffe)))) != 0)
            [[unlikely]]
            TypicalTail(price1, price2, price3, typical, checked, typicalEnd);
        greatest = _mm_setzero_si128();
        checked = typicalEnd;
    };
    typicalTo(p + 256);
    const int f = FirstNonZero(typical, count, typicalEnd, typicalTo);
    const int first = f < count && p <= count - f ? f + p - 1 : count;
    typicalTo(first + 1);
    float sum = MiddleBandStart(typical, f, first, count);
    // Bands waiting for their bars' middle band, as in BollingerAvx512: four
    // bars a group, or eight every other group where the width is 0 or a
    // power of two. Then width x deviation is a float as well (exact), and
    // the double sum of two floats rounded to float is their float sum
    // (double has more than twice float's digits), so the bands are float
    // additions.
    int pending = 0, pendingEnd = 0;
    const unsigned widthMagnitude =
        width < 0 ? 0u - static_cast<unsigned>(width) : static_cast<unsigned>(width);
    const bool floatBands = widthMagnitude == 0 || std::has_single_bit(widthMagnitude);
    const int bandBars = floatBands ? 8 : 4;
    const __m256d w = _mm256_set1_pd(width);
    const __m256 wf = _mm256_set1_ps(static_cast<float>(width));
    const __m128 divs = _mm_set1_ps(static_cast<float>(p));
    auto bands = [&](int j) __attribute__((target(PV_AVX2), always_inline)) {
        if (pendingEnd - j < bandBars) [[unlikely]] {
            for (int k = j; k < pendingEnd; ++k)
                middle[k] /= static_cast<float>(p);
            Bands(middle, deviation, upper, lower, width, j, pendingEnd);
        } else if (floatBands) {
            const __m256 m =
                _mm256_div_ps(_mm256_loadu_ps(middle + j), _mm256_set1_ps(static_cast<float>(p)));
            _mm256_storeu_ps(middle + j, m);
            const __m256 band = _mm256_mul_ps(wf, _mm256_loadu_ps(deviation + j));
            _mm256_storeu_ps(upper + j, _mm256_add_ps(m, band));
            _mm256_storeu_ps(lower + j, _mm256_sub_ps(m, band));
        } else {
            const __m128 m = _mm_div_ps(_mm_loadu_ps(middle + j), divs);
            _mm_storeu_ps(middle + j, m);
            const __m256d band = _mm256_mul_pd(w, _mm256_cvtps_pd(_mm_loadu_ps(deviation + j)));
            const __m256d md = _mm256_cvtps_pd(m);
            // Over a tame typical price Out() changes nothing (BollingerAvx512).
            _mm_storeu_ps(upper + j, _mm256_cvtpd_ps(_mm256_add_pd(md, band)));
            _mm_storeu_ps(lower + j, _mm256_cvtpd_ps(_mm256_sub_pd(md, band)));
        }
    };
    auto flush = [&]() __attribute__((target(PV_AVX2))) {
        for (; pending < pendingEnd; pending += bandBars)
            bands(pending);
    };
    bool tame = true;
    Deviation4 fast(typical, p);
    for (int i = p - 1; i < count;) {
        int end = std::min(count - i, fast.Span()) + i;
        if (i < first && first < end) end = first;
        typicalTo(end);
        const int ahead = std::min(count, end + fast.Span());
        if (tame && i >= first && fast.Prepare(i, end) && fast.Largest() < 0x1p60) {
            sum = fast.Run(
                i, end, deviation, sum,
                [&](int j, int n, __m256d d, float total) __attribute__((target(PV_AVX2), always_inline)) {
                    // The middle band's chain as in BollingerAvx512: one float
                    // addition a bar where each of the four changes is a float
                    // (then the float changes are the floats of d).
                    const __m128 changes = _mm256_cvtpd_ps(d);
                    if (n == 4 && j != i &&
                        _mm256_movemask_pd(_mm256_cmp_pd(_mm256_cvtps_pd(changes), d, _CMP_EQ_OQ)) == 15)
                        [[likely]] {
                        float* s = middle + j;
                        __m128 running = _mm_add_ss(_mm_set_ss(total), changes);
                        _mm_store_ss(s, running);
                        running = _mm_add_ss(running, _mm_movehdup_ps(changes));
                        _mm_store_ss(s + 1, running);
                        running = _mm_add_ss(running, _mm_movehl_ps(changes, changes));
                        _mm_store_ss(s + 2, running);
                        running = _mm_add_ss(running, _mm_shuffle_ps(changes, changes, 3));
                        _mm_store_ss(s + 3, running);
                        total = _mm_cvtss_f32(running);
                    } else {
                        total = MiddleBandSteps(typical, middle, p, j, n, j == first, total);
                    }
                    if (pending < pendingEnd && (!floatBands || ((j - i) & 4) == 0)) [[likely]] {
                        bands(pending);
                        pending += bandBars;
                    }
                    if (typicalEnd < ahead) [[likely]]
                        typical4();
                    return total;
                });
            flush();
            pending = i, pendingEnd = end;
        } else {
            flush();
            BandsInGeneralForm(typical, deviation, upper, middle, lower, p, width, count, first, i, end, tame,
                               sum);
        }
        i = end;
    }
    flush();
}

} // namespace

bool CalcBollingerBands(const float* price1, const float* price2, const float* price3, float* upper,
                        float* middle, float* lower, int period, int width, int count)
{
    if (count <= 0)
        return true;
    const int p = Period(period);
    Scratch typical(count, false), deviation(count, false);
    if (!typical.ok() || !deviation.ok())
        return false;
    if (Avx512Form()) {
        BollingerAvx512(price1, price2, price3, typical, deviation, upper, middle, lower, p, width, count);
        return true;
    }
    if (Avx2Form()) {
        BollingerAvx2(price1, price2, price3, typical, deviation, upper, middle, lower, p, width, count);
        return true;
    }
    // The typical price four bars at a time (each lane as the last loop).
    const __m128d third = _mm_set1_pd(0.33333334f);
    auto typical2 = [&](__m128 a, __m128 b, __m128 c) {
        return Out2(_mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(a), _mm_cvtps_pd(b)), _mm_cvtps_pd(c)), third));
    };
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 a = In4(_mm_loadu_ps(price1 + k)), b = In4(_mm_loadu_ps(price2 + k));
        const __m128 c = In4(_mm_loadu_ps(price3 + k));
        _mm_storeu_ps(typical + k, _mm_movelh_ps(typical2(a, b, c), typical2(_mm_movehl_ps(a, a), _mm_movehl_ps(b, b),
                                                                              _mm_movehl_ps(c, c))));
    }
    for (; k < count; ++k)
        typical[k] = Out((static_cast<Ext>(In(price1[k])) + In(price2[k]) + In(price3[k])) * 0.33333334f);
    // The middle band is CalcMovingAverage of the typical price: from its first
    // non-zero bar f, the float running sum. The deviation's running sums and
    // the bands follow stretch by stretch in the same pass.
    int f = 0;
    while (f < count && !NonZero(typical[f]))
        ++f;
    const int first = f < count && p <= count - f ? f + p - 1 : count;
    const float div = static_cast<float>(p);
    float sum = MiddleBandStart(typical, f, first, count);
    const bool tame = TameSeries(typical, count);
    RunningDeviation running(typical, p, count);
    for (int i = p - 1; i < count;) {
        // The middle band's float running sum goes through the pass as its
        // state.
        const int end = tame ? running.Run(i, deviation, sum, MiddleBand<true>{typical, middle, first, p, div})
                             : running.Run(i, deviation, sum, MiddleBand<false>{typical, middle, first, p, div});
        Bands(middle, deviation, upper, lower, width, i, end);
        i = end;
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

// The least-squares averages of bars i, i + 1, .. four at a time with AVX2, as
// LeastSquaresRunning's pairs (its comment gives the bounds): the four
// changes of Sy and of Sxy added up as prefix sums first. Sy and Sxy come in
// as those of bar i - 1 and go out as those of the last bar done; returns the
// next bar.
[[gnu::target("avx2")]] int LeastSquaresQuads(const float* source, float* output, int p, Ext sx, Ext sxx,
                                              int count, int i, Ext& sy, Ext& sxy)
{
    const Ext den = p * sxx - sx * sx;
    const __m256d pd = _mm256_set1_pd(p), sxd = _mm256_set1_pd(sx);
    const __m256d inverseDen = _mm256_set1_pd(1 / den), inverseP = _mm256_set1_pd(Ext(1) / p);
    const __m256d sxp = _mm256_set1_pd(sx / p), ahead = _mm256_set1_pd(static_cast<Ext>(p + 1));
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    __m256d y = _mm256_set1_pd(sy), xy = _mm256_set1_pd(sxy);
    for (; i + 4 <= count; i += 4) {
        const __m256d v = LoadIn4(source + i);
        const __m256d before = Last4(y);
        y = _mm256_add_pd(before, Prefix4(_mm256_sub_pd(v, LoadIn4(source + i - p))));
        // Sy of bars i - 1 .. i + 2.
        const __m256d previous = _mm256_blend_pd(_mm256_permute4x64_pd(y, _MM_SHUFFLE(2, 1, 0, 0)), before, 1);
        xy = _mm256_add_pd(Last4(xy), Prefix4(_mm256_sub_pd(_mm256_mul_pd(pd, v), previous)));
        const __m256d b = _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(pd, xy), _mm256_mul_pd(sxd, y)), inverseDen);
        const __m256d mean = _mm256_mul_pd(y, inverseP), rise = _mm256_mul_pd(sxp, b);
        const __m256d a = _mm256_sub_pd(mean, rise);
        const __m256d small =
            _mm256_cmp_pd(_mm256_add_pd(_mm256_and_pd(mean, magnitude), _mm256_and_pd(rise, magnitude)),
                          _mm256_mul_pd(_mm256_and_pd(a, magnitude), _mm256_set1_pd(512)), _CMP_LE_OQ);
        const int lanes = CertainFloats4(b) & CertainFloats4(a) & _mm256_movemask_pd(small);
        // Below 2^100 each, the line stays far below FLT_MAX.
        const __m128 values = _mm256_cvtpd_ps(_mm256_add_pd(_mm256_cvtps_pd(_mm256_cvtpd_ps(a)),
                                                            _mm256_mul_pd(ahead, _mm256_cvtps_pd(_mm256_cvtpd_ps(b)))));
        if (lanes == 15) {
            _mm_storeu_ps(output + i, values);
            continue;
        }
        alignas(32) Ext ys[4], xys[4];
        _mm256_store_pd(ys, y);
        _mm256_store_pd(xys, xy);
        alignas(16) float fast[4];
        _mm_store_ps(fast, values);
        for (int l = 0; l < 4; ++l)
            output[i + l] = lanes >> l & 1 ? fast[l] : LeastSquaresValue(p, sx, sxx, ys[l], xys[l]);
    }
    sy = _mm256_cvtsd_f64(Last4(y));
    sxy = _mm256_cvtsd_f64(Last4(xy));
    return i;
}

// ---- The eight-lane form (AVX-512) of the running least-squares averages ----
//
// The series is cut into eight segments of equal length, one per lane, and
// each lane runs the sums of its own segment bar after bar: no prefix sums
// across lanes, one addition a bar for each sum. Eight rows of eight bars are
// turned into eight vectors of one bar per segment (and back for the
// results) by transposing 8 x 8 blocks.

// What one pass over a series tells the eight-lane form: whether every value
// is finite, the largest magnitude and the finest value step (as ValueScale,
// which it matches; values that are not finite count as 0).
struct EightLaneScan {
    bool finite = true;
    float largest = 0.0f;
    int step = 1000;   // 1000: no non-zero value

    EightLaneScan() = default;
    explicit EightLaneScan(const ValueScale& scale)
        : finite(scale.finite), largest(static_cast<float>(scale.largest)), step(scale.step) {}

    bool SumsExact(Ext weightTotal) const
    {
        return step == 1000 || weightTotal * largest < Pow2(step + 53);
    }
};

[[gnu::target(PV_AVX512)]] EightLaneScan ScanEightLanes(const float* source, int count)
{
    // Sixteen values at a time on their bits, as ValueScale: the lowest set
    // significand bit, converted to float, gives its position in the exponent
    // field; a finite value's magnitude bits order as the magnitudes do.
    const __m512i magnitudeMask = _mm512_set1_epi32(0x7fffffff), infinity = _mm512_set1_epi32(0x7f800000);
    const __m512i significandMask = _mm512_set1_epi32(0x7fffff), implicitBit = _mm512_set1_epi32(0x800000);
    const __m512i zero = _mm512_setzero_si512(), one = _mm512_set1_epi32(1);
    __m512i steps = _mm512_set1_epi32(1000), tops = zero;
    __mmask16 finite = 0xffff;
    for (int k = 0; k < count; k += 16) {
        const __mmask16 in = count - k >= 16 ? __mmask16(0xffff) : __mmask16((1u << (count - k)) - 1);
        const __m512i bits =
            _mm512_and_si512(_mm512_castps_si512(_mm512_maskz_loadu_ps(in, source + k)), magnitudeMask);
        const __mmask16 ok = _mm512_cmplt_epi32_mask(bits, infinity);
        finite &= ok;
        const __mmask16 valid = _mm512_mask_cmpneq_epi32_mask(ok, bits, zero);
        tops = _mm512_mask_max_epu32(tops, valid, tops, bits);
        const __m512i exponent = _mm512_maskz_srli_epi32(0xffff, bits, 23);
        const __m512i significand = _mm512_or_si512(
            _mm512_and_si512(bits, significandMask),
            _mm512_maskz_mov_epi32(_mm512_cmpneq_epi32_mask(exponent, zero), implicitBit));
        const __m512i lowest = _mm512_and_si512(significand, _mm512_sub_epi32(zero, significand));
        const __m512i zeros =
            _mm512_maskz_srli_epi32(0xffff, _mm512_castps_si512(_mm512_maskz_cvtepi32_ps(0xffff, lowest)), 23);
        // (exponent, or 1 for subnormals) - 150 + (zeros - 127)
        const __m512i step = _mm512_add_epi32(_mm512_maskz_max_epi32(0xffff, exponent, one),
                                              _mm512_sub_epi32(zeros, _mm512_set1_epi32(277)));
        steps = _mm512_mask_min_epi32(steps, valid, steps, step);
    }
    EightLaneScan scan;
    scan.finite = finite == 0xffff;
    alignas(64) std::int32_t laneSteps[16];
    alignas(64) std::uint32_t laneTops[16];
    _mm512_store_si512(laneSteps, steps);
    _mm512_store_si512(laneTops, tops);
    std::uint32_t top = 0;
    for (int l = 0; l < 16; ++l) {
        scan.step = std::min(scan.step, static_cast<int>(laneSteps[l]));
        top = std::max(top, laneTops[l]);
    }
    scan.largest = std::bit_cast<float>(top);
    return scan;
}

// ScanEightLanes with AVX2, eight values at a time (the last few as
// ValueScale does).
[[gnu::target(PV_AVX2)]] EightLaneScan ScanEightLanesAvx2(const float* source, int count) {
    const __m256i magnitudeMask = _mm256_set1_epi32(0x7fffffff), infinity = _mm256_set1_epi32(0x7f800000);
    const __m256i significandMask = _mm256_set1_epi32(0x7fffff), implicitBit = _mm256_set1_epi32(0x800000);
    const __m256i zero = _mm256_setzero_si256(), one = _mm256_set1_epi32(1), none = _mm256_set1_epi32(1000);
    __m256i steps = none, tops = zero, finite = _mm256_set1_epi32(-1);
    int k = 0;
    for (; k + 8 <= count; k += 8) {
        const __m256i bits =
            _mm256_and_si256(_mm256_castps_si256(_mm256_loadu_ps(source + k)), magnitudeMask);
        const __m256i ok = _mm256_cmpgt_epi32(infinity, bits);
        finite = _mm256_and_si256(finite, ok);
        const __m256i valid = _mm256_andnot_si256(_mm256_cmpeq_epi32(bits, zero), ok);
        // The magnitudes' bits order as the magnitudes do (as signed integers).
        tops = _mm256_max_epi32(tops, _mm256_and_si256(valid, bits));
        const __m256i exponent = _mm256_srli_epi32(bits, 23);
        const __m256i significand =
            _mm256_or_si256(_mm256_and_si256(bits, significandMask),
                            _mm256_andnot_si256(_mm256_cmpeq_epi32(exponent, zero), implicitBit));
        const __m256i lowest = _mm256_and_si256(significand, _mm256_sub_epi32(zero, significand));
        const __m256i zeros = _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(lowest)), 23);
        // (exponent, or 1 for subnormals) - 150 + (zeros - 127)
        const __m256i step = _mm256_add_epi32(_mm256_max_epi32(exponent, one),
                                              _mm256_sub_epi32(zeros, _mm256_set1_epi32(277)));
        steps = _mm256_min_epi32(steps, _mm256_blendv_epi8(none, step, valid));
    }
    const ValueScale rest(source + k, count - k);
    EightLaneScan scan(rest);
    scan.finite = scan.finite && _mm256_movemask_epi8(finite) == -1;
    alignas(32) std::int32_t laneSteps[8], laneTops[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(laneSteps), steps);
    _mm256_store_si256(reinterpret_cast<__m256i*>(laneTops), tops);
    for (int l = 0; l < 8; ++l) {
        scan.step = std::min(scan.step, laneSteps[l]);
        scan.largest = std::max(scan.largest, std::bit_cast<float>(laneTops[l]));
    }
    return scan;
}

// Whether the eight-lane form may run over a series with that scan: every
// value finite and every running sum exact (so In() changes nothing and the
// sums may be formed in any order), values no finer than 2^-76 and none above
// 2^90, and 2 <= p <= 4096. Then a window's sums are whole multiples of
// 2^-76, a slope that is not 0 is above 2^-76 x 12 / p^4 > 2^-121 (the
// numerator p Sxy - Sx Sy, as computed, is 0 or a multiple of 2^-76), a mean
// that is not 0 is above 2^-88, so an intercept that passes EightWindows'
// test |m| <= 2^9 |a| is above 2^-97, or is - Sx / p x slope (mean 0), or 0
// (mean and slope 0); every slope is below 12 L / (p - 1) <= 2^94, every
// intercept below 19 L < 2^95: all within the normal floats, far from
// FLT_MAX, and so is the line at x = p + 1.
bool EightLanesApply(const EightLaneScan& scan, int p)
{
    return scan.finite && p >= 2 && p <= 4096 && scan.step >= -76 && scan.largest <= 0x1p90f;
}

// The constants of one period for the eight-lane windows.
struct EightLaneConstants {
    __m512d p, sx, inverseDen, inverseP, sxp, ahead;
};

// The least-squares averages of eight windows from their sums Sy and Sxy, as
// floats, where certain; the lanes for which they are.
//
// The slope's numerator is computed as defined (same operations on the same
// exact sums), its division as a product with the reciprocal of the fixed
// denominator: within 3.001 units of roundoff (u = 2^-53) of the defined
// quotient, so under 4 double steps of it. The mean Sy / p as a product with
// 1 / p is within 3.001 u |m| of the defined one, and the intercept m - Sx / p
// x slope is taken with one rounding (a fused multiply-add) where the
// definition rounds the product first: before its last rounding the
// intercept is within 3.001 u |m| + 4.001 u |r| of the defined value's (r =
// Sx / p x slope), and |r| <= |m| + |a| (1 + u), so within 7.001 u |m| +
// 4.001 u |a|. Where |m| <= 2^9 |a| that is under 3590 double steps of a.
// Each of the two is then certain when its discarded 29 bits lie 2^13 or more
// steps from the half-way pattern (tested on the bits: adding 2^28 + 2^13 and
// testing bits 14 .. 28), and the float itself is those bits rounded: the
// same sum with the 29 low bits cleared (a carry into the exponent is the
// rounding up to the next power of two). Within EightLanesApply's range the
// rest of the arithmetic is as defined: the slope times p + 1 is exact and
// one rounding of the sum (the fused multiply-add) equals the defined two.
[[gnu::target(PV_AVX512)]] inline __mmask8 EightWindows(const EightLaneConstants& c, __m512d y, __m512d xy,
                                                       __m256& values)
{
    const __m512d b = _mm512_mul_pd(_mm512_sub_pd(_mm512_mul_pd(c.p, xy), _mm512_mul_pd(c.sx, y)), c.inverseDen);
    const __m512d mean = _mm512_mul_pd(y, c.inverseP);
    const __m512d a = _mm512_fnmadd_pd(c.sxp, b, mean);
    const __m512i half = _mm512_set1_epi64(0x10000000 + 0x2000);
    const __m512i far = _mm512_set1_epi64(0x1fffc000);
    const __m512i kept = _mm512_set1_epi64(~0x1fffffffLL);
    const __m512i magnitude = _mm512_set1_epi64(0x7fffffffffffffffLL);
    const __m512i qb = _mm512_add_epi64(_mm512_castpd_si512(b), half);
    const __m512i qa = _mm512_add_epi64(_mm512_castpd_si512(a), half);
    // |mean| <= 2^9 |a|, on the magnitudes' bits (a within the normal doubles).
    const __mmask8 small = _mm512_cmple_epu64_mask(
        _mm512_and_si512(_mm512_castpd_si512(mean), magnitude),
        _mm512_add_epi64(_mm512_and_si512(_mm512_castpd_si512(a), magnitude), _mm512_set1_epi64(9LL << 52)));
    const __mmask8 certain = _mm512_mask_test_epi64_mask(_mm512_test_epi64_mask(qb, far), qa, far) & small;
    const __m512d fb = _mm512_castsi512_pd(_mm512_and_si512(qb, kept));
    const __m512d fa = _mm512_castsi512_pd(_mm512_and_si512(qa, kept));
    values = _mm512_maskz_cvtpd_ps(0xff, _mm512_fmadd_pd(c.ahead, fb, fa));
    return certain;
}

// The eight lanes' averages with those not set in `certain` formed as defined
// from their sums.
[[gnu::target("avx")]] inline __m256 SettleLanes(int p, Ext sx, Ext sxx, unsigned certain, const Ext* ys,
                                                 const Ext* xys, __m256 values) {
    alignas(32) float fast[8];
    _mm256_store_ps(fast, values);
    for (int l = 0; l < 8; ++l)
        if (!(certain >> l & 1)) fast[l] = LeastSquaresValue(p, sx, sxx, ys[l], xys[l]);
    return _mm256_load_ps(fast);
}

// The least-squares averages of bars i (= p) and on, in eight segments of
// `seg` bars (a multiple of 8), when EightLanesApply holds. Each lane starts
// from the sums of the window before its segment, summed afresh (exact, so
// equal to the running ones); Sy and Sxy go out as those of the last bar
// done, and the next bar is returned.
[[gnu::target(PV_AVX512)]] int LeastSquaresEights(const float* source, float* output, int p, Ext sx, Ext sxx,
                                                  int i, int seg, Ext& sy, Ext& sxy)
{
    const Ext den = p * sxx - sx * sx;
    const EightLaneConstants c{_mm512_set1_pd(p), _mm512_set1_pd(sx), _mm512_set1_pd(1 / den),
                               _mm512_set1_pd(Ext(1) / p), _mm512_set1_pd(sx / p),
                               _mm512_set1_pd(static_cast<Ext>(p + 1))};
    // Lane l covers bars i + l seg .. i + (l + 1) seg - 1; its first window
    // ends at bar i + l seg - 1 and starts at i - p + l seg.
    const __m256i lanes = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(seg));
    __m512d y = _mm512_setzero_pd(), xy = _mm512_setzero_pd();
    for (int x = 1; x <= p; ++x) {
        const __m512d v = _mm512_maskz_cvtps_pd(0xff, _mm256_i32gather_ps(source + (i - p + x - 1), lanes, 4));
        y = _mm512_add_pd(y, v);
        xy = _mm512_add_pd(xy, _mm512_mul_pd(_mm512_set1_pd(x), v));
    }
    const float* in = source + i;
    float* out = output + i;
    for (int t = 0; t < seg; t += 8) {
        __m256 fresh[8], old[8], results[8];
        for (int l = 0; l < 8; ++l) {
            fresh[l] = _mm256_loadu_ps(in + l * static_cast<std::ptrdiff_t>(seg) + t);
            old[l] = _mm256_loadu_ps(in + l * static_cast<std::ptrdiff_t>(seg) + t - p);
        }
        Transpose8(fresh);
        Transpose8(old);
        for (int k = 0; k < 8; ++k) {
            // Moving one bar on: Sxy gains p x the new value and loses Sy (every
            // x falls by one), Sy gains the new value and drops the oldest.
            const __m512d v = _mm512_maskz_cvtps_pd(0xff, fresh[k]);
            xy = _mm512_add_pd(xy, _mm512_fmsub_pd(c.p, v, y));   // p x v is exact
            y = _mm512_add_pd(y, _mm512_sub_pd(v, _mm512_maskz_cvtps_pd(0xff, old[k])));
            const __mmask8 certain = EightWindows(c, y, xy, results[k]);
            if (certain != 0xff) {
                alignas(64) Ext ys[8], xys[8];
                _mm512_store_pd(ys, y);
                _mm512_store_pd(xys, xy);
                results[k] = SettleLanes(p, sx, sxx, certain, ys, xys, results[k]);
            }
        }
        Transpose8(results);
        for (int l = 0; l < 8; ++l)
            _mm256_storeu_ps(out + l * static_cast<std::ptrdiff_t>(seg) + t, results[l]);
    }
    alignas(64) Ext ys[8], xys[8];
    _mm512_store_pd(ys, y);
    _mm512_store_pd(xys, xy);
    sy = ys[7];
    sxy = xys[7];
    return i + 8 * seg;
}

// ---- The eight-lane form with AVX2 ----
//
// The same eight segments, each step's eight lanes as two vectors of four
// doubles.

struct FourLaneConstants {
    __m256d p, sx, inverseDen, inverseP, sxp, ahead;
};

// EightWindows for four lanes (its comment gives the bounds): all ones in the
// lanes that are not certain.
[[gnu::target(PV_AVX2), gnu::always_inline]] inline __m256i FourWindows(const FourLaneConstants& c, __m256d y,
                                                                        __m256d xy, __m128& values) {
    const __m256d b =
        _mm256_mul_pd(_mm256_sub_pd(_mm256_mul_pd(c.p, xy), _mm256_mul_pd(c.sx, y)), c.inverseDen);
    const __m256d mean = _mm256_mul_pd(y, c.inverseP);
    const __m256d a = _mm256_fnmadd_pd(c.sxp, b, mean);
    const __m256i half = _mm256_set1_epi64x(0x10000000 + 0x2000);
    const __m256i far = _mm256_set1_epi32(0x1fffc000);
    const __m256i kept = _mm256_set1_epi64x(~0x1fffffffLL);
    const __m256i magnitude = _mm256_set1_epi64x(0x7fffffffffffffffLL);
    const __m256i qb = _mm256_add_epi64(_mm256_castpd_si256(b), half);
    const __m256i qa = _mm256_add_epi64(_mm256_castpd_si256(a), half);
    // |mean| > 2^9 |a| on the magnitudes' bits (as signed integers: both
    // below 2^63), or a discarded part near half way (in the low halves of
    // the lanes, the slope's and the intercept's side by side).
    const __m256i large = _mm256_cmpgt_epi64(
        _mm256_and_si256(_mm256_castpd_si256(mean), magnitude),
        _mm256_add_epi64(_mm256_and_si256(_mm256_castpd_si256(a), magnitude), _mm256_set1_epi64x(9LL << 52)));
    const __m256i near =
        _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_blend_epi32(qb, _mm256_slli_epi64(qa, 32), 0xaa), far),
                           _mm256_setzero_si256());
    const __m256d fb = _mm256_castsi256_pd(_mm256_and_si256(qb, kept));
    const __m256d fa = _mm256_castsi256_pd(_mm256_and_si256(qa, kept));
    values = _mm256_cvtpd_ps(_mm256_add_pd(fa, _mm256_mul_pd(c.ahead, fb)));
    return _mm256_or_si256(large, _mm256_or_si256(near, _mm256_slli_epi64(near, 32)));
}

// LeastSquaresEights with AVX2.
[[gnu::target(PV_AVX2)]] int LeastSquaresEightsAvx2(const float* source, float* output, int p, Ext sx,
                                                    Ext sxx, int i, int seg, Ext& sy, Ext& sxy) {
    const Ext den = p * sxx - sx * sx;
    const FourLaneConstants c{_mm256_set1_pd(p),       _mm256_set1_pd(sx),
                              _mm256_set1_pd(1 / den), _mm256_set1_pd(Ext(1) / p),
                              _mm256_set1_pd(sx / p),  _mm256_set1_pd(static_cast<Ext>(p + 1))};
    // Lane l covers bars i + l seg .. i + (l + 1) seg - 1; its first window
    // ends at bar i + l seg - 1 and starts at i - p + l seg. Lanes 0 to 3 in
    // the low vectors, 4 to 7 in the high ones.
    const __m256i lanes =
        _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(seg));
    __m256d yLow = _mm256_setzero_pd(), yHigh = yLow, xyLow = yLow, xyHigh = yLow;
    for (int x = 1; x <= p; ++x) {
        const __m256 v = _mm256_i32gather_ps(source + (i - p + x - 1), lanes, 4);
        const __m256d xd = _mm256_set1_pd(x);
        yLow = _mm256_add_pd(yLow, WidenLow(v));
        yHigh = _mm256_add_pd(yHigh, WidenHigh(v));
        xyLow = _mm256_add_pd(xyLow, _mm256_mul_pd(xd, WidenLow(v)));
        xyHigh = _mm256_add_pd(xyHigh, _mm256_mul_pd(xd, WidenHigh(v)));
    }
    const float* in = source + i;
    float* out = output + i;
    for (int t = 0; t < seg; t += 8) {
        __m256 fresh[8], old[8], results[8];
        for (int l = 0; l < 8; ++l) {
            fresh[l] = _mm256_loadu_ps(in + l * static_cast<std::ptrdiff_t>(seg) + t);
            old[l] = _mm256_loadu_ps(in + l * static_cast<std::ptrdiff_t>(seg) + t - p);
        }
        Transpose8(fresh);
        Transpose8(old);
        // Step k: moving one bar on, as in LeastSquaresEights (p x v is
        // exact); the lanes not certain are the sign bits of `doubts`.
        __m256i doubts[2];
        auto step = [&](int k) __attribute__((target(PV_AVX2), always_inline)) {
            xyLow = _mm256_add_pd(xyLow, _mm256_fmsub_pd(c.p, WidenLow(fresh[k]), yLow));
            xyHigh = _mm256_add_pd(xyHigh, _mm256_fmsub_pd(c.p, WidenHigh(fresh[k]), yHigh));
            yLow = _mm256_add_pd(yLow, _mm256_sub_pd(WidenLow(fresh[k]), WidenLow(old[k])));
            yHigh = _mm256_add_pd(yHigh, _mm256_sub_pd(WidenHigh(fresh[k]), WidenHigh(old[k])));
            __m128 lowValues, highValues;
            doubts[0] = FourWindows(c, yLow, xyLow, lowValues);
            doubts[1] = FourWindows(c, yHigh, xyHigh, highValues);
            results[k] = _mm256_insertf128_ps(_mm256_castps128_ps256(lowValues), highValues, 1);
            return _mm256_or_si256(doubts[0], doubts[1]);
        };
        // Every step first; where a lane of a step is not certain, the block
        // again from its first sums, those lanes formed as defined.
        const __m256d startY[2] = {yLow, yHigh}, startXy[2] = {xyLow, xyHigh};
        __m256i doubt = _mm256_setzero_si256();
        for (int k = 0; k < 8; ++k)
            doubt = _mm256_or_si256(doubt, step(k));
        if (!_mm256_testz_si256(doubt, doubt)) [[unlikely]] {
            yLow = startY[0], yHigh = startY[1], xyLow = startXy[0], xyHigh = startXy[1];
            for (int k = 0; k < 8; ++k) {
                step(k);
                const int certain = ~(_mm256_movemask_pd(_mm256_castsi256_pd(doubts[0])) |
                                      _mm256_movemask_pd(_mm256_castsi256_pd(doubts[1])) << 4);
                if ((certain & 0xff) == 0xff) continue;
                alignas(32) Ext ys[8], xys[8];
                _mm256_store_pd(ys, yLow);
                _mm256_store_pd(ys + 4, yHigh);
                _mm256_store_pd(xys, xyLow);
                _mm256_store_pd(xys + 4, xyHigh);
                results[k] = SettleLanes(p, sx, sxx, certain, ys, xys, results[k]);
            }
        }
        Transpose8(results);
        for (int l = 0; l < 8; ++l)
            _mm256_storeu_ps(out + l * static_cast<std::ptrdiff_t>(seg) + t, results[l]);
    }
    sy = _mm256_cvtsd_f64(_mm256_permute4x64_pd(yHigh, 0xff));
    sxy = _mm256_cvtsd_f64(_mm256_permute4x64_pd(xyHigh, 0xff));
    return i + 8 * seg;
}

// The least-squares averages from running sums, when every sum they form is
// exact (so they may be formed in any order). Two windows at a time: Sy and
// Sxy of both from the pair's changes, then the divisions by the fixed
// denominator and by p taken as products with their reciprocals. The slope's
// quotient is then within 3.1 units of roundoff of the defined one and the
// intercept within 6 (|Sy / p| + |Sx / p x slope|) + 3 |intercept| units.
// Where that is within 2^-41 of the intercept and both round to certain floats
// (CertainFloats), they are the defined floats and the rest of the arithmetic
// is as defined; otherwise (rarely) the window's value is formed as defined.
void LeastSquaresRunning(const float* source, float* output, int p, Ext sx, Ext sxx, int count, bool eightLanes)
{
    Ext sy = 0, sxy = 0;
    for (int x = 1; x <= p; ++x) {
        const Ext v = In(source[x - 1]);
        sy += v;
        sxy += x * v;
    }
    output[p - 1] = LeastSquaresValue(p, sx, sxx, sy, sxy);
    // Moving one bar on: Sy gains the new value and drops the oldest; Sxy loses
    // Sy (every x falls by one) and gains p x the new value. For bars i and
    // i + 1: Sy(i + 1) = Sy(i - 1) + d(i) + d(i + 1) with d the change of Sy,
    // and the same for Sxy with its changes p x value - Sy of the bar before.
    int i = p;
    // Eight segments of at least 16 bars and one period each (the lanes' first
    // windows are summed afresh), a whole number of 8 x 8 blocks.
    const int seg = ((count - p) / 8) & ~7;
    if (eightLanes && seg >= 16 && seg >= p)
        i = Avx512Form() ? LeastSquaresEights(source, output, p, sx, sxx, i, seg, sy, sxy)
                         : LeastSquaresEightsAvx2(source, output, p, sx, sxx, i, seg, sy, sxy);
    if (Avx2Form())
        i = LeastSquaresQuads(source, output, p, sx, sxx, count, i, sy, sxy);
    const Ext den = p * sxx - sx * sx;
    const __m128d pd = _mm_set1_pd(p), sxd = _mm_set1_pd(sx), zero = _mm_setzero_pd();
    const __m128d inverseDen = _mm_set1_pd(1 / den), inverseP = _mm_set1_pd(Ext(1) / p);
    const __m128d sxp = _mm_set1_pd(sx / p), ahead = _mm_set1_pd(static_cast<Ext>(p + 1));
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    __m128d y = _mm_set1_pd(sy), xy = _mm_set1_pd(sxy);
    auto pair = [](const float* at) {
        return _mm_cvtps_pd(In4(Load2(at)));
    };
    for (; i + 2 <= count; i += 2) {
        const __m128d v = pair(source + i);
        const __m128d d = _mm_sub_pd(v, pair(source + i - p));
        const __m128d before = y;
        y = _mm_add_pd(_mm_unpackhi_pd(y, y), _mm_add_pd(d, _mm_unpacklo_pd(zero, d)));
        const __m128d e = _mm_sub_pd(_mm_mul_pd(pd, v), _mm_shuffle_pd(before, y, 1));
        xy = _mm_add_pd(_mm_unpackhi_pd(xy, xy), _mm_add_pd(e, _mm_unpacklo_pd(zero, e)));
        const __m128d b = _mm_mul_pd(_mm_sub_pd(_mm_mul_pd(pd, xy), _mm_mul_pd(sxd, y)), inverseDen);
        const __m128d mean = _mm_mul_pd(y, inverseP), rise = _mm_mul_pd(sxp, b);
        const __m128d a = _mm_sub_pd(mean, rise);
        const __m128d small = _mm_cmple_pd(_mm_add_pd(_mm_and_pd(mean, magnitude), _mm_and_pd(rise, magnitude)),
                                           _mm_mul_pd(_mm_and_pd(a, magnitude), _mm_set1_pd(512)));
        const int certain = CertainFloats(b, a);
        // Below 2^100 each, the line stays far below FLT_MAX.
        const __m128 values = _mm_cvtpd_ps(_mm_add_pd(_mm_cvtps_pd(_mm_cvtpd_ps(a)),
                                                      _mm_mul_pd(ahead, _mm_cvtps_pd(_mm_cvtpd_ps(b)))));
        if ((certain & (certain >> 2) & _mm_movemask_pd(small)) == 3) {
            _mm_storel_pi(reinterpret_cast<__m64*>(output + i), values);
            continue;
        }
        alignas(16) Ext ys[2], xys[2];
        _mm_store_pd(ys, y);
        _mm_store_pd(xys, xy);
        const int lanes = certain & (certain >> 2) & _mm_movemask_pd(small);
        alignas(16) float fast[4];
        _mm_store_ps(fast, values);
        for (int l = 0; l < 2; ++l)
            output[i + l] = lanes >> l & 1 ? fast[l] : LeastSquaresValue(p, sx, sxx, ys[l], xys[l]);
    }
    sy = _mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
    sxy = _mm_cvtsd_f64(_mm_unpackhi_pd(xy, xy));
    for (; i < count; ++i) {
        const Ext v = In(source[i]);
        sxy += p * v - sy;
        sy += v - In(source[i - p]);
        output[i] = LeastSquaresValue(p, sx, sxx, sy, sxy);
    }
}

} // namespace

void CalcLeastSquaresAverage(const float* source, float* output, int period, int count)
{
    const int p = Period(period);
    if (!ZeroLead(output, p, count))
        return;
    Ext sx = 0, sxx = 0;
    for (int x = 1; x <= p; ++x) {
        sx += x;
        sxx += static_cast<Ext>(x) * x;
    }
    // Running sums (LeastSquaresRunning) when every sum they form is exact
    // (weights up to p (p + 1) / 2 + 8p: Sxy and the changes of four bars),
    // else each window is summed afresh. In the AVX2 and AVX-512 forms one
    // scan tells that and whether the eight-lane form applies.
    const Ext weights = static_cast<Ext>(p) * (p + 1) / 2 + 8 * static_cast<Ext>(p) + 8;
    if (p >= 2 && p <= 4096 && Avx2Form()) {
        const EightLaneScan scan =
            Avx512Form() ? ScanEightLanes(source, count) : ScanEightLanesAvx2(source, count);
        if (scan.SumsExact(weights)) {
            LeastSquaresRunning(source, output, p, sx, sxx, count, EightLanesApply(scan, p));
            return;
        }
    } else if (p >= 2 && p < (1 << 26) && ScanSums(source, count, weights).exact) {
        LeastSquaresRunning(source, output, p, sx, sxx, count, false);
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
