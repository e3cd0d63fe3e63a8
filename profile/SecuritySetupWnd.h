#pragma once
// The "Setup Security" dialog (template 3744): a security's symbol, name and
// CIK sent to the data server on OK, and "EDGAR Lookup", which opens the
// EDGAR company search in the desktop browser.
#include "profile/PeerDialogServices.h"

#include <wx/dialog.h>

#include <string>

class wxStaticText;

class CSecuritySetupDlg : public wxDialog {
public:
    enum { kTemplate = 3744, kSymbol = 1001, kName = 1083, kCik = 1310, kEdgarLink = 2203 };
    CSecuritySetupDlg(wxWindow* parent, PEER_DIALOG_SERVICES services = ProgramPeerDialogServices());

    std::string m_cik, m_name, m_symbol;
    PEER_DIALOG_SERVICES m_services;

    // The EDGAR lookup of the fields as typed: true when an address opened.
    bool EdgarLookup();
    // OK: the set-up call when there is a symbol or a CIK; false (the dialog
    // stays) when the server refused it.
    bool Apply();
    wxStaticText* Link() const { return m_link; }

private:
    wxStaticText* m_link = nullptr;
};
