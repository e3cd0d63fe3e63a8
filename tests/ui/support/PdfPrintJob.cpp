/*
 * Prints to a PDF file through GTK's print dialog and reads the result back with the pdftotext and
 * pdftoppm command line tools. A PdfPrintJob must exist before the print command runs: its
 * constructor prepares the application's print data and the timer that answers the dialog. Printed
 * then pumps events until the dialog is answered and the file can be read. The destructor puts
 * back the print data and the CUPS_SERVER variable, both of which are shared by the whole process.
 */
#include "PdfPrintJob.h"

#include "RealInput.h"
#include "WxTestEnv.h"

#include "platform/ui/PrintJob.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/cmndata.h>
#include <wx/gtk/print.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace uitest {

namespace {

// Reads a number out of a tag's text: for xMin="72.5" the + 2 skips the equals sign and the
// opening quote, and atof stops at the closing one. A missing attribute gives 0.
double PdfAttribute(const std::string& tag, const char* name) {
    const std::size_t at = tag.find(std::string(name) + "=\"");
    return at == std::string::npos ? 0.0 : std::atof(tag.c_str() + at + std::strlen(name) + 2);
}

} // namespace

const PdfWord* PdfPage::Find(const std::string& text) const {
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

std::string PdfPage::WordsAtTheEdge(double edge) const {
    std::string out;
    for (const PdfWord& w : words)
        if (w.xMin < edge || w.yMin < edge || w.xMax > width - edge || w.yMax > height - edge)
            out += w.text + " at " + std::to_string(w.xMin) + "," + std::to_string(w.yMin) + " - " +
                   std::to_string(w.xMax) + "," + std::to_string(w.yMax) + "\n";
    return out;
}

// A file that is missing or cannot be parsed yet gives a page of width 0 without words, which
// Printed takes as not ready.
PdfPage FirstPdfPage(const std::string& pdf) {
    PdfPage page;
    const std::string html = pdf + ".html";
    if (std::system(("pdftotext -f 1 -l 1 -bbox '" + pdf + "' '" + html + "' 2>/dev/null").c_str()) != 0)
        return page;
    std::ifstream in(html);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    if (const std::size_t at = text.find("<page "); at != std::string::npos) {
        const std::string tag = text.substr(at, text.find('>', at) - at);
        page.width = PdfAttribute(tag, "width");
        page.height = PdfAttribute(tag, "height");
    }
    for (std::size_t at = text.find("<word "); at != std::string::npos; at = text.find("<word ", at + 1)) {
        const std::size_t close = text.find('>', at), end = text.find("</word>", at);
        // An unfinished word element ends the list; the words before it are kept.
        if (close == std::string::npos || end == std::string::npos) break;
        const std::string tag = text.substr(at, close - at);
        page.words.push_back({text.substr(close + 1, end - close - 1), PdfAttribute(tag, "xMin"),
                              PdfAttribute(tag, "yMin"), PdfAttribute(tag, "xMax"),
                              PdfAttribute(tag, "yMax")});
    }
    return page;
}

PdfInk FirstPdfPageInk(const std::string& pdf, double edge) {
    PdfInk ink;
    const std::string pgm = pdf + ".pgm";
    // At 72 dots per inch a pixel is one point, so `edge` is in points here as well.
    if (std::system(
            ("pdftoppm -f 1 -l 1 -r 72 -gray -singlefile '" + pdf + "' '" + pdf + "' 2>/dev/null").c_str()) !=
        0)
        return ink;
    // A binary grey map: "P5", the width, the height and the largest value,
    // then a byte a pixel.
    std::ifstream in(pgm, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, largest = 0;
    in >> magic >> width >> height >> largest;
    // Exactly one whitespace byte separates the header from the pixels; left in the stream, it
    // would shift every pixel by one.
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || largest != 255) return ink;
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    if (!in.read(reinterpret_cast<char*>(pixels.data()), static_cast<std::streamsize>(pixels.size())))
        return ink;
    // Zeroed only once the picture is read, so the earlier returns hand back PdfInk's own initial
    // values.
    ink.atTheEdge = ink.all = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Grey 192 and lighter counts as paper. For a width of 612 and an edge of 18, columns
            // 0 to 17 and 594 to 611 are at the edge.
            if (pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                       static_cast<std::size_t>(x)] >= 192)
                continue;
            ++ink.all;
            if (x < edge || y < edge || x >= width - edge || y >= height - edge) ++ink.atTheEdge;
        }
    return ink;
}

