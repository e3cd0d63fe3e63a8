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

// +DM, -DM and the true range of bars i .. i + 3 (i > 0), each lane as
// BarMovement and BarTrueRange.
template <bool Tame>
inline void FourBars(const float* high, const float* low, const float* close, int i, __m128& plus,
                     __m128& minus, __m128& range)
{
    // Over tame inputs (TameSeries) nothing is out of range and In() and
    // Out() change nothing.
    auto in = [](__m128 v) { return Tame ? v : In4(v); };
    auto out = [](__m128 v) { return Tame ? v : Finite4(v); };
    const __m128 h = in(_mm_loadu_ps(high + i)), l = in(_mm_loadu_ps(low + i));
    const __m128 up = out(_mm_sub_ps(h, in(_mm_loadu_ps(high + i - 1))));
    const __m128 down = out(_mm_sub_ps(in(_mm_loadu_ps(low + i - 1)), l));
    const __m128 zero = _mm_setzero_ps();
    const __m128 moved = _mm_or_ps(_mm_cmpge_ps(up, zero), _mm_cmpge_ps(down, zero));
    plus = _mm_and_ps(_mm_and_ps(moved, _mm_cmpgt_ps(up, down)), up);
    minus = _mm_and_ps(_mm_and_ps(moved, _mm_cmplt_ps(up, down)), down);
    const __m128 c = in(_mm_loadu_ps(close + i - 1));
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 span = _mm_and_ps(out(_mm_sub_ps(h, l)), sign);
    const __m128 fromHigh = _mm_and_ps(out(_mm_sub_ps(h, c)), sign);
    const __m128 fromLow = _mm_and_ps(out(_mm_sub_ps(l, c)), sign);
    // fromHigh > span ? fromHigh : span, then the same with fromLow.
    range = _mm_max_ps(_mm_max_ps(span, fromHigh), fromLow);
}

// Out() of both lanes, as floats in the low half (a plain rounding when the
// lanes are known to be in range).
template <bool InRange = false>
inline __m128 OutOf(__m128d v)
{
    return InRange ? _mm_cvtpd_ps(v) : Out2(v);
}

// The Wilder sums of +DM and -DM (the two lanes of `moves`) and of the true
// range over bars 1 .. p - 1 (bar 0's true range counts as 0).
inline void FirstSums(const float* high, const float* low, const float* close, int p, __m128d& moves, Ext& range)
{
    Ext sumPlus = 0, sumMinus = 0;
    range = 0;
    for (int k = 1; k < p; ++k) {
        float plus, minus;
        BarMovement(high, low, k, plus, minus);
        sumPlus += plus;
        sumMinus += minus;
        range += BarTrueRange(high, low, close, k);
    }
    moves = _mm_setr_pd(sumPlus, sumMinus);
}

// +DM and -DM (interleaved) and the true range of bars from .. end - 1, from
// index 0 of `moves` and `ranges`.
template <bool Tame>
void FillMoves(const float* high, const float* low, const float* close, int from, int end, float* moves,
               float* ranges)
{
    int k = 0;
    for (; from + k + 4 <= end; k += 4) {
        __m128 plus, minus, range;
        FourBars<Tame>(high, low, close, from + k, plus, minus, range);
        _mm_storeu_ps(moves + 2 * k, _mm_unpacklo_ps(plus, minus));
        _mm_storeu_ps(moves + 2 * k + 4, _mm_unpackhi_ps(plus, minus));
        _mm_storeu_ps(ranges + k, range);
    }
    for (; from + k < end; ++k) {
        BarMovement(high, low, from + k, moves[2 * k], moves[2 * k + 1]);
        ranges[k] = BarTrueRange(high, low, close, from + k);
    }
}

