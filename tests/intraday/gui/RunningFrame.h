#pragma once
// The program's main frame for a window test: a scratch profile, a
// recording prompt, the chart data of the suite's stand-in and the
// toolkit's event loop, with the quote feed as the chosen source.
#include "support/ChartDataScope.h"
#include "support/DialogChecks.h"
#include "support/FeedHub.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "platform/ui/WxEventLoop.h"
#include "tests/support/StandinServer.h"

struct RunningFrame {
    explicit RunningFrame(pv::test::StandinServer& standin) : data(standin) {
        frame = uitest::ShowQuoteFrame(loop, wxSize(1100, 800));
        ok = frame != nullptr;
    }
    ~RunningFrame() {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        theApp.m_pMainWnd = nullptr;
        g_config.m_qsDtn = 0;
    }
    uitest::ScratchProfile profile;
    uitest::PromptScope prompt;
    uitest::ChartDataScope data;
    pv::ui::WxEventLoop loop;
    CMainFrame* frame = nullptr;
    bool ok = false;
};
