// A chart leaving the program: the SVG document of a chart (valid XML with
// its frame, list bands and escaped texts, one view or a split frame), image
// files of every type decoded by outside tools at the chart's size, the
// clipboard picture with its title strip, and the export dialog's choices.
#include "tests/chartwnd/support/ChartWndFixture.h"
#include "tests/chartwnd/support/ShellOutput.h"

#include "chart/ChartSettings.h"
#include "chartwnd/ChartDoc.h"
#include "chartwnd/ChartExport.h"
#include "chartwnd/ChartViewCore.h"
#include "tests/platform_base/support/TempDir.h"

#include <gtest/gtest.h>


using chartwnd_test::ChartWndScope;
using chartwnd_test::Shell;
using pv::gfx::RGB;

namespace {

// The heading shows the symbol; a symbol from a ".ich" file can hold anything.
const char kHostileSymbol[] = "Evil<Co>&\"S\"'L'";
const char kHostileCaption[] = "x');alert(\"1\");//</script>&";

// A chart of one 640 x 400 view with a list band caption and a symbol that
// try to break out of the document.
struct ExportChart {
    CChartDoc doc;
    CChartViewCore view{&doc};
    explicit ExportChart(int width = 640, int height = 400) {
        g_chartSettings.showRdglineShading = 1;
        g_chartSettings.chartOptions[1] = 1;
        view.OnCreate();
        view.Resize(width, height);
        EXPECT_TRUE(doc.LoadSymbol("ZEL", -1));
        doc.m_chart.m_symbol = kHostileSymbol;
        CBandInfo* band = doc.m_chart.m_listBands.Add();
        band->m_color = RGB(200, 40, 40);
        band->m_items.push_back({20250101, 0, kHostileCaption, "", 1, 0});
        doc.m_chart.m_listBands.m_rowCount = 1;
        view.RecalcLayout();
        view.Paint();
    }
};

std::string ReadAll(const std::string& path) { return pvtest::ReadFile(path); }

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

TEST(ChartExport, SvgDocumentIsValidXmlWithItsFrameAndEscapedTexts) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    ExportChart c;
    const std::string path = dir.Path() + "/chart.svg";
    const EXPORT_RESULT r = CChartExport::WriteSvgDocument(c.view, path);
    ASSERT_TRUE(r.ok) << r.error;
    const std::string svg = ReadAll(path);

