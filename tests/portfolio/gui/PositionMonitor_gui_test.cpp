// A position monitor tab of the running program, logged on to the stand-in,
// with the quote hub fed by tools/feedsim: a symbol typed into the sheet
// goes live, a trade comes in through the context menu and the Add
// Position dialog, quotes move the values, the sheet prints to a PDF file;
// a changed sheet is saved by the close and comes back (and goes live
// again) after a restart. Then the pictures of docs/images.
#include "support/DialogChecks.h"
#include "support/FeedHub.h"
#include "support/PdfPrintJob.h"
#include "support/MonitorBarSuite.h"
#include "support/FileChooserDrive.h"
#include "support/RealInput.h"
#include "support/StandinSession.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/ITabWnd.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MonitorBar.h"
#include "listbar/SaveListDlg.h"
#include "lists/ISList.h"
#include "lists/SaveList.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/DockHost.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "portfolio/PMonitorWnd.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/ImageWriter.h"
#include "platform/gfx/PrinterCanvas.h"
#include "portfolio/PositionDlgWnd.h"
#include "portfolio/PositionPrint.h"
#include "res/CommandIds.h"
#include "tests/support/FeedSimProcess.h"
#include "tests/support/StandinSuite.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

using namespace pv::portfolio;

namespace {

void SavePicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    EXPECT_TRUE(picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

// Runs `fill` on the modal dialog of type T once it shows (from a timer of
// the dialog's own loop).
template <class T>
class WhenModal : public wxTimer {
public:
    explicit WhenModal(std::function<void(T&)> fill) : m_fill(std::move(fill)) { Start(50); }
    void Notify() override {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* d = dynamic_cast<T*>(top); d && d->IsModal() && d->IsShownOnScreen()) {
                Stop();
                auto fill = m_fill;
                wxTheApp->CallAfter([fill, d] { fill(*d); });
                return;
            }
    }
    bool done() const { return !IsRunning(); }

private:
    std::function<void(T&)> m_fill;
};

// Types into a text field of a dialog as the user does: a click into it,
// the old text removed, the new typed.
void TypeInto(wxWindow* dialog, int id, const std::string& text) {
    auto* field = dynamic_cast<wxTextCtrl*>(dialog->FindWindow(id));
    ASSERT_NE(field, nullptr);
    // The display delivers the keys after the click, in order, so they go
    // where the click put the caret. (On a display with no window manager
    // the dialog is never the active window, so neither HasFocus nor
    // FindFocus would report the field: the value typed is the check.)
    uitest::Click(field, wxPoint(field->GetClientSize().x / 2, field->GetClientSize().y / 2));
    uitest::PressKey('A', wxMOD_CONTROL);
    uitest::TypeText(text);
    ASSERT_TRUE(uitest::PumpUntil([&] { return field->GetValue() == wxString(text); }));
}

class PositionMonitorPeer : public uitest::MonitorBarSuite {
protected:
    void SetUp() override {
        MonitorBarSuite::SetUp();
        if (HasFatalFailure()) return;
        g_config.SetDocumentsPath(profile.Folder(), 1);
    }
    void TearDown() override {
        Close();
        g_config.m_qsDtn = 0;
        theApp.m_server.Logoff();
    }
    bool Open() {
        g_config.m_qsDtn = 1;  // live quotes from the feed (the simulator)
        return MonitorBarSuite::Open();
    }
    // The cell window that shows a position cell (the Symbol column of the
    // rows below TOTALS and CASH has a window of its own) and the cell's
    // middle in it, the sheet not scrolled.
    static wxWindow* CellWindow(CPMonitor* pm, int, int sheetCol) {
        return sheetCol == kColSymbol ? pm->GetFrozenColGridWindow() : pm->GetGridWindow();
    }
    static wxPoint CellPoint(CPMonitor* pm, int sheetRow, int sheetCol) {
        const wxRect r = pm->CellToRect(sheetRow - 1, sheetCol - 1);
        const int left = sheetCol == kColSymbol ? 0 : pm->CellToRect(0, 1).x;
        return wxPoint(r.x - left + r.width / 2, r.y - pm->CellToRect(2, 0).y + r.height / 2);
    }
    static bool Live(CPMonitor* pm, int row) {
        const auto* rows = pm->RowsOf(pm->m_grid.GetValue(row, kColSymbol));
        return rows && rows->front().quote && pm->m_grid.GetNumber(row, kColLast) > 0;
    }
};

// One scenario of 20 to 35 s under the sanitizers on a loaded 8-core machine:
// the trade, the live prices and the printout need the positions the earlier
// steps made; in parts, each would log on and build the main frame again.
TEST_F(PositionMonitorPeer, ATypedSymbolAndATradeGoLiveAndPrint) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(bar->GetMonitorCount()), "Position 1");
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));

    // A symbol typed into A3.
    uitest::Click(CellWindow(pm, 3, kColSymbol), CellPoint(pm, 3, kColSymbol));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == 0; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3); }, 10000));
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColShares), "1");
    EXPECT_TRUE(pm->m_bModified);

    // Add Trade through the context menu (the sixth item) and the dialog.
    WhenModal<CAddPosDlg> fill([](CAddPosDlg& d) {
        TypeInto(&d, pmdlg::kSymbol, "msft");
        TypeInto(&d, pmdlg::kShares, "50");
        TypeInto(&d, pmdlg::kPrice, "300");
        uitest::ClickButton(&d, wxID_OK);
    });
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(CellWindow(pm, 5, kColName), CellPoint(pm, 5, kColName), wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKeys(WXK_DOWN, 5);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(pmcmd::kAddTrade); }, 8000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_grid.GetValue(4, kColSymbol) == "MSFT"; }, 15000));
    EXPECT_EQ(pm->m_grid.GetValue(4, kColShares), "50");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColTotalCost), "15000");  // cost mode 1
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 4); }, 10000));

    // A trade from the feed changes the values and the totals: the sheet
    // follows the hub's record once it moved.
    const double before = pm->m_grid.GetNumber(4, kColLast);
    char line[96];
    std::snprintf(line, sizeof line, "quote MSFT last=%.2f size=100", before + 1.25);
    sim.Control(line);
    auto hubLast = [] {
        const RTQUOTE* q = g_pQuoteFactory ? g_pQuoteFactory->FindQuote("MSFT") : nullptr;
        return q ? static_cast<double>(q->last) : -1.0;
    };
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return std::fabs(hubLast() - before) > 0.001 && std::fabs(pm->m_grid.GetNumber(4, kColLast) - hubLast()) < 0.006;
    }, 10000));
    EXPECT_DOUBLE_EQ(pm->m_grid.GetNumber(4, kColMktVal), 50 * pm->m_grid.GetNumber(4, kColLast));
    EXPECT_NEAR(pm->m_grid.GetNumber(1, kColMktVal),
                pm->m_grid.GetNumber(3, kColMktVal) + pm->m_grid.GetNumber(4, kColMktVal), 1e-6);

    // Printing to a PDF file.
    const std::string pdf = profile.Folder() + "/positions.pdf";
    ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    pm->OnCommand(pmcmd::kPrint);
    ::unsetenv("PALVENOR_PRINT_PDF");
    ASSERT_TRUE(std::filesystem::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0u);

}

