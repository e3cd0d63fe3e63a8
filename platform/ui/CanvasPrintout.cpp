/*
 * Prints pages that callers draw through a pv::gfx::Canvas, sized from the running GTK print job.
 * Emission hooks on the print operation's signals keep g_jobContext pointing at the current job's
 * context, and PrintablePage turns that context's page setup into dots and a paper corner.
 * CanvasPrintout measures the page once in OnPreparePrinting and reuses it for its pages, while
 * PicturePrintout measures in OnPrintPage and draws into an image first. Both reach the printer
 * through DrawOnPrinter, which needs a Cairo context.
 */
#include "platform/ui/CanvasPrintout.h"

#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/PrinterCanvas.h"
#include "platform/ui/CanvasPictures.h"

#include <cairo.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <string_view>

namespace pv::ui {

namespace {

// The printer's page in dots at `dpi`.
wxSize PageDots(const wxPrintout& printout, int dpi) {
    // 25.4 mm make an inch: a 210 mm wide page at 300 dpi gives 2480 dots, the fraction cut off.
    // The minimum of 1 keeps an unknown size from giving an empty page.
    int mmW = 0, mmH = 0;
    printout.GetPageSizeMM(&mmW, &mmH);
    return wxSize(std::max(1, static_cast<int>(mmW / 25.4 * dpi)), std::max(1, static_cast<int>(mmH / 25.4 * dpi)));
}

// The print context of the job whose pages are being prepared or drawn:
// noted as the job's "begin-print" and "draw-page" begin (before the
// toolkit's handlers, which ask the printout), dropped at its "end-print"
// or when the context goes. The toolkit's printer DC tells the paper only.
GtkPrintContext* g_jobContext = nullptr;

void KeepJobContext(GtkPrintContext* context) {
    if (g_jobContext == context) return;
    // The weak pointer makes GObject null g_jobContext when the context is finalized. It must come
    // off the old context before the variable is reused, or that context's end would clear the
    // pointer to the new one.
    if (g_jobContext)
        g_object_remove_weak_pointer(G_OBJECT(g_jobContext), reinterpret_cast<gpointer*>(&g_jobContext));
    g_jobContext = context;
    if (g_jobContext)
        g_object_add_weak_pointer(G_OBJECT(g_jobContext), reinterpret_cast<gpointer*>(&g_jobContext));
}

// For these signals values[0] is the print operation and values[1] the context. `ending` is the
// hook's own data, non-null just for "end-print".
gboolean NoteJobContext(GSignalInvocationHint*, guint count, const GValue* values, gpointer ending) {
    if (ending)
        KeepJobContext(nullptr);
    else if (count >= 2 && G_VALUE_HOLDS_OBJECT(&values[1]))
        KeepJobContext(GTK_PRINT_CONTEXT(g_value_get_object(&values[1])));
    // A hook that returns FALSE is removed, so TRUE keeps it for later pages and jobs.
    return TRUE;
}

void WatchJobContexts() {
    static const bool installed = [] {
        // Signals are registered when the class is initialized, so g_signal_lookup below depends
        // on this reference being taken first.
        g_type_class_ref(GTK_TYPE_PRINT_OPERATION); // kept: the hooks outlive any job
        for (const char* name : {"begin-print", "draw-page", "end-print"}) {
            const guint signal = g_signal_lookup(name, GTK_TYPE_PRINT_OPERATION);
            if (signal != 0)
                g_signal_add_emission_hook(
                    signal, 0, NoteJobContext,
                    std::string_view(name) == "end-print" ? GINT_TO_POINTER(1) : nullptr, nullptr);
        }
        return true;
    }();
    (void)installed;
}

// The printable rectangle of the job's page in points: its corner on the
// paper and its size, in the page's orientation. False outside a job.
bool PrintableArea(double& left, double& top, double& width, double& height) {
    if (!g_jobContext) return false;
    GtkPageSetup* setup = gtk_print_context_get_page_setup(g_jobContext);
    if (!setup) return false;
    left = gtk_page_setup_get_left_margin(setup, GTK_UNIT_POINTS);
    top = gtk_page_setup_get_top_margin(setup, GTK_UNIT_POINTS);
    width = gtk_page_setup_get_page_width(setup, GTK_UNIT_POINTS);
    height = gtk_page_setup_get_page_height(setup, GTK_UNIT_POINTS);
    return width > 0 && height > 0;
}

} // namespace

PagePrintout::PagePrintout(const wxString& title) : wxPrintout(title) {
    WatchJobContexts();
}

PagePrintout::Page PagePrintout::PrintablePage(int dpi) const {
    Page page;
    double width = 0, height = 0;
    if (PrintableArea(page.left, page.top, width, height)) {
        // Points are 1/72 inch: a printable width of 559 points at 300 dpi gives 2329 dots.
        page.dots = wxSize(std::max(1, static_cast<int>(width * dpi / 72)),
                           std::max(1, static_cast<int>(height * dpi / 72)));
        page.ofJob = true;
    } else {
        page.dots = PageDots(*this, dpi);
    }
    return page;
}

bool PagePrintout::DrawOnPrinter(const Page& page, int dpi, bool monochrome,
                                 const std::function<void(pv::gfx::Canvas&)>& draw) {
    wxDC* dc = GetDC();
    auto* cr = dc ? static_cast<cairo_t*>(dc->GetImpl()->GetCairoContext()) : nullptr;
    if (!cr) return false;
    int ppiX = 0, ppiY = 0;
    GetPPIPrinter(&ppiX, &ppiY);
    // The context's units per inch; 72, one unit per point, stands in when the printer reports
    // none.
    const double ppi = ppiY > 0 ? ppiY : 72;
    // The toolkit's context starts at the paper's corner: the page starts at
    // the printable rectangle's.
    cairo_save(cr);
    // Margins come in points and the context counts in printer units: 18 points at 600 ppi move
    // the origin by 150.
    cairo_translate(cr, page.left * ppi / 72, page.top * ppi / 72);
    bool finished = false;
    {
        // The block ends the canvas before cairo_restore, so its destructor still runs inside the
        // saved state.
        pv::gfx::PrinterCanvas canvas(cr, ppi, page.dots.x, page.dots.y, dpi, monochrome);
        if (draw) draw(canvas);
        finished = canvas.Finish();
    }
    cairo_restore(cr);
    return finished;
}

CanvasPrintout::CanvasPrintout(const wxString& title, int dpi, Prepare prepare, Draw draw, bool monochrome)
    : PagePrintout(title), m_dpi(std::max(dpi, 1)), m_prepare(std::move(prepare)), m_draw(std::move(draw)),
      m_monochrome(monochrome) {}

void CanvasPrintout::OnPreparePrinting() {
    m_page = PrintablePage(m_dpi);
    // Without a prepare callback, or with a count below 1, one page is printed.
    m_pages = std::max(1, m_prepare ? m_prepare(m_page.dots.x, m_page.dots.y) : 1);
}

void CanvasPrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *from = 1;
    *maxPage = *to = m_pages;
}

