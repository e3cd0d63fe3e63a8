#pragma once
// The highest and lowest value over a stretch of a series, for the chart's
// scale ranges.

// Folds s[from, to) into hi and lo in order, exactly as
//   hi = std::max(hi, s[i]); lo = std::min(lo, s[i]);
// does (a value that is not a number never replaces one, an equal value never
// replaces, so a zero result keeps the sign of the first zero met), leaving
// out the values that are not finite when `finiteOnly` is set.
void FoldRangeExtremes(const float* s, int from, int to, float& hi, float& lo, bool finiteOnly);
