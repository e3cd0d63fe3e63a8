#pragma once
// Prices of a point and figure chart's boxes as the painter labels them.
#include "series/PnFChart.h"

#include <string>

// Price of box `box` of `chart`: its box size times the box, or the variable
// scale by price band with the chart's own box step above 1000.
float GetPnFBoxPrice(int box, const PNF_CHART& chart);

// The grid label of a price: " %0.3f" without trailing zeros, and without the
// decimal point when nothing follows it (" 12.5", " 12").
std::string PnFGridLabel(double price);
