// The composite trend chart and the chart data table in the running main
// frame against the stand-in: each opens from its command, the data table's
// sheets change by a click on their tabs and a cancelled sheet leaves the
// later ones empty, and a composite data table file shows an empty grid;
// the composite zooms and changes series by its keys,
// tracks and zooms to a dragged band with the mouse, shows its context menu,
// prints to a PDF file and exports (an unknown extension is told).
#include "support/DialogChecks.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "chartwnd/DocTemplates.h"
#include "data/ChartData.h"
#include "multichart/CompositeWnd.h"
#include "multichart/DataTableWnd.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/chartwnd/support/PdfPages.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/notebook.h>
#include <wx/uiaction.h>

#include <cstdlib>
#include <fstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool CompositeFileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

template <class T>
T* ActiveOf(CMainFrame* frame) {
    return dynamic_cast<T*>(frame->GetMdiClient()->GetActiveChild());
}

class DataTableWindowPeer : public chartwnd_gui::ChartGuiSuite {};

TEST_F(DataTableWindowPeer, OpensFromTheChartAndChangesSheets) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    // Without a chart window the template's opener tells the user.
    DOC_TEMPLATE* dataTable = g_docTemplates.Find(137);
    ASSERT_TRUE(dataTable && dataTable->open);
    EXPECT_FALSE(dataTable->open(std::string()));
    ASSERT_FALSE(quiet.shown.empty());
    EXPECT_EQ(quiet.shown.back(), "No Active Chart Window Found");

    CChartView* view = chartwnd_gui::OpenChart(frame, "ZEL");
    ASSERT_NE(view, nullptr);
    const CChartData& data = view->GetDocument()->m_chart.m_data;
    // The chart's command, with the program's progress boxes.
    ASSERT_TRUE(frame->Router().Execute(32912));
    ASSERT_TRUE(uitest::PumpUntil([&] { return ActiveOf<multichart::CDataTableFrame>(frame) != nullptr; }));
    multichart::CDataTableFrame* table = ActiveOf<multichart::CDataTableFrame>(frame);
    EXPECT_EQ(table->GetTitle().ToStdString(), "Chart Data For ZEL");
    const multichart::CDataTableView* daily = table->View(0);
    const int n = data.GetBarCount(TF_DAILY);
    ASSERT_EQ(daily->GetNumberRows(), n);
    EXPECT_EQ(daily->GetNumberCols(), 8 + data.GetStudyCount(TF_DAILY));
    EXPECT_EQ(daily->GetColLabelValue(1).ToStdString(), "Last");
    // the newest bar on row 1
    EXPECT_EQ(daily->GetCellValue(0, 0).ToStdString(), data.GetBarDate(TF_DAILY, n - 1).Format());
    float close = 0;
    data.GetValue(TF_DAILY, SLOT_CLOSE, n - 1, &close);
    EXPECT_NEAR(std::atof(daily->GetCellValue(0, 1).ToStdString().c_str()), close, 1e-3);
    EXPECT_EQ(table->View(1)->GetNumberCols(), 6 + data.GetStudyCount(TF_WEEKLY));
    EXPECT_GT(table->View(1)->GetNumberRows(), 0);
    EXPECT_FALSE(table->Doc().m_cancelled);

    // A click on the "Monthly" tab shows that sheet.
    uitest::KeysFollowPointer();
    wxNotebook* tabs = table->Tabs();
    wxPoint tab(-1, -1);
    for (int y = tabs->GetClientSize().y - 2; y > tabs->GetClientSize().y - 60 && tab.x < 0; y -= 3)
        for (int x = 2; x < tabs->GetClientSize().x && tab.x < 0; x += 4)
            if (tabs->HitTest(wxPoint(x, y)) == 2) tab = wxPoint(x + 6, y);
    ASSERT_GE(tab.x, 0) << "no Monthly tab found";
    uitest::Click(tabs, tab);
    ASSERT_TRUE(uitest::PumpUntil([&] { return tabs->GetSelection() == 2; }));
    uitest::Snapshot(table, "datatable");
    // Copy: the selected cells as tab-separated text
    multichart::CDataTableView* monthly = table->View(2);
    monthly->SelectBlock(0, 0, 1, 1);
    ASSERT_TRUE(frame->Router().Execute(57634));
    const std::string want = monthly->GetCellValue(0, 0).ToStdString() + "\t" + monthly->GetCellValue(0, 1).ToStdString();
    ASSERT_TRUE(uitest::PumpUntil([&] { return uitest::ClipboardData("UTF8_STRING").rfind(want, 0) == 0; }, 10000));
    table->Close(true);
    uitest::Pump();

    // A cancel during the weekly sheet: the rest of it and the later sheets stay empty.
    struct CancelAt : IDataTableProgress {
        int left;
        explicit CancelAt(int n) : left(n) {}
        bool Cancelled() override { return left-- <= 0; }
        void Step() override {}
    };
    const DataTableProgressFactory saved = multichart::g_dataTableProgress;
    multichart::g_dataTableProgress = [](int t, int) -> std::unique_ptr<IDataTableProgress> {
        return std::make_unique<CancelAt>(t == TF_WEEKLY ? 2 : 1000);
    };
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetTopChartFrame() == frame->GetMdiClient()->GetActiveChild(); }));
    ASSERT_TRUE(frame->Router().Execute(32912));
    multichart::g_dataTableProgress = saved;
    ASSERT_TRUE(uitest::PumpUntil([&] { return ActiveOf<multichart::CDataTableFrame>(frame) != nullptr; }));
    table = ActiveOf<multichart::CDataTableFrame>(frame);
    EXPECT_TRUE(table->Doc().m_cancelled);
    EXPECT_FALSE(table->View(0)->GetCellValue(0, 5).IsEmpty());
    EXPECT_FALSE(table->View(1)->GetCellValue(0, 2).IsEmpty());
    EXPECT_TRUE(table->View(1)->GetCellValue(0, 3).IsEmpty());
    EXPECT_GT(table->View(2)->GetNumberRows(), 0);
    EXPECT_TRUE(table->View(2)->GetCellValue(0, 0).IsEmpty());
    table->Close(true);
    uitest::Pump();
}

