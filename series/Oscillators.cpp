// Oscillators, volume and money-flow studies and the stochastics of the
// indicator library.

#include "series/Indicators.h"
#include "series/SeriesMath.h"

#include <algorithm>

using namespace pv::series;

namespace {

// The money flow of bar i > 0: the bar's range is taken against the previous
// bar when the bar lies wholly outside it (a gap down uses the previous low as
// the high, a gap up the previous high as the low). `minRange` raises a smaller
// divisor (0 keeps it).
Ext BarFlow(const float* high, const float* low, const float* close, const float* volume, int i,
            Ext minRange)
{
    Ext h = In(high[i]);
    Ext l = In(low[i]);
    if (In(high[i]) < In(low[i - 1]))
        h = In(low[i - 1]);
    if (In(low[i]) > In(high[i - 1]))
        l = In(high[i - 1]);
    const Ext c = In(close[i]);
    Ext range = h - l;
    if (range < minRange)
        range = minRange;
    if (range == 0)
        return 0;
    return In(volume[i]) * ((c - l) - (h - c)) / range;
}

bool HasFlow(float high, float low, float volume)
{
    return In(low) > 0.0f && In(high) > In(low) && In(volume) != 0.0f;
}

} // namespace

void CalcCumMoneyFlow(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int count)
{
    if (count <= 0)
        return;
    float prev = 0.0f;
    if (HasFlow(high[0], low[0], volume[0])) {
        const Ext h = high[0], l = low[0], c = In(close[0]);
        prev = Out(volume[0] * ((c - l) - (h - c)) / (h - l));
    }
    output[0] = prev;
    for (int i = 1; i < count; ++i) {
        if (HasFlow(high[i], low[i], volume[i]))
            prev = Out(prev + BarFlow(high, low, close, volume, i, 0));
        output[i] = prev;
    }
}

bool CalcMoneyFlowPct(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return true;
    Scratch v(count, false), flow(count), s(count, false);
    if (!v.ok() || !flow.ok() || !s.ok())
        return false;
    CalcMovingSum(volume, v, p, count);
    for (int i = p; i < count; ++i)
        flow[i] = Out(BarFlow(high, low, close, volume, i, Ext(0.125)));
    CalcMovingSum(flow, s, p, count);
    for (int j = p - 1; j < count; ++j) {
        if (Above4(v[j]))
            output[j] = Out(static_cast<Ext>(s[j]) / v[j] * 100);
        if (output[j] > 100.0f)
            output[j] = 100.0f;
    }
    return true;
}

bool CalcPctOfAverage(const float* source, float* output, int period, int start, int count)
{
    const int p = Period(period);
    const int s = Start(start);
    if (count - s >= p) {
        Ext sum = 0;
        for (int k = s; k < s + p; ++k)
            sum += In(source[k]);
        for (int j = s + p - 1; j < count; ++j) {
            const Ext mean = sum / p;
            output[j] = mean > 0.0001 ? Out(In(source[j]) / mean * 100) : 0.0f;
            if (j + 1 < count)
                sum = sum + In(source[j + 1]) - In(source[j + 1 - p]);
        }
    }
    for (int j = 0; j < count; ++j)
        if (!(output[j] >= 0.0f))
            output[j] = 0.0f;
    return true;
}

bool CalcOverboughtOversold(const float* source, const float* /*seed200*/, float* output,
                            int period, int count)
{
    const int p = Period(period);
    if (count <= 0)
        return true;
    Scratch average(count), distance(count), absDistance(count);
    if (!average.ok() || !distance.ok() || !absDistance.ok())
        return false;
    CalcMovingAverage(source, average, p, count, 0);
    for (int j = p - 1; j < count; ++j) {
        distance[j] = Out(In(source[j]) - average[j]);
        absDistance[j] = std::fabs(distance[j]);
    }
    CalcMovingAverage(absDistance, output, p, count, 0);
    bool capping = true;
    for (int j = 2 * p - 1; j < count; ++j) {
        const float m = output[j];
        if (!(std::fabs(static_cast<double>(m)) > 0.00001))
            continue;
        float r = Out(static_cast<Ext>(distance[j]) / m * 67);
        if (capping) {
            if (r > 100.0f)
                r = 100.0f;
            else
                capping = false;
        }
        output[j] = r;
    }
    return true;
}