// A changed sheet is saved by the close ("Load/Save Mode" 0) with the tab
// list, and comes back, live again, after a restart.
class PositionRestartPeer : public PositionMonitorPeer {};

TEST_F(PositionRestartPeer, TheCloseSavesTheSheetAndARestartBringsItBack) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    pm->m_strTitle = "Book";
    TradeRequest buy;
    buy.symbol = "IBM";
    buy.shares = 10;
    buy.price = "100";
    pm->AddTrade(buy);
    buy.symbol = "MSFT";
    buy.shares = 50;
    buy.price = "300";
    pm->AddTrade(buy);
    ASSERT_TRUE(pm->m_bModified);
    Close();
    const std::string file = profile.Folder() + "/Position 1.PMN";
    ASSERT_TRUE(std::filesystem::exists(file));
    profile.Reload();
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetPositionCount(), 1);
    pm = bar->GetPosition(0);
    EXPECT_EQ(pm->m_strFilePath, file);
    EXPECT_EQ(pm->m_strTitle, "Book");
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(bar->GetMonitorCount()), "Book");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColSymbol), "MSFT");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColShares), "50");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColTotalCost), "15000");
    EXPECT_FALSE(pm->m_bModified);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3) && Live(pm, 4); }, 10000));
}

// A sheet saved to the server through its menu (Save > To Server, the Save
// List dialog) whose second row the server refuses (the stand-in knows no
// security IBM): the rows before and after it are saved and the user is told
// which row the list lacks; File > Exit then asks before that row is lost
// (No keeps the program open), and after Yes and a new start the sheet
// shows the rows the server took.
TEST_F(PositionRestartPeer, ASaveToTheServerKeepsEveryRowItTookAndExitAsksAboutTheRest) {
    uitest::PromptScope prompts;
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    const char* rows[][3] = {{"ZEL", "10", "100"}, {"IBM", "5", "180"}, {"NEXN", "20", "800"}};
    for (int i = 0; i < 3; ++i) {
        pm->m_grid.SetNumberText(3 + i, kColShares, rows[i][1]);
        pm->m_grid.SetNumberText(3 + i, kColTotalCost, rows[i][2]);
        pm->m_grid.SetText(3 + i, kColSymbol, rows[i][0]);
        pm->SetupPositionRow(3 + i);
    }
    pm->RedrawAll();

    // Save > To Server by the menu's keys; the list's title typed into the
    // Save List dialog, OK.
    WhenModal<CSaveList> name([](CSaveList& d) {
        TypeInto(&d, savelist::kTitle, "mixpf");
        uitest::ClickButton(&d, wxID_OK);
    });
    ASSERT_TRUE(uitest::InsidePopup(
        [&] { uitest::Click(CellWindow(pm, 8, kColName), CellPoint(pm, 8, kColName), wxMOUSE_BTN_RIGHT); },
        [](wxMenu&) {
            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
            uitest::Pump(2);
            uitest::PressKeys(WXK_DOWN, 2);
            uitest::PressKey(WXK_RIGHT);
            uitest::PressKey(WXK_DOWN);
            uitest::PressKey(WXK_RETURN);
            return false;
        }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return !prompts.prompt.texts.empty(); }, 20000));
    EXPECT_NE(prompts.prompt.texts[0].find("\"mixpf\" was saved without IBM (row 2): the server refused it"),
              std::string::npos)
        << prompts.prompt.texts[0];
    EXPECT_EQ(pm->m_bServerList, 1);
    EXPECT_GT(pm->m_ServerList.listId, 0);
    EXPECT_TRUE(pm->m_bModified);

    // File > Exit by its keys: the close saves again and asks; No keeps the
    // program open.
    wxWeakRef<CMainFrame> alive(frame);
    const auto exitByKeys = [&] {
        prompts.prompt.texts.clear();
        uitest::MovePointer(frame, wxPoint(frame->GetClientSize().x / 2, frame->GetClientSize().y / 2));
        uitest::PressKey('F', wxMOD_ALT);
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return gtk_widget_get_mapped(frame->GetMenuBar()->GetMenu(0)->m_menu) != 0; }, 5000));
        uitest::PressKey('X');
        ASSERT_TRUE(uitest::PumpUntil([&] { return !alive || !prompts.prompt.texts.empty(); }, 20000));
        uitest::Pump(3);
        if (alive) return;
        frame = nullptr;
        bar = nullptr;
        theApp.m_pMainWnd = nullptr;
    };
    prompts.prompt.answer = pv::IDNO;
    exitByKeys();
    ASSERT_TRUE(alive) << "the program ended as if every row were saved";
    ASSERT_EQ(prompts.prompt.texts.size(), 1u);
    EXPECT_NE(prompts.prompt.texts[0].find("without IBM (row 2)"), std::string::npos)
        << prompts.prompt.texts[0];
    EXPECT_NE(prompts.prompt.texts[0].find("Exit anyway?"), std::string::npos) << prompts.prompt.texts[0];

    // Yes: the program ends; a new start loads the list the server keeps.
    prompts.prompt.answer = pv::IDYES;
    exitByKeys();
    ASSERT_FALSE(alive);
    profile.Reload();
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetPositionCount(), 1);
    pm = bar->GetPosition(0);
    EXPECT_EQ(pm->m_bServerList, 1);
    EXPECT_EQ(pm->m_strTitle, "mixpf");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "ZEL");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColShares), "10");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColSymbol), "NEXN");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColShares), "20");
    EXPECT_EQ(pm->m_grid.GetValue(4, kColTotalCost), "800");
    EXPECT_EQ(pm->m_grid.GetValue(5, kColSymbol), "");
    EXPECT_FALSE(pm->m_bModified);
}

