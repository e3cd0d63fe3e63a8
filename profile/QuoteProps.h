#pragma once
// The "Format" page of the Quote Properties sheet apart from its window:
// the chosen quote fields (display order) and the available ones (ascending),
// moved by "Add ->", "Insert ->" and "<- Remove", and which buttons are on.
#include <vector>

namespace profile {

class CQuoteFieldChoice {
public:
    // From the quote line's codes; every code 0-9 not chosen is available.
    explicit CQuoteFieldChoice(const std::vector<int>& chosen);

    // Selections are positions in the lists (at most 10 taken).
    void Add(const std::vector<int>& availableSelection);
    void Insert(const std::vector<int>& availableSelection, const std::vector<int>& chosenSelection);
    void Remove(const std::vector<int>& chosenSelection);

    struct BUTTONS {
        bool add = false, insert = false, remove = false;
    };
    static BUTTONS Buttons(bool availableSelected, bool chosenSelected);

    const std::vector<int>& Chosen() const { return m_chosen; }
    const std::vector<int>& Available() const { return m_available; }

private:
    std::vector<int> Take(std::vector<int>& from, std::vector<int> selection);
    std::vector<int> m_chosen, m_available;
};

// An alignment outside 0-2 is 0 (centre).
inline int CheckedAlignment(int alignment) { return alignment < 0 || alignment > 2 ? 0 : alignment; }

} // namespace profile
