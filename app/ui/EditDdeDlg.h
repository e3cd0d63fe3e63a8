#pragma once
// "Edit DDE Settings" (template 3567): the provider combo, the single or
// four formulas, the separator and the refresh interval (0 to 3600
// seconds), as a thin window over CEditDdeModel (shell/DdeQuotes.h).
#include "shell/DdeQuotes.h"

#include <wx/dialog.h>

class CEditDDEDlg : public wxDialog {
public:
    static constexpr int kProvider = 1612;
    static constexpr int kSingle = 1606;
    static constexpr int kMultiple = 1608;
    static constexpr int kFormula = 1607;
    static constexpr int kComma = 1613;
    static constexpr int kTab = 1614;
    static constexpr int kSeparatorLabel = 1615;
    static constexpr int kLast = 1310;
    static constexpr int kHigh = 1609;
    static constexpr int kLow = 1610;
    static constexpr int kVol = 1611;
    // The interval edit and its arrows are one control here.
    static constexpr int kInterval = 1660;

    explicit CEditDDEDlg(CEditDdeModel& model) : m_model(model) {}
    bool CreateFromTemplate(wxWindow* parent);

    // The controls into the model, and the model into the controls.
    void ReadControls();
    void ShowModel();

private:
    void UpdateEnabled();
    void OnOk(wxCommandEvent& event);

    CEditDdeModel& m_model;
};

// Edit > DDE Quotes > Settings (33867): the dialog over the user's profiles
// and "DDEINFO.INI"; OK connects the chosen provider and stores the settings.
void RunDdeSettingsCommand(wxWindow* parent);
