#pragma once
// The pictures of the glyph library, drawn on demand into palette indices.
#include <cstdint>
#include <vector>

namespace glyphset {

// The sixteen colours of the classic palette as COLORREF values; index 3 is
// olive, the transparent colour.
extern const std::uint32_t kPalette[16];
constexpr int kGlyphCount = 86;
constexpr std::uint8_t kTransparent = 3;

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> index; // palette index per pixel, rows from the top
};

// Chart picture n (0 .. 85) at its own size, or the 20 x 20 picker picture.
// False for a number outside 0 .. 85.
bool DrawChartGlyph(int n, Picture& out);
bool DrawPickerGlyph(int n, Picture& out);

// The size of chart picture n without drawing it.
bool ChartGlyphSize(int n, int& width, int& height);

} // namespace glyphset
