/*
 * Draws the snap quote's boxes, turns clicks on identifier rows into links, and keeps the summary
 * text control beside the boxes. Setting the font measures text through a memory DC, which sizes
 * the boxes in m_data, and PlaceBoxes turns those sizes into m_layout. Painting recomputes the
 * layout, draws each box that has a width, and records the rectangles of the link rows and the
 * performance values. ClickLink and RefreshPerformance work from those rectangles, so they follow
 * what the last paint put on screen.
 */
#include "profile/SnapQuoteWnd.h"

#include "shell/KestroConfig.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/SymbolKeys.h"
#include "profile/ProfileCalls.h"
#include "platform/ui/ScrollBarRoom.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/arrstr.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <cctype>
#include <cstring>

namespace {

// The words of `text` in lines no wider than `width` in the DC's font (a
// word wider than that stands on a line of its own).
wxString WrapSnapValue(wxDC& dc, const wxString& text, int width) {
    wxString out, line;
    // The '\0' escape character turns off wxSplit's backslash handling, so backslashes in the text
    // stay. Repeated spaces give empty words, which are skipped.
    for (const wxString& word : wxSplit(text, ' ', '\0')) {
        if (word.empty()) continue;
        const wxString longer = line.empty() ? word : line + " " + word;
        // The test for an empty line keeps an over-wide first word from putting a blank line above
        // itself.
        if (!line.empty() && dc.GetTextExtent(longer).x > width) {
            out += line + "\n";
            line = word;
        } else {
            line = longer;
        }
    }
    return out + line;
}

// Compares without regard to case by lowering only the label, so name must be given in lower case.
// Punctuation counts: "descr:" matches "Descr:" but not "Descr". The cast is needed because
// tolower is undefined for negative char values.
bool LabelIs(const std::string& label, const char* name) {
    if (label.size() != std::strlen(name)) return false;
    for (std::size_t i = 0; i < label.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(label[i])) != name[i]) return false;
    return true;
}

wxString W(const std::string& s) { return pv::ui::FromCp(s); }

// A plain function, since TextWidthFn is a function pointer and cannot capture a DC. The context
// must be a wxDC with the drawing font already selected.
int SnapTextWidth(const std::string& text, void* context) {
    return static_cast<wxDC*>(context)->GetTextExtent(W(text)).x;
}

} // namespace

CSnapQuote::CSnapQuote(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "SnapQuote") {
    // wxAutoBufferedPaintDC in OnPaint requires this background style; PaintTo then has to clear
    // the whole area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const char* section = "Snap Quote";
    m_flags.dividend = g_config.GetProfileInt(section, "Show Div", 1) != 0;
    m_flags.rank = g_config.GetProfileInt(section, "Show Rank", 1) != 0;
    m_flags.listing = g_config.GetProfileInt(section, "Show Listing", 1) != 0;
    m_flags.classification = g_config.GetProfileInt(section, "Show Classification", 0) != 0;
    m_flags.summary = g_config.GetProfileInt(section, "Show Summary", 0) != 0;
    m_cikLink = g_config.GetProfileString(section, "CIK link", profile::kDefaultCikLink);
    m_figiLink = g_config.GetProfileString(section, "FIGI link", profile::kDefaultFigiLink);
    // With no template configured, the CUSIP row is neither underlined nor clickable.
    m_cusipLink = g_config.GetProfileString(section, "CUSIP link", "");
    // Created before SetTextFont below, whose Measure ends by placing this control. Its zero size
    // lasts only until then. As a child window it is destroyed along with the panel.
    m_summary = new wxTextCtrl(this, kSummaryId, wxString(), wxDefaultPosition, wxSize(0, 0),
                               wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxBORDER_NONE);
    m_summary->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    m_summary->Show(m_flags.summary);
    SetTextFont(wxFont(wxFontInfo(10).FaceName("Times New Roman")));
    Bind(wxEVT_PAINT, &CSnapQuote::OnPaint, this);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        PlaceSummary();
        e.Skip();
    });
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) {
        ClickLink(e.GetPosition());
        e.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        // A menu opened from the keyboard carries wxDefaultPosition, so a point near the corner is
        // used; mouse positions arrive in screen coordinates.
        p = p == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(p);
        const bool inSummary = m_flags.summary && m_summary->GetRect().Contains(p);
        if (m_onContextMenu) m_onContextMenu(p, inSummary);
    });
    m_summary->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        // Converted with the panel's ScreenToClient, not the control's, so the callback gets panel
        // coordinates from both handlers. The event is not skipped, which keeps it from also
        // reaching the panel's handler.
        p = p == wxDefaultPosition ? m_summary->GetPosition() + wxPoint(5, 5) : ScreenToClient(p);
        if (m_onContextMenu) m_onContextMenu(p, true);
    });
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // Keys without a character report 0 here, so arrows, control keys and the space bar fall
        // through to Skip.
        if (m_onChar && e.GetUnicodeKey() > 32 && pv::ui::TypesSymbolCharacter(e))
            m_onChar(static_cast<int>(e.GetUnicodeKey()));
        else
            e.Skip();
    });
}

