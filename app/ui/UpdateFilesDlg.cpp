/*
 * Runs the modal question about receiving an update and carries the check frequency in and out
 * through m_choice. Ask seeds m_choice, loads the template, gives the optional hook its turn and
 * then starts the modal loop. Both buttons end in End, which reads the radio buttons back before
 * the dialog closes, so Ask can copy the choice out whatever the answer was.
 */
#include "app/ui/UpdateFilesDlg.h"

#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/app.h>
#include <wx/artprov.h>
#include <wx/radiobut.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/xrc/xmlres.h>

namespace {

constexpr int kIconId = 1635;
constexpr int kAlwaysId = 1636; // + "Check for update"
constexpr int kWeeklyId = 1637;
constexpr int kNeverId = 1638;

bool IsChecked(const wxWindow* dlg, int id) {
    const auto* radio = dynamic_cast<const wxRadioButton*>(dlg->FindWindow(id));
    return radio && radio->GetValue();
}

} // namespace

CUpdateFilesDlg::CUpdateFilesDlg() = default;

bool CUpdateFilesDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!wxXmlResource::Get()->LoadDialog(this, parent, "3579"))
        return false;
    // The question runs over two lines within the template's width.
    if (auto* question = dynamic_cast<wxStaticText*>(FindWindow(XRCID("ID_UPDATE_QUESTION"))))
        question->Wrap(question->GetSize().x);
    pv::ui::FitTemplateLayout(this);
    m_icon = dynamic_cast<wxStaticBitmap*>(FindWindow(kIconId));
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent&) { OnInitDialog2(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK2(); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel2(); }, wxID_CANCEL);
    return true;
}

int CUpdateFilesDlg::DoModal(wxWindow* parent) {
    // Ask has already created the window so that its hook can reach the controls; the handle check
    // keeps the template from being loaded and the handlers from being bound a second time.
    if (!GetHandle() && !CreateFromTemplate(parent))
        return wxID_CANCEL;
    CentreOnParent();
    return ShowModal();
}

void CUpdateFilesDlg::OnInitDialog2() {
    if (m_icon)
        m_icon->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX, m_icon->GetSize()));
    if (m_choice < 0 || m_choice > 2)
        return; // no button of its own: the first of the group stays
    // Relies on the three radio ids being consecutive in the order of the choices: choice 2 gives
    // 1636 + 2 = 1638, the "never" button.
    if (auto* radio = dynamic_cast<wxRadioButton*>(FindWindow(kAlwaysId + m_choice)))
        radio->SetValue(true);
}

int CUpdateFilesDlg::CheckedChoice() const {
    if (IsChecked(this, kWeeklyId))
        return 1;
    if (IsChecked(this, kNeverId))
        return 2;
    return 0;
}

void CUpdateFilesDlg::End(int answer) {
    m_choice = CheckedChoice();
    // EndModal is valid only inside ShowModal, so a handler called without a modal loop just
    // records the answer and hides the window.
    if (IsModal()) {
        EndModal(answer);
    } else {
        SetReturnCode(answer);
        Hide();
    }
}

void CUpdateFilesDlg::OnOK2() { End(wxID_OK); }

void CUpdateFilesDlg::OnCancel2() { End(wxID_CANCEL); }

int CUpdateQuestion::Ask(int* choice) {
    wxWindow* parent = m_parent ? m_parent : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    CUpdateFilesDlg dlg;
    dlg.m_choice = *choice;
    // When the template cannot be loaded the answer is IDCANCEL and *choice keeps the caller's
    // value.
    if (!dlg.CreateFromTemplate(parent))
        return pv::IDCANCEL;
    if (m_beforeModal)
        m_beforeModal(dlg);
    const int answer = dlg.DoModal(parent);
    *choice = dlg.m_choice;
    return answer == wxID_OK ? pv::IDOK : pv::IDCANCEL;
}
