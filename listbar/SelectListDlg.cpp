/*
 * Connects two modal dialogs to their models. Each constructor loads its template, opens the
 * model, fills the controls from it and binds the events. The state lives in the models: the
 * handlers pass choices to them and refresh the controls that depend on those choices. The static
 * Run functions show the dialog and tell whether OK ended it, and the caller then reads the
 * outcome from the model it passed in.
 */
#include "listbar/SelectListDlg.h"

#include "listbar/ListDialogs.h"
#include "platform/ui/DialogTemplate.h"

#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

using namespace listchanges;

using listdlg::FromYmd;
using listdlg::ToYmd;

CGetListDlg::CGetListDlg(wxWindow* parent, CGetListModel& model) : m_model(model) {
    pv::ui::LoadDialogTemplate(this, parent, "3628");
    m_categoryCombo = dynamic_cast<wxChoice*>(FindWindow(1857));
    m_listBox = dynamic_cast<wxListBox*>(FindWindow(1794));
    // Open has to precede reading the categories. SetSelection on a wxChoice sends no event, so
    // ShowLists is called by hand below to fill the list the first time.
    m_model.Open();
    for (const auto& c : m_model.Categories()) m_categoryCombo->Append(pv::ui::FromCp(c));
    m_categoryCombo->SetSelection(0);
    m_categoryCombo->Enable(!m_model.m_ownListsOnly);
    ShowLists();
    m_categoryCombo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
        m_model.ChooseCategory(m_categoryCombo->GetSelection());
        ShowLists();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // With nothing selected GetSelection gives wxNOT_FOUND (-1), which goes to Accept as it
        // is.
        m_model.Accept(m_listBox->GetSelection());
        EndModal(wxID_OK);
    }, wxID_OK);
    m_listBox->Bind(wxEVT_LISTBOX_DCLICK, [this](wxCommandEvent&) {
        m_model.Accept(m_listBox->GetSelection());
        EndModal(wxID_OK);
    });
}

void CGetListDlg::ShowLists() {
    m_listBox->Clear();
    for (const auto& t : m_model.Titles()) m_listBox->Append(pv::ui::FromCp(t));
}

bool CGetListDlg::Run(wxWindow* parent, CGetListModel* model) {
    CGetListDlg dlg(parent, *model);
    dlg.CentreOnParent();
    return dlg.ShowModal() == wxID_OK;
}

CListChangesDlg::CListChangesDlg(wxWindow* parent, CListChangesModel& model, const CISList& activeList)
    : m_model(model) {
    pv::ui::LoadDialogTemplate(this, parent, "3650");
    m_model.Open(activeList);
    SetTitle(pv::ui::FromCp(m_model.Caption()));
    if (auto* from = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kFromDate))) from->SetValue(FromYmd(m_model.m_fromDate));
    if (auto* to = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kToDate))) to->SetValue(FromYmd(m_model.m_toDate));
    if (auto* current = dynamic_cast<wxRadioButton*>(FindWindow(kCurrentVersion))) current->SetValue(true);
    for (int id : {kAdditions, kDeletions, kCurrentVersion, kPreviousVersion})
        Bind(wxEVT_RADIOBUTTON, [this, id](wxCommandEvent&) {
            // The choice reaches the model at once, even if the dialog is cancelled later; the
            // dates are copied back only on OK.
            m_model.Choose(id);
            Apply();
        }, id);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (auto* from = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kFromDate))) m_model.m_fromDate = ToYmd(from->GetValue());
        if (auto* to = dynamic_cast<wxDatePickerCtrl*>(FindWindow(kToDate))) m_model.m_toDate = ToYmd(to->GetValue());
        EndModal(wxID_OK);
    }, wxID_OK);
    Apply();
}

void CListChangesDlg::Apply() {
    // The model decides which date controls are usable, so this runs at the end of construction
    // and after each radio choice.
    for (int id : {kFromDate, kFromLabel, kToDate, kToLabel})
        if (wxWindow* w = FindWindow(id)) w->Enable(m_model.IsEnabled(id));
    if (auto* label = dynamic_cast<wxStaticText*>(FindWindow(kToLabel)))
        label->SetLabel(pv::ui::FromCp(m_model.ToLabel()));
}

bool CListChangesDlg::Run(wxWindow* parent, CListChangesModel* model, const CISList& activeList) {
    CListChangesDlg dlg(parent, *model, activeList);
    dlg.CentreOnParent();
    return dlg.ShowModal() == wxID_OK;
}
