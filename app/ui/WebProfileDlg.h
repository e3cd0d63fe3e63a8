#pragma once
// "Edit User Profile" (template 3678): the six contact texts of the
// workstation. The caller fills them before the dialog runs and reads them
// after OK; the dialog itself sends nothing (commands/UserProfile.h).
#include "commands/UserProfile.h"

#include <wx/dialog.h>

class CEditProfileDlg : public wxDialog {
public:
    static constexpr int kFullName = 1963, kEmail = 1310, kPhone = 1964, kMobile = 1961, kScreenName = 1962,
                         kImType = 1965;

    explicit CEditProfileDlg(wxWindow* parent);

    userprofile::USER_PROFILE m_profile;
};

// Edit > User Profile (34595) for the logged-on workstation.
void RunUserProfileCommand(wxWindow* parent);
