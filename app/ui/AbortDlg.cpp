/*
 * Runs a modeless cancel box beside a polling procedure. CreateModeless clears g_printAborted and
 * publishes the box in g_hAbortDlg; PrintAbortProc then pumps events, so a Cancel click can set
 * the flag it reads. The flag is separate from the box, so the abort can still be read once the
 * box is gone.
 */
#include "app/ui/AbortDlg.h"

#include "platform/ui/BusyGuard.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/button.h>
#include <wx/stattext.h>

bool g_printAborted = false;
CAbortDlg* g_hAbortDlg = nullptr;

CAbortDlg::CAbortDlg(wxWindow* parent) : m_parentWindow(parent) {}

bool CAbortDlg::CreateModeless() {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, m_parentWindow, "3518"))
        return false;
    FindWindow(1007)->SetValidator(pv::ui::TextExchange(&m_text));
    Bind(wxEVT_BUTTON, &CAbortDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent e;
        OnCancelButton(e);
    });
    // Destroy events of child windows also propagate up to here, hence the check on the event's
    // own window.
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& e) {
        if (e.GetWindow() == this && g_hAbortDlg == this)
            g_hAbortDlg = nullptr;
        e.Skip();
    });
    TransferDataToWindow();
    g_printAborted = false;
    g_hAbortDlg = this;
    CentreOnParent();
    Show();
    return true;
}

void CAbortDlg::OnCancelButton(wxCommandEvent&) {
    // One Cancel only: the box is gone afterwards.
    if (g_hAbortDlg != this)
        return;
    g_printAborted = true;
    // Cleared before the destroy, so a later DestroyAbortDialog finds null and does nothing.
    g_hAbortDlg = nullptr;
    Hide();
    pv::ui::BusyGuard::SafeDestroy(this);
}

bool PrintAbortProc() {
    if (!g_printAborted)
        pv::ui::PumpPendingEvents(g_hAbortDlg);
    return !g_printAborted;
}

void DestroyAbortDialog() {
    if (CAbortDlg* dlg = g_hAbortDlg) {
        g_hAbortDlg = nullptr;
        dlg->Hide();
        pv::ui::BusyGuard::SafeDestroy(dlg);
    }
}
