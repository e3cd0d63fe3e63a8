#pragma once
// Internal helpers of the indicator library (not for callers).

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <emmintrin.h>
#include <immintrin.h>
#include <memory>
#include <new>

namespace pv::series {

// Extended precision used inside every function: IEEE double, which carries
// more than twice the significand of the float series and is the same on every
// processor. The only place that names it.
using Ext = double;

/// An input value that is not finite counts as "no data".
inline float In(float v) { return std::isfinite(v) ? v : 0.0f; }

/// A float result that is not finite is stored as 0.
inline float Out(float v) { return std::isfinite(v) ? v : 0.0f; }

/// An extended result rounded to float; 0 when it is not finite or overflows.
inline float Out(Ext v) { return std::fabs(v) <= static_cast<Ext>(FLT_MAX) ? static_cast<float>(v) : 0.0f; }

/// Out() of four floats: each lane that is not finite becomes 0.
inline __m128 Finite4(__m128 v)
{
    const __m128 magnitude = _mm_and_ps(v, _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)));
    return _mm_and_ps(v, _mm_cmple_ps(magnitude, _mm_set1_ps(FLT_MAX)));
}

/// In() of four floats.
inline __m128 In4(__m128 v) { return Finite4(v); }

/// Two consecutive floats into the low half of a vector (any alignment).
inline __m128 Load2(const float* at)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)));
}

/// Out() of two extended values, as floats in the low half.
inline __m128 Out2(__m128d v)
{
    const __m128d magnitude = _mm_and_pd(v, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
    return _mm_cvtpd_ps(_mm_and_pd(v, _mm_cmple_pd(magnitude, _mm_set1_pd(FLT_MAX))));
}

/// Data tests; each compares in double against the float value.
inline bool NonZero(float v) { const double d = v; return d <= -0.00001 || d >= 0.00001; }
inline bool Above4(float v) { return static_cast<double>(v) > 0.0001; }
inline bool Above5(float v) { return static_cast<double>(v) > 0.00001; }

/// A period below 1 is taken as 1.
inline int Period(int p) { return p < 1 ? 1 : p; }

/// Whether the `count` floats from a and those from b share none: the faster
/// forms read inputs ahead of the outputs they write, which an output laid
/// over its input would change.
inline bool Apart(const float* a, const float* b, int count)
{
    const auto at = [](const float* x) { return reinterpret_cast<std::uintptr_t>(x); };
    return at(a + count) <= at(b) || at(b + count) <= at(a);
}
/// A start bar below 0 is taken as 0.
inline int Start(int s) { return s < 0 ? 0 : s; }

/// Whole part (towards zero) of an extended value, as a float: the truncating
/// conversion to a 64-bit integer (one instruction, no library call). A result
/// of zero is +0.
inline float WholePart(Ext v)
{
    if (!(std::fabs(v) < 0x1p62))
        return Out(v);   // already whole, or not finite
    return static_cast<float>(static_cast<std::int64_t>(v));
}

/// a when `pick` is true, else b, without a branch (for data-dependent choices
/// that a branch predictor would miss half of the time).
inline float Select(bool pick, float a, float b)
{
    const std::uint32_t mask = 0u - static_cast<std::uint32_t>(pick);
    return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) |
                                (std::bit_cast<std::uint32_t>(b) & ~mask));
}

/// The vector forms of the faster loops: SSE2 (two doubles a step, on every
/// x86-64 processor), AVX2 (four; with FMA, which every processor with AVX2
/// that we know of has) and AVX-512 (eight; with its DQ, BW and VL parts),
/// each taken when the processor has it. Each form gives the same floats; the
/// choice only changes the speed. A function without an AVX-512 loop runs its
/// AVX2 one in the AVX-512 form.
enum class VectorForm { Sse2 = 0, Avx2 = 1, Avx512 = 2 };

/// The widest form this processor runs.
VectorForm WidestVectorForm();

/// The form in use (the widest unless UseVectorForm chose another).
VectorForm CurrentVectorForm();

/// Uses `form`, or the widest one the processor runs when it has not got
/// `form`; returns the form used before. For tests that run every form.
VectorForm UseVectorForm(VectorForm form);

/// Whether the AVX2 loops may run (the AVX2 or the AVX-512 form).
inline bool Avx2Form() { return CurrentVectorForm() >= VectorForm::Avx2; }

