#include "platform/ui/FileDialogs.h"

#include "platform/base/FileNames.h"
#include "platform/ui/DialogTemplate.h"

namespace pv::ui {

wxString FileWildcard(const std::string& wildcard) {
    return FromCp(pv::AnyCaseWildcard(wildcard));
}

} // namespace pv::ui
