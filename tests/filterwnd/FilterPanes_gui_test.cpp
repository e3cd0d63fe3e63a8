// The filter results tab of the stock profile, the filter model dialogs and
// the list conditions in the running main frame against the stand-in (the
// results pane prints to a PDF file from its menu),
// through real clicks, keys and pop-ups.
#include "shell/FilterDialogHooks.h"
#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "app/ui/StockProfile.h"
#include "filters/FilterModel.h"
#include "filterwnd/CustomFilterDlg.h"
#include "filterwnd/FilterCommands.h"
#include "filterwnd/FilterModelDlg.h"
#include "filterwnd/FilterResultsWnd.h"
#include "filterwnd/ListConditionsDlg.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/ui/WxEventLoop.h"
#include "reportwnd/ReportWnd.h"
#include "res/CommandIds.h"
#include "server/ResultSet.h"
#include "tests/filterwnd/ModalWaits.h"
#include "tests/support/StandinSuite.h"
#include "tests/ui/support/ChartDataScope.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/MainFrameSuite.h"
#include "tests/ui/support/PdfPrintJob.h"
#include "tests/ui/support/RealInput.h"
#include "tests/ui/support/StandinSession.h"
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/grid.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

namespace {

using uitest::ClickButton;

// A real click in the middle of a grid cell (0-based row and column).
void ClickCell(wxGrid* grid, int row, int col, int button = wxMOUSE_BTN_LEFT) {
    grid->MakeCellVisible(row, col);
    // The click goes to the cell's middle: that must show. (A cell of the
    // last column may never show whole: the grid scrolls in whole steps and
    // stops short of its right edge.)
    const auto middle = [&] {
        const wxRect cell = grid->CellToRect(row, col);
        return grid->CalcScrolledPosition(cell.GetPosition() + wxPoint(cell.width / 2, cell.height / 2));
    };
    ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGridWindow()->GetClientRect().Contains(middle()); }));
    uitest::Pump(2);
    uitest::Click(grid->GetGridWindow(), middle(), button);
}

class FramePeer : public uitest::MainFrameSuite {
protected:
    std::unique_ptr<CResultSet> Ask(std::string call) {
        int unused = 0;
        return std::unique_ptr<CResultSet>(theApp.m_server.QueryDataEx(call, &unused));
    }
    bool Sent(const std::string& call) const {
        for (const auto& r : standin_->Calls())
            if (r.call == "wp_" + call) return true;
        return false;
    }
};

// ----- the filter results page

// The profile shows securities it finds through the program's local data
// object (history and record from the stand-in); the pane is its "Filter
// Results" tab.
class FilterResultsPeer : public FramePeer {
protected:
    void SetUp() override {
        FramePeer::SetUp();
        data_.emplace(*standin_);
    }
    void TearDown() override {
        FramePeer::TearDown();
        data_.reset();
    }
    // (The profile makes the pane when its tab is first selected.)
    CFilterResults* ShowPane() {
        if (!frame_->Docks().IsBarVisible(ids::kBarStockProfile)) frame_->Commands().Execute(ids::kViewStockProfile);
        if (CStockProfile* profile = GetStockProfile(*frame_)) profile->ActivateTab(profile::Tab::FilterResults);
        CFilterResults* pane = nullptr;
        uitest::PumpUntil(
            [&] {
                pane = GetProfileFilterResults(frame_->GetBar(ids::kBarStockProfile));
                return pane && pane->IsShownOnScreen();
            },
            3000);
        return pane;
    }
    std::optional<uitest::ChartDataScope> data_;
    // The row (0-based) of an item, -1 when not shown.
    static int RowOf(CFilterResults* pane, int item) {
        for (int r = 0; r < pane->GetNumberRows(); ++r)
            if (pane->GetCellValue(r, filterresults::kColId - 1) == std::to_string(item)) return r;
        return -1;
    }
};

