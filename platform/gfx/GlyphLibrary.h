#pragma once
// The glyph library (libglyphset.so), opened by name at start-up. The program
// carries on without it: annotation pictures and the special characters of the
// price scale are then left out.
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

namespace pv::gfx {

class GlyphLibrary {
public:
    ~GlyphLibrary();
    GlyphLibrary(const GlyphLibrary&) = delete;
    GlyphLibrary& operator=(const GlyphLibrary&) = delete;

    // Opens the library: `name` with a '/' is a path; a plain name is looked for
    // on the loader's path, then beside the program and in ../lib from it, then
    // where the build put it. Null
    // (with *error set) when it cannot be opened or lacks its exports.
    static std::unique_ptr<GlyphLibrary> Open(const std::string& name = "libglyphset.so",
                                              std::string* error = nullptr);

    // Bitmap resource `id` (100 + n chart pictures, 500 + n picker pictures);
    // false when the library has no such bitmap.
    bool LoadBitmap(int id, Bitmap& out) const;

    // The library's DrawSpecial: UTF-16 codes drawn as text in `rect`.
    int DrawSpecial(Canvas& dc, const int* codes, int count, Rect& rect, unsigned format) const;

    const std::string& Path() const { return m_path; }

private:
    GlyphLibrary() = default;
    void* m_handle = nullptr;
    std::string m_path;
    int (*m_loadBitmap)(int, int*, int*, unsigned int*, int) = nullptr;
    int (*m_drawSpecial)(Canvas*, const int*, int, Rect*, unsigned int) = nullptr;
};

// The start-up call: the glyph library, or null when it is missing.
std::unique_ptr<GlyphLibrary> LoadGlyphLibrary();

} // namespace pv::gfx
