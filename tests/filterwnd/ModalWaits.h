#pragma once
// Waiting for the modal dialogs the filter commands open.
#include "tests/ui/support/WxTestEnv.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

#include <functional>
#include <memory>

template <typename T>
T* ModalDialog() {
    for (wxWindow* top : wxTopLevelWindows)
        if (auto* d = dynamic_cast<T*>(top); d && d->IsModal()) return d;
    return nullptr;
}

// A fatal failure returns from a test's steps inside a modal dialog with the
// dialog still up, and the command that opened it would wait in it until the
// test's time-out: the dialog is cancelled, and the test fails at once.
template <typename T>
void CancelAfterFatalFailure(T* dlg) {
    if (::testing::Test::HasFatalFailure() && ModalDialog<T>() == dlg) dlg->EndModal(wxID_CANCEL);
}

// Runs `inside` once a modal dialog of type T is up.
template <typename T>
void WhenModal(std::function<void(T*)> inside) {
    wxTheApp->CallAfter([inside] {
        T* dlg = nullptr;
        uitest::PumpUntil([&] { return (dlg = ModalDialog<T>()) != nullptr; }, 5000);
        ASSERT_NE(dlg, nullptr);
        inside(dlg);
        CancelAfterFatalFailure(dlg);
    });
}

// The same, looking every 20 ms without holding the event loop (so a dialog
// opened after another one closes is found too). Gives up after 10 s.
template <typename T>
void WhenModalLater(std::function<void(T*)> inside) {
    auto* timer = new wxTimer;
    auto tries = std::make_shared<int>(0);
    timer->Bind(wxEVT_TIMER, [timer, tries, inside](wxTimerEvent&) {
        T* dlg = ModalDialog<T>();
        if (!dlg && ++*tries < 500) return;
        timer->Stop();
        wxTheApp->CallAfter([timer] { delete timer; });
        ASSERT_NE(dlg, nullptr);
        inside(dlg);
        CancelAfterFatalFailure(dlg);
    });
    timer->Start(20);
}