    int status = -1;
    const std::string lint = Shell("xmllint --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0) << lint;

    // the frame, in order, every line ending in CR LF, one empty line at the end
    EXPECT_EQ(svg.rfind("<?xml version=\"1.0\"?>\r\n<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\"\r\n", 0), 0u);
    const std::string viewBox = "viewBox=\"0 0 " + std::to_string(c.view.m_layout.m_chartRight) + " " +
                                std::to_string(c.view.m_layout.m_chartBottom) + "\"";
    EXPECT_NE(svg.find(viewBox), std::string::npos);
    EXPECT_LT(svg.find("<style>"), svg.find("<script type=\"text/ecmascript\">"));
    EXPECT_NE(svg.find("function ShowTooltip(evt, mouseovertext)"), std::string::npos);
    EXPECT_LT(svg.find("id=\"listbands\""), svg.find("id=\"tooltip_bg\""));
    EXPECT_LT(svg.find("id=\"tooltip_bg\""), svg.find("id=\"tooltip\" "));
    EXPECT_EQ(svg.substr(svg.size() - 10), "</svg>\r\n\r\n");
    EXPECT_EQ(Count(svg, "\n"), Count(svg, "\r\n"));
    // one view: no translate groups
    EXPECT_EQ(svg.find("translate("), std::string::npos);
    // the chart engine's own elements are in the body
    EXPECT_NE(svg.find("<text"), std::string::npos);
    EXPECT_NE(svg.find("<rect"), std::string::npos);

    // the hostile symbol of the heading only escaped; the caption a script string first
    EXPECT_EQ(svg.find("<Co>"), std::string::npos);
    EXPECT_NE(svg.find("Evil&lt;Co&gt;&amp;&quot;S&quot;&apos;L&apos;"), std::string::npos);
    EXPECT_EQ(svg.find(kHostileCaption), std::string::npos);
    EXPECT_NE(svg.find("onmousemove=\"ShowTooltip(evt, 'x\\&apos;);alert(\\&quot;1\\&quot;);//\\x3C/script\\x3E\\x26')\""),
              std::string::npos);
    // what the browser runs after reading the attribute: the caption stays inside its string
    std::string query = Shell("xmllint --xpath 'string(//*[local-name()=\"g\"][@id=\"listbands\"]/*[1]/@onmousemove)' '" +
                                  path + "'");
    EXPECT_EQ(query, "ShowTooltip(evt, 'x\\');alert(\\\"1\\\");//\\x3C/script\\x3E\\x26')");
}

TEST(ChartExport, SplitFrameWritesOneTranslatedGroupPerView) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    CChartDoc doc;
    CChartViewCore left(&doc), right(&doc);
    for (CChartViewCore* v : {&left, &right}) {
        v->OnCreate();
        v->Resize(300, 400);
    }
    ASSERT_TRUE(doc.LoadSymbol("ZEL", -1));
    SVG_FRAME frame{608, 400, {{&left, 0, 0}, {&right, 308, 0}}};
    const std::string path = dir.Path() + "/split.svg";
    ASSERT_TRUE(CChartExport::WriteSvgDocument(left, path, &frame).ok);
    const std::string svg = ReadAll(path);
    EXPECT_NE(svg.find("viewBox=\"0 0 608 400\""), std::string::npos);
    EXPECT_EQ(Count(svg, "<g transform=\"translate("), 2u);
    EXPECT_NE(svg.find("<g transform=\"translate(0,0)\">\r\n"), std::string::npos);
    EXPECT_NE(svg.find("<g transform=\"translate(308,0)\">\r\n"), std::string::npos);
    int status = -1;
    Shell("xmllint --noout '" + path + "' 2>&1", &status);
    EXPECT_EQ(status, 0);
}

TEST(ChartExport, SvgOfAViewWithoutSizeAndAnUnwritableFolderFail) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    CChartDoc doc;
    CChartViewCore view(&doc);
    view.OnCreate();
    EXPECT_FALSE(CChartExport::WriteSvgDocument(view, dir.Path() + "/none.svg").ok);
    EXPECT_FALSE(pvtest::Exists(dir.Path() + "/none.svg"));
    ExportChart c;
    const EXPORT_RESULT r = CChartExport::WriteSvgDocument(c.view, dir.Path() + "/missing/folder/x.svg");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(c.view.WriteImage(dir.Path() + "/missing/folder/x.svg", true));
}

