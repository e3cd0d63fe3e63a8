/*
 * Keeps the items, selection and list sets of a combo of stored lists and carries out what
 * choosing one does. Reload fills m_items, m_listIds and m_listReply together: item 0 means no
 * list, and item k + 1 belongs to id k and reply row k. A name that no item begins with is added
 * behind them as an extra item without an id. SelectionChanged turns an item back into its id and
 * row, then drives the program through the host callbacks, each of which may be left unset.
 */
#include "shell/ListCombo.h"

#include "server/CallBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

namespace {

bool EqualNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

bool StartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && strncasecmp(text.c_str(), prefix.c_str(), prefix.size()) == 0;
}

int AccessOf(const std::string& rights) {
    if (EqualNoCase(rights, "shared")) return 1;
    if (EqualNoCase(rights, "read_only")) return 2;
    if (EqualNoCase(rights, "public")) return 3;
    if (EqualNoCase(rights, "shared d&e")) return 4;
    return 0;
}

// "2026-11-30 ..." -> 20261130.
int DateOf(const std::string& text) {
    // substr throws when its start lies beyond the end, so the text needs at least 8 characters.
    // ReadRowProperties passes only texts longer than 9.
    const int year = std::atoi(text.substr(0, 4).c_str());
    const int month = std::atoi(text.substr(5, 2).c_str());
    const int day = std::atoi(text.substr(8, 2).c_str());
    return year * 10000 + month * 100 + day;
}

} // namespace

CListComboModel::CListComboModel(ListComboHost host) : m_host(std::move(host)) {
    m_items.push_back(kNoListItem);
    m_selection = 0;
}

CListComboModel::~CListComboModel() = default;

std::string CListComboModel::Text() const {
    return m_selection >= 0 && m_selection < static_cast<int>(m_items.size()) ? m_items[m_selection] : std::string();
}

// Item 0 and an extra item added after the stored lists have no id and give -1.
int CListComboModel::ListIdOfItem(int item) const {
    const int k = item - 1;
    return k >= 0 && k < static_cast<int>(m_listIds.size()) ? m_listIds[k] : -1;
}

// The first item that begins with the name wins, in any case, so "Tech" can find "Tech Stocks". An
// empty name would match item 0.
int CListComboModel::FindPrefix(const std::string& name) const {
    for (size_t i = 0; i < m_items.size(); ++i)
        if (StartsWithNoCase(m_items[i], name)) return static_cast<int>(i);
    return -1;
}

int CListComboModel::AddItem(const std::string& text) {
    m_items.push_back(text);
    return static_cast<int>(m_items.size()) - 1;
}

void CListComboModel::DeleteItem(int item) {
    if (item < 0 || item >= static_cast<int>(m_items.size())) return;
    m_items.erase(m_items.begin() + item);
    // Later items move up by one, so the selection follows its item or is lost with it. m_listIds
    // is not adjusted, which is why only the extra item, which has no id, is deleted this way.
    if (m_selection == item)
        m_selection = -1;
    else if (m_selection > item)
        --m_selection;
}

// The extra item must stay while it is selected, since the combo's text is read from it.
void CListComboModel::DropExtraUnlessSelected() {
    if (m_extraItem >= 0 && m_extraItem != m_selection) {
        DeleteItem(m_extraItem);
        m_extraItem = -1;
    }
}

std::string CListComboModel::ReloadCall() const {
    CallBuilder call("doc_view");
    call.Str("LIST");
    // Set 0 stands for the most recent lists and is sent as a null argument. Without the
    // showHiddenLists callback the switch is sent as "N".
    if (m_currentSet == 0)
        call.Null();
    else
        call.Int(m_currentSet);
    call.Str(m_host.showHiddenLists && m_host.showHiddenLists() ? "Y" : "N");
    return call.Text();
}

void CListComboModel::Reload() {
    m_items.clear();
    m_listIds.clear();
    m_listReply.reset();
    m_extraItem = -1;
    m_items.push_back(kNoListItem);
    m_selection = -1;

    std::string call = ReloadCall();
    if (m_host.query) m_listReply.reset(m_host.query(call));
    if (m_listReply) {
        // Both vectors grow by one for each row, even if an id reads as 0. Skipping a row in one
        // of them would make SelectionChanged load the wrong list.
        for (int row = 0; row < m_listReply->GetStoredRowCount(); ++row) {
            AddItem(m_listReply->GetField(row, "List Title"));
            m_listIds.push_back(std::atoi(m_listReply->GetCell(row, 0).c_str()));
        }
    }

    const std::string name = m_host.activeListName ? m_host.activeListName() : std::string();
    // An active list that is unnamed or called "(untitled)" selects item 0. Any other name is
    // looked up and, if no item begins with it, becomes the extra item, so the combo can still
    // show it.
    if (!name.empty() && !EqualNoCase(name, "(untitled)")) {
        const int at = FindPrefix(name);
        if (at >= 0) {
            m_selection = at;
        } else {
            m_extraItem = AddItem(name);
            m_selection = m_extraItem;
        }
    } else {
        m_selection = 0;
    }
}

void CListComboModel::ShowName(const std::string& name) {
    if (name.empty()) {
        m_selection = 0;
        m_shownName.clear();
        return;
    }
    if (Text() == name) return;
    const int at = FindPrefix(name);
    if (at < 0) {
        m_selection = -1;
        m_extraItem = AddItem(name);
        m_selection = m_extraItem;
    } else {
        m_selection = at;
        // Runs after the selection has moved; before that the extra item could still be the
        // selected one and would be kept.
        DropExtraUnlessSelected();
    }
    m_shownName = name;
}