TEST_F(FilterResultsPeer, FollowsTheSecurityAndKeepsItsAlarms) {
    CFilterResults* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(pane->IsShownOnScreen());
    std::vector<std::tuple<std::string, int, int, std::uint32_t>> bands;
    pane->m_setChartBand = [&](const std::string& s, int item, int show, std::uint32_t colour) {
        bands.emplace_back(s, item, show, colour);
    };
    frame_->OnCurrentSymbolChanged("ZEL", 0, nullptr, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Sent("filter_view_security(1,-1,NULL,'PASS_ONLY')"); }));
    // Every item; the real context menu shows the mode.
    pane->RunCommand(CFilterResults::kAll);
    ASSERT_GT(pane->GetNumberRows(), 0);
    bool shown = uitest::InsidePopup([&] { ClickCell(pane, 0, 0, wxMOUSE_BTN_RIGHT); },
                                     [&](wxMenu& menu) {
                                         EXPECT_FALSE(menu.IsChecked(CFilterResults::kPassed));
                                         EXPECT_TRUE(menu.IsChecked(CFilterResults::kAll));
                                         EXPECT_TRUE(menu.IsEnabled(CFilterResults::kSaveToDefaults));
                                         return true;
                                     });
    EXPECT_TRUE(shown);
    ASSERT_EQ(pane->GetNumberRows(), 8);
    EXPECT_EQ(pane->GetCellValue(0, 0), "New 52-Week High");
    const int row = RowOf(pane, 3);  // no history: no band cells
    ASSERT_GE(row, 0);
    EXPECT_TRUE(pane->GetCellValue(row, filterresults::kColShowHistory - 1).empty());

    // Alarm - TRUE, then Alarm - FALSE on the same item: one alarm, 'N'.
    ClickCell(pane, row, filterresults::kColAlarmTrue - 1);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return Sent("filter_alarm_set_properties(1,3,'FILTER_ITEM','Y',0,'DAILY_DIGEST')");
    }));
    EXPECT_EQ(pane->GetCellValue(row, filterresults::kColAlarmTrue - 1), "1");
    ClickCell(pane, row, filterresults::kColAlarmFalse - 1);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return Sent("filter_alarm_set_properties(1,3,'FILTER_ITEM','N',0,'DAILY_DIGEST')");
    }));
    EXPECT_EQ(pane->GetCellValue(row, filterresults::kColAlarmTrue - 1), "0");
    auto reply = Ask("filter_view_security(fn_security_id('ZEL',NULL),-1,NULL,'ALL')");
    ASSERT_TRUE(reply);
    const filterresults::DISPLAY d = filterresults::ReadDisplay(reply.get(), true);
    ASSERT_EQ(d.rows.size(), 1u);
    EXPECT_EQ(d.rows[0].filterId, 3);
    EXPECT_TRUE(d.rows[0].alarmFalse);

    // Show History of item 1 puts its band on the chart in the well's colour.
    const int first = RowOf(pane, 1);
    ASSERT_GE(first, 0);
    const std::string before = pane->GetCellValue(first, filterresults::kColShowHistory - 1).ToStdString();
    ClickCell(pane, first, filterresults::kColShowHistory - 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !bands.empty(); }));
    EXPECT_EQ(std::get<0>(bands[0]), "ZEL");
    EXPECT_EQ(std::get<1>(bands[0]), 1);
    EXPECT_EQ(before, "0");  // item 1's band is not shown at first
    EXPECT_EQ(std::get<2>(bands[0]), 1);
    EXPECT_EQ(std::get<3>(bands[0]), 0x00FF00u);
    // A new colour reaches the chart only while the band shows.
    pane->OnWellColour(CFilterResults::kFirstWellId, 0x123456);
    EXPECT_EQ(pane->WellColour(0), 0x123456u);
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(std::get<3>(bands[1]), 0x123456u);
    ClickCell(pane, first, filterresults::kColShowHistory - 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return bands.size() == 3; }));
    EXPECT_EQ(std::get<2>(bands[2]), 0);
    pane->OnWellColour(CFilterResults::kFirstWellId, 0x654321);
    EXPECT_EQ(bands.size(), 3u);
    pane->Scroll(0, 0);
    uitest::Snapshot(pane->GetParent(), "filter-results");
}

