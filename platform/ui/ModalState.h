#pragma once
// Whether the program is free for work that may ask the user something (a
// command line handed over by a later start): no dialog runs modally, no
// loop yields and, once the main loop runs, no loop but the main one runs. Modal dialogs are counted through
// the toolkit's modal hook, which message boxes and the file and print
// choosers pass as well as the program's own dialogs; counting starts with
// the first call of WatchModalDialogs.
#include <functional>
#include <memory>
#include <string>

class wxEventLoopBase;
class wxProgressDialog;
class wxWindow;

namespace pv::ui {

void WatchModalDialogs();
int ModalDialogsOpen();
bool ProgramFree();

// Whether a menu shows: a pop-up (its loop runs on the window thread while
// it does), a menu of the menu bar or a drop-down's list.
bool MenuShown();
// Ends every menu that shows as Escape would, from its outermost menu (the
// menu bar's title closes with its menu); true when one showed. A pop-up's
// loop returns once the event being handled has been: what must follow that
// loop waits for a later turn (RunAtLaterTurn).
bool EndShownMenus();
// Runs `work` at a later turn of the loop, not within the pass over pending
// calls that may be running now (a loop that ended meanwhile has returned by
// then).
void RunAtLaterTurn(std::function<void()> work);

// Disables a top-level window under a box that works as modal over it. The
// window's keyboard focus goes first: a control that ends as it loses the
// focus (the list's in-place symbol entry deletes itself) ends now, and not
// within the toolkit's walk over the window's widgets as it greys them, which
// would go on to a widget freed under it.
void DisableTopWindow(wxWindow* top);
// Takes the keyboard focus from every shown top-level window but `skip`, as
// DisableTopWindow does, before a wxWindowDisabler greys them.
void DropFocusOfTopWindows(wxWindow* skip);
// Shows `window` raised and runs an event loop of its own until something
// ends that loop through `loop`, which points at it while it runs (null
// before and after): a window modal by the caller's own means. The keys the
// display sends meanwhile to the windows it greyed are its own (KeysToBox).
void RunOwnLoop(wxWindow* window, wxEventLoopBase*& loop);
// A progress box over `parent` with the toolkit's progress flags `style`;
// with wxPD_APP_MODAL it greys every other window, so their keyboard focus
// goes first (DropFocusOfTopWindows).
std::unique_ptr<wxProgressDialog> OpenProgressBox(const std::string& title, const std::string& message,
                                                  int maximum, wxWindow* parent, int style);

} // namespace pv::ui
