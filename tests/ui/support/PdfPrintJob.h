#pragma once
// A window's print job through GTK's print dialog into a PDF file, and the
// file's first page read back with pdftotext -bbox (poppler-utils): the
// page's size and its words' boxes in points.
#include "GtkDialogs.h"

#include <wx/defs.h>

#include <memory>
#include <string>
#include <vector>

class wxPrintData;

namespace uitest {

struct PdfWord {
    std::string text; // as pdftotext writes it ("S&amp;P")
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

struct PdfPage {
    double width = 0, height = 0;
    std::vector<PdfWord> words;
    const PdfWord* Find(const std::string& text) const;
    // The words that reach into the page's outer `edge` points, one line
    // each ("" when every word keeps inside).
    std::string WordsAtTheEdge(double edge) const;
};

// The first page of a PDF file; no words and no size when it cannot be read.
PdfPage FirstPdfPage(const std::string& pdf);

// The inked pixels (darker than light grey) of a PDF file's first page at 72
// dots an inch (pdftoppm): those within `edge` points of the paper's edge,
// and all; -1 when the page cannot be read.
struct PdfInk {
    long atTheEdge = -1;
    long all = -1;
};
PdfInk FirstPdfPageInk(const std::string& pdf, double edge);

// The first page as <name>.png at 50 dots an inch (pdftoppm) when
// PV_UI_SCREENSHOT_DIR names a folder.
void SavePdfPicture(const std::string& pdf, const std::string& name);

// GTK's paper sizes keep a quarter of an inch at each edge: nothing printed
// inside the printable rectangle reaches nearer the paper's edge.
inline constexpr double kPrintableEdge = 18 - 0.5;

// While it lives, every print job starts from a page setup on `paper` and
// `orientation` whose printer is GTK's "Print to File", writing `pdf`; the
// print system is one that is not there. Print is clicked in the print
// dialog once the dialog has found its file printer. The application's page
// setup and the print system come back as they were when it goes.
class PdfPrintJob {
public:
    PdfPrintJob(const std::string& pdf, wxPaperSize paper, wxPrintOrientation orientation);
    ~PdfPrintJob();
    PdfPrintJob(const PdfPrintJob&) = delete;
    PdfPrintJob& operator=(const PdfPrintJob&) = delete;

    // Pumps until the dialog was printed from, no modal window shows and the
    // file's first page holds `word` (any page for ""); that page, or an
    // empty one after `ms`.
    PdfPage Printed(const std::string& word, int ms = 30000);
    bool DialogSeen() const { return m_print.seen; }

private:
    std::string m_pdf;
    std::unique_ptr<wxPrintData> m_setup;
    std::string m_cups;
    bool m_hadCups = false;
    WhenGtkDialog m_print;
};

} // namespace uitest
