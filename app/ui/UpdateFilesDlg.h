#pragma once
// "KESTRO Update": asks whether to receive the newer program files, and how
// often the program checks for them at start-up ("Check for update": 0
// always, 1 weekly, 2 never). Yes and No both hand back the choice; the
// update stores it.
#include "shell/Updates.h"

#include <wx/dialog.h>

#include <functional>

class wxStaticBitmap;

class CUpdateFilesDlg : public wxDialog {
public:
    CUpdateFilesDlg();
    bool CreateFromTemplate(wxWindow* parent);
    // Runs the dialog modally: wxID_OK (Yes) or wxID_CANCEL (No).
    int DoModal(wxWindow* parent);

    // In: "Check for update" (checks that radio button); out: the choice.
    int m_choice = 0;
    wxStaticBitmap* m_icon = nullptr; // control 1635

    // Handlers (also driven by tests).
    void OnInitDialog2();
    void OnOK2();
    void OnCancel2();
    // 1 when "weekly" is checked, else 2 when "never" is, else 0.
    int CheckedChoice() const;

private:
    // Takes the choice and ends the dialog with `answer`.
    void End(int answer);
};

// The update question through the dialog (installed by the window layer).
class CUpdateQuestion : public IUpdateQuestion {
public:
    int Ask(int* choice) override;
    wxWindow* m_parent = nullptr;
    // Runs once the dialog exists, before it shows (an unattended run
    // presses Yes from here).
    std::function<void(CUpdateFilesDlg& dlg)> m_beforeModal;
};
