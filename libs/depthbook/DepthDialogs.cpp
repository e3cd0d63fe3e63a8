/*
 * Holds the decisions behind the level II dialogs as plain data, so that they run without a
 * window: editing the colours, choosing the exchange columns and keeping the watch list. Each
 * model copies its input when it is built; the dialog windows call its methods and then redraw
 * from its state. The colour model edits whichever item SelectItem took last. The column model
 * keeps the chosen order in a vector and a flag per id beside it, and the two have to change
 * together.
 */
#include "libs/depthbook/DepthDialogs.h"

#include "libs/depthbook/DepthRecords.h"
#include "libs/depthbook/MarketBook.h"

#include <algorithm>
#include <cctype>

using pv::gfx::COLORREF;
using pv::gfx::RGB;

const COLORREF kColorListColors[16] = {
    RGB(0, 0, 0),     RGB(255, 255, 255), RGB(128, 0, 0), RGB(128, 128, 0), RGB(0, 128, 0),   RGB(0, 128, 128),
    RGB(0, 0, 128),   RGB(128, 0, 128),   RGB(128, 128, 128), RGB(192, 192, 192), RGB(255, 0, 0), RGB(255, 255, 0),
    RGB(0, 255, 0),   RGB(0, 255, 255),   RGB(0, 0, 255), RGB(255, 0, 255)};

const char* const kColorItemNames[10] = {
    "Market Maker 1", "Market Maker 2", "Market Maker 3", "Market Maker 4", "Most recent bid/ask/trade",
    "Selected Market Maker/Exchange", "Closed Market Maker/Exchange", "Exchange", "Header", "Window"};

CColorPageModel::CColorPageModel(const COLORREF* colors) { std::copy(colors, colors + 19, m_colors); }

// An index out of range, such as the -1 of a list without a selection, keeps the item chosen
// before.
void CColorPageModel::SelectItem(int item) {
    if (item >= 0 && item <= kWindowItem) m_item = item;
}

// The Window item has a single colour, so it answers with the background; its index 9 would
// otherwise read the first background slot.
COLORREF CColorPageModel::Foreground() const {
    return m_item == kWindowItem ? m_colors[CMarketBook::kWndBk] : m_colors[m_item];
}

COLORREF CColorPageModel::Background() const {
    return m_item == kWindowItem ? m_colors[CMarketBook::kWndBk] : m_colors[CMarketBook::kBk1 + m_item];
}

void CColorPageModel::ChooseForeground(COLORREF c) {
    if (m_item < kWindowItem) m_colors[m_item] = c;
}

void CColorPageModel::ChooseBackground(COLORREF c) {
    if (m_item == kWindowItem)
        m_colors[CMarketBook::kWndBk] = c;
    else
        m_colors[CMarketBook::kBk1 + m_item] = c;
}

void CColorPageModel::Reset() {
    std::copy(std::begin(CMarketBook::kDefaultColors), std::end(CMarketBook::kDefaultColors), m_colors);
    m_item = 0;
}

int CColorPageModel::ListIndex(COLORREF c) {
    for (int i = 0; i < 16; ++i)
        if (kColorListColors[i] == c) return i;
    return -1;
}

CExchPageModel::CExchPageModel(int count, const int* ids) {
    for (int i = 0; i < count && ids; ++i) {
        if (ids[i] < 0 || ids[i] >= kExchColumnCount) continue;
        m_chosen.push_back(ids[i]);
        m_selected[ids[i]] = true;
    }
}

std::vector<int> CExchPageModel::Available() const {
    std::vector<int> ids;
    for (int id = 0; id < kExchColumnCount; ++id)
        if (!m_selected[id]) ids.push_back(id);
    return ids;
}

void CExchPageModel::Add(const std::vector<int>& ids) {
    for (int id : ids) {
        if (id < 0 || id >= kExchColumnCount || m_selected[id]) continue;
        m_chosen.push_back(id);
        m_selected[id] = true;
    }
}

void CExchPageModel::Insert(const std::vector<int>& ids, int caret) {
    caret = std::clamp(caret, 0, static_cast<int>(m_chosen.size()));
    // Walking backwards with a fixed caret keeps the given order: 5 and 6 put at 1 into {1, 2}
    // give {1, 6, 2} and then {1, 5, 6, 2}.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        if (*it < 0 || *it >= kExchColumnCount || m_selected[*it]) continue;
        m_chosen.insert(m_chosen.begin() + caret, *it);
        m_selected[*it] = true;
    }
}

void CExchPageModel::Delete(const std::vector<int>& indexes) {
    std::vector<int> sorted = indexes;
    // Highest index first, so that an erase doesn't shift the positions still to come. Repeats are
    // dropped, or a neighbour would go too: 0 and 2 out of {4, 7, 9} leave {7}.
    std::sort(sorted.rbegin(), sorted.rend());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    for (int i : sorted) {
        if (i < 0 || i >= static_cast<int>(m_chosen.size())) continue;
        m_selected[m_chosen[static_cast<std::size_t>(i)]] = false;
        m_chosen.erase(m_chosen.begin() + i);
    }
}

void CExchPageModel::AddAll() { Add(Available()); }

void CExchPageModel::ClearAll() {
    m_chosen.clear();
    std::fill(std::begin(m_selected), std::end(m_selected), false);
}

namespace {

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

CWatchListModel::CWatchListModel(const std::list<std::string>& ids) {
    for (const std::string& id : ids) m_items.push_back(Upper(id));
    std::sort(m_items.begin(), m_items.end());
}

bool CWatchListModel::Add(const std::string& text) {
    if (text.empty()) return false;
    for (const std::string& item : m_items)
        if (SameText(item, text)) return false;
    // Inserting at the upper bound keeps the items sorted, which the next insertion relies on.
    m_items.insert(std::upper_bound(m_items.begin(), m_items.end(), text), text);
    return true;
}

int CWatchListModel::Remove(int index) {
    const int n = static_cast<int>(m_items.size());
    if (index < 0 || index >= n) return -1;
    m_items.erase(m_items.begin() + index);
    if (m_items.empty()) return -1;
    // The item that moved up into the gap, or the new last one: removing index 2 of three selects
    // 1.
    return std::min(index, static_cast<int>(m_items.size()) - 1);
}

std::list<std::string> CWatchListModel::Result() const {
    std::list<std::string> out;
    for (const std::string& item : m_items)
        if (!item.empty()) out.push_back(item);
    return out;
}
