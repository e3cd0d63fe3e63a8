/*
 * Hands an address or a file to the desktop's default program and returns whether one took it.
 */
#include "platform/ui/DesktopOpen.h"

#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/log.h>
#include <wx/utils.h>

namespace pv::ui {

bool OpenWebAddress(const wxString& url) {
    // The inner block ends the log silence before the failure message is shown.
    bool opened = false;
    {
        wxLogNull quiet; // the toolkit's own "Failed to open URL" box
        opened = wxLaunchDefaultBrowser(url, wxBROWSER_NOBUSYCURSOR);
    }
    if (!opened)
        pv::MessageBox("No web browser could be started for " + ToCp(url) + ".",
                       pv::MB_OK | pv::MB_ICONEXCLAMATION);
    return opened;
}

bool LaunchWithDesktop(const std::string& path) {
    wxLogNull quiet;
    // An empty path fails without asking the toolkit.
    return !path.empty() && wxLaunchDefaultApplication(FromPath(path));
}

} // namespace pv::ui
