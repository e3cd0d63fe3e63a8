// The printed pages of a report tab: bands of columns that fit the page,
// down then across, the header and footer by the print options, row numbers,
// and never the hidden key column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/PrinterCanvas.h"
#include "tests/platform_base/support/TempDir.h"
#include "platform/gfx/RecordingCanvas.h"
#include "reports/ReportPrint.h"
#include "server/ResultSet.h"

namespace {

// Page size in dots: 8.5 in x 300 = 2550 wide, 11 in x 300 = 3300 high. The band and row counts
// expected below hold for this size only.
constexpr int kDpi = 300, kPageW = 2550, kPageH = 3300;  // letter, portrait

// rows x cols visible columns "C0".."Cn" with cells "r<row>c<col>" and the key "K<row>".
CReportGrid MakeGrid(int rows, int cols) {
    // One column more than asked for: the key goes in first as "security_id", so each row must add
    // its key cell before the visible ones to stay in line with the names.
    CResultSet set(rows, cols + 1);
    set.AddName("security_id");
    for (int c = 0; c < cols; ++c) set.AddName("C" + std::to_string(c));
    for (int r = 0; r < rows; ++r) {
        set.BeginRow();
        set.AddCell("K" + std::to_string(r));
        for (int c = 0; c < cols; ++c) set.AddCell("r" + std::to_string(r) + "c" + std::to_string(c));
    }
    CReportGrid g;
    g.Fill(set, nullptr);
    return g;
}

struct PRINTED {
    std::vector<pv::gfx::DrawRecord> texts;
    // Compares the whole text of a draw call, so Has("1") is not met by a date or a title that
    // merely contains a 1.
    bool Has(const std::string& t) const {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& r) { return r.text == t; });
    }
    bool HasPrefix(const std::string& t) const {
        return std::any_of(texts.begin(), texts.end(), [&](const auto& r) { return r.text.rfind(t, 0) == 0; });
    }
};

// Prints one page by giving it as both first and last. No page break can fall inside such a run,
// so the callback is null. The draw records are copied whole, which keeps the font and flags for
// tests that check them.
PRINTED PrintPage(const CReportGrid& g, const REPORT_PAGE_LAYOUT& l, const REPORT_PRINT_SETUP& s, int page) {
    pv::gfx::RecordingCanvas dc(kPageW, kPageH, kDpi);
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(PrintReportPages(g, l, s, dc, kPageW, kPageH, page, page, nullptr), 1);
    PRINTED out;
    for (const auto& r : dc.Records())
        if (r.op == pv::gfx::DrawRecord::Op::DrawText) out.texts.push_back(r);
    return out;
}

TEST(ReportPrint, AWideReportPrintsInBandsDownThenAcross) {
    const CReportGrid g = MakeGrid(120, 12);
    const std::vector<int> widths(12, 150);  // pixels on screen
    const REPORT_PAGE_LAYOUT l = LayoutReportPages(g, widths, kPageW, kPageH, kDpi, true);
    // The twelve equal columns fall four to a band: 0-3, 4-7 and 8-11, both ends inclusive. 120
    // rows at 54 a page need three pages, so 3 bands x 3 row pages = 9.
    ASSERT_EQ(l.bands.size(), 3u);
    EXPECT_EQ(l.bands[0], std::make_pair(0, 3));
    EXPECT_EQ(l.bands[2], std::make_pair(8, 11));
    EXPECT_EQ(l.rowsPerPage, 54);
    EXPECT_EQ(l.rowPages, 3);
    ASSERT_EQ(l.Pages(), 9);

    REPORT_PRINT_SETUP s;
    s.title = "Momentum <Leaders>";
    // struct tm counts years from 1900 and months from 0, so 126, 11 and 14 print as 12/14/26.
    s.when.tm_year = 126;
    s.when.tm_mon = 11;
    s.when.tm_mday = 14;
    // Page 5: the second band's second page of rows.
    const PRINTED p = PrintPage(g, l, s, 5);
    EXPECT_TRUE(p.Has("Momentum <Leaders>"));
    EXPECT_TRUE(p.Has("Page 5"));
    EXPECT_TRUE(p.Has("12/14/26"));
    EXPECT_TRUE(p.Has("C4") && p.Has("C7"));
    EXPECT_FALSE(p.Has("C3") || p.Has("C8"));
    EXPECT_TRUE(p.Has("r54c4") && p.Has("r107c7"));
    EXPECT_FALSE(p.Has("r53c4") || p.Has("r108c4"));
    EXPECT_TRUE(p.Has("55") && p.Has("108"));  // row numbers
    EXPECT_FALSE(p.HasPrefix("K"));            // the key column is never printed

    // Every page once, with a page break between two.
    pv::gfx::RecordingCanvas dc(kPageW, kPageH, kDpi);
    int breaks = 0;
    // The last page asked for, 99, lies past the end and is cut to the nine there are. The
    // callback counts its calls and returns true each time; nine pages have eight gaps.
    EXPECT_EQ(PrintReportPages(g, l, s, dc, kPageW, kPageH, 1, 99, [&] { return ++breaks > 0; }), 9);
    EXPECT_EQ(breaks, 8);
}