void CalcOnBalanceVolume(const float* close, const float* volume, float* output, int count)
{
    if (count <= 0)
        return;
    const double c0 = In(close[0]);
    float prev = c0 > 0.0001 ? In(volume[0]) : (c0 < -0.0001 ? -In(volume[0]) : 0.0f);
    output[0] = prev;
    // The signed volume is chosen without a branch (the direction of the close
    // is as good as random) and away from the running total: -0 when the close
    // is unchanged, which leaves every total as it is (+0 and -0 included);
    // prev - v is prev + (-v). A stretch whose volumes cannot carry the total
    // near the float range (as a bound) runs without the overflow test, so one
    // float addition per bar waits on the one before.
    auto step = [&](int i) {
        const float c = In(close[i]), before = In(close[i - 1]), v = In(volume[i]);
        return Select(c > before, v, Select(c < before, -v, -0.0f));
    };
    constexpr int kStretch = 256;
    alignas(16) float steps[kStretch];
    const __m128 sign = _mm_set1_ps(-0.0f);
    for (int i = 1; i < count;) {
        const int n = count - i > kStretch ? kStretch : count - i;
        // The steps four bars at a time (each lane as step()), and the sum of
        // the volumes' magnitudes.
        __m128 magnitudes = _mm_setzero_ps();
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            const __m128 c = In4(_mm_loadu_ps(close + i + k));
            const __m128 before = In4(_mm_loadu_ps(close + i + k - 1));
            const __m128 v = In4(_mm_loadu_ps(volume + i + k));
            const __m128 up = _mm_cmpgt_ps(c, before), down = _mm_cmplt_ps(c, before);
            const __m128 otherwise = _mm_or_ps(_mm_and_ps(down, _mm_xor_ps(v, sign)), _mm_andnot_ps(down, sign));
            _mm_store_ps(steps + k, _mm_or_ps(_mm_and_ps(up, v), _mm_andnot_ps(up, otherwise)));
            magnitudes = _mm_add_ps(magnitudes, _mm_andnot_ps(sign, v));
        }
        alignas(16) float lanes[4];
        _mm_store_ps(lanes, magnitudes);
        float reach = std::fabs(prev) + ((lanes[0] + lanes[1]) + (lanes[2] + lanes[3]));
        for (; k < n; ++k) {
            steps[k] = step(i + k);
            reach += std::fabs(In(volume[i + k]));
        }
        // Within half the float range (with room for the roundings of the
        // bound itself) no total can overflow.
        if (reach <= FLT_MAX * 0.5f) {
            for (k = 0; k < n; ++k) {
                prev += steps[k];
                output[i + k] = prev;
            }
        } else {
            for (k = 0; k < n; ++k) {
                prev = Out(prev + steps[k]);
                output[i + k] = prev;
            }
        }
        i += n;
    }
}

namespace {

// MACD by blocks: the two exponential averages side by side as the lanes of
// one vector (the only steps that wait on the bar before) over block b, with
// the outputs of block b - 1 taken eight bars at a time between those steps,
// several bars per division.
constexpr int kMacdBlock = 32;

// The outputs of bars from their averages (fast, slow pairs): where the price
// is above 0.0001, (fast - slow) / price x 100, else the output before.
// Returns the last output.
float MacdOutputs(const float* source, const float* averages, int n, float* output, float prev)
{
    for (int k = 0; k < n; ++k) {
        const float price = source[k];
        if (Above4(price))
            prev = Out((static_cast<Ext>(averages[2 * k]) - averages[2 * k + 1]) / price * 100);
        output[k] = prev;
    }
    return prev;
}

// MacdOutputs of four bars.
[[gnu::target("avx2")]] inline float MacdOutputs4(const float* source, const float* averages, float* output, float prev)
{
    const __m256d p = _mm256_cvtps_pd(_mm_loadu_ps(source));
    if (_mm256_movemask_pd(_mm256_cmp_pd(p, _mm256_set1_pd(0.0001), _CMP_GT_OQ)) != 15)
        return MacdOutputs(source, averages, 4, output, prev);
    const __m128 first = _mm_load_ps(averages), second = _mm_load_ps(averages + 4);
    const __m256d fast = _mm256_cvtps_pd(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m256d slow = _mm256_cvtps_pd(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
    const __m128 q = Out4(_mm256_mul_pd(_mm256_div_pd(_mm256_sub_pd(fast, slow), p), _mm256_set1_pd(100)));
    _mm_storeu_ps(output, q);
    return _mm_cvtss_f32(_mm_shuffle_ps(q, q, _MM_SHUFFLE(3, 3, 3, 3)));
}

// Eight floats taken two by two from the 64-bit lanes 0, 2, 1, 3.
[[gnu::target("avx2")]] inline __m256 PairsInOrder(__m256 v)
{
    return _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(v), _MM_SHUFFLE(3, 1, 2, 0)));
}

// MacdOutputs of eight bars.
[[gnu::target(PV_AVX512)]] inline float MacdOutputs8(const float* source, const float* averages, float* output,
                                                     float prev)
{
    const __m512d p = _mm512_maskz_cvtps_pd(0xff, _mm256_loadu_ps(source));
    if (_mm512_cmp_pd_mask(p, _mm512_set1_pd(0.0001), _CMP_GT_OQ) != 0xff)
        return MacdOutputs(source, averages, 8, output, prev);
    // (f0 f1 f4 f5 | f2 f3 f6 f7) and the same of the slow lanes, put in order.
    const __m256 first = _mm256_load_ps(averages), second = _mm256_load_ps(averages + 8);
    const __m512d fast = _mm512_maskz_cvtps_pd(0xff, PairsInOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0))));
    const __m512d slow = _mm512_maskz_cvtps_pd(0xff, PairsInOrder(_mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))));
    const __m512d q = _mm512_mul_pd(_mm512_div_pd(_mm512_sub_pd(fast, slow), p), _mm512_set1_pd(100));
    const __m256 out = _mm512_maskz_cvtpd_ps(_mm512_cmp_pd_mask(_mm512_abs_pd(q), _mm512_set1_pd(FLT_MAX), _CMP_LE_OQ), q);
    _mm256_storeu_ps(output, out);
    return _mm256_cvtss_f32(_mm256_permutevar8x32_ps(out, _mm256_set1_epi32(7)));
}

