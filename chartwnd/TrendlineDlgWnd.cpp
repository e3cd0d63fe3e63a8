// The "Add Trendline" window and the yes/no prompt with "ask again".
#include "chartwnd/AnnotationDlgWnd.h"
#include "chartwnd/TrendlineDlg.h"

#include "shell/KestroConfig.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

// Packs red into the low byte, green into bits 8 to 15 and blue into bits 16 to 23. Red 255, green
// 128, blue 0 gives 0x0080FF.
pv::gfx::COLORREF FromColour(const wxColour& c) {
    return static_cast<pv::gfx::COLORREF>(c.Red() | c.Green() << 8 | c.Blue() << 16);
}

} // namespace

// Ties the controls to dlg's fields through validators. The handlers keep references to window and
// dlg, so both must live for as long as the dialog can send events.
bool CreateAddTrendDlg(wxDialog& window, wxWindow* parent, CAddTrendDlg& dlg) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(&window, parent, "3563")) return false;
    // Each control is tested before use, so a template without one simply leaves that field as it
    // was.
    if (auto* t = FindDialogControl<wxTextCtrl>(window, CAddTrendDlg::kNote))
        t->SetValidator(pv::ui::TextExchange(&dlg.m_note));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddTrendDlg::kExtend))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_extend));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddTrendDlg::kBold))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_bold));
    if (auto* c = FindDialogControl<wxCheckBox>(window, CAddTrendDlg::kAutoColour))
        c->SetValidator(pv::ui::CheckExchange(&dlg.m_autoColour));
    auto* well = FindDialogControl<wxColourPickerCtrl>(window, CAddTrendDlg::kColour);
    if (well) well->SetColour(*wxWHITE);
    if (auto* alert = FindDialogControl<wxChoice>(window, CAddTrendDlg::kAlert)) {
        // The append order makes a selection's index the position in kAlertNames, and OK stores
        // that index in m_alertMode.
        for (const char* name : CAddTrendDlg::kAlertNames) alert->Append(name);
        alert->SetSelection(dlg.AlertSelection());
    }
    if (auto* sharing = FindDialogControl<wxChoice>(window, CAddTrendDlg::kAccess)) {
        for (const char* name : CAddTrendDlg::kSharingNames) sharing->Append(name);
        // A negative selection leaves the box with nothing chosen.
        if (dlg.SharingSelection() >= 0) sharing->SetSelection(dlg.SharingSelection());
    }
    const std::vector<std::string> prices = dlg.PriceChoices();
    if (auto* price = FindDialogControl<wxComboBox>(window, CAddTrendDlg::kPrice)) {
        for (const std::string& p : prices) price->Append(pv::ui::FromCp(p));
        // An empty list has no item 0 to select. The box and its label are then hidden instead.
        if (!prices.empty()) price->SetSelection(0);
        price->Show(!prices.empty());
        if (wxWindow* label = window.FindWindow(2196)) label->Show(!prices.empty());
    }
    // Must follow the SetValidator calls, since the validators carry the fields into the controls.
    window.TransferDataToWindow();
    if (well) well->Enable(dlg.ColourEnabled());
    window.Bind(wxEVT_CHECKBOX, [&window, &dlg, well](wxCommandEvent&) {
        // Brings the new tick into dlg first, or ColourEnabled would answer from the old state.
        window.TransferDataFromWindow();
        if (well) well->Enable(dlg.ColourEnabled());
    }, CAddTrendDlg::kAutoColour);
    pv::ui::BindDialogHelp(window, g_config.GetHelpFilePath(), CAddTrendDlg::kHelpContext);
    window.Bind(wxEVT_BUTTON, [&window, &dlg, well](wxCommandEvent&) {
        window.TransferDataFromWindow();
        // The alert mode is not among Accept's arguments, so it is stored before that call.
        if (auto* alert = FindDialogControl<wxChoice>(window, CAddTrendDlg::kAlert))
            dlg.m_alertMode = alert->GetSelection();
        auto* sharing = FindDialogControl<wxChoice>(window, CAddTrendDlg::kAccess);
        auto* price = FindDialogControl<wxComboBox>(window, CAddTrendDlg::kPrice);
        // A missing control is passed on as colour 0, sharing -1 or an empty price.
        dlg.Accept(well ? FromColour(well->GetColour()) : 0, sharing ? sharing->GetSelection() : -1,
                   price ? pv::ui::ToCp(price->GetValue()) : std::string());
        // This handler does not skip the event, so wxDialog's own OK handling does not run and the
        // dialog must be ended here.
        window.EndModal(wxID_OK);
    }, wxID_OK);
    return true;
}

// Fills the prompt from dlg, whose m_askAgain stays bound to the check box and so must outlive the
// window.
bool CreateMsgBoxPrompt(wxDialog& window, wxWindow* parent, CMsgBoxPrompt& dlg) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(&window, parent, "3733")) return false;
    if (auto* icon = FindDialogControl<wxStaticBitmap>(window, CMsgBoxPrompt::kIcon))
        icon->SetBitmap(wxArtProvider::GetBitmap(wxART_QUESTION, wxART_MESSAGE_BOX, wxSize(32, 32)));
    if (auto* text = FindDialogControl<wxStaticText>(window, CMsgBoxPrompt::kText))
        text->SetLabel(pv::ui::FromCp(dlg.m_prompt));
    if (auto* check = FindDialogControl<wxCheckBox>(window, CMsgBoxPrompt::kAskAgain)) {
        // An empty caption keeps the label the template gave the box.
        if (!dlg.m_checkCaption.empty()) check->SetLabel(pv::ui::FromCp(dlg.m_checkCaption));
        check->SetValidator(pv::ui::CheckExchange(&dlg.m_askAgain));
    }
    window.TransferDataToWindow();
    return true;
}
