#pragma once
// The surroundings of a window test of the application's commands: the
// chart windows' suite (one stand-in, the session on it, a scratch profile)
// with the session logged on as the demo user, the toolkit's event loop for
// the message layer, a scratch documents folder, keys following the
// pointer; and a command sent as the menu bar sends it. Header only: each
// gui test file is a program of its own.
#include "tests/chartwnd/gui/ChartGuiSuite.h"
#include "tests/platform_base/support/TempDir.h"
#include "tests/ui/support/RealInput.h"

#include "lists/ISList.h"
#include "platform/ui/WxEventLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace cmdtest {

class CommandsGuiSuite : public chartwnd_gui::ChartGuiSuite {
protected:
    void SetUp() override {
        ChartGuiSuite::SetUp();
        std::string message;
        ASSERT_EQ(theApp.m_server.Logon("demo", "demo", &message, 0), 1);
        loop = std::make_unique<pv::ui::WxEventLoop>();
        documents = g_config.GetDocumentsPath();
        g_config.SetDocumentsPath(dir.Path(), 0);
        uitest::KeysFollowPointer();
    }
    void TearDown() override {
        if (frame) {
            frame->Close(true);
            uitest::Pump();
        }
        g_config.SetDocumentsPath(documents, 0);
        g_config.SetStartupOption(1, 0, 0);
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_workList.ReleaseInstance();
        theApp.m_activeList = CISList();
        theApp.m_workList = CISList();
        theApp.m_server.Logoff();
        loop.reset();
        ChartGuiSuite::TearDown();
    }
    // A command as the menu bar sends it when its item is chosen.
    void Choose(int id) {
        wxCommandEvent run(wxEVT_MENU, id);
        run.SetEventObject(frame->GetMenuBar());
        frame->HandleWindowEvent(run);
    }
    std::unique_ptr<pv::ui::WxEventLoop> loop;
    CMainFrame* frame = nullptr;
    pvtest::TempDir dir;
    std::string documents;
};

} // namespace cmdtest
