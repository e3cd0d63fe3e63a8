/*
 * Runs chart print jobs through wxWidgets or into a PDF file, while CChartPrinter composes the
 * pages. File Print and Print Stock List both go through ChartFilePrint, which writes the PDF when
 * the environment names one and otherwise hands a CChartPrintout to the toolkit's printer. During
 * a job a JobWindows object keeps the main window disabled and the status box open. Cancel reaches
 * the page loop through g_chartPrintAborted, which is checked for each page. List printing travels
 * in the view's CHART_PRINT_STATE, so that has to be filled before the job starts and cleared
 * after it.
 */
#include "chartwnd/ChartPrintWnd.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartViewWnd.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/ui/BusyGuard.h"
#include "platform/ui/CanvasPictures.h"
#include "platform/ui/CanvasPrintout.h"
#include "platform/ui/DialogHelp.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/ModalState.h"
#include "platform/ui/PrintJob.h"
#include "res/Resources.h"

#include <wx/checkbox.h>
#include <wx/dcprint.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <cstdlib>

// Set by Cancel or by closing the status box and reset when the next JobWindows is made, so
// ChartFilePrint can still read it after the job has ended.
bool g_chartPrintAborted = false;
// Null when no box is open. A Cancel clears it in the middle of a job, so it is tested before use.
CIPrintingDialog* g_chartPrintDialog = nullptr;

namespace {

// The framework's message for a printer that cannot be opened.
constexpr const char* kCannotStartPrint = "Could not start print job.";

// Climbs through the owners of nested top-level windows, so a view in a separate frame still
// yields the outermost window.
wxWindow* MainWindow(wxWindow* w) {
    wxWindow* top = wxGetTopLevelParent(w);
    while (top && top->GetParent()) top = wxGetTopLevelParent(top->GetParent());
    return top;
}

std::string JobName(CChartView& view) {
    CChartDoc* doc = view.GetDocument();
    std::string title = doc ? doc->GetTitle() : std::string();
    if (title.empty()) {
        if (wxWindow* top = wxGetTopLevelParent(&view)) title = pv::ui::ToCp(top->GetLabel());
    }
    return PrintDocumentName(title);
}

// The main window is disabled while a job runs, the status box open.
class JobWindows {
public:
    JobWindows(CChartView& view, const std::string& document, const std::string& printer, const std::string& port)
        : m_main(MainWindow(&view)) {
        if (m_main) pv::ui::DisableTopWindow(m_main);
        // Cleared before the box opens, so a Cancel left over from an earlier job cannot stop this
        // one at its first page.
        g_chartPrintAborted = false;
        // An opened box destroys itself, so it is deleted here only when CreateModeless fails; the
        // job then runs on without it.
        auto* box = new CIPrintingDialog(m_main);
        if (box->CreateModeless()) {
            box->SetLine(201, document);
            box->SetLine(202, printer);
            box->SetLine(203, port);
        } else {
            delete box;
        }
        // Goes through the global pointer and not through box, because a Cancel destroys the box
        // while the job may still report a security.
        PrintState(view.Core()).progressDocument = [](const std::string& text) {
            if (g_chartPrintDialog) g_chartPrintDialog->SetLine(201, text);
        };
        m_view = &view;
    }
    ~JobWindows() {
        // Enabled before the box closes, so the main window can take the activation back instead
        // of a window of another application.
        if (m_main) m_main->Enable(true);
        PrintState(m_view->Core()).progressDocument = nullptr;
        if (g_chartPrintDialog) g_chartPrintDialog->EndJob();
    }
    static void Page(int page) {
        if (g_chartPrintDialog) g_chartPrintDialog->SetLine(204, "Page " + std::to_string(page));
    }

private:
    wxWindow* m_main;
    CChartView* m_view = nullptr;
};

// The toolkit's print protocol over the core's pages, on the printable
// rectangle of the job's page.
class CChartPrintout : public pv::ui::PagePrintout {
public:
    CChartPrintout(CChartView& view, const std::string& name, bool preview)
        : PagePrintout(pv::ui::FromCp(name)), m_view(view), m_printer(view.Core()), m_name(name),
          m_preview(preview) {}

