/*
 * Looks up securities by ticker, and filters, labels and scores lists of them against bit rows and
 * value files. FindSymbol turns a ticker into a security index, and that index addresses the
 * company names, the rows of a filter set and the records of the .IDX files. Lists reach
 * FindSymbol through g_pLocalData, so lookups fail while that pointer is null. Scoring and
 * labelling first turn rules into a CLocalFilter with BuildRuleFilter, then run it over copies of
 * the list and match the survivors by symbol. Many of the loaders here simply report that nothing
 * was loaded.
 */
#include "data/KestroData.h"

#include "data/KestroBlock.h"
#include "data/ValueFiles.h"
#include "filters/LocalFilter.h"
#include "lists/ListContext.h"
#include "lists/LocalList.h"
#include "server/KestroDay.h"
#include "store/BitSet.h"
#include "store/DataFile.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <functional>
#include <unordered_set>

// The constructor does not set it; the destructor clears it when it points to the object being
// destroyed.
CKestroData* g_pLocalData = nullptr;

// Dates are plain numbers in year, month, day order: 20240315 splits into 2024, 3 and 15.
unsigned YmdYear(unsigned date) { return date / 10000; }
unsigned YmdMonth(unsigned date) { return (date % 10000) / 100; }
unsigned YmdDay(unsigned date) { return date % 100; }
// Month 8 gives quarter 3. Whatever falls outside months 1 to 9 gives 4, a month of 0 included.
unsigned YmdQuarter(unsigned date) {
    const unsigned m = YmdMonth(date);
    if (m >= 1 && m <= 3) return 1;
    if (m >= 4 && m <= 6) return 2;
    if (m >= 7 && m <= 9) return 3;
    return 4;
}

namespace {

// Keeps the entries of `list` for which keep(j) holds, in their order; the
// others go to `rest` when given. Returns the number dropped.
int PartitionList(CLocalList* list, const std::function<bool(int)>& keep, CLocalList* rest) {
    const int n = list->GetCount();
    // Texts can be carried along only when there is one per symbol; otherwise they could not be
    // matched to the kept entries and are cleared at the end.
    const bool withTexts = list->m_texts.size() == list->m_symbols.size();
    // The kept entries are collected aside because keep(j) still reads the list by position; the
    // swap has to wait until the loop is over.
    std::vector<std::string> symbols, texts;
    std::vector<int16_t> indexes;
    int dropped = 0;
    for (int j = 0; j < n; ++j) {
        const auto u = static_cast<std::size_t>(j);
        const int16_t index = static_cast<int16_t>(list->GetDataIndex(j));
        if (keep(j)) {
            symbols.push_back(list->m_symbols[u]);
            indexes.push_back(index);
            if (withTexts) texts.push_back(list->m_texts[u]);
        } else {
            ++dropped;
            // Dropped entries are appended, so what rest already holds stays in front. Their texts
            // are not passed on.
            if (rest) {
                rest->m_symbols.push_back(list->m_symbols[u]);
                rest->m_dataIndexes.push_back(index);
            }
        }
    }
    list->m_symbols.swap(symbols);
    list->m_dataIndexes.swap(indexes);
    if (withTexts) list->m_texts.swap(texts);
    else list->m_texts.clear();
    return dropped;
}

// Rows of a loaded set: the row of security index c, or null.
const unsigned char* SetRow(const FILTER_DATA_SET& set, int c) {
    // Checks the index against the row count and the row's end against the bytes really loaded.
    // With 24-byte rows, index 2 starts at byte 48 and needs 72 bytes.
    if (!set.loaded || c < 0 || c >= set.rows || set.rowBytes <= 0) return nullptr;
    const std::size_t at = static_cast<std::size_t>(c) * static_cast<std::size_t>(set.rowBytes);
    if (at + static_cast<std::size_t>(set.rowBytes) > set.bitRows.size()) return nullptr;
    return set.bitRows.data() + at;
}

// A row whose bit 0 is clear fails before any condition is compared, and so does an index without
// a row. Rules cannot ask for bit 0, since BuildRuleFilter takes conditions above 0.
bool RowPasses(const FILTER_DATA_SET& set, int c, const CLocalFilter* filter) {
    const unsigned char* row = SetRow(set, c);
    if (!row || !TestBit(row, 0)) return false;
    // The rows' width comes from the file, the filter's bitsets are 24 bytes:
    // compare over the smaller of the two.
    const int n = std::min({set.rowBytes, static_cast<int>(filter->m_localSelected.size()),
                            static_cast<int>(filter->m_localState.size())});
    return CompareBitMasks(row, filter->m_localSelected.data(), filter->m_localState.data(), n,
                           filter->m_passAll) != 0;
}

// The modified flag changes only when something was dropped, and an emptied list ends up
// unmodified. The position is reset either way, as the old one may lie past the new end.
void AfterFilter(CLocalList* list, int dropped) {
    if (dropped > 0) list->m_modified = list->GetCount() >= 1;
    list->ResetPosition();
}

// Lists find security indexes through the live data-access object.
int LocalDataSymbolIndex(const char* symbol) { return g_pLocalData ? g_pLocalData->FindSymbol(symbol) : -1; }

} // namespace

