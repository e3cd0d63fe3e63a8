#pragma once
// The splash window: the program's picture and one status line showing the
// step of start-up, repainted at once because no event loop runs yet.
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
    void SetStatusText(const std::string& text);
    const std::string& GetStatus() const { return m_statusText; }
    // The part of the window the status line is drawn in.
    wxRect StatusRect() const;

    std::string m_statusText;
    int m_lastTextHeight = 0;

private:
    void OnPaint(wxPaintEvent& event);
    wxBitmap m_picture;
};