// The Type cell's drop-down list: F2 opens it, a click on the cell while it
// is open leaves the sheet as it was, Down and Enter make the row short, and
// the sheet the close saves comes back short after a new start.
class PositionTypePeer : public PositionMonitorPeer {
protected:
    // The bar floats wide enough for the whole sheet, unscrolled.
    void FloatWide() {
        frame->Docks().Pane(ids::kBarQuoteMonitors).FloatingSize(1270, 300);
        frame->Docks().FloatBar(ids::kBarQuoteMonitors, wxPoint(0, 500));
        frame->Docks().Update();
        uitest::Pump(3);
    }
    // The bar docked again, the main frame closed and a new start: the one
    // sheet that came back.
    CPMonitor* RestartWithOneSheet() {
        frame->Docks().DockAtInitialPlace(ids::kBarQuoteMonitors);
        Close();
        profile.Reload();
        if (!Open() || bar->GetPositionCount() != 1) return nullptr;
        return bar->GetPosition(0);
    }
    void ClickTypeCell(CPMonitor* pm) {
        uitest::Click(CellWindow(pm, 3, kColType), CellPoint(pm, 3, kColType));
    }
};

TEST_F(PositionTypePeer, TheTypeListOpensClosesAndMakesTheRowShortAcrossARestart) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    FloatWide();
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    ASSERT_GT(pm->GetGridWindow()->GetClientSize().x, CellPoint(pm, 3, kColType).x);
    uitest::Click(CellWindow(pm, 3, kColSymbol), CellPoint(pm, 3, kColSymbol));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == 0; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3); }, 10000));
    ASSERT_EQ(pm->m_grid.GetValue(3, kColType), "Long");

    // The Type cell clicked, F2, the cell clicked again: its list shows
    // (a second click on the current cell opens it), and a further click
    // and Escape put it away with the sheet as it was.
    ClickTypeCell(pm);
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == kColType - 1; }));
    uitest::PressKey(WXK_F2);
    ClickTypeCell(pm);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsCellEditControlShown(); }));
    ClickTypeCell(pm);
    uitest::Pump(5);
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !pm->IsCellEditControlShown(); }));
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColType), "Long");

    // Opened again, Down and Enter in the list: the row is short.
    ClickTypeCell(pm);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsCellEditControlShown(); }));
    uitest::PressKey(WXK_DOWN);
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_grid.GetValue(3, kColType) == "Short"; }));
    EXPECT_EQ(pm->m_grid.GetNumber(3, kColShares), -1);
    EXPECT_TRUE(pm->m_bModified);

    pm = RestartWithOneSheet();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_EQ(pm->m_grid.GetValue(3, kColType), "Short");
    EXPECT_EQ(pm->m_grid.GetNumber(3, kColShares), -1);
}

// A column the user widens by dragging its heading's edge keeps its width in
// the sheet: the close saves it with the sheet and a restart brings it back.
class PositionWidthsPeer : public PositionTypePeer {};

TEST_F(PositionWidthsPeer, AWidenedColumnComesBackAfterARestart) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    FloatWide();
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    uitest::Click(CellWindow(pm, 3, kColSymbol), CellPoint(pm, 3, kColSymbol));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == 0; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_grid.GetValue(3, kColSymbol) == "IBM"; }));

    // The second column's heading, its right edge dragged 60 pixels right.
    constexpr int kCol = 1;
    const int before = pm->GetColSize(kCol);
    wxWindow* labels = pm->GetGridColLabelWindow();
    const int left = pm->CellToRect(0, 1).x;
    const wxRect r = pm->CellToRect(0, kCol);
    const int edge = r.x + r.width - left;
    const int y = labels->GetClientSize().y / 2;
    uitest::Drag(labels, wxPoint(edge, y), wxPoint(edge + 60, y));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->GetColSize(kCol) >= before + 40; }));
    const int widened = pm->GetColSize(kCol);
    ASSERT_TRUE(pm->m_bModified);

    pm = RestartWithOneSheet();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_EQ(pm->GetColSize(kCol), widened);
    EXPECT_EQ(pm->GetColSize(kCol + 1), 70);
}

