/*
 * Lays out a quote monitor on pages and draws it as black text. PrintMonitorPages takes the page
 * measures from ComputePrintGeometry and the cells from PrintOrder, walks the cells once, starts a
 * page whenever the previous one is full and hands each cell to PrintQuoteCell. Cell width,
 * headings and field positions all come from measuring the same field samples in `dc`, so the
 * printer font must be selected before the first call and stay selected, or the columns no longer
 * line up.
 */
#include "libs/pricewall/MonitorPrint.h"

#include "libs/pricewall/QuoteFields.h"

#include <algorithm>
#include <cstdio>

using pv::gfx::Canvas;
using pv::gfx::Rect;

namespace {

int Width(Canvas& dc, const char* s) { return dc.GetTextExtent(s).cx; }

// DT_NOCLIP lets a text wider than its rectangle run past the edge instead of being cut, and
// DT_NOPREFIX keeps an ampersand in a symbol or title literal.
void Line(Canvas& dc, const std::string& text, Rect r, unsigned align) {
    dc.DrawText(text, r, align | pv::gfx::DT_SINGLELINE | pv::gfx::DT_NOPREFIX | pv::gfx::DT_NOCLIP);
}

} // namespace

pv::gfx::LogFont MonitorPrinterFont(const CPricewallCore& m, int dpiX, int dpiY, int screenDpi) {
    pv::gfx::LogFont f = m.m_font.ToLogFont();
    // Height follows the vertical resolution and width the horizontal one, so unequal printer
    // resolutions keep the proportions: a height of -12 at 96 dpi becomes -75 at 600.
    f.height = pv::gfx::MulDiv(f.height, dpiY, screenDpi);
    f.width = pv::gfx::MulDiv(f.width, dpiX, screenDpi);
    return f;
}

MonitorPrintGeometry ComputePrintGeometry(const CPricewallCore& m, Canvas& dc, int horzres, int vertres) {
    MonitorPrintGeometry g;
    pv::gfx::TextMetrics tm;
    dc.GetTextMetrics(tm);
    // At least 1, because the row count below divides by it.
    g.h = std::max(1, tm.tmHeight);
    g.m = tm.tmAveCharWidth;
    g.W = 1 + g.m;
    for (unsigned short f : m.m_fields) g.W += Width(dc, QuoteFieldSample(f));
    g.top0 = m.m_bFieldHeadings ? 3 * g.h : 2 * g.h;
    // A page too short (narrow) for one row (column) still prints one.
    g.R = std::max(1, (vertres - g.top0 - 4 * g.h) / g.h);
    g.C = std::max(1, (horzres - 2 * g.m) / std::max(1, g.W));
    return g;
}

// Null lists and null cells are left out here, so they take no place on a page. The pointers still
// belong to the monitor's lists, which must not change while the result is in use.
std::vector<const CQuoteCell*> PrintOrder(const CPricewallCore& m) {
    std::vector<const CQuoteCell*> cells;
    auto add = [&](const CQuoteCellList* l) {
        if (!l) return;
        for (const CQuoteCell* c : l->ViewArray())
            if (c) cells.push_back(c);
    };
    if (m.m_cellMatrix.m_bSeparate) {
        for (const CQuoteCellList* l : m.m_cellMatrix.m_lists) add(l);
    } else {
        add(m.m_cellMatrix.List(0));
    }
    return cells;
}

std::string PrintTitle(const CPricewallCore& m, const std::string& windowText) {
    if (!m.m_strTitle.empty()) return m.m_strTitle;
    if (!m.m_strFileName.empty()) {
        const auto slash = m.m_strFileName.find_last_of("/\\");
        return slash == std::string::npos ? m.m_strFileName : m.m_strFileName.substr(slash + 1);
    }
    return windowText;
}

std::string PrintDate(int year, int month, int day) {
    char text[16];
    // The year is folded into 0..99 even when negative: 2005 prints as 05 and -1 as 99.
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", month % 100, day % 100, ((year % 100) + 100) % 100);
    return text;
}

