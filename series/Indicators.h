#pragma once
// The indicator library: free functions over single-precision float series.
//
// Conventions shared by every function:
// - A series is an array of float indexed by bar, 0 the oldest, count - 1 the
//   newest. The caller owns every array; a function writes only into the arrays
//   it is given as outputs and into temporary buffers of its own.
// - A value of 0 means the bar has no data. Each function names its own test for
//   data: above 0.0001, above 0.00001, or "non-zero" (outside the open interval
//   (-0.00001, 0.00001)); thresholds are compared in double against the float.
// - Arithmetic inside runs in extended precision (double); every stored
//   result is rounded to float. Where a running sum lives in an output element it
//   is rounded to float at every step.
// - The warm-up of a function is the first bar it writes; each function says
//   whether earlier outputs are set to 0 or left untouched.
// - Functions that need temporary buffers return bool: false when a buffer could
//   not be had, in which case nothing was written.
// - Robustness: a period below 1 is taken as 1, start and first/last bars are
//   kept inside 0 .. count - 1, a count of 0 or below writes nothing, an input
//   that is not finite counts as 0, and a result that would not be finite (or a
//   division the formula leaves open) is stored as 0.

// ---- Averages and sums -------------------------------------------------------

/// Simple moving average from the first non-zero bar at or after `start`.
/// Outputs before that bar + period - 1 are untouched; nothing is written when
/// the series is too short. The running sum is rounded to float at every step.
void CalcMovingAverage(const float* source, float* output, int period, int count, int start);

/// Exponential average from `start` (output[start] = source[start]), with
/// alpha = 2 / (period + 1) and 1 - alpha both rounded to float. Outputs before
/// `start` are untouched. Works in place (source == output).
void CalcExponentialAverage(const float* source, float* output, int period, int count, int start);

/// Weighted average of `values` over `period` bars with `weights` (volume gives
/// the volume-weighted average). Outputs before period - 1 are 0; a window whose
/// weight sum is within 0.0001 of 0 gives 0.
void CalcWeightedAverage(const float* values, const float* weights, float* output, int period,
                         int count);

/// Moving sum over `period` bars, carried in extended precision. Outputs before
/// period - 1 are 0 (all of them when count < period).
void CalcMovingSum(const float* source, float* output, int period, int count);

/// Wilder running sum: output[period - 1] = sum of the first period values, then
/// S = S - S / period + source[j]. Earlier outputs are 0. Works in place.
void CalcWilderSum(const float* source, float* output, int period, int count);

/// Wilder average from `start`: outputs start .. start + period - 2 are 0, the
/// first average is the window mean, then ((period - 1) x previous + value) /
/// period. Nothing is written when count < start + period.
void CalcWilderAverage(const float* source, float* output, int period, int count, int start);

/// output[j] = source[j] - source[j - period]; outputs 0 .. period - 1 are 0.
void CalcMomentum(const float* source, float* output, int period, int count);

/// Running total starting from `initial`.
void CalcCumulativeSum(const float* source, float* output, float initial, int count);

/// upper = upperFactor x source, lower = lowerFactor x source, every bar.
void CalcPercentBands(const float* source, float* upper, float* lower, float upperFactor,
                      float lowerFactor, int count);

// ---- Series arithmetic -------------------------------------------------------

/// out = a - b for bars start .. count - 1; earlier outputs untouched.
void SubtractSeries(const float* a, const float* b, float* out, int count, int start);
/// (a / b - 1) x 100 from the first bar where both are non-zero (0 where b is
/// not); earlier outputs untouched.
void CalcPercentDiff(const float* a, const float* b, float* out, int count);
/// a - b from the first bar where both lie outside (-0.0001, 0.0001); earlier
/// outputs untouched.
void CalcDifference(const float* a, const float* b, float* out, int count);
void CalcSum(const float* a, const float* b, float* out, int count);
void CalcProduct(const float* a, const float* b, float* out, int count);
/// a / b where |b| > 0.0001, else 0.
void CalcRatio(const float* a, const float* b, float* out, int count);
void MultiplyByValue(const float* source, float* output, float factor, int count);
/// source / divisor when |divisor| > 0.0001, else 0.
void DivideByValue(const float* source, float* output, float divisor, int count);
/// a / b scaled to 100 at the first bar where both are above 0.0001 (the
/// relative strength line). A bar where b has no data repeats the bar before (0
/// at bar 0). Nothing is written when the two series share no bar of data.
void CalcNormalizedRatio(const float* a, const float* b, float* out, int count);

// ---- Series cleaning, in place ----------------------------------------------

/// Leading values not above 0.00001 become 0; after the first value above it,
/// every value not above it takes the value of the bar before.
void FillGapsForward(float* values, int count);
/// Leading values not above 0.0001 become 0; from the first valid value on,
/// values[j] is divided by divisors[j] where that is above 0.0001. A null
/// divisor series only zeroes the leading values.
void DivideSeries(float* values, const float* divisors, int count);
/// As DivideSeries, multiplying.
void MultiplySeries(float* values, const float* factors, int count);
/// Opens without data: leading bars where neither open nor close is above
/// 0.0001 get open 0; the first bar with data takes its own close; later bars
/// the previous close, and every later open is clamped into the bar's low .. high.
void FillOpenGaps(float* open, const float* close, const float* high, const float* low, int count);
/// From the first bar where `source` is above 0.0001, values not above 0.0001
/// take the source's value at the same bar.
void FillGapsFromSeries(float* values, const float* source, int count);
/// Leading values not above 0.0001 become 0; after the first valid value every
/// value below 0.0001 becomes 0.
void ZeroInvalidValues(float* values, int count);

// ---- Oscillators and volume studies -----------------------------------------