// The outputs of up to eight bars in each form.
struct MacdLanesSse2 {
    float Outputs(const float* source, const float* averages, int n, float* output, float prev) const
    {
        return MacdOutputs(source, averages, n, output, prev);
    }
};

struct MacdLanesAvx2 {
    [[gnu::target("avx2")]] float Outputs(const float* source, const float* averages, int n, float* output,
                                          float prev) const
    {
        if (n < 8)
            return MacdOutputs(source, averages, n, output, prev);
        prev = MacdOutputs4(source, averages, output, prev);
        return MacdOutputs4(source + 4, averages + 8, output + 4, prev);
    }
};

struct MacdLanesAvx512 {
    [[gnu::target(PV_AVX512)]] float Outputs(const float* source, const float* averages, int n, float* output,
                                             float prev) const
    {
        return n < 8 ? MacdOutputs(source, averages, n, output, prev) : MacdOutputs8(source, averages, output, prev);
    }
};

// The averages' step of both lanes, each as CalcExponentialAverage from bar 0:
// alpha x value + (1 - alpha) x previous, Out() of it (a branch that is all
// but never taken, so the chain waits only for the rounding). `both` holds
// the previous averages; returns the new ones as floats (low half).
inline __m128 MacdStep(__m128d alphas, __m128d rests, __m128d& both, float value)
{
    const __m128d v = _mm_add_pd(_mm_mul_pd(alphas, _mm_set1_pd(value)), _mm_mul_pd(rests, both));
    const __m128d magnitude = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
    const __m128 rounded = __builtin_expect(_mm_movemask_pd(_mm_cmple_pd(magnitude, _mm_set1_pd(FLT_MAX))) == 3, 1)
                               ? _mm_cvtpd_ps(v) : Out2(v);
    both = _mm_cvtps_pd(rounded);
    return rounded;
}

template <class Lanes>
void MacdStages(const float* source, float* output, int count, __m128d alphas, __m128d rests, const Lanes& lanes)
{
    __m128d both = _mm_set1_pd(In(source[0]));
    float prev = 0.0f;
    alignas(64) float averages[2][2 * kMacdBlock];
    const int blocks = (count - 1 + kMacdBlock - 1) / kMacdBlock;
    auto length = [&](int b) { return b < 0 || b >= blocks ? 0 : std::min(kMacdBlock, count - 1 - b * kMacdBlock); };
    for (int b = 0; b <= blocks; ++b) {
        const int start = 1 + b * kMacdBlock, n = length(b), before = start - kMacdBlock, m = length(b - 1);
        float* now = averages[b & 1];
        const float* ready = averages[(b + 1) & 1];
        for (int g = 0; g < kMacdBlock; g += 8) {
            if (g < m)
                prev = lanes.Outputs(source + before + g, ready + 2 * g, std::min(8, m - g), output + before + g, prev);
            for (int k = g; k < g + 8 && k < n; ++k)
                _mm_storel_pi(reinterpret_cast<__m64*>(now + 2 * k),
                              MacdStep(alphas, rests, both, In(source[start + k])));
        }
    }
}

// The forms' entries: every call inlined, so that the loop is one piece of
// code of the form's instruction set.
[[gnu::target("avx2"), gnu::flatten]] void MacdAvx2(const float* source, float* output, int count, __m128d alphas,
                                                    __m128d rests)
{
    MacdStages(source, output, count, alphas, rests, MacdLanesAvx2());
}

[[gnu::target(PV_AVX512), gnu::flatten]] void MacdAvx512(const float* source, float* output, int count,
                                                         __m128d alphas, __m128d rests)
{
    MacdStages(source, output, count, alphas, rests, MacdLanesAvx512());
}

} // namespace

bool CalcMacd(const float* source, float* output, int fastPeriod, int slowPeriod, int count)
{
    if (count <= 0)
        return false;
    // The smoothing factors as floats, then as doubles: built with
    // _mm_setr_pd from the float members, g++ 12 keeps the unrounded
    // quotients.
    const Ema fast(fastPeriod), slow(slowPeriod);
    const __m128d alphas = _mm_cvtps_pd(_mm_setr_ps(fast.alpha, slow.alpha, 0.0f, 0.0f));
    const __m128d rests = _mm_cvtps_pd(_mm_setr_ps(fast.rest, slow.rest, 0.0f, 0.0f));
    if (Avx512Form())
        MacdAvx512(source, output, count, alphas, rests);
    else if (Avx2Form())
        MacdAvx2(source, output, count, alphas, rests);
    else
        MacdStages(source, output, count, alphas, rests, MacdLanesSse2());
    return true;
}