// The sheet docked in the main frame: F2 over a cell opens its editor (the
// frame's accelerators do not take the key from the grid first), and a
// function key the sheet does not use still reaches the frame.
class PositionKeysPeer : public PositionMonitorPeer {};

TEST_F(PositionKeysPeer, F2OpensTheCellEditorOfTheDockedSheet) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    ASSERT_FALSE(frame->Docks().Pane(ids::kBarQuoteMonitors).IsFloating());
    uitest::Click(CellWindow(pm, 3, kColSymbol), CellPoint(pm, 3, kColSymbol));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == 0; }));
    uitest::TypeText("ibm");
    uitest::PressKey(WXK_RETURN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3); }, 10000));
    // The docked sheet is narrow: the Shares cell is reached with the keys.
    uitest::Click(CellWindow(pm, 3, kColSymbol), CellPoint(pm, 3, kColSymbol));
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == 0; }));
    uitest::PressKeys(WXK_RIGHT, kColShares - kColSymbol);
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return pm->GetGridCursorRow() == 2 && pm->GetGridCursorCol() == kColShares - 1;
    })) << pm->GetGridCursorRow()
        << "," << pm->GetGridCursorCol();
    uitest::EventWatch watch;
    uitest::PressKey(WXK_F2);
    EXPECT_TRUE(uitest::PumpUntil([&] { return pm->IsCellEditControlShown(); }, 3000));
    EXPECT_FALSE(watch.Reached(33026));  // F2's command of the frame
    uitest::PressKey(WXK_ESCAPE);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !pm->IsCellEditControlShown(); }));
    // F3 is the frame's (the weekly time frame of the charts).
    uitest::PressKey(WXK_F3);
    EXPECT_TRUE(uitest::PumpUntil([&] { return watch.Reached(33027); }, 3000));
    EXPECT_FALSE(pm->IsCellEditControlShown());
}

// The clipboard over the docked sheet: Ctrl+C puts each cell's value (as
// another program reads the clipboard), Ctrl+V pastes it as numbers that
// count in the row's formulas and the totals; Edit > Paste of the menu reads
// a number in the form the sheet shows ("(200)") as that number.
TEST_F(PositionKeysPeer, CopyAndPasteCarryNumbersByKeysAndByTheMenu) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    SheetGrid& g = pm->m_grid;
    // A short position of 200 shares at a total cost of 3000.
    g.SetNumberText(3, kColShares, "-200");
    g.SetNumberText(3, kColTotalCost, "-3000");
    g.SetText(3, kColSymbol, "IBM");
    pm->SetupPositionRow(3);
    g.SetText(3, kColType, "Short");
    pm->OnCellValidate(3, kColType);
    pm->RedrawAll();
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3); }, 10000));
    ASSERT_EQ(g.DisplayText(3, kColShares), "(200)");
    // A paste writes at the cursor's cell: the row's Symbol cell clicked.
    const auto clickSymbol = [&](int row) {
        uitest::Click(CellWindow(pm, row, kColSymbol), CellPoint(pm, row, kColSymbol));
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return pm->GetGridCursorRow() == row - 1 && pm->GetGridCursorCol() == 0; }));
    };
    // The pasted row's numbers count: its market value is its shares at the
    // row's last, and the totals hold it.
    const auto counts = [&](int row) {
        return g.Cell(row, kColShares).kind == CellKind::Number && g.GetNumber(row, kColShares) == -200 &&
               g.GetValue(row, kColType) == "Short" &&
               std::fabs(g.GetNumber(row, kColMktVal) - -200 * g.GetNumber(row, kColLast)) < 1e-6 &&
               g.GetNumber(row, kColLast) > 0;
    };

    // A3 to N3 chosen with Shift and the arrow keys, Ctrl+C.
    clickSymbol(3);
    for (int i = kColSymbol; i < kColType; ++i)
        uitest::PressKey(WXK_RIGHT, wxMOD_SHIFT);
    ASSERT_TRUE(
        uitest::PumpUntil([&] { return pm->IsInSelection(2, kColType - 1) && pm->IsInSelection(2, 0); }));
    uitest::PressKey('C', wxMOD_CONTROL);
    std::string copied;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            copied = uitest::ClipboardData("UTF8_STRING");
            return copied.rfind("IBM\t", 0) == 0;
        },
        5000))
        << copied;
    EXPECT_NE(copied.find("\t-200\t"), std::string::npos) << copied;
    EXPECT_EQ(copied.find('('), std::string::npos) << copied;

    // Ctrl+V at A5.
    clickSymbol(5);
    uitest::PressKey('V', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::PumpUntil([&] { return counts(5); }, 8000))
        << g.GetValue(5, kColSymbol) << " " << g.GetValue(5, kColShares);

    // What the sheet shows, copied by another program, pasted at A7 with
    // Edit > Paste of the sheet's menu.
    std::string shown;
    for (int c = kColSymbol; c <= kColType; ++c)
        shown += (c > kColSymbol ? "\t" : "") + g.DisplayText(3, c);
    ASSERT_NE(shown.find("(200)"), std::string::npos) << shown;
    ASSERT_TRUE(pv::ui::PutOnClipboard(new wxTextDataObject(pv::ui::FromCp(shown + "\r\n"))));
    clickSymbol(7);
    ASSERT_TRUE(uitest::InsidePopup(
        [&] {
            uitest::Click(CellWindow(pm, 7, kColSymbol), CellPoint(pm, 7, kColSymbol), wxMOUSE_BTN_RIGHT);
        },
        [](wxMenu&) {
            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
            uitest::Pump(2);
            uitest::PressKeys(WXK_DOWN, 4); // Edit
            uitest::PressKey(WXK_RIGHT);
            uitest::PressKeys(WXK_DOWN, 2); // Paste
            uitest::PressKey(WXK_RETURN);
            return false;
        }));
    EXPECT_TRUE(uitest::PumpUntil([&] { return counts(7); }, 8000))
        << g.GetValue(7, kColSymbol) << " " << g.GetValue(7, kColShares);
    EXPECT_DOUBLE_EQ(g.GetNumber(7, kColTotalCost), -3000);
    // The market values follow the quotes as they tick: the TOTALS row
    // catches up with the rows after each one.
    EXPECT_TRUE(uitest::PumpUntil([&] {
        return std::abs(g.GetNumber(kTotalsRow, kColMktVal) - 3 * g.GetNumber(3, kColMktVal)) < 1e-6;
    })) << g.GetNumber(kTotalsRow, kColMktVal) << " against 3 x " << g.GetNumber(3, kColMktVal);
    EXPECT_NEAR(g.GetNumber(kTotalsRow, kColTotalCost), 3 * g.GetNumber(3, kColTotalCost), 1e-6);
}

