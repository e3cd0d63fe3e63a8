#pragma once
// The printouts of the program's windows: the toolkit's print loop over pages
// that the windows' cores draw onto a canvas.
#include "platform/gfx/Canvas.h"

#include <wx/print.h>

#include <functional>

namespace pv::ui {

// A printout drawn on the printable rectangle of the job's page: the paper
// and orientation the print dialog chose (or the application's page setup
// without a dialog), less the printer's margins. The toolkit's printer DC
// tells the paper only; the job's GTK print context gives the margins.
class PagePrintout : public wxPrintout {
protected:
    explicit PagePrintout(const wxString& title);

    // The page in dots at `dpi`. In a printer's job: the printable rectangle,
    // its corner on the paper in points (`ofJob`); outside one (a print
    // preview): the whole paper.
    struct Page {
        wxSize dots{1, 1};
        double left = 0, top = 0;
        bool ofJob = false;
    };
    Page PrintablePage(int dpi) const;
    // Runs `draw` on a printer canvas of `page` on the printer's Cairo
    // context, the canvas's origin at the printable rectangle's corner. False
    // without a Cairo context or when the canvas fails.
    bool DrawOnPrinter(const Page& page, int dpi, bool monochrome,
                       const std::function<void(pv::gfx::Canvas&)>& draw);
};

// Pages drawn onto a printer canvas (vector output on the printer's Cairo
// context), on the printable rectangle of the job's page in dots at `dpi`;
// the page count is asked for once printing is prepared.
class CanvasPrintout : public PagePrintout {
public:
    // The pages of a page of pageW x pageH dots.
    using Prepare = std::function<int(int pageW, int pageH)>;
    using Draw = std::function<void(pv::gfx::Canvas& dc, int pageW, int pageH, int page)>;
    // A `monochrome` canvas draws in black and white only.
    CanvasPrintout(const wxString& title, int dpi, Prepare prepare, Draw draw, bool monochrome = false);

    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override;
    bool OnPrintPage(int page) override;

private:
    int m_dpi;
    Prepare m_prepare;
    Draw m_draw;
    bool m_monochrome;
    Page m_page;
    int m_pages = 1;
};

// One page drawn as a picture at `dpi`: the printable rectangle of the job's
// page on a white picture; in a print preview the whole paper, the picture
// fitted to it (the preview shows it as printed).
class PicturePrintout : public PagePrintout {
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