// The grids among a window's descendants.
void FindGrids(wxWindow* w, std::vector<wxGrid*>* out) {
    if (auto* grid = dynamic_cast<wxGrid*>(w)) out->push_back(grid);
    for (wxWindow* child : w->GetChildren())
        FindGrids(child, out);
}

// A composite data table file opens as any document file of the program
// does (by its extension): a window titled with the file's name and one
// empty grid, whatever the file holds.
TEST_F(DataTableWindowPeer, ACompositeDataTableFileOpensAnEmptyGrid) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    pvtest::TempDir dir;
    const std::string path = dir / "Breadth.CSV";
    {
        std::ofstream out(path);
        out << "Date,Close\n20240102,101.5\n";
    }
    ASSERT_TRUE(g_docTemplates.OpenDocumentFile(path)) << ::testing::PrintToString(quiet.shown);
    pv::ui::MdiChildFrame* child = frame->GetMdiClient()->GetActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->GetTitle().ToStdString(), "Breadth.CSV");
    std::vector<wxGrid*> grids;
    FindGrids(child, &grids);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0]->GetNumberRows(), 0);
    EXPECT_EQ(grids[0]->GetNumberCols(), 0);
    EXPECT_FALSE(grids[0]->IsEditable());
    EXPECT_TRUE(quiet.shown.empty()) << ::testing::PrintToString(quiet.shown);
    uitest::Snapshot(child, "composite-data-table");
    child->Close(true);
    uitest::Pump();
}