namespace {

// RSI's steps of bars i .. i + n - 1 (n <= kRsiBlock): the change d = In(x[i])
// - In(x[i - 1]) made finite, its gain (d where d >= gainFloor, else 0) and
// loss input (d where d <= lossCeiling, else 0), each times alpha in extended
// precision, as (gain, loss) pairs.
constexpr int kRsiBlock = 32;

void RsiSteps(const float* source, int n, Ext alpha, float gainFloor, float lossCeiling, double* steps)
{
    const __m128d a = _mm_set1_pd(alpha);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 d = Finite4(_mm_sub_ps(In4(_mm_loadu_ps(source + k)), In4(_mm_loadu_ps(source + k - 1))));
        const __m128 gain = _mm_and_ps(_mm_cmpge_ps(d, _mm_set1_ps(gainFloor)), d);
        const __m128 loss = _mm_and_ps(_mm_cmple_ps(d, _mm_set1_ps(lossCeiling)), d);
        const __m128 first = _mm_unpacklo_ps(gain, loss), second = _mm_unpackhi_ps(gain, loss);
        _mm_store_pd(steps + 2 * k, _mm_mul_pd(a, _mm_cvtps_pd(first)));
        _mm_store_pd(steps + 2 * k + 2, _mm_mul_pd(a, _mm_cvtps_pd(_mm_movehl_ps(first, first))));
        _mm_store_pd(steps + 2 * k + 4, _mm_mul_pd(a, _mm_cvtps_pd(second)));
        _mm_store_pd(steps + 2 * k + 6, _mm_mul_pd(a, _mm_cvtps_pd(_mm_movehl_ps(second, second))));
    }
    for (; k < n; ++k) {
        const float d = Out(In(source[k]) - In(source[k - 1]));
        steps[2 * k] = alpha * Select(d >= gainFloor, d, 0.0f);
        steps[2 * k + 1] = alpha * Select(d <= lossCeiling, d, 0.0f);
    }
}

// RSI's output of one bar from its averages G and L: where |G - L| > 0.00001,
// the whole part of 100 G / (G - L) + 0.5; otherwise the output is untouched.
inline void RsiOutput(Ext gains, Ext losses, float* output)
{
    const Ext spread = gains - losses;
    if (std::fabs(spread) > 0.00001)
        *output = WholePart(100 * gains / spread + Ext(0.5));
}

