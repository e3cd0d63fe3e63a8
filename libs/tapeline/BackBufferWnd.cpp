/*
 * Keeps a window's picture as 32-bit pixels that stay in memory and are shifted in place when the
 * tickers scroll, so that old content need not be drawn again. Resize must come first: until it
 * has made a canvas, the moves and Blit return without doing anything. The moves write the pixels
 * directly, not through Cairo, so a completed move ends by marking the surface dirty.
 */
#include "libs/tapeline/BackBufferWnd.h"
#include "platform/ui/CanvasPictures.h"

#include <cairo.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstring>

namespace tapeline {

void BackBuffer::Resize(int width, int height, pv::gfx::COLORREF fill) {
    m_width = std::max(1, width);
    m_height = std::max(1, height);
    m_canvas = std::make_unique<pv::gfx::ImageCanvas>(m_width, m_height, fill);
}

void BackBuffer::MoveRows(int top, int bottom, int dy) {
    if (!m_canvas || dy == 0) return;
    top = std::max(0, top);
    bottom = std::min(m_height, bottom);
    if (bottom - top <= std::abs(dy)) return;
    pv::gfx::Bitmap& b = m_canvas->GetBitmap();
    std::uint32_t* p = b.Data();
    const std::size_t row = static_cast<std::size_t>(m_width);
    // The source and target rows overlap, hence memmove. With rows 0 to 100 and dy = -15, rows 15
    // to 99 land on 0 to 84, and 85 to 99 keep their old pixels.
    if (dy < 0) {  // up: the row at y + |dy| goes to y
        std::memmove(p + top * row, p + (top - dy) * row, (bottom - top + dy) * row * sizeof *p);
    } else {
        std::memmove(p + (top + dy) * row, p + top * row, (bottom - top - dy) * row * sizeof *p);
    }
    cairo_surface_mark_dirty(cairo_get_target(m_canvas->Context()));
}

void BackBuffer::MoveLeft(const pv::gfx::Rect& box, int dx) {
    if (!m_canvas || dx <= 0) return;
    const int left = std::max(0, box.left), right = std::min(m_width, box.right);
    const int top = std::max(0, box.top), bottom = std::min(m_height, box.bottom);
    if (right - left <= dx) return;
    std::uint32_t* p = m_canvas->GetBitmap().Data();
    for (int y = top; y < bottom; ++y) {
        std::uint32_t* r = p + static_cast<std::size_t>(y) * m_width;
        std::memmove(r + left, r + left + dx, static_cast<std::size_t>(right - left - dx) * sizeof *r);
    }
    cairo_surface_mark_dirty(cairo_get_target(m_canvas->Context()));
}

void BackBuffer::Blit(wxDC& dc, const wxRect& area) const {
    if (!m_canvas) return;
    // The box goes straight from the picture's own pixels where the device
    // context draws with Cairo (the toolkit's GTK 3 port), with no copy.
    pv::ui::ShowPicture(dc, const_cast<pv::gfx::ImageCanvas&>(*m_canvas).GetBitmap(), area);
}

wxBitmap BackBuffer::ToBitmap() const {
    wxBitmap bitmap(m_width, m_height, 24);
    wxMemoryDC dc(bitmap);
    Blit(dc, wxRect(0, 0, m_width, m_height));
    // The bitmap must leave the memory context before it is returned, since a bitmap still
    // selected there is not free for other use.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace tapeline
