#include "platform/ui/CanvasPrintout.h"

#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/ui/CanvasPictures.h"

#include <cairo.h>

#include <algorithm>

namespace pv::ui {

namespace {

// The printer's page in dots at `dpi`.
wxSize PageDots(const wxPrintout& printout, int dpi) {
    int mmW = 0, mmH = 0;
    printout.GetPageSizeMM(&mmW, &mmH);
    return wxSize(std::max(1, static_cast<int>(mmW / 25.4 * dpi)), std::max(1, static_cast<int>(mmH / 25.4 * dpi)));
}

} // namespace

CanvasPrintout::CanvasPrintout(const wxString& title, int dpi, wxSize fixedPage, Prepare prepare, Draw draw,
                               bool monochrome)
    : wxPrintout(title), m_dpi(std::max(dpi, 1)), m_fixed(fixedPage), m_prepare(std::move(prepare)),
      m_draw(std::move(draw)), m_monochrome(monochrome) {}

void CanvasPrintout::OnPreparePrinting() {
    const wxSize page = m_fixed.x > 0 && m_fixed.y > 0 ? m_fixed : PageDots(*this, m_dpi);
    m_w = page.x;
    m_h = page.y;
    m_pages = std::max(1, m_prepare ? m_prepare(m_w, m_h) : 1);
}

void CanvasPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *from = 1;
    *maxPage = *to = m_pages;
}

bool CanvasPrintout::OnPrintPage(int page) {
    wxDC* dc = GetDC();
    auto* cr = dc ? static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext()) : nullptr;
    if (!cr) return false;
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    pv::gfx::PrinterCanvas canvas(cr, ppiY > 0 ? ppiY : 72, m_w, m_h, m_dpi, m_monochrome);
    if (m_draw) m_draw(canvas, m_w, m_h, page);
    return canvas.Finish();
}

PicturePrintout::PicturePrintout(const wxString& title, int dpi, Draw draw)
    : wxPrintout(title), m_dpi(std::max(dpi, 1)), m_draw(std::move(draw)) {}

void PicturePrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *maxPage = *from = *to = 1;
}

bool PicturePrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    const wxSize page = PageDots(*this, m_dpi);
    pv::gfx::ImageCanvas canvas(page.x, page.y, pv::gfx::kWhite, false, m_dpi);
    if (m_draw) m_draw(canvas, page.x, page.y);
    FitThisSizeToPage(page);
    dc->DrawBitmap(PictureOf(canvas.GetBitmap()), 0, 0, false);
    return true;
}

} // namespace pv::ui
