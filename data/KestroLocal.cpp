/*
 * Loads the symbol and name indexes of a data folder, turns security indexes into positions in the
 * lettered price files, and fills history blocks from those files or from the data server.
 * OpenFolder runs the loads in a fixed order: the symbol load settles m_symbolCount, by which the
 * name load sizes its tables, and the first-index table must be filled before a price record is
 * looked up. Histories come through ServerHistory, which reuses a recent reply, and
 * ReadPriceRecordOf, which reads the local record. Company searches and the reference series ask
 * the server themselves and keep their state in members between calls.
 */
#include "data/KestroLocal.h"

#include "data/DataSettings.h"
#include "data/KestroBlock.h"
#include "lists/LocalList.h"
#include "platform/base/Prompt.h"
#include "series/Indicators.h"
#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/PriceHistory.h"
#include "server/ResultSet.h"
#include "store/DataFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <numeric>
#include <strings.h>
#include <sys/stat.h>

using pv::data::BinFile;

namespace {

// Stands in when the bar table or the caller gives no positive count; LoadDailyHistory has its own
// smaller default below.
constexpr int kDefaultServerBars = 1300;
constexpr int kDefaultDailyBars = 550;

// A missing session counts as logged off, so code behind a true result may dereference
// g_pServerSession.
bool LoggedOn() { return g_pServerSession && g_pServerSession->IsLoggedOn(); }

// The reply of a price history, shared by the requests of one moment: a
// chart that opens loads its security's history, and the windows that follow
// it at once (the status bar's current security, the chart's events) ask for
// the same bars. A request of another symbol, length or start, or one after
// the moment, asks the server.
struct SharedHistory {
    // Compared only, not dereferenced: a reply of one session object must not answer a request
    // made through another.
    const CKestroServer* server = nullptr;
    std::string symbol;
    // The number of bars asked for, which is also the size of `bars`; the server may have sent
    // fewer.
    int count = 0;
    // The date as the caller passed it, part of the match; what the load wrote back is in
    // newestDate.
    int date = 0;
    int passThrough = 0;
    std::chrono::steady_clock::time_point at;
    std::vector<HISTORY_BAR> bars;
    std::vector<uint32_t> dates;
    int newestDate = 0;
    int time = 0;
    // Cleared before a request overwrites the fields and set after rows came, so a failed load is
    // not shared.
    bool valid = false;
};

// Counted from just before the request was sent: one that takes 1.5 seconds can be shared for
// another half second.
constexpr auto kShareHistoryFor = std::chrono::seconds(2);

SharedHistory& Shared() {
    static SharedHistory shared;
    return shared;
}

} // namespace

// Dropping the flag is enough, because ServerHistory refills the buffers before it sets the flag
// again.
void ForgetSharedHistory() { Shared().valid = false; }

CKestroLocal::CKestroLocal() {
    m_adminUserNumber = DataSettings().LegacyAdministrator();
    // Reader() holds a user number in one byte, so 255 is the highest accepted here; 256 and above
    // become -1, no administrator.
    if (m_adminUserNumber > 255) m_adminUserNumber = -1;
}

// The server's replies of one reference refresh.
struct CKestroLocal::ReferenceReplies {
    std::string symbol;
    bool loadAll = false;
    int count = 0; // daily bars asked for (all of them: the bars that came)
    std::vector<HISTORY_BAR> bars;
    int date = 0;
    int time = 0;
    std::vector<uint32_t> dates;
    std::vector<float> weeks; // the weekly and monthly closes as they came
    // What the load returned; above zero means that weekly closes came, and without them the week
    // logic of RefreshSecurity is skipped.
    int weeksRows = 0;
    int weeksDate = 0;
    std::vector<float> months;
    int monthsRows = 0;
};

CKestroLocal::~CKestroLocal() { ClearTradingCalendar(); }

// Turning it on stores nothing by itself: the next complete RefreshSecurity does.
void CKestroLocal::KeepReferenceReplies(bool keep) {
    m_keepReferenceReplies = keep;
    if (!keep) m_keptReference.reset();
}

