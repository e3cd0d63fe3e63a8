// The hub's work list on the data server.
#include "quotes/ServerQuoteList.h"

#include "server/CallBuilder.h"
#include "server/ResultSet.h"
#include "server/WorkListInstances.h"

#include <algorithm>
#include <memory>

// Destruction sends no call, so an owner that wants the list on the server reset calls
// ReleaseInstance first.
ServerQuoteList::~ServerQuoteList() = default;

// Success means only that a reply came back; its contents are dropped unread. Without a query
// function the answer is false.
bool ServerQuoteList::Run(const std::string& call) {
    if (!m_query) return false;
    return m_query(call) != nullptr;
}

void ServerQuoteList::EnsureInstance(int smallest) {
    if (m_instance > 0) return;
    // The same counter as every other work-list handle of the process: the
    // server lists the numbers already taken and they are skipped.
    std::unique_ptr<CResultSet> table = m_query ? m_query(BuildCall("work_list_clear", 0)) : nullptr;
    // The floor is applied after the allocation: an allocated 1 with `smallest` 2 gives instance
    // 2. A failed query passes null to the allocator.
    m_instance = std::max(worklist::AllocateInstanceId(table.get()), smallest);
}

void ServerQuoteList::ReleaseInstance() {
    if (m_instance <= 0) return;
    Run(BuildCall("work_list_reset", m_instance));
    // The id is forgotten even when the reset call fails, so the next EnsureInstance allocates
    // again.
    m_instance = -1;
}

void ServerQuoteList::Reset(int smallest) {
    // Taking an instance replaces the clear here; only a list already held is cleared by its own
    // number.
    if (m_instance <= 0) {
        EnsureInstance(smallest);
        return;
    }
    Run(BuildCall("work_list_clear", m_instance));
}

void ServerQuoteList::ClearDetail() {
    if (m_instance > 0) Run(BuildCall("work_list_clear_detail", m_instance));
}

bool ServerQuoteList::AddSymbol(const std::string& symbol) {
    EnsureInstance();
    return Run(BuildCall("work_list_add", m_instance, "~", symbol));
}

bool ServerQuoteList::AddSymbols(const std::vector<std::string>& symbols) {
    EnsureInstance();
    bool ok = true;
    for (std::size_t first = 0; first < symbols.size(); first += kAddBatch) {
        const std::size_t last = std::min(symbols.size(), first + kAddBatch);
        std::string joined;
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) joined += '~';
            joined += symbols[i];
        }
        // Run stands before `ok`, so a failed batch does not keep later ones from being sent: 250
        // symbols go as 100, 100 and 50.
        ok = Run(BuildCall("work_list_add", m_instance, "~", joined)) && ok;
    }
    return ok;
}

bool ServerQuoteList::DeleteSymbol(const std::string& symbol) {
    if (m_instance <= 0) return false;
    return Run(BuildCall("work_list_delete", m_instance, "~", symbol));
}

void ServerQuoteList::DeleteSymbols(const std::vector<std::string>& symbols) {
    if (m_instance <= 0) return;
    // Repeats are dropped before batching, in first-seen order, so 45 different symbols go as 20,
    // 20 and 5.
    std::vector<std::string> unique;
    for (const auto& s : symbols)
        if (std::find(unique.begin(), unique.end(), s) == unique.end()) unique.push_back(s);
    for (std::size_t first = 0; first < unique.size(); first += kDeleteBatch) {
        const std::size_t last = std::min(unique.size(), first + kDeleteBatch);
        std::string joined;
        for (std::size_t i = first; i < last; ++i) {
            if (i > first) joined += '~';
            joined += unique[i];
        }
        Run(CallBuilder("work_list_delete").Spaced().Int(m_instance).Str("~").Str(joined).Text());
    }
}

void ServerQuoteList::Merge(int other) {
    EnsureInstance();
    Run(BuildCall("work_list_merge", m_instance, other));
}
