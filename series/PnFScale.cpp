/*
 * Converts prices to box numbers and back, either with a fixed box size or with bands whose
 * formulas meet at their edges. Both directions use the same band offsets and the same fallback
 * step, so these must be changed together.
 */
#include "series/PnFScale.h"

#include <climits>
#include <cmath>

int PnFPriceToBox(float price, int roundDown, float fixedBoxSize, int boxStep)
{
    if (!std::isfinite(price) || !std::isfinite(fixedBoxSize))
        return 0;
    const double step = boxStep > 0 ? boxStep : 20;
    const double p = price;
    double g;
    if (fixedBoxSize > 0.0f)
        g = fixedBoxSize;
    else if (p <= 5.0)
        g = 0.25;
    else if (p <= 20.0)
        g = 0.5;
    else if (p <= 100.0)
        g = 1.0;
    else if (p <= 1000.0)
        g = 2.0;
    else
        g = step;

    // In the band with box size 1, a price of 52.3 has q = 52 and becomes 52 rounded down or 53
    // rounded up, which are boxes 82 and 83.
    const double q = std::trunc(p / g);
    double rounded = p;
    if (roundDown)
        rounded = g * q;
    else if (p > g * q)
        rounded = g * (q + 1.0);

    double box;
    if (fixedBoxSize > 0.001f)
        box = rounded / fixedBoxSize;
    else if (rounded > 1000.0)
        box = (rounded - 1000.0) / step + 580.0;
    else if (rounded > 100.0)
        box = (rounded - 100.0) * 0.5 + 130.0;
    else if (rounded > 20.0)
        box = rounded - 20.0 + 50.0;
    else if (rounded > 5.0)
        box = (rounded - 5.0) * 2.0 + 20.0;
    else
        box = rounded * 4.0;

    box = std::trunc(box);
    if (!(box == box))
        return 0;
    // The limits are tested while the value is still a double, because converting one outside the
    // int range is undefined.
    if (box >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (box <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(box);
}

double PnFBoxToPrice(int box, float fixedBoxSize, int boxStep)
{
    const double step = boxStep > 0 ? boxStep : 20;
    const double b = box;
    if (fixedBoxSize > 0.001f)
        return b * fixedBoxSize;
    // Neighbouring formulas agree at the edge: box 580 gives 1000 from either.
    if (box > 580)
        return (b - 580.0) * step + 1000.0;
    if (box > 130)
        return 2.0 * b - 160.0;
    if (box > 50)
        return b - 30.0;
    if (box > 20)
        return (b - 20.0) * 0.5 + 5.0;
    return b * 0.25;
}
