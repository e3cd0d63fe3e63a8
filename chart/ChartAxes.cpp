// The date axis of the daily, weekly and monthly frames and the time axis of
// the intraday frames: grid lines at calendar boundaries and the labels
// between them, chosen by the room a bar has.
#include "chart/KestroChart.h"

#include "chart/ChartSettings.h"
#include "platform/gfx/ColorName.h"

#include <algorithm>
#include <cstdio>

using namespace pv::gfx;

namespace {

// Paints the horizontal axis by walking period boundaries from left to right, putting a grid line
// at each and naming the period that has just ended between it and the line before. DrawDateAxis
// first picks the finest labels that fit the bar width and reads boundaries from the frame's axis
// tables; it hands intraday frames to DrawTimeAxis, which finds day and hour changes from the bars
// themselves. Both use an AxisPainter, which sets the canvas colours and alignment for its
// lifetime and remembers the lines drawn, so that the same picture can be written to SVG at the
// end.
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
// Each quarter is named by its last month.
const char* const kQuarters[] = {"Mar", "Jun", "Sep", "Dec"};
// The first entry is a filler, so that weekdays 1 to 5 can be used as the index directly.
const char* const kWeekdays[] = {"", "Mon", "Tues", "Wed", "Thurs", "Fri"};

// The double remainder keeps the result within 0 to 99 for negative input as well: 1995 gives '95,
// 2003 gives '03 and -1 gives '99.
std::string YearLabel(int v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "'%02d", ((v % 100) + 100) % 100);
    return buf;
}

// A label as SVG needs it: x is the left edge of the text, not its centre, and y is its top.
struct AxisLabel {
    int x, y;
    std::string text;
};

// Lines and labels of one axis paint, drawn at once and written to SVG after.
// The axis draws in the chart's grid and text colours (black on a monochrome
// chart); while the painter lasts the canvas writes in the text colour,
// centred over the labels' tops.
class AxisPainter {
public:
    // Members are initialised in the order of their declaration, so grid and text must stay
    // declared ahead of the pens and m_oldText, which use them.
    AxisPainter(Canvas& dc, const CChartLayout& l, COLORREF gridColour, COLORREF textColour)
        : grid(l.m_color ? gridColour : kBlack), text(l.m_color ? textColour : kBlack), m_dc(dc), m_l(l),
          m_dotted{PS_DOT, 1, grid}, m_dashed{PS_DASH, 1, grid}, m_oldText(dc.SetTextColor(text)),
          m_oldAlign(dc.SetTextAlign(TA_CENTER | TA_TOP)) {
        dc.GetTextMetrics(tm);
    }
    ~AxisPainter() {
        m_dc.SetTextAlign(m_oldAlign);
        m_dc.SetTextColor(m_oldText);
    }
    // A copy would restore the canvas a second time, perhaps after others had changed it.
    AxisPainter(const AxisPainter&) = delete;
    AxisPainter& operator=(const AxisPainter&) = delete;

    const COLORREF grid, text;
    // The metrics of the canvas's font.
    TextMetrics tm;

    // Dashes mark the larger boundaries, such as a new year or day, and dots the smaller ones. The
    // caller's pen is put back after each line.
    void Line(int x, bool dashed) {
        const Pen old = m_dc.SelectPen(dashed ? m_dashed : m_dotted);
        m_dc.MoveTo(x, m_l.m_plotTop);
        m_dc.LineTo(x, m_l.m_plotBottom);
        m_dc.SelectPen(old);
        lines.push_back({x, dashed});
    }
    // A label centred on cx with its top at y.
    void Label(int cx, int y, const std::string& text) {
        m_dc.TextOut(cx, y, text);
        // The canvas centres the text itself, but the SVG text starts at its x, so the left edge
        // is worked out here: cx 200 and width 31 give 185.
        const int w = m_dc.GetTextExtent(text).cx;
        labels.push_back({cx - w / 2, y, text});
    }
    int Width(const std::string& text) { return m_dc.GetTextExtent(text).cx; }
    struct L {
        int x;
        bool dashed;
    };
    std::vector<L> lines;
    std::vector<AxisLabel> labels;

private:
    Canvas& m_dc;
    const CChartLayout& m_l;
    Pen m_dotted, m_dashed;
    COLORREF m_oldText;
    unsigned m_oldAlign;
};

} // namespace

