#pragma once
// The print-abort pair: a modeless "Printing..." box with Cancel, and the
// abort procedure that keeps events flowing while a page prints. Only one
// box is open at a time.
#include <wx/dialog.h>

#include <string>

class CAbortDlg : public wxDialog {
public:
    // Made on the heap by the printing code; the box deletes itself when it
    // is destroyed (Cancel or the printing code's DestroyAbortDialog).
    explicit CAbortDlg(wxWindow* parent);
    // Builds the box from its template with m_text as the document name and
    // shows it. False when the template is missing.
    bool CreateModeless();

    std::string m_text;

private:
    void OnCancelButton(wxCommandEvent& event);
    wxWindow* m_parentWindow;
};

extern bool g_printAborted;
extern CAbortDlg* g_hAbortDlg;

// Called while a page prints: dispatches the pending events (the abort box
// and the rest of the program keep answering); true to go on printing,
// false once printing was aborted.
bool PrintAbortProc();
// The printing code's end of job: destroys the box when it is still open.
void DestroyAbortDialog();
