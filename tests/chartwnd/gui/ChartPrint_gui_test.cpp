// Printing from a chart window of the running main frame against the
// stand-in, into a PDF file (PALVENOR_PRINT_PDF): File Print gives one page,
// Print Stock List the pages of the active list's securities in the chosen
// arrangement and stores the choice; an empty list is refused with its
// message, and a cancelled dialog changes no setting.
#include "support/DialogChecks.h"
#include "support/PdfPrintJob.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartPrint.h"
#include "chartwnd/ChartPrintWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "platform/base/Prompt.h"
#include "res/CommandIds.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/chartwnd/support/PdfPages.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/print.h>
#include <wx/radiobut.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using chartwnd_test::PdfPages;

// The chart suite's stand-in session, and the application's session (the
// active list's calls) on the same stand-in; printing goes to a PDF file.
class ChartPrint : public chart_test::ChartPeerSuite {
protected:
    void SetUp() override {
        if (!chartwnd_test::HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
        ChartPeerSuite::SetUp();
        profile = std::make_unique<uitest::ScratchProfile>();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        theApp.m_server.m_loggedOn = 1;
        pdf = profile->Folder() + "/printed.pdf";
        ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("PALVENOR_PRINT_PDF");
        theApp.m_server.m_loggedOn = 0;
        profile.reset();
        ChartPeerSuite::TearDown();
    }

    uitest::PromptScope prompts;
    std::unique_ptr<uitest::ScratchProfile> profile;
    std::string pdf;
};

} // namespace

TEST_F(ChartPrint, FilePrintAndPrintStockListWriteTheirPages) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);

    // File Print through the router: the chart's one page
    ASSERT_TRUE(frame->Router().Execute(ids::kFilePrint));
    uitest::Pump();
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_EQ(g_chartPrintDialog, nullptr);  // the status box is gone again
    EXPECT_TRUE(frame->IsEnabled());
    ::unlink(pdf.c_str());
    EXPECT_TRUE(frame->Router().Execute(ids::kFilePrintDirect));
    EXPECT_EQ(PdfPages(pdf), 1);

    // Print Stock List over the active list, four charts a page
    ASSERT_TRUE(theApp.m_activeList.Load(12, true));
    const int stocks = theApp.m_activeList.m_count;
    ASSERT_GT(stocks, 1);
    int dialogs = 0;
    view->m_runPrintListDialog = [&](PRINT_LIST_CHOICE& c) {
        ++dialogs;
        c.mode = kPrintFour;
        c.margins[0] = "0.5";
        c.showTitle = 1;
        return true;
    };
    ::unlink(pdf.c_str());
    ASSERT_TRUE(frame->Router().Execute(ids::kChartPrintStockList));
    uitest::Pump();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(PdfPages(pdf), (stocks + 3) / 4);
    EXPECT_EQ(g_config.GetPrintListMode(), kPrintFour);
    float m[4];
    g_config.GetPrintMargins(&m[0], &m[1], &m[2], &m[3]);
    EXPECT_EQ(m[0], 0.5f);
    EXPECT_EQ(PrintState(view->Core()).listPrinting, 0);
    EXPECT_TRUE(prompts.prompt.texts.empty()) << prompts.prompt.texts.front();

    // a cancelled dialog: no setting changes, nothing printed
    view->m_runPrintListDialog = [](PRINT_LIST_CHOICE& c) {
        c.mode = kPrintOnePerPage;
        return false;
    };
    ::unlink(pdf.c_str());
    frame->Router().Execute(ids::kChartPrintStockList);
    EXPECT_EQ(g_config.GetPrintListMode(), kPrintFour);
    EXPECT_NE(::access(pdf.c_str(), F_OK), 0);

    // an empty active list is refused with its message
    const int saved = theApp.m_activeList.m_count;
    theApp.m_activeList.m_count = 0;
    frame->Router().Execute(ids::kChartPrintStockList);
    theApp.m_activeList.m_count = saved;
    ASSERT_EQ(prompts.prompt.texts.size(), 1u);
    EXPECT_EQ(prompts.prompt.texts[0], "No stocks in the active list");

    // Cancel in the printing status box stops the job: no file, no message
    ::unlink(pdf.c_str());
    frame->CallAfter([] {
        if (!g_chartPrintDialog) return;
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        g_chartPrintDialog->ProcessWindowEvent(cancel);
    });
    frame->Router().Execute(ids::kFilePrint);
    uitest::Pump();
    EXPECT_TRUE(g_chartPrintAborted);
    EXPECT_NE(::access(pdf.c_str(), F_OK), 0);
    EXPECT_EQ(prompts.prompt.texts.size(), 1u);
    EXPECT_TRUE(frame->IsEnabled());

    // Print Preview opens the toolkit's preview window over the chart's page
    frame->Router().Execute(ids::kFilePrintPreview);
    uitest::Pump();
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
    ASSERT_NE(preview, nullptr) << (prompts.prompt.texts.empty() ? "" : prompts.prompt.texts.back());
    uitest::Snapshot(preview, "print-preview");
    preview->Close(true);
    uitest::Pump();

    frame->Close(true);
    uitest::Pump();
}

