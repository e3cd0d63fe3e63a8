/*
 * Runs the modal Save Filter dialog over the caller's values. The controls are filled from
 * *values, OK is refused while the description is empty, and the controls are read back only after
 * OK, so a cancel or a template without the expected controls returns false and leaves *values as
 * it was.
 */
#include "filterwnd/SaveFilterDlg.h"

#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

bool RunSaveFilterDialog(wxWindow* parent, SAVE_FILTER_VALUES* values,
                         const std::vector<workfilter::ACCESS_ENTRY>& access) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3643")) return false;
    auto* name = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1874));
    auto* desc = dynamic_cast<wxTextCtrl*>(dlg.FindWindow(1310));
    auto* type = dynamic_cast<wxChoice*>(dlg.FindWindow(1889));
    auto* rights = dynamic_cast<wxChoice*>(dlg.FindWindow(1875));
    if (!name || !desc || !type || !rights) return false;
    name->SetValue(pv::ui::FromCp(values->name));
    desc->SetValue(pv::ui::FromCp(values->description));
    type->Append("Buy");
    type->Append("Sell");
    type->SetSelection(values->typeIndex == 1 ? 1 : 0);
    for (size_t i = 0; i < access.size(); ++i) {
        rights->Append(pv::ui::FromCp(access[i].name));
        // The first entry with the wanted id wins; without a match the choice stays unselected.
        if (access[i].id == values->access && rights->GetSelection() < 0) rights->SetSelection(static_cast<int>(i));
    }
    if (values->readOnly)
        for (wxWindow* w : {static_cast<wxWindow*>(name), static_cast<wxWindow*>(desc), static_cast<wxWindow*>(type),
                            static_cast<wxWindow*>(rights)})
            w->Disable();
    // The handler does not skip the event, so the dialog's own OK handling does not close it
    // behind the message; EndModal is the way out with OK.
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) {
        if (desc->GetValue().empty()) {
            pv::MessageBox("Please enter a Filter Description", pv::MB_OK | pv::MB_ICONEXCLAMATION);
            desc->SetFocus();
            return;
        }
        dlg.EndModal(wxID_OK);
    }, wxID_OK);
    dlg.CentreOnParent();
    if (dlg.ShowModal() != wxID_OK) return false;
    values->name = pv::ui::ToCp(name->GetValue());
    values->description = pv::ui::ToCp(desc->GetValue());
    values->typeIndex = type->GetSelection() == 1 ? 1 : 0;
    const int at = rights->GetSelection();
    // The selection is an index into `access`, as the entries were appended in that order. With
    // nothing selected the old access is kept.
    if (at >= 0 && at < static_cast<int>(access.size())) values->access = access[static_cast<size_t>(at)].id;
    return true;
}
