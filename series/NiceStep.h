#pragma once
// 1-2-5 step finders for axis labels (chart layout, comparison and thumbnail
// charts).

/// The 1-2-5 step (1, 2, 5 or 10 times a power of ten) at or above `value`.
/// A value of 0 or below comes back unchanged; a value that is not finite gives 0.
double NiceStepCeil(double value);

/// The next coarser 1-2-5 step after `value`'s rounded leading digit: 1 gives 2,
/// 2 gives 5, anything else 10, at the value's power of ten. A value of 0 or
/// below comes back unchanged; a value that is not finite gives 0.
double NiceStepRound(double value);
