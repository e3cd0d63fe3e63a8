#pragma once
// An open chooser that takes only files that exist. The toolkit's own check
// (wxFD_FILE_MUST_EXIST) tests the name GTK gives on Open without looking,
// and GTK can give none: its Open button answers a moment after it is
// pressed, and when the chooser first looked up a typed name it answers
// without looking again, so a location field emptied in that moment leaves
// no name, and the test of no name is a GLib critical. Here the chooser's OK
// is checked first: no name, or a name of no file, shows the toolkit's own
// "Please choose an existing file." box and the chooser stays open, as it did
// for a missing file. Header-only, so the libraries that own choosers take it
// without linking the window layer.
#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>

namespace pv::ui {

// For a chooser made with wxFD_FILE_MUST_EXIST, before its ShowModal: the
// chooser's OK goes through the check above in place of the toolkit's.
inline void RequireExistingFiles(wxFileDialog& dialog) {
    if (!dialog.HasFlag(wxFD_FILE_MUST_EXIST)) return;
    dialog.SetWindowStyleFlag(dialog.GetWindowStyleFlag() & ~wxFD_FILE_MUST_EXIST);
    // The dialog's bound handlers come before its class's OK handler, which
    // ends the dialog.
    dialog.Bind(
        wxEVT_BUTTON,
        [&dialog](wxCommandEvent& event) {
            wxArrayString paths;
            if (dialog.HasFlag(wxFD_MULTIPLE))
                dialog.GetPaths(paths);
            else
                paths.Add(dialog.GetPath());
            bool exist = !paths.empty();
            for (const wxString& path : paths)
                exist = exist && !path.empty() && wxFileExists(path);
            if (exist) {
                event.Skip();
                return;
            }
            wxMessageDialog box(&dialog, _("Please choose an existing file."), _("Error"),
                                wxOK | wxICON_ERROR);
            box.ShowModal();
        },
        wxID_OK);
}

} // namespace pv::ui
