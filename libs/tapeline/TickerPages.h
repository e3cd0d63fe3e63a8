#pragma once
// What the ticker property pages decide, without their controls: the
// minimum trade size as typed, the colour page's grid that keeps away from
// the background, and the stock ticker's two field lists with their Add,
// Insert, Remove and Clear All buttons. The pages (TickerPropWnd) show
// these and hand the values back on OK.
#include "platform/gfx/GdiTypes.h"

#include <string>
#include <vector>

namespace tapeline {

// "Min Trade Size:" as shown ("%0.0f") and as read back: a negative value
// or a text that is no number gives 0.
std::string FormatMinTradeSize(double value);
double ParseMinTradeSize(const std::string& text);

// The colour page's values (CTColorPg).
struct TickerColors {
    int m_bShowGrid = 0;
    pv::gfx::COLORREF m_clrBack = 0x000000;
    pv::gfx::COLORREF m_clrText = 0xFFFF00;
    pv::gfx::COLORREF m_clrUp = 0x00FF00;
    pv::gfx::COLORREF m_clrDown = 0x0000FF;
    pv::gfx::COLORREF m_clrGrid = 0x808080;
    int m_nColorCode = 0;

    // A new background: a grid of the same grey moves to the other grey.
    void SetBackground(pv::gfx::COLORREF back);
    // The colour code the combo opens on (0 for one outside 0-2).
    int OpeningColorCode() const { return m_nColorCode >= 0 && m_nColorCode <= 2 ? m_nColorCode : 0; }
};

// The stock ticker's field lists (CSTFormatPg): codes 1-15; 0, the
// symbol, is in neither list.
class FieldLists {
public:
    static constexpr int kCodes = 16;
    // Opens on the caller's selected fields (zeros left out).
    void Open(const std::vector<int>& selected);
    // The buttons; positions are indexes in the lists shown. Each returns
    // true when it changed something (the page is then modified).
    bool Add(const std::vector<int>& availablePositions);
    bool Insert(int selectedPosition, const std::vector<int>& availablePositions);
    bool Remove(const std::vector<int>& selectedPositions);
    bool ClearAll();

    const std::vector<int>& Selected() const { return m_selected; }
    const std::vector<int>& Available() const { return m_available; }
    bool Marked(int code) const { return code >= 0 && code < kCodes && m_marks[code]; }

private:
    std::vector<int> Take(std::vector<int>& from, std::vector<int> positions, std::size_t limit);
    std::vector<int> m_selected;
    std::vector<int> m_available;
    bool m_marks[kCodes] = {};
};

} // namespace tapeline
