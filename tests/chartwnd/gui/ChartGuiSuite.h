#pragma once
// The surroundings of a chart window test in the running main frame: one
// stand-in for the suite, the application's session logged on to it as the
// demo user, the trading calendar, a local data object that takes histories
// from the server, default chart settings and macro, a scratch profile, and
// a prompt that records message boxes; and the steps that bring up the main
// frame and a painted chart in it. Header only: each gui test file is a
// program of its own.
#include "support/ChartDataScope.h"
#include "support/WxTestEnv.h"

#include "shell/KestroApp.h"
#include "shell/KestroConfig.h"
#include "app/ui/MainFrame.h"
#include "chart/ChartSettings.h"
#include "chartwnd/ChartBroadcast.h"
#include "chartwnd/ChartFrameWnd.h"
#include "chartwnd/ChartViewWnd.h"
#include "data/ChartData.h"
#include "data/KestroBlock.h"
#include "data/KestroLocal.h"
#include "platform/base/Prompt.h"
#include "series/ChartMacro.h"
#include "server/KestroServer.h"
#include "tests/support/StandinSuite.h"

#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/imagpng.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace chartwnd_gui {

// Saves a picture for the documentation when PV_SAVE_PICTURES names a folder.
inline void SavePicture(const wxBitmap& picture, const char* name) {
    const char* folder = std::getenv("PV_SAVE_PICTURES");
    if (!folder || !*folder) return;
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    picture.ConvertToImage().SaveFile(std::string(folder) + "/" + name, wxBITMAP_TYPE_PNG);
}

// The main frame, loaded and shown; nullptr when it does not load.
inline CMainFrame* ShowMainFrame() {
    auto* frame = new CMainFrame;
    if (!frame->LoadFrame()) return nullptr;
    frame->ShowPlaced();
    uitest::Pump();
    return frame;
}

// The active view of the main frame's top chart window once it has painted;
// nullptr when there is no chart window or it never paints.
inline CChartView* PaintedChart(CMainFrame* frame) {
    uitest::Pump();
    CChartFrame* chart = frame->GetTopChartFrame();
    CChartView* view = chart ? chart->GetActiveView() : nullptr;
    if (!view || !uitest::PumpUntil([&] { return view->ScreenBitmap().IsOk(); })) return nullptr;
    return view;
}

// Opens the symbol in a chart window as the program does (a chart window that
// is open takes it) and waits until it has painted.
inline CChartView* OpenChart(CMainFrame* frame, const std::string& symbol) {
    frame->ShowSymbolInChart(symbol, -1);
    return PaintedChart(frame);
}

// The main frame shown with the symbol's chart open and painted; the view
// is nullptr when either did not come.
struct ShownChart {
    CMainFrame* frame = nullptr;
    CChartView* view = nullptr;
};
inline ShownChart ShowChart(const std::string& symbol) {
    ShownChart shown;
    shown.frame = ShowMainFrame();
    if (shown.frame) shown.view = OpenChart(shown.frame, symbol);
    return shown;
}

// A chart window of its own for the symbol, as Create > KESTRO Chart opens
// one, once it has painted; nullptr when it does not come.
inline CChartFrame* OpenNewChart(CMainFrame* frame, const std::string& symbol) {
    theApp.SetPendingSymbol(symbol, 0, 0);
    frame->Commands().Execute(32877);
    theApp.ClearPendingSymbol();
    return PaintedChart(frame) ? frame->GetTopChartFrame() : nullptr;
}

// Opens the symbol as a user types it into the symbol box that a key opens.
inline CChartView* TypeChart(CMainFrame* frame, const std::string& symbol) {
    frame->m_runSymbolDialog = [symbol](int, SYMBOL_ENTRY& entry) {
        entry.symbol = symbol;
        return true;
    };
    frame->EnterSymbol('Z');
    return PaintedChart(frame);
}

class ChartGuiSuite : public pv::test::StandinSuite {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin_ && standin_->Running());
        profile = std::make_unique<uitest::ScratchProfile>();
        theApp.m_server.m_logonId = 1000001;  // the stand-in's demo user
        chartData.emplace(*standin_);
        ASSERT_TRUE(chartData->calendar);
        g_chartDataSettings.rsSymbol = "$OLV";
        g_chartSettings = ChartSettings();
        g_chartSettings.rsSymbol = "$OLV";
        g_config.m_currentLayout = 0;
        g_config.m_currentLayoutName.clear();
        savedPrompt = pv::SetPrompt(&quiet);
    }
    void TearDown() override {
        pv::SetPrompt(savedPrompt);
        chartData.reset();
        g_chartSettings = ChartSettings();
        profile.reset();
    }

    class Quiet : public pv::Prompt {
    public:
        int Show(const std::string& text, const std::string&, unsigned) override {
            shown.push_back(text);
            return answer;
        }
        std::vector<std::string> shown;
        int answer = pv::IDOK;
    } quiet;
    pv::Prompt* savedPrompt = nullptr;
    std::unique_ptr<uitest::ScratchProfile> profile;
    std::optional<uitest::ChartDataScope> chartData;
};

} // namespace chartwnd_gui
