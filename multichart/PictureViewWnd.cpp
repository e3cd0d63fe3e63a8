/*
 * Paints a window from a kept bitmap: OnPaint fetches it at the client size through
 * CurrentPicture, and Refresh marks it stale before passing the request to wxWindow. A change to
 * what a view shows must therefore go through this Refresh, or a paint at the same size may show
 * the old picture.
 */
#include "multichart/PictureViewWnd.h"

#include "platform/gfx/GdiTypes.h"
#include "platform/ui/CanvasPictures.h"

#include <wx/dcclient.h>

namespace multichart {

CPictureView::CPictureView(wxWindow* parent, const wxSize& size, long style)
    : wxWindow(parent, wxID_ANY, wxDefaultPosition, size, style) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void CPictureView::OnPaint() {
    // Must be created even when the size turns out empty, because wxPaintDC validates the window;
    // otherwise some platforms keep sending paint events.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    CurrentPicture();
    pv::ui::ShowPicture(dc, m_picture);
    ++m_paints;
}

void CPictureView::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

const pv::gfx::Bitmap& CPictureView::CurrentPicture() {
    const wxSize size = GetClientSize();
    return m_picture.Current(size.x, size.y, pv::gfx::kWhite,
                             [&](pv::gfx::ImageCanvas& canvas) { PaintPicture(canvas, size.x, size.y); });
}

wxBitmap CPictureView::Picture() {
    return pv::ui::PictureOf(CurrentPicture());
}

} // namespace multichart