// Publishes this object's view bars, from which ReadSecurityInfo takes its bar count, and
// registers the symbol finder for the lists.
CKestroData::CKestroData() {
    g_pViewBars = &m_viewBars;
    SetSymbolIndexFinder(&LocalDataSymbolIndex);
}

// Each pointer is cleared only while it still refers to this object, so a newer object's
// registration survives. The finder stays registered but answers -1 once g_pLocalData is null.
CKestroData::~CKestroData() {
    if (g_pViewBars == &m_viewBars) g_pViewBars = nullptr;
    if (g_pLocalData == this) g_pLocalData = nullptr;
}

int CKestroData::Open(int) { return 0; }

// A null folder counts as an empty path. The stored path is also where ReadValueIndex looks for
// its .IDX files, so it has to be set before scoring.
int CKestroData::SetDataPath(const char* folder) {
    m_dataPath = pv::data::WithSlash(folder ? folder : "");
    LoadTrendIndex(m_dataPath.c_str());
    return 1;
}

// This and the following one-line loaders answer 0 or empty text and leave their arguments
// untouched. A 0 from LoadHistoryDefault makes LoadHistoryWithQuote stop before the quote merge.
int CKestroData::LoadSymbolFile() { return 0; }
int CKestroData::LoadNameFile() { return 0; }
int CKestroData::LoadExtra() { return 0; }
int CKestroData::LoadFilterData() { return 0; }
int CKestroData::GetSymbolList(CLocalList*) { return 0; }
int CKestroData::LoadHistoryDefault(const char*, CKestroBlock*, int) { return 0; }
int CKestroData::LoadHistoryTo(const char*, CKestroBlock*, int, int, int) { return 0; }
int CKestroData::LoadHistory(const char*, CKestroBlock*, int, int) { return 0; }
int CKestroData::LoadServerHistory(const char*, CKestroBlock*, int, int) { return 0; }
int CKestroData::LoadDailyHistory(const char*, CKestroBlock*, int) { return 0; }
std::string CKestroData::GetSymbolText(const std::string&) { return {}; }
std::string CKestroData::FindCompany(const std::string&) { return {}; }
int CKestroData::RefreshSecurity(const std::string&) { return 0; }
int CKestroData::LoadAnnotations(const char*, CAnnotationList*) { return 0; }
int CKestroData::LoadNewsCodes(NewsCodeSections*) { return 0; }
int CKestroData::SaveLegacyAnnotation(CAnnotation*) { return 0; }
int CKestroData::SaveLegacyNote(CAnnotation*) { return 0; }
int CKestroData::IsOwnLegacyRecord(const CAnnotation*) { return 0; }
int CKestroData::LoadOldSeries(const OLD_RECORD_ENTRY*, COldTArrays*) { return 0; }
int CKestroData::LoadOldKind3(const OLD_RECORD_ENTRY*, COldTArrays*) { return 0; }
int CKestroData::LoadOldKind11(const OLD_RECORD_ENTRY*, COldTArrays*) { return 0; }
int CKestroData::GetVariantValue(const OLD_RECORD_ENTRY*, COldVariant*, CKestroBlock*) { return 0; }
void CKestroData::LoadChartEvents(const char* symbol) { LoadChartEventsInto(*this, m_chartEvents, symbol); }
// This body removes nothing, so a caller that reads the list afterwards sees every entry as
// passed.
void CKestroData::RunFilter(CLocalList*, CLocalFilter*) {}
void CKestroData::RunServerFilter(CLocalList*, CLocalFilter*) {}
int CKestroData::LoadFilterDays(CLocalList*, CLocalFilter*, int) { return 0; }