void CSnapQuote::SetTextFont(const wxFont& font) {
    m_font = font;
    m_underlined = font;
    m_underlined.SetUnderlined(true);
    Measure();
    Refresh();
}

void CSnapQuote::Measure() {
    wxMemoryDC dc;
    wxBitmap one(1, 1);
    // A memory DC can measure text only with a bitmap selected; one pixel is enough, as nothing is
    // drawn.
    dc.SelectObject(one);
    dc.SetFont(m_font);
    const wxFontMetrics m = dc.GetFontMetrics();
    m_lineHeight = m.height;
    m_charWidth = std::max(1, m.averageWidth);
    m_data.Measure(&SnapTextWidth, &dc, m_lineHeight);
    PlaceSummary();
}

void CSnapQuote::ShowSummary(bool show) {
    m_flags.summary = show;
    m_summary->Show(show);
    PlaceSummary();
    Refresh();
}

void CSnapQuote::PlaceSummary() {
    if (!m_summary) return;
    const wxSize size = GetClientSize();
    // Must follow any change to the flags, the font measures or the client size, all of which feed
    // the layout.
    m_layout = profile::PlaceBoxes(m_data, m_flags, size.x, m_charWidth);
    const int fundEnd = m_layout.left[profile::kFundamentals] + m_layout.width[profile::kFundamentals];
    // For example, a Fundamentals box at 600 with width 200 and 7-pixel characters puts the
    // summary at 821.
    const int left = fundEnd + 3 * m_charWidth;
    const int top = m_lineHeight + 4;
    pv::ui::PlaceWithScrollBarRoom(m_summary, wxRect(left, top, size.x - left, size.y - top));
}

// Returns true once a link row with a value is hit, even if BuildLink then refuses it; an empty
// address counts as refusal and the reason goes to m_refuseLink. Clicks on rows with an empty
// value return false.
bool CSnapQuote::ClickLink(const wxPoint& p) {
    std::string address, why, value, tmpl, holder;
    if (!m_cikRect.IsEmpty() && m_cikRect.Contains(p) && !m_data.m_cik.empty()) {
        value = m_data.m_cik;
        tmpl = m_cikLink;
        holder = "~cik~";
    } else if (!m_figiRect.IsEmpty() && m_figiRect.Contains(p) && !m_data.m_figi.empty()) {
        value = m_data.m_figi;
        tmpl = m_figiLink;
        holder = "~figi~";
    } else if (!m_cusipRect.IsEmpty() && m_cusipRect.Contains(p) && !m_cusipLink.empty() && !m_data.m_cusip.empty()) {
        value = m_data.m_cusip;
        tmpl = m_cusipLink;
        holder = "~cusip~";
    } else {
        return false;
    }
    address = profile::BuildLink(tmpl, holder, value, &why);
    if (address.empty()) {
        if (m_refuseLink) m_refuseLink(why);
    } else if (m_openLink) {
        m_openLink(address);
    }
    return true;
}

void CSnapQuote::RefreshPerformance() {
    // The area is empty before the first paint and when the performance box was too narrow to
    // draw, so the whole panel is repainted then.
    if (m_performanceValues.IsEmpty())
        Refresh();
    else
        RefreshRect(m_performanceValues);
}

