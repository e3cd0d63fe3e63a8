#pragma once
// What the level II window's dialogs decide, without windows: the colour
// page (which item is edited, the colours, the sample), the exchange-column
// page (available and chosen columns) and the watch-list dialog (its ids).
// The dialog windows (DepthDialogsWnd.cpp) show these and forward to them.
#include "platform/gfx/GdiTypes.h"

#include <list>
#include <string>
#include <vector>

// The sixteen colours of the colour lists, in order.
extern const pv::gfx::COLORREF kColorListColors[16];
// The colour page's item names, in list order.
extern const char* const kColorItemNames[10];

class CColorPageModel {
public:
    static constexpr int kWindowItem = 9;
    // The nineteen colours in the window's order (nine text colours, nine
    // background colours, the Window colour).
    explicit CColorPageModel(const pv::gfx::COLORREF* colors);

    void SelectItem(int item);
    void ChooseForeground(pv::gfx::COLORREF c);
    void ChooseBackground(pv::gfx::COLORREF c);
    void Reset();

    int Item() const { return m_item; }
    bool ForegroundEnabled() const { return m_item != kWindowItem; }
    bool HeaderFont() const { return m_item == 8; }
    pv::gfx::COLORREF Foreground() const;
    pv::gfx::COLORREF Background() const;
    // The index of a colour in the colour lists, or -1 (no selection).
    static int ListIndex(pv::gfx::COLORREF c);

    pv::gfx::COLORREF m_colors[19];

private:
    int m_item = 0;
};

class CExchPageModel {
public:
    CExchPageModel(int count, const int* ids);

    // The ids of the available list, in catalogue order.
    std::vector<int> Available() const;
    // ">> Add >>" and a double click in the available list.
    void Add(const std::vector<int>& ids);
    // ">> Insert >>": in their order in front of the chosen item at `caret`.
    void Insert(const std::vector<int>& ids, int caret);
    // "<< Delete <<" and a double click in the chosen list (chosen indexes).
    void Delete(const std::vector<int>& indexes);
    void AddAll();
    void ClearAll();

    std::vector<int> m_chosen;
    bool m_selected[13] = {};
};

class CWatchListModel {
public:
    explicit CWatchListModel(const std::list<std::string>& ids);

    // "&Add": true when the text was added (not empty, not present in any case).
    bool Add(const std::string& text);
    // "&Remove": the item to select afterwards, or -1.
    int Remove(int index);
    void ClearAll() { m_items.clear(); }
    // OK: the non-empty items in their order.
    std::list<std::string> Result() const;

    // The list box's items, sorted.
    std::vector<std::string> m_items;
};
