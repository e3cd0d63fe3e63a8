#pragma once
// A printout whose pages are drawn onto a printer canvas: the toolkit's print
// loop with the printer's Cairo context. The page, in dots at `dpi`, is the
// printer's page or a fixed size the caller gives; the page count is asked for
// once printing is prepared.
#include "platform/gfx/Canvas.h"

#include <wx/print.h>

#include <functional>

class CCanvasPrintout : public wxPrintout {
public:
    // The pages of a page of pageW x pageH dots.
    using Prepare = std::function<int(int pageW, int pageH)>;
    using Draw = std::function<void(pv::gfx::Canvas& dc, int pageW, int pageH, int page)>;
    // `fixedPage` of 0 x 0: the printer's page.
    CCanvasPrintout(const wxString& title, int dpi, wxSize fixedPage, Prepare prepare, Draw draw);

    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
    bool OnPrintPage(int page) override;

private:
    int m_dpi;
    wxSize m_fixed;
    Prepare m_prepare;
    Draw m_draw;
    int m_w = 1, m_h = 1, m_pages = 1;
};
