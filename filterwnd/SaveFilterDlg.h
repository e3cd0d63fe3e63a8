#pragma once
// "Save Filter" (template 3643): the name, description, type ("Buy", "Sell")
// and access of a filter saved to the server. A description is required.
#include "filters/WorkFilter.h"

class wxWindow;

// Runs the dialog over `values`; true (and the values taken) for OK.
// `access` are the entries of the access combo.
bool RunSaveFilterDialog(wxWindow* parent, SAVE_FILTER_VALUES* values,
                         const std::vector<workfilter::ACCESS_ENTRY>& access);
