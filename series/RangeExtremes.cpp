#include "series/RangeExtremes.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <emmintrin.h>

namespace {

void FoldRangeExtremesInOrder(const float* s, int from, int to, float& hi, float& lo, bool finiteOnly) {
    for (int i = from; i < to; ++i) {
        const float x = s[i];
        if (finiteOnly && !std::isfinite(x)) continue;
        hi = std::max(hi, x);
        lo = std::min(lo, x);
    }
}

} // namespace

void FoldRangeExtremes(const float* s, int from, int to, float& hi, float& lo, bool finiteOnly) {
    // A start that is not a number stays; short stretches are not worth the lanes.
    if (to - from < 32 || std::isnan(hi) || std::isnan(lo)) {
        FoldRangeExtremesInOrder(s, from, to, hi, lo, finiteOnly);
        return;
    }
    // Eight lanes, each folding every eighth value as the loop does: MAXPS
    // (a > b ? a : b) and MINPS (a < b ? a : b) with the value first are
    // std::max and std::min with it second. A value left out is replaced by
    // the start, which never replaces a lane's extreme. The lanes' results
    // meet in another order than the loop's, which changes nothing but the
    // sign of a zero: a zero result is folded again in order.
    const __m128 h0 = _mm_set1_ps(hi), l0 = _mm_set1_ps(lo);
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    const __m128 largest = _mm_set1_ps(FLT_MAX);
    __m128 ha = h0, hb = h0, la = l0, lb = l0;
    int i = from;
    for (; i + 8 <= to; i += 8) {
        __m128 xa = _mm_loadu_ps(s + i), xb = _mm_loadu_ps(s + i + 4);
        if (finiteOnly) {
            const __m128 oka = _mm_cmple_ps(_mm_and_ps(xa, magnitude), largest);
            const __m128 okb = _mm_cmple_ps(_mm_and_ps(xb, magnitude), largest);
            ha = _mm_max_ps(_mm_or_ps(_mm_and_ps(oka, xa), _mm_andnot_ps(oka, h0)), ha);
            hb = _mm_max_ps(_mm_or_ps(_mm_and_ps(okb, xb), _mm_andnot_ps(okb, h0)), hb);
            la = _mm_min_ps(_mm_or_ps(_mm_and_ps(oka, xa), _mm_andnot_ps(oka, l0)), la);
            lb = _mm_min_ps(_mm_or_ps(_mm_and_ps(okb, xb), _mm_andnot_ps(okb, l0)), lb);
        } else {
            ha = _mm_max_ps(xa, ha);
            hb = _mm_max_ps(xb, hb);
            la = _mm_min_ps(xa, la);
            lb = _mm_min_ps(xb, lb);
        }
    }
    float hs[8], ls[8];
    _mm_storeu_ps(hs, ha);
    _mm_storeu_ps(hs + 4, hb);
    _mm_storeu_ps(ls, la);
    _mm_storeu_ps(ls + 4, lb);
    float h = hi, l = lo;
    for (int k = 0; k < 8; ++k) {
        h = std::max(h, hs[k]);
        l = std::min(l, ls[k]);
    }
    FoldRangeExtremesInOrder(s, i, to, h, l, finiteOnly);
    if (h == 0.0f || l == 0.0f) {
        FoldRangeExtremesInOrder(s, from, to, hi, lo, finiteOnly);
        return;
    }
    hi = h;
    lo = l;
}
