/*
 * Edits a copy of the caller's list values. Run shows the box modally and assigns the struct back
 * on OK, so Cancel leaves it as it was; fields other than the two texts pass through m_values
 * unchanged.
 */
#include "app/ui/SaveListDlg.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

CSaveListDlg::CSaveListDlg(wxWindow* parent, const SAVE_LIST_VALUES& values)
    : wxDialog(parent, wxID_ANY, "Save Stock List"), m_values(values) {
    auto* grid = new wxFlexGridSizer(2, 6, 8);
    grid->AddGrowableCol(1);
    m_title = new wxTextCtrl(this, kTitleId, pv::ui::FromCp(values.title), wxDefaultPosition, wxSize(260, -1));
    // SetMaxLength limits typing, so a longer name that is passed in is cut here first, and Values
    // cuts once more after the conversion back to the code page.
    m_name = new wxTextCtrl(this, kNameId, pv::ui::FromCp(values.name.substr(0, kNameLength)));
    m_name->SetMaxLength(kNameLength);
    grid->Add(new wxStaticText(this, wxID_ANY, "Title:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_title, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_name, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(grid, 1, wxEXPAND | wxALL, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // Asked again at each update pass, so the button follows the typing without text handlers on
    // the two fields.
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(!m_title->IsEmpty() || !m_name->IsEmpty()); },
         wxID_OK);
    m_title->SetFocus();
}

SAVE_LIST_VALUES CSaveListDlg::Values() const {
    SAVE_LIST_VALUES v = m_values;
    v.title = pv::ui::ToCp(m_title->GetValue());
    v.name = pv::ui::ToCp(m_name->GetValue()).substr(0, kNameLength);
    return v;
}

bool CSaveListDlg::Run(wxWindow* parent, SAVE_LIST_VALUES* values) {
    CSaveListDlg dlg(parent, *values);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    *values = dlg.Values();
    return true;
}