    // Kept at 1 or more, so HasPage and GetPageInfo give a valid range even when the core counts
    // no pages.
    void OnPreparePrinting() override { m_pages = std::max(1, m_printer.PreparePrinting()); }
    bool HasPage(int page) override { return page >= 1 && page <= m_pages; }
    void GetPageInfo(int* minPage, int* maxPage, int* from, int* to) override {
        *minPage = 1;
        *maxPage = m_pages;
        *from = 1;
        *to = m_pages;
    }
    bool OnBeginDocument(int start, int end) override {
        if (!m_preview) {
            // the printer and file chosen in the print dialog
            const wxPrintData& data = m_job ? m_job->GetPrintDialogData().GetPrintData() : m_printData;
            const std::string printer = data.GetPrinterName().empty() ? "default printer"
                                                                      : pv::ui::ToCp(data.GetPrinterName());
            const std::string port =
                data.GetPrintMode() == wxPRINT_MODE_FILE ? pv::ui::ToCp(data.GetFilename()) : std::string();
            m_windows = std::make_unique<JobWindows>(m_view, m_name, printer, port);
        }
        return wxPrintout::OnBeginDocument(start, end);
    }
    void OnEndDocument() override {
        wxPrintout::OnEndDocument();
        // Closes the status box and enables the main window. If the toolkit does not get this far,
        // the printout's destructor does the same.
        m_windows.reset();
    }
    bool OnPrintPage(int page) override {
        if (!m_preview) {
            // False makes the toolkit stop the job, so no further page is started after a Cancel.
            if (!ChartPrintAbortProc()) return false;
            JobWindows::Page(page);
        }
        wxDC* dc = GetDC();
        if (!dc) return false;
        const Page sheet = PrintablePage(kPrintDpi);
        if (dynamic_cast<wxPrinterDC*>(dc)) {
            DrawOnPrinter(sheet, kPrintDpi, false,
                          [this, page](pv::gfx::Canvas& canvas) { m_printer.PrintPage(canvas, page); });
        } else {
            // the preview: the page as a picture, fitted to the preview's page
            pv::gfx::ImageCanvas canvas(sheet.dots.x, sheet.dots.y, pv::gfx::kWhite, false, kPrintDpi);
            m_printer.PrintPage(canvas, page);
            // The scale has to be set before the bitmap is drawn, so that the sheet's dots fill
            // the preview's page.
            FitThisSizeToPage(sheet.dots);
            dc->DrawBitmap(pv::ui::PictureOf(canvas.GetBitmap()), 0, 0, false);
        }
        return true;
    }

    wxPrintData m_printData;
    // Not owned. ChartFilePrint points it at its local wxPrinter; it stays null in the printouts
    // made for the preview.
    wxPrinter* m_job = nullptr;

private:
    CChartView& m_view;
    CChartPrinter m_printer;
    std::string m_name;
    bool m_preview;
    int m_pages = 1;
    std::unique_ptr<JobWindows> m_windows;
};

wxPrintData OrientedPrintData() {
    wxPrintData data(pv::ui::ApplicationPrintData());
    data.SetOrientation(g_config.GetChartLandscape() ? wxLANDSCAPE : wxPORTRAIT);
    return data;
}

// The job into the PDF file, with the status box.
void PrintToPdfFile(CChartView& view, const std::string& path) {
    std::string error;
    bool ok;
    {
        // Has a block of its own so that the box is closed and the main window enabled again
        // before the message below appears.
        JobWindows windows(view, JobName(view), "PDF", path);
        const PrintPageHook hook = [](int page, int) {
            JobWindows::Page(page);
            return ChartPrintAbortProc();
        };
        CHART_PRINT_STATE& s = PrintState(view.Core());
        const bool landscape = g_config.GetChartLandscape() != 0;
        if (s.listPrinting && s.list) {
            // Only the arrangement is carried over; ChartPrintStockList has already stored the
            // other choices in the settings.
            PRINT_LIST_CHOICE c;
            c.mode = s.layoutMode;
            c.rows = s.rows;
            c.cols = s.cols;
            ok = PrintStockListToPdf(view.Core(), *s.list, c, path, landscape, &error, hook);
        } else {
            ok = PrintChartToPdf(view.Core(), path, landscape, &error, hook);
        }
    }
    // a user abort ends the job quietly
    if (!ok && error != kPrintAborted) pv::MessageBox(std::string(kCannotStartPrint) + "\n" + error, pv::MB_ICONEXCLAMATION);
}

} // namespace

// ---- printing status box ----

CIPrintingDialog::CIPrintingDialog(wxWindow* parent) : m_parentWindow(parent) {}

