/*
 * Keeps a picture's pixels between paints and puts parts of them on a cairo context. Current
 * brings the pixels up to date, remaking them for a new size or refilling them when stale, and
 * Show then paints a clipped part of them. While the painter runs, m_drawing makes nested calls to
 * Current and Release leave the pixels alone.
 */
#include "platform/gfx/KeptPicture.h"

#include "platform/gfx/ImageCanvas.h"

#include <cairo.h>

#include <algorithm>

namespace pv::gfx {

const Bitmap& KeptPicture::Current(int width, int height, COLORREF fill, const Painter& paint) {
    if (m_drawing) return m_pixels;
    width = std::max(1, width);
    height = std::max(1, height);
    const bool resized = m_pixels.Width() != width || m_pixels.Height() != height;
    if (!resized && !m_stale) return m_pixels;
    if (resized) {
        // The old pixels go first: a window that grew never holds both.
        m_pixels = Bitmap();
        m_pixels = Bitmap(width, height, fill);
        ++m_made;
    } else {
        m_pixels.Fill(fill);
    }
    // Cleared before the painter runs, so an Invalidate made during painting still forces a redraw
    // on the next call.
    m_stale = false;
    m_drawing = true;
    ++m_draws;
    {
        ImageCanvas canvas(m_pixels);
        paint(canvas);
    }
    m_drawing = false;
    return m_pixels;
}

void KeptPicture::Show(cairo_t* cr, const Rect& box) const {
    ShowPixels(cr, m_pixels, box);
}

void ShowPixels(cairo_t* cr, const Bitmap& pixels, const Rect& box) {
    // Clipped to the bitmap: a box from -5 to 50 across a bitmap 40 pixels wide becomes 0 to 40.
    const Rect part{std::max(0, box.left), std::max(0, box.top), std::min(pixels.Width(), box.right),
                    std::min(pixels.Height(), box.bottom)};
    if (!cr || pixels.IsEmpty() || part.IsEmpty()) return;
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels.Data())), CAIRO_FORMAT_RGB24,
        pixels.Width(), pixels.Height(), pixels.Stride());
    cairo_save(cr);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_rectangle(cr, part.left, part.top, part.Width(), part.Height());
    cairo_fill(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
}

void KeptPicture::Release() {
    if (m_drawing) return;
    m_pixels = Bitmap();
    m_stale = true;
}

} // namespace pv::gfx