/// Whether the AVX-512 loops may run.
inline bool Avx512Form() { return CurrentVectorForm() == VectorForm::Avx512; }

/// Within AVX2 loops: each lane the sum of itself and the lanes below it.
[[gnu::target("avx2")]] inline __m256d Prefix4(__m256d d)
{
    const __m256d zero = _mm256_setzero_pd();
    d = _mm256_add_pd(d, _mm256_blend_pd(_mm256_permute4x64_pd(d, _MM_SHUFFLE(2, 1, 0, 0)), zero, 1));
    return _mm256_add_pd(d, _mm256_permute2f128_pd(d, d, 0x08));
}

/// The top lane in every lane.
[[gnu::target("avx2")]] inline __m256d Last4(__m256d v) { return _mm256_permute4x64_pd(v, 0xff); }

/// In() of four consecutive floats (any alignment), as doubles.
[[gnu::target("avx2")]] inline __m256d LoadIn4(const float* at) { return _mm256_cvtps_pd(In4(_mm_loadu_ps(at))); }

/// The low and the high four of eight floats as doubles.
[[gnu::target("avx2")]] inline __m256d WidenLow(__m256 v) {
    return _mm256_cvtps_pd(_mm256_castps256_ps128(v));
}
[[gnu::target("avx2")]] inline __m256d WidenHigh(__m256 v) {
    return _mm256_cvtps_pd(_mm256_extractf128_ps(v, 1));
}

/// Out() of four extended values, as four floats.
[[gnu::target("avx2")]] inline __m128 Out4(__m256d v)
{
    const __m256d magnitude = _mm256_and_pd(v, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)));
    return _mm256_cvtpd_ps(_mm256_and_pd(v, _mm256_cmp_pd(magnitude, _mm256_set1_pd(FLT_MAX), _CMP_LE_OQ)));
}

// The instruction sets of the AVX2 and AVX-512 forms, for
// [[gnu::target(PV_AVX2)]] and [[gnu::target(PV_AVX512)]].
#define PV_AVX2 "avx2,fma"
#define PV_AVX512 "avx512f,avx512dq,avx512bw,avx512vl,avx2"

/// Within AVX-512 loops: each lane the sum of itself and the lanes below it
/// (lane 0 first: lane k holds d[0] + .. + d[k], added in three steps).
[[gnu::target(PV_AVX512)]] inline __m512d Prefix8(__m512d d)
{
    const __m512i idx1 = _mm512_setr_epi64(0, 0, 1, 2, 3, 4, 5, 6);
    const __m512i idx2 = _mm512_setr_epi64(0, 0, 0, 1, 2, 3, 4, 5);
    const __m512i idx4 = _mm512_setr_epi64(0, 0, 0, 0, 0, 1, 2, 3);
    d = _mm512_mask_add_pd(d, 0xfe, d, _mm512_maskz_permutexvar_pd(0xff, idx1, d));
    d = _mm512_mask_add_pd(d, 0xfc, d, _mm512_maskz_permutexvar_pd(0xff, idx2, d));
    return _mm512_mask_add_pd(d, 0xf0, d, _mm512_maskz_permutexvar_pd(0xff, idx4, d));
}

/// The top lane in every lane.
[[gnu::target(PV_AVX512)]] inline __m512d Last8(__m512d v)
{
    return _mm512_maskz_permutexvar_pd(0xff, _mm512_set1_epi64(7), v);
}

/// A temporary series of one float per bar from the calling thread's scratch
/// area. The area keeps its blocks between calls, so a function run again over
/// a long series touches memory it already has instead of fresh pages. Buffers
/// nest (each takes a block no other live buffer holds) and are zero-filled
/// unless `zero` is false (for buffers written in full before they are read).
/// ok() is false when the memory could not be had.
class Scratch {
public:
    explicit Scratch(long long count, bool zero = true);
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    bool ok() const { return m_data != nullptr; }
    float* get() { return m_data; }
    operator float*() { return m_data; }

private:
    float* m_data = nullptr;
    int m_block = -1;
};

// 2^e as an extended value (e within the normal exponent range), built from
// its bits rather than by a library call.
inline Ext Pow2(int e)
{
    return std::bit_cast<Ext>(static_cast<std::uint64_t>(1023 + e) << 52);
}

