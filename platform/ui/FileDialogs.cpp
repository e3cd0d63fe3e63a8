#include "platform/ui/FileDialogs.h"

#include "platform/base/FileNames.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/filename.h>
#include <wx/utils.h>

namespace pv::ui {

wxString FileWildcard(const std::string& wildcard) {
    return FromCp(pv::AnyCaseWildcard(wildcard));
}

wxString ChooserFolder(const wxString& path, const wxString& fallback) {
    if (wxFileName(path).IsAbsolute()) {
        wxFileName folder = wxFileName::DirName(path);
        while (!folder.DirExists() && folder.GetDirCount() > 0)
            folder.RemoveLastDir();
        if (folder.DirExists()) return folder.GetDirCount() > 0 ? folder.GetPath() : wxString("/");
    }
    if (!fallback.empty() && wxFileName::DirExists(fallback)) return fallback;
    return wxGetHomeDir();
}

} // namespace pv::ui
