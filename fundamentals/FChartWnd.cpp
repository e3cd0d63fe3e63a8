#include "fundamentals/FChartWnd.h"

#include "platform/gfx/ImageCanvas.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdint>

wxBitmap FundChartBitmap(const pv::gfx::Bitmap& bitmap) {
    const int w = std::max(1, bitmap.Width()), h = std::max(1, bitmap.Height());
    wxImage image(w, h, true);
    if (!bitmap.IsEmpty()) {
        unsigned char* out = image.GetData();
        const std::uint32_t* in = bitmap.Data();
        const std::size_t n = static_cast<std::size_t>(bitmap.Width()) * static_cast<std::size_t>(bitmap.Height());
        for (std::size_t i = 0; i < n; ++i, out += 3) {
            out[0] = static_cast<unsigned char>(in[i] >> 16);
            out[1] = static_cast<unsigned char>(in[i] >> 8);
            out[2] = static_cast<unsigned char>(in[i]);
        }
    }
    return wxBitmap(image);
}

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
    return FundChartBitmap(CurrentPicture());
}

void CFChartWnd::Refresh(bool eraseBackground, const wxRect* rect) {
    m_picture.Invalidate();
    wxWindow::Refresh(eraseBackground, rect);
}

void CFChartWnd::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    const pv::gfx::Bitmap& pixels = CurrentPicture();
    if (auto* cr = static_cast<cairo_t*>(dc.GetHandle()))
        m_picture.Show(cr, pv::gfx::Rect{0, 0, pixels.Width(), pixels.Height()});
    else
        dc.DrawBitmap(FundChartBitmap(pixels), 0, 0, false);
    ++m_paints;
}
