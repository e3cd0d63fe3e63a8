#pragma once
// The printer and PDF back end: vector output on a Cairo context. Device units
// are printer dots at the canvas's resolution. Raster operations other than the
// copy need the pixels of the destination and are drawn as copies (exclusive-or
// pens) or left out (destination-dependent blits).
#include <memory>
#include <string>

#include "platform/gfx/CairoCanvas.h"

namespace pv::gfx {

class PrinterCanvas : public CairoCanvas {
public:
    // On a printer's context whose user space has `unitsPerInch` units to the inch;
    // the page is pageWidth x pageHeight dots at `dpi`.
    PrinterCanvas(cairo_t* cr, double unitsPerInch, int pageWidth, int pageHeight, int dpi,
                  bool monochrome = false);
    ~PrinterCanvas() override;

    // A PDF document of pages widthInches x heightInches at `dpi` dots per inch,
    // written to `path` (atomically) by Finish. Null with *error set on failure.
    static std::unique_ptr<PrinterCanvas> CreatePdf(const std::string& path, double widthInches,
                                                    double heightInches, int dpi, bool monochrome = false,
                                                    std::string* error = nullptr);
    // Ends the page and starts the next one.
    bool NewPage();
    // Ends the document and, for a PDF, writes the file. False with *error on failure.
    bool Finish(std::string* error = nullptr);

private:
    struct Pdf;
    PrinterCanvas(std::unique_ptr<Pdf> pdf, cairo_t* cr, int pageWidth, int pageHeight, int dpi,
                  bool monochrome);
    std::unique_ptr<Pdf> m_pdf;
};

} // namespace pv::gfx
