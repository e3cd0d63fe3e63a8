#pragma once
// The toolkit's print jobs, one way for every window that prints: through
// the print dialog, or straight to the default printer without one. A job
// that does not print is told to the user through the program's prompt;
// without a print dialog only the default printer (pv::DefaultPrinterName)
// takes a job.
#include <string>

class wxPrinter;
class wxPrintout;
class wxWindow;

namespace pv::ui {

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
