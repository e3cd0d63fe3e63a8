#pragma once
// The Market Watch's window tests: a main frame with the bar shown (and its
// hub on tools/feedsim), and pictures of the windows saved as PNG files in
// the folder PV_UI_IMAGES names (nothing without it).
#include "support/FeedHub.h"
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MarketWatch.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/window.h>

#include <cstdlib>
#include <string>

namespace uitest {

inline void SavePicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_UI_IMAGES");
    if (!folder) return;
    EXPECT_TRUE(picture.SaveFile(std::string(folder) + "/" + name + ".png", wxBITMAP_TYPE_PNG));
}

// The window as it shows on the screen, after a repaint.
inline wxBitmap WindowShot(wxWindow* w) {
    w->Refresh();
    Pump(20);
    const wxSize size = w->GetClientSize();
    wxBitmap shot(size.x, size.y);
    wxClientDC dc(w);
    wxMemoryDC mem(shot);
    mem.Blit(0, 0, size.x, size.y, &dc, 0, 0);
    mem.SelectObject(wxNullBitmap);
    return shot;
}

// The box of the pop-up the menu key opens in `focus` (the pointer first
// over `pointer` of it); empty when none opened.
inline wxRect KeyboardMenuBox(wxWindow* focus, const wxPoint& pointer) {
    MovePointer(focus, pointer);
    focus->SetFocus();
    Pump();
    wxRect box;
    InsidePopup([] { PressKey(WXK_MENU); },
                [&box](wxMenu&) {
                    box = TopPopupBox();
                    return true;
                });
    return box;
}

// A main frame on the test display with the Market Watch bar shown; a test
// that stops early still closes it (and the hub with it).
struct Frame {
    CMainFrame* frame = nullptr;
    CMarketWatch* watch = nullptr;
    // The frame with its Market Watch shown, then the hub on the simulator.
    bool Open(pv::test::FeedSimProcess& sim) { return OpenFrame() && StartHubOn(sim); }
    bool OpenFrame() {
        frame = new CMainFrame;
        if (!frame->LoadFrame()) return false;
        frame->ShowPlaced();
        Pump();
        theApp.m_pMainWnd = frame->GetSafeHwnd();
        // View / Market Watch (its own command number) shows the bar.
        if (!frame->Docks().IsBarVisible(ids::kBarMarketWatch)) frame->Router().Execute(ids::kViewMarketWatch);
        Pump();
        watch = GetMarketWatch(*frame);
        return watch != nullptr;
    }
    void Close() {
        if (!frame) return;
        frame->Close(true);
        Pump();
        frame = nullptr;
        theApp.m_pMainWnd = nullptr;
    }
    ~Frame() { Close(); }
};

} // namespace uitest
