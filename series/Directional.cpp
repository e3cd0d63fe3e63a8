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
        Ext sumPlus = 0, sumMinus = 0;
        for (int k = 1; k < p; ++k) {
            float plus, minus;
            BarMovement(high, low, k, plus, minus);
            sumPlus += plus;
            sumMinus += minus;
            m_range += BarTrueRange(high, low, close, k);
        }
        m_sums = _mm_setr_pd(sumPlus, sumMinus);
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

// DX of two bars (i >= p) at once from their DI+ and DI- (lanes 0 and 1 of
// each), each as DxOf: one division instruction.
template <bool Tame>
inline __m128 DxOfTwo(__m128 first, __m128 second)
{
    const __m128 di = _mm_movelh_ps(first, second);   // +, -, +, -
    const __m128d a = _mm_cvtps_pd(_mm_shuffle_ps(di, di, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128d b = _mm_cvtps_pd(_mm_shuffle_ps(di, di, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL));
    const __m128d sum = _mm_add_pd(a, b);
    const __m128d valid = _mm_cmpgt_pd(_mm_and_pd(sum, magnitude), _mm_set1_pd(0.00001));
    const __m128d divisor = _mm_or_pd(_mm_and_pd(valid, sum), _mm_andnot_pd(valid, _mm_set1_pd(1)));
    const __m128d q = _mm_div_pd(_mm_mul_pd(_mm_and_pd(_mm_sub_pd(a, b), magnitude), _mm_set1_pd(100)), divisor);
    return OutOf<Tame>(_mm_and_pd(q, valid));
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

namespace {

// ADX from bar p on (the Wilder average of DX from `prev`).
template <bool Tame>
void AdxPass(const float* high, const float* low, const float* close, float* output, int p, int count,
             float prev)
{
    const WilderStep step(p);
    DirectionalSums<Tame> sums(high, low, close, p, count);
    int i = p;
    for (; i + 2 <= count; i += 2) {
        const __m128 first = sums.Next(i);
        alignas(16) float dx[4];
        _mm_store_ps(dx, DxOfTwo<Tame>(first, sums.Next(i + 1)));
        prev = step.Next(prev, dx[0]);
        output[i] = prev;
        prev = step.Next(prev, dx[1]);
        output[i + 1] = prev;
    }
    if (i < count) {
        alignas(16) float di[4];
        _mm_store_ps(di, sums.Next(i));
        output[i] = step.Next(prev, DxOf(i, p, di[0], di[1]));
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
