// The pictures of the annotation layer: glyphs of the glyph library and the
// program's own signal pictures, each made once and kept.
#include "chart/ChartOverlay.h"

#include "platform/gfx/GlyphLibrary.h"

#include <cstring>

using namespace pv::gfx;

namespace {

// Pixel art: '.' transparent, 'k' black, 'x' the fill colour, 'w' white.
const char* const kUpArrow[] = {
    ".....k.....", "....kxk....", "...kxxxk...", "..kxxxxxk..", ".kxxxxxxxk.", "kkkkxxxkkkk", "...kxxxk...",
    "...kxxxk...", "...kxxxk...", "...kxxxk...", "...kxxxk...", "...kxxxk...", "...kkkkk...",
};
const char* const kDisc[] = {
    "....kkkkk....", "..kkxxxxxkk..", ".kxxxxxxxxxk.", ".kxxxwwwxxxk.", "kxxxwwwwwxxxk", "kxxwwwwwwwxxk",
    "kxxwwwwwwwxxk", "kxxwwwwwwwxxk", "kxxxwwwwwxxxk", ".kxxxwwwxxxk.", ".kxxxxxxxxxk.", "..kkxxxxxkk..",
    "....kkkkk....",
};

Bitmap FromArt(const char* const* rows, int height, COLORREF fill, bool flip) {
    const int width = static_cast<int>(std::strlen(rows[0]));
    Bitmap b(width, height, kOlive);
    for (int y = 0; y < height; ++y) {
        const char* row = rows[flip ? height - 1 - y : y];
        for (int x = 0; x < width; ++x) {
            switch (row[x]) {
            case 'k': b.SetPixel(x, y, kBlack); break;
            case 'w': b.SetPixel(x, y, kWhite); break;
            case 'x': b.SetPixel(x, y, fill); break;
            default: break;
            }
        }
    }
    return b;
}

} // namespace

bool MakeProgramPicture(int number, Bitmap& out) {
    constexpr int kArrowRows = sizeof kUpArrow / sizeof kUpArrow[0];
    constexpr int kDiscRows = sizeof kDisc / sizeof kDisc[0];
    switch (number) {
    case 2750: out = FromArt(kDisc, kDiscRows, RGB(255, 0, 0), false); return true;       // Buying Climax
    case 2751: out = FromArt(kDisc, kDiscRows, RGB(0, 255, 0), false); return true;       // Selling Climax
    case 3709: out = FromArt(kUpArrow, kArrowRows, RGB(0, 255, 0), false); return true;   // Bull Vorlik
    case 3710: out = FromArt(kUpArrow, kArrowRows, RGB(255, 0, 0), true); return true;    // Bear Vorlik
    case 3727: out = FromArt(kUpArrow, kArrowRows, RGB(0, 255, 255), false); return true; // RS Bull Vorlik
    case 3728: out = FromArt(kUpArrow, kArrowRows, RGB(255, 0, 255), true); return true;  // RS Bear Vorlik
    default: return false;
    }
}

CAnnotationPictures& CAnnotationPictures::Instance() {
    static CAnnotationPictures pictures;
    return pictures;
}

const Bitmap* CAnnotationPictures::Get(const GlyphLibrary* library, int number) {
    // the program's pictures do not depend on the library
    const GlyphLibrary* key = number >= 2750 ? nullptr : library;
    auto it = m_cache.find({key, number});
    if (it == m_cache.end()) {
        ++m_loads;
        std::optional<Bitmap> picture;
        Bitmap b;
        if (number >= 2750 ? MakeProgramPicture(number, b) : (library && number >= 0 && library->LoadBitmap(number + 100, b)))
            picture = std::move(b);
        it = m_cache.emplace(std::make_pair(key, number), std::move(picture)).first;
    }
    return it->second ? &*it->second : nullptr;
}
