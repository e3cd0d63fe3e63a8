/*
 * Sets up a shown main frame over a logged-on session and undoes it after the test. SetUp installs
 * the recording prompt before the frame exists; TearDown closes the frame, then resets the global
 * active list and session, and puts the earlier prompt back last.
 */
#pragma once
// The list bar's window tests: a main frame logged on to the suite's stand-in,
// its list bar, a scratch profile and a prompt that records its questions.
#include <gtest/gtest.h>

#include "shell/KestroApp.h"
#include "app/ui/MainFrame.h"
#include "listbar/IListView.h"
#include "lists/ISList.h"
#include "platform/base/Prompt.h"
#include "tests/support/AppSessionSuite.h"
#include "tests/ui/support/DialogChecks.h"
#include "tests/ui/support/WxTestEnv.h"

class ListBarSuite : public pv::test::AppSessionSuite {
protected:
    void SetUp() override {
        AppSessionSuite::SetUp();
        // An ASSERT failing in the base SetUp returns from that function alone, so the failure has
        // to be looked for here.
        if (HasFatalFailure()) return;
        previousPrompt = pv::SetPrompt(&answers);
        CISList::s_nextInstanceId = 2;
        frame = new CMainFrame;
        ASSERT_TRUE(frame->LoadFrame());
        frame->SetSize(0, 0, 1024, 768);
        frame->ShowPlaced();
        uitest::Pump();
        bar = frame->GetListView();
        ASSERT_NE(bar, nullptr);
    }
    void TearDown() override {
        // Null when SetUp stopped early, or when a test closed the frame itself and cleared the
        // pointer.
        if (frame) frame->Close(true);
        uitest::Pump();
        theApp.m_listHistory.Clear(theApp.m_activeList);
        theApp.m_activeList.ReleaseInstance();
        theApp.m_activeList.ClearProperties();
        AppSessionSuite::TearDown();
        theApp.m_server.m_loggedOn = 0;
        pv::SetPrompt(previousPrompt);
    }
    void ShowStoredList(int id) {
        ASSERT_TRUE(theApp.m_activeList.Load(id, true));
        GetListBarHost().UpdateListCaptions(true, true, true);
        uitest::Pump(10);
    }
    uitest::ScratchProfile profile;
    uitest::RecordingPrompt answers;
    pv::Prompt* previousPrompt = nullptr;
    CMainFrame* frame = nullptr;
    CIListView* bar = nullptr;
};
