/*
 * Paints two series over the same points, each on its own vertical scale, with a header above and
 * thinned-out labels below. The owner fills the public vectors and calls for a repaint; OnPaint
 * reads them afresh each time. The length of m_reference sets the number of points across the
 * plot, so values or labels beyond it aren't drawn.
 */
#include "profile/ReferenceChartWnd.h"

#include "platform/ui/DialogTemplate.h"

#include <wx/dcbuffer.h>
#include <wx/settings.h>

#include <algorithm>

CReferenceChart::CReferenceChart(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "Reference") {
    // wxAutoBufferedPaintDC requires this style; OnPaint then has to paint the whole background
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CReferenceChart::OnPaint, this);
}

// Leaves m_header in place, so the header is still drawn over the empty plot.
void CReferenceChart::Clear() {
    m_reference.clear();
    m_closes.clear();
    m_labels.clear();
    Refresh();
}

void CReferenceChart::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const int lineH = dc.GetCharHeight();
    dc.DrawLabel(pv::ui::FromCp(m_header), wxRect(0, 2, size.x, lineH), wxALIGN_CENTER_HORIZONTAL);
    // Leaves 50 pixels on each side for the scale figures; the max calls stop a small window from
    // giving a negative size.
    const wxRect plot(50, lineH + 8, std::max(0, size.x - 100), std::max(0, size.y - 2 * lineH - 16));
    dc.SetPen(wxPen(wxColour(160, 160, 160)));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(plot);
    const std::size_t n = m_reference.size();
    // The horizontal step divides by n - 1, so a single point can't be placed.
    if (n < 2 || plot.width < 4 || plot.height < 4) return;
    auto draw = [&](const std::vector<float>& values, const wxColour& colour, bool left) {
        float lo = 0, hi = 0;
        bool any = false;
        for (std::size_t i = 0; i < values.size(); ++i) {
            // Zero or below means no value. The negated test also drops a NaN.
            if (!(values[i] > 0)) continue;
            lo = any ? std::min(lo, values[i]) : values[i];
            hi = any ? std::max(hi, values[i]) : values[i];
            any = true;
        }
        if (!any) return;
        // A flat series would divide by zero below; with a range of 1 it runs along the bottom
        // edge.
        if (hi - lo < 1e-6f) hi = lo + 1;
        dc.SetPen(wxPen(colour, 2));
        wxPoint prev;
        bool have = false;
        for (std::size_t i = 0; i < values.size() && i < n; ++i) {
            if (!(values[i] > 0)) {
                // Breaks the line, so the points on either side of a gap aren't joined.
                have = false;
                continue;
            }
            // With a plot 101 wide and 5 points, point 2 lies at 2 * 100 / 4 = 50 pixels from the
            // left.
            const wxPoint pt(plot.x + static_cast<int>(i * (plot.width - 1) / (n - 1)),
                             plot.GetBottom() - static_cast<int>((values[i] - lo) / (hi - lo) * (plot.height - 1)));
            if (have) dc.DrawLine(prev, pt);
            prev = pt;
            have = true;
        }
        dc.SetTextForeground(colour);
        const wxString top = wxString::Format("%.2f", hi), bottom = wxString::Format("%.2f", lo);
        const int x = left ? 2 : plot.GetRight() + 4;
        dc.DrawText(top, x, plot.y);
        dc.DrawText(bottom, x, plot.GetBottom() - lineH);
    };
    draw(m_reference, wxColour(0, 0, 128), true);
    draw(m_closes, wxColour(0, 128, 0), false);
    dc.SetTextForeground(*wxBLACK);
    std::string last;
    // Far enough left for the first label to pass the 40-pixel spacing test.
    int lastX = -1000;
    for (std::size_t i = 0; i < m_labels.size() && i < n; ++i) {
        const int x = plot.x + static_cast<int>(i * (plot.width - 1) / (n - 1));
        // A label skipped for lack of room isn't stored in last, so a later point with the same
        // text can still show it.
        if (m_labels[i] == last || x - lastX < 40) continue;
        dc.DrawText(pv::ui::FromCp(m_labels[i]), x, plot.GetBottom() + 2);
        last = m_labels[i];
        lastX = x;
    }
}
