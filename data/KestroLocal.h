#pragma once
// The local data object: the one implementation of the data-access
// interface. It combines the local database files of the data folder (symbol
// and name indexes, lettered price files, the legacy record store, old
// series and variant records, condition, day, value and news-code files)
// with the data server (the session in g_pServerSession).
#include "data/KestroData.h"
#include "store/LegacyStore.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCustomFilter;
class CProgressModel;
class CResultSet;
struct INTERVAL_BAR;

class CKestroLocal : public CKestroData {
public:
    // The publisher's owner key in the legacy record store.
    static constexpr uint8_t kPublisherKey[3] = {0x4B, 0x53, 0x54};
    static constexpr int kPublisherUser = 6;
    static constexpr int kMaxAnnotationEntries = 2000;
    static constexpr int kMaxTextLength = 255;

    CKestroLocal();
    ~CKestroLocal() override;

    int Open(int unused) override;
    int LoadSymbolFile() override;
    int LoadNameFile() override;
    int LoadExtra() override;
    int LoadFilterData() override;
    int GetSymbolList(CLocalList* list) override;
    int LoadHistoryDefault(const char* symbol, CKestroBlock* block, int securityId) override;
    int LoadHistoryTo(const char* symbol, CKestroBlock* block, int date, int securityId, int passThrough) override;
    int LoadHistory(const char* symbol, CKestroBlock* block, int securityId, int passThrough) override;
    int LoadServerHistory(const char* symbol, CKestroBlock* block, int count, int securityId) override;
    int LoadDailyHistory(const char* symbol, CKestroBlock* block, int count) override;
    std::string GetSymbolText(const std::string& symbol) override;
    std::string FindCompany(const std::string& text) override;
    int RefreshSecurity(const std::string& symbol) override;
    int LoadAnnotations(const char* symbol, CAnnotationList* annotations) override;
    std::string GetCompanyName(const std::string& symbol) override;
    int LoadNewsCodes(NewsCodeSections* out) override;
    int SaveLegacyAnnotation(CAnnotation* annotation) override;
    int SaveLegacyNote(CAnnotation* annotation) override;
    int IsOwnLegacyRecord(const CAnnotation* annotation) override;
    int LoadOldSeries(const OLD_RECORD_ENTRY* directory, COldTArrays* out) override;
    int LoadOldKind3(const OLD_RECORD_ENTRY* directory, COldTArrays* out) override;
    int LoadOldKind11(const OLD_RECORD_ENTRY* directory, COldTArrays* out) override;
    int GetVariantValue(const OLD_RECORD_ENTRY* directory, COldVariant* variant, CKestroBlock* block) override;
    void RunFilter(CLocalList* list, CLocalFilter* filter) override;
    void RunServerFilter(CLocalList* list, CLocalFilter* filter) override;
    int LoadFilterDays(CLocalList* list, CLocalFilter* filter, int date) override;

    // Opens a data folder: folder, symbol and name indexes, first-index table,
    // condition files. 1 when the symbol index was read.
    int OpenFolder(const std::string& folder);
    // Fills entries 0..25 of the first-index table from the sizes of the
    // lettered price files (each holds whole records of the current layout,
    // the securities in index order). 1 when any price file was found.
    int ComputeFirstIndexes();
    // The lettered price file and record number of security index k.
    bool PriceRecordOf(int k, std::string* path, int* record) const;

    int LoadFilterData2();
    // Value files of report columns: (ids) x C x 5 bytes, empty for no ids.
    std::vector<unsigned char> ReadValueIndexFile(const std::vector<uint16_t>& ids);
    // RLSTRVAL.IDX entries, C x 2 bytes; empty when unreadable.
    std::vector<unsigned char> ReadRelativeStrength();
    int RunIndexFilter(CLocalList* list, const CCustomFilter* filter);

