#pragma once
// The toolkit's print jobs, one way for every window that prints: through
// the print dialog, or straight to the default printer without one. A job
// that does not print is told to the user through the program's prompt;
// without a print dialog only the default printer (pv::DefaultPrinterName)
// takes a job. Every job starts from the application's page setup (the
// paper and orientation of File > Print Setup).
#include <string>

class wxPreviewFrame;
class wxPrintData;
class wxPrintPreview;
class wxPrinter;
class wxPrintout;
class wxWindow;

namespace pv::ui {

// The application's page setup: the paper and orientation every print job
// of the program's windows starts from (a chart sets its own orientation).
// The program fills it from its settings when its main window is made.
wxPrintData& ApplicationPrintData();
// The platform's page setup dialog over the application's page setup: OK
// takes the paper and orientation chosen into it (true); Cancel keeps it.
bool RunPageSetup(wxWindow* parent);

// Once per program, after the toolkit has started: a job whose print dialog
// was left with "Pages" chosen and no page typed prints nothing and ends, as
// the toolkit's own jobs do, instead of being started with no page at all.
void EndJobsWithNoPages();

// The print preview of `preview` in a frame of its own over `parent`'s
// window, centred and shown; Escape closes it wherever its keyboard is. The
// preview greys the program's other windows while it shows: their keyboard
// focus goes first (DropFocusOfTopWindows).
wxPreviewFrame* ShowPrintPreview(wxPrintPreview* preview, wxWindow* parent);

// Closes every print preview that shows, as its own Close button does (its
// close gives back the windows it disabled); true when one was open.
bool ClosePrintPreviews();

enum class PrintOutcome { Printed, Cancelled, NoPrinter, Failed };

// Prints `printout` with `printer`: through the print dialog when `prompt`
// (the dialog's choices stay in the printer's dialog data), else straight to
// the default printer, and NoPrinter with nothing started when there is none.
PrintOutcome RunPrintJob(wxPrinter& printer, wxWindow* parent, wxPrintout& printout, bool prompt);

// The message the user gets for a job that did not print ("" for a printed
// or cancelled one): `failed`, or `noPrinter` when there is no printer.
std::string PrintFailureText(PrintOutcome outcome, const std::string& failed,
                             const std::string& noPrinter = "Unable to retrieve printer defaults");

// RunPrintJob, and its failure text in an exclamation box. True when printed.
bool PrintOrTell(wxPrinter& printer, wxWindow* parent, wxPrintout& printout, bool prompt,
                 const std::string& failed,
                 const std::string& noPrinter = "Unable to retrieve printer defaults");

} // namespace pv::ui
