#pragma once
// The wildcards of the toolkit's file dialogs. Every dialog of the program
// that lists files hands its filter text through here, so that a chooser
// lists "TECH.LST" under "Stock List (*.LST)" as it lists "tech.lst": each
// "*.ext" pattern also matches its extension in any case (the rule of
// platform/base/FileNames.h).
#include <wx/string.h>

#include <string>

namespace pv::ui {

// The classic filter text ("Stock List (*.LST)|*.LST|All Files (*.*)|*.*",
// Windows-1252) as a wildcard for wxFileDialog.
wxString FileWildcard(const std::string& wildcard);

} // namespace pv::ui