// DI+ and DI-: +DM, -DM and the true range (0 at bar 0) each go through a
// Wilder sum (carried in extended precision, read back as float), then
// DI = sum of DM x 100 / sum of TR; 0 for bars 0 .. p - 1. The three sums run
// side by side in one pass, with the same operations in the same order as
// three separate passes: the two DM sums as the lanes of one vector (one
// division instruction for both), and the two DI quotients likewise.
// `Tame`: the inputs are tame (TameSeries), so no value is out of range
// anywhere: the sums stay below 2^61 x p, DI below 2^81, DX below 2^105.
template <bool Tame>
class DirectionalSums {
public:
    /// Sums over bars 1 .. p - 1 (count >= p).
    DirectionalSums(const float* high, const float* low, const float* close, int p, int count)
        : m_high(high), m_low(low), m_close(close), m_p(p), m_count(count), m_period(_mm_set1_pd(p))
    {
        FirstSums(high, low, close, p, m_sums, m_range);
    }

    /// Moves the sums on to bar i (the bars from p on, in order) and gives
    /// DI+ and DI- of the bar in lanes 0 and 1.
    __m128 Next(int i)
    {
        if (i >= m_end)
            Fill(i);
        const int k = i - m_start;
        m_sums = _mm_add_pd(_mm_sub_pd(m_sums, _mm_div_pd(m_sums, m_period)), _mm_cvtps_pd(Load2(m_moves + 2 * k)));
        m_range = m_range - m_range / m_p + m_ranges[k];
        const float tr = Tame ? static_cast<float>(m_range) : Out(m_range);
        if (!(static_cast<double>(tr) > 0.0001))
            return _mm_setzero_ps();
        return OutOf<Tame>(_mm_div_pd(_mm_mul_pd(_mm_cvtps_pd(OutOf<Tame>(m_sums)), _mm_set1_pd(100)),
                                      _mm_set1_pd(tr)));
    }

private:
    static constexpr int kStretch = 64;

    // +DM and -DM (interleaved) and the true range of the stretch of bars from i.
    void Fill(int i)
    {
        m_start = i;
        m_end = i + kStretch < m_count ? i + kStretch : m_count;
        FillMoves<Tame>(m_high, m_low, m_close, i, m_end, m_moves, m_ranges);
    }

    const float* m_high;
    const float* m_low;
    const float* m_close;
    int m_p, m_count;
    __m128d m_period;
    __m128d m_sums;
    Ext m_range = 0;
    int m_start = 0, m_end = 0;
    alignas(16) float m_moves[2 * kStretch];
    alignas(16) float m_ranges[kStretch];
};

// `sink(i, diPlus, diMinus)` for every bar.
template <class Sink>
void DirectionalPass(const float* high, const float* low, const float* close, int p, int count,
                     Sink sink)
{
    for (int i = 0; i < count && i < p; ++i)
        sink(i, 0.0f, 0.0f);
    if (count < p)
        return;
    DirectionalSums<false> sums(high, low, close, p, count);
    for (int i = p; i < count; ++i) {
        alignas(16) float di[4];
        _mm_store_ps(di, sums.Next(i));
        sink(i, di[0], di[1]);
    }
}

// DX from DI+ and DI-: |DI+ - DI-| x 100 / (DI+ + DI-), 0 where the sum is
// within 0.00001 of 0.
inline float DxOf(float plus, float minus)
{
    const Ext sum = static_cast<Ext>(plus) + minus;
    return std::fabs(sum) > 0.00001 ? Out(std::fabs(static_cast<Ext>(plus) - minus) * 100 / sum)
                                    : 0.0f;
}

// DX of bar i: 0 for bars 0 .. p - 1.
inline float DxOf(int i, int p, float plus, float minus) { return i < p ? 0.0f : DxOf(plus, minus); }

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

