/*
 * Reads the merge radio button both to enable the name controls while the dialog is open and, on
 * OK, to fill m_merge and m_tabName, which RunMultiListMonitorDialog copies out.
 */
#include "listbar/MultiListMonDlg.h"

#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>

CMultiListMonDlg::CMultiListMonDlg(wxWindow* parent) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3735");
    if (auto* merge = dynamic_cast<wxRadioButton*>(FindWindow(kMerge))) merge->SetValue(true);
    // Both buttons are bound, since the event comes from the one just selected: picking kTabEach
    // must disable the name too.
    for (int id : {kMerge, kTabEach})
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { UpdateEnabled(); }, id);
    Bind(wxEVT_BUTTON, &CMultiListMonDlg::OnOk, this, wxID_OK);
    // SetValue sends no event, so the first state is set by hand.
    UpdateEnabled();
}

void CMultiListMonDlg::UpdateEnabled() {
    auto* merge = dynamic_cast<wxRadioButton*>(FindWindow(kMerge));
    const bool on = merge && merge->GetValue();
    for (int id : {kTabNameLabel, kTabName})
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
}

void CMultiListMonDlg::OnOk(wxCommandEvent&) {
    auto* merge = dynamic_cast<wxRadioButton*>(FindWindow(kMerge));
    m_merge = merge && merge->GetValue() ? 1 : 0;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(FindWindow(kTabName)))
        m_tabName = pv::ui::ToCp(edit->GetValue());
    EndModal(wxID_OK);
}

bool RunMultiListMonitorDialog(wxWindow* parent, bool* merge, std::string* tabName) {
    CMultiListMonDlg dlg(parent);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    // Either pointer may be null, and Cancel writes to neither.
    if (merge) *merge = dlg.m_merge != 0;
    if (tabName) *tabName = dlg.m_tabName;
    return true;
}