int CKestroChart::DrawDateAxis(Canvas& dc, CChartLayout& layout) {
    const int tf = layout.m_timeFrame;
    if (tf >= TF_MIN1) return DrawTimeAxis(dc, layout);
    if (tf < 0) return 1;
    const bool mono = !layout.m_color;
    AxisPainter p(dc, layout, m_gridColor, m_textColor);
    const TextMetrics& tm = p.tm;
    const int end = layout.AxisEndBar();
    const double w = layout.m_barWidth;
    // The spaces in the sample texts count toward their width, which leaves a gap between
    // neighbouring labels.
    auto fits = [&](const char* text, double bars) { return p.Width(text) <= w * bars; };
    enum { Months9, Months3, Quarters, Years, Decades } mode;
    if (tf == TF_MONTHLY) {
        mode = !fits(" '90 ", 12) ? Decades : Years;
    } else {
        // Widths of a period in bars. The daily frame takes month and quarter from members, the
        // other one counts 4 and 12 bars.
        const double monthGap = tf == TF_DAILY ? m_minMonthGap : 4;
        const double quarterGap = tf == TF_DAILY ? m_minQuarterGap : 12;
        // In spite of its name this is the number of bars in one year, 260 days or 52 weeks: if a
        // year label does not fit in that, only decades are labelled.
        const double decadeBars = tf == TF_DAILY ? 260 : 52;
        // Tried from the most detailed labels to the least, so the first that fits wins.
        if (fits(" September ", monthGap)) mode = Months9;
        else if (fits(" Jun ", monthGap)) mode = Months3;
        else if (fits(" Jun ", quarterGap)) mode = Quarters;
        else if (!fits(" '90 ", decadeBars)) mode = Decades;
        else mode = Years;
    }
    const bool grid = g_chartSettings.GetChartOption(3) != 0;
    const AXIS_TABLES& t = m_axis[tf];
    const int bottom = layout.m_plotBottom;
    if (mode == Months9 || mode == Months3 || mode == Quarters) {
        const bool months = mode != Quarters;
        const std::vector<int>& table = months ? t.months : t.quarters;
        const size_t chars = mode == Months9 ? 9 : 3;
        const std::string sample = mode == Months9 ? " September " : " Jun ";
        // -1 means that no boundary has been met yet. The period cut off by the left edge gets no
        // label from the loop.
        int prevX = -1;
        for (int b : table) {
            if (b < layout.m_firstBar || b > end) continue;
            const int x = layout.BarToLeftX(b);
            int name;
            bool dashed;
            if (months) {
                // The label belongs to the period left of the line, hence minus 2: one to make the
                // month an index and one to step back. A boundary in March (3) gives 1, February;
                // January gives -1, which becomes December and gets the dashed line of a new year.
                name = GetBarMonth(tf, b) - 2;
                if (name < 0) name = 11;
                dashed = name == 11;
            } else {
                // The same step back for quarters: quarter 2 gives 0, Mar, and quarter 1 wraps
                // round to Dec.
                name = GetBarQuarter(tf, b) - 2;
                if (name < 0) name = 3;
                dashed = name == 3;
            }
            if (grid) p.Line(x, dashed);
            if (prevX >= 0)
                p.Label((prevX + x) / 2, bottom, months ? std::string(kMonths[name]).substr(0, chars) : kQuarters[name]);
            prevX = x;
        }
        // The last period has no closing line, so it is labelled up to the edge after the end bar,
        // and only if the sample fits. Without a boundary in view it starts at the left edge of
        // the plot.
        const int from = prevX >= 0 ? prevX : layout.m_plotLeft;
        const int to = layout.BarToLeftX(end + 1);
        if (to - from >= p.Width(sample)) {
            if (months) {
                // Here the end bar's own month is wanted, so only 1 is taken off.
                const int m = GetBarMonth(tf, end) - 1;
                if (m >= 0 && m < 12) p.Label((from + to) / 2, bottom, std::string(kMonths[m]).substr(0, chars));
            } else {
                const int q = GetBarQuarter(tf, end) - 1;
                if (q >= 0 && q < 4) p.Label((from + to) / 2, bottom, kQuarters[q]);
            }
        }
    }
    if (mode != Decades) {
        // Below months or quarters the years take a second row and draw no lines, because the pass
        // above has already dashed the year boundaries.
        const int y = mode == Years ? bottom : bottom + tm.tmHeight;
        const int sample = p.Width(" '90 ");
        int prevX = layout.m_plotLeft;
        bool first = true;
        for (int b : t.years) {
            if (b < layout.m_firstBar || b > end) continue;
            const int x = layout.BarToLeftX(b);
            if (mode == Years && grid) p.Line(x, true);
            // The first stretch may be a year cut off by the left edge, so its room is checked;
            // later ones run from boundary to boundary. The line opens a new year and the label
            // names the one before: a boundary bar in 1996 writes '95.
            if (!first || x - prevX >= sample) p.Label((prevX + x) / 2, y, YearLabel(GetBarYear(tf, b) - 1));
            first = false;
            prevX = x;
        }
        const int to = layout.BarToLeftX(end + 1);
        if (to - prevX >= sample) p.Label((prevX + to) / 2, y, YearLabel(GetBarYear(tf, end)));
    } else {
        const int sample = p.Width(" '90 ");
        int prevX = layout.m_plotLeft;
        bool first = true;
        for (int b : t.decades) {
            if (b < layout.m_firstBar || b > end) continue;
            const int x = layout.BarToLeftX(b);
            if (grid) p.Line(x, true);
            // Steps back a whole decade, as the years step back one: a boundary into 2000 writes
            // '90.
            if (!first || x - prevX >= sample) p.Label((prevX + x) / 2, bottom, YearLabel(GetBarDecade(tf, b) - 10));
            first = false;
            prevX = x;
        }
        const int to = layout.BarToLeftX(end + 1);
        if (to - prevX >= sample) p.Label((prevX + to) / 2, bottom, YearLabel(GetBarDecade(tf, end)));
    }
    // "Vertical Lines" day marks
    const ChartSettings& s = g_chartSettings;
    if (s.verticalLinesShow && !s.priceOnly && tf == TF_DAILY && !s.verticalLineDays.empty()) {
        // These lines go straight to the canvas and not through p, so the vgrid group written
        // below holds the axis lines only.
        const Pen old = dc.SelectPen(Pen::Solid(mono ? kBlack : s.verticalLinesColor));
        for (int d : s.verticalLineDays) {
            // Days count back from the last shown bar, which is day 1. Counts reaching past the
            // first shown bar are passed over.
            if (d <= 0 || layout.m_lastBar - layout.m_firstBar + 1 < d) continue;
            // The mark is then moved left of the bar's x by a part of the bar width, a quarter for
            // wide bars and half for narrow ones; at a width of 8 that is 2 pixels. Bars 1 pixel
            // wide or less have no room for it.
            int x = layout.BarToX(layout.m_lastBar + 1 - d);
            if (w > 4) x -= PixelTrunc(w / 4);
            else if (w > 1) x -= PixelTrunc(w / 2);
            dc.MoveTo(x, layout.m_plotTop);
            dc.LineTo(x, layout.m_plotBottom);
        }
        dc.SelectPen(old);
    }
    if (m_svg) {
        if (!p.lines.empty()) {
            m_svg->Printf("\t<g id=\"vgrid\" fill=\"none\" stroke=\"%s\" stroke-width=\"1\" font-family=\"Arial\" font-size=\"%d\" >\n",
                          ColorName(p.grid).c_str(), m_svgFontSize);
            for (const auto& l : p.lines)
                m_svg->Printf("\t\t<line stroke-dasharray=\"%s\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n",
                              l.dashed ? "18,6" : "3,3", l.x, layout.m_plotTop, l.x, layout.m_plotBottom);
            m_svg->Write("\t</g>\n");
        }
        if (!p.labels.empty()) {
            m_svg->Printf("\t<g fill=\"%s\" stroke=\"none\" font-family=\"Arial\" font-size=\"%d\" >\n", ColorName(p.text).c_str(),
                          m_svgFontSize);
            // SVG places text by its baseline and the labels hold their tops, hence the added text
            // height less 1.
            for (const auto& l : p.labels)
                m_svg->Printf("\t\t<text x=\"%d\" y=\"%d\">%s</text>\n", l.x, l.y + tm.tmHeight - 1, XmlEscape(l.text).c_str());
            m_svg->Write("\t</g>\n");
        }
    }
    return 1;
}

