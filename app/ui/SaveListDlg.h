#pragma once
// "Save Stock List": the title and the name (at most 14 characters) under
// which the active list is stored on the server.
#include "app/AppServices.h"

#include <wx/dialog.h>

class wxTextCtrl;

class CSaveListDlg : public wxDialog {
public:
    static constexpr int kTitleId = 1210;
    static constexpr int kNameId = 1211;
    static constexpr int kNameLength = 14;

    CSaveListDlg(wxWindow* parent, const SAVE_LIST_VALUES& values);
    // The texts typed, over the values the dialog was given.
    SAVE_LIST_VALUES Values() const;
    // Runs it over `values`; true (and the texts taken) for OK. OK stays
    // disabled while both texts are empty.
    static bool Run(wxWindow* parent, SAVE_LIST_VALUES* values);

private:
    SAVE_LIST_VALUES m_values;
    wxTextCtrl* m_title = nullptr;
    wxTextCtrl* m_name = nullptr;
};