TEST(ChartExport, EveryImageTypeDecodesAtTheChartsSize) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    ExportChart c(640, 400);
    struct Case {
        const char* name;
        const char* check;   // shell command on the file printing the size as "W H"
    } cases[] = {
        {"chart.BMP", "identify -format '%w %h' "},
        {"chart.jpg", "djpeg -pnm < %s | head -c 20 | sed -n 2p"},
        {"chart.tga", "identify -format '%w %h' "},
        {"chart.tif", "tiffinfo %s | sed -n 's/.*Image Width: \\([0-9]*\\) Image Length: \\([0-9]*\\).*/\\1 \\2/p'"},
        {"chart.png", "identify -format '%w %h' "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string path = dir.Path() + "/" + k.name;
        const EXPORT_RESULT r = CChartExport::ExportFile(c.view, path);
        ASSERT_TRUE(r.ok) << r.error;
        std::string command = k.check;
        const size_t at = command.find("%s");
        if (at == std::string::npos)
            command += "'" + path + "'";
        else
            command.replace(at, 2, "'" + path + "'");
        const std::string size = Shell(command + " 2>/dev/null");
        EXPECT_EQ(size, "640 400");
    }
    // TIFF with PackBits, JPEG at quality 100 (no visible loss on flat areas)
    EXPECT_NE(Shell("tiffinfo '" + dir.Path() + "/chart.tif' 2>/dev/null").find("PackBits"), std::string::npos);

    // the metafile: header record with the chart's size and its description
    const std::string emfPath = dir.Path() + "/chart.emf";
    ASSERT_TRUE(CChartExport::ExportFile(c.view, emfPath).ok);
    const std::string emf = ReadAll(emfPath);
    ASSERT_GT(emf.size(), 100u);
    EXPECT_EQ(static_cast<unsigned char>(emf[0]), 1u);  // EMR_HEADER
    EXPECT_EQ(emf.substr(40, 4), " EMF");
    const std::u16string want = u"KESTRO - Evil<Co>";
    const std::string wantBytes(reinterpret_cast<const char*>(want.data()), want.size() * 2);
    EXPECT_NE(emf.find(wantBytes), std::string::npos);
}

TEST(ChartExport, ExportTypesAndFailures) {
    ChartWndScope scope;
    pvtest::TempDir dir;
    struct Case {
        std::string path;
        int type;
        std::string ext, completed;
    } cases[] = {
        {"/d/a", 3, "tga", "/d/a.tga"},
        {"/d/a.XML", 1, "XML", "/d/a.XML"},
        {"/d.x/a", 2, "jpg", "/d.x/a.jpg"},
        {"/d/a", 0, "bmp", "/d/a.bmp"},
        {"/d/a", 1, "bmp", "/d/a.bmp"},
        {"/d/a.", 7, "xml", "/d/a.xml"},
    };
    for (Case& k : cases) {
        std::string path = k.path;
        EXPECT_EQ(CompleteExportPath(path, k.type), k.ext) << k.path;
        EXPECT_EQ(path, k.completed);
    }
    EXPECT_EQ(ExportStartType(0), 1);
    EXPECT_EQ(ExportStartType(6), 6);
    EXPECT_EQ(ExportStartType(9), 1);
    EXPECT_EQ(ExportTypeFilter().substr(0, 29), "Bitmap (*.BMP)|*.bmp|JPEG (*.");

    ExportChart c;
    // an extension no writer knows: no file, and a reason to show
    const EXPORT_RESULT unknown = CChartExport::ExportFile(c.view, dir.Path() + "/chart.gif");
    EXPECT_FALSE(unknown.ok);
    EXPECT_NE(unknown.error.find("gif"), std::string::npos);
    EXPECT_FALSE(pvtest::Exists(dir.Path() + "/chart.gif"));
    // a folder that does not exist: no file, a reason
    const EXPORT_RESULT missing = CChartExport::ExportFile(c.view, dir.Path() + "/no/chart.jpg");
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.empty());
    EXPECT_FALSE(CChartExport::WriteJpegFile(c.view, dir.Path() + "/no/chart.jpg"));
    EXPECT_TRUE(CChartExport::WriteJpegFile(c.view, dir.Path() + "/snap.jpg"));
    EXPECT_TRUE(c.view.WriteImage(dir.Path() + "/snap2.jpg", false));
    // "xml" writes the SVG document
    ASSERT_TRUE(CChartExport::ExportFile(c.view, dir.Path() + "/chart.xml").ok);
    EXPECT_NE(ReadAll(dir.Path() + "/chart.xml").find("<svg width=\"100%\""), std::string::npos);
}