namespace {

// ADX by blocks of bars: +DM, -DM and the true range as a vector pass; their
// three Wilder sums (chain A: a division each step); DI and DX of the block
// from those sums as a vector pass, several bars per division; the Wilder
// average of DX (chain B). The two chains are independent of each other
// within a step, so each block's chain A runs in one loop with chain B of the
// block before, and the processor takes both at once.
constexpr int kAdxBlock = 32;

// DX of bars from their Wilder sums (+DM, -DM interleaved in `moves`, the
// true range in `ranges`), as DirectionalSums::Next and DxOf give them: TR
// = Out(range sum); where TR > 0.0001, DI = Out(Out(DM sum) x 100 / TR), else
// both 0; DX = Out(|DI+ - DI-| x 100 / (DI+ + DI-)) where |DI+ + DI-| > 0.00001,
// else 0. (Over tame inputs, Out() changes nothing there.)
void BlockDx(const double* moves, const double* ranges, int n, float* dx)
{
    for (int k = 0; k < n; ++k) {
        const float tr = Out(ranges[k]);
        float plus = 0.0f, minus = 0.0f;
        if (static_cast<double>(tr) > 0.0001) {
            plus = Out(static_cast<Ext>(Out(moves[2 * k])) * 100 / tr);
            minus = Out(static_cast<Ext>(Out(moves[2 * k + 1])) * 100 / tr);
        }
        dx[k] = DxOf(plus, minus);
    }
}

// DI = Out(Out(DM sum) x 100 / TR) of four bars, as doubles.
[[gnu::target("avx2")]] inline __m256d Di4(__m256d sum, __m256d tr)
{
    return _mm256_cvtps_pd(Out4(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(Out4(sum)), _mm256_set1_pd(100)), tr)));
}

[[gnu::target("avx2")]] void BlockDxAvx2(const double* moves, const double* ranges, int n, float* dx)
{
    const __m256d hundred = _mm256_set1_pd(100);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d first = _mm256_load_pd(moves + 2 * k), second = _mm256_load_pd(moves + 2 * k + 4);
        const __m256d plusSum = _mm256_permute4x64_pd(_mm256_unpacklo_pd(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256d minusSum = _mm256_permute4x64_pd(_mm256_unpackhi_pd(first, second), _MM_SHUFFLE(3, 1, 2, 0));
        const __m256d tr = _mm256_cvtps_pd(Out4(_mm256_load_pd(ranges + k)));
        const __m256d valid = _mm256_cmp_pd(tr, _mm256_set1_pd(0.0001), _CMP_GT_OQ);
        const __m256d plus = _mm256_and_pd(valid, Di4(plusSum, tr)), minus = _mm256_and_pd(valid, Di4(minusSum, tr));
        const __m256d sum = _mm256_add_pd(plus, minus);
        const __m256d ok = _mm256_cmp_pd(_mm256_and_pd(sum, magnitude), _mm256_set1_pd(0.00001), _CMP_GT_OQ);
        const __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_and_pd(_mm256_sub_pd(plus, minus), magnitude), hundred), sum);
        _mm_storeu_ps(dx + k, Out4(_mm256_and_pd(ok, q)));
    }
    _mm256_zeroupper();   // the tail runs SSE code
    BlockDx(moves + 2 * k, ranges + k, n - k, dx + k);
}

// Out() of eight extended values, as the conversion's mask.
[[gnu::target(PV_AVX512)]] inline __m256 OutMasked8(__m512d v)
{
    return _mm512_maskz_cvtpd_ps(_mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(FLT_MAX), _CMP_LE_OQ), v);
}

[[gnu::target(PV_AVX512)]] void BlockDxAvx512(const double* moves, const double* ranges, int n, float* dx)
{
    const __m512i even = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), odd = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512d hundred = _mm512_set1_pd(100);
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const __m512d first = _mm512_load_pd(moves + 2 * k), second = _mm512_load_pd(moves + 2 * k + 8);
        const __m512d plusSum = _mm512_permutex2var_pd(first, even, second);
        const __m512d minusSum = _mm512_permutex2var_pd(first, odd, second);
        const __m512d tr = _mm512_maskz_cvtps_pd(0xff, OutMasked8(_mm512_load_pd(ranges + k)));
        const __mmask8 valid = _mm512_cmp_pd_mask(tr, _mm512_set1_pd(0.0001), _CMP_GT_OQ);
        const __m512d plus = _mm512_maskz_cvtps_pd(
            valid, OutMasked8(_mm512_div_pd(_mm512_mul_pd(_mm512_maskz_cvtps_pd(0xff, OutMasked8(plusSum)), hundred), tr)));
        const __m512d minus = _mm512_maskz_cvtps_pd(
            valid, OutMasked8(_mm512_div_pd(_mm512_mul_pd(_mm512_maskz_cvtps_pd(0xff, OutMasked8(minusSum)), hundred), tr)));
        const __m512d sum = _mm512_add_pd(plus, minus);
        const __mmask8 ok = _mm512_cmp_pd_mask(_mm512_abs_pd(sum), _mm512_set1_pd(0.00001), _CMP_GT_OQ);
        const __m512d q = _mm512_div_pd(_mm512_mul_pd(_mm512_abs_pd(_mm512_sub_pd(plus, minus)), hundred), sum);
        _mm256_storeu_ps(dx + k, OutMasked8(_mm512_maskz_mov_pd(ok, q)));
    }
    _mm256_zeroupper();   // the tail runs SSE code
    BlockDx(moves + 2 * k, ranges + k, n - k, dx + k);
}

