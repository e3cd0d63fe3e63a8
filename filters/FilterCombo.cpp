/*
 * Models a filter combo box: a list of titles from the server, the current selection and the
 * actions behind a choice. Fill queries the chosen set and rebuilds the list, with the "no filter"
 * entry first. Refresh then selects the active filter, adding a temporary entry at the end if its
 * title isn't listed. SetText and Choose move the selection and drop that entry once it is no
 * longer selected.
 */
#include "filters/FilterCombo.h"

#include "platform/base/KestroDoc.h"
#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

#include <cstdlib>

CFilterComboModel::CFilterComboModel(FilterComboHost host) : m_host(std::move(host)) {}
CFilterComboModel::~CFilterComboModel() = default;

// Rights text that matches none of the four, including empty text, gives 0.
int CFilterComboModel::AccessOf(const std::string& rights) {
    using session_text::EqualNoCase;
    if (EqualNoCase(rights, "shared")) return 1;
    if (EqualNoCase(rights, "read_only")) return 2;
    if (EqualNoCase(rights, "public")) return 3;
    if (EqualNoCase(rights, "shared d&e")) return 4;
    return 0;
}

void CFilterComboModel::Fill() {
    // Entry 0 has no reply row, so entry i belongs to m_rows[i - 1]. Untitled rows are skipped,
    // which is why the row numbers are stored at all.
    m_entries.assign(1, kNoFilter);
    m_rows.clear();
    m_temporary = -1;
    m_reply.reset();
    std::string call = BuildCall("doc_view", "FILTER", m_set, "N");
    if (m_host.query) m_reply.reset(m_host.query(call));
    // Without a reply the list holds just the "no filter" entry.
    if (!m_reply) return;
    for (int r = 0; r < m_reply->GetStoredRowCount(); ++r) {
        const std::string title = m_reply->GetField(r, "Filter Title");
        if (session_text::EqualNoCase(title, CKestroDoc::kUntitled)) continue;
        m_entries.push_back(title);
        m_rows.push_back(r);
    }
}

void CFilterComboModel::Create() {
    m_set = kMyFilters;
    Fill();
    bool own = false;
    for (int r = 0; m_reply && r < m_reply->GetStoredRowCount(); ++r)
        own |= !session_text::EqualNoCase(m_reply->GetField(r, "Filter Title"), CKestroDoc::kUntitled) &&
               session_text::EqualNoCase(m_reply->GetField(r, "Category"), "My Filters");
    // Switches to the library only when a reply came and no titled row in it has the category "My
    // Filters"; a failed query keeps the first set.
    if (m_reply && !own) m_set = kFilterLibrary;
    m_selection = 0;
}

// Returns the first entry that begins with the text, so "Growth" can find "Growth 2" if that comes
// earlier. Empty text matches entry 0.
int CFilterComboModel::FindPrefix(const std::string& text) const {
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].size() >= text.size() &&
            session_text::EqualNoCase(std::string_view(m_entries[i]).substr(0, text.size()), text))
            return static_cast<int>(i);
    return -1;
}

void CFilterComboModel::Refresh() {
    Fill();
    const std::string title = m_host.activeFilterTitle ? m_host.activeFilterTitle() : std::string();
    if (title.empty()) {
        m_selection = 0;
        return;
    }
    m_selection = FindPrefix(title);
    if (m_selection < 0) {
        m_entries.push_back(title);
        m_selection = m_temporary = static_cast<int>(m_entries.size()) - 1;
    }
}

void CFilterComboModel::DropTemporary() {
    // A selected temporary entry stays, since it is the one on display.
    if (m_temporary < 0 || m_temporary == m_selection) return;
    m_entries.erase(m_entries.begin() + m_temporary);
    if (m_selection > m_temporary) --m_selection;
    m_temporary = -1;
}

void CFilterComboModel::SetText(const std::string& text) {
    if (text.empty()) {
        m_selection = 0;
    } else if (m_selection < 0 || m_entries[static_cast<size_t>(m_selection)] != text) {
        const int at = FindPrefix(text);
        if (at >= 0) m_selection = at;
    }
    DropTemporary();
}

void CFilterComboModel::Choose(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size())) return;
    m_selection = index;
    if (m_entries[static_cast<size_t>(index)] == kNoFilter) {
        if (m_host.clearActiveFilter) m_host.clearActiveFilter();
        DropTemporary();
        return;
    }
    const size_t at = static_cast<size_t>(index - 1);
    // The temporary entry lies past the end of m_rows, so choosing it loads nothing.
    if (index >= 1 && at < m_rows.size() && m_reply && m_rows[at] < m_reply->GetStoredRowCount()) {
        // A false result from the host stops the load before the active filter is replaced.
        if (m_host.saveModifiedFilter && !m_host.saveModifiedFilter()) return;
        const int row = m_rows[at];
        const std::string idText = m_reply->GetField(row, "ID");
        char* end = nullptr;
        const long long parsed = std::strtoll(idText.c_str(), &end, 10);
        // The whole text must be a number from 1 to 0x7FFFFFFF: "12a" and empty text both become
        // 0, and nothing is loaded.
        const int id = end && *end == '\0' && parsed > 0 && parsed <= 0x7FFFFFFF ? static_cast<int>(parsed) : 0;
        if (id > 0 && m_host.loadAndRun)
            m_host.loadAndRun(id, m_reply->GetField(row, "Filter Name"), m_entries[static_cast<size_t>(index)],
                              AccessOf(m_reply->GetField(row, "Rights")));
    }
    DropTemporary();
}

void CFilterComboModel::SetSet(int set) {
    // Any value other than kFilterLibrary counts as kMyFilters.
    m_set = set == kFilterLibrary ? kFilterLibrary : kMyFilters;
    Refresh();
}