// Draws hours in the first row and weekdays in the second. One pass over the bars compares each
// with the hour and day of the one before.
int CKestroChart::DrawTimeAxis(Canvas& dc, CChartLayout& layout) {
    const int tf = layout.m_timeFrame;
    const int m = tf == TF_MIN1 ? 1 : tf == TF_MIN5 ? 5 : tf == TF_MIN15 ? 15 : 60;
    const bool hourly = tf == TF_HOURLY;
    // This must exist before the first TextOut below, since the label helpers rely on the centred
    // alignment it sets.
    AxisPainter p(dc, layout, m_gridColor, m_textColor);
    const TextMetrics& tm = p.tm;
    const int count = GetBarCount(tf);
    const int first = std::max(layout.m_firstBar, 0);
    const int last = std::min(layout.m_lastBar, count - 1);
    const bool grid = g_chartSettings.GetChartOption(3) != 0;
    const int bottom = layout.m_plotBottom;
    // the hourly bars stand one hour later in hourly mode 2 (no loader sets it yet)
    const int shift = hourly && m_hourlyMode == 2 ? 1 : 0;
    // The two rows are kept apart here and p.labels stays unused, because each row gets its own
    // baseline in the SVG.
    std::vector<AxisLabel> hourLabels, dayLabels;
    auto hourText = [](int h) {
        char buf[16];
        if (h == 16) return std::string("4");
        std::snprintf(buf, sizeof buf, "%d", h > 12 ? h - 12 : h);
        return std::string(buf);
    };
    auto hourLabel = [&](int x, const std::string& text) {
        dc.TextOut(x, bottom, text);
        hourLabels.push_back({x - p.Width(text) / 2, bottom, text});
    };
    auto dayLabel = [&](int from, int to, int weekday) {
        if (weekday < 1 || weekday > 5) return;
        std::string text = kWeekdays[weekday];
        // A day too narrow for its name gets the first letter only, which is drawn whatever the
        // room.
        if (p.Width(text) > to - from) text = text.substr(0, 1);
        const int cx = (from + to) / 2;
        dc.TextOut(cx, bottom + tm.tmHeight, text);
        dayLabels.push_back({cx - p.Width(text) / 2, bottom + tm.tmHeight, text});
    };
    if (first <= last && count > 0) {
        const int sample = p.Width("4:00");
        // k is the number of hours from one label to the next: the smallest of 1 to 4 whose width
        // holds the sample, otherwise 5. With 15-minute bars 3 pixels wide an hour takes 4 bars or
        // 12 pixels, so a sample of 24 pixels gives 2.
        int k = 5;
        for (int n = 1; n <= 4; ++n)
            if (layout.BarToX(first + n * 60 / m) - layout.BarToX(first) >= sample) {
                k = n;
                break;
            }
        // The hour of the bar before the first one shown: an hourly bar at
        // the open follows the previous day's close.
        int H = GetBarTime(tf, first) / 100 + shift;
        // With no shift, a first bar at 11 gives 10, while one at 10 would give 9 and is set to
        // 16, the close of the day before.
        if (hourly && --H < 10 + shift) H = 16 + shift;
        CKestroDay day = m_data.GetBarDate(tf, first);
        int prevDayX = layout.m_plotLeft;
        int counter = 0;
        for (int i = first; i <= last; ++i) {
            const int h = GetBarTime(tf, i) / 100 + shift;
            const CKestroDay d = m_data.GetBarDate(tf, i);
            const int x = layout.BarToLeftX(i);
            // A day ends when the date changes or the hour falls back. The first bar is left out,
            // as there is no earlier shown bar to close a day.
            if (i > first && (d != day || h < H)) {
                if (grid) p.Line(x, true);
                dayLabel(prevDayX, x, day.GetWeekday());
                if (hourly) {
                    if (grid) p.Line(x, false);
                    // An hourly bar's left edge is the hour of the bar before it, so the border
                    // shows the previous close. That label counts as the first of the new day, so
                    // counter starts at 1.
                    hourLabel(x, hourText(H));
                    counter = 1;
                } else {
                    // On minute frames the closing 4 is written at the day border, and only if the
                    // day before ended with a bar in hour 16. The branch below skips hour 16 so
                    // that it is not written twice.
                    if (H == 16) hourLabel(x, "4");
                    counter = 0;
                }
                prevDayX = x;
                day = d;
            } else if (h != H && (hourly || h != 16)) {
                // Only each k-th hour change is marked, counted afresh every day; with k 2 the
                // changes numbered 0, 2 and 4 get a line and label.
                if (counter % k == 0) {
                    if (grid) p.Line(x, false);
                    hourLabel(x, hourText(hourly ? H : h));
                }
                ++counter;
            }
            H = h;
        }
        // The last day shown has no border after it, so it is labelled up to the right edge of the
        // plot.
        dayLabel(prevDayX, layout.m_plotRight, day.GetWeekday());
    }
    if (m_svg) {
        m_svg->Printf("\t<g fill=\"none\" stroke=\"%s\" stroke-width=\"1\" font-family=\"Arial\" font-size=\"%d\" >\n",
                      ColorName(p.grid).c_str(), m_svgFontSize);
        for (const auto& l : p.lines)
            m_svg->Printf("\t\t<line stroke-dasharray=\"%s\" x1=\"%d\" y1=\"%d\" x2=\"%d\" y2=\"%d\" />\n", l.dashed ? "18,6" : "3,3",
                          l.x, layout.m_plotTop, l.x, layout.m_plotBottom);
        const std::string tn = ColorName(p.text);
        // Baselines are computed from the plot's bottom and not from the stored y. With bottom 400
        // and a text height of 14, hours stand at 413 and weekdays at 426.
        for (const auto& l : hourLabels)
            m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" x=\"%d\" y=\"%d\">%s</text>\n", tn.c_str(), l.x,
                          bottom + tm.tmHeight - 1, XmlEscape(l.text).c_str());
        for (const auto& l : dayLabels)
            m_svg->Printf("\t\t<text fill=\"%s\" stroke=\"none\" x=\"%d\" y=\"%d\">%s</text>\n", tn.c_str(), l.x,
                          bottom + 2 * tm.tmHeight - 2, XmlEscape(l.text).c_str());
        m_svg->Write("\t</g>\n");
    }
    return 1;
}
