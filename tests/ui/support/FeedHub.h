#pragma once
// The quote hub of a running main frame fed by tools/feedsim in place of the
// feed client program.
#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "shell/QuoteHubStart.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/WxEventLoop.h"
#include "quotes/QuoteHub.h"
#include "tests/support/FeedSimProcess.h"
#include "WxTestEnv.h"

#include <string>

namespace uitest {

// The main frame made and shown as start-up does (at `size` when one is
// given), with the quote feed as the chosen source, the message layer on the
// toolkit's loop `loop` and the frame as the program's main window; nullptr
// when the frame could not load.
inline CMainFrame* ShowQuoteFrame(pv::ui::WxEventLoop& loop, const wxSize& size = wxDefaultSize) {
    loop.MakeCurrent();
    g_config.m_qsDtn = 1;
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) return nullptr;
    if (size != wxDefaultSize) frame->SetSize(size);
    frame->ShowPlaced();
    Pump();
    theApp.m_pMainWnd = frame->GetSafeHwnd();
    return frame;
}

// Starts the hub on the simulator's ports; true once it announced itself.
inline bool StartHubOn(pv::test::FeedSimProcess& sim) {
    QuoteHubServices services = MakeQuoteHubServices();
    services.feedProgram.clear();  // the simulator stands in for the client program
    services.feedPortSetting = [&sim](const std::string& name) {
        const char* port = name == "AdminPort" ? "admin" : name == "Level1Port" ? "level1" : "lookup";
        return std::to_string(sim.Port(port));
    };
    if (!StartQuoteHub(services)) return false;
    return PumpUntil([] { return g_hQuoteFactory != nullptr; }, 10000);
}

} // namespace uitest
