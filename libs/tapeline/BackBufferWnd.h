#pragma once
// The picture behind a ticker window: a bitmap of the client area that the
// cores paint through a Canvas, whose pixels move when the tickers scroll,
// and from which the screen is painted.
#include "platform/gfx/ImageCanvas.h"

#include <wx/bitmap.h>
#include <wx/dc.h>

#include <memory>

namespace tapeline {

class BackBuffer {
public:
    // A new size (the picture is then blank in `fill`).
    void Resize(int width, int height, pv::gfx::COLORREF fill);
    pv::gfx::ImageCanvas* Canvas() { return m_canvas.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Moves the rows top..bottom by dy (negative: up); the uncovered rows
    // keep their old pixels until painted.
    void MoveRows(int top, int bottom, int dy);
    // Moves the pixels of a box left by dx.
    void MoveLeft(const pv::gfx::Rect& box, int dx);
    // Paints the box `r` again: `paint(canvas, r)` with the canvas clipped
    // to the box.
    template <class Paint>
    void Render(const pv::gfx::Rect& r, Paint&& paint) {
        if (!m_canvas) return;
        m_canvas->SaveDC();
        m_canvas->IntersectClipRect(r);
        paint(*m_canvas, r);
        m_canvas->RestoreDC(-1);
    }
    // Draws a box of the picture onto the screen's device context.
    void Blit(wxDC& dc, const wxRect& box) const;
    // The whole picture for the toolkit (pictures of the window).
    wxBitmap ToBitmap() const;

private:
    std::unique_ptr<pv::gfx::ImageCanvas> m_canvas;
    int m_width = 0, m_height = 0;
};

} // namespace tapeline
