// The point & figure dialogs (3505, 2019) and Edit Price Data (3612) on the
// toolkit: they show what their cores decide and forward the controls.
#include "chartwnd/EditPrice.h"
#include "chartwnd/MacroEditorWnd.h"
#include "chartwnd/PnFDialogs.h"
#include "platform/base/Prompt.h"
#include "platform/ui/DialogTemplate.h"
#include "res/Resources.h"

#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {

// Reaches template controls by id. Enable, Text and SetText pass over an id that isn't found,
// while SetSpin and SpinValue count on the control being in the template.
class TemplateDialog : public wxDialog {
protected:
    template <class T>
    T* Ctl(int id) {
        // Gives null both when the id is missing and when the control is of another class.
        return dynamic_cast<T*>(FindWindow(id));
    }
    void Enable(int id, bool on) {
        if (wxWindow* w = FindWindow(id)) w->Enable(on);
    }
    std::string Text(int id) {
        auto* t = Ctl<wxTextCtrl>(id);
        return t ? pv::ui::ToCp(t->GetValue()) : std::string();
    }
    void SetText(int id, const std::string& s) {
        // ChangeValue sends no text event, unlike SetValue, so filling a field doesn't look like
        // typing.
        if (auto* t = Ctl<wxTextCtrl>(id)) t->ChangeValue(pv::ui::FromCp(s));
    }
    // A number edit with its spin (one control): range and position.
    void SetSpin(int id, int low, int high, int pos) {
        auto* s = Ctl<wxSpinCtrl>(id);
        // The range is set before the value, and the value is clamped to it: a position of 0 in a
        // range of 1 to 100 shows 1.
        s->SetRange(low, high);
        s->SetValue(std::clamp(pos, low, high));
    }
    int SpinValue(int id) { return SpinNumber(Ctl<wxSpinCtrl>(id)); }
};

// Each click goes to the core, which decides the new state, and Apply then enables the controls to
// match. The core is held by reference and must outlive the window; the edits and the combo are
// read only on OK.
class PnFSettingsWnd : public TemplateDialog {
public:
    explicit PnFSettingsWnd(CPFSettingsDlg& core) : m_core(core) {}
    bool Build(wxWindow* parent) {
        res::LoadResources();
        if (!pv::ui::LoadDialogTemplate(this, parent, "3505")) return false;
        // Init must run before State, which the controls below are filled from.
        m_core.Init();
        const CPFSettingsDlg::STATE s = m_core.State();
        SetSpin(1335, 0, kPnFReversalMax, s.reversalPos);
        SetText(1331, s.boxText);
        auto* combo = Ctl<wxChoice>(1426);
        for (const std::string& e : m_core.IndicatorEntries()) combo->Append(pv::ui::FromCp(e));
        if (s.comboSelection >= 0) combo->SetSelection(s.comboSelection);
        // Just one radio button of each pair is set; the toolkit clears the other in its group.
        Ctl<wxRadioButton>(s.defaultRadio ? 1422 : 1423)->SetValue(true);
        Ctl<wxRadioButton>(s.highLowChecked ? 1424 : 1425)->SetValue(true);
        Ctl<wxCheckBox>(1332)->SetValue(s.variableChecked);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.ClickDefault(true); Apply(); }, 1422);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.ClickDefault(false); Apply(); }, 1423);
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) { m_core.ClickVariable(e.IsChecked()); Apply(); }, 1332);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.ClickData(true); Apply(); }, 1424);
        Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_core.ClickData(false); Apply(); }, 1425);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            // The three values must reach the core before OnOK. With nothing chosen in the combo,
            // GetSelection passes -1.
            m_core.SetBoxText(Text(1331));
            m_core.SetReversal(SpinValue(1335));
            m_core.ChooseEntry(Ctl<wxChoice>(1426)->GetSelection());
            m_core.OnOK();
            EndModal(wxID_OK);
        }, wxID_OK);
        // Sets the first enabled states, once the controls have their values.
        Apply();
        return true;
    }

private:
    // Changes only which controls are enabled and never their contents, so typed text survives a
    // click. Both data buttons follow the one dataRadios flag.
    void Apply() {
        const CPFSettingsDlg::STATE s = m_core.State();
        Enable(1422, s.defaultEnabled);
        Enable(1331, s.boxEdit);
        Enable(1335, s.reversal);
        Enable(1332, s.variable);
        Enable(1424, s.dataRadios);
        Enable(1425, s.dataRadios);
        Enable(1426, s.combo);
    }
    CPFSettingsDlg& m_core;
};

