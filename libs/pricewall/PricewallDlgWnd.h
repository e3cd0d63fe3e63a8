#pragma once
// The monitor's dialogs: the property sheet "Quote Monitor Properties"
// (General, Fields, Colors, Alarms, Load; Apply Now), "Column Properties",
// the progress box of bulk loads, and the two common dialogs (the file
// dialog of the file and list commands, and the exported font dialog).
// The pages hold copies (MonitorSheetValues); the decisions are in
// MonitorProps.h.
#include "libs/pricewall/MonitorProps.h"
#include "platform/gfx/GdiTypes.h"

#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/fontdlg.h>
#include <wx/propdlg.h>

#include <functional>
#include <string>

class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxColourPickerCtrl;
class wxGauge;
class wxListBox;
class wxRadioButton;
class wxSpinCtrl;
class wxStaticText;
class wxTextCtrl;
struct FileDialogRequest;

// The font dialog: centred over m_pCenterWnd when set.
class CIFontDialog : public wxFontDialog {
public:
    CIFontDialog(const pv::gfx::LogFont& font, wxWindow* parent);
    ~CIFontDialog() override;
    int ShowModal() override;
    pv::gfx::LogFont Chosen() const;
    wxWindow* m_pCenterWnd = nullptr;

private:
    pv::gfx::LogFont m_initial;
};

// The file dialog of the monitor's file and list commands: kept centred
// over m_pCenterWnd (or the main window when that is hidden).
class CIFileDialog : public wxFileDialog {
public:
    CIFileDialog(wxWindow* parent, const FileDialogRequest& request);
    int ShowModal() override;
    wxWindow* m_pCenterWnd = nullptr;
};

// "Loading Quote Monitor": a modeless box over the monitor with a bar, the
// percentage and Cancel. Setting the position lets waiting messages through;
// the monitor's top-level window is disabled while it shows.
class CQMProgressDlg : public wxDialog {
public:
    CQMProgressDlg(wxWindow* parent, const std::string& caption);
    ~CQMProgressDlg() override;
    void SetRange(int low, int high);
    void SetPos(int pos);
    void Step() { SetPos(m_pos + m_step); }
    // Lets waiting messages through, then returns and clears the flag.
    bool TestCancel();
    wxString PercentText() const;
    bool m_bCancel = false;
    // How the box disables the monitor's top-level window. The program sets
    // its window layer's way, which takes the window's keyboard focus first
    // (a control that ends on losing the focus ends before the window
    // greys); left unset, the window is disabled as it stands.
    static void (*s_disableTopWindow)(wxWindow* top);

private:
    void Pump();
    int m_low = 0, m_high = 100, m_step = 1, m_pos = 0;
    wxGauge* m_bar = nullptr;
    wxStaticText* m_text = nullptr;
    wxWindow* m_disabled = nullptr;
};

class CQPropertySheet : public wxPropertySheetDialog {
public:
    static constexpr int kApplyNow = 12321;
    CQPropertySheet(wxWindow* monitor, const MonitorSheetValues& values,
                    std::function<void(const MonitorSheetValues&)> apply);
    // The controls' values into Values().
    void ReadPages();
    const MonitorSheetValues& Values() const { return m_v; }
    MonitorSheetValues& Values() { return m_v; }
    int PageCount() const;
    // The Fields page's lists and the Load page's states from the values.
    void ShowFieldLists();
    void ShowLoadStates();
    void ShowAlarmStates();

    // General
    wxRadioButton* m_type[3] = {};
    wxTextCtrl* m_title = nullptr;
    wxChoice *m_priceFormat = nullptr, *m_gridType = nullptr, *m_gridPlace = nullptr;
    wxCheckBox* m_show[5] = {};
    wxSpinCtrl *m_rows = nullptr, *m_cols = nullptr;
    // Fields
    wxChoice* m_preset = nullptr;
    wxListBox *m_available = nullptr, *m_selected = nullptr;
    // Colors
    wxColourPickerCtrl* m_wells[10] = {};
    wxChoice* m_schemes = nullptr;
    // Alarms
    wxCheckListBox* m_alarmList = nullptr;
    wxTextCtrl *m_avgVol = nullptr, *m_block = nullptr, *m_bid = nullptr, *m_ask = nullptr;
    wxSpinCtrl *m_gainer = nullptr, *m_loser = nullptr;
    wxCheckBox* m_toTicker = nullptr;
    // Load
    wxCheckBox *m_fromFile = nullptr, *m_saveChanges = nullptr, *m_reloadFile = nullptr;
    wxTextCtrl* m_listFile = nullptr;
    wxStaticText* m_listLabel = nullptr;

private:
    void MakeGeneral();
    void MakeFields();
    void MakeColors();
    void MakeAlarms();
    void MakeLoad();
    std::vector<int> Selections(wxListBox* list) const;
    MonitorSheetValues m_v;
    std::function<void(const MonitorSheetValues&)> m_apply;
};

// "Column Properties" of one column list.
class CColPropDlg : public wxDialog {
public:
    CColPropDlg(wxWindow* parent, const ColumnSheetValues& values);
    ColumnSheetValues Read() const;
    wxTextCtrl *m_heading = nullptr, *m_file = nullptr;
    wxCheckBox* m_fromFile = nullptr;
    wxStaticText* m_fileLabel = nullptr;
};
