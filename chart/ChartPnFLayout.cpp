// The grid of a point and figure view: how many columns are shown, which box
// range, how many pixels a box gets and where the grid lies; and the mapping
// between prices, dates and the grid that the painter, the overlays and the
// mouse tools share.
#include "chart/ChartLayout.h"

#include "chart/ChartSettings.h"
#include "series/PnFScale.h"

#include <algorithm>

using namespace pv::gfx;

namespace {

constexpr int kFitColumns = 150;    // columns that decide the range when "PF Fit Vert" is on
constexpr int kFitVertColumns = 200; // beyond this the boxes are sized from the height

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The box range's ends with room above and below the last two columns.
struct PnFRange {
    const std::vector<PNF_ENTRY>& cols;
    int Last() const { return cols.back().box; }
    bool HasPrevious() const { return cols.size() > 2; }
    int Previous() const { return cols[cols.size() - 2].box; }
    int Top(int hi) const {
        int t = FloorDiv(hi + 4, 5) * 5;
        if (t - Last() < 10) t += 10;
        if (HasPrevious() && t - Previous() <= 9) t += 10;
        return t;
    }
    int Bottom(int lo) const {
        int b = FloorDiv(lo - 1, 5) * 5 + 1;
        if (Last() - b < 10) b -= 10;
        if (HasPrevious() && Previous() - b < 10) b -= 10;
        return b;
    }
};

} // namespace

void CChartLayout::LayoutPnF(Canvas& dc, const CMacroSpec*, const PNF_CHART* record, int width, int height) {
    const ChartSettings& s = g_chartSettings;
    m_columnCopy.clear();
    if (record) {
        const int count = std::clamp<int>(record->columnCount, 0, static_cast<int>(record->columns.size()));
        m_columnCopy.assign(record->columns.begin(), record->columns.begin() + count);
        m_boxStep = record->boxStep;
        m_boxSize = record->boxSize;
    }
    const int n = static_cast<int>(m_columnCopy.size());
    const int last = n - 1;
    int c = m_requestedColumns >= 1 && m_requestedColumns < last ? m_requestedColumns : last;
    if (c < 0) c = 0;

    // Vertical range over the columns considered (the last 150 at first when
    // the range is to fit the height).
    const PnFRange pad{m_columnCopy};
    int top = 0, bottom = 0, rows = 0;
    bool limited = false;
    if (c > 0) {
        int from = n - c;
        if (s.pfFitVert && c > kFitColumns) {
            from = n - kFitColumns;
            limited = true;
        }
        int lo = m_columnCopy[static_cast<size_t>(from)].box, hi = lo;
        for (int k = from + 1; k < n; ++k) {
            lo = std::min<int>(lo, m_columnCopy[static_cast<size_t>(k)].box);
            hi = std::max<int>(hi, m_columnCopy[static_cast<size_t>(k)].box);
        }
        top = pad.Top(hi);
        bottom = pad.Bottom(lo);
        rows = top - bottom + 1;
    }

    // Room for the price labels at the right and the heading lines above.
    const LogFont oldFont = dc.SelectFont(m_axisFont);
    const Size label = dc.GetTextExtent(" 0000.000 ");
    dc.SelectFont(oldFont);
    const int uw = width - label.cx;
    const int uh = height - 4 * label.cy;

    const int extra = m_extraColumns ? m_extraColumnCount : 0;
    const int fromWidth = n == 1 || c + extra <= 0 ? 4 : uw / (c + extra);
    const int fromHeight = rows == 0 ? 4 : uh / rows;
    int boxPixels;
    if ((s.pfFitVert && c > kFitVertColumns) || fromHeight < fromWidth)
        boxPixels = std::max(fromHeight - 1, 1);
    else
        boxPixels = fromWidth < 3 ? 1 : fromWidth - 1;
    int cell = boxPixels + 1;
    int columnsFit = (uw + 1) / cell;
    int rowsFit = (uh - 1) / cell;
    if (boxPixels == 1 && (columnsFit < c || rowsFit < rows)) {
        cell = 1;
        columnsFit = uw;
        rowsFit = uh - 1;
    }
    const int shown = std::max(std::min(c + extra, columnsFit), 0);

    // Rows to spare: widen a range the last 150 columns decided over the
    // earlier columns, newest first, while it still fits.
    int rowsShown = std::min(rows, rowsFit);
    if (limited && rows < rowsFit) {
        for (int k = n - kFitColumns - 1; k >= n - c; --k) {
            const int b = m_columnCopy[static_cast<size_t>(k)].box;
            if (b > top) {
                const int t = pad.Top(b);
                if (t - bottom + 1 > rowsFit) break;
                top = t;
            } else if (b < bottom) {
                const int t = pad.Bottom(b);
                if (top - t + 1 > rowsFit) break;
                bottom = t;
            }
        }
        rowsShown = top - bottom + 1;
    }
    rowsShown = std::max(rowsShown, 0) / 5 * 5;

    m_boxPixels = boxPixels;
    m_cellSize = cell;
    m_gridRect.top = (uh - cell * rowsShown - 1) / 2 + 3 * label.cy;
    m_gridRect.bottom = m_gridRect.top + cell * rowsShown + 1;
    m_gridRect.left = (uw - cell * shown + 1) / 2;
    m_gridRect.right = m_gridRect.left + cell * shown - 1;

    LogFont font;
    font.height = std::min(height > 312 ? 12 + (height - 312) / 52 : 12, 5 * cell + 2);
    font.faceName = "Arial";
    font.quality = PROOF_QUALITY;
    font.pitchAndFamily = FF_MODERN;
    m_pnfFont = font;

    m_firstColumn = std::max(last - shown + extra, 0);
    m_lastColumn = last - 1;
    m_topBox = last > 0 ? std::min(m_columnCopy[static_cast<size_t>(last)].box + rowsShown / 2, top) : 0;
    m_bottomBox = m_topBox - rowsShown + 1;
    if (m_bottomBox < bottom) {
        m_bottomBox = bottom;
        m_topBox = bottom + rowsShown - 1;
    }
}

