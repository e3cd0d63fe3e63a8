#pragma once
// The program's help: its dialogs open one help file at a help context.
// The help file is handed to the desktop's viewer for its type; without the
// file (or a viewer) the user is told which topic was asked for.
#include <wx/dialog.h>

#include <string>

namespace pv::ui {

// Opens `helpFile` for help context `context`.
void ShowHelpContext(const std::string& helpFile, int context);

// The dialog's Help button (wxID_HELP) and F1 open `context` of `helpFile`.
void BindDialogHelp(wxDialog& window, const std::string& helpFile, int context);

} // namespace pv::ui