// Binary search through m_sortedIndex, which must order the upper-case tickers by unsigned byte.
// The result is the index into m_symbols, not the place in the sorted order; -1 stands for not
// found, null, empty or longer than 14 characters.
int CKestroData::FindSymbol(const char* symbol) {
    if (!symbol) return -1;
    const std::size_t len = std::strlen(symbol);
    if (len < 1 || len > 14) return -1;
    // The two tables must belong together entry for entry, so differing sizes count as no table at
    // all.
    if (m_symbols.empty() || m_sortedIndex.empty() || m_symbols.size() != m_sortedIndex.size()) return -1;
    const int count = std::min<int>(m_symbolCount, static_cast<int>(m_sortedIndex.size()));
    if (count < 1) return -1;
    const std::string key = pv::data::ToUpper(symbol);
    // A sorted entry that points outside m_symbols reads as an empty ticker, which cannot equal
    // the non-empty key.
    auto tickerAt = [&](int k) -> const std::string& {
        static const std::string kNone;
        const std::size_t s = m_sortedIndex[static_cast<std::size_t>(k)];
        return s < m_symbols.size() ? m_symbols[s] : kNone;
    };
    auto cmp = [&](int k) {
        // Compared as unsigned bytes, so that characters above 127 sort after ASCII whether or not
        // char is signed.
        const std::string& t = tickerAt(k);
        return std::lexicographical_compare(t.begin(), t.end(), key.begin(), key.end(),
                                            [](char a, char b) {
                                                return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
                                            })
                   ? -1
                   : (t == key ? 0 : 1);
    };
    int lo = 0, hi = count - 1;
    // Stops when lo and hi are neighbours, and these two may not have been compared yet, hence the
    // two tests after the loop. With 5 tickers and a key between places 2 and 3, the probes are 2
    // and 3, then lo = 2 and hi = 3 are tested.
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        const int c = cmp(mid);
        if (c == 0) return m_sortedIndex[static_cast<std::size_t>(mid)];
        if (c < 0) lo = mid;
        else hi = mid;
    }
    if (cmp(lo) == 0) return m_sortedIndex[static_cast<std::size_t>(lo)];
    if (cmp(hi) == 0) return m_sortedIndex[static_cast<std::size_t>(hi)];
    return -1;
}

// An unknown ticker gives an empty string, and so does an index beyond the names loaded.
std::string CKestroData::GetCompanyName(const std::string& symbol) {
    const int index = FindSymbol(symbol.c_str());
    if (index >= 0 && index < static_cast<int>(m_companyNames.size()))
        return m_companyNames[static_cast<std::size_t>(index)];
    return {};
}

// The result tells whether the history was loaded; what the quote merge returns does not change
// it.
int CKestroData::LoadHistoryWithQuote(const char* symbol, CKestroBlock* block, int securityId) {
    if (!LoadHistoryDefault(symbol, block, securityId)) return 0;
    block->MergeQuoteRecord(symbol);
    return 1;
}

// With the flag off, out receives 0 and not the stored value. A null out asks for the flag alone.
int CKestroData::GetReferenceValue(int* out) const {
    if (out) *out = m_referenceFlag ? m_referenceValue : 0;
    return m_referenceFlag;
}

int CKestroData::IsKnownKey(const char* key) const {
    return key && !m_keyMap.empty() && m_keyMap.count(key) ? 1 : 0;
}