// Printing straight to the printer (no print dialog, no PDF file) on a
// machine without a print system: the user is told, nothing starts, the
// main window stays usable and closes cleanly. Through the print dialog the
// chart prints on the printable rectangle of the page the dialog has.
TEST_F(ChartPrint, DirectPrintWithoutAPrinterSaysSoTheDialogPrintsOnItsPage) {
    ::unsetenv("PALVENOR_PRINT_PDF");
    ::setenv("CUPS_SERVER", (profile->Folder() + "/no-print-system").c_str(), 1);
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    EXPECT_TRUE(frame->Router().Execute(ids::kFilePrintDirect));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !prompts.prompt.texts.empty(); }, 20000));
    EXPECT_EQ(prompts.prompt.texts, std::vector<std::string>{"Unable to retrieve printer defaults"});
    EXPECT_EQ(g_chartPrintDialog, nullptr);
    EXPECT_TRUE(frame->IsEnabled());

    g_config.SetChartLandscape(1, 0);
    {
        uitest::PdfPrintJob job(profile->Folder() + "/dialog.pdf", wxPAPER_A4, wxPORTRAIT);
        EXPECT_TRUE(frame->Router().Execute(ids::kFilePrint));
        const uitest::PdfPage page = job.Printed("(ZEL)");
        ASSERT_NE(page.Find("(ZEL)"), nullptr) << "dialog seen " << job.DialogSeen();
        EXPECT_NEAR(page.width, 841.9, 1); // "Chart Landscape"
        EXPECT_NEAR(page.height, 595.3, 1);
        uitest::SavePdfPicture(profile->Folder() + "/dialog.pdf", "chart-printed-a4-landscape");
        EXPECT_EQ(page.WordsAtTheEdge(uitest::kPrintableEdge), "");
    }
    frame->Close(true);
    uitest::Pump();
    ::unsetenv("CUPS_SERVER");
}