TEST_F(FilterResultsPeer, DefaultsAndClearingFromTheMenu) {
    CFilterResults* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    pane->Model().ChooseAll();
    frame_->OnCurrentSymbolChanged("OLBE", 0, nullptr, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane->GetNumberRows() == 8; }));
    // Item 2's FALSE alarm becomes the only default; the security takes it.
    const int row = RowOf(pane, 2);
    ASSERT_GE(row, 0);
    Ask("filter_alarm_delete(0,NULL,NULL)");
    ClickCell(pane, row, filterresults::kColAlarmFalse - 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane->GetCellValue(row, filterresults::kColAlarmFalse - 1) == "1"; }));
    pane->RunCommand(CFilterResults::kSaveToDefaults);
    EXPECT_TRUE(Sent("filter_alarm_set_properties(0,2,'FILTER_ITEM','N',0,'DAILY_DIGEST')"));
    pane->RunCommand(CFilterResults::kClearAlarms);
    EXPECT_EQ(pane->GetCellValue(row, filterresults::kColAlarmFalse - 1), "0");
    pane->RunCommand(CFilterResults::kSetFromDefaults);
    EXPECT_EQ(pane->GetCellValue(RowOf(pane, 2), filterresults::kColAlarmFalse - 1), "1");
    // The alarm view keeps only that item.
    pane->RunCommand(CFilterResults::kAlarmFilters);
    ASSERT_EQ(pane->GetNumberRows(), 1);
    EXPECT_EQ(pane->GetCellValue(0, filterresults::kColId - 1), "2");
    // Clearing the defaults asks first: No sends nothing.
    prompt_.answer = pv::IDNO;
    pane->RunCommand(CFilterResults::kClearDefaults);
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.back(), "Delete All Filter Alarm Defaults?");
    auto defaults = Ask("filter_alarm_view(0,NULL,'FILTER_ITEM','ADHOC',NULL,NULL)");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->GetStoredRowCount(), 1);
    prompt_.answer = pv::IDYES;
    pane->RunCommand(CFilterResults::kClearEverySymbol);
    EXPECT_EQ(prompt_.texts.back(), "Delete All Filter Alarms?");
    EXPECT_TRUE(Sent("filter_alarm_delete(NULL,NULL,NULL)"));
    EXPECT_EQ(pane->GetNumberRows(), 0);  // no alarm left to show
}

// "Print..." from the pane's real pop-up prints every row to a PDF file; the
// first page as the printer gets it goes to the pictures. Through the print
// dialog it prints on the page the dialog has. A suite of its own
// (each case takes seconds).
class FilterResultsPrintPeer : public FilterResultsPeer {};

