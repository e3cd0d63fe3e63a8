/*
 * Shows the trendline upload, analysis and results dialogs with wxWidgets and moves their state
 * between the option structs and the controls. Each function loads a template, looks its controls
 * up by id, fills them, runs the dialog modally and copies the controls back. Lookups may yield
 * null, so every control is tested before use. UploadLegacyTrendlines is the one full sequence
 * here: choose access, upload under a progress box, then report.
 */
#include "chartwnd/ChartExportWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroData.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalState.h"
#include "res/Resources.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/dialog.h>
#include <wx/progdlg.h>

bool RunUploadTrendDialog(wxWindow* parent, ACCESS_CHOICES& choices) {
    res::LoadResources();
    wxDialog dlg;
    // A template that fails to load is answered like Cancel, so the caller uploads nothing.
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3671")) return false;
    auto* combo = dynamic_cast<wxChoice*>(dlg.FindWindow(1875));
    if (combo) {
        for (const std::string& name : choices.names) combo->Append(pv::ui::FromCp(name));
        if (choices.selected >= 0) combo->SetSelection(choices.selected);
    }
    if (dlg.ShowModal() != wxID_OK) return false;
    // With nothing selected this is -1, which ChosenAccess turns into access 0.
    if (combo) choices.selected = combo->GetSelection();
    return true;
}

void UploadLegacyTrendlines(wxWindow* parent) {
    if (!g_pLocalData) return;
    ACCESS_CHOICES choices = LoadAccessChoices(theApp.m_server);
    if (!RunUploadTrendDialog(parent, choices)) return;
    const int access = ChosenAccess(choices);
    // Created on the first step call, when the symbol total is known; with no local trendlines
    // step is never called and no box appears.
    std::unique_ptr<wxProgressDialog> progress;
    const TREND_UPLOAD_RESULT result = UploadLocalTrendlines(
        theApp.m_server, *g_pLocalData, g_config.GetUserPath(), access, [&](int done, int total) {
            if (!progress)
                progress = pv::ui::OpenProgressBox("Uploading Trendlines", "", std::max(1, total), parent,
                                                   wxPD_CAN_ABORT | wxPD_APP_MODAL | wxPD_AUTO_HIDE);
            // Update returns false once the user presses Cancel, and that value ends the upload
            // after the current symbol. The position is clamped because it must not exceed the
            // box's maximum.
            return progress->Update(std::min(done, std::max(1, total)));
        });
    // The application-modal progress box has to be gone before the report opens.
    progress.reset();
    pv::MessageBox(UploadReport(result),
                   pv::MB_OK | (result.refusals.empty() && !result.noStore ? pv::MB_ICONINFORMATION
                                                                             : pv::MB_ICONEXCLAMATION));
}

bool RunTrendAnalysisDialog(wxWindow* parent, TREND_ANALYSIS_OPTIONS& o) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3706")) return false;
    auto* update = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2083));
    auto* alarms = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2158));
    auto* date = dynamic_cast<wxDatePickerCtrl*>(dlg.FindWindow(2085));
    wxWindow* label = dlg.FindWindowByName("ID_TREND_SINCE_LABEL");
    if (o.stockMode)
        dlg.SetTitle("Stock Analysis");
    else if (alarms)
        alarms->Hide();
    // wxDateTime counts months from 0: 20240315 splits into day 15, month 3 - 1 = 2 (March) and
    // year 2024. Reading the control back adds the 1 again.
    if (date && o.since > 0)
        date->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(o.since % 100),
                                  static_cast<wxDateTime::Month>(o.since / 100 % 100 - 1), o.since / 10000));
    auto enable = [&] {
        const bool on = update && update->GetValue();
        if (date) date->Enable(on);
        if (label) label->Enable(on);
    };
    if (update) update->SetValue(o.updateDate != 0);
    if (alarms) alarms->SetValue(o.filterAlarms != 0);
    // SetValue sends no checkbox event, so the date and its label need this call to match the
    // initial tick; the binding below handles later clicks.
    enable();
    dlg.Bind(wxEVT_CHECKBOX, [&](wxCommandEvent&) { enable(); }, 2083);
    if (dlg.ShowModal() != wxID_OK) return false;
    o.updateDate = update && update->GetValue() ? 1 : 0;
    // Outside stock mode the box is hidden but still holds the value set above, so the caller's
    // choice comes back unchanged apart from being made 0 or 1.
    o.filterAlarms = alarms && alarms->GetValue() ? 1 : 0;
    if (date) {
        const wxDateTime d = date->GetValue();
        // The date is read even while its control is disabled; TrendAnalysisCall ignores it unless
        // updateDate is set.
        o.since = d.IsValid() ? d.GetYear() * 10000 + (static_cast<int>(d.GetMonth()) + 1) * 100 + d.GetDay() : 0;
    }
    return true;
}

int RunTrendResultsDialog(wxWindow* parent, TREND_RESULTS& r) {
    res::LoadResources();
    wxDialog dlg;
    if (!pv::ui::LoadDialogTemplate(&dlg, parent, "3732")) return wxID_CANCEL;
    pv::ui::BindDialogHelp(dlg, g_config.GetHelpFilePath(), kTrendResultsHelpContext);
    // Has to come before the check boxes are filled, since it derives the two load flags from what
    // there is to load.
    r.OnInitDialog();
    if (wxWindow* w = dlg.FindWindow(1428)) w->SetLabel(pv::ui::FromCp(r.violationsText));
    if (wxWindow* w = dlg.FindWindow(2151)) w->SetLabel(pv::ui::FromCp(r.alarmsText));
    for (int id : {1312, 1311})
        if (wxWindow* w = dlg.FindWindow(id)) w->Enable(r.ActionsEnabled());
    auto* violations = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2155));
    auto* alarms = dynamic_cast<wxCheckBox*>(dlg.FindWindow(2156));
    // With a list choice, a box is enabled only if its kind of result exists. Otherwise both boxes
    // and their group are hidden.
    if (r.showListChoice) {
        if (violations) {
            violations->SetValue(r.loadViolations != 0);
            violations->Enable(r.haveViolations != 0);
        }
        if (alarms) {
            alarms->SetValue(r.loadAlarms != 0);
            alarms->Enable(r.haveAlarms != 0);
        }
    } else {
        for (wxWindow* w : {static_cast<wxWindow*>(violations), static_cast<wxWindow*>(alarms),
                            dlg.FindWindowByName("ID_TREND_LIST_GROUP")})
            if (w) w->Hide();
    }
    auto take = [&] {
        r.loadViolations = violations && violations->GetValue() ? 1 : 0;
        r.loadAlarms = alarms && alarms->GetValue() ? 1 : 0;
    };
    // Both action buttons end the dialog with their own negative codes, so the caller can tell
    // them from the standard button ids.
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { take(); dlg.EndModal(kTrendResultsBrowse); }, 1312);
    dlg.Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { take(); dlg.EndModal(kTrendResultsReport); }, 1311);
    const int code = dlg.ShowModal();
    // Reads the boxes once more so that closing by any other button also returns the choices; dlg
    // is still alive here, so its controls are valid.
    take();
    return code;
}