// Falls back on the first set, which may itself not be loaded, so the callers test loaded before
// they read its tables.
const FILTER_DATA_SET& CKestroData::ActiveFilterSet() const {
    return m_filterSet2.loaded && m_filterSet2Active ? m_filterSet2 : m_filterSet1;
}

void CKestroData::GetConditionNames(std::vector<std::string>* out) const {
    out->clear();
    const FILTER_DATA_SET& set = ActiveFilterSet();
    if (!set.loaded) return;
    // Each group entry is a fixed-width name, a 2-byte count and one 2-byte flag per condition. A
    // 30-byte name and 100 conditions make 30 + 2 + 200 = 232 bytes.
    const std::size_t entry = static_cast<std::size_t>(set.groupNameWidth) + 2 + 2 * static_cast<std::size_t>(set.conditions);
    for (int g = 0; g < set.groups; ++g) {
        const std::size_t at = static_cast<std::size_t>(g) * entry;
        // A table shorter than its group count ends the list at the last complete entry.
        if (at + entry > set.tableG.size()) break;
        out->push_back(pv::data::FieldText(set.tableG.data() + at, static_cast<std::size_t>(set.groupNameWidth)));
    }
}

// The result is 0 only when no set is loaded. A group out of range or beyond the table gives 1
// with an empty out.
int CKestroData::GetConditionMembers(int group, std::vector<uint16_t>* out) const {
    const FILTER_DATA_SET& set = ActiveFilterSet();
    out->clear();
    if (!set.loaded) return 0;
    const std::size_t wg = static_cast<std::size_t>(set.groupNameWidth);
    const std::size_t entry = wg + 2 + 2 * static_cast<std::size_t>(set.conditions);
    if (group < 0 || group >= set.groups || (static_cast<std::size_t>(group) + 1) * entry > set.tableG.size())
        return 1;
    const unsigned char* e = set.tableG.data() + static_cast<std::size_t>(group) * entry;
    // The stored count is signed; a negative one is treated as 0 before it is used as a size.
    const int count = std::max(0, static_cast<int>(pv::data::GetI16(e + wg)));
    for (int i = 0; i < set.conditions && static_cast<int>(out->size()) < count; ++i)
        if (pv::data::GetI16(e + wg + 2 + 2 * i) != 0) out->push_back(static_cast<uint16_t>(i));
    // The loop stops at count, so this can only lengthen the result. With a count of 3 and flags
    // set at 4 and 9, out becomes 4, 9, 0.
    out->resize(static_cast<std::size_t>(count), 0);
    return 1;
}

// out is cleared first, so an empty name is the sign of a bad number or a table that is too short.
void CKestroData::GetConditionName(int condition, std::string* out) const {
    out->clear();
    const FILTER_DATA_SET& set = ActiveFilterSet();
    if (!set.loaded || condition < 0 || condition >= set.conditions || set.nameWidth <= 0) return;
    const std::size_t at = static_cast<std::size_t>(condition) * static_cast<std::size_t>(set.nameWidth);
    if (at + static_cast<std::size_t>(set.nameWidth) > set.tableA.size()) return;
    *out = pv::data::FieldText(set.tableA.data() + at, static_cast<std::size_t>(set.nameWidth));
}

// Dropped entries are lost, as no rest list is given. When the active set is not loaded no row is
// found, every entry fails and the list ends up empty.
void CKestroData::RunConditionFilter(CLocalList* list, CLocalFilter* filter) {
    if (!list || !filter) return;
    const FILTER_DATA_SET& set = ActiveFilterSet();
    const int dropped = PartitionList(
        list, [&](int j) { return RowPasses(set, list->GetDataIndex(j), filter); }, nullptr);
    AfterFilter(list, dropped);
}

// Works on the first set, whichever set is active. If that set is not loaded both lists stay
// unchanged, which looks the same as all entries passing, so callers must check for it. Neither
// the modified flag nor the position is touched.
void CKestroData::SplitByCondition(CLocalList* list, CLocalList* rest, CLocalFilter* filter) {
    if (!list || !rest || !filter || !m_filterSet1.loaded) return;
    PartitionList(list, [&](int j) { return RowPasses(m_filterSet1, list->GetDataIndex(j), filter); }, rest);
}

