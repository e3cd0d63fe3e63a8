#pragma once
// The chart windows' window tests: a logged-on session at the stand-in with
// its trading calendar, a local data object that takes histories from the
// server, default chart settings and macro, a scratch profile, and a prompt
// that records the message boxes instead of showing them.
#include "support/WxTestEnv.h"

#include "app/KestroApp.h"
#include "app/KestroConfig.h"
#include "chart/ChartSettings.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <memory>
#include <string>
#include <vector>

namespace chartwnd_test {

class ChartGuiSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        profile = std::make_unique<uitest::ScratchProfile>();
        pv::test::PointSessionAt(theApp.m_server, *standin_);
        theApp.m_server.m_loggedOn = 1;
        g_pServerSession = &theApp.m_server;
        ASSERT_TRUE(pv::test::LoadCalendarFrom(theApp.m_server));
        local = std::make_unique<CKestroLocal>();
        local->m_viewBars.SetViewBars(3, 0, 1300);
        local->m_viewBars.Recompute();
        g_pLocalData = local.get();
        savedBars = g_pViewBars;
        g_pViewBars = &local->m_viewBars;
        g_config.m_historyFromServer = 1;
        g_chartDataSettings.rsSymbol = "$OLV";
        g_chartSettings = ChartSettings();
        g_chartSettings.rsSymbol = "$OLV";
        g_config.m_currentLayout = 0;
        g_config.m_currentLayoutName.clear();
        g_chartMacro.ResetContents();
        savedPrompt = pv::SetPrompt(&quiet);
    }
    void TearDown() override {
        pv::SetPrompt(savedPrompt);
        g_pLocalData = nullptr;
        g_pViewBars = savedBars;
        local.reset();
        g_pServerSession = nullptr;
        theApp.m_server.m_loggedOn = 0;
        g_config.m_historyFromServer = 0;
        g_chartSettings = ChartSettings();
        profile.reset();
    }

    class Quiet : public pv::Prompt {
    public:
        int Show(const std::string& text, const std::string&, unsigned) override {
            shown.push_back(text);
            return pv::IDOK;
        }
        std::vector<std::string> shown;
    } quiet;
    pv::Prompt* savedPrompt = nullptr;
    std::unique_ptr<uitest::ScratchProfile> profile;
    std::unique_ptr<CKestroLocal> local;
    CViewBars* savedBars = nullptr;
};

} // namespace chartwnd_test
