/*
 * Loads a shared library at run time and forwards calls to two functions it exports. Open tries
 * candidate paths in turn and returns an object only once both exports are resolved, so LoadBitmap
 * and DrawSpecial call through the stored pointers without testing them. The object owns the
 * handle and closes it on destruction.
 */
#include "platform/gfx/GlyphLibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <vector>

namespace pv::gfx {

namespace {

std::string ProgramFolder() {
    char buf[PATH_MAX];
    // readlink adds no terminating NUL, so the string is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

GlyphLibrary::~GlyphLibrary() {
    if (m_handle) dlclose(m_handle);
}

std::unique_ptr<GlyphLibrary> GlyphLibrary::Open(const std::string& name, std::string* error) {
    std::vector<std::string> candidates{name};
    if (name.find('/') == std::string::npos) {
        std::string folder = ProgramFolder();
        if (!folder.empty()) {
            candidates.push_back(folder + "/" + name);
            candidates.push_back(folder + "/../lib/" + name);
        }
#ifdef PV_GLYPHSET_BUILD_PATH
        if (name == "libglyphset.so") candidates.push_back(PV_GLYPHSET_BUILD_PATH);
#endif
    }
    std::string lastError = "not found";
    for (const std::string& path : candidates) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            if (const char* e = dlerror()) lastError = e;
            continue;
        }
        // From here the object owns the handle: if an export is missing, leaving this pass
        // destroys it and closes the library before the next candidate is tried.
        std::unique_ptr<GlyphLibrary> lib(new GlyphLibrary);
        lib->m_handle = handle;
        lib->m_path = path;
        lib->m_loadBitmap =
            reinterpret_cast<decltype(lib->m_loadBitmap)>(dlsym(handle, "GlyphsetLoadBitmap"));
        lib->m_drawSpecial = reinterpret_cast<decltype(lib->m_drawSpecial)>(dlsym(handle, "DrawSpecial"));
        if (lib->m_loadBitmap && lib->m_drawSpecial) return lib;
        lastError = path + ": the glyph library's exports are missing";
    }
    if (error) *error = lastError;
    return nullptr;
}

// Asks twice: a call without a buffer gives the size and pixel count, a second one fills the
// pixels. A 16 x 16 picture must report 256 both times; otherwise the result is false and `out`
// keeps its old contents.
bool GlyphLibrary::LoadBitmap(int id, Bitmap& out) const {
    int w = 0, h = 0;
    int count = m_loadBitmap(id, &w, &h, nullptr, 0);
    if (count <= 0 || w <= 0 || h <= 0 || count != w * h) return false;
    std::vector<unsigned int> pixels(static_cast<std::size_t>(count));
    if (m_loadBitmap(id, &w, &h, pixels.data(), count) != count) return false;
    Bitmap b(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.SetPixel(x, y, pixels[static_cast<std::size_t>(y) * w + x]);
    out = std::move(b);
    return true;
}

int GlyphLibrary::DrawSpecial(Canvas& dc, const int* codes, int count, Rect& rect, unsigned format) const {
    return m_drawSpecial(&dc, codes, count, &rect, format);
}

std::unique_ptr<GlyphLibrary> LoadGlyphLibrary() {
    return GlyphLibrary::Open();
}

} // namespace pv::gfx
