/*
 * Prints through two callbacks: preparation fixes the page size in dots and asks the first
 * callback for the page count, then each page hands the second a canvas over the printer's Cairo
 * context. The size and count stored by the preparation are what the later page calls use.
 */
#include "controls/CanvasPrintoutWnd.h"

#include "platform/gfx/PrinterCanvas.h"

#include <cairo.h>

#include <algorithm>

CCanvasPrintout::CCanvasPrintout(const wxString& title, int dpi, wxSize fixedPage, Prepare prepare, Draw draw)
    : wxPrintout(title), m_dpi(std::max(dpi, 1)), m_fixed(fixedPage), m_prepare(std::move(prepare)),
      m_draw(std::move(draw)) {}

void CCanvasPrintout::OnPreparePrinting() {
    if (m_fixed.x > 0 && m_fixed.y > 0) {
        m_w = m_fixed.x;
        m_h = m_fixed.y;
    } else {
        int mmW = 0, mmH = 0;
        GetPageSizeMM(&mmW, &mmH);
        // Millimetres to dots, cut to a whole number: 210 mm at 300 dpi is 210 / 25.4 * 300 =
        // 2480. A printer reporting no size still gives 1 dot.
        m_w = std::max(1, static_cast<int>(mmW / 25.4 * m_dpi));
        m_h = std::max(1, static_cast<int>(mmH / 25.4 * m_dpi));
    }
    m_pages = std::max(1, m_prepare ? m_prepare(m_w, m_h) : 1);
}

void CCanvasPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *from = 1;
    *maxPage = *to = m_pages;
}

bool CCanvasPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    auto* cr = dc ? static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext()) : nullptr;
    if (!cr) return false;
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    pv::gfx::PrinterCanvas canvas(cr, ppiY > 0 ? ppiY : 72, m_w, m_h, m_dpi, false);
    if (m_draw) m_draw(canvas, m_w, m_h, page);
    return canvas.Finish();
}