TEST_F(FilterResultsPrintPeer, PrintsThroughItsMenu) {
    CFilterResults* pane = ShowPane();
    ASSERT_NE(pane, nullptr);
    pane->Model().ChooseAll();
    frame_->OnCurrentSymbolChanged("ZEL", 0, nullptr, 0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pane->GetNumberRows() == 8; }));
    const std::string pdf = profile_.Folder() + "/filter-results.pdf";
    pane->m_printPdfPath = pdf;
    uitest::EventWatch watch;
    const auto print = [&] {
        ASSERT_TRUE(uitest::InsidePopup([&] { ClickCell(pane, 1, 0, wxMOUSE_BTN_RIGHT); },
                                        [](wxMenu& menu) {
                                            EXPECT_TRUE(menu.IsEnabled(CFilterResults::kPrint));
                                            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                            uitest::Pump(2);
                                            uitest::PressKey(WXK_UP); // the last item
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
    };
    print();
    ASSERT_TRUE(uitest::PumpUntil([&] { return std::filesystem::exists(pdf); }));
    EXPECT_TRUE(watch.Reached(CFilterResults::kPrint));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);
    EXPECT_NE(bytes.find("/Count 1"), std::string::npos);  // eight rows: one page

    const filterresults::PRINT_TABLE table = pane->PrintTable();
    const std::string& title = table.title;
    EXPECT_TRUE(title == "ZEL - Filter Results" || title.find(" (ZEL) - Filter Results") != std::string::npos) << title;
    ASSERT_EQ(table.columns.size(), 6u);  // the hidden ID column is left out
    EXPECT_EQ(table.columns[3].kind, filterresults::PrintCell::Colour);
    ASSERT_EQ(table.rows.size(), 8u);
    EXPECT_EQ(table.rows[0][0], "New 52-Week High");
    pv::gfx::ImageCanvas page(850, 1100, pv::gfx::kWhite, false, 100);
    EXPECT_EQ(filterresults::PrintPages(table, page, 850, 1100, 100, 1, 1, nullptr), 1);
    // The printed page as the paper shows it: the PDF at 100 dots an inch.
    if (const char* folder = std::getenv("PV_UI_SCREENSHOT_DIR"))
        EXPECT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + folder +
                               "/filter-results-printed' 2>/dev/null").c_str()),
                  0);

    // Through the print dialog, on the page it has (A4 landscape here): the
    // title, the rows and the page number inside the page's printable
    // rectangle, the number at its bottom.
    pane->m_printPdfPath.clear();
    uitest::PdfPrintJob job(profile_.Folder() + "/dialog.pdf", wxPAPER_A4, wxLANDSCAPE);
    print();
    const uitest::PdfPage printed = job.Printed("Results");
    ASSERT_NE(printed.Find("Results"), nullptr) << "dialog seen " << job.DialogSeen();
    EXPECT_NEAR(printed.width, 841.9, 1);
    EXPECT_NEAR(printed.height, 595.3, 1);
    uitest::SavePdfPicture(profile_.Folder() + "/dialog.pdf", "filter-results-printed-a4-landscape");
    EXPECT_EQ(printed.WordsAtTheEdge(uitest::kPrintableEdge), "");
    EXPECT_NE(printed.Find("52-Week"), nullptr);
    const uitest::PdfWord* number = printed.Find("Page");
    ASSERT_NE(number, nullptr);
    EXPECT_GT(number->yMin, printed.height * 0.8);
}

// ----- filter models

class FilterModelPeer : public FramePeer {};

TEST_F(FilterModelPeer, ASevenParameterModelIsStoredWhole) {
    auto models = Ask(filtermodel::ModelsCall());
    ASSERT_TRUE(models) << theApp.m_server.LastFailure();
    auto before = Ask(filtermodel::ParamsCall(4101));
    ASSERT_TRUE(before);
    ASSERT_EQ(before->GetStoredRowCount(), 7);
    bool listed = false, edited = false;
    WhenModal<CEditItemsDlg>([&](CEditItemsDlg* dlg) {
        listed = true;
        uitest::ExpectNothingClipped(dlg);
        auto* list = dynamic_cast<wxListBox*>(dlg->FindWindow(CEditItemsDlg::kList));
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(dlg->FindWindow(CEditItemsDlg::kEdit)->IsEnabled());
        const int at = list->FindString("Breakout Model");
        ASSERT_NE(at, wxNOT_FOUND);
        const int h = list->GetCharHeight() + 4;
        uitest::Click(list, wxPoint(20, at * h + h / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return dlg->FindWindow(CEditItemsDlg::kEdit)->IsEnabled(); }));
        if (list->GetSelection() != at) list->SetSelection(at);
        WhenModalLater<CEditModel>([&](CEditModel* model) {
            edited = true;
            uitest::ExpectNothingClipped(model);
            // One row per parameter and five spare.
            EXPECT_EQ(model->Additions()->GetNumberRows(), 11);
            EXPECT_EQ(model->Deletions()->GetNumberRows(), 6);
            EXPECT_EQ(model->Additions()->GetCellValue(0, 2), "Tech Leaders");
            EXPECT_EQ(model->Additions()->GetCellValue(3, 1), "Y");
            uitest::Snapshot(model, "filter-model");
            ClickButton(model, wxID_OK);
        });
        ClickButton(dlg, CEditItemsDlg::kEdit);
    });
    frame_->Commands().Execute(filterwnd::kEditFilterModel);
    uitest::Pump(3);
    EXPECT_TRUE(listed);
    EXPECT_TRUE(edited);
    EXPECT_TRUE(Sent("filter_model_delete_param(4101,7)"));
    auto after = Ask(filtermodel::ParamsCall(4101));
    ASSERT_TRUE(after);
    ASSERT_EQ(after->GetStoredRowCount(), 7);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(after->GetCell(r, c), before->GetCell(r, c)) << r << "," << c;
}

