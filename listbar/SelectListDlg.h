#pragma once
// "Select List" (template 3628) over CGetListModel, and "Load List"
// (template 3650) over CListChangesModel (lists/SelectList.h).
#include "lists/SelectList.h"

#include <wx/dialog.h>

class wxChoice;
class wxListBox;

class CGetListDlg : public wxDialog {
public:
    CGetListDlg(wxWindow* parent, CGetListModel& model);
    // True for OK (the model's outputs then hold the chosen list, id -1 for none).
    static bool Run(wxWindow* parent, CGetListModel* model);

private:
    void ShowLists();
    CGetListModel& m_model;
    wxChoice* m_categoryCombo = nullptr;
    wxListBox* m_listBox = nullptr;
};

class CListChangesDlg : public wxDialog {
public:
    CListChangesDlg(wxWindow* parent, CListChangesModel& model, const CISList& activeList);
    static bool Run(wxWindow* parent, CListChangesModel* model, const CISList& activeList);

private:
    void Apply();
    CListChangesModel& m_model;
};