// A position monitor is a tab of the bar like a quote monitor: its Detach
// command floats it in a bar of its own, a restart brings it back floating
// with its sheet, and Re-Attach puts it back after the quote monitors.
class PositionDetachPeer : public PositionMonitorPeer {
protected:
    void Command(CPMonitor* pm, int id) {
        wxCommandEvent e(wxEVT_MENU, id);
        e.SetEventObject(pm);
        pm->ProcessWindowEvent(e);
    }
    int TabCount() const { return bar->GetTabWnd()->GetTabControl()->GetTabCount(); }
};

TEST_F(PositionDetachPeer, ADetachedSheetFloatsAcrossARestartAndComesBackInItsPlace) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(bar->GetMonitorCount()), "Position 1");
    TradeRequest buy;
    buy.symbol = "IBM";
    buy.shares = 10;
    buy.price = "100";
    pm->AddTrade(buy);
    const int docked = TabCount();
    Command(pm, pmcmd::kDetach);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_bDetached && TabCount() == docked - 1; }));
    EXPECT_NE(pm->GetParent(), bar->GetTabWnd());
    EXPECT_EQ(bar->GetPositionCount(), 1);
    Close();

    profile.Reload();
    ASSERT_TRUE(Open());
    ASSERT_EQ(bar->GetPositionCount(), 1);
    pm = bar->GetPosition(0);
    EXPECT_TRUE(pm->m_bDetached);
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    const int before = TabCount();
    Command(pm, pmcmd::kDetach);  // now "Re-Attach"
    ASSERT_TRUE(uitest::PumpUntil([&] { return !pm->m_bDetached && TabCount() == before + 1; }));
    EXPECT_EQ(pm->GetParent(), bar->GetTabWnd());
    EXPECT_EQ(bar->GetTabWnd()->GetTabControl()->GetLabel(bar->GetMonitorCount()), "Position 1");
    ASSERT_TRUE(uitest::PumpUntil([&] { return Live(pm, 3); }, 10000));
}

// A long sheet scrolled down with the wheel and detached through its pop-up
// menu floats cleanly: the overlay scroll indicator of a view that moves is
// not asked to show while the view has no place on the screen (criticals
// before), and it is back once the sheet shows in its own window.
TEST_F(PositionDetachPeer, AScrolledSheetDetachesThroughItsMenu) {
    ASSERT_TRUE(Open());
    CPMonitor* pm = bar->NewPositionMonitor();
    ASSERT_NE(pm, nullptr);
    // A copy: the sheet keeps its file up to date.
    const std::string sheet = profile.Folder() + "/sample.pmn";
    std::filesystem::copy_file(std::string(PV_SOURCE_DIR) + "/fuzz/corpus/positionfile/sample.pmn", sheet);
    ASSERT_TRUE(pm->LoadPositions(sheet));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    ASSERT_TRUE(uitest::WaitPlaced(frame));
    uitest::TurnWheel(pm->GetGridWindow(), wxPoint(60, 40), -3);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->GetViewStart().y > 0; })) << "the sheet did not scroll";
    const int docked = TabCount();
    bool chose = false;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(pm->GetGridWindow(), wxPoint(60, 40), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        wxMenuItem* item = menu.FindItem(pmcmd::kDetach);
                                        if (!item) return true;
                                        uitest::ClickScreen(uitest::MenuItemBox(item));
                                        chose = true;
                                        return false;
                                    }));
    ASSERT_TRUE(chose);
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_bDetached && TabCount() == docked - 1; }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsShownOnScreen(); }));
    EXPECT_TRUE(uitest::PumpUntil([&] {
        return gtk_scrolled_window_get_overlay_scrolling(GTK_SCROLLED_WINDOW(pm->GetHandle())) == TRUE;
    })) << "the sheet's overlay scroll indicators did not come back";
}

} // namespace