// The value step of a float: the value is a whole multiple of 2^Step (its last
// set significand bit; 2^-149 is the smallest step, that of the subnormals).
inline int Step(float v)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
    const int exponent = static_cast<int>((bits >> 23) & 0xffu);
    const std::uint32_t significand = (bits & 0x7fffffu) | (exponent == 0 ? 0u : 0x800000u);
    return (exponent == 0 ? -149 : exponent - 150) + std::countr_zero(significand);
}

// The scale of a series: the smallest value step of its non-zero values and its
// largest magnitude (values that are not finite count as 0), and whether every
// value is finite.
struct ValueScale {
    int step = 1000;   // 1000: no non-zero value
    Ext largest = 0;
    bool finite = true;

    ValueScale(const float* source, int count)
    {
        // Four values at a time on their bits: a finite value's magnitude bits
        // order as the magnitudes do, and the lowest set significand bit,
        // converted to float, gives its position in the exponent field.
        const __m128i magnitudeMask = _mm_set1_epi32(0x7fffffff);
        const __m128i infinity = _mm_set1_epi32(0x7f800000);
        const __m128i significandMask = _mm_set1_epi32(0x7fffff);
        const __m128i implicitBit = _mm_set1_epi32(0x800000);
        const __m128i zero = _mm_setzero_si128();
        __m128i steps = _mm_set1_epi32(1000), tops = zero, finites = _mm_set1_epi32(-1);
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            const __m128i bits = _mm_and_si128(_mm_castps_si128(_mm_loadu_ps(source + k)), magnitudeMask);
            const __m128i below = _mm_cmplt_epi32(bits, infinity);
            finites = _mm_and_si128(finites, below);
            const __m128i valid = _mm_andnot_si128(_mm_cmpeq_epi32(bits, zero), below);
            const __m128i exponent = _mm_srli_epi32(bits, 23);
            const __m128i normal = _mm_andnot_si128(_mm_cmpeq_epi32(exponent, zero), implicitBit);
            const __m128i significand = _mm_or_si128(_mm_and_si128(bits, significandMask), normal);
            const __m128i lowest = _mm_and_si128(significand, _mm_sub_epi32(zero, significand));
            const __m128i zeros = _mm_sub_epi32(_mm_srli_epi32(_mm_castps_si128(_mm_cvtepi32_ps(lowest)), 23),
                                                _mm_set1_epi32(127));
            // (exponent, or 1 for subnormals) - 150 + trailing zeros
            const __m128i step = _mm_add_epi32(
                _mm_sub_epi32(_mm_sub_epi32(exponent, _mm_cmpeq_epi32(exponent, zero)), _mm_set1_epi32(150)),
                zeros);
            const __m128i lane = _mm_or_si128(_mm_and_si128(valid, step), _mm_andnot_si128(valid, _mm_set1_epi32(1000)));
            const __m128i smaller = _mm_cmplt_epi32(lane, steps);
            steps = _mm_or_si128(_mm_and_si128(smaller, lane), _mm_andnot_si128(smaller, steps));
            const __m128i top = _mm_and_si128(valid, bits);
            const __m128i larger = _mm_cmpgt_epi32(top, tops);
            tops = _mm_or_si128(_mm_and_si128(larger, top), _mm_andnot_si128(larger, tops));
        }
        alignas(16) std::int32_t laneSteps[4], laneTops[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(laneSteps), steps);
        _mm_store_si128(reinterpret_cast<__m128i*>(laneTops), tops);
        float top = 0.0f;
        for (int l = 0; l < 4; ++l) {
            step = laneSteps[l] < step ? laneSteps[l] : step;
            const float v = std::bit_cast<float>(laneTops[l]);
            top = v > top ? v : top;
        }
        finite = _mm_movemask_epi8(finites) == 0xffff;
        for (; k < count; ++k) {
            finite = finite && std::isfinite(source[k]);
            const float v = std::fabs(In(source[k]));
            if (v == 0.0f)
                continue;
            const int g = Step(v);
            step = g < step ? g : step;
            top = v > top ? v : top;
        }
        largest = top;
    }

    // Whether every sum of values with whole-number weights adding up to at most
    // `weightTotal` is exact in extended precision: such sums are whole
    // multiples of 2^step, and below 2^(step + 53) in magnitude they fit the
    // 53-bit significand. Then a running window sum (adding a bar, dropping
    // one) gives exactly a fresh left-to-right sum of the window.
    bool SumsExact(Ext weightTotal) const
    {
        return step == 1000 || weightTotal * largest < Pow2(step + 53);
    }
};

