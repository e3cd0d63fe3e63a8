/*
 * Runs the security set-up dialog and supplies the service functions that carry its work to the
 * server, the browser and message boxes. Validators tie the edits to the member strings, so
 * EdgarLookup and Apply first transfer the typed text and then build their call or address from
 * the members. The dialog reaches the outside through m_services, which a caller can replace.
 */
#include "profile/SecuritySetupWnd.h"

#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/DialogTemplate.h"
#include "profile/SecuritySetup.h"
#include "res/Resources.h"
#include "server/KestroServer.h"

#include <cctype>

#include <wx/button.h>
#include <wx/cursor.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

PEER_DIALOG_SERVICES ProgramPeerDialogServices() {
    PEER_DIALOG_SERVICES s;
    s.queryData = [](const std::string& call) {
        // Query gets a copy it can write to, as call is const.
        std::string text = call;
        return theApp.m_server.Query(text, 0);
    };
    s.update = [](const std::string& call, int kind) {
        // A refusal comes back as its error text in the call string, while
        // the number may still read 0: that is no success.
        std::string text = call;
        const int result = theApp.m_server.Update(text, kind);
        return text.empty() ? result : -1;
    };
    s.openAddress = [](const std::string& address) { pv::ui::OpenWebAddress(pv::ui::FromCp(address)); };
    s.message = [](const std::string& text) { pv::MessageBox(text, pv::MB_ICONEXCLAMATION); };
    s.ask = [](const std::string& question) {
        return pv::MessageBox(question, pv::MB_YESNO | pv::MB_ICONQUESTION) == pv::IDYES;
    };
    return s;
}

CSecuritySetupDlg::CSecuritySetupDlg(wxWindow* parent, PEER_DIALOG_SERVICES services)
    : m_services(std::move(services)) {
    res::LoadResources();
    // Without the template nothing is bound and m_link stays null.
    if (!pv::ui::LoadDialogTemplate(this, parent, "3744")) return;
    // The validators keep pointers to the members, so the strings must live as long as the
    // controls.
    const struct { int id; std::string* value; } fields[] = {{kSymbol, &m_symbol}, {kName, &m_name}, {kCik, &m_cik}};
    for (const auto& f : fields)
        if (wxWindow* w = FindWindow(f.id)) w->SetValidator(pv::ui::TextExchange(f.value));
    m_link = dynamic_cast<wxStaticText*>(FindWindow(kEdgarLink));
    if (m_link) {
        wxFont underlined = m_link->GetFont();
        underlined.SetUnderlined(true);
        m_link->SetFont(underlined);
        m_link->SetForegroundColour(wxColour(0, 0, 255));
        m_link->SetCursor(wxCursor(wxCURSOR_HAND));
        // The label may have no window of its own: its clicks then reach
        // the dialog.
        m_link->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent&) { EdgarLookup(); });
        Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
            // Clicks elsewhere on the dialog are skipped on to the default handling.
            if (m_link->GetRect().Contains(e.GetPosition()))
                EdgarLookup();
            else
                e.Skip();
        });
    }
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // A refused call leaves the dialog open with the typed values.
        if (Apply()) EndModal(wxID_OK);
    }, wxID_OK);
}

bool CSecuritySetupDlg::EdgarLookup() {
    TransferDataFromWindow();
    const std::string address = profile::EdgarLookupAddress(m_cik, m_symbol);
    // No symbol and no CIK gives an empty address, and nothing is opened.
    if (address.empty() || !m_services.openAddress) return false;
    m_services.openAddress(address);
    return true;
}

bool CSecuritySetupDlg::Apply() {
    TransferDataFromWindow();
    const std::optional<std::string> call = profile::SetupSecurityCall(m_symbol, m_name, m_cik);
    if (!call) return true;  // a name alone sends nothing
    // The call already holds its own capitals; this brings the member into line for the message
    // and the caller.
    for (char& c : m_symbol) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // A missing update service counts as a refusal.
    if (!m_services.update || m_services.update(*call, kServerData) < 0) {
        if (m_services.message) m_services.message("The server did not set up the security " + m_symbol + ".");
        return false;
    }
    return true;
}
