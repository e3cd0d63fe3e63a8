#pragma once
// The chart suite against the stand-in with the message boxes of each test
// recorded (and answered OK) by `prompt`, and the calls the stand-in was
// sent. Header only: the suite's own source is compiled into each program
// that uses it.
#include "platform/base/Prompt.h"
#include "tests/chart/support/ChartPeerSuite.h"
#include "tests/chartwnd/support/ChartWndFixture.h"

#include <string>
#include <vector>

namespace chartwnd_test {

class PromptedChartPeer : public chart_test::ChartPeerSuite {
protected:
    void SetUp() override {
        ChartPeerSuite::SetUp();
        savedPrompt = pv::SetPrompt(&prompt);
    }
    void TearDown() override {
        pv::SetPrompt(savedPrompt);
        ChartPeerSuite::TearDown();
    }
    // The calls in the stand-in's log (the empty ones left out).
    std::vector<std::string> Calls() const {
        std::vector<std::string> out;
        for (const auto& r : standin_->Calls())
            if (!r.call.empty()) out.push_back(r.call);
        return out;
    }

    RecordingPrompt prompt;
    pv::Prompt* savedPrompt = nullptr;
};

} // namespace chartwnd_test
