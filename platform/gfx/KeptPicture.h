#pragma once
// A window's picture kept between paints. A paint draws the picture again only
// when the window's contents changed (Invalidate) or its size did; any other
// paint (a window moved off it, a menu closed over it, the workspace drawn
// again) shows the kept pixels as they are. The pixels are made once per size
// and drawn into in place: a paint makes no full-size buffer while the size
// stays, and a new size replaces them (a smaller window frees the larger ones).
#include <cstdint>
#include <functional>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GdiTypes.h"

typedef struct _cairo cairo_t;

namespace pv::gfx {

class ImageCanvas;

class KeptPicture {
public:
    using Painter = std::function<void(ImageCanvas&)>;

    // The contents changed: the next paint draws the picture again.
    void Invalidate() { m_stale = true; }
    // The picture at width x height (at least 1 x 1): the kept one while it is
    // current, else drawn again by `paint` on a canvas over the kept pixels,
    // filled with `fill` first (as a new canvas of that fill starts). A paint
    // that comes while `paint` runs gets the pixels as they are.
    const Bitmap& Current(int width, int height, COLORREF fill, const Painter& paint);
    // Puts the part `box` of the kept pixels on `cr` at the same place.
    void Show(cairo_t* cr, const Rect& box) const;
    // Frees the pixels; the next paint makes them again.
    void Release();

    const Bitmap& Pixels() const { return m_pixels; }
    // How many pixel buffers were made and how many times the picture was
    // drawn (window tests count them).
    int BuffersMade() const { return m_made; }
    int Draws() const { return m_draws; }

private:
    Bitmap m_pixels;
    bool m_stale = true;
    bool m_drawing = false;
    int m_made = 0;
    int m_draws = 0;
};

// Puts the part `box` of `pixels` on `cr` at the same place, straight from the
// pixels (nothing is copied beside them).
void ShowPixels(cairo_t* cr, const Bitmap& pixels, const Rect& box);

// How many pixels the bitmaps made by size (`Bitmap(width, height, ...)`) held,
// all together since the program started: a paint that makes a new picture
// every time shows here.
std::uint64_t BitmapPixelsMade();

} // namespace pv::gfx
