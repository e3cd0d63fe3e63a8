#include "platform/ui/ModalState.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/modalhook.h>

namespace pv::ui {

namespace {

class ModalCounter : public wxModalDialogHook {
public:
    int open = 0;

protected:
    int Enter(wxDialog*) override {
        ++open;
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {
        if (open > 0) --open;
    }
};

ModalCounter*& Counter() {
    static ModalCounter* counter = nullptr;
    return counter;
}

} // namespace

void WatchModalDialogs() {
    if (Counter()) return;
    // Registered for the rest of the run; the toolkit keeps the pointer.
    Counter() = new ModalCounter;
    Counter()->Register();
}

int ModalDialogsOpen() {
    return Counter() ? Counter()->open : 0;
}

bool ProgramFree() {
    if (!wxTheApp || ModalDialogsOpen() > 0) return false;
    const wxEventLoopBase* active = wxEventLoopBase::GetActive();
    if (active && active->IsYielding()) return false;
    // A loop of a window's own (Symbol Entry's) runs inside the main one.
    const wxEventLoopBase* main = wxTheApp->GetMainLoop();
    return !main || active == main;
}

} // namespace pv::ui