TEST_F(FilterModelPeer, ANewModelIsNamedFromItsTitle) {
    WhenModal<CEditItemsDlg>([&](CEditItemsDlg* dlg) {
        WhenModalLater<CEditModel>([&](CEditModel* model) {
            auto* title = dynamic_cast<wxTextCtrl*>(model->FindWindow(1007));
            ASSERT_NE(title, nullptr);
            title->SetFocus();
            uitest::Click(title, wxPoint(10, title->GetSize().y / 2));
            uitest::TypeText("my long term model");
            EXPECT_TRUE(uitest::PumpUntil([&] { return title->GetValue() == "my long term model"; }))
                << title->GetValue();
            model->Additions()->SetCellValue(0, 0, "Close at a new 52-week high");
            ClickButton(model, wxID_OK);
        });
        ClickButton(dlg, CEditItemsDlg::kNew);
    });
    frame_->Commands().Execute(filterwnd::kEditFilterModel);
    uitest::Pump(3);
    auto models = Ask(filtermodel::ModelsCall());
    ASSERT_TRUE(models);
    int found = -1;
    for (int r = 0; r < models->GetStoredRowCount(); ++r)
        if (models->GetField(r, "Title") == "my long term model") found = r;
    ASSERT_GE(found, 0);
    EXPECT_EQ(models->GetField(found, "Name"), "my_long_term_m");
    auto params = Ask(filtermodel::ParamsCall(std::atoi(models->GetField(found, "ID").c_str())));
    ASSERT_TRUE(params);
    ASSERT_EQ(params->GetStoredRowCount(), 1);
    EXPECT_EQ(params->GetField(0, "filter_user_id"), "1");
}

TEST_F(FilterModelPeer, RebuildDialogShowsTitleAndDate) {
    CRebuildModelDlg dlg(frame_, "Breakout Model", 20211213);
    dlg.Show();
    uitest::Pump(3);
    uitest::ExpectNothingClipped(&dlg);
    EXPECT_EQ(dlg.StartDate(), 20211213);
    dlg.Hide();
}

