/*
 * Holds a picture as one top-down array of 0x00RRGGBB words, converting COLORREF values on the way
 * in and out. The constructor, SetPixel and Fill reduce the colour to black or white first when
 * the picture is monochrome. Sized construction also adds its pixel count to a process-wide
 * counter.
 */
#include "platform/gfx/Bitmap.h"

#include "platform/gfx/KeptPicture.h"

#include <atomic>

namespace pv::gfx {

namespace {
std::atomic<std::uint64_t> g_bitmapPixelsMade{0};
} // namespace

// A side of zero or less empties both, so 5 x 0 becomes 0 x 0. m_pixels is sized from the two
// members, which must stay declared before it.
Bitmap::Bitmap(int width, int height, COLORREF fill, bool monochrome)
    : m_width(width > 0 && height > 0 ? width : 0), m_height(width > 0 && height > 0 ? height : 0),
      m_monochrome(monochrome), m_pixels(static_cast<std::size_t>(m_width) * m_height,
                                         ToNative(monochrome ? ToMonochrome(fill) : fill)) {
    g_bitmapPixelsMade.fetch_add(m_pixels.size(), std::memory_order_relaxed);
}

std::uint64_t BitmapPixelsMade() {
    return g_bitmapPixelsMade.load(std::memory_order_relaxed);
}

COLORREF Bitmap::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return kBlack;
    return FromNative(m_pixels[static_cast<std::size_t>(y) * m_width + x]);
}

void Bitmap::SetPixel(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    m_pixels[static_cast<std::size_t>(y) * m_width + x] = ToNative(m_monochrome ? ToMonochrome(c) : c);
}

void Bitmap::Fill(COLORREF c) {
    // In a monochrome picture RGB(128, 128, 127) sums to 383 and fills white; RGB(127, 127, 127)
    // sums to 381 and fills black.
    std::uint32_t v = ToNative(m_monochrome ? ToMonochrome(c) : c);
    for (auto& p : m_pixels)
        p = v;
}

Bitmap Bitmap::MonochromeMask(COLORREF transparent) const {
    Bitmap mask(m_width, m_height, kBlack, true);
    const std::uint32_t key = ToNative(transparent);
    const std::uint32_t white = ToNative(kWhite);
    // CairoCanvas fills store 0xFF in the top byte, so red held as 0xFFFF0000 must still match the
    // key 0x00FF0000.
    for (std::size_t i = 0; i < m_pixels.size(); ++i)
        if ((m_pixels[i] & 0xFFFFFF) == key) mask.m_pixels[i] = white;
    return mask;
}

void Bitmap::ReplaceColor(COLORREF from, COLORREF to) {
    const std::uint32_t f = ToNative(from), t = ToNative(to);
    for (auto& p : m_pixels)
        if ((p & 0xFFFFFF) == f) p = t;
}

void Bitmap::RowBytes(int y, unsigned char* out, bool bgr) const {
    // A row outside the picture leaves `out` untouched.
    if (y < 0 || y >= m_height) return;
    const std::uint32_t* p = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    for (int x = 0; x < m_width; ++x) {
        const unsigned char r = static_cast<unsigned char>((p[x] >> 16) & 0xFF);
        const unsigned char g = static_cast<unsigned char>((p[x] >> 8) & 0xFF);
        const unsigned char b = static_cast<unsigned char>(p[x] & 0xFF);
        out[x * 3] = bgr ? b : r;
        out[x * 3 + 1] = g;
        out[x * 3 + 2] = bgr ? r : b;
    }
}

std::vector<unsigned char> Bitmap::RgbBytes() const {
    std::vector<unsigned char> out(static_cast<std::size_t>(m_width) * m_height * 3);
    // Rows are packed without padding: at width 5, row 2 starts at byte 30.
    for (int y = 0; y < m_height; ++y)
        RowBytes(y, out.data() + static_cast<std::size_t>(y) * m_width * 3);
    return out;
}

} // namespace pv::gfx
