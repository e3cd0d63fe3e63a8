#pragma once
// A docking bar that hosts one window taken out of another bar (the monitor
// bar detaches quote monitors into such bars). The bar goes away with its
// window.
#include <wx/panel.h>

class CMainFrame;

// After an Unbind from a window, its handler table holds an empty slot until
// the next event it sees; an event dispatched to it inside another one (a
// focus change while it moves to a new parent) then trips the toolkit's own
// check. This lets the window see one event nobody handles, which clears
// the slot at once.
void ClearUnboundHandlers(wxWindow* window);

class CDetachBar : public wxPanel {
public:
    CDetachBar(CMainFrame* frame, int id);
    ~CDetachBar() override;

    // Makes the bar the window's parent and records it.
    void Host(wxWindow* window);
    // Forgets the hosted window (it was handed back).
    wxWindow* Release();
    wxWindow* GetHosted() const { return m_hosted; }
    // The bar's "Hide": hands the hosted window back unless the frame is
    // closing; true when the bar should be hidden by the docking manager.
    bool OnHide();
    // The frame is going away before its child windows.
    void ForgetFrame() { m_frame = nullptr; }

private:
    void OnSize(wxSizeEvent& event);
    void OnHostedDestroy(wxWindowDestroyEvent& event);

    CMainFrame* m_frame;
    wxWindow* m_hosted = nullptr;
};
