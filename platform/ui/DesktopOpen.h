#pragma once
// Addresses and files handed to the desktop's own programs (the browser, the
// viewer of a file's type). The toolkit reports a failure there in a message
// box of its own, which passes by the program's message path (and so an
// unattended run); these keep the toolkit quiet and say it the program's way.
#include <wx/string.h>

#include <string>

namespace pv::ui {

// Opens a web address in the desktop's browser; the address goes as one
// argument, never through a shell. When no browser takes it the user is told
// through pv::MessageBox; false then.
bool OpenWebAddress(const wxString& url);

// Hands the file at `path` (the system's bytes) to the desktop's program for
// its type. False, and nothing shown, when none takes it: the caller tells.
bool LaunchWithDesktop(const std::string& path);

} // namespace pv::ui