void SavePdfPicture(const std::string& pdf, const std::string& name) {
    const char* folder = std::getenv("PV_UI_SCREENSHOT_DIR");
    if (!folder || !*folder) return;
    const std::string to = std::string(folder) + "/" + name;
    EXPECT_EQ(
        std::system(
            ("pdftoppm -f 1 -l 1 -r 50 -png -singlefile '" + pdf + "' '" + to + "' 2>/dev/null").c_str()),
        0)
        << to;
}

PdfPrintJob::PdfPrintJob(const std::string& pdf, wxPaperSize paper, wxPrintOrientation orientation)
    : m_pdf(pdf), m_print("GtkPrintUnixDialog", [](GtkWidget* dialog, int step) {
          // Print is there once the dialog has found its file printer; a
          // dialog that never finds one (the job did not start from the
          // page setup) is cancelled after about fifteen seconds.
          GtkWidget* ok = ResponseButton(dialog, GTK_RESPONSE_OK);
          if (ok && gtk_widget_is_sensitive(ok)) {
              ClickWidget(ok);
              return true;
          }
          // Cancelling also ends the watch as done, so Printed then finds no file and returns an
          // empty page when its time is up.
          if (step < 250) return false;
          ClickWidget(ResponseButton(dialog, GTK_RESPONSE_CANCEL));
          return true;
      }) {
    // The value is copied before setenv replaces it, and the flag tells a variable that was unset
    // from one that was empty.
    if (const char* cups = std::getenv("CUPS_SERVER")) {
        m_hadCups = true;
        m_cups = cups;
    }
    ::setenv("CUPS_SERVER", (pdf + ".no-print-system").c_str(), 1);
    // A file left from an earlier run would otherwise pass for this job's output.
    std::remove(pdf.c_str());
    // The page as File > Print Setup chose it, the file as typed into the
    // dialog's "Print to File".
    wxPrintData& setup = pv::ui::ApplicationPrintData();
    // `setup` refers to the application's own data, so the copy is what the destructor restores.
    m_setup = std::make_unique<wxPrintData>(setup);
    setup = wxPrintData();
    setup.SetPaperId(paper);
    setup.SetOrientation(orientation);
    setup.SetPrinterName("Print to File");
    // Carries the paper, orientation and printer over to the native GTK settings; the output file
    // and format are then set there directly.
    setup.ConvertToNative();
    GtkPrintSettings* settings = static_cast<wxGtkPrintNativeData*>(setup.GetNativeData())->GetPrintConfig();
    gchar* uri = g_filename_to_uri(pdf.c_str(), nullptr, nullptr);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, uri);
    g_free(uri);
    gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
}

PdfPrintJob::~PdfPrintJob() {
    pv::ui::ApplicationPrintData() = *m_setup;
    if (m_hadCups)
        ::setenv("CUPS_SERVER", m_cups.c_str(), 1);
    else
        ::unsetenv("CUPS_SERVER");
}

// Reads the file again on each poll, since it may still be incomplete. An empty `word` accepts any
// page with a width. On a timeout the page last read is returned, perhaps without the word, so the
// caller has to check it.
PdfPage PdfPrintJob::Printed(const std::string& word, int ms) {
    PdfPage page;
    PumpUntil(
        [&] {
            if (!m_print.done || ModalWindowShows()) return false;
            page = FirstPdfPage(m_pdf);
            return word.empty() ? page.width > 0 : page.Find(word) != nullptr;
        },
        ms);
    return page;
}

} // namespace uitest
