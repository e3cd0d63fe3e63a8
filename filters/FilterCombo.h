#pragma once
// The "Load Filter" toolbar combo's decisions: the user's saved server
// filters of one set (1 "My Filters", 2 "Filter Library") from
// "doc_view('FILTER',<set>,'N')", entry 0 " <no filter>", a temporary entry
// for an active filter's title that is not listed, and what choosing an
// entry does. The window (filterwnd/FilterCombo.h) shows the entries.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

struct FilterComboHost {
    std::function<CResultSet*(std::string& call)> query;
    // The save question for a changed active filter; false when refused.
    std::function<bool()> saveModifiedFilter;
    // Loads saved filter `id` into the active filter and runs it over the
    // active list (access from the row's "Rights").
    std::function<void(int id, const std::string& name, const std::string& title, int access)> loadAndRun;
    // Empties the active filter (the server's work filter is not touched).
    std::function<void()> clearActiveFilter;
    std::function<std::string()> activeFilterTitle;
};

class CFilterComboModel {
public:
    static constexpr const char* kNoFilter = " <no filter>";
    enum { kMyFilters = 1, kFilterLibrary = 2 };

    explicit CFilterComboModel(FilterComboHost host);
    ~CFilterComboModel();

    // The first fill, from set 1; a user without own filters gets set 2 on
    // later refreshes.
    void Create();
    // Reads the set again and shows the active filter's title.
    void Refresh();
    // Shows a text: empty selects entry 0, else the first entry beginning
    // with it; a temporary entry no longer selected goes.
    void SetText(const std::string& text);
    // The user chose entry `index`.
    void Choose(int index);
    void SetSet(int set);

    int Set() const { return m_set; }
    const std::vector<std::string>& Entries() const { return m_entries; }
    int Selection() const { return m_selection; }
    int TemporaryEntry() const { return m_temporary; }

    // "Rights" to an access code, without regard to case.
    static int AccessOf(const std::string& rights);

private:
    void Fill();
    int FindPrefix(const std::string& text) const;
    void DropTemporary();
    FilterComboHost m_host;
    int m_set = kMyFilters;
    std::unique_ptr<CResultSet> m_reply;
    std::vector<int> m_rows;
    std::vector<std::string> m_entries;
    int m_selection = 0;
    int m_temporary = -1;
};