TEST(ChartExport, CopyHasATitleStripAboveTheChart) {
    ChartWndScope scope;
    EXPECT_EQ(CopyTitleFontHeight(312), 12);
    EXPECT_EQ(CopyTitleFontHeight(500), 15);
    EXPECT_EQ(CopyTitleFontHeight(624), 18);
    EXPECT_EQ(CopyTitleText("Zelnex Labs", "ZEL", 1), "Zelnex Labs");
    EXPECT_EQ(CopyTitleText("Zelnex Labs", "ZEL", 0), "Zelnex Labs (ZEL)");
    EXPECT_EQ(CopyTitleText("", "ZEL", 0), "ZEL");
    EXPECT_EQ(CopyStripColor(RGB(90, 90, 180), 1, 24, 1), RGB(60, 60, 120));
    EXPECT_EQ(CopyStripColor(RGB(240, 240, 240), 1, 24, 1), RGB(240, 240, 240));
    EXPECT_EQ(CopyStripColor(RGB(90, 90, 180), 1, 15, 1), RGB(90, 90, 180));
    EXPECT_EQ(CopyStripColor(RGB(90, 90, 180), 1, 24, 0), RGB(90, 90, 180));
    EXPECT_EQ(CopyStripColor(RGB(90, 90, 180), 0, 24, 1), pv::gfx::kWhite);

    ExportChart c(640, 500);
    g_chartSettings.chartOptions[18] = 1;
    c.view.Paint();
    const pv::gfx::Bitmap copy = CChartExport::RenderCopy(c.view, 24);
    const pv::gfx::COLORREF strip = CopyStripColor(c.doc.m_chart.m_bkColor, 1, 24, 1);
    const int t = copy.Height() - 500;
    EXPECT_EQ(copy.Width(), 640);
    EXPECT_GE(t, 15);
    EXPECT_LE(t, 24);
    // the strip's left part (before the plot's left edge) is the strip colour
    EXPECT_EQ(copy.GetPixel(1, 1), strip);
    // the title text is drawn in the strip after the plot's left edge
    bool text = false;
    for (int y = 0; y < t && !text; ++y)
        for (int x = c.view.m_layout.m_plotLeft; x < 400 && !text; ++x)
            text = copy.GetPixel(x, y) != strip;
    EXPECT_TRUE(text);
    // below the strip lies the chart as the screen shows it
    const pv::gfx::Bitmap& screen = *c.view.Buffer();
    int same = 0, total = 0;
    for (int y = 0; y < 500; y += 7)
        for (int x = 0; x < 640; x += 7, ++total) same += copy.GetPixel(x, y + t) == screen.GetPixel(x, y);
    EXPECT_GT(same, total * 9 / 10);
}

TEST(ChartExport, MarkupsAreWrittenOnlyWhileShownAndTheirTextsEscaped) {
    ChartWndScope scope;
    ExportChart c;
    CKestroChart& chart = c.doc.m_chart;
    const int n = chart.GetBarCount(0);
    for (int style : {3, 6}) {
        auto m = std::make_unique<CTrendline>();
        CKestroDay d;
        chart.GetBarDate(d, 0, n - 60);
        m->m_startDay = d;
        chart.GetBarDate(d, 0, n - 20);
        m->m_endDay = d;
        m->m_startPrice = 18;
        m->m_endPrice = 24;
        m->m_style = static_cast<int16_t>(style);
        m->m_note = "Buy <here> & \"now\"";
        chart.m_markups.push_back(std::move(m));
    }
    c.view.Paint();
    std::string svg = CChartExport::SvgDocumentText(c.view);
    EXPECT_NE(svg.find("<g id=\"markups\""), std::string::npos);
    // (the box text may wrap into lines at its blanks)
    EXPECT_NE(svg.find("&lt;here&gt;"), std::string::npos);
    EXPECT_NE(svg.find("&quot;now&quot;"), std::string::npos);
    EXPECT_EQ(svg.find("<here>"), std::string::npos);
    g_chartSettings.showMarkup = 0;
    svg = CChartExport::SvgDocumentText(c.view);
    EXPECT_EQ(svg.find("id=\"markups\""), std::string::npos);
    EXPECT_NE(svg.find("id=\"listbands\""), std::string::npos);
}
