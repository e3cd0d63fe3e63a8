/*
 * Puts the save-layout state on screen as a modal dialog. Create loads the template, fills the
 * list and binds the controls; each click changes the core object first, and UpdateControls then
 * sets the radio buttons and enabled states from it. The core is held by reference and belongs to
 * the caller, who reads the choices from it after RunSaveChartLayoutDialog returns true.
 */
#include "chartwnd/ChartExportWnd.h"

#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/listbox.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

enum { kNewLayout = 2116, kList = 2118, kName = 2119, kDelete = 2120, kSaveAs = 2121, kNameLabel = 2122 };

class CSaveChartLayoutWnd : public wxDialog {
public:
    explicit CSaveChartLayoutWnd(CSaveChartLayout& core) : m_core(core) {}
    bool Create(wxWindow* parent) {
        res::LoadResources();
        if (!pv::ui::LoadDialogTemplate(this, parent, "3717")) return false;
        // The validator ties the edit to m_newName; the text moves only in the TransferData calls.
        if (auto* edit = FindWindow(kName)) edit->SetValidator(pv::ui::TextExchange(&m_core.m_newName));
        if (auto* list = dynamic_cast<wxListBox*>(FindWindow(kList)))
            for (const std::string& name : m_core.m_list) list->Append(pv::ui::FromCp(name));
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.SetNewLayout(true); UpdateControls(); }, kNewLayout);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.SetNewLayout(false); UpdateControls(); }, kSaveAs);
        Bind(wxEVT_LISTBOX, [this](wxCommandEvent& e) { m_core.m_selected = e.GetSelection(); }, kList);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDelete(); }, kDelete);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // The typed name has to reach the core before the modal loop ends, since the caller
            // reads it from there.
            TransferDataFromWindow();
            m_core.OnOK();
            EndModal(wxID_OK);
        }, wxID_OK);
        TransferDataToWindow();
        UpdateControls();
        return true;
    }

private:
    // The controls as the core says.
    void UpdateControls() {
        if (auto* b = dynamic_cast<wxRadioButton*>(FindWindow(kNewLayout))) b->SetValue(m_core.m_newLayout);
        if (auto* b = dynamic_cast<wxRadioButton*>(FindWindow(kSaveAs))) {
            b->SetValue(!m_core.m_newLayout);
            b->Enable(m_core.m_saveAsEnabled);
        }
        if (auto* list = dynamic_cast<wxListBox*>(FindWindow(kList))) {
            list->Enable(m_core.m_saveAsEnabled);
            // With no selection in the core the list box is left as it is.
            if (m_core.m_selected >= 0) list->SetSelection(m_core.m_selected);
        }
        if (auto* w = FindWindow(kDelete)) w->Enable(m_core.m_saveAsEnabled);
        if (auto* w = FindWindow(kName)) w->Enable(m_core.NameEnabled());
        if (auto* w = FindWindow(kNameLabel)) w->Enable(m_core.NameEnabled());
    }
    void OnDelete() {
        auto* list = dynamic_cast<wxListBox*>(FindWindow(kList));
        if (!list) return;
        m_core.m_selected = list->GetSelection();
        // The row is remembered because the core's OnDelete resets the selection to -1. That reset
        // also shows that an entry was really removed, and only then does the list box drop the
        // same row, which keeps its indexes in step with m_list.
        const int at = m_core.m_selected;
        m_core.OnDelete();
        if (at >= 0 && m_core.m_selected < 0) list->Delete(static_cast<unsigned>(at));
    }
    CSaveChartLayout& m_core;
};

} // namespace

bool RunSaveChartLayoutDialog(wxWindow* parent, CSaveChartLayout& dlg) {
    CSaveChartLayoutWnd wnd(dlg);
    if (!wnd.Create(parent)) return false;
    return wnd.ShowModal() == wxID_OK;
}
