/*
 * Finds round axis steps: a value is split into a leading part and a power of ten, the step is
 * chosen on the leading part and then scaled back.
 */
#include "series/NiceStep.h"

#include <cmath>

namespace {

// Scales x into 1 .. 10 by powers of ten; `shift` counts them (positive:
// divisions, negative: multiplications).
double ScaleToDecade(double x, int& shift)
{
    shift = 0;
    if (x >= 10.0) {
        for (int i = 0; i < 100 && x >= 10.0; ++i) {
            x /= 10.0;
            ++shift;
        }
    } else {
        for (int i = 0; i < 100 && x < 1.0; ++i) {
            x *= 10.0;
            --shift;
        }
    }
    return x;
}

double ScaleBack(double step, int shift)
{
    for (; shift > 0; --shift)
        step *= 10.0;
    for (; shift < 0; ++shift)
        step /= 10.0;
    return step;
}

} // namespace

double NiceStepCeil(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    // Multiplying by ten never lifts zero or a negative number to 1, so these leave before the
    // scaling.
    if (value <= 0.0)
        return value;
    int shift = 0;
    const double m = ScaleToDecade(value, shift);
    double step;
    // 300 scales to 3 with shift 2, picks 5 and returns 500; 100 scales to 1 and stays 100.
    if (m <= 1.0)
        step = m;
    else if (m <= 2.0)
        step = 2.0;
    else if (m <= 5.0)
        step = 5.0;
    else
        step = 10.0;
    return ScaleBack(step, shift);
}

double NiceStepRound(double value)
{
    if (!std::isfinite(value))
        return 0.0;
    if (value <= 0.0)
        return value;
    int shift = 0;
    // 14 scales to 1.4, rounds to 1 and gives 20; 15 rounds to 2 and gives 50.
    const double r = std::floor(ScaleToDecade(value, shift) + 0.5);
    double step;
    if (r == 1.0)
        step = 2.0;
    else if (r == 2.0)
        step = 5.0;
    else
        step = 10.0;
    return ScaleBack(step, shift);
}
