#pragma once
// Chart windows without a toolkit: settings, the bar-count table and the
// built-in macro for the length of a test, a data-access object that gives
// generated daily histories (and refuses the symbols it is told to), a
// prompt that records message boxes, and services that record what the
// chart windows asked of the main frame.
#include "chartwnd/ChartServices.h"
#include "data/KestroData.h"
#include "data/ViewBars.h"
#include "platform/base/Prompt.h"
#include "platform/gfx/Bitmap.h"
#include "tests/chart/support/ChartFixture.h"

#include <set>
#include <string>
#include <vector>

namespace chartwnd_test {

// Generated daily bars for any symbol but the refused ones.
class GeneratedData : public CKestroData {
public:
    int LoadHistory(const char* symbol, CKestroBlock* block, int securityId, int passThrough) override;
    int LoadHistoryTo(const char* symbol, CKestroBlock* block, int, int securityId, int passThrough) override {
        return LoadHistory(symbol, block, securityId, passThrough);
    }
    std::set<std::string> refused;
    std::vector<std::string> asked;
    int bars = 600;
};

class RecordingPrompt : public pv::Prompt {
public:
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return pv::IDOK;
    }
    std::vector<std::string> shown;
};

// The chart tests' settings, bar-count table and macro (chart_test::ChartScope)
// with the data object, the prompt and the services above.
class ChartWndScope : public chart_test::ChartScope {
public:
    ChartWndScope();
    ~ChartWndScope();
    GeneratedData data;
    RecordingPrompt prompt;
    std::vector<std::string> status;

private:
    CKestroData* savedData_ = nullptr;
    pv::Prompt* savedPrompt_ = nullptr;
};

// The colours of two pictures (the raster operations keep no alpha).
inline bool SameRgb(const pv::gfx::Bitmap& a, const pv::gfx::Bitmap& b) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int i = 0; i < a.Width() * a.Height(); ++i)
        if ((a.Data()[i] ^ b.Data()[i]) & 0xFFFFFF) return false;
    return true;
}

} // namespace chartwnd_test
