// Painting cells: colour rules, the trade display's parity, alert flags,
// decimal alignment, and the paint pass through the layout.
#include "libs/pricewall/MonitorPaint.h"
#include "platform/gfx/ImageCanvas.h"
#include "platform/gfx/RecordingCanvas.h"
#include "tests/pricewall/support/MonitorFakes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace {

using pricewall_test::MakeQuote;
using pricewall_test::MonitorFixture;
using pv::gfx::ImageCanvas;
using pv::gfx::RGB;

int Distance(COLORREF a, COLORREF b) {
    return std::abs(pv::gfx::GetRValue(a) - pv::gfx::GetRValue(b)) + std::abs(pv::gfx::GetGValue(a) - pv::gfx::GetGValue(b)) +
           std::abs(pv::gfx::GetBValue(a) - pv::gfx::GetBValue(b));
}

// Pixels nearer the text colour than the fill (text is drawn smoothed).
int TextLike(const std::map<COLORREF, int>& n, COLORREF text, COLORREF fill) {
    int count = 0;
    for (const auto& [c, k] : n) {
        const bool bevel = c == RGB(128, 128, 128) || c == RGB(255, 255, 255);  // the 3D grid's edges
        if (Distance(c, text) < Distance(c, fill) && (!bevel || c == text)) count += k;
    }
    return count;
}

struct MonitorPainting : ::testing::Test, MonitorFixture {
    MonitorLayout layout;
    MonitorPainting() {
        ImageCanvas measure(10, 10);
        layout.RecalcFormat(*m, &measure);
        layout.RecalcLayout(*m, 600, 200);
    }
    CQuoteCell* Cell(const std::string& s, float last, float change, float volume) {
        hub.Quote(s) = MakeQuote(s, last, change, volume);
        return m->AddSymbol(s, -1);
    }
    // Paints one cell alone and counts the pixels of each colour.
    std::map<COLORREF, int> Colours(const CQuoteCell* c, bool active = false, bool selected = false) {
        ImageCanvas dc(layout.m_nCellWidth, layout.m_nCellHeight, RGB(1, 2, 3));
        Rect r{0, 0, layout.m_nCellWidth, layout.m_nCellHeight};
        DrawQuoteCell(*m, layout, dc, r, c, active, selected);
        std::map<COLORREF, int> n;
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < layout.m_nCellWidth; ++x) ++n[dc.GetPixel(x, y)];
        return n;
    }
};

TEST_F(MonitorPainting, ColourRules) {
    m->m_crUpBack = RGB(0, 0, 90);
    m->m_crDownBack = RGB(90, 0, 0);
    m->m_crNoVolBack = RGB(0, 90, 0);
    m->m_crBack = RGB(40, 40, 40);
    m->m_crText = RGB(250, 250, 250);
    const struct {
        float change, volume;
        bool selected;
        COLORREF fill, text;
    } cases[] = {
        {1, 100, false, RGB(0, 0, 90), RGB(0, 255, 0)},      {-1, 100, false, RGB(90, 0, 0), RGB(255, 0, 0)},
        {0, 100, false, RGB(40, 40, 40), RGB(250, 250, 250)}, {1, 0, false, RGB(0, 90, 0), RGB(0, 255, 255)},
        {1, 100, true, RGB(250, 250, 250), RGB(40, 40, 40)},
    };
    for (const auto& c : cases) {
        CQuoteCell* cell = Cell("IBM", 10, c.change, c.volume);
        auto n = Colours(cell, false, c.selected);
        EXPECT_GT(n[c.fill], 100) << c.change << " " << c.volume;
        EXPECT_GT(TextLike(n, c.text, c.fill), 20) << c.change << " " << c.volume;
        m->DeleteCell(cell);
    }
    // Without a quote: the normal colours, the symbol only.
    m->SetQuoteFactory(nullptr);
    CQuoteCell* bare = m->AddSymbol("XYZ", -1);
    auto n = Colours(bare);
    EXPECT_GT(n[RGB(40, 40, 40)], 100);
    EXPECT_GT(TextLike(n, RGB(250, 250, 250), RGB(40, 40, 40)), 20);
}

TEST_F(MonitorPainting, BlinkHidesTheTextOnOddCountsAndInvertSwaps) {
    CQuoteCell* c = Cell("IBM", 10, 1, 100);
    const COLORREF up = RGB(0, 255, 0);
    for (int blink : {4, 3, 2, 1, 0}) {
        c->m_nBlink = blink;
        EXPECT_EQ(TextLike(Colours(c), up, 0) > 20, blink % 2 == 0) << blink;
    }
    m->SetOnTrade(1);
    c->m_nBlink = 3;
    auto n = Colours(c);
    EXPECT_GT(n[up], 100);  // the text colour fills
    m->SetOnTrade(2);
    c->m_nBlink = 3;
    auto underlined = Colours(c);
    c->m_nBlink = 0;
    EXPECT_GT(TextLike(underlined, up, 0), TextLike(Colours(c), up, 0) + 50);  // the 2-pixel line
}

