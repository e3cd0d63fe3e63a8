#pragma once
// Pattern scans of the daily frame: buying and selling climax bars, and bull
// and bear Vorlik bars on a single-bar swing line. Results are daily bar
// indexes in the order the scans find them.
#include "server/KestroDay.h"

#include <vector>

// Buying and selling climax bars over `count` daily bars (close, high, low;
// bar dates are the trading days counted back from `lastDate`, the date of
// the newest bar). Both lists are replaced; they stay empty when count is
// 251 or less or there is no close.
void FindClimaxBars(const float* close, const float* high, const float* low, int count,
                    const CKestroDay& lastDate, std::vector<int>& buying,
                    std::vector<int>& selling);

// Bull and bear Vorlik bars of a swing line (both lists replaced).
void FindVorlikBars(const float* swing, int count, std::vector<int>& bull,
                    std::vector<int>& bear);

// The single-bar swing line (P1 = 1) of high and low, or of `input` when
// given, then FindVorlikBars on it. With input == nullptr, high, low and
// close must be given. Used for the price (input none) and the RS study
// (input = the first "RS vs. Mkt" slot's values).
void FindVorlikSignals(const float* high, const float* low, const float* close,
                       const float* input, int count, std::vector<int>& bull,
                       std::vector<int>& bear);
