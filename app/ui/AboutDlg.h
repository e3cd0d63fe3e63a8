#pragma once
// The About box: version, build and the servers in use.
#include <wx/dialog.h>

#include <string>

class CAboutDlg : public wxDialog {
public:
    CAboutDlg();
    // Builds the box from its template and binds the texts; false when the
    // template is missing.
    bool CreateFromTemplate(wxWindow* parent);
    int DoModal(wxWindow* parent);

    std::string m_dataServer;
    std::string m_logonServer;
    std::string m_buildText = "Build No. 1397";
    std::string m_quoteServer;
};
