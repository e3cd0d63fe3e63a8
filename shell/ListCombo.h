#pragma once
// The "Load List" toolbar combo without its window: the user's stored lists
// as items (item 0 is " <no list file>"), the server list id behind each
// item, the list set whose lists are shown, the name kept in step with the
// active list, what choosing an item does, and the list-set menu. The window
// (app/ui/ListCombo) draws the items and forwards its events here.
#include "server/ResultSet.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The properties of one row of the list call, as the active list takes them.
struct LIST_ROW_PROPERTIES {
    std::string name;  // "List Name"
    int access = 0;    // "Rights": "shared" 1, "read_only" 2, "public" 3, "shared d&e" 4, else 0
    int listType = 1;  // "List Type" as its type code
    bool editable = false; // "Owner" is "yes"
    bool sendTo = false;
    bool history = false;
    bool isStatic = false;
    bool sticky = false;
    int color = 0;        // "Color Value", 0 when missing
    bool hasLastDate = false;
    int lastDate = 0;     // "Last Date" YYYY-MM-DD as YYYYMMDD (only when longer than 9)
    bool hasListSet = false;
    int listSet = 0;      // "List Set", when the column exists
};

// What the combo asks of the program.
struct ListComboHost {
    // A data-server query (connected only); the caller owns the reply.
    std::function<CResultSet*(std::string& call)> query;
    // The document manager's "Show Hidden Lists" switch.
    std::function<bool()> showHiddenLists;
    // The active list's name.
    std::function<std::string()> activeListName;
    // The type code of a "List Type" name (the server's list types).
    std::function<int(const std::string& typeName)> listTypeOf;
    // The save prompt for a changed stock list; false when refused.
    std::function<bool()> saveModifiedList;
    // Loads the stored list as the active list; false when it failed.
    std::function<bool(int listId)> loadActiveList;
    // After a load: the active list takes the item text as its name and the
    // row's properties.
    std::function<void(const std::string& itemText, const LIST_ROW_PROPERTIES& props)> applyProperties;
    // The active list's browse position from before the load.
    std::function<int()> activeListPosition;
    // "Continue browsing list from previous position?"; true for Yes.
    std::function<bool()> askContinueBrowsing;
    // The active list forgets its position; the server cursor is reset.
    std::function<void()> restartBrowsing;
    // " <no list file>" was chosen: reset the active list.
    std::function<void()> resetActiveList;
    // UpdateListCaptions(refresh, reset, push).
    std::function<void(bool refresh, bool reset, bool push)> updateListCaptions;
    std::function<void()> clearListHistory;
    std::function<void()> showListViewer;
    std::function<void()> focusMainWindow;
};

// One entry of the list-set menu.
struct LIST_SET_MENU_ITEM {
    std::string text;
    int command = 0;
    bool checked = false;
};

class CListComboModel {
public:
    static constexpr const char* kNoListItem = " <no list file>";
    static constexpr int kMostRecentCommand = 34551;
    static constexpr int kFirstSetCommand = 34552;
    static constexpr int kMaxSets = 25;
    static constexpr int kMsgShowName = 1025;
    static constexpr int kMsgReload = 1026;

    explicit CListComboModel(ListComboHost host);
    ~CListComboModel();

    // The items and the selection (-1: none).
    const std::vector<std::string>& Items() const { return m_items; }
    int Selection() const { return m_selection; }
    // The combo's text: the selected item's, empty without a selection.
    std::string Text() const;
    // The server list id of item k (k >= 1), -1 outside the id array.
    int ListIdOfItem(int item) const;
    int CurrentSet() const { return m_currentSet; }
    const std::string& ShownName() const { return m_shownName; }
    int ExtraItem() const { return m_extraItem; }

    // The list call for the current set and the hidden-lists switch.
    std::string ReloadCall() const;
    // Reloads the items from the server (message 1026).
    void Reload();
    // Shows a list name (message 1025).
    void ShowName(const std::string& name);
    // The combo drops down: reloads when never loaded, or always with set 0.
    void DropDown();
    // The user chose item `item`.
    void SelectionChanged(int item);

    // The list-set menu: "Most Recent" and the list sets among the first 25
    // rows of "doc_view_sets()" (fetched once), the current one checked.
    std::vector<LIST_SET_MENU_ITEM> SetMenu();
    // A menu command: 34551 shows the most recent lists, 34552 + row a set.
    void SetMenuCommand(int command);

    // Reads the properties of reply row `row`.
    static LIST_ROW_PROPERTIES ReadRowProperties(const CResultSet& reply, int row,
                                                 const std::function<int(const std::string&)>& listTypeOf);

private:
    int FindPrefix(const std::string& name) const;
    int AddItem(const std::string& text);
    void DeleteItem(int item);
    void DropExtraUnlessSelected();

    ListComboHost m_host;
    std::vector<std::string> m_items;
    std::vector<int> m_listIds; // item k + 1
    int m_selection = -1;
    std::string m_shownName;
    int m_currentSet = 0;
    int m_extraItem = -1;
    bool m_loadedOnce = false;
    std::unique_ptr<CResultSet> m_listReply;
    std::unique_ptr<CResultSet> m_setReply;
    bool m_setsFetched = false;
};