/// Cumulative money flow (bars with no range, a low not above 0 or no volume
/// repeat the previous value).
void CalcCumMoneyFlow(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int count);
/// Money flow percentage over `period` bars, capped at 100 (no lower cap).
/// Outputs before period - 1 are untouched.
bool CalcMoneyFlowPct(const float* high, const float* low, const float* close, const float* volume,
                      float* output, int period, int count);
/// The value as a percent of its `period`-bar average from `start`; every
/// negative output of the series is then set to 0. Always true.
bool CalcPctOfAverage(const float* source, float* output, int period, int start, int count);
/// Overbought/oversold oscillator: the distance from the average over the
/// average absolute distance x 67. `seed200` is accepted and not used.
bool CalcOverboughtOversold(const float* source, const float* seed200, float* output, int period,
                            int count);
void CalcOnBalanceVolume(const float* close, const float* volume, float* output, int count);
/// MACD of two exponential averages as a percent of the price; output[0] is
/// untouched. False when count <= 0.
bool CalcMacd(const float* source, float* output, int fastPeriod, int slowPeriod, int count);
/// Relative strength index by exponential averages from 0 (whole numbers);
/// output[0] and bars with no movement so far are untouched.
void CalcRsi(const float* source, float* output, int period, int count);
/// Commodity channel index from the first close of at least 0.0001; outputs
/// before first + 3 x period - 3 are untouched; a zero mean deviation gives 0.
bool CalcCci(const float* high, const float* low, const float* close, float* output, int period,
             int count);
/// Raw stochastic %K (whole numbers; 50 for a window without range) from
/// start + period - 1; earlier outputs untouched.
void CalcStochasticK(const float* high, const float* low, const float* close, float* output,
                     int period, int count, int start);
/// Stochastic of one series, as CalcStochasticK.
void CalcGeneralStochastic(const float* source, float* output, int period, int start, int count);
/// True strength ratio (-1 .. 1) of doubly smoothed momentum over doubly
/// smoothed absolute momentum (0 where the latter is within 0.0001 of 0).
void CalcTsi(const float* source, float* output, int firstPeriod, int secondPeriod, int count);
/// Williams %R, 0 (close at the high) .. 100 (close at the low); outputs before
/// period + start - 1 are 0.
void CalcWilliamsR(const float* high, const float* low, const float* close, float* output,
                   int period, int start, int count);

// ---- Directional, volatility, statistics and regression ---------------------

/// +DM and -DM; bar 0 untouched. `close` is not read.
void CalcDirectionalMovement(const float* high, const float* low, const float* close,
                             float* plusDm, float* minusDm, int count);
void CalcTrueRange(const float* high, const float* low, const float* close, float* output,
                   int count);
/// DI+ and DI- from Wilder sums; outputs 0 .. period - 1 are 0.
bool CalcDirectionalIndicators(const float* high, const float* low, const float* close,
                               float* diPlus, float* diMinus, int period, int count);
bool CalcDx(const float* high, const float* low, const float* close, float* output, int period,
            int count);
/// Wilder average of DX (starts at 0 at bar period - 1).
bool CalcAdx(const float* high, const float* low, const float* close, float* output, int period,
             int count);
/// Trailing stop below the price; bars before the first close of at least
/// 0.00001 untouched.
void CalcUpsideTrailingStop(const float* offset, const float* close, float* output, int count);
/// Trailing stop above the price (mirror of the upside stop).
void CalcDownsideTrailingStop(const float* offset, const float* close, float* output, int count);
/// Mean of bars first .. last; 0 when last < first.
float CalcMean(const float* series, int first, int last);
/// Population standard deviation of bars first .. last (about the mean rounded
/// to float); 0 when last < first.
float CalcStdDev(const float* series, int first, int last);
/// Standard deviation of each `period`-bar window; outputs 0 .. period - 2 are 0.
void CalcMovingStdDev(const float* source, float* output, int period, int count);
/// Bollinger bands of the typical price of three series (e.g. high, low,
/// close) with `width` standard deviations; earlier band outputs untouched.
bool CalcBollingerBands(const float* price1, const float* price2, const float* price3, float* upper,
                        float* middle, float* lower, int period, int width, int count);
/// Correlation coefficient of bars 0 .. count - 1; 0 with no values or a series
/// of zero deviation.
float CalcCorrelation(const float* a, const float* b, int count);
/// Minimum, maximum, mean and sum of bars first .. last (each out may be null).
/// With `skipZeros`, zero values neither lower the minimum nor count for the sum
/// and mean; the minimum and maximum start at bar `first`'s value. A mean over
/// no counted value is 0. Returns 0.
int ScanSeries(const float* series, float* minimum, float* maximum, float* mean, float* sum,
               int first, int last, int skipZeros);
/// Least-squares fit of bars first .. last with x = 1 at `first`. With fewer
/// than two bars the slope is 0 (and the intercept the mean, or 0 for no bar).
void CalcLinearRegression(const float* series, float* slope, float* intercept, int first, int last);
/// The fitted line of bars first .. last written at every bar of the series.
void CalcRegressionLine(const float* series, float* output, int first, int last, int count);
/// Least-squares moving average: each window's fitted line one bar beyond it;
/// outputs 0 .. period - 2 are 0.
void CalcLeastSquaresAverage(const float* source, float* output, int period, int count);
/// Band widths (percent above and below the `averagePeriod` average) that hold
/// about `percentInside` percent of the closes of the last `lookBack` bars.
/// 8 and 8 for short histories; false (nothing written) when the band would
/// need no close outside it or a buffer cannot be had.
bool CalcKestroBandWidths(const float* close, float* upperPercent, float* lowerPercent,
                          int averagePeriod, int lookBack, int percentInside, int count);