void CKestroData::AdvanceDates() {
    LoadExtra();
    if (m_dates.empty()) return;
    int next = m_nextDate;
    // Expands a two-digit year, with 50 to 99 in the 1900s: 991231 becomes 19991231 and 240105
    // becomes 20240105.
    if (next < 19000000) next = next / 10000 > 49 ? 19000000 + next : 20000000 + next;
    // The next date is appended only once that day has come.
    if (CKestroDay::TodayYmd() < next) return;
    m_datesAdvanced = 1;
    // Must be read before the rotation, which moves another date to the back.
    m_prevLastDate = static_cast<int>(m_dates.back());
    // Drops the oldest date and keeps the count: d1, d2, d3 becomes d2, d3, d1, and then d1 is
    // overwritten with the next date.
    std::rotate(m_dates.begin(), m_dates.begin() + 1, m_dates.end());
    m_dates.back() = static_cast<uint32_t>(next);
}

// The names are those of the custom fields, in stored order.
void CKestroData::GetGroupNames(std::vector<std::string>* out) const {
    out->clear();
    for (const CUSTOM_FIELD& f : m_customFields.m_fields) out->push_back(f.name);
}

void CKestroData::GetRankNames(std::vector<std::string>* out) const {
    out->clear();
    for (const RANK_GROUP& g : m_rank.m_groups) out->push_back(g.name);
}

// Splits rules into bits that must all hold and a list of alternatives. Plain rules go into the
// filter; of the rules with alternatives, the first one is handed back for the caller to try one
// by one on copies of the filter. simple is true when there are plain bits and no alternatives, so
// a rule set that yields neither leaves it false.
void CKestroData::BuildRuleFilter(const std::vector<CONDITION_RECORD>& rules, CLocalFilter* filter,
                                  std::vector<std::pair<int, int>>* alternatives, bool* simple) {
    filter->Clear();
    alternatives->clear();
    bool anyBit = false;
    bool haveAlternatives = false;
    for (const CONDITION_RECORD& r : rules) {
        if (r.alternatives.empty()) {
            if (r.condition > 0) {
                // The selected bit says that the condition takes part, and the state bit is added
                // for state 0. Condition 5 with state 0 sets both bits; with state 1 it sets the
                // first alone.
                filter->SetLocalSelectedBit(r.condition, 1);
                if (r.state == 0) filter->SetLocalStateBit(r.condition, 1);
                anyBit = true;
            }
        } else if (!haveAlternatives) {
            *alternatives = r.alternatives;
            haveAlternatives = true;
        }
    }
    *simple = anyBit && !haveAlternatives;
}

namespace {

// Uses the same bit coding as BuildRuleFilter. It changes the filter it is given, so callers pass
// a copy and the common bits stay clean for the next alternative.
void AddAlternative(CLocalFilter* f, int condition, int state) {
    f->SetLocalSelectedBit(condition, 1);
    if (state == 0) f->SetLocalStateBit(condition, 1);
}

} // namespace

