/*
 * Runs the logon from the stored settings to the stored result. RunLogonCommand fills a dialog
 * object, shows it, turns the chosen or typed server into a choice, applies that to the session
 * and then logs on. Inside the dialog, validators carry values between the fields and the members,
 * so a handler must transfer before it reads a member. The server is held twice, as text and as a
 * list index, and the index is -1 once the text no longer matches an entry.
 */
#include "app/ui/LogonDlg.h"

#include "shell/KestroConfig.h"
#include "shell/SavedPassword.h"
#include "shell/Startup.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"
#include "server/KestroServer.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/textctrl.h>

CLogonDlg::CLogonDlg() = default;

bool CLogonDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "3606"))
        return false;
    m_combo = dynamic_cast<wxComboBox*>(FindWindow(1879));
    m_emailEdit = dynamic_cast<wxTextCtrl*>(FindWindow(1781));
    m_passwordEdit = dynamic_cast<wxTextCtrl*>(FindWindow(1310));
    m_passwordEdit->SetValidator(pv::ui::TextExchange(&m_password));
    FindWindow(1782)->SetValidator(pv::ui::CheckExchange(&m_savePassword));
    m_emailEdit->SetValidator(pv::ui::TextExchange(&m_email));
    m_combo->SetValidator(pv::ui::TextExchange(&m_server));
    // The event is not skipped, so the default transfer to the fields does not run; OnInitDialog2
    // makes it itself once the list is filled.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog2(); });
    // This replaces the default handling of OK, so the dialog stays open until OnOK2 accepts the
    // input.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (OnOK2())
            EndModal(wxID_OK);
    }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRequestPassword(); }, 1885);
    m_combo->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { OnSelChange(e.GetSelection()); });
    m_combo->Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        // Picking an entry also changes the text; only typing forgets it.
        const int sel = m_combo->GetSelection();
        if (sel == wxNOT_FOUND || m_combo->GetString(sel) != m_combo->GetValue())
            m_selection = -1;
        e.Skip();
    });
    return true;
}

int CLogonDlg::DoModal(wxWindow* parent) {
    // The window is created on the first call only; a template that fails to load counts as a
    // cancelled dialog.
    if (!GetHandle() && !CreateFromTemplate(parent))
        return wxID_CANCEL;
    CentreOnScreen();
    return ShowModal();
}

void CLogonDlg::OnInitDialog2() {
    // The profiles are read once per dialog object. A caller that sets the flag beforehand keeps
    // the profiles it supplied.
    if (!m_profilesRead) {
        m_profiles = ReadServerProfiles(ServerProfilePath(m_programFolder));
        m_profilesRead = true;
    }
    m_combo->Clear();
    // The fixed entries must come first and the profiles after them in vector order, because
    // OnSelChange computes the profile from the list index.
    for (int i = 0; i < kFixedServerEntries; ++i)
        m_combo->Append(FixedServerEntry(i));
    for (const SERVER_PROFILE& p : m_profiles)
        m_combo->Append(pv::ui::FromCp(p.name));
    TransferDataToWindow();
    // With no server given, the first fixed entry is selected. This has to follow the transfer,
    // which writes the empty text into the combo.
    if (m_server.empty()) {
        m_combo->SetSelection(0);
        m_selection = 0;
    } else {
        m_selection = -1;
    }
    // The focus goes to the first empty field; with both filled, the cursor stands after the
    // address with nothing selected.
    if (m_email.empty()) {
        m_emailEdit->SetFocus();
    } else if (m_password.empty()) {
        m_passwordEdit->SetFocus();
    } else {
        m_emailEdit->SetFocus();
        m_emailEdit->SetInsertionPointEnd();
        m_emailEdit->SelectNone();
    }
}