TEST(ReportPrint, TheOptionsSetTheHeaderAndFooter) {
    const CReportGrid g = MakeGrid(3, 2);
    // Only options 5 and 6 answer true here; they turn on the bold and the centred title and leave
    // the date, page numbers and row numbers off.
    REPORT_PRINT_SETUP s = REPORT_PRINT_SETUP::FromOptions([](int option) { return option == 5 || option == 6; });
    EXPECT_FALSE(s.date || s.pageNumbers || s.rowNumbers);
    EXPECT_TRUE(s.boldTitle && s.centreTitle);
    s.title = "Overview";
    s.lastUpdate = "Last Update: 12/11/26";
    const REPORT_PAGE_LAYOUT l = LayoutReportPages(g, {80, 80}, kPageW, kPageH, kDpi, s.rowNumbers);
    EXPECT_EQ(l.rowLabelWidth, 0);
    ASSERT_EQ(l.Pages(), 1);
    const PRINTED p = PrintPage(g, l, s, 1);
    EXPECT_FALSE(p.HasPrefix("Page"));
    EXPECT_TRUE(p.Has("Last Update: 12/11/26"));
    EXPECT_FALSE(p.Has("1") || p.Has("3"));  // no row numbers
    for (const auto& r : p.texts)
        if (r.text == "Overview") {
            EXPECT_EQ(r.font.weight, pv::gfx::FW_BOLD);
            EXPECT_NE(r.args.at(0) & pv::gfx::DT_CENTER, 0);
        }
    // The loop above checks nothing if the title was not drawn, so its presence is asserted
    // separately.
    EXPECT_TRUE(p.Has("Overview"));
}

TEST(ReportPrint, AnEmptyReportIsOnePageOfHeadersAndAColumnWiderThanThePageIsCut) {
    const CReportGrid empty;
    const REPORT_PAGE_LAYOUT l = LayoutReportPages(empty, {}, kPageW, kPageH, kDpi, true);
    EXPECT_EQ(l.Pages(), 1);
    const CReportGrid g = MakeGrid(2, 3);
    const REPORT_PAGE_LAYOUT wide = LayoutReportPages(g, {5000, 10, 10}, kPageW, kPageH, kDpi, false);
    ASSERT_EQ(wide.bands.size(), 2u);
    // The 5000 wide column is cut to the space between the margins and fills a band alone; the two
    // narrow ones share the next.
    EXPECT_EQ(wide.widths[0], kPageW - wide.left - wide.right);
    EXPECT_EQ(wide.bands[1], std::make_pair(1, 2));
}

// The pages on a PDF canvas, read back as text.
TEST(ReportPrint, APdfHoldsTheHeaderTheRowsAndTheFooterOfEachPage) {
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "pdftotext is not installed";
    // 60 rows do not fit the 54 of one page, so the last six, up to r59, go to a second.
    const CReportGrid g = MakeGrid(60, 3);
    const REPORT_PAGE_LAYOUT l = LayoutReportPages(g, {80, 80, 80}, kPageW, kPageH, kDpi, true);
    ASSERT_EQ(l.Pages(), 2);
    const std::string dir = pvtest::MakeTempFolder("reportprint");
    ASSERT_FALSE(dir.empty());
    const std::string path = std::string(dir) + "/report.pdf";
    std::string error;
    auto pdf = pv::gfx::PrinterCanvas::CreatePdf(path, 8.5, 11.0, kDpi, false, &error);
    ASSERT_TRUE(pdf) << error;
    REPORT_PRINT_SETUP s;
    s.title = "Overview";
    EXPECT_EQ(PrintReportPages(g, l, s, *pdf, kPageW, kPageH, 1, 2, [&] { return pdf->NewPage(); }), 2);
    // The file has to be finished before pdftotext can read it as a complete PDF.
    ASSERT_TRUE(pdf->Finish(&error)) << error;
    std::string text;
    if (FILE* p = ::popen(("pdftotext -layout '" + path + "' - 2>/dev/null").c_str(), "r")) {
        char buf[4096];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) text.append(buf, n);
        ::pclose(p);
    }
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
    for (const char* part : {"Overview", "Page 1", "Page 2", "r0c0", "r59c2", "C1"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
}

} // namespace
