#pragma once
// The mouse capture of one window, by one rule for the whole program: a
// window holds the pointer only for a drag that a button press started, and
// lets it go when the button comes up, when the toolkit takes it away and
// before the window goes. Whether it holds the pointer is always the
// toolkit's answer, never a flag of the window's own.
//
// The toolkit keeps a stack of the windows that asked for the pointer and
// refuses a grab for a window that has no native window on the screen (one
// being moved, or not shown yet); a refused grab left on that stack makes
// the next capture of the window fail its check and the window's end fail
// another. Take() therefore asks only where the grab can be had, and a grab
// refused all the same is undone as a lost capture.
#include <functional>

#include <wx/event.h>

class wxWindow;

namespace pv::ui {

class MouseCapture {
public:
    // Watches `window`: `onLost` runs when the toolkit takes the pointer
    // away (or refuses it); the pointer is let go when this object or the
    // window goes, whichever is first.
    explicit MouseCapture(wxWindow* window, std::function<void()> onLost = {});
    ~MouseCapture();
    MouseCapture(const MouseCapture&) = delete;
    MouseCapture& operator=(const MouseCapture&) = delete;

    // Takes the pointer for the window; true when the window holds it (it
    // may hold it already). False, and nothing asked of the toolkit, when
    // the pointer cannot be grabbed there now.
    bool Take();
    // Lets the pointer go when the window holds it.
    void Release();
    // Whether the window holds the pointer.
    bool Held() const;

    // Whether the toolkit can grab the pointer for `window` now: the window
    // shows on the screen with a native window of its own.
    static bool CanGrab(wxWindow* window);

private:
    void OnLost(wxMouseCaptureLostEvent& event);
    void OnDestroy(wxWindowDestroyEvent& event);
    void Unwatch();

    wxWindow* m_window;
    std::function<void()> m_onLost;
};

} // namespace pv::ui
