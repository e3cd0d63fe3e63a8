// The server's catalogue of stock filters and the list-type look-up.
#include <memory>

#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"

// Asks for the categories first and the filters second, and returns 1 whatever the replies hold.
// The loaded flag is set only once the category reply has rows, so after an empty or failed one
// the next call asks again.
int CKestroServer::LoadFilterCatalog() {
    if (m_filterCatalogLoaded) return 1;
    std::string call = BuildCall("filter_view_cat");
    std::unique_ptr<CResultSet> set(QueryKind(call, kServerData));
    if (set && set->GetStoredRowCount() > 0) {
        const int rows = set->GetStoredRowCount();
        m_filterCatalogLoaded = 1;
        m_filterCategoryIds.assign(static_cast<size_t>(rows), 0);
        m_filterCategoryNames.assign(static_cast<size_t>(rows), std::string());
        for (int r = 0; r < rows; ++r) {
            m_filterCategoryIds[static_cast<size_t>(r)] = ReplyAtoi(set->GetField(r, "filter_cat_id"));
            m_filterCategoryNames[static_cast<size_t>(r)] = set->GetField(r, "filter_cat_name");
        }
    }
    call = BuildCall("filter_view_columns");
    set.reset(QueryKind(call, kServerData));
    if (!set || set->GetStoredRowCount() <= 0) return 1;
    const size_t rows = static_cast<size_t>(set->GetStoredRowCount());
    // These four arrays are indexed by filter id, not by row. The row count is only a first size:
    // three rows with the ids 0, 1 and 7 grow them to eight entries, and ids without a row keep an
    // empty name and zeros.
    m_filterNames.assign(rows, std::string());
    m_filterDescs.assign(rows, std::string());
    m_filterOldIds.assign(rows, 0);
    m_filterHistoryEnabled.assign(rows, 0);
    m_filterByOldNumber.assign(kOldFilterSlots, 0);
    for (size_t r = 0; r < rows; ++r) {
        const int row = static_cast<int>(r);
        const int id = ReplyAtoi(set->GetField(row, "filter_id"));
        // The bounds come before the resize below, so an absurd id in a reply can neither index
        // below zero nor make the arrays huge.
        if (id < 0 || id > kMaxFilterId) continue;
        const size_t at = static_cast<size_t>(id);
        if (at >= m_filterNames.size()) {
            m_filterNames.resize(at + 1);
            m_filterDescs.resize(at + 1);
            m_filterOldIds.resize(at + 1, 0);
            m_filterHistoryEnabled.resize(at + 1, 0);
        }
        m_filterNames[at] = set->GetField(row, "filter_name");
        m_filterDescs[at] = set->GetField(row, "filter_desc");
        const int oldId = ReplyAtoi(set->GetField(row, "old_filter_id"));
        m_filterOldIds[at] = oldId;
        m_filterHistoryEnabled[at] = session_text::EqualNoCase(set->GetField(row, "history_enabled"), "y") ? 1 : 0;
        // Maps an old number back to its filter id. When two rows give the same old number, the
        // later row wins.
        if (oldId >= 1 && oldId < kOldFilterSlots) m_filterByOldNumber[static_cast<size_t>(oldId)] = id;
    }
    return 1;
}

void CKestroServer::GetFilterName(int filterId, std::string* name) const {
    // For an id outside the catalogue *name is left untouched, so the caller's initial value
    // stands.
    if (filterId >= 0 && static_cast<size_t>(filterId) < m_filterNames.size()) *name = m_filterNames[static_cast<size_t>(filterId)];
}

void CKestroServer::GetFilterDesc(int filterId, std::string* desc) const {
    if (filterId >= 0 && static_cast<size_t>(filterId) < m_filterDescs.size()) *desc = m_filterDescs[static_cast<size_t>(filterId)];
}

int CKestroServer::IsFilterHistoryEnabled(int filterId) const {
    return filterId >= 0 && static_cast<size_t>(filterId) < m_filterHistoryEnabled.size() &&
                   m_filterHistoryEnabled[static_cast<size_t>(filterId)] != 0
               ? 1
               : 0;
}

int CKestroServer::GetFilterBitsetBytes() const {
    const int count = GetFilterCount();
    // One bit per filter, rounded up to whole bytes: 20 filters take (20 + 7) / 8 = 3. A count of
    // 8 or less gives 64 bytes.
    return count <= 8 ? 64 : (count + 7) / 8;
}

int CKestroServer::GetServerFilterId(int localNumber) const {
    // The map is empty until the filter rows have been loaded; 0 then stands for no match, as it
    // does for an unmapped number.
    if (m_filterByOldNumber.empty() || localNumber < 0 || localNumber >= kOldFilterSlots) return 0;
    return m_filterByOldNumber[static_cast<size_t>(localNumber)];
}

// Returns the id of the named list type, ignoring case, or 1 when the query, the column or the
// name is missing. The reply is kept in m_listTypes, so later calls search it without another
// query; a failed query is tried again next time.
int CKestroServer::LoadListTypes(const char* typeName) {
    if (!m_listTypes) {
        std::string call = BuildCall("lookup", "List Type");
        m_listTypes.reset(Query(call, kServerData));
        if (!m_listTypes) return 1;
    }
    const int idCol = m_listTypes->FindColumn("list_type_id");
    if (idCol < 0 || !typeName) return 1;
    for (int r = 0; r < m_listTypes->GetStoredRowCount(); ++r) {
        if (session_text::EqualNoCase(m_listTypes->GetField(r, "list_type_name"), typeName))
            return ReplyAtoi(m_listTypes->GetCell(r, idCol));
    }
    return 1;
}
