#pragma once
// The report window's dialogs from their templates (res/reports.xrc):
// "Report Add Columns", "Edit Report Filter" and "Save Report View Format".
#include "reports/ReportDoc.h"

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
// The save-view dialog over `values`: sort keys index `columnNames`.
bool RunSaveViewDialog(wxWindow* parent, const std::vector<std::string>& columnNames, CReportTab::SAVE_VALUES* values);

} // namespace reportwnd
