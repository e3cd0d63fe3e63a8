/*
 * Runs a modeless search box whose text and check box are tied to m_text and m_setList by
 * validators. CreateFromTemplate has to succeed before the dialog is shown, as it loads the
 * controls and binds their events. Each search first pulls the controls' values back into the
 * members, then hands text, direction and the list option to the owner's core.
 */
#include "listbar/FindDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "listbar/IListView.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

CFindDlg::CFindDlg(CIListView* owner, const std::string& text) : m_text(text), m_owner(owner) {}

bool CFindDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "3653")) return false;
    if (auto* edit = FindWindow(kText)) edit->SetValidator(pv::ui::TextExchange(&m_text));
    if (auto* check = FindWindow(kSetList)) check->SetValidator(pv::ui::CheckExchange(&m_setList));
    TransferDataToWindow();
    // Both buttons start grey even when the constructor was given a text; a change of the text or
    // the bar's EnableFindButtons wakes them.
    EnableNext(false);
    EnablePrevious(false);
    Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnTextChange(); }, kText);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); }, kNext);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrevious(); }, kPrevious);
    Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { TransferDataFromWindow(); }, kSetList);
    // Closing only hides the dialog; the bar destroys it with itself.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Hide(); });
    // Escape closes it, wherever in it the keyboard is: it has no Cancel
    // button for the toolkit to press.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() != WXK_ESCAPE || e.HasAnyModifiers()) {
            // Other keys must be skipped, or typing would never reach the text field.
            e.Skip();
            return;
        }
        Close();
    });
    return true;
}

void CFindDlg::EnableNext(bool on) {
    if (auto* b = FindWindow(kNext)) b->Enable(on);
}

void CFindDlg::EnablePrevious(bool on) {
    if (auto* b = FindWindow(kPrevious)) b->Enable(on);
}

void CFindDlg::OnTextChange() {
    TransferDataFromWindow();
    EnableNext(!m_text.empty());
    EnablePrevious(!m_text.empty());
}

void CFindDlg::Search(int direction) {
    TransferDataFromWindow();
    // OnNext and OnPrevious can be called directly, so the empty text is caught here as well as by
    // the grey buttons.
    if (m_text.empty()) {
        pv::MessageBox("Enter Search Text", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    m_owner->Core().FindText(m_text, direction, m_setList != 0);
}
