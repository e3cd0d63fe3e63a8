#pragma once
// The SVG name of a COLORREF: the sixteen named colours of the settings'
// colour table, else "rgb(r,g,b)".
#include <string>

#include "platform/gfx/GdiTypes.h"

namespace pv::gfx {
std::string ColorName(COLORREF colour);
}
