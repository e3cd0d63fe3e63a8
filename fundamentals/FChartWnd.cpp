#include "fundamentals/FChartWnd.h"

#include "platform/gfx/ImageCanvas.h"

#include <algorithm>

CFChartWnd::CFChartWnd(wxWindow* parent, int id, CFChartCore* core, bool compound)
    : PictureView(parent, id, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "FundChart"),
      m_core(core ? core : &m_own) {
    if (compound) m_core->m_compound = 1;
    // The title strip is as high as its font on this window's canvas.
    pv::gfx::ImageCanvas measure(1, 1);
    m_core->Create(CFChartCore::MeasureTitle(measure));
}

CFChartWnd::~CFChartWnd() { m_core->Destroy(); }

void CFChartWnd::PaintPicture(pv::gfx::ImageCanvas& canvas, int width, int height) {
    m_core->Paint(canvas, std::max(1, width), std::max(1, height));
}
