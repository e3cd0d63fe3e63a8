/*
 * Sizes and paints a two-column table of short texts on a canvas, without a window of its own.
 * Measure has to run first: it selects the table font, stores the row height, average character
 * width and column widths in the object, and derives the outer window size from them. Paint and
 * MiniTablePlacement only read those stored numbers, so new texts in m_table need another Measure
 * before either is used.
 */
#include "chartwnd/MiniTable.h"

#include <algorithm>

namespace {
constexpr pv::gfx::COLORREF kTableFace = 0xC0C0C0;
constexpr pv::gfx::COLORREF kTableShadow = 0x808080;
} // namespace

// Measure and Paint both select this font, so the texts are drawn in the metrics they were
// measured with. The size is in tenths of a point.
pv::gfx::LogFont MiniTableFont() {
    pv::gfx::LogFont lf = pv::gfx::PointFont(80, "Arial", 96, pv::gfx::FW_NORMAL);
    lf.quality = pv::gfx::PROOF_QUALITY;
    lf.pitchAndFamily = pv::gfx::FF_MODERN;
    return lf;
}

CMiniTableCore::CMiniTableCore(MINI_TABLE table) : m_table(std::move(table)) {
    // Paint indexes both columns by the row count of the left one. Missing right texts become
    // empty cells and surplus ones are dropped.
    m_table.right.resize(m_table.left.size());
}

void CMiniTableCore::Measure(pv::gfx::Canvas& dc, int frameW, int frameH) {
    m_frameW = std::max(8, frameW);
    m_frameH = std::max(24, frameH);
    const int saved = dc.SaveDC();
    dc.SelectFont(MiniTableFont());
    pv::gfx::TextMetrics tm;
    dc.GetTextMetrics(tm);
    m_rowHeight = tm.tmHeight + 2;
    m_avgCharWidth = tm.tmAveCharWidth;
    m_leftWidth = 0;
    m_rightWidth = 0;
    for (const std::string& s : m_table.left) m_leftWidth = std::max(m_leftWidth, dc.GetTextExtent(s).cx);
    for (const std::string& s : m_table.right) m_rightWidth = std::max(m_rightWidth, dc.GetTextExtent(s).cx);
    int height = (Rows() + 1) * m_rowHeight;
    int width = 3 * m_avgCharWidth + m_leftWidth + m_rightWidth;
    // the caption must fit: the narrower table grows, both columns alike
    const int caption = dc.GetTextExtent("Gann Days").cx + m_frameW / 2 + 2 * m_avgCharWidth;
    if (width < caption) {
        const int grow = caption - width;
        // The right column takes the odd pixel, so the sum matches the new width: a shortfall of 7
        // adds 3 left and 4 right.
        m_leftWidth += grow / 2;
        m_rightWidth += grow - grow / 2;
        width = caption;
    }
    dc.RestoreDC(saved);
    m_windowWidth = width + m_frameW;
    m_windowHeight = height + m_frameH;
}

void CMiniTableCore::Paint(pv::gfx::Canvas& dc, int w, int h) const {
    using namespace pv::gfx;
    const int saved = dc.SaveDC();
    dc.FillSolidRect({0, 0, w, h}, kTableFace);
    dc.SetTextColor(kBlack);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectFont(MiniTableFont());
    int top = 0;
    if (!m_table.heading.empty()) {
        Rect r{0, 0, w, m_rowHeight};
        dc.Draw3dRect(r, kTableShadow, kWhite);
        dc.DrawText(m_table.heading, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        top = m_rowHeight;
    }
    const int inset = m_avgCharWidth / 2;
    const int split = m_leftWidth + inset;
    for (int i = 0; i < Rows(); ++i) {
        const int y = top + i * m_rowHeight;
        // The right cell runs to the window edge, so it absorbs whatever width the left column
        // leaves.
        const Rect cells[2] = {{0, y, split, y + m_rowHeight}, {split + 1, y, w, y + m_rowHeight}};
        const std::string* texts[2] = {&m_table.left[static_cast<std::size_t>(i)],
                                       &m_table.right[static_cast<std::size_t>(i)]};
        for (int c = 0; c < 2; ++c) {
            dc.Draw3dRect(cells[c], kTableShadow, kWhite);
            Rect text{cells[c].left + inset, cells[c].top + 1, cells[c].right - inset, cells[c].bottom - 1};
            dc.DrawText(*texts[c], text, DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    dc.RestoreDC(saved);
}

pv::gfx::Point MiniTablePlacement(int pressX, int pressY, const CMiniTableCore& table) {
    // With a character width of 5 and a 120 x 60 table, a press at (300, 200) gives (170, 170).
    return {pressX - 2 * table.m_avgCharWidth - table.m_windowWidth, pressY - table.m_windowHeight / 2};
}
