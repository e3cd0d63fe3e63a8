#pragma once
// The history of the active list: copies of the active list made by
// assignment, so an entry and the active list may hold the same server
// instance, and a current position (-1 while empty). The list browser's back
// and forward buttons step through it; every command that makes a new
// version of the active list pushes that version.
#include <memory>
#include <vector>

#include "lists/ISList.h"

class CListHistory {
public:
    CListHistory() = default;
    CListHistory(const CListHistory&) = delete;
    CListHistory& operator=(const CListHistory&) = delete;
    ~CListHistory();

    // Drops every entry after the current position and appends a copy of
    // `active`, which becomes the current entry. A dropped entry releases
    // its instance only when neither `active` nor a kept entry holds it.
    void Push(const CISList& active);
    // Deletes every entry; one holding `active`'s instance gives the number
    // up first, so the active list keeps its instance.
    void Clear(const CISList& active);
    // Deletes every entry, releasing their instances (leaving the program:
    // the session is logged off by then, so nothing is sent).
    void DeleteAll();
    // From the current position back to entry 0: the first entry that is
    // neither a search result nor a quick-filter result; with `select` the
    // position moves to it. When none qualifies, entry 0. Null when empty or
    // the position lies outside.
    CISList* GetEntry(bool select);
    // One back / one forward: the entry there, or null (without moving)
    // when the history is empty or the new position lies outside it. The
    // entry left behind first takes the state of `active` when both hold one
    // instance: what was done to that version in place (symbols typed,
    // pasted or cleared, a save) stays with it, its count and its modified
    // flag too, so that it is asked about again when it is stepped back to.
    CISList* Back(const CISList& active);
    CISList* Forward(const CISList& active);
    // What the history buttons show.
    bool CanGoBack() const { return Count() >= 2 && m_position > 0; }
    bool CanGoForward() const { return Count() >= 2 && m_position < Count() - 1; }

    // True when an entry holds server instance `instance`.
    bool Holds(int instance) const;

    int Count() const { return static_cast<int>(m_entries.size()); }
    int Position() const { return m_position; }
    CISList* Entry(int index) const {
        return index >= 0 && index < Count() ? m_entries[static_cast<size_t>(index)].get() : nullptr;
    }

private:
    CISList* Step(const CISList& active, int by);

    std::vector<std::unique_ptr<CISList>> m_entries;
    int m_position = -1;
};
