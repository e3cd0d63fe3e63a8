// The value labels and horizontal grid of a pane's right-hand scale.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "data/KestroBlock.h"
#include "platform/gfx/ColorName.h"
#include "platform/gfx/GlyphLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace pv::gfx;

namespace {

// Picks the label format from the scale's step first and its maximum second. Steps below 1 print
// decimals, two from 0.01 up and three below that. Otherwise a maximum beyond the signed 32-bit
// range switches to whole numbers with a suffix, so 3000000000 gives "3B" and 500000000 on the
// same scale gives "500M". The rest print as plain integers.
std::string LabelText(double value, double step, double max) {
    char buf[64];
    if (step < 1) {
        std::snprintf(buf, sizeof buf, step >= 0.01 ? "%.2f" : "%.3f", value);
    } else if (max > 2147483647.0) {
        const char* suffix = "";
        double v = value;
        // The suffix follows the size of each value, not of the scale, and fabs lets negative
        // values scale the same way. Values under 1000, zero included, stay without one.
        if (std::fabs(value) >= 1e9) v = value * 1e-9, suffix = "B";
        else if (std::fabs(value) >= 1e6) v = value * 1e-6, suffix = "M";
        else if (std::fabs(value) >= 1e3) v = value * 1e-3, suffix = "K";
        std::snprintf(buf, sizeof buf, "%0.0f%s", v, suffix);
    } else {
        std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(PixelTrunc(value)));
    }
    return buf;
}

} // namespace

// Splits a comma separated list of decimal codes: "65,66,67" takes 65 and 66 in the loop and 67
// after it. Empty text gives no codes. atoi turns a part without leading digits into 0, so "65,"
// yields 65 and 0.
std::vector<int> ParseSpecialCodes(const std::string& text) {
    std::vector<int> codes;
    if (text.empty()) return codes;
    if (text.find(',') == std::string::npos) {
        codes.push_back(std::atoi(text.c_str()));
        return codes;
    }
    size_t pos = 0;
    while (codes.size() < 63) {
        const size_t comma = text.find(',', pos);
        if (comma == std::string::npos) break;
        codes.push_back(std::atoi(text.substr(pos, comma - pos).c_str()));
        pos = comma + 1;
    }
    // The part after the last comma, or after the 63rd code, which caps the result at 64 codes.
    // atoi stops at the next comma, so further codes are dropped.
    codes.push_back(std::atoi(text.c_str() + std::min(pos, text.size())));
    return codes;
}

