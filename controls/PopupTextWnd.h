#pragma once
// A small tip window that shows one line of text after a delay, in the
// tooltip colours, and hides itself when the mouse leaves it and its parent.
#include <wx/popupwin.h>
#include <wx/timer.h>

class CPopupText : public wxPopupWindow {
public:
    // Right-justified: the right edge stays in place when the text changes.
    static constexpr int kJustifyRight = 1;

    CPopupText(wxWindow* parent, int justify = 0);
    ~CPopupText() override;

    // Sets the text and sizes the tip to it plus the margins, keeping its
    // left (or right) edge and its top.
    void SetTipText(const wxString& text);
    const wxString& GetTipText() const { return m_text; }
    void ShowDelayed(int ms);
    void ShowNow();
    void HideTip();
    bool HasLeft() const { return m_left; }

private:
    void OnPaint(wxPaintEvent&);
    void OnTimer(wxTimerEvent&);
    void OnMouseDown(wxMouseEvent&);

    int m_marginX = 4;
    int m_marginY = 4;
    int m_justify = 0;
    wxString m_text;
    wxTimer m_show;
    wxTimer m_hover;
    bool m_left = false;
};
