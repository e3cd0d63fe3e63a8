/*
 * Splits the ten quote field codes into a chosen list in display order and an available list in
 * ascending order, and moves codes between them. Add, Insert and Remove pass list positions to
 * Take, which cuts the codes out of one list for the caller to place in the other.
 */
#include "profile/QuoteProps.h"

#include "profile/QuoteLine.h"

#include <algorithm>

namespace profile {

// The codes are tried in order from 0, so m_available starts out ascending; Remove relies on that.
CQuoteFieldChoice::CQuoteFieldChoice(const std::vector<int>& chosen) : m_chosen(chosen) {
    for (int code = 0; code < kQuoteFieldCount; ++code)
        if (std::find(chosen.begin(), chosen.end(), code) == chosen.end()) m_available.push_back(code);
}

// Cleans the selection before use: sorted, without duplicates or positions outside the list, and
// cut to kMaxQuoteFields. With from {1,3,5,7} and selection {2,0,2} it returns {1,5} and leaves
// {3,7}.
std::vector<int> CQuoteFieldChoice::Take(std::vector<int>& from, std::vector<int> selection) {
    std::sort(selection.begin(), selection.end());
    selection.erase(std::unique(selection.begin(), selection.end()), selection.end());
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [&](int i) { return i < 0 || i >= static_cast<int>(from.size()); }),
                    selection.end());
    if (selection.size() > kMaxQuoteFields) selection.resize(kMaxQuoteFields);
    std::vector<int> taken;
    for (int i : selection) taken.push_back(from[static_cast<std::size_t>(i)]);
    // Erases from the highest position down, so the positions still to be erased don't shift.
    for (auto it = selection.rbegin(); it != selection.rend(); ++it) from.erase(from.begin() + *it);
    return taken;
}

void CQuoteFieldChoice::Add(const std::vector<int>& availableSelection) {
    for (int code : Take(m_available, availableSelection)) m_chosen.push_back(code);
}

void CQuoteFieldChoice::Insert(const std::vector<int>& availableSelection, const std::vector<int>& chosenSelection) {
    // The codes go in front of the topmost valid chosen position, whatever the order of the
    // selection.
    int before = -1;
    for (int i : chosenSelection)
        if (i >= 0 && i < static_cast<int>(m_chosen.size()) && (before < 0 || i < before)) before = i;
    // Leaves before Take runs; otherwise the codes would be gone from m_available with no place to
    // go.
    if (before < 0) return;
    const std::vector<int> taken = Take(m_available, availableSelection);
    m_chosen.insert(m_chosen.begin() + before, taken.begin(), taken.end());
}

void CQuoteFieldChoice::Remove(const std::vector<int>& chosenSelection) {
    for (int code : Take(m_chosen, chosenSelection)) {
        // Finds the first larger code, which keeps m_available ascending.
        auto at = std::find_if(m_available.begin(), m_available.end(), [code](int c) { return c > code; });
        m_available.insert(at, code);
    }
}

CQuoteFieldChoice::BUTTONS CQuoteFieldChoice::Buttons(bool availableSelected, bool chosenSelected) {
    BUTTONS b;
    b.add = availableSelected;
    b.remove = chosenSelected;
    b.insert = availableSelected && chosenSelected;
    return b;
}

} // namespace profile
