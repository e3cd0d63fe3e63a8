/*
 * Gives a colour its text name by an exact match on the whole value, or builds an rgb() string
 * from its three channels. A COLORREF keeps red in the low byte, so 0x0000FF is red and 0xFF0000
 * is blue.
 */
#include "platform/gfx/ColorName.h"

#include <cstdio>

namespace pv::gfx {

std::string ColorName(COLORREF colour) {
    switch (colour) {
    case 0x000000:
        return "black";
    case 0x000080:
        return "maroon";
    case 0x0000FF:
        return "red";
    case 0x008000:
        return "rgb(0,128,0)";
    case 0x00FF00:
        return "rgb(0,255,0)";
    case 0x00FFFF:
        return "yellow";
    case 0x408080:
        return "brown";
    case 0x800000:
        return "darkblue";
    case 0x8000FF:
        return "darkmagenta";
    case 0x808000:
        return "darkcyan";
    case 0x808080:
        return "darkgray";
    case 0xC0C0C0:
        return "lightgray";
    case 0xFF0000:
        return "blue";
    case 0xFF00FF:
        return "magenta";
    case 0xFFFF00:
        return "cyan";
    case 0xFFFFFF:
        return "white";
    default: {
        char buf[40];
        // The longest result, rgb(255,255,255), takes 17 bytes with its terminator, well within
        // the buffer.
        std::snprintf(buf, sizeof buf, "rgb(%d,%d,%d)", GetRValue(colour), GetGValue(colour),
                      GetBValue(colour));
        return buf;
    }
    }
}

} // namespace pv::gfx
