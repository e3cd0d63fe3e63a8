#pragma once
// Chart printing on the toolkit: the print loop through the toolkit's
// printing framework onto the printer canvas (or into a PDF file when
// PALVENOR_PRINT_PDF names one), the printing status box with Cancel, the
// "Print Stock List" dialog and the print preview. Pages are composed by the
// core (chartwnd/ChartPrint.h).
#include "chartwnd/ChartPrint.h"

#include <wx/dialog.h>

#include <string>

class CChartView;

// The printing status box: document, printer, port and page lines and a
// Cancel button that sets the user-abort flag. One at a time.
class CIPrintingDialog : public wxDialog {
public:
    // Made on the heap; it destroys itself at Cancel or at the end of the job.
    explicit CIPrintingDialog(wxWindow* parent);
    bool CreateModeless();
    void SetLine(int item, const std::string& text);  // 201 document .. 204 page
    void EndJob();

private:
    wxWindow* m_parentWindow;
};

extern bool g_chartPrintAborted;
extern CIPrintingDialog* g_chartPrintDialog;
// While a page prints: dispatches pending events (Cancel keeps working);
// true to go on, false once the user cancelled.
bool ChartPrintAbortProc();

// The "Print Stock List" dialog (template 2600) over a choice.
class CPrintListDlg : public wxDialog {
public:
    enum { kOne = 1339, kTwoRows = 1340, kTwoCols = 1341, kFour = 1342, kCustom = 1343, kLeft = 1344,
           kRight = 1345, kBottom = 1346, kTop = 1347, kRows = 1348, kCols = 1349, kTitle = 1354,
           kPageNumbers = 1355, kFrame = 1356 };
    // F1 opens this context of the help file.
    static constexpr int kHelpContext = 1;
    bool CreateFromTemplate(wxWindow* parent);
    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;
    PRINT_LIST_CHOICE m_choice;
};

// The PDF file printing writes instead of a printer: the environment's
// PALVENOR_PRINT_PDF, "" when unset.
std::string ChartPrintPdfPath();
// The active list of the application as printing reads it.
PrintListSource ActiveListSource();

// File Print (prompt: with the print dialog), Print Preview and Print Stock List.
void ChartFilePrint(CChartView& view, bool prompt);
void ChartPrintPreview(CChartView& view);
void ChartPrintStockList(CChartView& view);