// The export and print items as a user reaches them: each is in the menu bar
// while a chart is active (Ctrl+P on Print), enabled for the chart, and a
// menu event runs it.
TEST_F(ChartPrint, ExportAndPrintItemsAreInTheMenusAndRun) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    uitest::Pump();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const int items[] = {ids::kChartCopy,         ids::kEditCopy,         ids::kChartExport,
                         ids::kFilePrint,         ids::kFilePrintPreview, ids::kChartPrintStockList,
                         ids::kSaveCurrentLayout, ids::kUploadTrendlines, ids::kRunTrendlineAnalysis};
    for (int id : items) {
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
        EXPECT_TRUE(frame->Router().QueryState(id).enabled) << id;
    }
    wxMenuItem* print = bar->FindItem(ids::kFilePrint);
    ASSERT_NE(print, nullptr);
    std::unique_ptr<wxAcceleratorEntry> key(print->GetAccel());
    ASSERT_TRUE(key);
    EXPECT_EQ(key->GetKeyCode(), 'P');
    EXPECT_EQ(key->GetFlags(), wxACCEL_CTRL);
    // Print Setup: the page setup every print starts from (tests/commands/gui)
    EXPECT_NE(bar->FindItem(ids::kFilePrintSetup), nullptr);
    EXPECT_TRUE(frame->Router().QueryState(ids::kFilePrintSetup).enabled);

    auto menu = [&](int id) {
        wxCommandEvent click(wxEVT_MENU, id);
        click.SetEventObject(frame);
        frame->ProcessWindowEvent(click);
        uitest::Pump();
    };
    ::unlink(pdf.c_str());
    menu(ids::kFilePrint);
    EXPECT_EQ(PdfPages(pdf), 1);
    ASSERT_TRUE(theApp.m_activeList.Load(12, true));
    const int stocks = theApp.m_activeList.m_count;
    view->m_runPrintListDialog = [](PRINT_LIST_CHOICE& c) {
        c.mode = kPrintTwoSideBySide;
        return true;
    };
    ::unlink(pdf.c_str());
    menu(ids::kChartPrintStockList);
    EXPECT_EQ(PdfPages(pdf), (stocks + 1) / 2);
    menu(ids::kFilePrintPreview);
    wxPreviewFrame* preview = nullptr;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* p = dynamic_cast<wxPreviewFrame*>(w)) preview = p;
    ASSERT_NE(preview, nullptr);
    preview->Close(true);
    uitest::Pump();
    const std::string svg = profile->Folder() + "/menu.svg";
    view->m_askExportPath = [&](std::string& path, int& type) {
        path = svg;
        type = 6;
        return true;
    };
    menu(ids::kChartExport);
    EXPECT_EQ(::access(svg.c_str(), F_OK), 0);
    EXPECT_TRUE(prompts.prompt.texts.empty()) << prompts.prompt.texts.front();

    frame->Close(true);
    uitest::Pump();
}

TEST_F(ChartPrint, PrintStockListDialogShowsAndReturnsTheChoice) {
    wxFrame owner(nullptr, wxID_ANY, "owner");
    CPrintListDlg dlg;
    ASSERT_TRUE(dlg.CreateFromTemplate(&owner));
    dlg.m_choice.mode = kPrintTwoSideBySide;
    dlg.m_choice.rows = 0;  // shown as 1
    dlg.m_choice.cols = 4;
    dlg.m_choice.margins[2] = "0.250";
    dlg.m_choice.drawFrame = 1;
    dlg.TransferDataToWindow();
    uitest::ExpectNothingClipped(&dlg);
    dlg.Show();
    uitest::Snapshot(&dlg, "print-stock-list-dialog");
    dlg.Hide();
    EXPECT_TRUE(static_cast<wxRadioButton*>(dlg.FindWindow(CPrintListDlg::kTwoCols))->GetValue());
    EXPECT_EQ(static_cast<wxSpinCtrl*>(dlg.FindWindow(CPrintListDlg::kRows))->GetValue(), 1);
    static_cast<wxRadioButton*>(dlg.FindWindow(CPrintListDlg::kCustom))->SetValue(true);
    static_cast<wxTextCtrl*>(dlg.FindWindow(CPrintListDlg::kTop))->ChangeValue("0.5");
    static_cast<wxCheckBox*>(dlg.FindWindow(CPrintListDlg::kTitle))->SetValue(true);
    dlg.TransferDataFromWindow();
    EXPECT_EQ(dlg.m_choice.mode, kPrintCustom);
    EXPECT_EQ(dlg.m_choice.rows, 1);
    EXPECT_EQ(dlg.m_choice.cols, 4);
    EXPECT_EQ(dlg.m_choice.margins[1], "0.5");
    EXPECT_EQ(dlg.m_choice.margins[2], "0.250");
    EXPECT_EQ(dlg.m_choice.showTitle, 1);
    EXPECT_EQ(dlg.m_choice.drawFrame, 1);

    // F1 asks for help context 1 (the test machine has no help file).
    uitest::PromptScope prompts;
    wxKeyEvent f1(wxEVT_CHAR_HOOK);
    f1.m_keyCode = WXK_F1;
    f1.SetEventObject(&dlg);
    dlg.ProcessWindowEvent(f1);
    EXPECT_EQ(prompts.prompt.texts,
              std::vector<std::string>{"The help file is not installed (help topic 1)."});
}