// A sheet in a frame of its own: the pictures of docs/images (PV_UI_IMAGES:
// a sheet with long and short rows, TOTALS and CASH; the property sheet; Add
// Position; a printed page) and the property sheet through real input.
namespace {

struct PositionPicturesGui : ::testing::Test {
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    wxFrame* frame = nullptr;
    CPMonitor* pm = nullptr;
    wxSize frameSize{1420, 260};

    void SetUp() override {
        loop.MakeCurrent();
        uitest::KeysFollowPointer();
        frame = new wxFrame(nullptr, wxID_ANY, "Positions", wxPoint(10, 10), frameSize);
        pm = new CPMonitor;
        ASSERT_TRUE(pm->Create(frame, CPMonitor::kFirstId, "Position 1"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(pm, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        uitest::Pump();
    }
    void TearDown() override {
        frame->Destroy();
        uitest::Pump();
    }
    // A row as a user keeps it: shares, total cost, last and change typed,
    // then the symbol, then (for a short row) the Type.
    void Row(int row, const char* symbol, const char* name, const char* shares, const char* cost, const char* last,
             const char* change, bool isShort) {
        auto& g = pm->m_grid;
        g.SetNumberText(row, kColShares, shares);
        g.SetNumberText(row, kColTotalCost, cost);
        g.SetNumberText(row, kColLast, last);
        g.SetNumberText(row, kColChange, change);
        g.SetText(row, kColName, name);
        g.SetText(row, kColSymbol, symbol);
        pm->SetupPositionRow(row);
        if (isShort) {
            g.SetText(row, kColType, "Short");
            pm->OnCellValidate(row, kColType);
        }
    }
};

TEST_F(PositionPicturesGui, SheetPropertiesAddTradeAndAPrintedPage) {
    Row(3, "IBM", "International Business Machines", "200", "21450", "118.25", "1.35", false);
    Row(4, "MSFT", "Microsoft Corp", "150", "39900", "281.40", "-2.10", false);
    Row(5, "KO", "Coca-Cola Co", "300", "18600", "59.80", "0.05", false);
    Row(6, "XOM", "Exxon Mobil Corp", "100", "11200", "104.10", "0.95", true);
    Row(7, "GE", "General Electric", "250", "24500", "96.20", "-1.15", true);
    pm->m_grid.SetNumberText(kCashRow, kColShares, "12500");
    pm->OnCellValidate(kCashRow, kColShares);
    pm->m_grid.Recalc();
    pm->ColorRows();
    pm->RedrawAll();
    uitest::Pump();
    EXPECT_EQ(pm->m_grid.DisplayText(6, kColShares), "(100)");
    EXPECT_EQ(pm->m_grid.DisplayText(kTotalsRow, kColTotalCost).back(), ' ');
    SavePicture(pm->Picture(), "position-sheet");

    // The property sheet on its Colors page, and Add Position.
    PositionPropValues v;
    v.rows = 52;
    v.costMode = 1;
    v.name = "Trading Book";
    v.colours = {pm->m_clrPositiveBack, pm->m_clrPositiveText, pm->m_clrNegativeBack, pm->m_clrNegativeText,
                 pm->m_clrUnchangedBack, pm->m_clrUnchangedText, pm->m_clrTotalsBack, pm->m_clrTotalsText};
    v.cash = "12500";
    auto* sheet = new CPositionProp(frame, v, nullptr);
    sheet->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return sheet->IsShownOnScreen(); }));
    uitest::Pump(10);
    SavePicture(uitest::ScreenImage().GetSubImage(sheet->GetScreenRect()), "position-properties");
    EXPECT_EQ(sheet->Values().costMode, 1);
    EXPECT_EQ(sheet->Values().name, "Trading Book");
    sheet->Destroy();
    TradeRequest preset;
    preset.symbol = "IBM";
    preset.shares = 100;
    preset.price = "118.25";
    preset.commission = "0.01";
    auto* trade = new CAddPosDlg(frame, preset);
    trade->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return trade->IsShownOnScreen(); }));
    uitest::Pump(10);
    SavePicture(uitest::ScreenImage().GetSubImage(trade->GetScreenRect()), "position-add-trade");
    EXPECT_EQ(trade->Values().commission, "0.01");
    trade->Destroy();

    // Page 1 as the printer gets it (landscape, 300 dots an inch), shown at
    // 100 dots an inch.
    pm->m_strTitle = "Trading Book";
    pm->InstallPrintLayout();
    pm->m_grid.Layout().footer[2][0] = "$d{%m/%d/%y}";
    pm->m_grid.Layout().footer[2][2] = "Page $p";
    std::tm when{};
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 11;
    const std::string pdfPath = ::testing::TempDir() + "position-printed.pdf";
    std::string error;
    auto pdf = pv::gfx::PrinterCanvas::CreatePdf(pdfPath, 11.0, 8.5, 300, false, &error);
    ASSERT_NE(pdf, nullptr) << error;
    EXPECT_EQ(PrintPositionPages(*pm, *pdf, 3300, 2550, 300, when, 1, 1, nullptr), 1);
    ASSERT_TRUE(pdf->Finish(&error)) << error;
    if (const char* folder = std::getenv("PV_UI_IMAGES"))
        EXPECT_EQ(std::system(("pdftoppm -r 100 -png -singlefile '" + pdfPath + "' '" + folder +
                               "/position-printed' 2>/dev/null").c_str()),
                  0);
    std::remove(pdfPath.c_str());
}