// Whether every value is finite and below 2^60 in magnitude: over such
// inputs a function's sums, differences and most quotients stay far from the
// float range, and In() and Out() change nothing.
inline bool TameSeries(const float* x, int count)
{
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff)), bound = _mm_set1_ps(0x1p60f);
    __m128 tame = _mm_castsi128_ps(_mm_set1_epi32(-1));
    int k = 0;
    for (; k + 4 <= count; k += 4)
        tame = _mm_and_ps(tame, _mm_cmplt_ps(_mm_and_ps(_mm_loadu_ps(x + k), magnitude), bound));
    bool all = _mm_movemask_ps(tame) == 15;
    for (; k < count; ++k)
        all = all && std::fabs(x[k]) < 0x1p60f;
    return all;
}

// What one scan of a series tells the running-sum forms: whether every sum of
// its values with whole-number weights adding up to at most the weight total
// is exact in extended precision (values that are not finite count as 0; as
// ValueScale::SumsExact), and whether every value is finite.
struct SumScan {
    bool exact = false;
    bool finite = false;
};

// The scan in two quick passes: the largest finite magnitude L gives the
// coarsest step 2^s with weightTotal x L < 2^(s + 53); the sums are exact when
// every finite value is a whole multiple of 2^s, tested four values at a time
// as |v| x 2^-s being whole (scaling by 2^-s >= 1 is exact). Where 2^-s is
// outside that range, ValueScale decides.
inline SumScan ScanSums(const float* source, int count, Ext weightTotal)
{
    SumScan scan;
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 maxFloat = _mm_set1_ps(FLT_MAX);
    __m128 top = _mm_setzero_ps(), finite = _mm_castsi128_ps(_mm_set1_epi32(-1));
    int k = 0;
    for (; k + 4 <= count; k += 4) {
        const __m128 v = _mm_and_ps(_mm_loadu_ps(source + k), absMask);
        const __m128 ok = _mm_cmple_ps(v, maxFloat);
        finite = _mm_and_ps(finite, ok);
        top = _mm_max_ps(top, _mm_and_ps(v, ok));
    }
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, top);
    float largest = std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
    bool allFinite = _mm_movemask_ps(finite) == 15;
    for (; k < count; ++k) {
        allFinite = allFinite && std::isfinite(source[k]);
        largest = std::max(largest, std::fabs(In(source[k])));
    }
    scan.finite = allFinite;
    if (largest == 0.0f) {
        scan.exact = true;
        return scan;
    }
    int e = 0;
    std::frexp(weightTotal * largest, &e);   // weightTotal x L < 2^e
    const int s = e - 53;
    if (s > 0 || s < -126) {
        scan.exact = ValueScale(source, count).SumsExact(weightTotal);
        return scan;
    }
    const __m128 scale = _mm_set1_ps(std::bit_cast<float>(static_cast<std::uint32_t>(127 - s) << 23));
    const __m128 whole = _mm_set1_ps(0x1p23f);
    __m128 good = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (k = 0; k + 4 <= count; k += 4) {
        const __m128 v = _mm_and_ps(_mm_loadu_ps(source + k), absMask);
        const __m128 t = _mm_mul_ps(v, scale);
        const __m128 rounded = _mm_sub_ps(_mm_add_ps(t, whole), whole);
        const __m128 ok = _mm_or_ps(_mm_or_ps(_mm_cmpeq_ps(rounded, t), _mm_cmpge_ps(t, whole)),
                                    _mm_cmpnle_ps(v, maxFloat));
        good = _mm_and_ps(good, ok);
    }
    bool exact = _mm_movemask_ps(good) == 15;
    const float unit = std::bit_cast<float>(static_cast<std::uint32_t>(127 + s) << 23);
    for (; k < count; ++k) {
        const float v = std::fabs(In(source[k]));
        exact = exact && std::fmod(v, unit) == 0.0f;
    }
    scan.exact = exact;
    return scan;
}

