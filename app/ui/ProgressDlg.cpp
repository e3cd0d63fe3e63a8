/*
 * Runs a modeless progress box over a disabled owner window. Range, step, position and the cancel
 * flag live in m_model, and the gauge and label only mirror it, so the model can be set before
 * Create and keeps counting without a box. StepIt, MoveTo and CheckCancelButton pump events first,
 * which is when a click on Cancel reaches the model. Unless m_takesServerWaits is off, the box
 * also holds the server's wait hook from Create until DestroyWindow.
 */
#include "app/ui/ProgressDlg.h"

#include "shell/KestroApp.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalState.h"
#include "res/Resources.h"
#include "res/StringTable.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <algorithm>
#include <climits>

CProgressDlg::CProgressDlg(unsigned captionId) {
    if (captionId != 0)
        m_captionId = captionId;
}

CProgressDlg::CProgressDlg(const Template& layout) : m_template(layout) {}

CProgressDlg::~CProgressDlg() {
    if (m_dlg)
        DestroyWindow();
}

bool CProgressDlg::Create(wxWindow* parent) {
    wxWindow* owner = parent ? wxGetTopLevelParent(parent) : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    m_owner = owner;
    // Only an owner found enabled is disabled and noted, so DestroyWindow does not enable a window
    // that was already disabled before this box.
    if (owner && owner->IsEnabled()) {
        pv::ui::DisableTopWindow(owner);
        m_ownerDisabled = true;
    }
    res::LoadResources();
    auto* dlg = new wxDialog;
    if (!pv::ui::LoadDialogTemplate(dlg, parent, m_template.name)) {
        delete dlg;
        if (m_ownerDisabled && m_owner)
            m_owner->Enable();
        m_ownerDisabled = false;
        return false;
    }
    m_dlg = dlg;
    m_bar = dynamic_cast<wxGauge*>(dlg->FindWindow(m_template.barId));
    m_label = dynamic_cast<wxStaticText*>(dlg->FindWindow(m_template.labelId));
    // Cancel goes to OnCancel; the window stays until its user destroys it.
    dlg->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);
    dlg->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
        OnCancel();
        if (e.CanVeto())
            e.Veto();
    });
    dlg->SetEscapeId(wxID_CANCEL);
    dlg->SetAffirmativeId(wxID_CANCEL);
    if (m_template.captionFromTable)
        dlg->SetTitle(pv::ui::FromCp(std::string(res::LoadString(static_cast<int>(m_captionId)))));
    // A range set before Create may not start at 0, so the position is moved to its lower bound
    // and the bar opens empty.
    m_model.SetPos(m_model.Lower());
    UpdateBar();
    dlg->CentreOnParent();
    dlg->Show();
    // A server call made while the box shows keeps it painted and ends when
    // Cancel is pressed; the loop's next CheckCancelButton still reports it.
    if (m_takesServerWaits) {
        m_previousWait = theApp.m_server.GetWaitHook();
        m_waitInstalled = true;
        theApp.m_server.SetWaitHook([this] {
            PumpMessages();
            return !m_model.CancelPending();
        });
    }
    if (auto* cancel = dlg->FindWindow(wxID_CANCEL))
        cancel->SetFocus();
    return true;
}

int CProgressDlg::SetRange(int lower, int upper) {
    // Each bound keeps only its low 16 bits here: 0 to 100 answers 6553600 (100 << 16), and an
    // upper bound of 65536 answers 0. The model itself holds the full values.
    const int previous = static_cast<int>((static_cast<uint32_t>(m_model.Lower()) & 0xFFFF) |
                                         (static_cast<uint32_t>(m_model.Upper()) << 16));
    m_model.SetRange(lower, upper);
    UpdateBar();
    return previous;
}

int CProgressDlg::SetStep(int step) {
    const int previous = m_model.Step();
    m_model.SetStep(step);
    return previous;
}

void CProgressDlg::UpdateBar() {
    if (!m_bar)
        return;
    // Two int bounds can lie further apart than an int holds, hence 64 bits. Bounds 50 and 250
    // with position 100 give a gauge range of 200 and a value of 50.
    const int64_t span = int64_t(m_model.Upper()) - m_model.Lower();
    // The gauge counts from 0; an empty range shows an empty bar.
    m_bar->SetRange(span > 0 ? static_cast<int>(std::min<int64_t>(span, INT32_MAX)) : 1);
    const int64_t value = int64_t(m_model.Pos()) - m_model.Lower();
    m_bar->SetValue(span > 0 ? static_cast<int>(std::clamp<int64_t>(value, 0, span)) : 0);
}

void CProgressDlg::UpdateLabel(int64_t position) {
    if (!m_label)
        return;
    const wxString text =
        pv::ui::FromCp(CProgressModel::PercentText(m_model.Lower(), m_model.Upper(), position));
    // Replaced only when it changes, so the label does not flicker.
    if (m_label->GetLabel() != text)
        m_label->SetLabel(text);
}

int CProgressDlg::StepIt() {
    PumpMessages();
    const int before = m_model.StepIt();
    UpdateBar();
    // The model answers with the position before the step, so the step is added for the label:
    // from 20 with step 10 it shows the percentage for 30.
    UpdateLabel(int64_t(before) + m_model.Step());
    return before;
}

void CProgressDlg::MoveTo(int position) {
    PumpMessages();
    m_model.SetPos(position);
    UpdateBar();
    UpdateLabel(position);
}

bool CProgressDlg::CheckCancelButton() {
    PumpMessages();
    return m_model.TakeCancel();
}

void CProgressDlg::PumpMessages() {
    if (!m_dlg)
        return;
    // The box (and its owner) stay alive while events run inside the pump.
    pv::ui::BusyGuard ownerGuard(m_owner);
    pv::ui::PumpPendingEvents(m_dlg);
}

bool CProgressDlg::DestroyWindow() {
    // The installed hook captures this object, so it must be replaced before the object goes. The
    // flag keeps a second call from overwriting the server's hook with an empty one.
    if (m_waitInstalled) theApp.m_server.SetWaitHook(std::move(m_previousWait));
    m_waitInstalled = false;
    m_previousWait = nullptr;
    if (m_ownerDisabled && m_owner)
        m_owner->Enable();
    m_ownerDisabled = false;
    // The pointers are cleared before the window goes, so later updates and pumps return early and
    // a repeated call answers false.
    wxDialog* dlg = m_dlg;
    m_dlg = nullptr;
    m_bar = nullptr;
    m_label = nullptr;
    if (!dlg)
        return false;
    dlg->Hide();
    pv::ui::BusyGuard::SafeDestroy(dlg);
    return true;
}

std::string CProgressDlg::GetLabelText() const {
    return m_label ? pv::ui::ToCp(m_label->GetLabel()) : std::string();
}
