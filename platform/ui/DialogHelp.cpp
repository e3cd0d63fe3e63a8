/*
 * Opens the help file on the desktop, or else shows a message, from a dialog's Help button or F1.
 */
#include "platform/ui/DialogHelp.h"

#include "platform/base/Prompt.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace pv::ui {

void ShowHelpContext(const std::string& helpFile, int context) {
    const wxString path = FromPath(helpFile);
    // The viewer gets only the file; the context number is used just in the message below.
    if (!helpFile.empty() && wxFileName::FileExists(path) && LaunchWithDesktop(helpFile)) return;
    pv::MessageBox("The help file is not installed (help topic " + std::to_string(context) + ").",
                   pv::MB_ICONINFORMATION);
}

void BindDialogHelp(wxDialog& window, const std::string& helpFile, int context) {
    // Both handlers hold copies, so the caller's string need not outlive this call.
    window.Bind(wxEVT_BUTTON, [helpFile, context](wxCommandEvent&) { ShowHelpContext(helpFile, context); },
                wxID_HELP);
    window.Bind(wxEVT_CHAR_HOOK, [helpFile, context](wxKeyEvent& e) {
        // Other keys are skipped on, or the dialog would lose its normal typing.
        if (e.GetKeyCode() == WXK_F1)
            ShowHelpContext(helpFile, context);
        else
            e.Skip();
    });
}

} // namespace pv::ui