int CKestroChart::DrawPriceScale(Canvas& dc, CChartLayout& layout) {
    const int n = layout.m_labelCount;
    if (n <= 0) return 1;
    const bool mono = !layout.m_color;
    const COLORREF textC = mono ? kBlack : m_textColor;
    const COLORREF gridC = mono ? kBlack : m_gridColor;
    const COLORREF oldText = dc.SetTextColor(textC);
    const Pen oldPen = dc.SelectPen(Pen{PS_DOT, 1, gridC});
    const unsigned oldAlign = dc.GetTextAlign();
    const bool log = layout.IsLogScale();
    std::vector<double> v(static_cast<size_t>(n));
    std::vector<int> y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        // Values accumulate from the scale's minimum: 10 with a step of 2.5 gives 10, 12.5, 15.
        // Grid lines and labels both use these arrays, so they stay on the same rows.
        v[static_cast<size_t>(i)] = i == 0 ? layout.m_scaleMin : v[static_cast<size_t>(i - 1)] + layout.m_labelStep;
        y[static_cast<size_t>(i)] = log ? layout.PriceToYLog(v[static_cast<size_t>(i)]) : layout.PriceToY(v[static_cast<size_t>(i)]);
    }
    if (g_chartSettings.GetChartOption(2) && m_plotFlags.Test(1)) {
        if (m_svg)
            m_svg->Printf("\t<g id=\"hgrid\" fill=\"none\" stroke=\"%s\" stroke-width=\"1\" >\n", ColorName(gridC).c_str());
        for (int i = 0; i < n; ++i) {
            dc.MoveTo(layout.m_plotLeft, y[static_cast<size_t>(i)]);
            dc.LineTo(layout.m_plotRight, y[static_cast<size_t>(i)]);
            if (m_svg)
                m_svg->Printf("\t\t<line stroke-dasharray=\"3,3\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", layout.m_plotLeft,
                              y[static_cast<size_t>(i)], layout.m_plotRight, y[static_cast<size_t>(i)]);
        }
        if (m_svg) m_svg->Write("\t</g>\n");
    }
    if (m_plotFlags.Test(4)) {
        TextMetrics tm;
        dc.GetTextMetrics(tm);
        std::vector<std::string> texts(static_cast<size_t>(n));
        int W = 0;
        for (int i = 0; i < n; ++i) {
            texts[static_cast<size_t>(i)] = LabelText(v[static_cast<size_t>(i)], layout.m_labelStep, layout.m_scaleMax);
            W = std::max(W, dc.GetTextExtent(texts[static_cast<size_t>(i)]).cx);
        }
        const int blank = dc.GetTextExtent(" ").cx;
        // Right end shared by all labels, one blank plus the widest text beyond the plot: 500 + 30
        // + 4 = 534. With right alignment the digits line up there.
        const int X = layout.m_plotRight + W + blank;
        const int half = tm.tmHeight / 2;
        dc.SetTextAlign(TA_RIGHT | TA_TOP);
        const CKestroBlock* rec = m_record.get();
        if (m_priceFlag && rec && !rec->m_currencyName.empty()) {
            // Above the labels, centred between the plot's right edge (and a
            // blank) and the labels' right end.
            Rect r{layout.m_plotRight + blank, layout.m_chartTop, X, layout.m_chartTop + tm.tmHeight};
            // The rectangle and format flags place this text, so the alignment goes to left and
            // top for the call and back to right for the labels that follow.
            dc.SetTextAlign(TA_LEFT | TA_TOP);
            dc.DrawText(rec->m_currencyName, r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
            dc.SetTextAlign(TA_RIGHT | TA_TOP);
            layout.m_currencyRect = r;
        }
        if (m_svg) {
            m_svg->Write("\t<text\n");
            m_svg->Printf("\t\tfont-family=\"Arial\" font-size=\"%d\" fill=\"%s\" text-anchor=\"end\" >\n", m_svgFontSize,
                          ColorName(textC).c_str());
        }
        int lastY = 0;
        bool drawnAny = false;
        for (int i = 0; i < n; ++i) {
            const int yi = y[static_cast<size_t>(i)];
            // Log spacing shrinks towards high values, so a label closer than a font height to the
            // last one drawn is skipped. The distance is measured from lastY, not from the
            // previous index, and changes sign on an inverted scale. Skipping also leaves out the
            // special characters and the left-hand value of that row; its grid line remains.
            if (log && i > 0 && drawnAny) {
                const int gap = g_chartSettings.inverted ? yi - lastY : lastY - yi;
                if (gap < layout.m_fontHeight) continue;
            }
            dc.TextOut(X, yi - half, texts[static_cast<size_t>(i)]);
            if (m_svg)
                m_svg->Printf("\t\t<tspan x=\"%d\" y=\"%d\">%s</tspan>\n", X, yi + half - 1,
                              XmlEscape(texts[static_cast<size_t>(i)]).c_str());
            lastY = yi;
            drawnAny = true;
            // The special characters follow the topmost value's label only, starting one blank to
            // the right of X.
            if (i == n - 1 && m_priceFlag && rec && !rec->m_unicodeChars.empty()) {
                const std::vector<int> codes = ParseSpecialCodes(rec->m_unicodeChars);
                Rect r{X + blank, yi - half, layout.m_chartRight, yi - half + dc.GetTextExtent("Ay").cy};
                dc.SetTextAlign(TA_LEFT | TA_TOP);
                const unsigned fmt = DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX;
                if (m_glyphs) {
                    m_glyphs->DrawSpecial(dc, codes.data(), static_cast<int>(codes.size()), r, fmt);
                } else {
                    std::u16string u;
                    for (int c : codes) u.push_back(static_cast<char16_t>(c));
                    dc.DrawTextW(u, r, fmt);
                }
                dc.SetTextAlign(TA_RIGHT | TA_TOP);
                layout.m_specialRect = r;
            }
            if (m_priceFlag && layout.m_epsActive) {
                char buf[32];
                // Second scale left of the plot, at a twentieth of the price: a label of 40 shows
                // 2.00 here. It relies on right alignment being back in force, so that it ends one
                // blank before the plot.
                std::snprintf(buf, sizeof buf, "%0.2f", v[static_cast<size_t>(i)] * 0.05);
                dc.TextOut(layout.m_plotLeft - blank, yi - half, buf);
            }
        }
        if (m_svg) {
            m_svg->Printf("\t\t<tspan x=\"%d\" y=\"%d\"></tspan>\n", X, lastY + half - 16);
            m_svg->Write("\t</text>\n");
        }
    }
    dc.SetTextAlign(oldAlign);
    dc.SelectPen(oldPen);
    dc.SetTextColor(oldText);
    return 1;
}