// ADX from bar p on (the Wilder average of DX from `prev`).
template <bool Tame>
void AdxPass(const float* high, const float* low, const float* close, float* output, int p, int count,
             float prev)
{
    const WilderStep step(p);
    const VectorForm form = CurrentVectorForm();
    __m128d dmSums;
    Ext rangeSum;
    FirstSums(high, low, close, p, dmSums, rangeSum);
    const __m128d period = _mm_set1_pd(p);
    alignas(64) float moves[2 * kAdxBlock], ranges[kAdxBlock];
    alignas(64) double moveSums[2 * kAdxBlock], rangeSums[kAdxBlock];
    alignas(64) float dx[2][kAdxBlock];
    // Chain A: the sums S - S / p + value of bar `from` + k; chain B: the
    // average of the DX of bar `ready` + k.
    auto sumsStep = [&](int k) {
        dmSums = _mm_add_pd(_mm_sub_pd(dmSums, _mm_div_pd(dmSums, period)), _mm_cvtps_pd(Load2(moves + 2 * k)));
        _mm_store_pd(moveSums + 2 * k, dmSums);
        rangeSum = rangeSum - rangeSum / p + ranges[k];
        rangeSums[k] = rangeSum;
    };
    int ready = p, readyCount = 0;
    for (int from = p, b = 0; from < count; from += kAdxBlock, b ^= 1) {
        const int n = count - from < kAdxBlock ? count - from : kAdxBlock;
        FillMoves<Tame>(high, low, close, from, from + n, moves, ranges);
        const float* readyDx = dx[b ^ 1];
        auto averageStep = [&](int k) {
            prev = step.Next(prev, readyDx[k]);
            output[ready + k] = prev;
        };
        int k = 0;
        for (; k < n && k < readyCount; ++k) {
            sumsStep(k);
            averageStep(k);
        }
        for (int r = k; r < readyCount; ++r)
            averageStep(r);
        for (; k < n; ++k)
            sumsStep(k);
        if (form == VectorForm::Avx512)
            BlockDxAvx512(moveSums, rangeSums, n, dx[b]);
        else if (form == VectorForm::Avx2)
            BlockDxAvx2(moveSums, rangeSums, n, dx[b]);
        else
            BlockDx(moveSums, rangeSums, n, dx[b]);
        ready = from;
        readyCount = n;
        if (from + n >= count)
            for (int r = 0; r < readyCount; ++r) {
                prev = step.Next(prev, dx[b][r]);
                output[ready + r] = prev;
            }
    }
}

} // namespace

bool CalcAdx(const float* high, const float* low, const float* close, float* output, int period,
             int count)
{
    // The Wilder average of DX from bar 0 (as CalcWilderAverage): nothing when
    // the series is shorter than a period; 0 up to bar p - 2; at bar p - 1 the
    // mean of DX over bars 0 .. p - 1, which are all 0; then
    // ((p - 1) x previous + DX) / p. Runs in the same pass as DI, DX two bars
    // at a time.
    const int p = Period(period);
    if (count < p)
        return true;
    for (int i = 0; i < p - 1; ++i)
        output[i] = 0.0f;
    const float prev = Out(static_cast<Ext>(0) / p);
    output[p - 1] = prev;
    if (TameSeries(high, count) && TameSeries(low, count) && TameSeries(close, count))
        AdxPass<true>(high, low, close, output, p, count, prev);
    else
        AdxPass<false>(high, low, close, output, p, count, prev);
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
