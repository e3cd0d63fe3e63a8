// Work-list calls and the lists offered as "Send To" targets.
#include <algorithm>
#include <memory>

#include "platform/base/Symbols.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/SessionText.h"
#include "server/TextUtil.h"

// False comes back only when the progress callback asks to stop; batches sent before that are not
// taken back. The callback gets the number of symbols handled so far and the total, and a failed
// batch counts as handled.
bool CKestroServer::SendWorkListBatches(const char* procedure, const std::vector<std::string>& asked,
                                        int listId, const BatchProgress& progress) {
    // The server splits the batch at '~': a text that fails the symbol rule
    // would become other symbols there, so it never goes out.
    std::vector<std::string> symbols;
    symbols.reserve(asked.size());
    for (const std::string& s : asked)
        if (pv::IsValidSymbol(s)) symbols.push_back(s);
    // The total counts the texts that passed the symbol rule, so it can be smaller than the list
    // asked for. An empty list reports 0 of 0 and then sends nothing.
    if (progress && !progress(0, symbols.size())) return false;
    for (size_t first = 0; first < symbols.size(); first += kWorkListBatch) {
        const size_t last = std::min(symbols.size(), first + kWorkListBatch);
        std::string joined;
        for (size_t i = first; i < last; ++i) {
            if (i > first) joined += '~';
            joined += symbols[i];
        }
        // Two symbols A and B travel as "A~B", with the separator itself passed as the argument
        // before them.
        std::string call = CallBuilder(procedure).Spaced().Int(listId).Str("~").Str(joined).Text();
        delete RunQuery(call, kServerData, nullptr);  // a failed batch is passed over
        if (progress && !progress(last, symbols.size())) return false;
    }
    return true;
}

// Returns 0 when progress stopped the sending, though a requested clear has gone out by then.
// Duplicates are removed from the caller's own vector.
int CKestroServer::WorkListAddSymbols(std::vector<std::string>* symbols, int clearFirst, int listId,
                                      const BatchProgress& progress) {
    RemoveDuplicateStrings(symbols);
    if (clearFirst) {
        // The clear must precede the additions, or it would wipe them.
        std::string call = BuildCall("work_list_clear", listId);
        delete RunQuery(call, kServerData, nullptr);
    }
    return SendWorkListBatches("work_list_add", *symbols, listId, progress) ? 1 : 0;
}

int CKestroServer::AddToWorkList(std::vector<std::string>* symbols, int clearFirst, int listId,
                                 const BatchProgress& progress) {
    if (!IsConnected()) return 0;
    return WorkListAddSymbols(symbols, clearFirst, listId, progress);
}

// The outcome of the batches is not looked at, so 1 does not mean that the server accepted them.
int CKestroServer::WorkListDeleteSymbols(std::vector<std::string>* symbols, int listId) {
    RemoveDuplicateStrings(symbols);
    SendWorkListBatches("work_list_delete", *symbols, listId);
    return 1;
}

int CKestroServer::DeleteFromWorkList(std::vector<std::string>* symbols, int listId) {
    if (!IsConnected()) return 0;
    WorkListDeleteSymbols(symbols, listId);
    return 1;
}

// A negative id returns 0 before the vector is touched, while a failed query returns 0 with the
// vector already emptied.
int CKestroServer::GetWorkListSymbols(std::vector<std::string>* symbols, int listId) {
    if (listId < 0) return 0;
    symbols->clear();
    std::string call = BuildCall("work_list_view", listId, 0, 0);
    int unused = 0;
    std::unique_ptr<CResultSet> set(QueryDataEx(call, &unused));
    if (!set) return 0;
    const int ticker = set->FindColumn("Ticker");
    const int code = set->FindColumn("composite_code");
    symbols->reserve(static_cast<size_t>(set->GetStoredRowCount()));
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        std::string symbol = set->GetCell(r, ticker);
        const std::string market = set->GetCell(r, code);
        // The market is appended unless it is empty or "us" in any case: ABC with "ca" becomes
        // "ABC:ca", ABC with "US" stays ABC.
        if (!market.empty() && !session_text::EqualNoCase(market, "us")) symbol += ":" + market;
        symbols->push_back(std::move(symbol));
    }
    return 1;
}

// Names and ids are filled in step, so one index serves both. A failed query also returns 1, with
// both lists empty.
int CKestroServer::LoadSendToLists() {
    m_sendToNames.clear();
    m_sendToIds.clear();
    std::string call = BuildCall("doc_view", "LIST", 1, "N");
    int unused = 0;
    std::unique_ptr<CResultSet> set(QueryDataEx(call, &unused));
    if (!set) return 1;
    for (int r = 0; r < set->GetStoredRowCount(); ++r) {
        if (!session_text::EqualNoCase(set->GetField(r, "Send To"), "y")) continue;
        const std::string title = set->GetField(r, "List Title");
        const int id = ReplyAtoi(set->GetField(r, "ID"));
        if (title.empty() || id <= 0) continue;
        m_sendToNames.push_back(title);
        m_sendToIds.push_back(id);
    }
    return 1;
}