class CompositeWindowPeer : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        savedChooser = multichart::g_compositeChooser;
        multichart::g_compositeChooser = [this](wxWindow*, SELECT_ITEM_CHOICE& c) {
            choices.push_back(c);
            // "Technology Stocks", its first series
            c.currentBrowseList = 0;
            c.item = 1;
            c.seriesIndex = 0;
            return true;
        };
    }
    void TearDown() override {
        multichart::g_compositeChooser = savedChooser;
        ChartGuiSuite::TearDown();
    }
    multichart::CCompositeView* OpenComposite(CMainFrame* frame) {
        if (!frame->Router().Execute(composite_cmd::kNewComposite)) return nullptr;
        if (!uitest::PumpUntil([&] { return ActiveOf<multichart::CCompositeFrame>(frame) != nullptr; }, 20000))
            return nullptr;
        multichart::CCompositeView* v = ActiveOf<multichart::CCompositeFrame>(frame)->View();
        return uitest::PumpUntil([&] { return v->Painted(); }) ? v : nullptr;
    }
    std::vector<SELECT_ITEM_CHOICE> choices;
    std::function<bool(wxWindow*, SELECT_ITEM_CHOICE&)> savedChooser;
};

TEST_F(CompositeWindowPeer, KeysMenuMouseZoomAndSeries) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    multichart::CCompositeView* view = OpenComposite(frame);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0].title, "Select Composite Trend List");
    CCompositeDoc& doc = *view->Core().m_doc;
    EXPECT_EQ(doc.m_title, "Composite Trends - Technology Stocks");
    ASSERT_GT(doc.m_barCount, 1300);
    ASSERT_NE(doc.m_current, nullptr);
    EXPECT_TRUE(doc.m_current->HasValues());
    const COMPOSITE_LAYOUT& l = view->Core().m_layout;
    EXPECT_EQ(l.visibleCount, doc.m_barCount);

    // F10 through the display: the last 1300 bars; Shift+F1 has no series 8; F2 the second series
    uitest::KeysFollowPointer();
    uitest::MovePointer(view, wxPoint(l.pane[0].left + 40, l.pane[0].top + 20));
    uitest::PressKey(WXK_F10);
    ASSERT_TRUE(uitest::PumpUntil([&] { return l.visibleCount == 1300; }));
    EXPECT_EQ(doc.m_zoomRange, 1);
    uitest::PressKey(WXK_F2);
    ASSERT_TRUE(uitest::PumpUntil([&] { return doc.m_seriesIndex == 1 && doc.m_current->HasValues(); }, 10000));
    EXPECT_EQ(doc.GetPaneTitle(1), "Advances - Declines");
    uitest::PressKey(WXK_F9);
    ASSERT_TRUE(uitest::PumpUntil([&] { return l.visibleCount == doc.m_barCount; }));
    // Ctrl+C (a chart key while the composite is active): the picture on the clipboard
    uitest::PressKey('C', wxMOD_CONTROL);
    ASSERT_TRUE(uitest::PumpUntil([] {
        for (const std::string& t : uitest::ClipboardTargets())
            if (t.rfind("image/", 0) == 0) return true;
        return false;
    }, 10000));

    // the context menu: the server's series under "Composite Series"
    bool seen = false;
    ASSERT_TRUE(uitest::InsidePopup([&] { uitest::Click(view, wxPoint(l.pane[1].left + 50, l.pane[1].top + 30), wxMOUSE_BTN_RIGHT); },
                                    [&](wxMenu& menu) {
                                        for (const uitest::MenuItemState& s : uitest::MenuItems(menu, view))
                                            if (s.path == "Composite Series > Up Volume Percent" && s.enabled) seen = true;
                                        return true;
                                    }));
    EXPECT_TRUE(seen);

    // tracking: a press shows the markers, a move follows, the release ends it
    wxUIActionSimulator sim;
    const wxPoint press(l.pane[0].left + (l.pane[0].right - l.pane[0].left) / 2, l.pane[0].top + 10);
    sim.MouseMove(view->ClientToScreen(press));
    uitest::Pump();
    sim.MouseDown();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Core().Tracking(); }));
    const int first = view->Core().m_trackedBar;
    sim.MouseMove(view->ClientToScreen(press + wxPoint(60, 0)));
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->Core().m_trackedBar > first; }));
    sim.MouseUp();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !view->Core().Tracking(); }));

    // zoom to a dragged band
    ASSERT_TRUE(frame->Router().Execute(composite_cmd::kZoomArea));
    EXPECT_TRUE(frame->Router().QueryState(composite_cmd::kZoomArea).checked);
    const wxPoint from(l.pane[0].left + 100, l.pane[0].top + 30);
    sim.MouseMove(view->ClientToScreen(from));
    uitest::Pump();
    sim.MouseDown();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->HasCapture(); }));
    for (int dx = 20; dx <= 200; dx += 20) {
        sim.MouseMove(view->ClientToScreen(from + wxPoint(dx, 40)));
        uitest::Pump(1);
    }
    sim.MouseUp();
    ASSERT_TRUE(uitest::PumpUntil([&] { return l.fixedScale == 0; }));
    EXPECT_LT(l.visibleCount, doc.m_barCount);
    EXPECT_GT(l.visibleCount, 1);
    frame->Router().Execute(composite_cmd::kZoomArea);
    uitest::PressKey(WXK_F9);
    ASSERT_TRUE(uitest::PumpUntil([&] { return l.fixedScale == 1 && l.visibleCount == doc.m_barCount; }));
    uitest::Snapshot(ActiveOf<multichart::CCompositeFrame>(frame), "composite-window");
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();
}

