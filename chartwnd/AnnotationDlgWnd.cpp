// The "Add Annotation" window and the runners of the chart's dialogs.
#include "chartwnd/AnnotationDlgWnd.h"

#include "chartwnd/AnnotationDlg.h"
#include "chartwnd/StopLossDlg.h"
#include "chartwnd/TrendlineDlg.h"

#include "controls/SmallControlsWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "data/KestroBlock.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/GlyphLibrary.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/image.h>
#include <wx/mimetype.h>
#include <wx/textctrl.h>
#include <wx/utils.h>
#include <wx/valtext.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Null when no application object exists, and DialogParent then gives the dialogs no parent.
wxWindow* DialogParent() { return wxTheApp ? wxTheApp->GetTopWindow() : nullptr; }

// Packs a date into one number, year first: 5 March 2024 gives 2024 * 10000 + 3 * 100 + 5 =
// 20240305. wxDateTime counts months from 0, hence the + 1. An invalid date gives 0, which stands
// for no date.
int YmdOf(const wxDateTime& d) {
    return d.IsValid() ? d.GetYear() * 10000 + (static_cast<int>(d.GetMonth()) + 1) * 100 + d.GetDay() : 0;
}

} // namespace

// Ties the template's controls to `dlg`: text and check boxes through validators holding pointers
// to its members, icon, date and access list by hand. `dlg` and `window` must therefore both
// outlive the OK handler bound here.
bool CreateAddAnnDlg(wxDialog& window, wxWindow* parent, CAddAnnDlg& dlg) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(&window, parent, "3532")) return false;
    window.SetTitle(pv::ui::FromCp(dlg.Caption()));
    if (auto* link = FindDialogControl<wxTextCtrl>(window, CAddAnnDlg::kLinkSymbols)) {
        link->SetValidator(pv::ui::TextExchange(&dlg.m_linkSymbols));
        link->Enable(dlg.m_addMode != 0);
    }
    if (auto* text = FindDialogControl<wxTextCtrl>(window, CAddAnnDlg::kText))
        text->SetValidator(pv::ui::TextExchange(&dlg.m_text));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddAnnDlg::kDisplay))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_display));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddAnnDlg::kTextOnChart))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_textOnChart));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddAnnDlg::kAutoPlacement))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_autoPlacement));
    if (auto* date = FindDialogControl<wxDatePickerCtrl>(window, CAddAnnDlg::kDate)) {
        // The reverse of YmdOf: 20240305 gives day 5, month 3 - 1 = 2 (March, counted from 0) and
        // year 2024.
        if (dlg.m_date > 0) {
            wxDateTime d(dlg.m_date % 100, static_cast<wxDateTime::Month>(dlg.m_date / 100 % 100 - 1),
                         dlg.m_date / 10000);
            date->SetValue(d);
        } else {
            // The invalid date shows as no date, and YmdOf turns it back into 0 on OK.
            date->SetValue(wxDefaultDateTime);
        }
    }
    // the glyph library's pictures 100, 101, ... (item k = glyph k)
    if (auto* icons = FindDialogControl<CBitmapCombo>(window, CAddAnnDlg::kIcon)) {
        const int count = CAddAnnDlg::IconCount(g_hGlyphLib.get());
        for (int k = 0; k < count; ++k) icons->AppendPicture(100 + k);
        const int sel = dlg.IconSelection();
        // An icon number past the end of the glyph library falls back to the first picture.
        icons->SetSelection(sel < count ? sel : 0);
    }
    // Shared with the OK handler, which runs after this function has returned. The selected row is
    // looked up in the very list that filled the control, so row and id cannot drift apart.
    auto items = std::make_shared<std::vector<ACCESS_ITEM>>(CAddAnnDlg::LoadAccessItems(g_pServerSession));
    if (auto* access = FindDialogControl<wxChoice>(window, CAddAnnDlg::kAccess)) {
        for (const ACCESS_ITEM& item : *items) access->Append(pv::ui::FromCp(item.name));
        access->SetSelection(dlg.AccessSelection(*items));
    }
    // Must follow the SetValidator calls, since it is the validators that copy the members into
    // the controls.
    window.TransferDataToWindow();
    pv::ui::BindDialogHelp(window, g_config.GetHelpFilePath(), CAddAnnDlg::kHelpContext);
    // The handler does not call Skip, so wxDialog's own OK handling does not run; it has to
    // transfer the data and end the dialog itself.
    window.Bind(wxEVT_BUTTON, [&window, &dlg, items](wxCommandEvent&) {
        // Comes before Accept so that the text and check box members already hold the user's input
        // when Accept runs.
        window.TransferDataFromWindow();
        auto* icons = FindDialogControl<CBitmapCombo>(window, CAddAnnDlg::kIcon);
        auto* date = FindDialogControl<wxDatePickerCtrl>(window, CAddAnnDlg::kDate);
        auto* access = FindDialogControl<wxChoice>(window, CAddAnnDlg::kAccess);
        const int sel = access ? access->GetSelection() : -1;
        // A missing control or an empty selection is passed on as -1 for the icon and access id,
        // and as 0 for the date.
        dlg.Accept(icons ? icons->GetSelection() : -1, date ? YmdOf(date->GetValue()) : 0,
                   sel >= 0 && sel < static_cast<int>(items->size()) ? (*items)[static_cast<size_t>(sel)].id : -1);
        window.EndModal(wxID_OK);
    }, wxID_OK);
    return true;
}