// The open interval of doubles that round to the float f (|f| < FLT_MAX):
// every v with lo < v < hi gives static_cast<float>(v) == f, apart from the
// sign of a zero. The bounds are the midpoints to the neighbouring floats,
// exact in double.
inline void RoundingInterval(float f, Ext& lo, Ext& hi)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
    std::uint32_t up, down;
    if ((bits & 0x7fffffffu) == 0) {
        up = 1u;                 // the smallest subnormal
        down = 0x80000001u;      // and its negative
    } else if (f > 0.0f) {
        up = bits + 1, down = bits - 1;
    } else {
        up = bits - 1, down = bits + 1;
    }
    const Ext v = f;
    lo = (v + std::bit_cast<float>(down)) * 0.5;
    hi = (v + std::bit_cast<float>(up)) * 0.5;
}

constexpr Ext kUnit = 0x1p-53;   // the unit roundoff of double

/// The float of an extended value known only approximately, four at a time.
/// Each lane x (x0[0], x0[1], x1[0], x1[1]) stands for a value v with |v - x| <=
/// |x| x 2^(Steps - 53) (a quotient taken as a product with a reciprocal, say;
/// Steps 12 by default). Both round to the same float when x lies within the
/// normal float exponents (taken as 2^-126 <= |x| < 2^100, so that sums of a
/// few such floats stay finite) and more than 2^Steps double steps from a
/// point where the float rounding changes: the discarded 29 bits of x's
/// significand then differ from the half-way pattern by more than 2^Steps,
/// while |v - x| is below 2^Steps steps of x (a step of x is more than |x| x
/// 2^-53). Returns the lanes for which that holds (bits 0 to 3); float(x) is
/// then the float of v.
template <int Steps = 12>
inline int CertainFloats(__m128d x0, __m128d x1)
{
    static_assert(Steps >= 1 && Steps <= 26);
    constexpr std::uint32_t near = 1u << Steps;
    const __m128 a = _mm_castpd_ps(x0), b = _mm_castpd_ps(x1);
    const __m128i low = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
    const __m128i high = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
    // Unsigned range tests as signed comparisons (both sides offset by 2^31):
    // |discarded bits - 2^28| > 2^Steps, and the high word of |x| within
    // [that of 2^-126, that of 2^100).
    const __m128i far = _mm_cmpgt_epi32(
        _mm_add_epi32(_mm_and_si128(low, _mm_set1_epi32(0x1fffffff)),
                      _mm_set1_epi32(static_cast<int>(near - 0x10000000u - 0x80000000u))),
        _mm_set1_epi32(static_cast<int>(2 * near - 0x80000000u)));
    const __m128i inRange = _mm_cmplt_epi32(
        _mm_add_epi32(_mm_and_si128(high, _mm_set1_epi32(0x7fffffff)), _mm_set1_epi32(0x47f00000)),
        _mm_set1_epi32(static_cast<int>(0x8e200000u)));
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_and_si128(far, inRange)));
}

/// CertainFloats of four lanes (bits 0 to 3), on the 64-bit lanes' bits.
template <int Steps = 12>
[[gnu::target("avx2")]] inline int CertainFloats4(__m256d x)
{
    static_assert(Steps >= 1 && Steps <= 26);
    const __m256i bits = _mm256_castpd_si256(x);
    const __m256i near = _mm256_set1_epi64x(1LL << Steps);
    // The discarded 29 bits less the half-way pattern, and |x|'s bits.
    const __m256i off = _mm256_sub_epi64(_mm256_and_si256(bits, _mm256_set1_epi64x(0x1fffffff)),
                                         _mm256_set1_epi64x(0x10000000));
    const __m256i far = _mm256_or_si256(_mm256_cmpgt_epi64(off, near),
                                        _mm256_cmpgt_epi64(_mm256_sub_epi64(_mm256_setzero_si256(), near), off));
    const __m256i magnitude = _mm256_and_si256(bits, _mm256_set1_epi64x(0x7fffffffffffffffLL));
    const __m256i inRange =
        _mm256_and_si256(_mm256_cmpgt_epi64(magnitude, _mm256_set1_epi64x(0x380fffffffffffffLL)),
                         _mm256_cmpgt_epi64(_mm256_set1_epi64x(0x4630000000000000LL), magnitude));
    return _mm256_movemask_pd(_mm256_castsi256_pd(_mm256_and_si256(far, inRange)));
}

