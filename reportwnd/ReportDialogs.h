#pragma once
// The report window's dialogs from their templates (res/reports.xrc):
// "Report Add Columns", "Edit Report Filter" and "Save Report View Format".
#include "reports/ReportDoc.h"

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace reportwnd {

// The columns chosen, category by category, that the report does not show
// yet; false on Cancel.
bool RunAddColumnDialog(wxWindow* parent, int instance, std::vector<int>* columnIds);
// The conditions grid: 25 rows of column, Min and Max, filled from and
// returned to `conditions` (rows with a column and a Min or Max); false on
// Cancel.
bool RunReportFilterDialog(wxWindow* parent, const std::vector<std::string>& columns,
                           std::vector<FILTER_CONDITION>* conditions);
// The list chooser of the save-view dialog ("Select List", a list window the
// main frame supplies): true on OK with the chosen list's id (-1 for none)
// and title. Unset, the dialog's "..." button is disabled.
extern std::function<bool(wxWindow* parent, int* listId, std::string* title)> g_reportListChooser;
// The save-view dialog over `values`: sort keys index `columnNames`.
bool RunSaveViewDialog(wxWindow* parent, const std::vector<std::string>& columnNames, CReportTab::SAVE_VALUES* values);

} // namespace reportwnd
