#include "fundamentals/FChartWnd.h"

#include "platform/gfx/ImageCanvas.h"

#include <wx/dcbuffer.h>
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

wxBitmap CFChartWnd::Picture() const {
    const wxSize size = GetClientSize();
    pv::gfx::ImageCanvas canvas(std::max(1, size.x), std::max(1, size.y));
    m_core->Paint(canvas, std::max(1, size.x), std::max(1, size.y));
    return FundChartBitmap(canvas.GetBitmap());
}

void CFChartWnd::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0) return;
    dc.DrawBitmap(Picture(), 0, 0, false);
    ++m_paints;
}