// Tries each value's conditions on a copy of the list and writes the value's name beside the
// entries that pass. Labels and codes are sized to the list before the field is looked up, so they
// line up with it even when an unknown field gives 0.
int CKestroData::GetRankMembers(CLocalList* list, int field, std::vector<std::string>* labels,
                                std::vector<uint16_t>* codes) {
    if (!list || !labels || !codes) return 0;
    const std::size_t n = static_cast<std::size_t>(list->GetCount());
    labels->assign(n, std::string());
    codes->assign(n, 0);
    const CUSTOM_FIELD* f = m_customFields.GetField(field);
    if (!f || f->values.empty()) return 0;
    // The filters shorten the lists they run on, so they get copies and the caller's list keeps
    // its entries.
    CLocalList work;
    work.m_symbols = list->m_symbols;
    work.m_dataIndexes = list->m_dataIndexes;
    auto label = [&](const CLocalList& passed, const CUSTOM_VALUE& v) {
        // A filtered list has lost the original positions, so each survivor is found again by its
        // symbol.
        for (const std::string& s : passed.m_symbols) {
            const int i = list->Find(s);
            if (i < 0) continue;
            std::string& l = (*labels)[static_cast<std::size_t>(i)];
            // The first matching value sets both name and code. Later ones add their name, as in
            // "A, B" with the code of A, unless the field allows a single value.
            if (l.empty()) {
                l = v.name;
                (*codes)[static_cast<std::size_t>(i)] = v.code;
            } else if (!f->singleValue) {
                l += ", " + v.name;
            }
        }
    };
    for (const CUSTOM_VALUE& v : f->values) {
        if (v.conditions.empty()) continue;
        CLocalFilter filter;
        std::vector<std::pair<int, int>> alternatives;
        bool simple = false;
        BuildRuleFilter(v.conditions, &filter, &alternatives, &simple);
        if (!alternatives.empty()) {
            for (const auto& [condition, state] : alternatives) {
                if (condition == 0) continue;
                CLocalFilter alt = filter;
                AddAlternative(&alt, condition, state);
                CLocalList passed = work;
                RunFilter(&passed, &alt);
                label(passed, v);
                // Takes the labelled securities out, so that a second matching alternative does
                // not add the same name again. work is shared by the whole loop, so they are gone
                // for the following values too.
                work.RemoveSymbolsOf(passed);
            }
        } else if (simple) {
            CLocalList passed = work;
            RunFilter(&passed, &filter);
            label(passed, v);
        }
    }
    return 1;
}