void CSnapQuote::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void CSnapQuote::PaintTo(wxDC& dc) {
    const wxSize size = GetClientSize();
    dc.SetBackground(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.Clear();
    dc.SetFont(m_font);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    // Reset on each paint, so a box that is no longer drawn leaves no clickable area behind.
    m_cikRect = m_figiRect = m_cusipRect = m_sicRect = m_industryRect = wxRect();
    m_layout = profile::PlaceBoxes(m_data, m_flags, size.x, m_charWidth);
    for (int b = 0; b < profile::kBoxCount; ++b) {
        const int w = m_layout.width[static_cast<std::size_t>(b)];
        if (w <= 0) continue;
        DrawBox(dc, static_cast<profile::Box>(b), wxRect(m_layout.left[static_cast<std::size_t>(b)], 2, w, size.y - 2));
    }
    if (m_flags.summary && m_layout.summaryLeft >= 0) {
        const int right = size.x - m_charWidth;
        dc.DrawLabel("Summary", wxRect(m_layout.summaryLeft, 0, std::max(0, right - m_layout.summaryLeft), m_lineHeight),
                     wxALIGN_CENTER);
        // The grey and white lines form an etched edge just above the control: with a line height
        // of 16 they lie at 18 and 19, and the control starts at 20.
        const int x = m_layout.summaryLeft, y = m_lineHeight + 2;
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.DrawLine(x, y, right, y);
        dc.DrawLine(x, y, x, size.y);
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(x + 1, y + 1, right, y + 1);
        dc.DrawLine(x + 1, y + 1, x + 1, size.y);
    }
}

void CSnapQuote::DrawBox(wxDC& dc, profile::Box which, const wxRect& r) {
    const profile::CDataBox& box = m_data.Get(which);
    // GetRight is the last pixel inside the rectangle, so R is one past it: x 10 and width 100
    // give R 110.
    const int L = r.x, T = r.y, R = r.GetRight() + 1;
    const int h = box.m_rowHeight, p = box.m_padding;
    // Cleared before the width check, so a box too narrow to draw does not keep an old area.
    if (which == profile::kPerformance) m_performanceValues = wxRect();
    if (r.width < 7) return;
    dc.SetClippingRegion(r);
    // Title.
    const wxString title = W(box.m_title);
    // Column headings appear only when the title fits. A title that is too wide is left-aligned,
    // so that its beginning survives the clipping.
    if (dc.GetTextExtent(title).x > r.width || !box.m_headings) {
        dc.DrawLabel(title, wxRect(L, T, r.width, h),
                     dc.GetTextExtent(title).x > r.width ? wxALIGN_LEFT : wxALIGN_CENTER_HORIZONTAL);
    } else {
        dc.DrawLabel(title, wxRect(L + p + 3, T, box.m_labelWidth, h), wxALIGN_LEFT);
        int x = L + p + 3 + box.m_labelWidth + 3 + box.m_valueWidth + 3;
        const int widths[2] = {box.m_secondWidth, box.m_thirdWidth};
        const char* heads[2] = {"-1Mo", "-1Qtr"};
        for (int c = 0; c < 2 && x < R; ++c) {
            dc.DrawLabel(heads[c], wxRect(x, T, std::min(widths[c], R - x), h), wxALIGN_RIGHT);
            x += widths[c] + 3;
        }
    }
    // Frame.
    const int frameTop = T + h, frameBottom = frameTop + h * box.m_rowsPerColumn + 2 * p;
    const wxColour grey(128, 128, 128);
    auto frame3d = [&](int x0, int y0, int x1, int y1, const wxColour& topLeft, const wxColour& bottomRight) {
        dc.SetPen(wxPen(topLeft));
        dc.DrawLine(x0, y0, x1, y0);
        dc.DrawLine(x0, y0, x0, y1);
        dc.SetPen(wxPen(bottomRight));
        // DrawLine leaves out its end point, so the extra pixel fills the bottom right corner.
        dc.DrawLine(x1, y0, x1, y1 + 1);
        dc.DrawLine(x0, y1, x1, y1);
    };
    // Two nested frames with the colours swapped look like an engraved groove.
    frame3d(L, frameTop, R - 1, frameBottom - 1, grey, *wxWHITE);
    frame3d(L + 1, frameTop + 1, R - 2, frameBottom - 2, *wxWHITE, grey);
    const int limit = R - p - 3;
    auto drawRow = [&](int row, int labelLeft, int y) {
        const std::string& label = box.Label(row);
        const std::string& value = box.Value(row);
        const wxRect labelCell(labelLeft, y, box.m_labelWidth, h);
        // When the label column itself does not fit, only the cut label is drawn; the row gets no
        // value and no link rectangle.
        if (labelCell.GetRight() + 1 > limit) {
            dc.DrawLabel(W(label), wxRect(labelLeft, y, std::max(0, limit - labelLeft), h), wxALIGN_LEFT);
            return;
        }
        dc.DrawLabel(W(label), labelCell, wxALIGN_LEFT);
        const int textWidth = dc.GetTextExtent(W(label)).x;
        // A short label lends its spare room to the value: in a 60-pixel label column, a 30-pixel
        // label lets the value start at 33 instead of 60. The right edge stays put, so
        // right-aligned values still line up.
        const int valueLeft = textWidth + 3 < box.m_labelWidth ? labelLeft + textWidth + 3 : labelLeft + box.m_labelWidth;
        const int valueRight = std::min(labelLeft + box.m_labelWidth + box.m_valueWidth, limit);
        wxRect cell(valueLeft, y, std::max(0, valueRight - valueLeft), h);
        // The first row's value cell, stretched over the frame's height, stands for the whole
        // value column.
        if (row == 0 && labelLeft == L + p + 3 && which == profile::kPerformance)
            m_performanceValues = wxRect(valueLeft, frameTop, cell.width, frameBottom - frameTop);
        bool underline = false;
        if (box.m_links) {
            if (LabelIs(label, "cik")) {
                underline = true;
                m_cikRect = cell;
            } else if (LabelIs(label, "figi")) {
                underline = true;
                m_figiRect = cell;
            } else if (LabelIs(label, "cusip") && !m_cusipLink.empty()) {
                underline = true;
                m_cusipRect = cell;
            } else if (LabelIs(label, "sic")) {
                m_sicRect = wxRect(labelLeft, y, cell.GetRight() - labelLeft + 1, h);
            } else if (LabelIs(label, "industry")) {
                m_industryRect = wxRect(labelLeft, y, cell.GetRight() - labelLeft + 1, h);
            }
        }
        if (underline) dc.SetFont(m_underlined);
        // These values wrap over two row heights, so the row below must be left empty, as kSpare
        // is after kDescr.
        if (LabelIs(label, "descr:") || LabelIs(label, "indices:")) {
            const wxRect tall(cell.x, y, cell.width, 2 * h);
            dc.SetClippingRegion(tall);
            dc.DrawLabel(WrapSnapValue(dc, W(value), tall.width), tall, wxALIGN_RIGHT | wxALIGN_TOP);
            // Destroying the clipping region removes the box's clip too, so it has to be set again
            // for the rest of the box.
            dc.DestroyClippingRegion();
            dc.SetClippingRegion(r);
        } else {
            // A value too long for its cell is left-aligned to show its beginning.
            const bool fits = dc.GetTextExtent(W(value)).x <= cell.width;
            dc.DrawLabel(W(value), cell, fits ? wxALIGN_RIGHT : wxALIGN_LEFT);
        }
        if (underline) dc.SetFont(m_font);
        if (box.m_valueColumns == 3) {
            int x = labelLeft + box.m_labelWidth + box.m_valueWidth + 3;
            const int widths[2] = {box.m_secondWidth, box.m_thirdWidth};
            for (int c = 0; c < 2 && x < limit; ++c) {
                dc.DrawLabel(W(box.Value(row, c + 1)), wxRect(x, y, std::min(widths[c], limit - x), h), wxALIGN_RIGHT);
                x += widths[c] + 3;
            }
        }
    };
    const int firstLeft = L + p + 3;
    const int firstRows = std::min(box.m_rowCount, box.m_rowsPerColumn);
    // Row 0 sits one line below the title: with T 2 and h 16 it is drawn at 20.
    for (int row = 0; row < firstRows; ++row) drawRow(row, firstLeft, T + h * (row + 1) + 2);
    if (box.m_valueColumns == 1 && box.m_rowCount > box.m_rowsPerColumn) {
        const int firstEnd = firstLeft + box.m_labelWidth + box.m_valueWidth + 3;
        // The second column hugs the right edge but never overlaps the first. With L 0, padding 2,
        // label 60 and value 70, the first column ends at 138; R 300 puts the second at 165, while
        // R 250 would give 115 and so uses 138.
        const int secondLeft = std::max(R - p - 3 - box.m_valueWidth - box.m_labelWidth, firstEnd);
        if (firstEnd < limit)
            for (int row = box.m_rowsPerColumn; row < box.m_rowCount; ++row)
                drawRow(row, secondLeft, T + h * (row - box.m_rowsPerColumn + 1) + 2);
    }
    dc.DestroyClippingRegion();
}
