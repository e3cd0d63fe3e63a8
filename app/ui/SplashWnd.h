#pragma once
// The splash window: the program's picture and one status line showing the
// step of start-up, repainted at once because no event loop runs yet, and a
// Cancel button that stops the server call the current step waits for.
#include <wx/bitmap.h>
#include <wx/frame.h>

#include <string>

class CISplashWnd : public wxFrame {
public:
    CISplashWnd();
    // Made hidden, without a parent.
    bool CreateSplash();
    // Centres the window on the monitor that holds `rect` (the primary one
    // when none does), shows and paints it.
    void ShowCentred(const wxRect& rect);
    // Shows the step; a Cancel pressed during the step before is forgotten.
    void SetStatusText(const std::string& text);
    // While a server call waits: dispatches pending events (painting, the
    // Cancel button) and answers false once Cancel was pressed in this step.
    bool Waiting();
    void PressCancel() { m_cancelPressed = true; }
    const std::string& GetStatus() const { return m_statusText; }
    // The part of the window the status line is drawn in.
    wxRect StatusRect() const;

    std::string m_statusText;
    int m_lastTextHeight = 0;
    bool m_cancelPressed = false;
    class wxButton* m_cancel = nullptr;

private:
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_picture;
};
