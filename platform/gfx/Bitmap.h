#pragma once
// A 32-bit picture in memory (the bitmap a memory device context draws into),
// or a monochrome one whose pixels are only black and white.
#include <cstdint>
#include <vector>

#include "platform/gfx/GdiTypes.h"

namespace pv::gfx {

class Bitmap {
public:
    Bitmap() = default;
    // A width x height picture filled with `fill`; sizes below 0 count as 0.
    Bitmap(int width, int height, COLORREF fill = kWhite, bool monochrome = false);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsMonochrome() const { return m_monochrome; }
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }

    // Pixels outside the picture read as black and are not written.
    COLORREF GetPixel(int x, int y) const;
    void SetPixel(int x, int y, COLORREF c);
    void Fill(COLORREF c);

    // A monochrome mask: pixels of `transparent` become white (1), all others
    // black (0), as a colour-to-monochrome copy with that background colour gives.
    Bitmap MonochromeMask(COLORREF transparent) const;

    // Every pixel of colour `from` becomes `to`.
    void ReplaceColor(COLORREF from, COLORREF to);

    // Row y as 3 bytes a pixel into `out` (width x 3 bytes): red, green, blue, or
    // blue, green, red when `bgr`.
    void RowBytes(int y, unsigned char* out, bool bgr = false) const;
    // The whole picture as red, green, blue bytes, rows from the top (for toolkit images).
    std::vector<unsigned char> RgbBytes() const;

    // Raw rows in the native 0x00RRGGBB layout (stride = 4 x width); top-down.
    std::uint32_t* Data() { return m_pixels.data(); }
    const std::uint32_t* Data() const { return m_pixels.data(); }
    int Stride() const { return m_width * 4; }

    // The native pixel word of a COLORREF and back.
    static std::uint32_t ToNative(COLORREF c) {
        return static_cast<std::uint32_t>(GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c));
    }
    static COLORREF FromNative(std::uint32_t p) {
        return RGB(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF));
    }
    // Black or white, whichever is nearer.
    static COLORREF ToMonochrome(COLORREF c) {
        return GetRValue(c) + GetGValue(c) + GetBValue(c) >= 383 ? kWhite : kBlack;
    }

    friend bool operator==(const Bitmap&, const Bitmap&) = default;

private:
    int m_width = 0;
    int m_height = 0;
    bool m_monochrome = false;
    std::vector<std::uint32_t> m_pixels;
};

} // namespace pv::gfx
