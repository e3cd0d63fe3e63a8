#pragma once
// The filter dialogs other windows open, filled by the main frame (empty
// members do nothing): the list bar's Edit Conditions, and for the document
// manager a model edited and stored (true when stored), the rebuild date of a
// model (YYYYMMDD in and out; true for OK) and how the runs of several
// filters combine (0 to 2; true for OK).
#include "filters/FilterModel.h"

#include <functional>
#include <string>

struct FILTER_DIALOG_HOOKS {
    std::function<void()> editListConditions;
    std::function<bool(const filtermodel::MODEL& model)> editFilterModel;
    std::function<bool(const std::string& title, int* startDate)> rebuildModelDialog;
    std::function<bool(int* option)> multiFilterOptions;
};

extern FILTER_DIALOG_HOOKS g_filterDialogs;
