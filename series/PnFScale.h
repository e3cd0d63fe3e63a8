#pragma once
// The point & figure box scale: one continuous scale of box numbers over price
// bands, or a fixed box size.
//
//   price band            box size                      box numbers
//   up to 5               0.25                          0 - 20
//   above 5 up to 20      0.5                           20 - 50
//   above 20 up to 100    1                             50 - 130
//   above 100 up to 1000  2                             130 - 580
//   above 1000            box step (20 when 0 or less)  from 580 up

/// Box number of `price`. The price is first moved to a whole box (down with
/// `roundDown` non-zero, else up; a price on a box edge stays). With
/// `fixedBoxSize` above 0.001 the box number is price / fixedBoxSize. The result
/// is truncated towards zero; a price that is not finite gives 0 and results
/// beyond the int range are held at its ends.
int PnFPriceToBox(float price, int roundDown, float fixedBoxSize, int boxStep);

/// Price of box number `box`, the inverse of PnFPriceToBox.
double PnFBoxToPrice(int box, float fixedBoxSize, int boxStep);
