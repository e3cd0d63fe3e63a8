/*
 * Drives the DDE settings dialog as a thin layer over a CEditDdeModel that the caller owns.
 * CreateFromTemplate builds the controls and wires their events; from then on values travel both
 * ways, with ReadControls copying the controls into the model and ShowModel copying the model
 * back. The model decides which controls are enabled. RunDdeSettingsCommand loads the model, runs
 * the dialog and applies the settings only after OK.
 */
#include "app/ui/EditDdeDlg.h"

#include "shell/AppDde.h"
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/choice.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>


using pv::ui::FromCp;
using pv::ui::ToCp;

namespace {

// Null when no child has the id or when the child is of another class, so a template id must match
// both the number and the control type asked for.
template <typename T>
T* Find(wxWindow* dlg, int id) {
    return dynamic_cast<T*>(dlg->FindWindow(id));
}

} // namespace

bool CEditDDEDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "3567")) return false;
    if (auto* combo = Find<wxChoice>(this, kProvider)) {
        for (const std::string& entry : m_model.Entries()) combo->Append(FromCp(entry));
        combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent& e) {
            // The fields are read before the selection moves, because ShowModel then overwrites
            // them from the model and edits not yet read would be lost.
            ReadControls();
            m_model.Select(e.GetSelection());
            ShowModel();
        });
    }
    if (auto* interval = Find<wxSpinCtrl>(this, kInterval)) interval->SetRange(0, 3600);
    for (int id : {kSingle, kMultiple})
        if (auto* radio = Find<wxRadioButton>(this, id))
            radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
                // Both radios share this handler, so the state of the single one tells which was
                // chosen, whichever of the two sent the event.
                m_model.SetSingle(Find<wxRadioButton>(this, kSingle)->GetValue());
                UpdateEnabled();
            });
    Bind(wxEVT_BUTTON, &CEditDDEDlg::OnOk, this, wxID_OK);
    ShowModel();
    return true;
}

void CEditDDEDlg::ShowModel() {
    if (auto* combo = Find<wxChoice>(this, kProvider)) combo->SetSelection(m_model.Selection());
    Find<wxRadioButton>(this, m_model.m_single ? kSingle : kMultiple)->SetValue(true);
    Find<wxRadioButton>(this, m_model.m_comma ? kComma : kTab)->SetValue(true);
    const std::pair<int, const std::string*> edits[] = {{kFormula, &m_model.m_formula}, {kLast, &m_model.m_last},
                                                        {kHigh, &m_model.m_high},       {kLow, &m_model.m_low},
                                                        {kVol, &m_model.m_vol}};
    // ChangeValue sends no text event, unlike SetValue, so filling the fields looks like no edit
    // by the user.
    for (const auto& [id, text] : edits) Find<wxTextCtrl>(this, id)->ChangeValue(FromCp(*text));
    Find<wxSpinCtrl>(this, kInterval)->SetValue(m_model.m_interval);
    UpdateEnabled();
}

void CEditDDEDlg::ReadControls() {
    m_model.m_single = Find<wxRadioButton>(this, kSingle)->GetValue();
    m_model.m_comma = Find<wxRadioButton>(this, kComma)->GetValue();
    m_model.m_formula = ToCp(Find<wxTextCtrl>(this, kFormula)->GetValue());
    m_model.m_last = ToCp(Find<wxTextCtrl>(this, kLast)->GetValue());
    m_model.m_high = ToCp(Find<wxTextCtrl>(this, kHigh)->GetValue());
    m_model.m_low = ToCp(Find<wxTextCtrl>(this, kLow)->GetValue());
    m_model.m_vol = ToCp(Find<wxTextCtrl>(this, kVol)->GetValue());
    const int interval = Find<wxSpinCtrl>(this, kInterval)->GetValue();
    // Held to the spin control's own range: -5 would be stored as 0 and 4000 as 3600.
    m_model.m_interval = interval < 0 ? 0 : interval > 3600 ? 3600 : interval;
}

void CEditDDEDlg::UpdateEnabled() {
    Find<wxWindow>(this, kSingle)->Enable(m_model.RadiosEnabled());
    Find<wxWindow>(this, kMultiple)->Enable(m_model.RadiosEnabled());
    for (int id : {kFormula, kComma, kTab, kSeparatorLabel}) Find<wxWindow>(this, id)->Enable(m_model.FormulaEnabled());
    for (int id : {kLast, kHigh, kLow, kVol}) Find<wxWindow>(this, id)->Enable(m_model.FourEnabled());
}

// The model must take the controls' last values before its Ok runs; EndModal then makes ShowModal
// return wxID_OK, which RunDdeSettingsCommand waits for.
void CEditDDEDlg::OnOk(wxCommandEvent&) {
    ReadControls();
    m_model.Ok();
    EndModal(wxID_OK);
}

void RunDdeSettingsCommand(wxWindow* parent) {
    const DDE_APP_SERVICES app = MakeDdeServices();
    CEditDdeModel model;
    model.Load(app, std::string(g_config.GetDataPath()) + dde::kInfoFile, DdeClient().Profile().m_timerInterval);
    // The dialog keeps a reference to the model, so the model is declared first and outlives it; a
    // cancelled dialog changes only this local model.
    CEditDDEDlg dlg(model);
    if (!dlg.CreateFromTemplate(parent)) return;
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return;
    ApplyDdeSettings(DdeClient(), model, app);
}
