// The two tickers in a host of the test's own, not the program's main frame:
// every toolkit check counts, as in any program that hosts the library.
// Each item of the tape's and of the stock ticker's context menu, chosen
// with the keys in the menu a right click (or the menu key) opens, runs its
// command or tells the host.
#include "support/RealInput.h"
#include "support/WxTestEnv.h"

#include "libs/tapeline/StockTickerWnd.h"
#include "libs/tapeline/TickerWnd.h"
#include "platform/ui/WxEventLoop.h"
#include "res/Resources.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/sizer.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The host's window: the notifications it got; the tape's data sources it
// names when the tape's menu opens.
class TickerHost : public pv::MessageTarget {
public:
    ~TickerHost() override { DestroyTarget(); }
    pv::LRESULT WndProc(pv::UINT message, pv::WPARAM, pv::LPARAM lParam) override {
        if (message != pv::WM_NOTIFY) return 0;
        const auto* record = reinterpret_cast<const NMTICKERSOURCE*>(lParam);
        codes.push_back(record->hdr.code);
        if (record->hdr.code == TKN_CONTEXTMENU && tape) {
            tape->m_arrSourceNames = {"Monitor 1", "Monitor 2", "Position 1"};
            tape->m_arrSourceChecks = {0, 1, 0};
        }
        if (record->hdr.code == TKN_SETDATASOURCE) sources.emplace_back(record->index, record->state);
        return 0;
    }
    bool Got(unsigned code) const { return std::find(codes.begin(), codes.end(), code) != codes.end(); }
    CTickerWnd* tape = nullptr;
    std::vector<unsigned> codes;
    std::vector<std::pair<int, int>> sources;
};

struct TickerMenusGui : ::testing::Test {
    uitest::EveryToolkitCheck checks;
    uitest::ScratchProfile profile;
    pv::ui::WxEventLoop loop;
    TickerHost host;
    wxFrame* frame = nullptr;
    CTickerWnd* tape = nullptr;
    CStockTicker* ticker = nullptr;
    int files = 0, sheets = 0;

    void SetUp() override {
        loop.MakeCurrent();
        // The property sheets' pages are templates of the window layer's
        // resources, which a host of the library loads.
        res::LoadResources();
        uitest::KeysFollowPointer();
        frame = new wxFrame(nullptr, wxID_ANY, "Tickers", wxPoint(20, 20), wxSize(640, 320));
        tape = new CTickerWnd;
        ASSERT_TRUE(tape->Create(frame, 3102));
        tape->m_pNotifyWnd = host.GetSafeHwnd();
        host.tape = tape;
        ticker = new CStockTicker;
        ASSERT_TRUE(ticker->Create(frame, 3106, "Stock Ticker"));
        ticker->SetNotifyWnd(host.GetSafeHwnd());
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        sizer->Add(tape, 1, wxEXPAND);
        sizer->Add(ticker, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        ASSERT_TRUE(uitest::PumpUntil([&] { return tape->IsShownOnScreen() && ticker->IsShownOnScreen(); }));
        ASSERT_TRUE(uitest::WaitPlaced(frame));
        // The dialogs give an answer of the test's: a chosen font is the
        // same in italics, a sheet is taken as it came, no file is chosen.
        const auto italic = [](pv::gfx::LogFont& font) {
            font.italic = true;
            return true;
        };
        tape->m_chooseFont = italic;
        ticker->m_chooseFont = italic;
        tape->m_runSheet = ticker->m_runSheet = [this](wxDialog&) {
            ++sheets;
            return static_cast<int>(wxID_OK);
        };
        ticker->m_chooseFile = [this](std::string&) {
            ++files;
            return false;
        };
    }
    void TearDown() override {
        if (frame) frame->Destroy();
        uitest::Pump();
    }
    wxPoint FirstRow() const { return wxPoint(6, ticker->HeadingHeight() + 3); }
};

TEST_F(TickerMenusGui, EveryItemOfBothMenusRunsItsCommand) {
    tape->AddText("Opening bell", 0);
    ticker->AddTicker("IBM");
    ticker->AddTicker("MSFT");
    ticker->ApplyOptions();
    const auto rightClickTape = [&] { uitest::Click(tape, wxPoint(30, 10), wxMOUSE_BTN_RIGHT); };
    const auto rightClickRow = [&] { uitest::Click(ticker, FirstRow(), wxMOUSE_BTN_RIGHT); };
    const auto menuKey = [](wxWindow* w) {
        return [w] {
            uitest::MovePointer(w, wxPoint(40, 40));
            w->SetFocus();
            uitest::Pump();
            uitest::PressKey(WXK_MENU);
        };
    };
    struct Case {
        const char* item;
        std::function<void()> open;
        int downs, subDowns;
        std::function<bool()> done;
    } cases[] = {
        // The tape: Data Source > (the host's three), Clear, Symbol Font...,
        // Font..., Properties.
        {"Data Source > Monitor 2", rightClickTape, 1, 1,
         [&] {
             return host.sources == std::vector<std::pair<int, int>>{{1, 0}};
         }},
        {"Symbol Font...", rightClickTape, 3, -1,
         [&] { return tape->m_fontSymbol.italic && !tape->m_fontText.italic && host.Got(TKN_FONTCHANGED); }},
        {"Font...", rightClickTape, 4, -1, [&] { return tape->m_fontText.italic; }},
        {"Properties", rightClickTape, 5, -1, [&] { return sheets == 1 && host.Got(TKN_PROPERTIES); }},
        {"Clear", menuKey(tape), 2, -1, [&] { return tape->GetPage()->m_nItemCount == 0; }},
        // The stock ticker: Load > File... / Browse List, Clear All, Remove
        // 'IBM', Font..., Properties.
        {"Load > File...", rightClickRow, 1, 0, [&] { return files == 1; }},
        {"Load > Browse List", rightClickRow, 1, 1, [&] { return host.Got(tapeline::STN_LOADBROWSELIST); }},
        {"Font... (stock ticker)", rightClickRow, 4, -1, [&] { return ticker->m_font.italic; }},
        {"Properties (stock ticker)", rightClickRow, 5, -1,
         [&] { return sheets == 2 && host.Got(tapeline::STN_PROPERTIES); }},
        {"Remove 'IBM'", rightClickRow, 3, -1,
         [&] { return ticker->GetRowCount() == 1 && ticker->GetRow(0)->m_strSymbol == "MSFT"; }},
        {"Clear All", menuKey(ticker), 2, -1, [&] { return ticker->GetRowCount() == 0; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(uitest::ChooseInPopup(c.open, c.downs, c.subDowns)) << c.item;
        EXPECT_TRUE(uitest::PumpUntil(c.done)) << c.item;
    }
}

} // namespace
