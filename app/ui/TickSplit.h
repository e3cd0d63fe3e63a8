#pragma once
// A tick chart pair of the intraday charts bar: the symbol's minute chart on
// the left and its tick chart on the right, in a splitter. The tick chart
// tells the minute chart which price range it shows (the range band).
#include <wx/window.h>

#include <string>

class CISplitterWnd;
class CInterChart;
class CTickChart;

class CTickSplit : public wxWindow {
public:
    static constexpr int kSplitterId = 59648;
    static constexpr int kColumnWidth = 400;
    static constexpr int kMinimumColumn = 50;

    // The minute chart of `symbol` (its subscription and minute history under
    // `feedSymbol`) and the tick chart of `symbol` with `ticks` preferred.
    CTickSplit(const std::string& symbol, const std::string& feedSymbol, int ticks);
    // Creates the pair as a visible child of `parent` with the symbol as its
    // window text.
    bool Create(wxWindow* parent, int id);

    CInterChart* GetMinuteChart() const { return m_minute; }
    CTickChart* GetTickChart() const { return m_tick; }
    const std::string& GetSymbol() const { return m_symbol; }

private:
    std::string m_symbol, m_feedSymbol;
    int m_ticks;
    CISplitterWnd* m_splitter = nullptr;
    CInterChart* m_minute = nullptr;
    CTickChart* m_tick = nullptr;
};
