#pragma once
// "Edit List Conditions" (template 3700): the conditions on the server's
// data arrays that rebuild the active list, in a grid of 25 rows; presets
// from the server's catalogue through the grid's menu (menu 3702). The rows,
// calls and menu are listconditions:: (filters/ListConditions.h).
#include "filters/ListConditions.h"
#include "platform/ui/CommandRouter.h"

#include <wx/dialog.h>

#include <memory>

class CResultSet;
class wxGrid;
class wxMenu;

class CListConditions : public wxDialog {
public:
    static constexpr int kGrid = 1828;
    // `instance`: the active list's work-list instance (below 1: none yet).
    CListConditions(wxWindow* parent, int instance);
    ~CListConditions() override;

    wxGrid* Grid() const { return m_grid; }
    // The grid's rows as the core reads them.
    listconditions::GRID Rows() const;
    // The grid's menu as it opens now (the caller owns it).
    wxMenu* MakeMenu();
    // The row of the "New Condition" button (1-based), 0 for none.
    int NewConditionRow() const { return m_buttonRow; }
    void ChoosePreset(int index, bool ctrl);

private:
    void ShowMenu(const wxPoint& at);
    void PlaceNewConditionButton();
    void Layout2();
    wxGrid* m_grid = nullptr;
    std::unique_ptr<CResultSet> m_catalog;
    bool m_catalogAsked = false;
    int m_buttonRow = 0;
    pv::ui::CommandTable m_menuCommands;
};

namespace filterwnd {

// The list bar's Edit Conditions: the dialog over the active list; on OK the
// conditions rebuild it into a new version of the list.
void RunListConditions(wxWindow* parent);

} // namespace filterwnd
