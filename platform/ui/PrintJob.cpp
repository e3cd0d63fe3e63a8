/*
 * Runs print jobs, page setup and previews through the toolkit. PrintOrTell takes the outcome from
 * RunPrintJob and its message from PrintFailureText, where empty text means no box. RunPageSetup
 * changes the one wxPrintData that ApplicationPrintData hands out by reference; RunPrintJob does
 * not read it, so the caller's wxPrinter must already carry that setup. EndJobsWithNoPages hooks
 * GTK's print operations as a class, so it reaches jobs begun elsewhere too.
 */
#include "platform/ui/PrintJob.h"

#include "platform/base/Printers.h"
#include "platform/base/Prompt.h"
#include "platform/ui/ModalState.h"

#include <wx/cmndata.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>

#include <gtk/gtk.h>

namespace pv::ui {

namespace {

// Runs as a job begins, before the job's own handlers count its pages.
gboolean EndJobWithNoPages(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    // Each path returns TRUE, since FALSE would remove the emission hook and leave later jobs
    // unchecked.
    if (count < 1 || !G_VALUE_HOLDS_OBJECT(&values[0])) return TRUE;
    auto* job = GTK_PRINT_OPERATION(g_value_get_object(&values[0]));
    GtkPrintSettings* settings = job ? gtk_print_operation_get_print_settings(job) : nullptr;
    if (!settings || gtk_print_settings_get_print_pages(settings) != GTK_PRINT_PAGES_RANGES) return TRUE;
    gint ranges = 0;
    // Just the count is wanted; the array belongs to the caller and is freed at once.
    g_free(gtk_print_settings_get_page_ranges(settings, &ranges));
    if (ranges > 0) return TRUE;
    // Counted as every page, so that the count is never none; then ended
    // before any page is drawn.
    gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_ALL);
    gtk_print_operation_cancel(job);
    return TRUE;
}

} // namespace

wxPreviewFrame* ShowPrintPreview(wxPrintPreview* preview, wxWindow* parent) {
    auto* frame = new wxPreviewFrame(preview, parent ? wxGetTopLevelParent(parent) : nullptr, "Print Preview",
                                     wxDefaultPosition, wxSize(900, 700));
    frame->Centre();
    DropFocusOfTopWindows(frame);
    frame->Initialize();
    // The frame gets wxEVT_CHAR_HOOK before the focused control sees the key; without Skip the
    // other keys would never reach the preview's controls.
    frame->Bind(wxEVT_CHAR_HOOK, [frame](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE) {
            frame->Close(true);
            return;
        }
        e.Skip();
    });
    frame->Show();
    frame->Raise();
    return frame;
}

bool ClosePrintPreviews() {
    bool open = false;
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* preview = dynamic_cast<wxPreviewFrame*>(window); preview && !preview->IsBeingDeleted()) {
            // Closing a frame queues its deletion for idle time, so the list can still be walked
            // here. Frames already queued are skipped and do not count as open.
            preview->Close(true);
            open = true;
        }
    return open;
}

void EndJobsWithNoPages() {
    static const bool installed = [] {
        // The reference must come before the lookup: a class's signals are registered when the
        // class is first initialised.
        gpointer type = g_type_class_ref(GTK_TYPE_PRINT_OPERATION);  // kept: the hook outlives any job
        const guint signal = g_signal_lookup("begin-print", GTK_TYPE_PRINT_OPERATION);
        if (signal != 0) g_signal_add_emission_hook(signal, 0, EndJobWithNoPages, nullptr, nullptr);
        return type != nullptr && signal != 0;
    }();
    (void)installed;
}

wxPrintData& ApplicationPrintData() {
    static wxPrintData data;
    return data;
}

bool RunPageSetup(wxWindow* parent) {
    // The setup data holds its own copy, so the dialog's choices reach the application's data only
    // through the assignment after OK.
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
        // Replaces the printer's name alone; paper and orientation already set in this printer's
        // data stay.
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
    // An empty `failed` or `noPrinter` text also suppresses the box, and the caller then learns of
    // the failure only from the false result.
    if (!text.empty()) pv::MessageBox(text, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return outcome == PrintOutcome::Printed;
}

} // namespace pv::ui