    int LoadLegacyAnnotations(CKestroBlock* block, CAnnotationList* annotations);
    int AppendLegacyRecord(int number, const std::vector<unsigned char>& record);
    // Links the record at `offset` of file `number` into the old-record
    // directory of every symbol of `list`, all or none as a reader sees it.
    int LinkLegacyRecord(const std::string& list, int number, int32_t offset);
    // Writes through the links that a killed process left in their journals;
    // the number completed.
    int CompleteLegacyLinks();
    int IsVisibleLegacyRecord(const LEGACY_HEADER& h) const;
    int IsRetractedLegacyRecord(const LEGACY_HEADER& h, const LegacyRetractions& table) const;
    int ReadLegacyAnnotationBody(CAnnotation* a, pv::data::BinFile& file);

    int CompareValueSeries(CKestroBlock* block, INTERVAL_BAR* weekly, int weeks, INTERVAL_BAR* monthly, int months);

    // The owner key of an annotation of the legacy store (kept in the low
    // three bytes of its owner field).
    static void GetOwnerKey(const CAnnotation& a, uint8_t key[3]);
    static void SetOwnerKey(CAnnotation* a, const uint8_t key[3]);

    int m_firstIndex[27] = {};
    // The symbol count was taken from the length of "kestro.sym" (no count
    // was set), so the next load takes it again.
    bool m_symbolCountFromFile = false;
    std::vector<std::string> m_symbolTexts;
    // The administrator user number that owns every local legacy record; -1
    // (the default) means there is none. Taken from [Settings]
    // "Legacy Administrator" at construction.
    int m_adminUserNumber = -1;
    // Progress of the custom-filter run (null: none).
    CProgressModel* m_progress = nullptr;
    // Test hook: called between the data write and the index update of a
    // legacy record (step 1), after each index entry (step 2) and after each
    // directory write (step 3); returning false aborts the append there.
    bool (*m_legacyWriteHook)(int step) = nullptr;

    // Company search cache.
    std::string m_searchText;
    int m_searchPos = 0;
    std::unique_ptr<CResultSet> m_searchResult;

    // Reference (relative-strength) series, by time frame.
    std::string m_referenceSymbol;
    std::array<std::vector<float>, 7> m_referenceSeries;
    std::array<int, 7> m_referenceDates = {};
    long long m_referenceTime = 0;

    // Start-up loads the reference series at "Load RS Data", and the main
    // frame refreshes them once more when the quote hub announces itself,
    // moments later, to take the hub's quote. While keeping is on (start-up
    // turns it on before its load and off when it ends), a refresh of the
    // same symbol takes the price replies of the last one that got all three
    // (daily, weekly, monthly) instead of asking the server for the same
    // bars again; the security's information, which depends on the quote
    // source, is still asked. Turning it off drops the kept replies.
    void KeepReferenceReplies(bool keep);
    // True when the reference series were loaded for other bar counts than
    // the table holds now (Edit > Time Frames changed them since): they are
    // asked again before anything aligns a chart with them.
    bool ReferenceBarCountsChanged() const;

private:
    struct ReferenceReplies;
    // The daily bars asked for (0: all of them), weeks and months of a load
    // of the reference series.
    struct ReferenceCounts {
        bool loadAll = false;
        int days = 0;
        int weeks = 0;
        int months = 0;
        bool operator==(const ReferenceCounts&) const = default;
    };
    ReferenceCounts WantedReferenceCounts() const;
    // Those of the last load that got the series; unset before it.
    std::optional<ReferenceCounts> m_referenceCounts;
    bool m_keepReferenceReplies = false;
    std::unique_ptr<ReferenceReplies> m_keptReference;
    int ReadPriceRecordOf(const char* symbol, CKestroBlock* block);
    int ServerHistory(const char* symbol, CKestroBlock* block, int count, int securityId, int* date, int passThrough);
    LEGACY_READER Reader() const;
    bool LoadConditionSet(const char* tables, const char* bits, FILTER_DATA_SET* set);
    // The directory of security k: read (and the position it came from).
    bool ReadDirectory(int k, unsigned char dir[55]);
};

// The next history request asks the server again, even within the moment
// a reply is shared (a bar corrected on the server must show at once).
void ForgetSharedHistory();