// After false the caller still owns the box and must delete it. The global is set only on success,
// so EndJob does nothing for a box that failed.
bool CIPrintingDialog::CreateModeless() {
    res::LoadResources();
    if (g_chartPrintDialog || !pv::ui::LoadDialogTemplate(this, m_parentWindow, "ChartPrinting")) return false;
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        g_chartPrintAborted = true;
        EndJob();
    }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        g_chartPrintAborted = true;
        EndJob();
    });
    g_chartPrintDialog = this;
    CentreOnParent();
    Show();
    return true;
}

void CIPrintingDialog::SetLine(int item, const std::string& text) {
    if (auto* line = dynamic_cast<wxStaticText*>(FindWindow(item))) line->SetLabel(pv::ui::FromCp(text));
}

// Works once per box: the global is cleared first, and a repeated call returns at once.
// SafeDestroy is used because this can run inside the box's own event handlers.
void CIPrintingDialog::EndJob() {
    if (g_chartPrintDialog != this) return;
    g_chartPrintDialog = nullptr;
    Hide();
    pv::ui::BusyGuard::SafeDestroy(this);
}

bool ChartPrintAbortProc() {
    // The flag is read again after the pump, since the Cancel handler runs in there. Once it is
    // set, no more events are pumped.
    if (!g_chartPrintAborted) pv::ui::PumpPendingEvents(g_chartPrintDialog);
    return !g_chartPrintAborted;
}

// ---- Print Stock List dialog ----

bool CPrintListDlg::CreateFromTemplate(wxWindow* parent) {
    res::LoadResources();
    if (!pv::ui::LoadDialogTemplate(this, parent, "2600")) return false;
    pv::ui::BindDialogHelp(*this, g_config.GetHelpFilePath(), kHelpContext);
    return true;
}

// ShowModal calls this while the dialog initialises, so m_choice must be filled before. The radio
// ids stand in the order of the modes, which makes the mode an index: 3 selects kFour, and a
// stored 9 is clamped to 4, kCustom.
bool CPrintListDlg::TransferDataToWindow() {
    const int radio[5] = {kOne, kTwoRows, kTwoCols, kFour, kCustom};
    if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(radio[std::clamp(m_choice.mode, 0, 4)]))) r->SetValue(true);
    for (int id : {kRows, kCols}) {
        if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(id))) {
            spin->SetRange(1, 100);
            spin->SetValue(std::max(1, id == kRows ? m_choice.rows : m_choice.cols));
        }
    }
    // Follows the order of PRINT_LIST_CHOICE::margins, which is not the order of the control ids.
    const int margins[4] = {kLeft, kTop, kRight, kBottom};
    for (int i = 0; i < 4; ++i)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(margins[i]))) t->ChangeValue(pv::ui::FromCp(m_choice.margins[i]));
    const std::pair<int, int*> checks[] = {
        {kTitle, &m_choice.showTitle}, {kPageNumbers, &m_choice.showPageNumbers}, {kFrame, &m_choice.drawFrame}};
    for (const auto& [id, value] : checks)
        if (auto* c = dynamic_cast<wxCheckBox*>(FindWindow(id))) c->SetValue(*value != 0);
    return true;
}

// Custom is assumed first and each fixed mode replaces it when its button is set, so the fifth
// button needs no test. A missing spin, text or check control leaves its value in m_choice
// unchanged.
bool CPrintListDlg::TransferDataFromWindow() {
    const int radio[4] = {kOne, kTwoRows, kTwoCols, kFour};
    m_choice.mode = kPrintCustom;
    for (int i = 0; i < 4; ++i)
        if (auto* r = dynamic_cast<wxRadioButton*>(FindWindow(radio[i])); r && r->GetValue()) m_choice.mode = i;
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(kRows))) m_choice.rows = spin->GetValue();
    if (auto* spin = dynamic_cast<wxSpinCtrl*>(FindWindow(kCols))) m_choice.cols = spin->GetValue();
    const int margins[4] = {kLeft, kTop, kRight, kBottom};
    for (int i = 0; i < 4; ++i)
        if (auto* t = dynamic_cast<wxTextCtrl*>(FindWindow(margins[i]))) m_choice.margins[i] = pv::ui::ToCp(t->GetValue());
    const std::pair<int, int*> checks[] = {
        {kTitle, &m_choice.showTitle}, {kPageNumbers, &m_choice.showPageNumbers}, {kFrame, &m_choice.drawFrame}};
    for (const auto& [id, value] : checks)
        if (auto* c = dynamic_cast<wxCheckBox*>(FindWindow(id))) *value = c->GetValue() ? 1 : 0;
    return true;
}

// ---- commands ----

std::string ChartPrintPdfPath() {
    const char* path = std::getenv("PALVENOR_PRINT_PDF");
    return path ? path : "";
}

