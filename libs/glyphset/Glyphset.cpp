/*
 * Maps a numeric id to one of two picture sets and expands the drawn palette indices into colour
 * values, and narrows integer codes to UTF-16 for the canvas to draw.
 */
#include "libs/glyphset/Glyphset.h"

#include "libs/glyphset/GlyphArt.h"

namespace {

constexpr int kChartBase = 100;
constexpr int kPickerBase = 500;

} // namespace

extern "C" int GlyphsetLoadBitmap(int id, int* width, int* height, unsigned int* pixels, int capacity) {
    glyphset::Picture picture;
    bool found = false;
    // Ids 100 to 185 give chart pictures and 500 to 585 picker pictures, so 502 draws picker
    // picture 2.
    if (id >= kChartBase && id < kChartBase + glyphset::kGlyphCount)
        found = glyphset::DrawChartGlyph(id - kChartBase, picture);
    else if (id >= kPickerBase && id < kPickerBase + glyphset::kGlyphCount)
        found = glyphset::DrawPickerGlyph(id - kPickerBase, picture);
    if (!found) return 0;
    if (width) *width = picture.width;
    if (height) *height = picture.height;
    const int count = picture.width * picture.height;
    // A null or too small buffer is left unwritten but the count is still returned, so a caller
    // can ask for the size first.
    if (pixels && capacity >= count)
        for (int i = 0; i < count; ++i)
            pixels[i] = glyphset::kPalette[picture.index[static_cast<std::size_t>(i)] & 15];
    return count;
}

extern "C" int DrawSpecial(pv::gfx::Canvas* dc, const int* codes, int count, pv::gfx::Rect* rect,
                           unsigned int format) {
    if (!dc || !rect) return 0;
    char16_t buffer[128] = {};
    int n = 0;
    // Stopping at 127 leaves the last buffer element zero; null codes leave n at 0.
    for (int i = 0; codes && i < count && i < 127; ++i) {
        buffer[i] = static_cast<char16_t>(static_cast<unsigned int>(codes[i]) & 0xFFFF);
        n = i + 1;
    }
    return dc->DrawTextW(std::u16string_view(buffer, static_cast<std::size_t>(n)), *rect, format);
}
