#pragma once
// Gann swing lines: a step line at the highest high of the current up-swing
// or the lowest low of the current down-swing, which turns when the price
// breaks the previous period's range for a number of consecutive bars. The
// variants differ only in what a period is.
#include "server/KestroDay.h"

#include <functional>

enum class GannPeriod {
    Monthly,   // study kind 37: calendar month
    Quarterly, // 38: calendar quarter
    Weekly,    // 39: week (a weekday below the bar before's starts a week)
    Daily,     // 43: trading day
    X,         // 44: every bar after the first two is a period of its own
    Hourly,    // 45: hour of the bar time (1600 read as 930, hour 16 as 15)
};

// Study kind of a variant, and the variant of a kind (false for other kinds).
int GannStudyKind(GannPeriod period);
bool GannPeriodOfKind(int kind, GannPeriod& period);

// The bar date and bar time (hhmm) of bar i of the frame (the chart data's
// GetBarDate / GetBarTime). Only the variant's own one is asked: dates for
// monthly, quarterly, weekly and daily, times for hourly, neither for X.
using GannBarDate = std::function<CKestroDay(int i)>;
using GannBarTime = std::function<int(int i)>;

// Whether a bar dated `day` at `hhmm` starts a new period after a bar dated
// `prevDay` at `prevHhmm` (X: always false; its periods go by position).
bool GannNewPeriod(GannPeriod period, const CKestroDay& prevDay, const CKestroDay& day,
                   int prevHhmm, int hhmm);

// The swing line of `period` over `count` bars into `out`. With `input` that
// series serves as high and as low; without it `high` and `low` do and
// `close` decides the first bar. `periods` (P1) is held to 1..10. Writes
// nothing when fewer than three bars remain from the first bar with data
// (input or close above 0); bars before that bar keep their values.
void CalcGannSwing(GannPeriod period, float* out, int count, const float* high,
                   const float* low, const float* close, const float* input, int periods,
                   const GannBarDate& barDate, const GannBarTime& barTime);