double CChartLayout::PnFBoxToPrice(int box) const { return ::PnFBoxToPrice(box, m_boxSize, m_boxStep); }

int CChartLayout::PnFPriceToY(double price) const {
    const int box = PnFPriceToBox(static_cast<float>(price), 1, m_boxSize, m_boxStep);
    return (m_topBox - box) * m_cellSize + m_gridRect.top + 1;
}

double CChartLayout::PnFYToPrice(int y) const {
    if (m_cellSize < 1) return 0;
    return PnFBoxToPrice(m_topBox - (y - m_gridRect.top) / m_cellSize);
}

int CChartLayout::PnFDateToColumn(CKestroDay day) const {
    if (m_columnCopy.empty()) return 0;
    if (day.m_serial < m_columnCopy.front().day || day.m_serial > m_columnCopy.back().day) return 0;
    int column = static_cast<int>(m_columnCopy.size()) - 1;
    for (int k = 0; k < static_cast<int>(m_columnCopy.size()); ++k)
        if (m_columnCopy[static_cast<size_t>(k)].day >= day.m_serial) {
            column = k;
            break;
        }
    return m_gridRect.left + (column - m_firstColumn) * m_cellSize;
}

int CChartLayout::PnFXToDate(int x) const {
    if (m_cellSize < 1 || m_columnCopy.empty()) return 0;
    const int column = (x - m_gridRect.left) / m_cellSize + m_firstColumn;
    if (column < 0 || column >= static_cast<int>(m_columnCopy.size())) return 0;
    CKestroDay day;
    day.SetSerial(static_cast<unsigned short>(m_columnCopy[static_cast<size_t>(column)].day));
    return day.GetYmd();
}
