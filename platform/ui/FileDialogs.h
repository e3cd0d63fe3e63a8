#pragma once
// The wildcards of the toolkit's file dialogs. Every dialog of the program
// that lists files hands its filter text through here, so that a chooser
// lists "TECH.LST" under "Stock List (*.LST)" as it lists "tech.lst": each
// "*.ext" pattern also matches its extension in any case (the rule of
// platform/base/FileNames.h).
#include <wx/string.h>

#include <string>
#include <vector>

class wxWindow;

namespace pv::ui {

// The classic filter text ("Stock List (*.LST)|*.LST|All Files (*.*)|*.*",
// Windows-1252) as a wildcard for wxFileDialog.
wxString FileWildcard(const std::string& wildcard);

// The folder a file or folder chooser opens in for `path` (a folder or a
// file, as a field holds it): `path` when it names a folder, else the
// nearest folder above it that exists, else `fallback` (the home folder when
// empty). A relative or empty path is no folder. GTK's chooser given a folder
// that does not exist opens on its "Recent" list, and a location typed there
// sends events to a completion list it never showed (criticals).
wxString ChooserFolder(const wxString& path, const wxString& fallback = wxString());

// The files (the system's paths) the user picks in an open chooser that takes
// several files that exist, titled `title`, opening in `folder` and listing
// by the classic filter text `wildcard`; none when the chooser is cancelled.
std::vector<std::string> ChooseFilesToOpen(wxWindow* parent, const wxString& title, const std::string& folder,
                                           const std::string& wildcard);

} // namespace pv::ui
