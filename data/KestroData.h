#pragma once
// The data-access interface: the one way every subsystem reaches securities
// and their data (symbol lookup, company names, price histories, annotations,
// news codes, old-format records, condition filters, the local trendline
// store, rank groups and custom fields). The base implements the symbol
// search, the name lookup, the bar-count table, the condition-filter
// catalogue readers, the trading dates and the trendline store; the local
// data object (CKestroLocal) implements the rest. The program keeps one
// instance in g_pLocalData.
#include "data/ChartEvents.h"
#include "data/CustomFields.h"
#include "data/KestroRank.h"
#include "data/ViewBars.h"
#include "store/Annotation.h"
#include "store/Trendline.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class CKestroBlock;
class CLocalList;
class CLocalFilter;
class COldTArrays;
class COldVariant;
struct OLD_RECORD_ENTRY;

// One symbol of the trendline store's index.
struct TREND_INDEX_ENTRY {
    int count = 0;           // records of the symbol (deleted ones included)
    int32_t newest = -1;     // position in Trend.dat of the newest record
    int32_t entryPos = 0;    // position of the symbol's entry in Trend.idx (0: not written)
};

// One loaded set of condition tables ("kestro.fc") and condition bitsets
// ("kestro.fd").
struct FILTER_DATA_SET {
    int loaded = 0;
    int conditions = 0;      // R
    int nameWidth = 0;       // WA
    int rowWidthB = 0;       // WB
    int groupNameWidth = 0;  // WG
    int groups = 0;          // G
    int rowBytes = 0;        // B: bytes per bitset row
    int rows = 0;            // S: rows, one per security index
    std::vector<unsigned char> bitRows, tableG, tableB, tableA;
};

// The news-code file: one array per section, the section name first, then
// the section's key=value lines.
using NewsCodeSections = std::vector<std::vector<std::string>>;

class CKestroData {
public:
    static constexpr int kDateCapacity = 550;

    CKestroData();
    virtual ~CKestroData();
    CKestroData(const CKestroData&) = delete;
    CKestroData& operator=(const CKestroData&) = delete;

    // ----- the interface's operations (base: empty unless stated) -----
    virtual int Open(int unused);
    // Implemented: sets the data folder (a '/' appended) and loads the
    // trendline index from it; returns 1.
    virtual int SetDataPath(const char* folder);
    virtual int LoadSymbolFile();
    virtual int LoadNameFile();
    virtual int LoadExtra();
    virtual int LoadFilterData();
    virtual int GetSymbolList(CLocalList* list);
    virtual int LoadHistoryDefault(const char* symbol, CKestroBlock* block, int securityId);
    virtual int LoadHistoryTo(const char* symbol, CKestroBlock* block, int date, int securityId, int passThrough);
    virtual int LoadHistory(const char* symbol, CKestroBlock* block, int securityId, int passThrough);
    virtual int LoadServerHistory(const char* symbol, CKestroBlock* block, int count, int securityId);
    virtual int LoadDailyHistory(const char* symbol, CKestroBlock* block, int count);
    // Implemented: security index of the symbol (1 to 14 characters, upper-cased
    // before the search) or -1.
    virtual int FindSymbol(const char* symbol);
    virtual std::string GetSymbolText(const std::string& symbol);
    virtual std::string FindCompany(const std::string& text);
    virtual int RefreshSecurity(const std::string& symbol);
    virtual int LoadAnnotations(const char* symbol, CAnnotationList* annotations);
    // Implemented: the company name of the symbol's security index; empty when
    // unknown.
    virtual std::string GetCompanyName(const std::string& symbol);
    virtual int LoadNewsCodes(NewsCodeSections* out);
    virtual int SaveLegacyAnnotation(CAnnotation* annotation);
    virtual int SaveLegacyNote(CAnnotation* annotation);
    virtual int IsOwnLegacyRecord(const CAnnotation* annotation);
    virtual int LoadOldSeries(const OLD_RECORD_ENTRY* directory, COldTArrays* out);
    virtual int LoadOldKind3(const OLD_RECORD_ENTRY* directory, COldTArrays* out);
    virtual int LoadOldKind11(const OLD_RECORD_ENTRY* directory, COldTArrays* out);
    virtual int GetVariantValue(const OLD_RECORD_ENTRY* directory, COldVariant* variant, CKestroBlock* block);
    // Builds the event annotations of `symbol` into m_chartEvents (nothing
    // happens when they are there already).
    virtual void LoadChartEvents(const char* symbol);
    virtual void RunFilter(CLocalList* list, CLocalFilter* filter);
    virtual void RunServerFilter(CLocalList* list, CLocalFilter* filter);
    virtual int LoadFilterDays(CLocalList* list, CLocalFilter* filter, int date);