/// 8 x 8 transpose of floats: row r, column k to row k, column r (AVX2 and
/// AVX-512 loops).
[[gnu::target("avx2")]] inline void Transpose8(__m256 (&r)[8]) {
    __m256 t[8], s[8];
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        t[2 * j] = _mm256_unpacklo_ps(r[2 * j], r[2 * j + 1]);
        t[2 * j + 1] = _mm256_unpackhi_ps(r[2 * j], r[2 * j + 1]);
    }
#pragma GCC unroll 2
    for (int j = 0; j < 2; ++j) {
        s[4 * j] = _mm256_shuffle_ps(t[4 * j], t[4 * j + 2], 0x44);
        s[4 * j + 1] = _mm256_shuffle_ps(t[4 * j], t[4 * j + 2], 0xee);
        s[4 * j + 2] = _mm256_shuffle_ps(t[4 * j + 1], t[4 * j + 3], 0x44);
        s[4 * j + 3] = _mm256_shuffle_ps(t[4 * j + 1], t[4 * j + 3], 0xee);
    }
#pragma GCC unroll 4
    for (int j = 0; j < 4; ++j) {
        r[j] = _mm256_permute2f128_ps(s[j], s[j + 4], 0x20);
        r[j + 4] = _mm256_permute2f128_ps(s[j], s[j + 4], 0x31);
    }
}

/// CertainFloats for two lanes (bits 0 and 1).
template <int Steps = 12>
inline int CertainFloats(__m128d x) { return CertainFloats<Steps>(x, x) & 3; }

/// CertainFloats for one value: true (with its float in `value`) when certain.
/// The same tests on the bits in general registers.
inline bool CertainFloat(Ext x, float& value)
{
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
    const std::uint32_t discarded = static_cast<std::uint32_t>(bits) & 0x1fffffffu;
    const std::uint32_t high = static_cast<std::uint32_t>(bits >> 32) & 0x7fffffffu;
    value = static_cast<float>(x);
    return (discarded - 0x10000000u + 0x1000u > 0x2000u) & (high - 0x38100000u < 0x0e200000u);
}

/// The exponential average's step: alpha = 2 / (period + 1) and 1 - alpha,
/// both rounded to float; next = alpha x value + (1 - alpha) x previous in
/// extended precision, rounded to float.
struct Ema {
    float alpha, rest;
    explicit Ema(int period)
        : alpha(static_cast<float>(Ext(2) / (Period(period) + 1))),
          rest(static_cast<float>(Ext(1) - alpha)) {}
    float Next(float previous, float value) const
    {
        return Out(static_cast<Ext>(alpha) * value + static_cast<Ext>(rest) * previous);
    }
};

/// a / b where |b| > 0.0001, else 0.
inline float Ratio(float a, float b)
{
    return std::fabs(static_cast<double>(b)) > 0.0001 ? Out(a / b) : 0.0f;
}

