/*
 * Lets the user choose how many ticks to show, keeping the number in m_ticks while a text field
 * and a spin control edit it. On opening, the clamped number goes into both controls; after that
 * each control's event updates the other, and OK reads the number back from the spin.
 */
#include "intraday/IntraPropDlgWnd.h"

#include "intraday/InterChart.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valnum.h>

IntraPropDlg::IntraPropDlg(wxWindow* parent)
    : wxDialog(parent, kTemplateId, "Intra-Day Chart Properties", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE) {
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, wxID_STATIC, "Preferred Number of Ticks Shown:"), 0,
             wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    m_edit = new wxTextCtrl(this, kEditId, wxEmptyString, wxDefaultPosition, wxSize(60, -1));
    m_edit->SetValidator(wxIntegerValidator<int>());
    row->Add(m_edit, 0, wxALIGN_CENTER_VERTICAL);
    m_spin = new wxSpinButton(this, kSpinId, wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL | wxSP_ARROW_KEYS);
    m_spin->SetRange(10, 1000);
    row->Add(m_spin, 0, wxALIGN_CENTER_VERTICAL);
    top->Add(row, 0, wxALL, 10);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(top);
    // the spin and its edit move together
    m_spin->Bind(wxEVT_SPIN, [this](wxSpinEvent& e) { m_edit->ChangeValue(wxString::Format("%d", e.GetPosition())); });
    // Text outside the range stays as typed while the spin takes the clamped value: typing 5 puts
    // the spin at 10, so OK gives 10. Empty text fails ToLong and leaves the spin where it was.
    m_edit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) {
        long v = 0;
        if (m_edit->GetValue().ToLong(&v)) m_spin->SetValue(ClampPreferredTicks(static_cast<int>(v)));
    });
}

int IntraPropDlg::ShowModal() {
    m_ticks = ClampPreferredTicks(m_ticks);
    return wxDialog::ShowModal();
}

bool IntraPropDlg::TransferDataToWindow() {
    m_ticks = ClampPreferredTicks(m_ticks);
    m_spin->SetValue(m_ticks);
    // ChangeValue sends no text event, so filling the edit does not run the handler that sets the
    // spin.
    m_edit->ChangeValue(wxString::Format("%d", m_ticks));
    return true;
}

bool IntraPropDlg::TransferDataFromWindow() {
    // OK takes the spin's position
    m_ticks = m_spin->GetValue();
    return true;
}