    // ----- bar counts (the table is also reached through g_pViewBars) -----
    int GetMaxBars(int timeFrame) const { return m_viewBars.GetMaxBars(timeFrame); }
    int GetViewBars(int viewLength, int timeFrame) const { return m_viewBars.GetViewBars(viewLength, timeFrame); }
    int GetStartOffset(int viewLength, int timeFrame) const {
        return m_viewBars.GetStartOffset(viewLength, timeFrame);
    }
    CViewBars& ViewBars() { return m_viewBars; }

    int LoadHistoryWithQuote(const char* symbol, CKestroBlock* block, int securityId);
    int GetReferenceValue(int* out) const;
    int IsKnownKey(const char* key) const;

    // ----- condition catalogue of the loaded filter data -----
    void GetConditionNames(std::vector<std::string>* out) const;
    int GetConditionMembers(int group, std::vector<uint16_t>* out) const;
    void GetConditionName(int condition, std::string* out) const;
    void RunConditionFilter(CLocalList* list, CLocalFilter* filter);
    void SplitByCondition(CLocalList* list, CLocalList* rest, CLocalFilter* filter);

    // ----- trading dates of the local data -----
    void AdvanceDates();
    unsigned GetDateAt(int i) const { return m_dates[static_cast<std::size_t>(i)]; }
    unsigned GetLastDate() const { return m_dates.empty() ? 0 : m_dates.back(); }

    // ----- local trendline store (Trend.dat, Trend.idx) -----
    int LoadTrendIndex(const char* folder);
    void ClearTrendIndex();
    int AppendTrendline(CTrendline* line);
    int LoadTrendlines(const char* symbol, CTrendlineList* out);
    int ImportLegacyTrendlines(const char* folder, int allUsers, int userNumber);
    const TREND_INDEX_ENTRY* FindTrendEntry(const std::string& symbol) const;
    std::size_t TrendSymbolCount() const { return m_trendIndex.size(); }
    // The symbols of the trendline index, in the index's own order.
    std::vector<std::string> TrendSymbols() const {
        std::vector<std::string> out;
        out.reserve(m_trendIndex.size());
        for (const auto& entry : m_trendIndex) out.push_back(entry.first);
        return out;
    }

    // ----- custom fields and rank groups -----
    int GetGroupCount() const { return m_customFields.GetFieldCount(); }
    void GetGroupNames(std::vector<std::string>* out) const;
    int GetRankCount() const { return m_rank.GetGroupCount(); }
    void GetRankNames(std::vector<std::string>* out) const;
    int GetRankMembers(CLocalList* list, int field, std::vector<std::string>* labels, std::vector<uint16_t>* codes);
    int ReadValueIndex(CLocalList* list, int group, int* from, int* to, int* scores, int* ranks);

    const std::string& GetDataPath() const { return m_dataPath; }
    // The active condition set: the second when loaded and active, else the first.
    const FILTER_DATA_SET& ActiveFilterSet() const;

    // ----- members -----
    int m_symbolCount = 0;
    int m_indexVersion = 1;
    int m_dateCapacity = kDateCapacity;
    int m_spare[2] = {0, 0};
    std::vector<std::string> m_symbols;
    std::vector<uint16_t> m_sortedIndex;
    std::vector<std::string> m_companyNames;
    std::vector<uint16_t> m_nameIndex;
    CViewBars m_viewBars;
    int m_referenceValue = 0;
    int m_referenceFlag = 0;
    std::set<std::string> m_keyMap;
    FILTER_DATA_SET m_filterSet1;
    FILTER_DATA_SET m_filterSet2;
    int m_filterSet2Active = 0;
    int m_filterDayCount = 0;        // consecutive ".FDT" day files on hand
    int m_filterOldestDate = 0;      // YYYYMMDD of the oldest of them
    std::vector<uint32_t> m_dates = std::vector<uint32_t>(kDateCapacity, 0); // oldest first, YYYYMMDD; 0 = none yet
    int m_nextDate = 0;
    int m_datesAdvanced = 0;
    int m_prevLastDate = 0;
    std::string m_dataPath;          // ends in '/'
    std::unordered_map<std::string, TREND_INDEX_ENTRY> m_trendIndex;
    CCustomFields m_customFields;
    CKestroRank m_rank;

    // The event annotations of the last symbol asked for.
    CChartEventCache m_chartEvents;

protected:
    // The filter of a rule set of the custom fields and rank groups: the
    // bits of the rules without alternatives, and the (condition, state)
    // pairs of the first rule that has alternatives. Simple: at least one bit
    // and no alternatives.
    static void BuildRuleFilter(const std::vector<CONDITION_RECORD>& rules, CLocalFilter* filter,
                                std::vector<std::pair<int, int>>* alternatives, bool* simple);
};

// The live data-access object (null while there is none).
extern CKestroData* g_pLocalData;

// YYYYMMDD parts.
unsigned YmdYear(unsigned date);
unsigned YmdMonth(unsigned date);
unsigned YmdDay(unsigned date);
unsigned YmdQuarter(unsigned date);
