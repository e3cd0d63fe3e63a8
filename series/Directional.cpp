// Directional movement (DI, DX, ADX), true range and trailing stops of the
// indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include <algorithm>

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
        int k = 0;
        for (; i + k + 4 <= m_end; k += 4) {
            __m128 plus, minus, range;
            FourBars<Tame>(m_high, m_low, m_close, i + k, plus, minus, range);
            _mm_storeu_ps(m_moves + 2 * k, _mm_unpacklo_ps(plus, minus));
            _mm_storeu_ps(m_moves + 2 * k + 4, _mm_unpackhi_ps(plus, minus));
            _mm_storeu_ps(m_ranges + k, range);
        }
        for (; i + k < m_end; ++k) {
            BarMovement(m_high, m_low, i + k, m_moves[2 * k], m_moves[2 * k + 1]);
            m_ranges[k] = BarTrueRange(m_high, m_low, m_close, i + k);
        }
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
    if (Apart(output, high, count) && Apart(output, low, count) && Apart(output, close, count)) {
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

// ADX in the AVX2 and AVX-512 forms, in three stages over blocks of bars:
// the three Wilder sums of +DM, -DM and the true range as the lanes of one
// vector (chain A: one division instruction a step); DI and DX from those
// sums, eight bars per vector pass; the Wilder average of DX (chain B). While
// chain A runs over block b, DX is taken over block b - 1, eight bars at a
// time between its steps, and chain B runs over block b - 2: the two chains
// and the divisions of DX run side by side.
constexpr int kAdxBlock = 32;

// +DM, -DM, the true range and 0 of each bar from .. end - 1 (four floats a
// bar, from index 0).
template <bool Tame>
[[gnu::target("avx2")]] void FillQuads(const float* high, const float* low, const float* close, int from, int end,
                                       float* quads)
{
    int k = 0;
    for (; from + k + 4 <= end; k += 4) {
        __m128 plus, minus, range, zero = _mm_setzero_ps();
        FourBars<Tame>(high, low, close, from + k, plus, minus, range);
        _MM_TRANSPOSE4_PS(plus, minus, range, zero);
        _mm_store_ps(quads + 4 * k, plus);
        _mm_store_ps(quads + 4 * k + 4, minus);
        _mm_store_ps(quads + 4 * k + 8, range);
        _mm_store_ps(quads + 4 * k + 12, zero);
    }
    for (; from + k < end; ++k) {
        BarMovement(high, low, from + k, quads[4 * k], quads[4 * k + 1]);
        quads[4 * k + 2] = BarTrueRange(high, low, close, from + k);
        quads[4 * k + 3] = 0.0f;
    }
}

// DX of bars from their Wilder sums (+DM, -DM and the true range, four
// doubles a bar), as DirectionalSums::Next and DxOf give them: TR = Out(range
// sum); where TR > 0.0001, DI = Out(Out(DM sum) x 100 / TR), else both 0; DX =
// Out(|DI+ - DI-| x 100 / (DI+ + DI-)) where |DI+ + DI-| > 0.00001, else 0.
// (Over tame inputs, Out() changes nothing there.)
void BlockDx(const double* sums, int n, float* dx)
{
    for (int k = 0; k < n; ++k) {
        const float tr = Out(sums[4 * k + 2]);
        float plus = 0.0f, minus = 0.0f;
        if (static_cast<double>(tr) > 0.0001) {
            plus = Out(static_cast<Ext>(Out(sums[4 * k])) * 100 / tr);
            minus = Out(static_cast<Ext>(Out(sums[4 * k + 1])) * 100 / tr);
        }
        dx[k] = DxOf(plus, minus);
    }
}

// DI = Out(Out(DM sum) x 100 / TR) of four bars, as doubles.
[[gnu::target("avx2")]] inline __m256d Di4(__m256d sum, __m256d tr)
{
    return _mm256_cvtps_pd(Out4(_mm256_div_pd(_mm256_mul_pd(_mm256_cvtps_pd(Out4(sum)), _mm256_set1_pd(100)), tr)));
}

// BlockDx of four bars.
[[gnu::target("avx2")]] inline void Dx4(const double* sums, float* dx)
{
    const __m256d hundred = _mm256_set1_pd(100);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256d b0 = _mm256_load_pd(sums), b1 = _mm256_load_pd(sums + 4);
    const __m256d b2 = _mm256_load_pd(sums + 8), b3 = _mm256_load_pd(sums + 12);
    // (+0 +1 r0 r1), (-0 -1 0 0), (+2 +3 r2 r3), (-2 -3 0 0)
    const __m256d t0 = _mm256_unpacklo_pd(b0, b1), t1 = _mm256_unpackhi_pd(b0, b1);
    const __m256d t2 = _mm256_unpacklo_pd(b2, b3), t3 = _mm256_unpackhi_pd(b2, b3);
    const __m256d plusSum = _mm256_permute2f128_pd(t0, t2, 0x20), rangeSum = _mm256_permute2f128_pd(t0, t2, 0x31);
    const __m256d minusSum = _mm256_permute2f128_pd(t1, t3, 0x20);
    const __m256d tr = _mm256_cvtps_pd(Out4(rangeSum));
    const __m256d valid = _mm256_cmp_pd(tr, _mm256_set1_pd(0.0001), _CMP_GT_OQ);
    const __m256d plus = _mm256_and_pd(valid, Di4(plusSum, tr)), minus = _mm256_and_pd(valid, Di4(minusSum, tr));
    const __m256d sum = _mm256_add_pd(plus, minus);
    const __m256d ok = _mm256_cmp_pd(_mm256_and_pd(sum, magnitude), _mm256_set1_pd(0.00001), _CMP_GT_OQ);
    const __m256d q = _mm256_div_pd(_mm256_mul_pd(_mm256_and_pd(_mm256_sub_pd(plus, minus), magnitude), hundred), sum);
    _mm_storeu_ps(dx, Out4(_mm256_and_pd(ok, q)));
}

// Out() of eight extended values, as the conversion's mask.
[[gnu::target(PV_AVX512)]] inline __m256 OutMasked8(__m512d v)
{
    return _mm512_maskz_cvtpd_ps(_mm512_cmp_pd_mask(_mm512_abs_pd(v), _mm512_set1_pd(FLT_MAX), _CMP_LE_OQ), v);
}

// The lanes at `index` of bars 0 .. 3 (z0, z1) and 4 .. 7 (z2, z3), two bars
// of four doubles in each vector.
[[gnu::target(PV_AVX512)]] inline __m512d EightBars(__m512d z0, __m512d z1, __m512d z2, __m512d z3, __m512i index)
{
    return _mm512_mask_blend_pd(0xf0, _mm512_permutex2var_pd(z0, index, z1), _mm512_permutex2var_pd(z2, index, z3));
}

// BlockDx of eight bars.
[[gnu::target(PV_AVX512)]] inline void Dx8(const double* sums, float* dx)
{
    const __m512i plusAt = _mm512_setr_epi64(0, 4, 8, 12, 0, 4, 8, 12);
    const __m512i minusAt = _mm512_setr_epi64(1, 5, 9, 13, 1, 5, 9, 13);
    const __m512i rangeAt = _mm512_setr_epi64(2, 6, 10, 14, 2, 6, 10, 14);
    const __m512d hundred = _mm512_set1_pd(100);
    const __m512d z0 = _mm512_load_pd(sums), z1 = _mm512_load_pd(sums + 8);
    const __m512d z2 = _mm512_load_pd(sums + 16), z3 = _mm512_load_pd(sums + 24);
    const __m512d plusSum = EightBars(z0, z1, z2, z3, plusAt), minusSum = EightBars(z0, z1, z2, z3, minusAt);
    const __m512d rangeSum = EightBars(z0, z1, z2, z3, rangeAt);
    const __m512d tr = _mm512_maskz_cvtps_pd(0xff, OutMasked8(rangeSum));
    const __mmask8 valid = _mm512_cmp_pd_mask(tr, _mm512_set1_pd(0.0001), _CMP_GT_OQ);
    const __m512d plus = _mm512_maskz_cvtps_pd(
        valid, OutMasked8(_mm512_div_pd(_mm512_mul_pd(_mm512_maskz_cvtps_pd(0xff, OutMasked8(plusSum)), hundred), tr)));
    const __m512d minus = _mm512_maskz_cvtps_pd(
        valid, OutMasked8(_mm512_div_pd(_mm512_mul_pd(_mm512_maskz_cvtps_pd(0xff, OutMasked8(minusSum)), hundred), tr)));
    const __m512d sum = _mm512_add_pd(plus, minus);
    const __mmask8 ok = _mm512_cmp_pd_mask(_mm512_abs_pd(sum), _mm512_set1_pd(0.00001), _CMP_GT_OQ);
    const __m512d q = _mm512_div_pd(_mm512_mul_pd(_mm512_abs_pd(_mm512_sub_pd(plus, minus)), hundred), sum);
    _mm256_storeu_ps(dx, OutMasked8(_mm512_maskz_mov_pd(ok, q)));
}

// Chain A and DX of the AVX2 form: the sums S - S / p + value, each lane as
// the three Wilder sums one by one.
struct AdxLanesAvx2 {
    __m256d sums, period;
    [[gnu::target("avx2")]] void Start(__m128d moves, Ext range, int p)
    {
        sums = _mm256_insertf128_pd(_mm256_castpd128_pd256(moves), _mm_set_sd(range), 1);
        period = _mm256_set1_pd(p);
    }
    [[gnu::target("avx2")]] void Step(const float* quad, double* into)
    {
        sums = _mm256_add_pd(_mm256_sub_pd(sums, _mm256_div_pd(sums, period)), _mm256_cvtps_pd(_mm_load_ps(quad)));
        _mm256_store_pd(into, sums);
    }
    /// DX of n <= 8 bars.
    [[gnu::target("avx2")]] void Dx(const double* from, int n, float* dx) const
    {
        if (n < 8)
            return BlockDx(from, n, dx);
        Dx4(from, dx);
        Dx4(from + 16, dx + 4);
    }
};

struct AdxLanesAvx512 : AdxLanesAvx2 {
    [[gnu::target(PV_AVX512)]] void Dx(const double* from, int n, float* dx) const
    {
        if (n < 8)
            return BlockDx(from, n, dx);
        Dx8(from, dx);
    }
};

// ADX from bar p on (the Wilder average of DX from `prev`) in the three
// stages; `lanes` gives chain A and DX.
template <bool Tame, class Lanes>
void AdxStages(const float* high, const float* low, const float* close, float* output, int p, int count, float prev,
               Lanes& lanes)
{
    const WilderStep step(p);
    __m128d dmSums;
    Ext rangeSum;
    FirstSums(high, low, close, p, dmSums, rangeSum);
    lanes.Start(dmSums, rangeSum, p);
    alignas(64) float quads[4 * kAdxBlock];
    alignas(64) double sums[2][4 * kAdxBlock];
    alignas(64) float dx[2][kAdxBlock];
    const int blocks = (count - p + kAdxBlock - 1) / kAdxBlock;
    auto length = [&](int b) { return b < 0 || b >= blocks ? 0 : std::min(kAdxBlock, count - p - b * kAdxBlock); };
    for (int b = 0; b < blocks + 2; ++b) {
        const int n = length(b), dxCount = length(b - 1), averageCount = length(b - 2);
        const int from = p + b * kAdxBlock;
        if (n > 0)
            FillQuads<Tame>(high, low, close, from, from + n, quads);
        double* sumsNow = sums[b & 1];
        const double* sumsBefore = sums[(b + 1) & 1];
        float* dxNext = dx[(b + 1) & 1];
        const float* dxReady = dx[b & 1];
        float* averages = output + from - 2 * kAdxBlock;
        for (int g = 0; g < kAdxBlock; g += 8) {
            if (g < dxCount)
                lanes.Dx(sumsBefore + 4 * g, std::min(8, dxCount - g), dxNext + g);
            for (int k = g; k < g + 8; ++k) {
                if (k < n)
                    lanes.Step(quads + 4 * k, sumsNow + 4 * k);
                if (k < averageCount) {
                    prev = step.Next(prev, dxReady[k]);
                    averages[k] = prev;
                }
            }
        }
    }
}

// The forms' entries: every call inlined, so that the stages' loop is one
// piece of code of the form's instruction set.
template <bool Tame>
[[gnu::target("avx2"), gnu::flatten]] void AdxBlocksAvx2(const float* high, const float* low, const float* close,
                                                         float* output, int p, int count, float prev)
{
    AdxLanesAvx2 lanes;
    AdxStages<Tame>(high, low, close, output, p, count, prev, lanes);
}

template <bool Tame>
[[gnu::target(PV_AVX512), gnu::flatten]] void AdxBlocksAvx512(const float* high, const float* low, const float* close,
                                                              float* output, int p, int count, float prev)
{
    AdxLanesAvx512 lanes;
    AdxStages<Tame>(high, low, close, output, p, count, prev, lanes);
}

// ADX from bar p on, SSE2 form: bar by bar.
template <bool Tame>
void AdxPass(const float* high, const float* low, const float* close, float* output, int p, int count,
             float prev)
{
    const WilderStep step(p);
    DirectionalSums<Tame> sums(high, low, close, p, count);
    for (int i = p; i < count; ++i) {
        alignas(16) float di[4];
        _mm_store_ps(di, sums.Next(i));
        prev = step.Next(prev, DxOf(di[0], di[1]));
        output[i] = prev;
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
    const bool tame = TameSeries(high, count) && TameSeries(low, count) && TameSeries(close, count);
    if (Avx512Form()) {
        if (tame)
            AdxBlocksAvx512<true>(high, low, close, output, p, count, prev);
        else
            AdxBlocksAvx512<false>(high, low, close, output, p, count, prev);
    } else if (Avx2Form()) {
        if (tame)
            AdxBlocksAvx2<true>(high, low, close, output, p, count, prev);
        else
            AdxBlocksAvx2<false>(high, low, close, output, p, count, prev);
    } else if (tame) {
        AdxPass<true>(high, low, close, output, p, count, prev);
    } else {
        AdxPass<false>(high, low, close, output, p, count, prev);
    }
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
