/*
 * Sets up a CairoCanvas whose units are dots, over either a caller's printer context or a PDF
 * surface that collects its bytes in memory. A null m_pdf marks the printer case. For a PDF the
 * order is CreatePdf, drawing with NewPage between pages, then a single Finish, which is the step
 * that writes the file.
 */
#include "platform/gfx/PrinterCanvas.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include "platform/base/FileIO.h"

namespace pv::gfx {

struct PrinterCanvas::Pdf {
    std::string path;
    std::string bytes;
    bool finished = false;
};

namespace {

cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// With 72 units to the inch and 600 dpi the scale is 0.12, so 600 dots cover 72 units, one inch.
// The save made here is undone by the destructor, which gives the caller its own matrix back.
cairo_t* Scaled(cairo_t* cr, double unitsPerInch, int dpi) {
    cairo_reference(cr);
    cairo_save(cr);
    if (dpi > 0) cairo_scale(cr, unitsPerInch / dpi, unitsPerInch / dpi);
    return cr;
}

} // namespace

PrinterCanvas::PrinterCanvas(cairo_t* cr, double unitsPerInch, int pageWidth, int pageHeight, int dpi,
                             bool monochrome)
    : CairoCanvas(Scaled(cr, unitsPerInch, dpi), pageWidth, pageHeight, dpi, dpi, nullptr, DT_RASPRINTER,
                  monochrome) {}

PrinterCanvas::PrinterCanvas(std::unique_ptr<Pdf> pdf, cairo_t* cr, int pageWidth, int pageHeight, int dpi,
                             bool monochrome)
    : CairoCanvas(cr, pageWidth, pageHeight, dpi, dpi, nullptr, DT_RASPRINTER, monochrome),
      m_pdf(std::move(pdf)) {}

PrinterCanvas::~PrinterCanvas() {
    if (!m_pdf) {
        cairo_restore(Context());
    } else if (!m_pdf->finished) {
        // An unfinished document is dropped; the surface must not write into freed memory.
        cairo_surface_finish(cairo_get_target(Context()));
    }
}

std::unique_ptr<PrinterCanvas> PrinterCanvas::CreatePdf(const std::string& path, double widthInches,
                                                        double heightInches, int dpi, bool monochrome,
                                                        std::string* error) {
    if (widthInches <= 0 || heightInches <= 0 || dpi <= 0) {
        if (error) *error = "invalid page size or resolution";
        return nullptr;
    }
    // On the heap, so the address of bytes handed to cairo stays valid when the pointer moves into
    // the canvas.
    auto pdf = std::make_unique<Pdf>();
    pdf->path = path;
    cairo_surface_t* s =
        cairo_pdf_surface_create_for_stream(AppendBytes, &pdf->bytes, widthInches * 72, heightInches * 72);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(cairo_surface_status(s));
        cairo_surface_destroy(s);
        return nullptr;
    }
    cairo_t* cr = cairo_create(s);
    cairo_surface_destroy(s);
    cairo_scale(cr, 72.0 / dpi, 72.0 / dpi);
    // Part dots are cut off: 4.25 inches at 150 dpi is 637.5, which gives 637.
    const int w = static_cast<int>(widthInches * dpi), h = static_cast<int>(heightInches * dpi);
    return std::unique_ptr<PrinterCanvas>(new PrinterCanvas(std::move(pdf), cr, w, h, dpi, monochrome));
}

bool PrinterCanvas::NewPage() {
    cairo_show_page(Context());
    return cairo_status(Context()) == CAIRO_STATUS_SUCCESS;
}

bool PrinterCanvas::Finish(std::string* error) {
    cairo_surface_t* s = cairo_get_target(Context());
    if (!m_pdf) {
        cairo_surface_flush(s);
        return cairo_status(Context()) == CAIRO_STATUS_SUCCESS;
    }
    if (m_pdf->finished) {
        if (error) *error = "document already finished";
        return false;
    }
    // Set before the outcome is known, so a failed Finish cannot be repeated and the destructor
    // does not finish the surface again.
    m_pdf->finished = true;
    // Finishing sends the remaining PDF data through AppendBytes, so bytes is complete only after
    // this call.
    cairo_surface_finish(s);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        if (error) *error = cairo_status_to_string(cairo_surface_status(s));
        return false;
    }
    return SaveFileAtomic(m_pdf->path, m_pdf->bytes, error);
}

} // namespace pv::gfx
