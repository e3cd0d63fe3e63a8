#pragma once
// "Edit Custom Filter" (template 3592): the fields of a category in a grid of
// minimum and maximum, the conditions set so far, the title and the pass
// mode, over the editor's model (app/CustomFilterEdit.h).
#include "app/CustomFilterEdit.h"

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

// The Edit Custom Filter command: the editor over the active custom filter;
// after OK the filter takes its bounds and runs over the local list.
void RunEditCustomFilter(wxWindow* parent);