int PrintMonitorPages(const CPricewallCore& m, Canvas& dc, int horzres, int vertres, const std::string& title,
                      const std::string& date, IMonitorPrintJob* job, int onlyPage) {
    const MonitorPrintGeometry g = ComputePrintGeometry(m, dc, horzres, vertres);
    const std::vector<const CQuoteCell*> cells = PrintOrder(m);
    const int total = static_cast<int>(cells.size());
    const int per = g.PerPage();
    dc.SetTextColor(pv::gfx::kBlack);
    dc.SetBkMode(pv::gfx::TRANSPARENT);
    int page = 0;
    // Reads `page` by reference, so the answer changes as the loop moves on. Skipped pages are
    // still counted, which keeps page numbers and the return value the same with `onlyPage`.
    auto drawn = [&] { return onlyPage <= 0 || page == onlyPage; };
    auto footer = [&] {
        if (!drawn()) return;
        const int split = g.m + (horzres - 2 * g.m) / 2;
        Line(dc, date, {g.m, vertres - 2 * g.h, split, vertres - g.h}, pv::gfx::DT_LEFT);
        char text[32];
        std::snprintf(text, sizeof text, "Page %d", page);
        Line(dc, text, {split, vertres - 2 * g.h, horzres - g.m, vertres - g.h}, pv::gfx::DT_RIGHT);
    };
    for (int k = 0; k < total; ++k) {
        const int j = k % per;
        if (j == 0) {
            if (page > 0) {
                // The footer has to come before NextPage, which ends the page it belongs to, and
                // before the increment, so that it shows the finished page's number.
                footer();
                if (onlyPage <= 0 && job && !job->NextPage()) return -1;
            }
            ++page;
            if (!drawn()) continue;
            Line(dc, title, {g.m, g.h, horzres - g.m, 2 * g.h}, pv::gfx::DT_CENTER);
            if (m.m_bFieldHeadings) {
                const int onPage = std::min(per, total - k);
                // Rounded up, so headings stand only over columns that hold cells: with 43 rows
                // and 50 cells left, (50 + 42) / 43 gives 2.
                const int columns = (onPage + g.R - 1) / g.R;
                for (int c = 0; c < columns; ++c) {
                    int x = g.m + c * g.W;
                    for (unsigned short f : m.m_fields) {
                        const int w = Width(dc, QuoteFieldSample(f));
                        Line(dc, QuoteFieldHeading(f), {x, 3 * g.h, x + w, 4 * g.h},
                             IsDecimalField(f) ? pv::gfx::DT_RIGHT : pv::gfx::DT_CENTER);
                        x += w;
                    }
                }
            }
        }
        if (!drawn()) continue;
        // Cells fill a column downwards before the next one starts: with R = 43, j = 45 lands in
        // column 1, row 2.
        const int left = g.m + (j / g.R) * g.W;
        const int top = g.top0 + g.h * (j % g.R + 1);
        PrintQuoteCell(m, dc, {left, top, left + g.W, top + g.h}, cells[static_cast<std::size_t>(k)]);
    }
    // The loop draws a footer only when another page follows, so the last page gets its own here.
    if (page > 0) footer();
    return page;
}

void PrintQuoteCell(const CPricewallCore& m, Canvas& dc, const Rect& rect, const CQuoteCell* cell) {
    if (!cell) return;
    Rect area = rect;
    area.left += 1;
    if (cell->IsLabel()) {
        Line(dc, cell->m_strSymbol, area, pv::gfx::DT_CENTER);
        return;
    }
    // The dark half of a blink is the screen's: paper shows the cell.
    const RTQUOTE* quote = cell->m_pQuote;
    if (!quote) {
        Line(dc, cell->m_strSymbol, {area.left, area.top, area.left + Width(dc, "WWWWA"), area.bottom},
             pv::gfx::DT_LEFT);
        return;
    }
    // One copy serves the whole cell, so its fields are all formatted from the same values.
    const RTQUOTE q = *quote;
    int x = area.left;
    std::string s;
    for (unsigned short f : m.m_fields) {
        const int w = Width(dc, QuoteFieldSample(f));
        const Rect field{x, area.top, x + w, area.bottom};
        // Advanced before the empty check below, so a field without text leaves its space blank
        // and the later fields stay under their headings.
        x += w;
        GetQuoteFieldStr(cell, q, f, s, m.m_nGainerPct, m.m_nLoserPct);
        if (s.empty()) continue;
        if (f == 0) {
            Line(dc, s, field, pv::gfx::DT_LEFT);
        } else if (!IsDecimalField(f) || f == 6 || f == 24 || f == 25) {
            Line(dc, s, field, pv::gfx::DT_RIGHT);
        } else {
            // Aligned on the decimal point: the decimals in the fraction
            // template's width at the right end.
            const int frac = Width(dc, GetFracExtStr(f));
            // With a field 100 wide and a fraction template of 30, the whole part of 12.5 ends at
            // 70 and .5 starts there. A value without a point also ends at 70.
            const Rect whole{field.left, field.top, field.right - frac, field.bottom};
            const auto dot = s.find('.');
            if (dot == std::string::npos) {
                Line(dc, s, whole, pv::gfx::DT_RIGHT);
            } else if (dc.GetTextExtent(s.substr(0, dot)).cx > whole.Width()) {
                // The whole part does not fit left of the point, so the text starts at the field's
                // left edge rather than running back into the previous field.
                Line(dc, s, field, pv::gfx::DT_LEFT);
            } else {
                Line(dc, s.substr(0, dot), whole, pv::gfx::DT_RIGHT);
                Line(dc, s.substr(dot), {whole.right, field.top, field.right, field.bottom}, pv::gfx::DT_LEFT);
            }
        }
    }
}