// The outputs of a block from its (G, L) pairs, as RsiOutput: two divisions
// per instruction.
void RsiOutputs(const double* averages, int n, float* output)
{
    int k = 0;
    for (; k + 2 <= n; k += 2) {
        const __m128d first = _mm_load_pd(averages + 2 * k), second = _mm_load_pd(averages + 2 * k + 2);
        const __m128d g = _mm_unpacklo_pd(first, second), l = _mm_unpackhi_pd(first, second);
        const __m128d spread = _mm_sub_pd(g, l);
        const __m128d magnitude = _mm_and_pd(spread, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
        const int valid = _mm_movemask_pd(_mm_cmpgt_pd(magnitude, _mm_set1_pd(0.00001)));
        alignas(16) double v[2];
        _mm_store_pd(v, _mm_add_pd(_mm_div_pd(_mm_mul_pd(_mm_set1_pd(100), g), spread), _mm_set1_pd(0.5)));
        if (valid & 1)
            output[k] = WholePart(v[0]);
        if (valid & 2)
            output[k + 1] = WholePart(v[1]);
    }
    if (k < n)
        RsiOutput(averages[2 * k], averages[2 * k + 1], output + k);
}

// The whole part of each lane (|v| < 2^62, or Out() of v beyond), rounded to
// float with a zero as +0: WholePart of four values. Truncation is exact and
// the float of the whole number is that of its 64-bit integer; from 2^52 on
// every double is whole.
[[gnu::target("avx2")]] inline __m128 WholePart4(__m256d v)
{
    return _mm_add_ps(Out4(_mm256_round_pd(v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC)), _mm_setzero_ps());
}

// RsiOutputs of four bars.
[[gnu::target("avx2")]] inline void RsiOutputs4(const double* averages, float* output)
{
    const __m256d first = _mm256_load_pd(averages), second = _mm256_load_pd(averages + 4);
    // (G0, G2, G1, G3) and (L0, L2, L1, L3), put in order.
    const __m256d g = _mm256_permute4x64_pd(_mm256_unpacklo_pd(first, second), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256d l = _mm256_permute4x64_pd(_mm256_unpackhi_pd(first, second), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256d spread = _mm256_sub_pd(g, l);
    const __m256d magnitude = _mm256_and_pd(spread, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)));
    const __m256d valid = _mm256_cmp_pd(magnitude, _mm256_set1_pd(0.00001), _CMP_GT_OQ);
    const __m256d v = _mm256_add_pd(_mm256_div_pd(_mm256_mul_pd(_mm256_set1_pd(100), g), spread), _mm256_set1_pd(0.5));
    // The all-ones lanes of `valid` narrow to floats with the sign bit set.
    _mm_maskstore_ps(output, _mm_castps_si128(_mm256_cvtpd_ps(valid)), WholePart4(v));
}

// RsiOutputs of eight bars.
[[gnu::target(PV_AVX512)]] inline void RsiOutputs8(const double* averages, float* output)
{
    const __m512i even = _mm512_setr_epi64(0, 2, 4, 6, 8, 10, 12, 14), odd = _mm512_setr_epi64(1, 3, 5, 7, 9, 11, 13, 15);
    const __m512d first = _mm512_load_pd(averages), second = _mm512_load_pd(averages + 8);
    const __m512d g = _mm512_permutex2var_pd(first, even, second), l = _mm512_permutex2var_pd(first, odd, second);
    const __m512d spread = _mm512_sub_pd(g, l);
    const __mmask8 valid = _mm512_cmp_pd_mask(_mm512_abs_pd(spread), _mm512_set1_pd(0.00001), _CMP_GT_OQ);
    const __m512d v = _mm512_add_pd(_mm512_div_pd(_mm512_mul_pd(_mm512_set1_pd(100), g), spread), _mm512_set1_pd(0.5));
    // As WholePart4, eight lanes (Out() by the conversion's mask).
    const __m512d t = _mm512_maskz_roundscale_pd(0xff, v, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
    const __mmask8 finite = _mm512_cmp_pd_mask(_mm512_abs_pd(t), _mm512_set1_pd(FLT_MAX), _CMP_LE_OQ);
    const __m256 whole = _mm256_add_ps(_mm512_maskz_cvtpd_ps(finite, t), _mm256_setzero_ps());
    _mm256_mask_storeu_ps(output, valid, whole);
}

// The outputs of up to eight bars in each form.
struct RsiLanesSse2 {
    void Outputs(const double* averages, int n, float* output) const { RsiOutputs(averages, n, output); }
};

struct RsiLanesAvx2 {
    [[gnu::target("avx2")]] void Outputs(const double* averages, int n, float* output) const
    {
        if (n < 8)
            return RsiOutputs(averages, n, output);
        RsiOutputs4(averages, output);
        RsiOutputs4(averages + 8, output + 4);
    }
};

struct RsiLanesAvx512 {
    [[gnu::target(PV_AVX512)]] void Outputs(const double* averages, int n, float* output) const
    {
        if (n < 8)
            return RsiOutputs(averages, n, output);
        RsiOutputs8(averages, output);
    }
};

// RSI by blocks of bars: the steps alpha x gain and alpha x loss of block b,
// then the two averages G = (1 - alpha) x G + alpha x gain and L likewise as
// the lanes of one vector (the only steps that wait on the bar before: one
// multiply and one add a bar) over block b, with the outputs of block b - 1
// taken eight bars at a time between those steps, several bars per division.
template <class Lanes>
void RsiStages(const float* source, float* output, int count, Ext alpha, Ext rest, float gainFloor,
               float lossCeiling, const Lanes& lanes)
{
    alignas(64) double steps[2 * kRsiBlock], averages[2][2 * kRsiBlock];
    const __m128d keep = _mm_set1_pd(rest);
    __m128d both = _mm_setzero_pd();
    const int blocks = (count - 1 + kRsiBlock - 1) / kRsiBlock;
    auto length = [&](int b) { return b < 0 || b >= blocks ? 0 : std::min(kRsiBlock, count - 1 - b * kRsiBlock); };
    for (int b = 0; b <= blocks; ++b) {
        const int start = 1 + b * kRsiBlock, n = length(b), before = start - kRsiBlock, m = length(b - 1);
        if (n > 0)
            RsiSteps(source + start, n, alpha, gainFloor, lossCeiling, steps);
        double* now = averages[b & 1];
        const double* ready = averages[(b + 1) & 1];
        for (int g = 0; g < kRsiBlock; g += 8) {
            if (g < m)
                lanes.Outputs(ready + 2 * g, std::min(8, m - g), output + before + g);
            for (int k = g; k < g + 8 && k < n; ++k) {
                both = _mm_add_pd(_mm_mul_pd(keep, both), _mm_load_pd(steps + 2 * k));
                _mm_store_pd(now + 2 * k, both);
            }
        }
    }
}

// The forms' entries: every call inlined, so that the loop is one piece of
// code of the form's instruction set.
[[gnu::target("avx2"), gnu::flatten]] void RsiAvx2(const float* source, float* output, int count, Ext alpha, Ext rest,
                                                   float gainFloor, float lossCeiling)
{
    RsiStages(source, output, count, alpha, rest, gainFloor, lossCeiling, RsiLanesAvx2());
}

[[gnu::target(PV_AVX512), gnu::flatten]] void RsiAvx512(const float* source, float* output, int count, Ext alpha,
                                                        Ext rest, float gainFloor, float lossCeiling)
{
    RsiStages(source, output, count, alpha, rest, gainFloor, lossCeiling, RsiLanesAvx512());
}

} // namespace

void CalcRsi(const float* source, float* output, int period, int count)
{
    if (count <= 1)
        return;
    const int p = Period(period);
    const Ext alpha = static_cast<float>(Ext(2) / (p + 1));
    const Ext rest = 1 - alpha;
    // The thresholds as floats: for a float d, d >= 0.0001 in double holds
    // exactly when d >= gainFloor, and d <= 0.0001 when d <= lossCeiling.
    float gainFloor = static_cast<float>(0.0001), lossCeiling = gainFloor;
    if (static_cast<double>(gainFloor) < 0.0001)
        gainFloor = std::nextafter(gainFloor, FLT_MAX);
    if (static_cast<double>(lossCeiling) > 0.0001)
        lossCeiling = std::nextafter(lossCeiling, -FLT_MAX);
    if (Avx512Form())
        RsiAvx512(source, output, count, alpha, rest, gainFloor, lossCeiling);
    else if (Avx2Form())
        RsiAvx2(source, output, count, alpha, rest, gainFloor, lossCeiling);
    else
        RsiStages(source, output, count, alpha, rest, gainFloor, lossCeiling, RsiLanesSse2());
}

namespace {

// CCI's typical price T[j] = (highest high + lowest low + close) x
// 0.3333333333333333 for bars from..count - 1, four at a time.
void CciTypical(const float* close, const WindowExtremes& window, float* typical, int from, int count)
{
    int j = from;
    const __m128d third = _mm_set1_pd(0.3333333333333333);
    for (; j + 4 <= count; j += 4) {
        const __m128 h = window.High4(j), l = window.Low4(j), c = In4(_mm_loadu_ps(close + j));
        const __m128d low = _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(h), _mm_cvtps_pd(l)), _mm_cvtps_pd(c)), third);
        const __m128d high = _mm_mul_pd(_mm_add_pd(_mm_add_pd(_mm_cvtps_pd(_mm_movehl_ps(h, h)),
                                                              _mm_cvtps_pd(_mm_movehl_ps(l, l))),
                                                   _mm_cvtps_pd(_mm_movehl_ps(c, c))),
                                        third);
        _mm_storeu_ps(typical + j, _mm_movelh_ps(Out2(low), Out2(high)));
    }
    for (; j < count; ++j)
        typical[j] = Out((static_cast<Ext>(window.High(j)) + window.Low(j) + In(close[j])) * 0.3333333333333333);
}