int CKestroLocal::Open(int) { return 1; }
int CKestroLocal::LoadExtra() { return 1; }

LEGACY_READER CKestroLocal::Reader() const {
    LEGACY_READER r;
    r.user = static_cast<uint8_t>(DataSettings().UserNumber());
    return r;
}

int CKestroLocal::OpenFolder(const std::string& folder) {
    // Must come first, as the loads below resolve their file names against the data path.
    SetDataPath(folder.c_str());
    // A count taken from another folder's files does not hold for this one.
    if (m_symbolCountFromFile) {
        // Zero makes LoadSymbolFile derive the count again; a count set by other means is kept.
        m_symbolCount = 0;
        m_symbolCountFromFile = false;
    }
    // Runs before the name load, which needs the count. Its result alone is returned: a folder
    // without names, price files or condition files still opens.
    const int ok = LoadSymbolFile();
    LoadNameFile();
    ComputeFirstIndexes();
    CompleteLegacyLinks();
    LoadFilterData();
    return ok;
}

// ----- symbol and name index files -----

int CKestroLocal::LoadSymbolFile() {
    // The file is a header, then the symbols in fixed-width fields, then one index entry per
    // symbol. The stored entries only have to be present; the sorted order is worked out again
    // below.
    const bool v2 = m_indexVersion > 1;
    const std::size_t headerBytes = v2 ? 4 : 2;
    const std::size_t width = v2 ? 14 : 5;
    const std::size_t entryBytes = v2 ? 4 : 2;
    // Emptied up front, so that after any failure below GetSymbolList yields an empty list instead
    // of the previous folder's.
    m_sortedIndex.clear();
    std::string data;
    if (!pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, "kestro.sym"), &data)) {
        // With a count already set, the table still gets that many empty symbols, so positions
        // below the count stay in range.
        m_symbols.assign(static_cast<std::size_t>(std::max(0, m_symbolCount)), std::string());
        return 0;
    }
    // The file does not store the count: without one set, it follows from
    // the file's length, which must hold whole entries and agree with the
    // name file's when there is one. A file cut short gives no count, so it
    // fails below instead of losing its last securities unnoticed.
    if (m_symbolCount <= 0 && data.size() >= headerBytes) {
        const std::size_t body = data.size() - headerBytes;
        // In the older layout a security takes 5 + 2 bytes: a file of 702 bytes has a body of 700
        // and gives 100 securities, while 703 bytes leave a remainder and give none.
        std::size_t count = body / (width + entryBytes);
        if (body % (width + entryBytes) != 0) count = 0;
        std::string names;
        if (count > 0 && pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, "kestro.nme"), &names)) {
            // For the same 100 securities the older name file must be 2 + 100 * 27 = 2702 bytes
            // long. A name file that cannot be read leaves the count as it is.
            const std::size_t nameBytes = (v2 ? 40 : 25) + 2;
            if (names.size() < 2 || (names.size() - 2) % nameBytes != 0 || (names.size() - 2) / nameBytes != count)
                count = 0;
        }
        // A body that yields no count is a failure; a file with a header alone passes as an index
        // of no securities.
        if (count == 0 && body > 0) {
            m_symbols.clear();
            return 0;
        }
        m_symbolCount = static_cast<int>(count);
        m_symbolCountFromFile = true;
    }
    // The sorted index holds 16-bit positions.
    if (m_symbolCount > 65536) m_symbolCount = 0;
    // 65536 entries still fit, as positions 0 to 65535; a larger count has just become 0, which
    // leaves the tables empty.
    const std::size_t c = static_cast<std::size_t>(std::max(0, m_symbolCount));
    m_symbols.assign(c, std::string());
    if (data.size() < headerBytes) return 0;
    // Entry 26 comes from this header; ComputeFirstIndexes fills 0 to 25 and leaves it alone.
    m_firstIndex[26] = static_cast<int>(v2 ? pv::data::GetU32(data.data()) : pv::data::GetU16(data.data()));
    if (data.size() < headerBytes + c * width) return 0;
    for (std::size_t i = 0; i < c; ++i) m_symbols[i] = pv::data::FieldText(data.data() + headerBytes + i * width, width);
    // A file that ends before its index entries has filled m_symbols but returns 0 with no sorted
    // index.
    if (data.size() < headerBytes + c * (width + entryBytes)) return 0;
    std::vector<uint32_t> order(c);
    std::iota(order.begin(), order.end(), 0u);
    // Sorts positions, not symbols: B, A, C gives 1, 0, 2. Bytes are compared as unsigned because
    // plain char may be signed, which would put bytes from 0x80 up before the letters.
    std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
        const std::string& x = m_symbols[a];
        const std::string& y = m_symbols[b];
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    m_sortedIndex.resize(c);
    // The cap of 65536 above keeps this cast lossless.
    for (std::size_t k = 0; k < c; ++k) m_sortedIndex[k] = static_cast<uint16_t>(order[k]);
    return 1;
}

