#pragma once
// "Save Stock List" (template 3730): the window over CSaveListModel
// (lists/SaveList.h). The caller fills the model, runs the dialog and on OK
// runs RunSaveListSequence with it. The band colour is a colour well, the
// filter alarms a notifying grid whose check columns exclude each other.
#include "lists/SaveList.h"

#include <wx/dialog.h>

class CNotifyGrid;
class wxChoice;
class wxNotebook;
class wxSpinCtrl;
class wxTextCtrl;
namespace pv::ui {
class ColourWell;
}

class CSaveList : public wxDialog {
public:
    CSaveList(wxWindow* parent, CSaveListModel& model);
    // Runs it over `model`; true for OK.
    static bool Run(wxWindow* parent, CSaveListModel* model);

    CNotifyGrid* AlarmGrid() const { return m_grid; }
    pv::ui::ColourWell* BandColor() const { return m_well; }
    // Opens the alarm grid's menu at a point of the dialog's client area.
    void ShowAlarmMenu(const wxPoint& at);

private:
    void ToWindow();
    void FromWindow();
    void EnableHistoryControls();
    void FillAlarmGrid();
    void OnOk();
    void OnSaveAs();
    void OnTabChanged();
    void OnGridNotify(unsigned code, int row, int col, const wxPoint& at);
    void AlarmCommand(int id);

    CSaveListModel& m_model;
    wxTextCtrl* m_titleEdit = nullptr;
    wxTextCtrl* m_nameEdit = nullptr;
    wxSpinCtrl* m_stopLoss = nullptr;
    wxChoice* m_typeCombo = nullptr;
    wxChoice* m_accessCombo = nullptr;
    wxNotebook* m_tabs = nullptr;
    CNotifyGrid* m_grid = nullptr;
    pv::ui::ColourWell* m_well = nullptr;
};
