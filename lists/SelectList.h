#pragma once
// The cores of two small list dialogs.
//
// CGetListModel ("Select List"): picks one stored server list, grouped by
// document set ("Most Recent" first, or only "My Lists" in save mode), and
// gives back its id and stored properties.
//
// CListChangesModel ("Load List"): which version of a stored list to load:
// the current one, the one valid on a past date, or the additions or
// deletions over a date range; LoadListVersion then loads it into a list.
#include <memory>
#include <string>
#include <vector>

#include "server/ResultSet.h"

class CISList;

class CGetListModel {
public:
    CGetListModel();
    ~CGetListModel();

    // Fills the categories and the first category's lists.
    void Open();
    // Another category chosen: its lists.
    void ChooseCategory(int index);
    // OK with list entry `index` (-1: none): the outputs.
    void Accept(int index);

    const std::vector<std::string>& Categories() const { return m_categories; }
    const std::vector<std::string>& Titles() const { return m_titles; }
    int Category() const { return m_category; }

    // in
    int m_ownListsOnly = 0;
    // out
    std::string m_title;
    std::string m_name;
    int m_listId = -1;
    std::string m_rights;
    int m_history = 0;
    int m_sendTo = 0;
    int m_listType = 0;

private:
    void Fill(int setId);
    std::vector<std::string> m_categories;
    std::vector<int> m_setIds;
    std::vector<std::string> m_titles;
    std::unique_ptr<CResultSet> m_lists;
    int m_category = 0;
};

// The controls of "Load List".
namespace listchanges {
enum : int {
    kAdditions = 1893,
    kDeletions = 1894,
    kCurrentVersion = 1895,
    kPreviousVersion = 1896,
    kFromDate = 1911,
    kToDate = 1912,
    kFromLabel = 1920,
    kToLabel = 1921,
};
enum Mode : int { Additions = 0, Deletions = 1, CurrentVersion = 2, PreviousVersion = 3 };
}  // namespace listchanges

class CListChangesModel {
public:
    // Takes the active list's stored id and title when no list was given;
    // the mode starts at the current version.
    void Open(const CISList& activeList);
    // A radio button (its control id) chosen.
    void Choose(int radioId);
    std::string Caption() const;
    bool IsEnabled(int controlId) const;
    // The text of the "To:" label.
    std::string ToLabel() const { return m_mode == listchanges::PreviousVersion ? "As Of:" : "To:"; }

    int m_fromDate = 0;  // YYYYMMDD
    int m_toDate = 0;    // YYYYMMDD
    int m_listId = 0;
    std::string m_title;
    int m_mode = listchanges::Additions;
};

// Loads the chosen version of stored list `listId` into `list` (which gets
// an instance first): the current version, the version of `toDate`, or the
// additions or deletions from `fromDate` to `toDate`. False without a reply;
// the list then keeps its title and properties.
bool LoadListVersion(CISList& list, int listId, int mode, int fromDate, int toDate);