// The composite behind another window: the press on it that brings it to
// the front (here the start of a zoom band) leaves the pointer free once the
// button is up, and the toolkit reports nothing.
class CompositeCapturePeer : public CompositeWindowPeer {};

TEST_F(CompositeCapturePeer, APressThatBringsItToTheFrontLeavesThePointerFree) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    multichart::CCompositeView* view = OpenComposite(frame);
    ASSERT_NE(view, nullptr);
    pv::ui::MdiChildFrame* composite = frame->GetMdiClient()->GetActiveChild();
    ASSERT_TRUE(frame->Router().Execute(composite_cmd::kZoomArea));
    // a chart window opens in front of it, cascaded: the composite's left
    // edge shows beside it
    ASSERT_NE(chartwnd_gui::OpenChart(frame, "ZEL"), nullptr);
    ASSERT_NE(frame->GetMdiClient()->GetActiveChild(), composite);
    const wxPoint at(4, view->GetClientSize().y / 2);
    ASSERT_FALSE(frame->GetMdiClient()->GetActiveChild()->GetScreenRect().Contains(view->ClientToScreen(at)));
    wxUIActionSimulator sim;
    uitest::MovePointer(view, at);
    sim.MouseDown();
    uitest::Pump();
    sim.MouseMove(view->ClientToScreen(at + wxPoint(80, 0)));
    uitest::Pump();
    sim.MouseUp();
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetMdiClient()->GetActiveChild() == composite; }));
    uitest::Pump();
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    frame->Close(true);
    uitest::Pump();
}

// After F12 (the last 130 bars, 50 on a short chart) and each other zoom key the price bars stay
// inside pane 0: nothing of them above its title line nor in the gap above
// pane 1's title (the zoom ranges' stored extremes are of the closes alone).
class CompositeZoomPeer : public CompositeWindowPeer {};