TEST_F(FilterModelPeer, MultipleFilterOptionsAndCustomFilterResults) {
    int option = 7;  // out of range: the merge is checked
    WhenModal<CMultiFilter>([&](CMultiFilter* dlg) {
        uitest::ExpectNothingClipped(dlg);
        auto* merge = dynamic_cast<wxRadioButton*>(dlg->FindWindow(CMultiFilter::kMerge));
        ASSERT_NE(merge, nullptr);
        EXPECT_TRUE(merge->GetValue());
        wxWindow* extract = dlg->FindWindow(CMultiFilter::kExtract);
        uitest::Click(extract, wxPoint(6, extract->GetSize().y / 2));
        ASSERT_TRUE(uitest::PumpUntil([&] { return dynamic_cast<wxRadioButton*>(extract)->GetValue(); }));
        uitest::Snapshot(dlg, "multiple-filter-options");
        ClickButton(dlg, wxID_OK);
    });
    ASSERT_TRUE(g_filterDialogs.multiFilterOptions(&option));
    EXPECT_EQ(option, 2);

    ShowCustomFilterResults(frame_, 0);
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.back(), "0 Stocks passed the filter");
    theApp.m_localList.m_symbols = {"ZEL", "OLBE"};
    // The chart windows are not in this program: the frame's services are
    // watched instead. "Browse Charts" browses the top chart (or opens one),
    // it does not open a chart of the first stock that passed.
    std::vector<std::string> charts;
    int browses = 0;
    const auto oldShow = theApp.m_frame.showSymbolInChart;
    const auto oldBrowse = theApp.m_frame.browseCharts;
    theApp.m_frame.showSymbolInChart = [&](const std::string& s, int) { charts.push_back(s); };
    theApp.m_frame.browseCharts = [&] { ++browses; };
    WhenModal<CCustomResultsDlg>([&](CCustomResultsDlg* dlg) {
        uitest::ExpectNothingClipped(dlg);
        EXPECT_EQ(dlg->FindWindow(CCustomResultsDlg::kText)->GetLabel(), "2 Stocks passed the filter");
        uitest::Snapshot(dlg, "custom-filter-results");
        ClickButton(dlg, CCustomResultsDlg::kBrowseButton);
    });
    ShowCustomFilterResults(frame_, 2);
    EXPECT_EQ(browses, 1);
    EXPECT_TRUE(charts.empty());
    theApp.m_frame.showSymbolInChart = oldShow;
    theApp.m_frame.browseCharts = oldBrowse;
    theApp.m_localList.m_symbols.clear();
}

// "Create Report" of the results is live: with "Use Filter Items for Report
// Fields" it opens the default report window over the active list with the
// filter's fields for its columns (ticker and name, the close, which a bound
// on the closing price gives, then each item's column), and the user's report
// format is the same afterwards.
TEST_F(FilterModelPeer, CreateReportOfTheCustomFilterResultsOpensAReport) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    theApp.m_activeCustomFilter.ResetContents();
    theApp.m_activeCustomFilter.m_items = {{76, 1, 0, 10.0f, 0}, {3, 1, 0, 1e9f, 0}};
    theApp.m_reportFormat.ResetContents();
    theApp.m_reportFormat.m_listName = "kept";
    auto reports = [&] {
        int n = 0;
        for (auto* child : frame_->GetMdiClient()->Children()) n += dynamic_cast<reportwnd::CReportFrame*>(child) != nullptr;
        return n;
    };
    bool enabled = false;
    WhenModal<CCustomResultsDlg>([&](CCustomResultsDlg* dlg) {
        wxWindow* report = dlg->FindWindow(CCustomResultsDlg::kReportButton);
        ASSERT_NE(report, nullptr);
        enabled = report->IsEnabled();
        ClickButton(dlg, CCustomResultsDlg::kReportButton);
        // A button that did nothing leaves the dialog open: Close ends it.
        if (!uitest::PumpUntil([dlg] { return !dlg->IsModal(); }, 3000)) dlg->EndModal(wxID_CANCEL);
    });
    ShowCustomFilterResults(frame_, 2);
    EXPECT_TRUE(enabled);
    ASSERT_TRUE(uitest::PumpUntil([&] { return reports() == 1; }, 8000));
    reportwnd::CReportFrame* report = nullptr;
    for (auto* child : frame_->GetMdiClient()->Children())
        if (auto* r = dynamic_cast<reportwnd::CReportFrame*>(child)) report = r;
    reportwnd::CReportView* view = report->View(0);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetNumberRows() > 0; }, 8000));
    std::vector<std::string> headers;
    for (int c = 0; c + 1 < view->GetNumberCols(); ++c)
        headers.push_back(view->GetColLabelValue(c).ToStdString());
    EXPECT_EQ(headers, (std::vector<std::string>{"Ticker", "Company Name", "Last", "Mkt Cap (mil)"}));
    EXPECT_EQ(theApp.m_reportFormat.m_listName, "kept");
    theApp.m_reportFormat.ResetContents();
    theApp.m_activeCustomFilter.ResetContents();
}