bool CanvasPrintout::OnPrintPage(int page) {
    return DrawOnPrinter(m_page, m_dpi, m_monochrome, [this, page](pv::gfx::Canvas& canvas) {
        if (m_draw) m_draw(canvas, m_page.dots.x, m_page.dots.y, page);
    });
}

PicturePrintout::PicturePrintout(const wxString& title, int dpi, Draw draw)
    : PagePrintout(title), m_dpi(std::max(dpi, 1)), m_draw(std::move(draw)) {}

void PicturePrintout::GetPageInfo(int* minPage, int* maxPage, int* from, int* to) {
    *minPage = *maxPage = *from = *to = 1;
}

bool PicturePrintout::OnPrintPage(int) {
    wxDC* dc = GetDC();
    if (!dc) return false;
    const Page page = PrintablePage(m_dpi);
    pv::gfx::ImageCanvas canvas(page.dots.x, page.dots.y, pv::gfx::kWhite, false, m_dpi);
    if (m_draw) m_draw(canvas, page.dots.x, page.dots.y);
    // The callback has already drawn into the image, so either branch only copies finished pixels.
    if (page.ofJob)
        return DrawOnPrinter(page, m_dpi, false, [&canvas, &page](pv::gfx::Canvas& printer) {
            printer.BitBlt(0, 0, page.dots.x, page.dots.y, canvas.GetBitmap(), 0, 0, pv::gfx::SRCCOPY);
        });
    // Sets the context's scale so that page.dots fills the page; it has to come before the bitmap
    // is drawn.
    FitThisSizeToPage(page.dots);
    dc->DrawBitmap(PictureOf(canvas.GetBitmap()), 0, 0, false);
    return true;
}

} // namespace pv::ui