TEST_F(CompositeZoomPeer, TheZoomKeysKeepTheBarsInsideTheirPane) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    multichart::CCompositeView* view = OpenComposite(frame);
    ASSERT_NE(view, nullptr);
    ActiveOf<multichart::CCompositeFrame>(frame)->Maximise();
    uitest::Pump();
    const COMPOSITE_LAYOUT& l = view->Core().m_layout;
    uitest::KeysFollowPointer();
    uitest::MovePointer(view, wxPoint(l.pane[0].left + 40, l.pane[0].top + 20));
    const std::uint32_t line = l.colours.line;
    // Pixels of the line colour in a band of rows across pane 0's width.
    auto marked = [&](const wxImage& image, int top, int bottom) {
        int n = 0;
        for (int y = std::max(top, 0); y <= bottom && y < image.GetHeight(); ++y)
            for (int x = l.pane[0].left + 1; x < l.pane[0].right && x < image.GetWidth(); ++x)
                if ((std::uint32_t(image.GetRed(x, y)) | std::uint32_t(image.GetGreen(x, y)) << 8 |
                     std::uint32_t(image.GetBlue(x, y)) << 16) == line)
                    ++n;
        return n;
    };
    const int bars = view->Core().m_doc->m_barCount;
    const struct {
        int key;
        int range;
    } zooms[] = {{WXK_F12, 3}, {WXK_F11, 2}, {WXK_F10, 1}, {WXK_F9, 0}};
    for (const auto& z : zooms) {
        SCOPED_TRACE(z.key);
        const int count = z.range ? CompositeRangeLength(bars, z.range) : bars;
        uitest::PressKey(z.key);
        ASSERT_TRUE(uitest::PumpUntil([&] { return l.visibleCount == count; }));
        uitest::Pump();
        const wxImage shown = uitest::ScreenImage(wxRect(view->GetScreenPosition(), view->GetClientSize()));
        const int h = l.textHeight;
        EXPECT_EQ(marked(shown, 0, l.pane[0].top - h - 2), 0) << "above pane 0's title";
        EXPECT_EQ(marked(shown, l.pane[0].bottom + 2, l.pane[1].top - h - 1), 0) << "between the panes";
        if (z.key == WXK_F12)
            uitest::Snapshot(ActiveOf<multichart::CCompositeFrame>(frame), "composite-zoomed-f12");
    }
    frame->Close(true);
    uitest::Pump();
}

// Printing, export and the colours in a process of their own: 20 to 45 s under
// the sanitizers on a loaded 8-core machine. Every step works on the one
// composite window of a logged-on main frame, which a part of its own would
// have to build again.
class CompositeOutputPeer : public CompositeWindowPeer {};

TEST_F(CompositeOutputPeer, PrintsExportsAndKeepsColours) {
    if (!chartwnd_test::HavePdfInfo()) GTEST_SKIP() << "pdfinfo is not installed";
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    multichart::CCompositeView* view = OpenComposite(frame);
    ASSERT_NE(view, nullptr);
    const std::string folder = profile->Folder();

    const std::string pdf = folder + "/composite.pdf";
    ::setenv("PALVENOR_PRINT_PDF", pdf.c_str(), 1);
    EXPECT_TRUE(frame->Router().Execute(composite_cmd::kPrint));
    ::unsetenv("PALVENOR_PRINT_PDF");
    EXPECT_EQ(chartwnd_test::PdfPages(pdf), 1);

    // export: a name without an extension takes the filter's; an unknown one writes nothing and says so
    const auto saved = multichart::g_compositeExportChooser;
    std::string chosen;
    int filter = 2;
    multichart::g_compositeExportChooser = [&](wxWindow*, int* index) {
        *index = filter;
        return chosen;
    };
    chosen = folder + "/chart";
    frame->Router().Execute(composite_cmd::kExport);
    EXPECT_TRUE(CompositeFileExists(folder + "/chart.jpg"));
    filter = 5;
    frame->Router().Execute(composite_cmd::kExport);
    EXPECT_TRUE(CompositeFileExists(folder + "/chart.emf"));
    chosen = folder + "/chart.xyz";
    quiet.shown.clear();
    frame->Router().Execute(composite_cmd::kExport);
    multichart::g_compositeExportChooser = saved;
    EXPECT_FALSE(CompositeFileExists(folder + "/chart.xyz"));
    ASSERT_EQ(quiet.shown.size(), 1u);
    EXPECT_NE(quiet.shown[0].find("\"xyz\""), std::string::npos) << quiet.shown[0];

    // properties: the colours go to the settings
    const auto savedProps = multichart::g_compositeProperties;
    multichart::g_compositeProperties = [](wxWindow*, COMPOSITE_COLOURS& c) {
        c.background = 0x202020;
        return true;
    };
    frame->Router().Execute(composite_cmd::kProperties);
    multichart::g_compositeProperties = savedProps;
    std::uint32_t background = 0;
    ASSERT_TRUE(g_config.GetProfileLong("Composite Chart", "Background", &background));
    EXPECT_EQ(background, 0x202020u);
    EXPECT_EQ(LoadCompositeColours().background, 0x202020u);
}

} // namespace