// ----- list conditions

class ListConditionsPeer : public FramePeer {};

TEST_F(ListConditionsPeer, PresetsRebuildTheActiveList) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    const int before = theApp.m_activeList.m_instanceId;
    bool inside = false;
    WhenModal<CListConditions>([&](CListConditions* dlg) {
        inside = true;
        uitest::ExpectNothingClipped(dlg);
        EXPECT_EQ(dlg->NewConditionRow(), 1);
        std::vector<uitest::MenuItemState> items;
        const bool shown = uitest::InsidePopup([&] { ClickCell(dlg->Grid(), 2, 2, wxMOUSE_BTN_RIGHT); },
                                               [&](wxMenu& menu) {
                                                   items = uitest::MenuItems(menu, dlg->Grid());
                                                   return true;
                                               });
        EXPECT_TRUE(shown);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(items[0].path, "Add > Price > Last Price > Above 50");
        EXPECT_EQ(items[0].id, listconditions::kPresetFirst);
        dlg->ChoosePreset(5, false);  // Kind > Is Stock > Stocks Only (boolean)
        dlg->ChoosePreset(0, false);  // Last Price above 50
        EXPECT_EQ(dlg->Grid()->GetCellValue(0, 1), "=");
        EXPECT_EQ(dlg->Grid()->GetCellValue(1, 7), "ADD");
        EXPECT_EQ(dlg->NewConditionRow(), 3);
        uitest::Snapshot(dlg, "list-conditions");
        ClickButton(dlg, wxID_OK);
    });
    g_filterDialogs.editListConditions();
    EXPECT_TRUE(inside);
    uitest::Pump(3);
    EXPECT_NE(theApp.m_activeList.m_instanceId, before);
    EXPECT_EQ(theApp.m_activeList.m_title, "Tech Leaders");
    auto detail = Ask(listconditions::ViewCall(theApp.m_activeList.m_instanceId));
    ASSERT_TRUE(detail);
    ASSERT_EQ(detail->GetStoredRowCount(), 2);
    EXPECT_EQ(std::atoi(detail->GetField(1, "result_count").c_str()), theApp.m_activeList.m_count);
    EXPECT_GT(theApp.m_activeList.m_count, 0);
    // Reopened, the grid reads the conditions back.
    WhenModal<CListConditions>([&](CListConditions* dlg) {
        EXPECT_EQ(dlg->Grid()->GetCellValue(0, 0), "Is Stock");
        EXPECT_EQ(dlg->Grid()->GetCellValue(1, 8), std::to_string(theApp.m_activeList.m_count));
        ClickButton(dlg, wxID_CANCEL);
    });
    g_filterDialogs.editListConditions();
}

TEST_F(ListConditionsPeer, NoConditionLeavesTheList) {
    ASSERT_TRUE(theApp.m_activeList.Load(14, true));
    theApp.UpdateListCaptions(1, 1, 1);
    const int instance = theApp.m_activeList.m_instanceId;
    const int count = theApp.m_activeList.m_count;
    WhenModal<CListConditions>([&](CListConditions* dlg) { ClickButton(dlg, wxID_OK); });
    g_filterDialogs.editListConditions();
    uitest::Pump(3);
    EXPECT_EQ(theApp.m_activeList.m_instanceId, instance);
    EXPECT_EQ(theApp.m_activeList.m_count, count);
    ASSERT_FALSE(prompt_.texts.empty());
    EXPECT_EQ(prompt_.texts.back(), "No condition could be applied; the active list is unchanged.");
}

} // namespace
