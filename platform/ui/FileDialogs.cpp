/*
 * Runs the file choosers, converting folder and filter text on the way in and the chosen paths on
 * the way out.
 */
#include "platform/ui/FileDialogs.h"

#include "platform/base/FileNames.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ExistingFileChoice.h"

#include <wx/arrstr.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/utils.h>

namespace pv::ui {

wxString FileWildcard(const std::string& wildcard) {
    return FromCp(pv::AnyCaseWildcard(wildcard));
}

wxString ChooserFolder(const wxString& path, const wxString& fallback) {
    if (wxFileName(path).IsAbsolute()) {
        wxFileName folder = wxFileName::DirName(path);
        // DirName takes a file's name as one more folder, so it drops off like a missing one: for
        // "/a/b/c.txt" with just "/a" there, "c.txt" and then "b" go. The count ends the loop at
        // the root.
        while (!folder.DirExists() && folder.GetDirCount() > 0)
            folder.RemoveLastDir();
        if (folder.DirExists()) return folder.GetDirCount() > 0 ? folder.GetPath() : wxString("/");
    }
    if (!fallback.empty() && wxFileName::DirExists(fallback)) return fallback;
    return wxGetHomeDir();
}

std::vector<std::string> ChooseFilesToOpen(wxWindow* parent, const wxString& title, const std::string& folder,
                                           const std::string& wildcard) {
    wxFileDialog dlg(parent, title, FromPath(folder), wxString(), FileWildcard(wildcard),
                     wxFD_OPEN | wxFD_FILE_MUST_EXIST | wxFD_MULTIPLE);
    // This must come before ShowModal, and does nothing unless the style above holds
    // wxFD_FILE_MUST_EXIST.
    RequireExistingFiles(dlg);
    if (dlg.ShowModal() != wxID_OK) return {};
    wxArrayString paths;
    dlg.GetPaths(paths);
    std::vector<std::string> chosen;
    for (const wxString& p : paths) chosen.push_back(ToPath(p));
    return chosen;
}

} // namespace pv::ui