TEST_F(MonitorPainting, AlertFlags) {
    CQuoteCell* c = Cell("IBM", 100, 1, 100);
    const COLORREF maroon = RGB(128, 0, 0), green = RGB(0, 128, 0);
    EXPECT_EQ(Colours(c)[maroon], 0);
    c->m_pAlarm->SetUserStop(100.5f);  // the low is below it
    c->m_pAlarm->SetUserLimit(99);      // the high is above it
    auto n = Colours(c);
    EXPECT_GT(n[maroon], 10);
    EXPECT_GT(n[green], 10);
    m->m_bAlertFlags = false;
    n = Colours(c);
    EXPECT_EQ(n[maroon], 0);
    EXPECT_EQ(n[green], 0);
}

TEST_F(MonitorPainting, DecimalPointsAlign) {
    m->m_nQuoteFormat = 12;  // Sym, Last
    layout.RecalcFormat(*m, nullptr);
    pv::gfx::RecordingCanvas dc(400, 100);
    for (const auto& [s, last] : std::vector<std::pair<std::string, float>>{{"A", 125.5f}, {"B", 5.25f}, {"C", 7}}) {
        CQuoteCell* c = Cell(s, last, 0, 100);
        Rect r{0, 0, layout.m_nCellWidth, layout.m_nCellHeight};
        DrawQuoteCell(*m, layout, dc, r, c, false, false);
    }
    // Where each price's text ends its whole part: the decimal point, or the
    // end of a whole number (its trailing blank included).
    ImageCanvas measure(10, 10);
    measure.SelectFont(m->m_font.ToLogFont());
    std::map<std::string, int> points;
    for (const auto& rec : dc.Records()) {
        if (rec.op != pv::gfx::DrawRecord::Op::TextOut) continue;
        const auto dot = rec.text.find('.');
        points[rec.text] = rec.points[0].x + measure.GetTextExtent(rec.text.substr(0, dot == std::string::npos ? dot : dot + 1)).cx;
    }
    ASSERT_TRUE(points.count("125.50") && points.count("5.25") && points.count("7 "));
    EXPECT_EQ(points["125.50"], points["5.25"]);
    EXPECT_EQ(points["7 "], points["5.25"]);
    EXPECT_LT(points["125.50"], layout.m_nCellWidth);
}

// The widths the layout keeps between paints belong to one canvas and font:
// another font, or another canvas, measures anew.
TEST_F(MonitorPainting, KeptTextWidthsFollowTheFontAndTheCanvas) {
    pv::gfx::LogFont small = m->m_font.ToLogFont(), big = small;
    small.height = -12;
    big.height = -24;
    ImageCanvas first(10, 10), second(10, 10);
    std::vector<int> widths;
    for (auto [dc, font] : std::vector<std::pair<ImageCanvas*, pv::gfx::LogFont>>{
             {&first, small}, {&first, big}, {&first, small}, {&second, big}}) {
        dc->SelectFont(font);
        const int kept = layout.CellTextWidth(*dc, font, "125.50");
        EXPECT_EQ(kept, dc->GetTextExtent("125.50").cx);
        EXPECT_EQ(layout.CellTextWidth(*dc, font, "125.50"), kept);
        widths.push_back(kept);
    }
    EXPECT_LT(widths[0], widths[1]);
}

TEST_F(MonitorPainting, ThePaintPassDrawsTheVisibleCellsAndTheFocusFrame) {
    for (const char* s : {"A", "B", "C"}) Cell(s, 10, 1, 100);
    layout.RecalcLayout(*m, 600, 200);
    m->m_nActiveCell = 1;
    ImageCanvas dc(600, 200, RGB(1, 2, 3));
    PaintMonitor(*m, layout, dc, {0, 0, 600, 200});
    // Every pixel is painted.
    int untouched = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 600; ++x) untouched += dc.GetPixel(x, y) == RGB(1, 2, 3);
    EXPECT_EQ(untouched, 0);
    // The hit test and the cell rectangle agree.
    const Rect r = layout.CellRect(*m, 0, 1);
    EXPECT_EQ(layout.PtToCell(*m, r.left + 2, r.top + 2), 1);
    EXPECT_EQ(layout.PtToCell(*m, r.right, r.top + 2), 1);  // the gap after belongs to the cell
    EXPECT_EQ(layout.PtToCell(*m, r.right + 1, r.top + 2), 1 + m->m_nRows);
    EXPECT_EQ(layout.PtToCell(*m, 0, r.top), -1);
    EXPECT_GE(m->m_nVisRows, 1);
    EXPECT_EQ(m->m_nCols, m->m_nVisCols);  // fewer cells than the grid holds
}

} // namespace
