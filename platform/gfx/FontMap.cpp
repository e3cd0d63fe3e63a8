/*
 * Turns a face name into a font family list by a case-blind table lookup, falling back to the name
 * itself.
 */
#include "platform/gfx/FontMap.h"

#include <strings.h>

namespace pv::gfx {

namespace {

struct FaceEntry {
    const char* face;
    const char* family;
};

// The one table of face names. Matching ignores case.
constexpr FaceEntry kFaces[] = {
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Sans Serif", "DejaVu Sans, Liberation Sans"},
    {"MS Shell Dlg", "DejaVu Sans, Liberation Sans"},
    {"System", "DejaVu Sans, Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
};

} // namespace

std::string InstalledFamily(std::string_view face) {
    // Lengths are compared first, so "Arial Black" does not match "Arial", and strncasecmp stays
    // within a view that need not end in a NUL.
    for (const auto& e : kFaces)
        if (face.size() == std::char_traits<char>::length(e.face) &&
            strncasecmp(face.data(), e.face, face.size()) == 0)
            return e.family;
    if (face.empty()) return "Liberation Sans";
    return std::string(face) + ", Liberation Sans";
}

} // namespace pv::gfx