// Print... of the sheet's menu through the display's print dialog, to a PDF
// file, on the page the dialog has (the application's page setup): every
// column, the header and the footer print inside the page's printable
// rectangle, the footer at its bottom, whatever the paper and orientation;
// without a date of the local data no "Last Update:" prints.
TEST_F(PositionPicturesGui, PrintsOnThePageThePrintDialogChose) {
    Row(3, "IBM", "International Business Machines", "200", "21450", "118.25", "1.35", false);
    Row(4, "XOM", "Exxon Mobil Corp", "100", "11200", "104.10", "0.95", true);
    pm->m_strTitle = "Trading Book";
    pm->InstallPrintLayout();
    pm->m_grid.Layout().footer[2][2] = "Page $p";
    pm->RedrawAll();
    struct Case {
        const char* name;
        wxPaperSize paper;
        wxPrintOrientation orientation;
        double width, height; // the page in points
    };
    for (const Case& c : {Case{"a4-portrait", wxPAPER_A4, wxPORTRAIT, 595.3, 841.9},
                          Case{"letter-landscape", wxPAPER_LETTER, wxLANDSCAPE, 792, 612}}) {
        SCOPED_TRACE(c.name);
        const std::string pdf = profile.Folder() + "/" + c.name + ".pdf";
        uitest::PdfPrintJob job(pdf, c.paper, c.orientation);
        const wxRect cell = pm->CellToRect(4, 1);
        const wxPoint at(cell.x - pm->CellToRect(0, 1).x + cell.width / 2,
                         cell.y - pm->CellToRect(2, 0).y + cell.height / 2);
        ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(pm->GetGridWindow(), at, wxMOUSE_BTN_RIGHT); },
                                        [](wxMenu&) {
                                            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                            uitest::Pump(2);
                                            uitest::PressKeys(WXK_DOWN, 9); // Print...
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
        const uitest::PdfPage page = job.Printed("Trading");
        ASSERT_NE(page.Find("Trading"), nullptr) << "dialog seen " << job.DialogSeen();
        EXPECT_NEAR(page.width, c.width, 1);
        EXPECT_NEAR(page.height, c.height, 1);
        if (const char* folder = std::getenv("PV_UI_IMAGES"))
            EXPECT_EQ(std::system(("pdftoppm -r 50 -png -singlefile '" + pdf + "' '" + folder +
                                   "/position-printed-" + c.name + "' 2>/dev/null")
                                      .c_str()),
                      0);
        EXPECT_EQ(page.WordsAtTheEdge(uitest::kPrintableEdge), "");
        // Every column's heading (the last is "% of S&P"), the title, the
        // rows.
        for (const char* word : {"Symbol", "Name", "Shares", "Last", "Change", "Mkt", "Shr", "Addtl", "Total",
                                 "Type", "Port", "S&amp;P", "Trading", "TOTALS", "CASH", "IBM", "XOM"})
            EXPECT_NE(page.Find(word), nullptr) << word;
        EXPECT_EQ(page.Find("Update:"), nullptr);
        // The footer at the page's bottom, below the rows.
        const uitest::PdfWord *footer = page.Find("Page"), *lastRow = page.Find("XOM"),
                              *lastColumn = page.Find("S&amp;P");
        ASSERT_TRUE(footer && lastRow && lastColumn);
        EXPECT_GT(footer->yMin, page.height * 0.85);
        EXPECT_GT(footer->yMin, lastRow->yMax);
        // The right-hand column ends near the printable rectangle's edge.
        EXPECT_GT(lastColumn->xMax, page.width * 0.85);
    }
}

// The sheet narrow and low: neither all rows nor all columns show.
struct PositionSheetGui : PositionPicturesGui {
    PositionSheetGui() { frameSize = wxSize(620, 260); }
};

// A cell edited at the edge of the shown cells: the key that ends the edit
// moves the cursor past the edge and the sheet scrolls in the same step.
// The editor's control, hidden by then, must not be a child of the cells'
// window while they scroll (the toolkit's critical fails the test).
TEST_F(PositionSheetGui, TheKeyEndingAnEditScrollsTheSheetCleanly) {
    struct Case {
        int key;
        int col;   // the sheet's column edited
        bool down; // the cursor moves down (Enter) or right (Tab)
    };
    for (const Case& c : {Case{WXK_RETURN, kColName, true}, Case{WXK_TAB, kColShares, false},
                          Case{WXK_RETURN, kColSymbol, true}}) {
        SCOPED_TRACE(c.key);
        pm->Scroll(0, 0);
        uitest::Pump();
        // The last row (or column) shown whole.
        int row = kFirstPositionRow - 1, col = c.col - 1;
        if (c.down)
            while (row + 1 < pm->GetNumberRows() && pm->IsVisible(row + 1, col, true))
                ++row;
        else
            while (col + 1 < pm->GetNumberCols() && pm->IsVisible(row, col + 1, true))
                ++col;
        ASSERT_FALSE(c.down ? pm->IsVisible(row + 1, col, true) : pm->IsVisible(row, col + 1, true));
        // A click on the first position row's cell, then the arrow keys to
        // the edge (a click there could fall on the scroll bar's overlay).
        const int first = kFirstPositionRow - 1;
        // (The Symbol column's cells have a window of their own, a frozen part.)
        const wxRect cell = pm->CellToRect(first, c.col - 1);
        const bool symbol = c.col == kColSymbol;
        uitest::Click(symbol ? pm->GetFrozenColGridWindow() : pm->GetGridWindow(),
                      wxPoint(cell.x - (symbol ? 0 : pm->CellToRect(0, 1).x) + cell.width / 2,
                              cell.y - pm->CellToRect(2, 0).y + cell.height / 2));
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return pm->GetGridCursorRow() == first && pm->GetGridCursorCol() == c.col - 1; }));
        uitest::PressKeys(c.down ? WXK_DOWN : WXK_RIGHT, c.down ? row - first : col - (c.col - 1));
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return pm->GetGridCursorRow() == row && pm->GetGridCursorCol() == col; }));
        const char* typed = symbol ? "zz" : c.down ? "abc" : "7";
        uitest::TypeText(typed);
        ASSERT_TRUE(uitest::PumpUntil([&] { return pm->IsCellEditControlShown(); }));
        uitest::PressKey(c.key);
        const int nextRow = c.down ? row + 1 : row, nextCol = c.down ? col : col + 1;
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return pm->GetGridCursorRow() == nextRow && pm->GetGridCursorCol() == nextCol &&
                   pm->IsVisible(nextRow, nextCol, true) && !pm->IsCellEditControlShown();
        }));
        uitest::Pump(3);
        EXPECT_EQ(pm->m_grid.GetValue(row + 1, col + 1), symbol ? "ZZ" : typed);
    }
}

