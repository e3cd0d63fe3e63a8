// A chart window of the running main frame leaving the program: the Export
// command writes the chosen picture file (JPEG, SVG), a file that cannot be
// written is told, Copy puts the chart with its title strip on the
// clipboard as a picture, and "Save Current" stores the frame's layout.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/chartwnd/support/ShellOutput.h"

#include "app/ui/MainFrame.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartExport.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartLayoutDlg.h"
#include "chartwnd/ChartViewWnd.h"
#include "res/CommandIds.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {

class ChartExportGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        g_chartSettings.showRdglineShading = 1;
        g_chartSettings.chartOptions[1] = 1;
        g_config.m_userTemplates.clear();
    }
    void TearDown() override {
        g_config.m_userTemplates.clear();
        ChartGuiSuite::TearDown();
    }
};

using chartwnd_test::Shell;

// Where the pictures of this test stay after it (docs/images takes them from there).
std::string OutputFolder() {
    const char* bin = std::getenv("PV_BINARY_DIR");
    std::string folder = std::string(bin && *bin ? bin : PV_BINARY_DIR) + "/chartexport-gui";
    ::mkdir(folder.c_str(), 0755);
    return folder;
}

} // namespace

TEST_F(ChartExportGui, ExportAndCopyOfAnOpenChart) {
    CMainFrame* frame = chartwnd_gui::ShowMainFrame();
    ASSERT_NE(frame, nullptr);
    // without a chart: Export and Copy have no target, the trendline commands of Tools do
    EXPECT_FALSE(frame->Router().QueryState(ids::kChartExport).enabled);
    EXPECT_TRUE(frame->Router().QueryState(ids::kUploadTrendlines).enabled);
    EXPECT_TRUE(frame->Router().QueryState(ids::kRunTrendlineAnalysis).enabled);
    CChartView* view = chartwnd_gui::TypeChart(frame, "zel");
    ASSERT_NE(view, nullptr);
    CChartFrame* chart = frame->GetTopChartFrame();
    const wxSize size = view->GetClientSize();
    ASSERT_GT(size.x, 200);

    // Export... as JPEG: a name typed without extension gets the type's
    const std::string folder = OutputFolder();
    const std::string base = folder + "/chart-export";
    std::remove((base + ".jpg").c_str());
    int asked = 0;
    int startType = -1;
    view->m_askExportPath = [&](std::string& path, int& type) {
        ++asked;
        startType = type;
        path = base;
        type = 2;
        return true;
    };
    EXPECT_TRUE(frame->Router().QueryState(ids::kChartExport).enabled);
    frame->Router().Execute(ids::kChartExport);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(startType, 1);  // the first time it opens on the first type
    EXPECT_EQ(g_config.GetExportFileType(), 2);
    const std::string jpegSize = Shell("djpeg -pnm < '" + base + ".jpg' 2>/dev/null | head -c 20 | sed -n 2p");
    EXPECT_EQ(jpegSize, std::to_string(size.x) + " " + std::to_string(size.y));

    // ... as SVG (the type chosen last time is offered)
    view->m_askExportPath = [&](std::string& path, int& type) {
        startType = type;
        path = base + ".svg";
        type = 6;
        return true;
    };
    frame->Router().Execute(ids::kChartExport);
    EXPECT_EQ(startType, 2);
    int status = -1;
    Shell("xmllint --noout '" + base + ".svg' 2>&1", &status);
    EXPECT_EQ(status, 0);
    // the PNG picture of the same chart
    EXPECT_TRUE(CChartExport::ExportFile(view->Core(), base + ".png").ok);
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();

    // a folder that does not exist: nothing written, the user is told
    view->m_askExportPath = [&](std::string& path, int& type) {
        path = folder + "/no/such/folder/chart.bmp";
        type = 1;
        return true;
    };
    frame->Router().Execute(ids::kChartExport);
    ASSERT_EQ(quiet.shown.size(), 1u);
    EXPECT_NE(quiet.shown[0].find("Unable to export the chart"), std::string::npos);
    quiet.shown.clear();

    // Edit > Copy: the chart below its title strip, as a picture
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    frame->Router().Execute(ids::kEditCopy);
    uitest::Pump();
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();
    ASSERT_TRUE(wxTheClipboard->Open());
    EXPECT_TRUE(wxTheClipboard->IsSupported(wxDF_BITMAP));
    wxBitmapDataObject data;
    ASSERT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    const wxBitmap copied = data.GetBitmap();
    ASSERT_TRUE(copied.IsOk());
    EXPECT_EQ(copied.GetWidth(), size.x);
    EXPECT_GT(copied.GetHeight(), size.y + 10);
    EXPECT_LT(copied.GetHeight(), size.y + 40);
    copied.ConvertToImage().SaveFile(folder + "/chart-copy.png", wxBITMAP_TYPE_PNG);

    // Chart Layout > "Save Current": a new named layout from the frame
    view->m_runLayoutDialog = [](CSaveChartLayout& dlg) {
        EXPECT_TRUE(dlg.m_newLayout);
        dlg.m_newName = "Export Test";
        dlg.OnOK();
        return true;
    };
    EXPECT_TRUE(frame->Router().QueryState(ids::kSaveCurrentLayout).enabled);
    frame->Router().Execute(ids::kSaveCurrentLayout);
    ASSERT_EQ(g_config.m_userTemplates.size(), 1u);
    EXPECT_EQ(g_config.m_userTemplates[0]->m_name, "Export Test");
    EXPECT_EQ(g_config.GetProfileInt("Chart Templates", "Count", 0), 1);

    // a frame of two views: one translated group per view, the frame's client as the view box
    frame->Router().Execute(36860);  // "1x1 v"
    uitest::Pump();
    ASSERT_EQ(chart->Views().size(), 2u);
    CChartView* left = chart->Views()[0];
    CChartView* right = chart->Views()[1];
    ASSERT_TRUE(uitest::PumpUntil([&] { return right->ScreenBitmap().IsOk(); }));
    left->m_askExportPath = [&](std::string& path, int& type) {
        path = folder + "/chart-split.svg";
        type = 6;
        return true;
    };
    chart->SetActiveView(left);
    frame->Router().Execute(ids::kChartExport);
    const std::string svg = Shell("cat '" + folder + "/chart-split.svg'");
    const wxSize client = chart->GetClientSize();
    EXPECT_NE(svg.find("viewBox=\"0 0 " + std::to_string(client.x) + " " + std::to_string(client.y) + "\""),
              std::string::npos);
    const wxPoint at = chart->ScreenToClient(right->GetScreenPosition());
    EXPECT_GT(at.x, 0);
    EXPECT_NE(svg.find("<g transform=\"translate(" + std::to_string(at.x) + "," + std::to_string(at.y) + ")\">"),
              std::string::npos);
    Shell("xmllint --noout '" + folder + "/chart-split.svg' 2>&1", &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(quiet.shown.empty()) << quiet.shown.front();

    // the "Chart SVG" snapshot of the split frame holds both views as well,
    // in the document's order, whichever view is active
    pvtest::TempDir snapFolder;
    const std::string snapshot = snapFolder / "ZEL.SVG";
    g_config.m_snapLocalPath = snapFolder.Path();
    g_config.m_snapChartOnly = 1;
    g_config.m_snapChartSVG = 1;
    theApp.m_server.m_loggedOn = 0;
    chart->SetActiveView(right);
    frame->TakeSnapshot();
    Shell("xmllint --noout '" + snapshot + "' 2>&1", &status);
    ASSERT_EQ(status, 0);
    auto xpath = [&](const std::string& query) {
        return Shell("xmllint --xpath '" + query + "' '" + snapshot + "' 2>/dev/null");
    };
    auto translate = [&](CChartView* v) {
        const wxPoint p = chart->ScreenToClient(v->GetScreenPosition());
        return "translate(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    };
    EXPECT_EQ(xpath("count(/*/*[local-name()=\"g\"][@transform])"), "2");
    EXPECT_EQ(xpath("string(/*/*[local-name()=\"g\"][@transform][1]/@transform)"), translate(left));
    EXPECT_EQ(xpath("string(/*/*[local-name()=\"g\"][@transform][2]/@transform)"), translate(right));
    EXPECT_EQ(xpath("string(/*/@viewBox)"), "0 0 " + std::to_string(client.x) + " " + std::to_string(client.y));
    // each group holds a chart of its own (its texts: heading, scales)
    for (int g : {1, 2})
        EXPECT_GT(std::atoi(xpath("count(/*/*[local-name()=\"g\"][@transform][" + std::to_string(g) +
                                  "]//*[local-name()=\"text\"])")
                                .c_str()),
                  2)
            << g;
    g_config.m_snapChartOnly = 0;
    g_config.m_snapChartSVG = 0;

    frame->Close(true);
    uitest::Pump();
}