class PnFDefsWnd : public TemplateDialog {
public:
    explicit PnFDefsWnd(CPFDefsDlg& core) : m_core(core) {}
    bool Build(wxWindow* parent) {
        res::LoadResources();
        if (!pv::ui::LoadDialogTemplate(this, parent, "2019")) return false;
        m_core.Init();
        SetSpin(1335, 0, kPnFReversalMax, m_core.m_reversal);
        SetSpin(1336, 1, 100, m_core.m_dataYears);
        SetText(1331, m_core.State().boxText);
        Ctl<wxCheckBox>(1332)->SetValue(m_core.State().variableChecked);
        Enable(1331, m_core.State().boxEdit);
        // The box size edit is the only control that depends on this checkbox, so it alone is
        // updated.
        Bind(wxEVT_CHECKBOX, [this](wxCommandEvent& e) {
            m_core.ClickVariable(e.IsChecked());
            Enable(1331, m_core.State().boxEdit);
        }, 1332);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            m_core.SetBoxText(Text(1331));
            // The box text is stored first, while the two spin values go in as arguments.
            m_core.OnOK(SpinValue(1335), SpinValue(1336));
            EndModal(wxID_OK);
        }, wxID_OK);
        return true;
    }

private:
    CPFDefsDlg& m_core;
};

// Copies texts between the core and the controls. Save leaves the dialog open, so several bars can
// be corrected in one visit, and a step with Prev or Next overwrites edits that were not saved.
class EditPriceWnd : public TemplateDialog {
public:
    explicit EditPriceWnd(CEditPrice& core) : m_core(core) {}
    bool Build(wxWindow* parent) {
        res::LoadResources();
        if (!pv::ui::LoadDialogTemplate(this, parent, "3612")) return false;
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSave(); }, 43075);
        // The controls are refilled only after a real step; at the first bar the typed texts stay.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { if (m_core.Prev()) Fill(); }, 1807);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { if (m_core.Next()) Fill(); }, 1313);
        Fill();
        return true;
    }

private:
    // Must keep the same order as the pointers in Field, because Fill and OnSave pair them by
    // position.
    static constexpr int kEdits[7] = {1802, 1315, 1803, 1804, 1805, 1806, 2020};
    std::string* Field(int n) {
        std::string* f[7] = {&m_core.m_dateText, &m_core.m_open, &m_core.m_high, &m_core.m_low,
                             &m_core.m_last, &m_core.m_volume, &m_core.m_adjLast};
        return f[n];
    }
    void Fill() {
        for (int n = 0; n < 7; ++n) SetText(kEdits[n], *Field(n));
    }
    void OnSave() {
        // Stops at six: the seventh field, Adj Last, is shown but not read back.
        for (int n = 0; n < 6; ++n) *Field(n) = Text(kEdits[n]);
        std::string message;
        const CEditPrice::SaveResult r = m_core.SaveAndReload(&message);
        // Other results show a box only if there is a message, which covers a refusal and a saved
        // correction whose cache call failed. A clean save stays silent.
        if (r == CEditPrice::SaveResult::Invalid)
            pv::MessageBox(kInvalidData, pv::MB_OK | pv::MB_ICONEXCLAMATION);
        else if (!message.empty())
            pv::MessageBox(message, pv::MB_OK | pv::MB_ICONEXCLAMATION);
    }
    CEditPrice& m_core;
};

// Null when there is no application or no top window; the dialog then gets no parent.
wxWindow* TopWindow() {
    wxWindow* w = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    return w;
}

} // namespace

// A runner that is already set stays, so one installed earlier takes precedence and a second call
// changes nothing. The window lives on the stack and ends with the call, while the core belongs to
// the caller.
void InstallMacroDialogRunners() {
    if (!CPFSettingsDlg::s_runner) CPFSettingsDlg::s_runner = [](CPFSettingsDlg& dlg) {
        PnFSettingsWnd wnd(dlg);
        // The active window is preferred as parent, so the dialog opens over the window it was
        // called from. If the template can't be loaded the caller sees a cancel.
        if (!wnd.Build(wxGetActiveWindow() ? wxGetActiveWindow() : TopWindow())) return pv::IDCANCEL;
        return wnd.ShowModal() == wxID_OK ? pv::IDOK : pv::IDCANCEL;
    };
    if (!CPFDefsDlg::s_runner) CPFDefsDlg::s_runner = [](CPFDefsDlg& dlg) {
        PnFDefsWnd wnd(dlg);
        if (!wnd.Build(TopWindow())) return pv::IDCANCEL;
        return wnd.ShowModal() == wxID_OK ? pv::IDOK : pv::IDCANCEL;
    };
    if (!CEditPrice::s_runner) CEditPrice::s_runner = [](CEditPrice& dlg) {
        EditPriceWnd wnd(dlg);
        if (!wnd.Build(TopWindow())) return pv::IDCANCEL;
        wnd.ShowModal();
        // The answer is the same whether or not something was saved, since Save does its work
        // while the dialog is open.
        return pv::IDCANCEL;
    };
}
