/*
 * Paints the quote line and lets its symbol be dragged onto another window. No quote is stored
 * here: each paint asks m_source for fresh input and lets the profile functions choose text and
 * colours. The mouse handlers work in stages held by m_buttonDown and m_dragging: a press takes
 * the capture, the first real movement hands the mouse to a drag image, and the release ends both
 * and sends the symbol to a window under the pointer. Typed characters and the context menu go out
 * through callbacks.
 */
#include "profile/QuoteLineWnd.h"

#include "platform/ui/CanvasPictures.h"
#include "platform/ui/DialogTemplate.h"
#include "shell/KestroConfig.h"
#include "platform/ui/MessageWindow.h"
#include "platform/ui/SymbolKeys.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/dragimag.h>
#include <wx/utils.h>

namespace {

constexpr int kBitmapFloor = 9;  // the marker bitmap's height is a floor for the line

} // namespace

CQuoteLine::CQuoteLine(wxWindow* parent, int id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxFULL_REPAINT_ON_RESIZE, "QuoteLine") {
    // wxAutoBufferedPaintDC needs this background style; in return OnPaint has to fill the whole
    // client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_font = wxFont(wxFontInfo(12).FaceName("Times New Roman"));
    Measure();
    LoadSettings();
    Bind(wxEVT_PAINT, &CQuoteLine::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CQuoteLine::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CQuoteLine::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CQuoteLine::OnLeftUp, this);
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& e) {
        wxPoint p = e.GetPosition();
        // The default position means the menu was not opened with the mouse, so it is placed near
        // the corner. Other positions arrive in screen coordinates.
        p = p == wxDefaultPosition ? wxPoint(5, 5) : ScreenToClient(p);
        if (m_onContextMenu) m_onContextMenu(p);
    });
    Bind(wxEVT_CHAR, [this](wxKeyEvent& e) {
        // Codes up to 32, the control characters and the blank, are left to default handling
        // through Skip.
        if (m_onChar && e.GetUnicodeKey() > 32 && pv::ui::TypesSymbolCharacter(e))
            m_onChar(static_cast<int>(e.GetUnicodeKey()));
        else
            e.Skip();
    });
}

CQuoteLine::~CQuoteLine() {
    // a drag cut short by the window's end lets the pointer go first
    EndDrag();
    m_capture.Release();
}

void CQuoteLine::SetHeaderFont(const wxFont& font) {
    m_font = font;
    Measure();
    Refresh();
}

// Has to run again whenever m_font changes, as the line height and the side margins come from it.
// A memory DC needs a bitmap selected to measure with, and one pixel is enough.
void CQuoteLine::Measure() {
    wxMemoryDC dc;
    wxBitmap one(1, 1);
    dc.SelectObject(one);
    dc.SetFont(m_font);
    const wxFontMetrics m = dc.GetFontMetrics();
    m_lineHeight = std::max(m.height + 2, kBitmapFloor);
    m_charWidth = std::max(1, m.averageWidth);
}

void CQuoteLine::LoadSettings() {
    m_style.fields = profile::ParseQuoteFields(g_config.GetSnapQuoteFields());
    const char* section = "Snap Quote";
    uint32_t v = 0;
    const std::pair<const char*, uint32_t*> colours[] = {
        {"Back Color", &m_style.back}, {"Text Color", &m_style.text}, {"Up Back Color", &m_style.upBack},
        {"Up Text Color", &m_style.upText}, {"Down Back Color", &m_style.downBack},
        {"Down Text Color", &m_style.downText}};
    // A colour missing from the settings keeps the default from QUOTE_LINE_STYLE.
    for (const auto& c : colours)
        if (g_config.GetProfileLong(section, c.first, &v)) *c.second = v;
}

void CQuoteLine::SaveFields() const { g_config.SetSnapQuoteFields(profile::JoinQuoteFields(m_style.fields)); }