void CListComboModel::DropDown() {
    // Only this method sets m_loadedOnce. A Reload made by SetMenuCommand does not count, so the
    // first drop-down after choosing a set loads again.
    if (!m_loadedOnce || m_currentSet == 0) Reload();
    m_loadedOnce = true;
}

LIST_ROW_PROPERTIES CListComboModel::ReadRowProperties(const CResultSet& reply, int row,
                                                       const std::function<int(const std::string&)>& listTypeOf) {
    LIST_ROW_PROPERTIES p;
    p.name = reply.GetField(row, "List Name");
    p.access = AccessOf(reply.GetField(row, "Rights"));
    const std::string type = reply.GetField(row, "List Type");
    p.listType = listTypeOf ? listTypeOf(type) : 1;
    p.editable = EqualNoCase(reply.GetField(row, "Owner"), "yes");
    p.sendTo = EqualNoCase(reply.GetField(row, "Send To"), "y");
    p.history = EqualNoCase(reply.GetField(row, "History"), "y");
    p.isStatic = EqualNoCase(reply.GetField(row, "Static"), "y");
    p.sticky = EqualNoCase(reply.GetField(row, "sticky"), "y");
    p.color = static_cast<int>(std::atol(reply.GetField(row, "Color Value").c_str()));
    const std::string last = reply.GetField(row, "Last Date");
    // A date needs its ten characters, as in "2026-11-30"; with anything shorter hasLastDate stays
    // false and lastDate 0.
    if (last.size() > 9) {
        p.hasLastDate = true;
        p.lastDate = DateOf(last);
    }
    // hasListSet lets the receiver tell a reply without this column from one whose set is 0.
    if (reply.FindColumn("List Set") >= 0) {
        p.hasListSet = true;
        p.listSet = std::atoi(reply.GetField(row, "List Set").c_str());
    }
    return p;
}

void CListComboModel::SelectionChanged(int item) {
    // An item outside the range leaves the selection alone, and the steps below run for the item
    // already selected.
    if (item >= 0 && item < static_cast<int>(m_items.size())) m_selection = item;
    const std::string text = Text();
    if (text == kNoListItem) {
        if (m_host.resetActiveList) m_host.resetActiveList();
        if (m_host.updateListCaptions) m_host.updateListCaptions(true, false, false);
        if (m_host.clearListHistory) m_host.clearListHistory();
    } else if (m_selection >= 1 && m_selection - 1 < static_cast<int>(m_listIds.size())) {
        const int row = m_selection - 1;
        // The save prompt comes before the load, which replaces the active list. A refusal skips
        // the load and everything that depends on it; an unset callback counts as consent.
        const bool saved = !m_host.saveModifiedList || m_host.saveModifiedList();
        if (saved && m_host.loadActiveList && m_host.loadActiveList(m_listIds[row])) {
            LIST_ROW_PROPERTIES props;
            if (m_listReply && row < m_listReply->GetStoredRowCount())
                props = ReadRowProperties(*m_listReply, row, m_host.listTypeOf);
            if (m_host.applyProperties) m_host.applyProperties(text, props);
            const int before = m_host.activeListPosition ? m_host.activeListPosition() : -1;
            // Only a position above 0 raises the question. Any answer but Yes, or no callback to
            // ask with, restarts the browsing.
            if (before > 0 && !(m_host.askContinueBrowsing && m_host.askContinueBrowsing()) && m_host.restartBrowsing)
                m_host.restartBrowsing();
            if (m_host.updateListCaptions) m_host.updateListCaptions(true, true, true);
            m_shownName = text;
            if (m_host.showListViewer) m_host.showListViewer();
        }
    }
    if (m_host.focusMainWindow) m_host.focusMainWindow();
    DropExtraUnlessSelected();
}

std::vector<LIST_SET_MENU_ITEM> CListComboModel::SetMenu() {
    std::vector<LIST_SET_MENU_ITEM> menu;
    menu.push_back({"Most Recent", kMostRecentCommand, m_currentSet == 0});
    if (!m_setsFetched) {
        // Set before the query, so a failed fetch is not tried again and the menu keeps just its
        // first entry.
        m_setsFetched = true;
        std::string call = CallBuilder("doc_view_sets").Text();
        if (m_host.query) m_setReply.reset(m_host.query(call));
    }
    if (!m_setReply) return menu;
    const int rows = std::min(m_setReply->GetStoredRowCount(), kMaxSets);
    for (int row = 0; row < rows; ++row) {
        if (!EqualNoCase(m_setReply->GetField(row, "doc_type"), "list")) continue;
        int setId = 0;
        const bool hasId = m_setReply->GetIntField(row, "set_id", &setId);
        // The command carries the reply row, not the place in the menu, because rows of other
        // types are skipped: lists in rows 0 and 2 get 34552 and 34554. SetMenuCommand subtracts
        // the base to find the row again.
        menu.push_back({m_setReply->GetField(row, "set_desc"), kFirstSetCommand + row,
                        hasId && m_currentSet != 0 && setId == m_currentSet});
    }
    return menu;
}

void CListComboModel::SetMenuCommand(int command) {
    if (command == kMostRecentCommand) {
        m_currentSet = 0;
        Reload();
        // Reload selects by the active list's name; this goes back to the name last shown, adding
        // it as an extra item if the new set has no match.
        ShowName(m_shownName);
        return;
    }
    const int row = command - kFirstSetCommand;
    // The reply exists only after SetMenu has fetched it, so a set command before that does
    // nothing. An id that cannot be read leaves the current set in place.
    if (!m_setReply || row < 0 || row >= m_setReply->GetStoredRowCount()) return;
    int setId = 0;
    if (!m_setReply->GetIntField(row, "set_id", &setId)) return;
    m_currentSet = setId;
    Reload();
    ShowName(m_shownName);
}
