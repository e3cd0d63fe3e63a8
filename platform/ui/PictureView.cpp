/*
 * Draws a picture once and shows it from m_picture until it goes stale. Refresh marks it stale
 * before the toolkit queues the paint; OnPaint and Picture both go through CurrentPicture, so a
 * copy taken before the paint arrives is also up to date.
 */
#include "platform/ui/PictureView.h"

#include "platform/gfx/GdiTypes.h"
#include "platform/ui/CanvasPictures.h"

#include <wx/dcclient.h>

namespace pv::ui {

PictureView::PictureView(wxWindow* parent, wxWindowID id, const wxSize& size, long style, const wxString& name)
    : wxWindow(parent, id, wxDefaultPosition, size, style, name) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) { OnPaint(); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
}

void PictureView::OnPaint() {
    // Made before the size check because a paint handler must create its wxPaintDC even when it
    // draws nothing.
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    CurrentPicture();
    ShowPicture(dc, m_picture);
    ++m_paints;
}

void PictureView::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

const pv::gfx::Bitmap& PictureView::CurrentPicture() {
    const wxSize size = GetClientSize();
    return m_picture.Current(size.x, size.y, pv::gfx::kWhite,
                             [&](pv::gfx::ImageCanvas& canvas) { PaintPicture(canvas, size.x, size.y); });
}

wxBitmap PictureView::Picture() {
    return PictureOf(CurrentPicture());
}

} // namespace pv::ui
