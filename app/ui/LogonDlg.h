#pragma once
// The logon dialog: e-mail address, password, "Save Password" and the
// server, whose list offers fixed entries and the server profiles of
// "palvenor.cfg".
#include "shell/ServerProfiles.h"

#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

class wxComboBox;
class wxTextCtrl;

class CLogonDlg : public wxDialog {
public:
    CLogonDlg();
    bool CreateFromTemplate(wxWindow* parent);
    int DoModal(wxWindow* parent);

    // The folder that holds "palvenor.cfg".
    std::string m_programFolder;
    // Asks the server to mail the password; returns the message to show.
    std::function<std::string(const std::string& email)> m_requestPassword;

    std::vector<SERVER_PROFILE> m_profiles;
    bool m_profilesRead = false;
    std::string m_password;
    int m_savePassword = 0;
    std::string m_email;
    std::string m_server;
    int m_selection = 0; // -1 when the server was typed

    // Handlers (also driven by tests).
    void OnInitDialog2();
    bool OnOK2();
    void OnRequestPassword();
    void OnSelChange(int index);

    wxComboBox* m_combo = nullptr;
    wxTextCtrl* m_emailEdit = nullptr;
    wxTextCtrl* m_passwordEdit = nullptr;
};

// The "Logon..." command: fills the dialog from the settings, and on OK
// points the session at the chosen server and logs on. `logon` is the
// session's logon (result 1 accepted).
class CKestroServer;
struct LogonCommandHooks {
    std::function<int(const std::string& email, const std::string& password, int keepHosts)> logon;
    std::function<std::string(const std::string& email)> requestPassword;
    std::function<int(CLogonDlg& dlg)> runDialog; // tests answer the dialog
};
void RunLogonCommand(wxWindow* parent, CKestroServer& server, const LogonCommandHooks& hooks);
