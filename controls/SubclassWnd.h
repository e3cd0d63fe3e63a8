#pragma once
// Window hooks: a hook sees a window's events before the window does,
// without deriving from the window's class, and several hooks share one
// window. Hooks are the toolkit's chain of event handlers: the hook
// installed last sees an event first and passes it on along the chain; any
// hook can be removed; a hook destroyed first leaves the others working, and
// a window that goes first takes every hook off its chain.
#include <wx/event.h>
#include <wx/window.h>

class CSubclassWnd : public wxEvtHandler {
public:
    CSubclassWnd() = default;
    ~CSubclassWnd() override;
    CSubclassWnd(const CSubclassWnd&) = delete;
    CSubclassWnd& operator=(const CSubclassWnd&) = delete;

    // With a window: puts this hook in front of its chain (unhooking it from
    // any earlier window). With null: takes it off its window's chain.
    bool HookWindow(wxWindow* window);
    wxWindow* GetHookedWindow() const { return m_window; }
    bool IsHooked() const { return m_window != nullptr; }

    // The hook's handling of an event of its window: true takes the event
    // (the rest of the chain and the window do not see it). The default
    // passes every event on.
    virtual bool WindowProc(wxEvent& event);

    // How many hooks a window has.
    static int HookCount(const wxWindow* window);

protected:
    bool TryBefore(wxEvent& event) override;

private:
    static void UnhookAll(wxWindow* window);
    wxWindow* m_window = nullptr;
};
