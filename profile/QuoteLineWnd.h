#pragma once
// The quote line across the top of the stock profile: the name part and the
// price part with the chosen quote fields, on the colour of the day's
// direction. Its symbol can be dragged onto a chart or a list: the window
// under the release point is sent WM_LOADSYMBOL with the symbol.
#include "platform/base/Messages.h"
#include "platform/ui/MouseCapture.h"
#include "profile/QuoteLine.h"

#include <wx/font.h>
#include <wx/window.h>
#include <wx/dragimag.h>
#include <wx/window.h>

#include <functional>

// The message a window takes a dragged symbol by (lParam the symbol text,
// valid during the send); the chart view's WM_LOADSYMBOL.
inline constexpr pv::UINT kWmLoadSymbol = pv::WM_APP + 4;

class CQuoteLine : public wxWindow {
public:
    static constexpr int kId = 3092;

    CQuoteLine(wxWindow* parent, int id = kId);
    ~CQuoteLine() override;

    // What the line shows (the owner bar fills it at each paint).
    std::function<profile::QUOTE_LINE_INPUT()> m_source;
    // The context menu (the owner's "Quote" menu without "Dividend Data").
    std::function<void(const wxPoint& client)> m_onContextMenu;
    // A character typed over the line starts the symbol entry.
    std::function<void(int ch)> m_onChar;

    profile::QUOTE_LINE_STYLE m_style;

    void SetHeaderFont(const wxFont& font);
    const wxFont& GetHeaderFont() const { return m_font; }
    // Line height and character width from the font.
    void Measure();
    int GetLineHeight() const { return m_lineHeight; }
    // Reads "Snap Quote" "Fields" and the six colours; writes the fields.
    void LoadSettings();
    void SaveFields() const;
    // The text drawn at the last paint.
    const std::string& ShownText() const { return m_shown; }
    // The symbol last dropped and the window it went to (for tests).
    wxWindow* m_lastDropTarget = nullptr;
    // While a drag goes on, the screen point of the last move the line saw.
    bool IsDragging() const { return m_dragging; }
    wxPoint LastDragPoint() const { return m_lastDragPoint; }

private:
    void OnPaint(wxPaintEvent&);
    void OnLeftDown(wxMouseEvent& e);
    void OnMotion(wxMouseEvent& e);
    void OnLeftUp(wxMouseEvent& e);
    void EndDrag();

    wxFont m_font;
    int m_lineHeight = 20;
    int m_charWidth = 8;
    std::string m_shown;
    wxPoint m_downAt;
    bool m_buttonDown = false;
    bool m_dragging = false;
    std::string m_dragSymbol;
    wxDragImage* m_dragImage = nullptr;
    wxPoint m_lastDragPoint;
    // The pointer from the press until the drag image takes it or the
    // button comes up (the drag image holds it on this window meanwhile).
    pv::ui::MouseCapture m_capture{this, [this] { EndDrag(); }};
};