// A = CalcMovingAverage(T, start f), D = T - A from f, M =
// CalcMovingAverage(|D|, start f), each as those functions do (outputs not
// yet written count as 0), in one pass: the two float running sums run side
// by side. A starts p - 1 bars after the first non-zero T from f; M p - 1 bars
// after the first non-zero |D|, found on the way.
void CciPlain(const float* typical, float* absDeviation, float* output, int p, int f, int count)
{
    int firstT = f;
    while (firstT < count && !NonZero(typical[firstT]))
        ++firstT;
    const int firstA = firstT < count && p <= count - firstT ? firstT + p - 1 : count;
    int firstD = -1, firstM = count;
    const float div = static_cast<float>(p);
    float sumA = 0.0f, sumM = 0.0f;
    for (int j = f; j < count; ++j) {
        float a = 0.0f;
        if (j >= firstA) {
            if (j == firstA) {
                Ext w = 0;
                for (int k = firstT; k <= j; ++k)
                    w += typical[k];
                sumA = Out(w);
            } else {
                sumA = Out(static_cast<Ext>(sumA) + (static_cast<Ext>(typical[j]) - typical[j - p]));
            }
            a = Out(sumA / div);
        }
        absDeviation[j] = std::fabs(Out(typical[j] - a));
        if (firstD < 0 && NonZero(absDeviation[j])) {
            firstD = j;
            firstM = p <= count - j ? j + p - 1 : count;
        }
        float m = 0.0f;
        if (j >= firstM) {
            if (j == firstM) {
                Ext w = 0;
                for (int k = firstD; k <= j; ++k)
                    w += absDeviation[k];
                sumM = Out(w);
            } else {
                sumM = Out(static_cast<Ext>(sumM) +
                           (static_cast<Ext>(absDeviation[j]) - absDeviation[j - p]));
            }
            m = Out(sumM / div);
        }
        if (j >= f + 3 * p - 3) {
            const Ext scale = static_cast<Ext>(m) * 0.015;
            output[j] = scale != 0 ? Out((static_cast<Ext>(typical[j]) - a) / scale) : 0.0f;
        }
    }
}

// CciPlain over a typical price whose every value and every sum of p of them
// is far inside the float range (tame inputs), for p >= 2, where the steps
// are known in advance: before A starts (bar firstA), A is 0, so |D| = |T|
// and its first non-zero bar is that of T; M therefore starts at firstA too.
// Out() changes nothing in the running sums, only the final quotient may
// leave the float range.
constexpr int kCciBlock = 32;

