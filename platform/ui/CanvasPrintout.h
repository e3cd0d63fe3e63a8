#pragma once
// The printouts of the program's windows: the toolkit's print loop over pages
// that the windows' cores draw onto a canvas.
#include "platform/gfx/Canvas.h"

#include <wx/print.h>

#include <functional>

namespace pv::ui {

// Pages drawn onto a printer canvas (vector output on the printer's Cairo
// context). The page, in dots at `dpi`, is the printable rectangle of the
// page the print dialog chose (its paper and orientation less the printer's
// margins, the canvas's origin at its top-left corner), or a fixed size the
// caller gives, laid from the paper's corner; the page count is asked for
// once printing is prepared.
class CanvasPrintout : public wxPrintout {
public:
    // The pages of a page of pageW x pageH dots.
    using Prepare = std::function<int(int pageW, int pageH)>;
    using Draw = std::function<void(pv::gfx::Canvas& dc, int pageW, int pageH, int page)>;
    // `fixedPage` of 0 x 0: the printable rectangle of the printer's page. A
    // `monochrome` canvas draws in black and white only.
    CanvasPrintout(const wxString& title, int dpi, wxSize fixedPage, Prepare prepare, Draw draw,
                   bool monochrome = false);

    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
    bool OnPrintPage(int page) override;

private:
    int m_dpi;
    wxSize m_fixed;
    Prepare m_prepare;
    Draw m_draw;
    bool m_monochrome;
    int m_w = 1, m_h = 1, m_pages = 1;
    // The printable rectangle's corner on the paper, in points.
    double m_left = 0, m_top = 0;
};

// One page drawn as a picture: the printer's page at `dpi` on a white
// picture, fitted to the page (the print preview shows it as printed).
class PicturePrintout : public wxPrintout {
public:
    using Draw = std::function<void(pv::gfx::Canvas& dc, int pageW, int pageH)>;
    PicturePrintout(const wxString& title, int dpi, Draw draw);

    bool HasPage(int page) override { return page == 1; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
    bool OnPrintPage(int page) override;

private:
    int m_dpi;
    Draw m_draw;
};

} // namespace pv::ui