void CQuoteLine::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    const wxSize size = GetClientSize();
    // Without a source the input is empty, which leads to the idle text.
    const profile::QUOTE_LINE_INPUT in = m_source ? m_source() : profile::QUOTE_LINE_INPUT{};
    const profile::QUOTE_LINE_TEXT t = profile::BuildQuoteLine(in, m_style);
    dc.SetBrush(wxBrush(pv::ui::ColourOf(t.back)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(0, 0, size.x, size.y);
    dc.SetFont(m_font);
    dc.SetTextForeground(pv::ui::ColourOf(t.text));
    // One average character is left free on each side: 200 pixels with a width of 7 leave 186. The
    // max keeps a very narrow window from giving a negative width.
    const wxRect area(m_charWidth, 0, std::max(0, size.x - 2 * m_charWidth), size.y);
    // Measures with the paint DC, so the header font must already be selected into it.
    auto width = [&dc](const std::string& s) { return dc.GetTextExtent(pv::ui::FromCp(s)).x; };
    const std::string& text = in.symbol.empty() ? t.full : profile::FittingText(t, area.width, width);
    m_shown = text;
    int align = wxALIGN_CENTER_VERTICAL;
    const bool fits = width(text) <= area.width;
    // Text that doesn't fit is set left whatever the alignment, so clipping cuts its tail and not
    // the symbol at its start.
    if (!fits || m_style.alignment == 1)
        align |= wxALIGN_LEFT;
    else if (m_style.alignment == 2)
        align |= wxALIGN_RIGHT;
    else
        align |= wxALIGN_CENTER_HORIZONTAL;
    dc.SetClippingRegion(area);
    dc.DrawLabel(pv::ui::FromCp(text), area, align);
    dc.DestroyClippingRegion();
}

void CQuoteLine::OnLeftDown(wxMouseEvent& e) {
    if (m_dragging) return;
    m_downAt = e.GetPosition();
    // If the capture is not obtained, the movement and release handlers ignore this press.
    m_buttonDown = m_capture.Take();
}

void CQuoteLine::OnMotion(wxMouseEvent& e) {
    if (!m_buttonDown) return;
    if (!m_dragging) {
        const std::string symbol = m_source ? m_source().symbol : std::string();
        // The button still counts as down, so a later movement can start the drag.
        if (e.GetPosition() == m_downAt || symbol.empty()) return;
        // Fixed at the start of the drag: the source may move to another symbol before the drop,
        // which must deliver the one on the chip.
        m_dragSymbol = symbol;
        // The symbol in navy on a grey chip, its hot spot at the bottom-right.
        wxMemoryDC dc;
        wxFont font(wxFontInfo(8).FaceName("MS Sans Serif"));
        dc.SetFont(font);
        wxBitmap probe(1, 1);
        dc.SelectObject(probe);
        const wxSize text = dc.GetTextExtent(pv::ui::FromCp(symbol));
        // Leaves two pixels around the text on each side: 30 by 12 gives a chip of 34 by 16.
        wxBitmap chip(text.x + 4, text.y + 4);
        dc.SelectObject(chip);
        dc.SetBackground(wxBrush(wxColour(192, 192, 192)));
        dc.Clear();
        dc.SetPen(*wxWHITE_PEN);
        dc.DrawLine(0, 0, chip.GetWidth() - 1, 0);
        dc.DrawLine(0, 0, 0, chip.GetHeight() - 1);
        dc.SetPen(wxPen(wxColour(128, 128, 128)));
        dc.DrawLine(chip.GetWidth() - 1, 0, chip.GetWidth() - 1, chip.GetHeight());
        dc.DrawLine(0, chip.GetHeight() - 1, chip.GetWidth(), chip.GetHeight() - 1);
        dc.SetTextForeground(wxColour(0, 0, 128));
        dc.DrawLabel(pv::ui::FromCp(symbol), wxRect(0, 0, chip.GetWidth(), chip.GetHeight()), wxALIGN_CENTER);
        // The bitmap has to be out of the DC before the drag image uses it.
        dc.SelectObject(wxNullBitmap);
        // The drag image takes the mouse from here on.
        m_capture.Release();
        m_dragImage = new wxDragImage(chip);
        if (m_dragImage->BeginDrag(wxPoint(chip.GetWidth(), chip.GetHeight()), this, true))
            m_dragImage->Show();
        m_dragging = true;
    }
    if (m_dragImage) m_dragImage->Move(e.GetPosition());
    m_lastDragPoint = ClientToScreen(e.GetPosition());
}

// Works without a drag in progress too, so the destructor and the release handler can both call
// it. The image is ended before it is deleted.
void CQuoteLine::EndDrag() {
    if (m_dragImage) {
        m_dragImage->Hide();
        m_dragImage->EndDrag();
        delete m_dragImage;
        m_dragImage = nullptr;
    }
    m_dragging = false;
    m_buttonDown = false;
}

void CQuoteLine::OnLeftUp(wxMouseEvent& e) {
    if (!m_buttonDown) return;
    // Saved first, because EndDrag resets the flag. A press released without a drag then ends at
    // the test below, after the capture is let go.
    const bool dragging = m_dragging;
    const wxPoint screen = ClientToScreen(e.GetPosition());
    EndDrag();
    m_capture.Release();
    if (!dragging || m_dragSymbol.empty()) return;
    // The window of this program under the release point, or one of its
    // parents, that takes messages.
    wxWindow* target = wxFindWindowAtPoint(screen);
    if (!target || target == this) return;
    // The window under the pointer may be a plain child control, so the search climbs to the
    // nearest parent that takes messages.
    for (wxWindow* w = target; w; w = w->GetParent()) {
        if (w == this) return;
        if (pv::ui::MessageWindow* msg = pv::ui::MessageWindow::Of(w)) {
            m_lastDropTarget = w;
            // A local copy keeps the pointer in the message valid even if m_dragSymbol changes
            // during the call.
            const std::string symbol = m_dragSymbol;
            pv::SendMessage(msg->GetSafeHwnd(), kWmLoadSymbol, 0, reinterpret_cast<pv::LPARAM>(symbol.c_str()));
            return;
        }
        // Tested after the message check, so a top-level window can itself be the target, but the
        // search never goes on to its owner.
        if (w->IsTopLevel()) break;
    }
}
