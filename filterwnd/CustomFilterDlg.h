#pragma once
// "Edit Custom Filter" (template 3592): the fields of a category in a grid of
// minimum and maximum, the conditions set so far, the title and the pass
// mode, over the editor's model (shell/CustomFilterEdit.h).
#include "shell/CustomFilterEdit.h"

#include <wx/dialog.h>

class CNotifyGrid;
class wxListBox;

class CEditFilterRange : public wxDialog {
public:
    static constexpr int kCommand = 33611;
    CEditFilterRange(wxWindow* parent, customedit::CEditFilterRangeModel& model);

    CNotifyGrid* Grid() const { return m_grid; }
    wxListBox* Conditions() const { return m_conditions; }
    // Stores the grid's rows of the current category into the model.
    void StoreGrid();

private:
    void FillGrid();
    void FillConditions();
    void StoreRow(int row);
    customedit::CEditFilterRangeModel& m_model;
    CNotifyGrid* m_grid = nullptr;
    wxListBox* m_categories = nullptr;
    wxListBox* m_conditions = nullptr;
    int m_category = 0;
    std::vector<int> m_fields;
};

// "Custom Filter Results" (template 3593): the count of a custom filter run
// that passed stocks; ends with kBrowse ("Browse Charts"), kCreateReport
// ("Create Report", the report option read first) or wxID_CANCEL ("Close").
class CCustomResultsDlg : public wxDialog {
public:
    enum { kBrowse = -2, kCreateReport = -3, kText = 1683, kBrowseButton = 1312, kReportButton = 1311,
           kFilterItems = 1684, kReportFormat = 1685 };
    CCustomResultsDlg(wxWindow* parent, const std::string& text);
    int m_reportOption = 0;  // 0 the filter's items as report fields, 1 the current report format
};

// "Multiple Filter Options" (template 3692): 0 merge the filters' results,
// 1 only the securities that pass every filter, 2 extract each filter's
// results from the current list.
class CMultiFilter : public wxDialog {
public:
    enum { kMerge = 2049, kAll = 1016, kExtract = 2051 };
    CMultiFilter(wxWindow* parent, int option = 0);
    int m_option = 0;
};

// The results of a custom filter run over the local list: a message box
// when none passed, else "Custom Filter Results"; "Browse Charts" opens the
// first passing stock in the topmost chart (or a new one).
void ShowCustomFilterResults(wxWindow* parent, int count);

// The Edit Custom Filter command: the editor over the active custom filter;
// after OK the filter takes its bounds and, when it has any, runs over the
// local list.
void RunEditCustomFilter(wxWindow* parent);
