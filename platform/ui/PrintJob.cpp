#include "platform/ui/PrintJob.h"

#include "platform/base/Printers.h"
#include "platform/base/Prompt.h"

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>

namespace pv::ui {

wxPrintData& ApplicationPrintData() {
    static wxPrintData data;
    return data;
}

bool RunPageSetup(wxWindow* parent) {
    wxPageSetupDialogData setup(ApplicationPrintData());
    wxPageSetupDialog dialog(parent, &setup);
    if (dialog.ShowModal() != wxID_OK) return false;
    ApplicationPrintData() = dialog.GetPageSetupDialogData().GetPrintData();
    return true;
}

PrintOutcome RunPrintJob(wxPrinter& printer, wxWindow* parent, wxPrintout& printout, bool prompt) {
    if (!prompt) {
        const std::string name = pv::DefaultPrinterName();
        if (name.empty()) return PrintOutcome::NoPrinter;
        printer.GetPrintDialogData().GetPrintData().SetPrinterName(wxString::FromUTF8(name.c_str()));
    }
    if (printer.Print(parent, &printout, prompt)) return PrintOutcome::Printed;
    // Without a dialog nobody cancelled: the printer went away meanwhile.
    if (wxPrinter::GetLastError() == wxPRINTER_CANCELLED && prompt) return PrintOutcome::Cancelled;
    return PrintOutcome::Failed;
}

std::string PrintFailureText(PrintOutcome outcome, const std::string& failed, const std::string& noPrinter) {
    switch (outcome) {
    case PrintOutcome::NoPrinter:
        return noPrinter;
    case PrintOutcome::Failed:
        return failed;
    default:
        return {};
    }
}

bool PrintOrTell(wxPrinter& printer, wxWindow* parent, wxPrintout& printout, bool prompt,
                 const std::string& failed, const std::string& noPrinter) {
    const PrintOutcome outcome = RunPrintJob(printer, parent, printout, prompt);
    const std::string text = PrintFailureText(outcome, failed, noPrinter);
    if (!text.empty()) pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return outcome == PrintOutcome::Printed;
}

} // namespace pv::ui