// Properties through the context menu's last item (chosen by keys) and a
// new name typed into the sheet's General page.
TEST_F(PositionPicturesGui, PropertiesThroughTheMenuRenameTheSheet) {
    WhenModal<CPositionProp> fill([](CPositionProp& d) {
        TypeInto(&d, pmdlg::kName, "book two");
        uitest::ClickButton(&d, wxID_OK);
    });
    const wxRect cell = pm->CellToRect(4, 1);
    const wxPoint at(cell.x - pm->CellToRect(0, 1).x + cell.width / 2, cell.y - pm->CellToRect(2, 0).y + cell.height / 2);
    uitest::EventWatch watch;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(pm->GetGridWindow(), at, wxMOUSE_BTN_RIGHT); },
                                    [](wxMenu&) {
                                        wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                        uitest::Pump(2);
                                        uitest::PressKey(WXK_UP);
                                        uitest::PressKey(WXK_RETURN);
                                        return false;
                                    }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return watch.Reached(pmcmd::kProperties); }, 8000));
    ASSERT_TRUE(uitest::PumpUntil([&] { return pm->m_strTitle == "book two"; }, 15000));
    EXPECT_EQ(pm->GetLabel(), "book two");
    EXPECT_TRUE(pm->m_bModified);
    EXPECT_EQ(pm->m_nMenuRow, 5);
    EXPECT_EQ(pm->m_nMenuCol, kColName);
}

// Save > File writes the sheet as "NAME.PMN" through the display's save
// chooser, and Load's chooser lists it, with the lists and import files of
// either case, under their filters.
TEST_F(PositionPicturesGui, ASheetSavedToAFileIsListedByLoad) {
    const std::string folder = profile.Folder() + "/";
    pm->m_hooks.documentsFolder = [folder] { return folder; };
    Row(3, "IBM", "International Business Machines", "200", "21450", "118.25", "1.35", false);
    for (const char* name : {"tech.LST", "older.lst", "trades.TXT"})
        std::ofstream(folder + name) << "IBM\r\n";
    // The context menu by keys over a cell: the `downs`-th item, and in its
    // submenu the first.
    auto choose = [&](int downs, bool submenu) {
        const wxRect cell = pm->CellToRect(4, 1);
        const wxPoint at(cell.x - pm->CellToRect(0, 1).x + cell.width / 2,
                         cell.y - pm->CellToRect(2, 0).y + cell.height / 2);
        ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(pm->GetGridWindow(), at, wxMOUSE_BTN_RIGHT); },
                                        [&](wxMenu&) {
                                            wxUIActionSimulator().MouseMove(wxPoint(2, 2));
                                            uitest::Pump(2);
                                            uitest::PressKeys(WXK_DOWN, downs);
                                            if (submenu) uitest::PressKey(WXK_RIGHT);
                                            uitest::PressKey(WXK_RETURN);
                                            return false;
                                        }));
    };
    {
        uitest::FileChooserDriver save("book");
        choose(2, true); // Save > File
        ASSERT_TRUE(uitest::PumpUntil([&] { return save.done; }, 20000));
        EXPECT_TRUE(save.saving);
    }
    EXPECT_TRUE(std::filesystem::exists(folder + "book.PMN"));
    EXPECT_EQ(pm->m_strFilePath, folder + "book.PMN");

    uitest::FileChooserDriver load("book.PMN", {"book.PMN", "tech.LST", "older.lst", "trades.TXT"});
    choose(1, false); // Load
    ASSERT_TRUE(uitest::PumpUntil([&] { return load.done; }, 20000));
    EXPECT_TRUE(load.Lists("book.PMN", "Position Monitor (*.PMN)"));
    EXPECT_TRUE(load.Lists("tech.LST", "Stock List (*.LST)"));
    EXPECT_TRUE(load.Lists("older.lst", "Stock List (*.LST)"));
    EXPECT_TRUE(load.Lists("trades.TXT", "Import File (*.TXT)"));
    EXPECT_FALSE(load.Lists("trades.TXT", "Position Monitor (*.PMN)"));
    EXPECT_EQ(pm->m_grid.GetValue(3, kColSymbol), "IBM");
    EXPECT_FALSE(pm->m_bModified);
}

} // namespace

