#pragma once
// The program's main frame logged on to the suite's stand-in with the stock
// profile bar shown: the fixture of the window tests of the profile's panes.
#include "support/RealInput.h"
#include "support/TabStrips.h"
#include "support/WxTestEnv.h"
#include "tests/intraday/gui/RunningFrame.h"
#include "tests/support/StandinSuite.h"

#include "app/ui/ITabWnd.h"
#include "app/ui/StockProfile.h"
#include "platform/ui/DockHost.h"
#include "res/CommandIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ProfileFrameSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        run_ = std::make_unique<RunningFrame>(*standin_);
        ASSERT_TRUE(run_->ok);
        frame_ = run_->frame;
        frame_->Docks().ShowBar(ids::kBarStockProfile, true);
        profile_ = GetStockProfile(*frame_);
        ASSERT_NE(profile_, nullptr);
        ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->IsShownOnScreen(); }, waitMs_));
        uitest::KeysFollowPointer();
    }
    void TearDown() override { run_.reset(); }

    // The bar floated at `size`, until the profile is at least `least`.
    void FloatProfile(wxSize size, wxSize least) {
        frame_->Docks().FloatBar(ids::kBarStockProfile, wxPoint(20, 20));
        frame_->Docks().Pane(ids::kBarStockProfile).FloatingSize(size);
        frame_->Docks().Update();
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return profile_->GetSize().x >= least.x && profile_->GetSize().y >= least.y; }, waitMs_));
    }
    int CountSent(const std::string& call) const {
        int n = 0;
        for (const auto& r : standin_->Calls())
            if (r.call == "wp_" + call) ++n;
        return n;
    }
    void Show(const std::string& symbol) {
        frame_->OnCurrentSymbolChanged(symbol, -1, nullptr, 0);
        ASSERT_TRUE(uitest::PumpUntil([&] { return profile_->Loader().Symbol() == symbol; }, waitMs_));
    }
    // A click on the tab's label in the strip, the strip's scroll buttons
    // clicked first while the tab is off it.
    void ClickTab(profile::Tab tab) {
        const int index = profile_->TabIndex(tab);
        ASSERT_GE(index, 0);
        CITabCtrl* strip = profile_->Tabs()->GetTabControl();
        std::string why;
        const bool ok = uitest::ClickStripTab(strip, index, &why, waitMs_);
        const wxPoint at = strip->ClientToScreen(wxPoint(0, 0));
        ASSERT_TRUE(ok && profile_->ActiveTab() == tab)
            << why << "; a strip at screen " << at.x << "," << at.y << " sized " << strip->GetClientSize().x
            << "; active tab " << static_cast<int>(profile_->ActiveTab()) << ", pointer at "
            << wxGetMousePosition().x << "," << wxGetMousePosition().y;
    }

    // How long a wait for the frame or the profile may take.
    int waitMs_ = 3000;
    std::unique_ptr<RunningFrame> run_;
    CMainFrame* frame_ = nullptr;
    CStockProfile* profile_ = nullptr;
};
