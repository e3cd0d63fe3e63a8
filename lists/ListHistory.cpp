// The active list's history of versions.
#include "lists/ListHistory.h"

CListHistory::~CListHistory() { DeleteAll(); }

void CListHistory::Push(const CISList& active) {
    const size_t keep = static_cast<size_t>(m_position + 1);
    for (size_t i = keep; i < m_entries.size(); ++i) {
        CISList& dropped = *m_entries[i];
        bool held = dropped.m_instanceId == active.m_instanceId;
        for (size_t k = 0; k < keep && !held; ++k) held = m_entries[k]->m_instanceId == dropped.m_instanceId;
        // Two dropped entries of one instance release it once.
        for (size_t k = keep; k < i && !held; ++k) held = m_entries[k]->m_instanceId == dropped.m_instanceId;
        if (held) dropped.m_instanceId = -1;
    }
    if (keep < m_entries.size()) m_entries.resize(keep);
    m_entries.push_back(std::make_unique<CISList>(active));
    m_position = Count() - 1;
}

void CListHistory::Clear(const CISList& active) {
    for (auto& entry : m_entries)
        if (entry->m_instanceId == active.m_instanceId) entry->m_instanceId = -1;
    m_entries.clear();
    m_position = -1;
}

void CListHistory::DeleteAll() {
    m_entries.clear();
    m_position = -1;
}

CISList* CListHistory::GetEntry(bool select) {
    if (m_entries.empty() || m_position < 0 || m_position >= Count()) return nullptr;
    int index = m_position;
    for (; index > 0; --index) {
        const CISList& entry = *m_entries[static_cast<size_t>(index)];
        if (!entry.m_isFindResult && entry.m_quickFilterButton == 0) break;
    }
    if (select) m_position = index;
    return m_entries[static_cast<size_t>(index)].get();
}

CISList* CListHistory::Step(const CISList& active, int by) {
    const int to = m_position + by;
    if (m_entries.empty() || to < 0 || to >= Count()) return nullptr;
    if (CISList* left = Entry(m_position);
        left && left->m_instanceId >= 0 && left->m_instanceId == active.m_instanceId)
        *left = active;
    m_position = to;
    return m_entries[static_cast<size_t>(to)].get();
}

CISList* CListHistory::Back(const CISList& active) {
    return Step(active, -1);
}

CISList* CListHistory::Forward(const CISList& active) {
    return Step(active, 1);
}

bool CListHistory::Holds(int instance) const {
    if (instance <= 0) return false;
    for (const auto& entry : m_entries)
        if (entry->m_instanceId == instance) return true;
    return false;
}
