/*
 * Joins a cairo context to a bitmap's own pixel memory, so drawing lands in the bitmap without a
 * copy.
 */
#include "platform/gfx/ImageCanvas.h"

#include <cairo.h>

namespace pv::gfx {

namespace {

// A surface over the bitmap's own pixels; a bitmap without pixels gets a
// surface of no size.
cairo_t* ContextFor(Bitmap& b) {
    static std::uint32_t dummy = 0;
    unsigned char* data =
        b.IsEmpty() ? reinterpret_cast<unsigned char*>(&dummy) : reinterpret_cast<unsigned char*>(b.Data());
    cairo_surface_t* s = cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, b.Width(), b.Height(),
                                                             b.IsEmpty() ? 4 : b.Stride());
    cairo_t* cr = cairo_create(s);
    // The context holds its own reference to the surface, so dropping this one leaves the context
    // as its owner.
    cairo_surface_destroy(s);
    return cr;
}

} // namespace

// The base is built before m_owned takes the bitmap, so it reads `owned`; m_bitmap must read
// m_owned, as `owned` is null after the move.
ImageCanvas::ImageCanvas(std::unique_ptr<Bitmap> owned, Bitmap* target, int dpi)
    : CairoCanvas(ContextFor(owned ? *owned : *target), (owned ? *owned : *target).Width(),
                  (owned ? *owned : *target).Height(), dpi, dpi, owned ? owned.get() : target, DT_RASDISPLAY,
                  false),
      m_owned(std::move(owned)), m_bitmap(m_owned ? m_owned.get() : target) {}

ImageCanvas::ImageCanvas(int width, int height, COLORREF fill, bool monochrome, int dpi)
    : ImageCanvas(std::make_unique<Bitmap>(width, height, fill, monochrome), nullptr, dpi) {}

ImageCanvas::ImageCanvas(Bitmap& target, int dpi) : ImageCanvas(nullptr, &target, dpi) {}

// Flushes while the pixels still exist: m_owned is freed before the base destructor runs.
ImageCanvas::~ImageCanvas() {
    cairo_surface_flush(cairo_get_target(Context()));
}

Bitmap& ImageCanvas::GetBitmap() {
    cairo_surface_flush(cairo_get_target(Context()));
    return *m_bitmap;
}

} // namespace pv::gfx