PrintListSource ActiveListSource() {
    // The functions hold no state and reach into theApp at each call, so browsing through any copy
    // moves the application's own list position.
    PrintListSource s;
    s.count = [] { return theApp.m_activeList.m_count; };
    s.rewind = [] { theApp.m_activeList.m_position = -1; };
    s.next = [](std::string& symbol, int& id) {
        symbol = theApp.m_activeList.Next(&id);
        return !symbol.empty();
    };
    s.title = [] { return theApp.m_activeList.m_title; };
    return s;
}

void ChartFilePrint(CChartView& view, bool prompt) {
    const std::string pdf = ChartPrintPdfPath();
    // A PDF path takes precedence over the printer, and prompt then has no effect.
    if (!pdf.empty()) {
        PrintToPdfFile(view, pdf);
        return;
    }
    wxPrintDialogData dialogData(OrientedPrintData());
    wxPrinter printer(&dialogData);
    CChartPrintout printout(view, JobName(view), false);
    printout.m_printData = dialogData.GetPrintData();
    // Lets OnBeginDocument read the printer and file as they stand after the print dialog, which
    // opens later, inside RunPrintJob.
    printout.m_job = &printer;
    const pv::ui::PrintOutcome outcome = pv::ui::RunPrintJob(printer, &view, printout, prompt);
    if (outcome == pv::ui::PrintOutcome::Cancelled) return;
    if (outcome != pv::ui::PrintOutcome::NoPrinter)
        // the orientation chosen in the print dialog becomes the setting
        g_config.SetChartLandscape(
            printer.GetPrintDialogData().GetPrintData().GetOrientation() == wxLANDSCAPE ? 1 : 0, 1);
    // a job the user stopped in the status box is no failure
    if (outcome == pv::ui::PrintOutcome::Failed && g_chartPrintAborted) return;
    const std::string text = pv::ui::PrintFailureText(outcome, kCannotStartPrint);
    if (!text.empty()) pv::MessageBox(text, pv::MB_ICONEXCLAMATION);
}

void ChartPrintPreview(CChartView& view) {
    wxPrintData data = OrientedPrintData();
    const std::string name = JobName(view);
    // The preview owns both printouts and deletes them with itself. The first draws the preview's
    // pages; the second is for printing from the preview window, so it gets the status box.
    auto* preview = new wxPrintPreview(new CChartPrintout(view, name, true), new CChartPrintout(view, name, false), &data);
    if (!preview->IsOk()) {
        delete preview;
        pv::MessageBox(kCannotStartPrint, pv::MB_ICONEXCLAMATION);
        return;
    }
    pv::ui::ShowPrintPreview(preview, MainWindow(&view));
}

void ChartPrintStockList(CChartView& view) {
    // Must outlive the job, because the print state keeps a pointer to it and not a copy.
    const PrintListSource list = ActiveListSource();
    if (list.count() <= 0) {
        pv::MessageBox(kNoStocksInList, pv::MB_ICONEXCLAMATION);
        return;
    }
    PRINT_LIST_CHOICE choice = PrintListChoiceFromSettings(g_config);
    if (view.m_runPrintListDialog) {
        if (!view.m_runPrintListDialog(choice)) return;
    } else {
        CPrintListDlg dlg;
        if (!dlg.CreateFromTemplate(&view)) return;
        dlg.m_choice = choice;
        if (dlg.ShowModal() != wxID_OK) return;
        choice = dlg.m_choice;
    }
    StorePrintListChoice(g_config, choice);
    CHART_PRINT_STATE& s = PrintState(view.Core());
    s.listPrinting = 1;
    // The state takes its values from the choice and not from the settings, so the limits are
    // applied here too: 0 rows become 1 and 250 become 100.
    s.layoutMode = std::clamp(choice.mode, 0, 4);
    s.rows = std::clamp(choice.rows, 1, 100);
    s.cols = std::clamp(choice.cols, 1, 100);
    s.list = &list;
    ChartFilePrint(view, true);
    // Cleared whatever the outcome, so the next File Print prints the view itself again.
    s.listPrinting = 0;
    s.list = nullptr;
    // on to the next security of the list
    std::string symbol;
    int id = -1;
    CChartDoc* doc = view.GetDocument();
    // Continues from the browse position that printing left. At the end of the list the chart
    // keeps its symbol, but the views are still updated.
    if (doc && list.next(symbol, id)) doc->LoadSymbol(ChartSymbolCase(symbol), id);
    if (doc) doc->UpdateAllViews(nullptr, 1);
}