bool CreateStopLossDlg(wxDialog& window, wxWindow* parent, CStopLossDlg& dlg) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(&window, parent, "3720")) return false;
    if (auto* c = FindDialogControl<wxCheckBox>(window, CStopLossDlg::kSave))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_save));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CStopLossDlg::kExtend))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_extend));
    if (auto* t = FindDialogControl<wxTextCtrl>(window, CStopLossDlg::kPercent)) {
        // This validator has no string to exchange with, so the transfer calls leave the
        // percentage alone; it is written below and read back in the OK handler.
        t->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        t->ChangeValue(wxString::Format("%d", dlg.m_percent));
    }
    window.TransferDataToWindow();
    window.Bind(wxEVT_BUTTON, [&window, &dlg](wxCommandEvent&) {
        window.TransferDataFromWindow();
        if (auto* t = FindDialogControl<wxTextCtrl>(window, CStopLossDlg::kPercent)) {
            long v = 0;
            // ToLong fails on empty text and on trailing characters, so both are turned down like
            // a value outside 0 to 100000. Returning before EndModal keeps the dialog open with
            // the focus in the field.
            if (!t->GetValue().ToLong(&v) || v < 0 || v > 100000) {
                pv::MessageBox("Please enter a whole number.", pv::MB_ICONEXCLAMATION);
                t->SetFocus();
                return;
            }
            dlg.m_percent = static_cast<int>(v);
        }
        window.EndModal(wxID_OK);
    }, wxID_OK);
    return true;
}

namespace {

// Shows one dialog modally; the shared `Dialog` type makes a core and a creator that don't match a
// compile error. A template that fails to load comes back as IDCANCEL, so callers see it as a
// cancelled dialog.
template <class Dialog>
int RunWindow(Dialog& dlg, bool (*create)(wxDialog&, wxWindow*, Dialog&)) {
    wxDialog window;
    if (!create(window, DialogParent(), dlg)) return pv::IDCANCEL;
    window.CentreOnParent();
    return window.ShowModal() == wxID_OK ? pv::IDOK : pv::IDCANCEL;
}

} // namespace

// Fills only empty runners, so one that was set earlier, such as a test's, stays in place.
void InstallAnnotationDialogs() {
    if (!CAddAnnDlg::s_runner) CAddAnnDlg::s_runner = [](CAddAnnDlg& d) { return RunWindow(d, &CreateAddAnnDlg); };
    if (!CAddTrendDlg::s_runner)
        CAddTrendDlg::s_runner = [](CAddTrendDlg& d) { return RunWindow(d, &CreateAddTrendDlg); };
    if (!CStopLossDlg::s_runner)
        CStopLossDlg::s_runner = [](CStopLossDlg& d) { return RunWindow(d, &CreateStopLossDlg); };
    if (!CMsgBoxPrompt::s_runner)
        CMsgBoxPrompt::s_runner = [](CMsgBoxPrompt& d) { return RunWindow(d, &CreateMsgBoxPrompt); };
}
