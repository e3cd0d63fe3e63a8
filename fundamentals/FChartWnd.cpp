#include "fundamentals/FChartWnd.h"

#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/CanvasPictures.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>

CFChartWnd::CFChartWnd(wxWindow* parent, int id, CFChartCore* core, bool compound)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "FundChart"),
      m_core(core ? core : &m_own) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (compound) m_core->m_compound = 1;
    // The title strip is as high as its font on this window's canvas.
    pv::gfx::ImageCanvas measure(1, 1);
    m_core->Create(CFChartCore::MeasureTitle(measure));
    Bind(wxEVT_PAINT, &CFChartWnd::OnPaint, this);
}

CFChartWnd::~CFChartWnd() { m_core->Destroy(); }

const pv::gfx::Bitmap& CFChartWnd::CurrentPicture() const {
    const wxSize size = GetClientSize();
    const int w = std::max(1, size.x), h = std::max(1, size.y);
    return m_picture.Current(w, h, pv::gfx::kWhite,
                             [&](pv::gfx::ImageCanvas& canvas) { m_core->Paint(canvas, w, h); });
}

wxBitmap CFChartWnd::Picture() const {
    return pv::ui::PictureOf(CurrentPicture());
}

void CFChartWnd::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

void CFChartWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    CurrentPicture();
    pv::ui::ShowPicture(dc, m_picture);
    ++m_paints;
}