// Scores each list entry by the members of a rank group. scores must hold one element per entry,
// and so must ranks if given; from, to and ranks may be null. A 0 result leaves all of them
// untouched.
int CKestroData::ReadValueIndex(CLocalList* list, int group, int* from, int* to, int* scores, int* ranks) {
    const RANK_GROUP* g = m_rank.GetGroup(group);
    if (!g || g->members.empty() || !list || list->GetCount() == 0 || !scores) return 0;
    const int n = list->GetCount();
    if (from) *from = g->from;
    if (to) *to = g->to;
    // Cleared first, because the members add to the scores one after another.
    for (int i = 0; i < n; ++i) {
        scores[i] = 0;
        if (ranks) ranks[i] = 0;
    }
    // Value table: per code column, the 5-byte record of each list entry.
    struct Value {
        // Stays false for a missing file, a file that ends early or an index out of range, so
        // these cases all count as having no value.
        bool present = false;
        float value = 0;
    };
    const std::size_t columns = g->codes.size();
    std::vector<std::vector<Value>> table(columns, std::vector<Value>(static_cast<std::size_t>(n)));
    for (std::size_t h = 0; h < columns; ++h) {
        const std::string stem = CustomFilterStem(g->codes[h]);
        if (stem.empty()) continue;
        std::string data;
        if (!pv::data::ReadWholeFile(pv::data::ResolvePath(m_dataPath, stem + ".IDX"), &data)) continue;
        // The file starts with 4 bytes that are skipped, followed by 5 bytes per security. Index 2
        // has its presence byte at 14 and its float in bytes 15 to 18. The limit cuts off anything
        // past the known securities.
        const std::size_t limit = std::min<std::size_t>(data.size(), 4 + 5 * static_cast<std::size_t>(std::max(0, m_symbolCount)));
        for (int i = 0; i < n; ++i) {
            const int c = list->GetDataIndex(i);
            if (c < 0 || c >= m_symbolCount) continue;
            const std::size_t at = 4 + 5 * static_cast<std::size_t>(c);
            if (at + 5 > limit) continue;
            table[h][static_cast<std::size_t>(i)] = {data[at] != 0, pv::data::GetF32(data.data() + at + 1)};
        }
    }
    // On false, out keeps what the caller put there; the operands below rely on this for their
    // default.
    auto valueOf = [&](int code, int i, float* out) {
        const int col = CKestroRank::FindValueColumn(code, g);
        if (col < 0) return false;
        const Value& v = table[static_cast<std::size_t>(col)][static_cast<std::size_t>(i)];
        if (!v.present) return false;
        *out = v.value;
        return true;
    };
    for (const RANK_MEMBER& m : g->members) {
        std::vector<bool> pass(static_cast<std::size_t>(n), false);
        if (m.kind == 0) {
            std::vector<CONDITION_RECORD> rules;
            for (const RANK_RULE& r : m.rules) rules.push_back(r.condition);
            CLocalFilter filter;
            std::vector<std::pair<int, int>> alternatives;
            bool simple = false;
            BuildRuleFilter(rules, &filter, &alternatives, &simple);
            // Symbols are gathered in a set, since a security may pass several alternatives and
            // must count once.
            std::unordered_set<std::string> passed;
            if (!alternatives.empty()) {
                for (const auto& [condition, state] : alternatives) {
                    if (condition == 0) continue;
                    CLocalFilter alt = filter;
                    AddAlternative(&alt, condition, state);
                    CLocalList copy;
                    copy.m_symbols = list->m_symbols;
                    copy.m_dataIndexes = list->m_dataIndexes;
                    RunFilter(&copy, &alt);
                    passed.insert(copy.m_symbols.begin(), copy.m_symbols.end());
                }
            } else {
                CLocalList copy, rest;
                copy.m_symbols = list->m_symbols;
                copy.m_dataIndexes = list->m_dataIndexes;
                SplitByCondition(&copy, &rest, &filter);
                // Without a loaded set the split leaves copy complete, so taking it would pass
                // everyone; passed stays empty instead.
                if (m_filterSet1.loaded) passed.insert(copy.m_symbols.begin(), copy.m_symbols.end());
            }
            for (int i = 0; i < n; ++i) pass[static_cast<std::size_t>(i)] = passed.count(list->m_symbols[static_cast<std::size_t>(i)]) > 0;
        } else {
            for (int i = 0; i < n; ++i) {
                // All rules must hold, and a member without rules passes nobody. The first rule
                // that fails, or whose value is missing, ends the check.
                bool all = !m.rules.empty();
                for (const RANK_RULE& r : m.rules) {
                    float v = 0, h = r.constant;
                    if (!valueOf(r.code, i, &v)) {
                        all = false;
                        break;
                    }
                    // A second code replaces the constant as the right-hand side, and here a
                    // missing value fails the rule.
                    if (r.code2 >= 0 && !valueOf(r.code2, i, &h)) {
                        all = false;
                        break;
                    }
                    // The operands change h strictly in their stored order, without precedence: a
                    // constant 10, then operation 2 with 3 and operation 0 with 5, gives 10 * 3 +
                    // 5 = 35.
                    for (const RANK_OPERAND& o : r.operands) {
                        float x = o.constant;
                        // The result is ignored on purpose of the default: if the security has no
                        // value for the code, x remains the operand's constant.
                        if (o.code >= 0) valueOf(o.code, i, &x);
                        switch (o.operation) {
                        case 0: h = x + h; break;
                        case 1: h = h - x; break;
                        case 2: h = x * h; break;
                        case 3:
                            if (static_cast<int>(x) != 0) h = h / x;
                            break;
                        default: break;
                        }
                    }
                    bool ok = false;
                    // The security's own value stands on the left, the computed h on the right. An
                    // unknown op fails the rule.
                    switch (r.op) {
                    case 0: ok = v == h; break;
                    case 1: ok = v < h; break;
                    case 2: ok = v <= h; break;
                    case 3: ok = v > h; break;
                    case 4: ok = v >= h; break;
                    default: ok = false; break;
                    }
                    if (!ok) {
                        all = false;
                        break;
                    }
                }
                pass[static_cast<std::size_t>(i)] = all;
            }
        }
        // Failing adds its own score too. With pass 3 and fail 1 for two members, an entry that
        // passes one of them ends at 4.
        for (int i = 0; i < n; ++i) scores[i] += pass[static_cast<std::size_t>(i)] ? m.passScore : m.failScore;
    }
    // Ranks need the finished sums, so they come last; an entry whose score cannot be scaled keeps
    // rank 0.
    if (ranks)
        for (int i = 0; i < n; ++i) {
            int r = 0;
            if (m_rank.ScaleScore(group, scores[i], &r)) ranks[i] = r;
        }
    return 1;
}