/// Sliding window extremes: the largest of `highs` and the smallest of `lows`
/// over the window of `period` bars ending at each bar j >= first + period - 1,
/// windows starting no earlier than `first`. Blocks of `period` bars from
/// `first` carry running extremes forwards and backwards; a window spans at
/// most two blocks, so its extreme is the larger (smaller) of the backward
/// value at its first bar and the forward value at its last bar. No branch
/// depends on the data and the results are exact (the values are only
/// compared), so they equal a plain scan of each window.
class WindowExtremes {
public:
    WindowExtremes(const float* highs, const float* lows, int period, int first, int count)
        : m_n(count > first ? count - first : 0), m_first(first), m_period(period),
          m_buf(4LL * (m_n > 0 ? m_n : 1), false)
    {
        if (!m_buf.ok() || m_n == 0)
            return;
        float* fwdHigh = m_buf.get();
        float* backHigh = fwdHigh + m_n;
        float* fwdLow = backHigh + m_n;
        float* backLow = fwdLow + m_n;
        const float* h = highs + first;
        const float* l = lows + first;
        // Values known finite need no In().
        m_tame = TameSeries(h, m_n) && TameSeries(l, m_n);
        if (m_tame)
            Fill<true>(h, l, fwdHigh, backHigh, fwdLow, backLow);
        else
            Fill<false>(h, l, fwdHigh, backHigh, fwdLow, backLow);
    }
    bool ok() const { return m_buf.ok(); }
    /// Whether the highs and lows from `first` on are tame (TameSeries).
    bool tame() const { return m_tame; }
    /// Highest high of the window ending at bar j (j >= first + period - 1).
    float High(int j) const
    {
        const float* fwd = m_buf.get();
        const float a = fwd[m_n + j - m_period + 1 - m_first], b = fwd[j - m_first];
        return a > b ? a : b;
    }
    /// Lowest low of the window ending at bar j.
    float Low(int j) const
    {
        const float* fwd = m_buf.get() + 2 * static_cast<std::size_t>(m_n);
        const float a = fwd[m_n + j - m_period + 1 - m_first], b = fwd[j - m_first];
        return a < b ? a : b;
    }
    /// High() of the windows ending at bars j .. j + 3 (each lane as High).
    __m128 High4(int j) const
    {
        const float* fwd = m_buf.get();
        return _mm_max_ps(_mm_loadu_ps(fwd + (m_n + j - m_period + 1 - m_first)), _mm_loadu_ps(fwd + (j - m_first)));
    }
    /// Low() of the windows ending at bars j .. j + 3.
    __m128 Low4(int j) const
    {
        const float* fwd = m_buf.get() + 2 * static_cast<std::size_t>(m_n);
        return _mm_min_ps(_mm_loadu_ps(fwd + (m_n + j - m_period + 1 - m_first)), _mm_loadu_ps(fwd + (j - m_first)));
    }

private:
    template <bool Finite>
    void Fill(const float* h, const float* l, float* fwdHigh, float* backHigh, float* fwdLow, float* backLow)
    {
        auto in = [](float v) { return Finite ? v : In(v); };
        const int period = m_period;
        for (int b = 0; b < m_n; b += period) {
            const int e = b + period < m_n ? b + period : m_n;
            float hi = in(h[b]), lo = in(l[b]);
            for (int k = b; k < e; ++k) {
                const float vh = in(h[k]), vl = in(l[k]);
                hi = vh > hi ? vh : hi;
                lo = vl < lo ? vl : lo;
                fwdHigh[k] = hi;
                fwdLow[k] = lo;
            }
            hi = in(h[e - 1]), lo = in(l[e - 1]);
            for (int k = e - 1; k >= b; --k) {
                const float vh = in(h[k]), vl = in(l[k]);
                hi = vh > hi ? vh : hi;
                lo = vl < lo ? vl : lo;
                backHigh[k] = hi;
                backLow[k] = lo;
            }
        }
    }

    int m_n;
    int m_first;
    int m_period;
    bool m_tame = false;
    mutable Scratch m_buf;
};

// ---- CalcWilderAverage and CalcAdx: the Wilder average's step ----

/// The Wilder average's step: ((p - 1) x previous + value) / p in extended
/// precision, Out() of it as the float. The step waits on the bar before, and a
/// division would be most of its time: the quotient is taken as a product with
/// the reciprocal instead, kept where its float is certain. With r = 1 / p
/// rounded, s x r rounded is within (1 + 2^-53)^2 of s / p, and s / p rounded
/// within 1 + 2^-53 of it: the two differ by less than 2^-51 of either, far
/// inside CertainFloat's 2^12 double steps; there both round to one float,
/// inside the float range. A zero product comes from a zero sum only (the sum
/// of floats is a whole multiple of 2^-149), whose quotient is the same zero.
/// Elsewhere (a few values in 2^16, values outside the normal float range) it
/// divides.
class WilderStep {
public:
    explicit WilderStep(int p) : m_keep(p - 1), m_period(p), m_inverse(Ext(1) / p) {}
    float Next(float previous, float value) const
    {
        const Ext sum = m_keep * previous + value;
        const Ext product = sum * m_inverse;
        float certain;
        if (__builtin_expect(CertainFloat(product, certain) | (product == 0), 1))
            return certain;
        return Out(sum / m_period);
    }

private:
    Ext m_keep, m_period, m_inverse;
};

} // namespace pv::series
