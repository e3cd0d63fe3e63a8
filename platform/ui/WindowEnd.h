#pragma once
// No event reaches a window once its end has begun. The toolkit goes on
// delivering events to a window's parts while they are torn down: the next
// window of the workspace takes the activation and the keyboard, and a field
// that had the focus hears that it lost it; GTK hides and unparents widgets,
// a notebook drops its pages, a grid hides its editor. The handlers bound on
// those parts reach the window's `this`, whose class (a chart frame, its
// scaling bar's core) was already destroyed. One filter for every window of
// the program, set once at start-up: an event of a window that is being
// deleted, or of any window inside it, reaches no handler; only the destroy
// notice itself goes through, so that what watches a window's end (a mouse
// capture, a bar that hosts it) still hears of it.
//
// A window's end begins with Destroy(), or with the first line of its
// destructor, which calls SendDestroyEvent() when it does more than let its
// members go (deleted otherwise than by Destroy(): a dialog on the stack, a
// window deleted directly). What a window handed out beyond its own windows
// (a callback kept by a service, a hub or a core that outlives it, a handler
// bound on another window) it ends there too.
namespace pv::ui {

void KeepEventsOffGoingWindows();

} // namespace pv::ui