bool CLogonDlg::OnOK2() {
    // A character outside the server's code page would be sent as '?':
    // refused here, before anything is converted.
    for (wxTextCtrl* edit : {m_emailEdit, m_passwordEdit}) {
        const std::string problem = LogonCharsetProblem(std::string(edit->GetValue().utf8_str()),
                                                        edit == m_emailEdit ? "user name" : "password");
        if (problem.empty()) continue;
        pv::MessageBox(problem, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        edit->SetFocus();
        edit->SelectAll();
        return false;
    }
    // From here on the checks read the members, which a refusal above leaves untouched.
    TransferDataFromWindow();
    if (m_email.empty()) {
        pv::MessageBox("Please enter your email address.");
        m_emailEdit->SetFocus();
        m_emailEdit->SelectAll();
        return false;
    }
    if (m_password.empty()) {
        pv::MessageBox("Please enter your password.");
        m_passwordEdit->SetFocus();
        m_passwordEdit->SelectAll();
        return false;
    }
    return true;
}

void CLogonDlg::OnRequestPassword() {
    TransferDataFromWindow();
    // Stricter than OnOK2, which accepts an address without '@'.
    if (m_email.empty() || m_email.find('@') == std::string::npos) {
        pv::MessageBox("Please enter a valid email address.");
        return;
    }
    if (!m_requestPassword)
        return;
    const std::string message = m_requestPassword(m_email);
    if (!message.empty())
        pv::MessageBox(message);
}

void CLogonDlg::OnSelChange(int index) {
    m_selection = index;
    // The first entry after the fixed ones gives profile 0; fixed entries give a negative number
    // and carry no user to fill in.
    const int profile = index - kFixedServerEntries;
    if (index < kFixedServerEntries || profile >= static_cast<int>(m_profiles.size()))
        return;
    const SERVER_PROFILE& p = m_profiles[profile];
    if (p.user.empty())
        return;
    // ChangeValue sets the text without sending a text event. A profile with a user but no
    // password replaces the address alone.
    m_emailEdit->ChangeValue(pv::ui::FromCp(p.user));
    if (!p.password.empty())
        m_passwordEdit->ChangeValue(pv::ui::FromCp(p.password));
}

void RunLogonCommand(wxWindow* parent, CKestroServer& server, const LogonCommandHooks& hooks) {
    CLogonDlg dlg;
    dlg.m_programFolder = g_config.m_programPath;
    dlg.m_requestPassword = hooks.requestPassword;
    dlg.m_email = g_config.GetProfileString("Settings", "Logon Name", "");
    dlg.m_savePassword = g_config.GetProfileInt("Settings", "Save Password", 0) ? 1 : 0;
    // The stored password is fetched only when the setting asks for it; otherwise the field starts
    // empty.
    if (dlg.m_savePassword)
        dlg.m_password = LoadSavedPassword();
    const int answer = hooks.runDialog ? hooks.runDialog(dlg) : dlg.DoModal(parent);
    // Leaving without OK changes neither the session nor the settings.
    if (answer != wxID_OK)
        return;
    const LogonServerChoice choice = ChooseLogonServer(dlg.m_selection, dlg.m_server, dlg.m_profiles);
    // The server must be set before the logon call below, which takes only the address, the
    // password and a flag.
    ApplyLogonServer(server, choice);
    // Without a logon hook the result is -1, which differs from the accepted value 1.
    const int result = hooks.logon ? hooks.logon(dlg.m_email, dlg.m_password, 0) : -1;
    if (LogonStoresSettings(result, choice.fromProfile)) {
        g_config.WriteProfileString("Settings", "Logon Name", dlg.m_email);
        // With the box unticked an empty string is handed over in place of the password.
        StoreSavedPassword(dlg.m_savePassword ? dlg.m_password : std::string());
        g_config.WriteProfileInt("Settings", "Save Password", dlg.m_savePassword);
    } else if (result != 1) {
        // An accepted logon whose settings are not stored skips this message and ends silently.
        pv::MessageBox("Unable to Logon to KESTRO Server", pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }
}