void CciTame(const float* typical, float* absDeviation, float* output, int p, int f, int count)
{
    int firstT = f;
    while (firstT < count && !NonZero(typical[firstT]))
        ++firstT;
    const int firstA = firstT < count && p <= count - firstT ? firstT + p - 1 : count;
    const int firstOut = f + 3 * p - 3;
    for (int j = f; j < firstA; ++j) {
        absDeviation[j] = std::fabs(typical[j]);
        if (j >= firstOut)
            output[j] = 0.0f;   // M is 0
    }
    if (firstA >= count)
        return;
    const float div = static_cast<float>(p);
    Ext w = 0;
    for (int k = firstT; k <= firstA; ++k)
        w += typical[k];
    float sumA = static_cast<float>(w);
    auto result = [&](int j, float a, float m) {
        const Ext scale = static_cast<Ext>(m) * 0.015;
        output[j] = scale != 0 ? Out((static_cast<Ext>(typical[j]) - a) / scale) : 0.0f;
    };
    float a = sumA / div;
    absDeviation[firstA] = std::fabs(typical[firstA] - a);
    w = 0;
    for (int k = firstT; k <= firstA; ++k)
        w += absDeviation[k];
    float sumM = static_cast<float>(w);
    if (firstA >= firstOut)
        result(firstA, a, sumM / div);
    // Then block by block, in one loop: the running sum of T (chain A) over
    // block b; A and |D| of block b - 1, four bars per division, and the
    // running sum of |D| (chain M) over it; M and the outputs of block b - 2.
    // The two chains no longer take turns, and the divisions run between
    // their steps. |D| of a bar is in place before chain M reaches it or any
    // bar up to p later.
    const int from = firstA + 1;
    const int blocks = count > from ? (count - from + kCciBlock - 1) / kCciBlock : 0;
    auto length = [&](int b) { return b < 0 || b >= blocks ? 0 : std::min(kCciBlock, count - from - b * kCciBlock); };
    alignas(16) float sumsA[2][kCciBlock], sumsM[2][kCciBlock], averages[2][kCciBlock];
    const __m128 divisor = _mm_set1_ps(div);
    const __m128 sign = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // A and |D| of bars start .. start + n - 1 from their sums of T.
    auto deviations = [&](const float* sums, int start, int n, float* blockAverages) {
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            const __m128 a = _mm_div_ps(_mm_load_ps(sums + k), divisor);
            _mm_store_ps(blockAverages + k, a);
            _mm_storeu_ps(absDeviation + start + k, _mm_and_ps(_mm_sub_ps(_mm_loadu_ps(typical + start + k), a), sign));
        }
        for (; k < n; ++k) {
            blockAverages[k] = sums[k] / div;
            absDeviation[start + k] = std::fabs(typical[start + k] - blockAverages[k]);
        }
    };
    // M and the outputs of bars start .. start + n - 1 (from bar firstOut on).
    auto outputs = [&](const float* sums, const float* blockAverages, int start, int n) {
        int k = 0;
        if (start >= firstOut) {
            for (; k + 4 <= n; k += 4) {
                const __m128 mean = _mm_div_ps(_mm_load_ps(sums + k), divisor);
                const __m128 t = _mm_loadu_ps(typical + start + k), a = _mm_load_ps(blockAverages + k);
                auto quotient = [&](__m128 x, __m128 y, __m128 z) {
                    // (T - A) / (M x 0.015); Out() makes a zero divisor's quotient 0.
                    return Out2(_mm_div_pd(_mm_sub_pd(_mm_cvtps_pd(x), _mm_cvtps_pd(y)),
                                           _mm_mul_pd(_mm_cvtps_pd(z), _mm_set1_pd(0.015))));
                };
                const __m128 low = quotient(t, a, mean);
                const __m128 high = quotient(_mm_movehl_ps(t, t), _mm_movehl_ps(a, a), _mm_movehl_ps(mean, mean));
                _mm_storeu_ps(output + start + k, _mm_movelh_ps(low, high));
            }
        }
        for (; k < n; ++k)
            if (start + k >= firstOut)
                result(start + k, blockAverages[k], sums[k] / div);
    };
    for (int b = 0; b <= blocks + 1; ++b) {
        const int startA = from + b * kCciBlock, nA = length(b);
        const int startD = startA - kCciBlock, nD = length(b - 1);
        const int startO = startD - kCciBlock, nO = length(b - 2);
        float* newSumsA = sumsA[b & 1];
        const float* sumsOfD = sumsA[(b + 1) & 1];
        float* averagesOfD = averages[(b + 1) & 1];
        const float* averagesOfO = averages[b & 1];
        float* newSumsM = sumsM[(b + 1) & 1];
        const float* sumsOfO = sumsM[b & 1];
        for (int g = 0; g < kCciBlock; g += 8) {
            if (g < nD)
                deviations(sumsOfD + g, startD + g, std::min(8, nD - g), averagesOfD + g);
            if (g < nO)
                outputs(sumsOfO + g, averagesOfO + g, startO + g, std::min(8, nO - g));
            for (int k = g; k < g + 8; ++k) {
                if (k < nA) {
                    const int j = startA + k;
                    sumA = static_cast<float>(static_cast<Ext>(sumA) + (static_cast<Ext>(typical[j]) - typical[j - p]));
                    newSumsA[k] = sumA;
                }
                if (k < nD) {
                    const int j = startD + k;
                    sumM = static_cast<float>(static_cast<Ext>(sumM) +
                                              (static_cast<Ext>(absDeviation[j]) - absDeviation[j - p]));
                    newSumsM[k] = sumM;
                }
            }
        }
    }
}

} // namespace

