#pragma once
// The windows of the chart export group: the layout and trendline dialogs
// over their cores (chartwnd/ChartLayoutDlg.h, chartwnd/TrendUploadDlg.h).
#include "chartwnd/ChartLayoutDlg.h"
#include "chartwnd/TrendUploadDlg.h"

#include <functional>

class wxWindow;

// "Save Current Chart Layout" (dialog 3717) over `dlg`; true on OK.
bool RunSaveChartLayoutDialog(wxWindow* parent, CSaveChartLayout& dlg);
// "Upload Trendlines" (dialog 3671) over the access choices; true on OK.
bool RunUploadTrendDialog(wxWindow* parent, ACCESS_CHOICES& choices);
// Tools > "Trendlines - Upload Legacy": the dialog, then every local
// trendline to the server under a cancellable progress box, then a message
// with the count and each refusal.
void UploadLegacyTrendlines(wxWindow* parent);
// "Trendline Analysis" (dialog 3706) over the options; true on OK.
bool RunTrendAnalysisDialog(wxWindow* parent, TREND_ANALYSIS_OPTIONS& options);
// "Analysis Results" (dialog 3732): wxID_OK, kTrendResultsBrowse or
// kTrendResultsReport; the check boxes are read back in every case.
int RunTrendResultsDialog(wxWindow* parent, TREND_RESULTS& results);