// Needs m_symbolCount from LoadSymbolFile: the file holds a 2-byte header, that many names, then
// as many 2-byte index entries. Names that were read stay in place even when the entries after
// them are cut off and the result is 0.
int CKestroLocal::LoadNameFile() {
    std::string data;
    if (!pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, "kestro.nme"), &data)) return 0;
    const std::size_t width = m_indexVersion > 1 ? 40 : 25;
    const std::size_t c = static_cast<std::size_t>(std::max(0, m_symbolCount));
    m_companyNames.assign(c, std::string());
    m_nameIndex.assign(c, 0);
    if (data.size() < 2 || data.size() < 2 + c * width) return 0;
    for (std::size_t i = 0; i < c; ++i) m_companyNames[i] = pv::data::FieldText(data.data() + 2 + i * width, width);
    if (data.size() < 2 + c * (width + 2)) return 0;
    for (std::size_t i = 0; i < c; ++i) m_nameIndex[i] = pv::data::GetU16(data.data() + 2 + c * width + 2 * i);
    return 1;
}

int CKestroLocal::ComputeFirstIndexes() {
    // Computed in long long; from version 2 on, a record grows by 20 bytes per bar, so 500 bars
    // add 10000 bytes to the header.
    const long long recordSize = g_priceRecordLayout.version < 2
                                     ? CKestroBlock::kV1RecordSize
                                     : CKestroBlock::kV2HeaderSize + 20LL * std::max(0, g_priceRecordLayout.barCount);
    int next = 0;
    bool any = false;
    for (int i = 0; i < 26; ++i) {
        // The running total of records in the files before this letter. With 3 records in A, no B
        // and 2 in C the table starts 0, 3, 3, 5, and the letters after C stay at 5.
        m_firstIndex[i] = next;
        const std::string name = std::string("datafile.-") + static_cast<char>('A' + i) + "-";
        struct stat st;
        if (::stat(pv::data::ResolvePath(m_dataPath, name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            any = true;
            // Whole division: a partial record at the end of a file is not counted.
            next += static_cast<int>(st.st_size / recordSize);
        }
    }
    return any ? 1 : 0;
}

// Searches from Z down for the last letter whose first index is not above k, which passes over
// empty letters: with a table of 0, 3, 3, 5, 5 and so on, k = 4 gives C, record 1. An index past
// the last record still returns true and names Z, so true does not prove that the record exists.
// Either output may be null.
bool CKestroLocal::PriceRecordOf(int k, std::string* path, int* record) const {
    if (k < 0) return false;
    int i = 25;
    while (i > 0 && m_firstIndex[i] > k) --i;
    if (m_firstIndex[i] > k) return false;
    const std::string name = std::string("datafile.-") + static_cast<char>('A' + i) + "-";
    if (path) *path = pv::data::ResolvePath(m_dataPath, name);
    if (record) *record = k - m_firstIndex[i];
    return true;
}

int CKestroLocal::GetSymbolList(CLocalList* list) {
    if (!list) return 0;
    list->m_symbols.clear();
    list->m_dataIndexes.clear();
    list->m_texts.clear();
    // After a failed load the count can be set while the sorted index is empty; the smaller of the
    // two gives an empty list, and the result is still 1.
    const int count = std::min<int>(m_symbolCount, static_cast<int>(m_sortedIndex.size()));
    for (int i = 0; i < count; ++i) {
        const int k = m_sortedIndex[static_cast<std::size_t>(i)];
        if (k >= static_cast<int>(m_symbols.size())) continue;
        const std::string& s = m_symbols[static_cast<std::size_t>(k)];
        // Blank symbols are left out, so a row of the list is not a position in the sorted index;
        // m_dataIndexes leads back to the security.
        if (s.empty() || s[0] == ' ') continue;
        list->m_symbols.push_back(s);
        list->m_dataIndexes.push_back(static_cast<int16_t>(k));
    }
    return 1;
}

std::string CKestroLocal::GetSymbolText(const std::string& symbol) {
    const int k = FindSymbol(symbol.c_str());
    return k >= 0 && k < static_cast<int>(m_symbolTexts.size()) ? m_symbolTexts[static_cast<std::size_t>(k)] : std::string();
}

// ----- histories -----

int CKestroLocal::ReadPriceRecordOf(const char* symbol, CKestroBlock* block) {
    const int k = FindSymbol(symbol);
    std::string path;
    int record = 0;
    if (k < 0 || !PriceRecordOf(k, &path, &record)) return 0;
    if (!block->ReadPriceRecord(path.c_str(), record)) return 0;
    // Set after a successful read, so a failed one does not tie the block to this security.
    block->m_securityIndex = k;
    return 1;
}

int CKestroLocal::ServerHistory(const char* symbol, CKestroBlock* block, int count, int securityId, int* date,
                                int passThrough) {
    // `date` goes in as the date to ask for and comes back as the newest date of the reply. When
    // no rows come it keeps the caller's value.
    if (!LoggedOn() || count <= 0 || !symbol) return 0;
    SharedHistory& shared = Shared();
    const auto now = std::chrono::steady_clock::now();
    const bool same = shared.valid && shared.server == g_pServerSession && strcasecmp(shared.symbol.c_str(), symbol) == 0 &&
                      shared.count == count && shared.date == *date && shared.passThrough == passThrough &&
                      now - shared.at < kShareHistoryFor;
    if (!same) {
        // The fields are overwritten from here on, so an early return must not leave them looking
        // like a usable reply.
        shared.valid = false;
        // The block is handed all `count` bars, not just the rows that came, so bars the server
        // does not fill must be zero and not left over from the last reply.
        shared.bars.assign(static_cast<std::size_t>(count), HISTORY_BAR{});
        shared.dates.clear();
        shared.date = *date;
        int newest = *date;
        shared.time = 0;
        const int rows = LoadPriceHistory(*g_pServerSession, symbol, securityId, shared.bars.data(), count, &newest,
                                          &shared.time, &shared.dates, 0, passThrough);
        if (rows <= 0) return 0;
        shared.server = g_pServerSession;
        shared.symbol = symbol;
        shared.count = count;
        shared.passThrough = passThrough;
        shared.newestDate = newest;
        shared.at = now;
        shared.valid = true;
    }
    *date = shared.newestDate;
    // The block gets a pointer to a copy, so whatever it does to the dates cannot reach the next
    // caller that shares this reply.
    std::vector<uint32_t> dates = shared.dates;
    return block->LoadFromServer(symbol, securityId, shared.bars.data(), count, *date, shared.time, &dates,
                                 passThrough)
               ? 1
               : 0;
}

int CKestroLocal::LoadHistoryDefault(const char* symbol, CKestroBlock* block, int securityId) {
    return LoadHistory(symbol, block, securityId, 0);
}

// With server histories on, the server is asked first and the local record serves when logged off
// or when the server answered without a usable history. With them off, the local record comes
// first.
int CKestroLocal::LoadHistory(const char* symbol, CKestroBlock* block, int securityId, int passThrough) {
    if (!symbol || !block) return 0;
    block->m_modified = 0;
    int n = GetMaxBars(0);
    if (n <= 0) n = kDefaultServerBars;
    if (DataSettings().HistoryFromServer()) {
        if (LoggedOn()) {
            int date = 0;
            if (DataSettings().LoadAll()) {
                int time = 0;
                std::vector<uint32_t> dates;
                std::vector<HISTORY_BAR> bars;
                // Loading everything bypasses the shared reply; `n` passes in by pointer, and the
                // size of the returned vector decides how many bars the block gets.
                if (LoadPriceHistoryAlloc(*g_pServerSession, symbol, securityId, &n, &date, &time, &dates, 0, true,
                                          &bars, passThrough) &&
                    !bars.empty() &&
                    block->LoadFromServer(symbol, securityId, bars.data(), static_cast<int>(bars.size()), date, time,
                                          &dates, passThrough))
                    return 1;
            } else if (ServerHistory(symbol, block, n, securityId, &date, passThrough)) {
                return 1;
            }
            // A request that got no answer (failed or cancelled) is not a
            // history the server lacks: the local record would show other
            // data without a word.
            if (g_pServerSession->m_lastQueryFailed) return 0;
        }
        return ReadPriceRecordOf(symbol, block);
    }
    if (ReadPriceRecordOf(symbol, block)) return 1;
    int date = 0;
    return ServerHistory(symbol, block, n, securityId, &date, 0);
}

// Has no fallback to the local record, so it returns 0 when logged off.
int CKestroLocal::LoadHistoryTo(const char* symbol, CKestroBlock* block, int date, int securityId, int passThrough) {
    if (!symbol || !block) return 0;
    block->m_modified = 0;
    int n = GetMaxBars(0);
    if (n <= 0) n = kDefaultServerBars;
    if (!ServerHistory(symbol, block, n, securityId, &date, passThrough)) return 0;
    // Done on the filled block; the other history loads here leave this step out.
    block->ApplySplitFactor();
    return 1;
}

// Takes the caller's count instead of the bar table's, and does not read the local record.
int CKestroLocal::LoadServerHistory(const char* symbol, CKestroBlock* block, int count, int securityId) {
    if (!symbol || !block) return 0;
    block->m_modified = 0;
    int date = 0;
    return ServerHistory(symbol, block, count > 0 ? count : kDefaultServerBars, securityId, &date, 0);
}

int CKestroLocal::LoadDailyHistory(const char* symbol, CKestroBlock* block, int count) {
    if (!symbol || !block) return 0;
    block->m_modified = 0;
    int date = 0;
    // The server goes first whatever the history setting says. Unlike LoadHistory, a request that
    // failed also falls through to the local record.
    if (ServerHistory(symbol, block, count > 0 ? count : kDefaultDailyBars, -1, &date, 0)) return 1;
    return ReadPriceRecordOf(symbol, block);
}

// ----- company search, names, reference series -----

std::string CKestroLocal::FindCompany(const std::string& text) {
    if (text.empty()) return {};
    // The same text again steps through the cached rows; another text, even in case alone, starts
    // a new search. With three rows, three calls return them in turn, the fourth reports the end
    // and clears the cache, and the fifth asks the server again.
    if (!m_searchResult || text != m_searchText) {
        m_searchResult.reset();
        m_searchPos = 0;
        m_searchText = text;
        if (g_pServerSession) {
            // The text goes in as a quoted, escaped string argument.
            std::string call = CallBuilder("security_directory_find").Str("COMPANY_NAME").Str(text).Text();
            m_searchResult.reset(g_pServerSession->Query(call, kServerData));
        }
        if (m_searchResult && m_searchResult->GetStoredRowCount() >= 1) return m_searchResult->GetField(0, "Ticker");
        // A reply without rows stays cached, so that the same text searched
        // again ends the search. A search that got no reply is not a result:
        // nothing is cached and the next search asks again.
        if (!m_searchResult && (!g_pServerSession || g_pServerSession->m_lastQueryFailed))
            m_searchText.clear();
        else if (!m_searchResult)
            m_searchResult = std::make_unique<CResultSet>(0, 0);
        pv::MessageBox("No matches found.", pv::MB_ICONEXCLAMATION);
        return {};
    }
    // A cached reply without rows ends here too: repeating an unmatched search reports no other
    // matches, and the one after it asks the server again.
    ++m_searchPos;
    if (m_searchPos < m_searchResult->GetStoredRowCount()) return m_searchResult->GetField(m_searchPos, "Ticker");
    m_searchPos = 0;
    m_searchText.clear();
    m_searchResult.reset();
    pv::MessageBox("No other matches found.", pv::MB_ICONEXCLAMATION);
    return {};
}

std::string CKestroLocal::GetCompanyName(const std::string& symbol) {
    if (!g_pServerSession) return {};
    std::string call = CallBuilder("view_security_info").Str(symbol).Null().Int(0).Text();
    // The result is owned here and freed on return; just its first row is used.
    std::unique_ptr<CResultSet> rs(g_pServerSession->Query(call, kServerData));
    if (!rs || rs->GetStoredRowCount() < 1) return {};
    return rs->GetField(0, "Company Name");
}

CKestroLocal::ReferenceCounts CKestroLocal::WantedReferenceCounts() const {
    ReferenceCounts c;
    c.loadAll = DataSettings().LoadAll();
    // Days stay 0 when all bars are loaded, so a changed daily count does not make the series look
    // outdated.
    c.days = c.loadAll ? 0 : (GetMaxBars(0) > 0 ? GetMaxBars(0) : kDefaultServerBars);
    // The table can raise the weekly and monthly lengths but not lower them below these floors:
    // 300 weeks become 520, 600 stay 600.
    c.weeks = std::max(GetMaxBars(1), 520);
    c.months = std::max(GetMaxBars(2), 240);
    return c;
}

bool CKestroLocal::ReferenceBarCountsChanged() const {
    // False until a first load has succeeded, since there is nothing to compare with.
    return m_referenceCounts && !(*m_referenceCounts == WantedReferenceCounts());
}

int CKestroLocal::RefreshSecurity(const std::string& symbol) {
    CKestroBlock block;
    int n = 0;
    int loaded = 0;
    const ReferenceCounts wanted = WantedReferenceCounts();
    const bool loadAll = wanted.loadAll;
    const int asked = wanted.days;
    const int weeks = wanted.weeks;
    const int months = wanted.months;
    // The kept replies of start-up's refresh of this symbol, else the server's.
    const ReferenceReplies* kept = m_keptReference.get();
    // Kept replies fit only the same symbol, mode and lengths. When all bars were loaded the daily
    // count is what happened to come, so it is not compared.
    if (kept && !(kept->symbol == symbol && kept->loadAll == loadAll && (loadAll || kept->count == asked) &&
                  kept->weeks.size() == static_cast<std::size_t>(weeks) &&
                  kept->months.size() == static_cast<std::size_t>(months)))
        kept = nullptr;
    ReferenceReplies replies;
    if (LoggedOn()) {
        if (kept) {
            // Copied, not moved, so that the kept replies can serve a further refresh.
            replies = *kept;
        } else {
            replies.symbol = symbol;
            replies.loadAll = loadAll;
            if (loadAll) {
                int count = 0;
                if (!LoadPriceHistoryAlloc(*g_pServerSession, symbol, 0, &count, &replies.date, &replies.time,
                                           &replies.dates, 0, true, &replies.bars))
                    replies.bars.clear();
                replies.count = static_cast<int>(replies.bars.size());
            } else {
                replies.count = asked;
                replies.bars.assign(static_cast<std::size_t>(asked), HISTORY_BAR{});
                if (LoadPriceHistory(*g_pServerSession, symbol, 0, replies.bars.data(), asked, &replies.date,
                                     &replies.time, &replies.dates, 0) <= 0)
                    replies.bars.clear();
            }
        }
        n = replies.count;
        if (!replies.bars.empty()) {
            std::vector<uint32_t> dates = replies.dates;
            loaded = block.LoadFromServer(symbol, 0, replies.bars.data(), n, replies.date, replies.time,
                                          &dates, 0);
        }
    }
    // Stamped for a failed attempt too; the series and their symbol change only once daily bars
    // were loaded.
    m_referenceTime = static_cast<long long>(std::time(nullptr));
    if (!loaded || n <= 0) return 0;
    // Must come before the closes are read, so that they include what the quote changed, also when
    // the bars are kept ones.
    block.MergeQuoteRecord(symbol.c_str());
    std::vector<float> closes(static_cast<std::size_t>(n));
    block.GetCloses(closes.data(), n);
    m_referenceSymbol = symbol;
    m_referenceCounts = wanted;
    const int lastDate = block.GetLastDateYmd();
    for (std::size_t tf = 1; tf < m_referenceSeries.size(); ++tf) m_referenceSeries[tf].clear();
    m_referenceDates.fill(lastDate);
    // The gaps are filled in the member's copy; `closes` stays as read, and its last value is used
    // for the weekly series below.
    m_referenceSeries[0] = closes;
    FillGapsForward(m_referenceSeries[0].data(), n);
    if (LoggedOn() && !kept) {
        replies.weeks.assign(static_cast<std::size_t>(weeks), 0.0f);
        replies.weeksRows =
            LoadCloseHistory(*g_pServerSession, symbol, replies.weeks.data(), weeks, &replies.weeksDate, 1);
        replies.months.assign(static_cast<std::size_t>(months), 0.0f);
        int date = 0;
        replies.monthsRows =
            LoadCloseHistory(*g_pServerSession, symbol, replies.months.data(), months, &date, 2);
    }
    // Both series get their full length, zero-filled, even when no reply came.
    m_referenceSeries[1].assign(static_cast<std::size_t>(weeks), 0.0f);
    m_referenceSeries[2].assign(static_cast<std::size_t>(months), 0.0f);
    if (replies.weeks.size() == m_referenceSeries[1].size()) m_referenceSeries[1] = replies.weeks;
    if (replies.months.size() == m_referenceSeries[2].size()) m_referenceSeries[2] = replies.months;
    if (replies.weeksRows > 0 && replies.weeksDate > 0) {
        // Finds the end of the week of the last weekly close: a date on weekday 3 moves on two
        // days to 5. The next trading day after it opens the following week.
        CKestroDay friday(replies.weeksDate);
        while (friday.GetWeekday() < 5)
            friday.AddDays(1);
        CKestroDay next = friday;
        next.NextTradingDay();
        if (!(block.m_lastDate < next)) {
            // The daily bars have reached a newer week than the weekly reply, so the oldest close
            // makes room for the latest daily one at unchanged length: 10, 11, 12 with a last
            // close of 13 becomes 11, 12, 13.
            std::rotate(m_referenceSeries[1].begin(), m_referenceSeries[1].begin() + 1,
                        m_referenceSeries[1].end());
            m_referenceSeries[1].back() = closes.back();
        }
        FillGapsForward(m_referenceSeries[1].data(), weeks);
    }
    if (replies.monthsRows > 0) FillGapsForward(m_referenceSeries[2].data(), months);
    // Incomplete replies are not kept, so the next refresh asks for them again. `replies` is moved
    // from here and must not be used afterwards.
    if (m_keepReferenceReplies && !kept && replies.weeksRows > 0 && replies.monthsRows > 0)
        m_keptReference = std::make_unique<ReferenceReplies>(std::move(replies));
    return 1;
}