bool CalcCci(const float* high, const float* low, const float* close, float* output, int period,
             int count)
{
    const int p = Period(period);
    int f = 0;
    while (f < count && !(static_cast<double>(close[f]) >= 0.0001))
        ++f;
    if (!(f < count - 1))
        return true;
    Scratch typical(count, false), absDeviation(count, false);
    if (!typical.ok() || !absDeviation.ok())
        return false;
    // T from f + p - 1; before it T is 0, as in a zero-filled buffer.
    const int t0 = f + p - 1 < count ? f + p - 1 : count;
    for (int j = f; j < t0; ++j)
        typical[j] = 0.0f;
    // T piece by piece, each piece's window extremes over the windows ending
    // in it, so that their buffers stay in the cache. Whether the highs and
    // lows from f on are tame comes from the pieces, which cover them all.
    bool tame = t0 < count || (TameSeries(high + f, count - f) && TameSeries(low + f, count - f));
    const int piece = std::max(8192, 4 * p);
    for (int from = t0; from < count; from += piece) {
        const int end = count - from > piece ? from + piece : count;
        const WindowExtremes window(high, low, p, from - p + 1, end);
        if (!window.ok())
            return false;
        tame = tame && window.tame();
        CciTypical(close, window, typical, from, end);
    }
    if (p >= 2 && tame && TameSeries(close + f, count - f))
        CciTame(typical, absDeviation, output, p, f, count);
    else
        CciPlain(typical, absDeviation, output, p, f, count);
    return true;
}

namespace {

// The stochastic family: for each bar j from `first` on, the window's highest
// high and lowest low (from -99999 and 99999) and `value(j, hh, ll)` unless the
// window has no range (then 50). Falls back to scanning each window when the
// block buffers of WindowExtremes cannot be had.
template <class Value>
void Stochastic(const float* high, const float* low, float* output, int p, int first, int count,
                Value value)
{
    if (first >= count)
        return;
    auto store = [&](int j, float hh, float ll) {
        hh = hh > -99999.0f ? hh : -99999.0f;
        ll = ll < 99999.0f ? ll : 99999.0f;
        output[j] = std::fabs(static_cast<Ext>(hh) - ll) > 0.00001 ? value(j, hh, ll) : 50.0f;
    };
    WindowExtremes window(high, low, p, first - p + 1, count);
    if (window.ok()) {
        for (int j = first; j < count; ++j)
            store(j, window.High(j), window.Low(j));
        return;
    }
    for (int j = first; j < count; ++j) {
        float hh = -99999.0f, ll = 99999.0f;
        for (int k = j - p + 1; k <= j; ++k) {
            hh = In(high[k]) > hh ? In(high[k]) : hh;
            ll = In(low[k]) < ll ? In(low[k]) : ll;
        }
        store(j, hh, ll);
    }
}

} // namespace

void CalcStochasticK(const float* high, const float* low, const float* close, float* output,
                     int period, int count, int start)
{
    const int p = Period(period);
    Stochastic(high, low, output, p, Start(start) + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(In(close[j])) - ll) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcGeneralStochastic(const float* source, float* output, int period, int start, int count)
{
    const int p = Period(period);
    Stochastic(source, source, output, p, Start(start) + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(In(source[j])) - ll) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcWilliamsR(const float* high, const float* low, const float* close, float* output,
                   int period, int start, int count)
{
    const int p = Period(period);
    const int s = Start(start);
    for (int j = 0; j < count && j < p + s; ++j)
        output[j] = 0.0f;
    Stochastic(high, low, output, p, s + p - 1, count, [&](int j, float hh, float ll) {
        return WholePart((static_cast<Ext>(hh) - In(close[j])) / (static_cast<Ext>(hh) - ll) * 100);
    });
}

void CalcTsi(const float* source, float* output, int firstPeriod, int secondPeriod, int count)
{
    if (count <= 0)
        return;
    // Momentum m (0 at bar 0) and |m|, each through two exponential averages
    // from bar 0; the four averages run side by side in one pass, each step as
    // in CalcExponentialAverage, then their ratio as in CalcRatio.
    const Ema first(firstPeriod), second(secondPeriod);
    float move1 = 0.0f, move2 = 0.0f, abs1 = 0.0f, abs2 = 0.0f;
    output[0] = 0.0f;
    for (int i = 1; i < count; ++i) {
        const float m = Out(In(source[i]) - In(source[i - 1]));
        move1 = first.Next(move1, m);
        move2 = second.Next(move2, move1);
        abs1 = first.Next(abs1, std::fabs(m));
        abs2 = second.Next(abs2, abs1);
        output[i] = Ratio(move2, abs2);
    }
}
