#pragma once
// The server quote list: the work-list instance on the data server that holds
// the symbols the hub polls. Only the list operations the hub uses.
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CResultSet;

class ServerQuoteList {
public:
    using Query = std::function<std::unique_ptr<CResultSet>(const std::string& call)>;
    static constexpr std::size_t kDeleteBatch = 20;
    static constexpr std::size_t kAddBatch = 100;

    ServerQuoteList() = default;
    ~ServerQuoteList();
    ServerQuoteList(const ServerQuoteList&) = delete;
    ServerQuoteList& operator=(const ServerQuoteList&) = delete;

    void SetQuery(Query query) { m_query = std::move(query); }
    // The instance id (-1 when none).
    int Instance() const { return m_instance; }
    // Takes a number from the process-wide allocator (at least `smallest`)
    // when there is none.
    void EnsureInstance(int smallest = 2);
    // "work_list_reset(%d)" and the instance id becomes -1.
    void ReleaseInstance();
    // Clears the instance on the server ("work_list_clear(%d)"), or takes one.
    void Reset(int smallest);
    // "work_list_clear_detail(%d)".
    void ClearDetail();
    bool AddSymbol(const std::string& symbol);
    bool AddSymbols(const std::vector<std::string>& symbols);
    bool DeleteSymbol(const std::string& symbol);
    void DeleteSymbols(const std::vector<std::string>& symbols);
    // The union of server list `other` into this one ("work_list_merge(%d,%d)").
    void Merge(int other);

private:
    bool Run(const std::string& call);

    Query m_query;
    int m_instance = -1;
};
