/*
 * Shows the workstation's contact texts for editing and returns them to the profile command.
 * RunUserProfile is given a callback that runs the dialog on a copy of the profile and reports
 * whether OK was pressed.
 */
#include "app/ui/WebProfileDlg.h"

#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"
#include "server/KestroServer.h"

#include <wx/combobox.h>

CEditProfileDlg::CEditProfileDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3678");
    // Each validator holds the address of a string in m_profile. The caller can therefore assign
    // m_profile after construction: the strings keep their addresses, and the new texts are read
    // when the dialog opens.
    const std::pair<int, std::string*> fields[] = {
        {kFullName, &m_profile.fullName}, {kEmail, &m_profile.email},        {kPhone, &m_profile.phone},
        {kMobile, &m_profile.mobile},     {kScreenName, &m_profile.screenName}, {kImType, &m_profile.imType}};
    for (const auto& [id, text] : fields)
        if (wxWindow* w = FindWindow(id)) w->SetValidator(pv::ui::TextExchange(text));
    // The messenger list; the combo's text may be any other word the server keeps.
    if (auto* im = dynamic_cast<wxComboBox*>(FindWindow(kImType)))
        for (const char* type : {"AIM", "MSN", "ICQ", "YAHOO"}) im->Append(type);
}

void RunUserProfileCommand(wxWindow* parent) {
    const userprofile::ProfileRun run = userprofile::RunUserProfile(
        theApp.m_server, theApp.m_server.m_workstationId, [parent](userprofile::USER_PROFILE& profile) {
            CEditProfileDlg dlg(parent);
            dlg.m_profile = profile;
            dlg.CentreOnParent();
            // On Cancel the profile passed in stays untouched, since only the dialog's copy was
            // edited.
            if (dlg.ShowModal() != wxID_OK) return false;
            profile = dlg.m_profile;
            return true;
        });
    // Only a missing server is reported here; other results end the command without a message.
    if (run == userprofile::ProfileRun::NoServer)
        pv::MessageBox("Unable to communicate with Logon Server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
}
