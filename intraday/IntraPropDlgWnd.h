#pragma once
// "Intra-Day Chart Properties": the preferred number of ticks a tick chart
// pair shows, in an edit with its spin control (10 to 1000).
#include <wx/dialog.h>

class wxSpinButton;
class wxTextCtrl;

class IntraPropDlg : public wxDialog {
public:
    static constexpr int kTemplateId = 2606;
    static constexpr int kEditId = 1358;
    static constexpr int kSpinId = 1360;

    explicit IntraPropDlg(wxWindow* parent);

    // The preferred number of ticks: the caller sets it before ShowModal
    // (clamped to 10..1000 when the dialog opens) and reads it after OK.
    int m_ticks = 0;

    int ShowModal() override;

private:
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    wxTextCtrl* m_edit = nullptr;
    wxSpinButton* m_spin = nullptr;
};
