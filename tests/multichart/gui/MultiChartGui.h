#pragma once
// The windows of many securities in the running main frame: the chart
// window suite with an active list of four stand-in securities on the
// application's session and the main frame shown; the frame's windows are
// closed and the list let go at the end. Header only: every file of gui/ is
// compiled into one program.
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "app/ui/IMDIClient.h"
#include "app/ui/MainFrame.h"
#include "lists/ISList.h"
#include "tests/chartwnd/gui/ChartGuiSuite.h"

#include <string>
#include <vector>

class MultiChartGui : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        previousList = CISList::SetServer(&theApp.m_server);
        std::vector<std::string> symbols{"ZEL", "OLBE", "KALF", "XAN"};
        ASSERT_TRUE(theApp.m_activeList.AddSymbols(&symbols, true));
        theApp.m_activeList.m_title = "Gui List";
        frame = chartwnd_gui::ShowMainFrame();
        ASSERT_NE(frame, nullptr);
    }
    void TearDown() override {
        if (frame) {
            frame->CloseAllChildren();
            frame->Destroy();
            uitest::Pump();
        }
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList.m_count = 0;
        CISList::SetServer(previousList);
        ChartGuiSuite::TearDown();
    }
    // The active window of the frame's workspace as a `T`, or nullptr.
    template <typename T>
    T* Active() {
        return dynamic_cast<T*>(frame->GetMdiClient()->GetActiveChild());
    }
    CMainFrame* frame = nullptr;
    CKestroServer* previousList = nullptr;
};
