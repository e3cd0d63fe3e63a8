#pragma once
// Face names of the painters and the installed font families that stand in for them.
#include <string>
#include <string_view>

namespace pv::gfx {

// The family list (Pango/fontconfig form) for a face name. "Arial" maps to its
// metric-compatible face; the old bitmap sans faces to a close sans face; any
// other face is asked for by its own name, with a sans fallback.
std::string InstalledFamily(std::string_view face);

} // namespace pv::gfx
