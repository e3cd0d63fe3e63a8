#pragma once
// A font as the settings store it: the face name as written, the height and
// weight in logical units, and the style bytes. The window layer turns it into
// a real font; mapping the face name to an installed font is the drawing
// layer's job.
#include <cstdint>
#include <string>

struct FontSpec {
    std::string m_faceName; // at most 31 characters
    int32_t m_height = 0;   // negative: character height, positive: cell height
    int32_t m_weight = 0;   // 400 regular, 700 bold, 0 the default
    uint8_t m_italic = 0;
    uint8_t m_underline = 0;
    uint8_t m_strikeOut = 0;
    int32_t m_orientation = 0; // tenths of a degree

    bool operator==(const FontSpec&) const = default;
};
