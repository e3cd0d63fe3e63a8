#pragma once
// The legacy record store: numbered data files ("DATAFILE.nnn") of
// variable-length records and their chain indexes ("DBINDEX.nnn"). Shared by
// the annotation reader and writers, the old-series and variant readers and
// the trendline import.
//
// Record frame: owner key (3), owner user (1), share key (3), share byte (1),
// record number (int32), kind (int16), body length B (int32), reserved (4),
// symbol-list length L (1), the list, the body, and the total length
// 27 + L + B (int32). Index entry: record offset (int32), previous entry of
// the same chain (int32, -1 ends it).
#include "store/DataFile.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kLegacyHeader = 23;
inline constexpr int kLegacyFrame = 27;
inline constexpr int kLegacyIndexEntry = 8;

// One entry of the old-record directory of a security: a legacy data file
// number (0 = free) and the index offset of the newest entry of the
// security's chain.
struct OLD_RECORD_ENTRY {
    uint8_t fileNumber;
    int32_t indexOffset;
};

struct LEGACY_HEADER {
    uint8_t ownerKey[3] = {0, 0, 0};
    uint8_t ownerUser = 0;
    uint8_t shareKey[3] = {0, 0, 0};
    uint8_t shareByte = 0;
    int32_t recordNumber = 0;
    int16_t kind = 0;
    int32_t bodyLength = 0;
    uint8_t listLength = 0;
};

void ParseLegacyHeader(const unsigned char* bytes, LEGACY_HEADER* out);
// The 23 header bytes of `h`.
void WriteLegacyHeader(const LEGACY_HEADER& h, unsigned char* out);

// The reader's identity for the visibility rule.
struct LEGACY_READER {
    uint8_t key[3] = {0, 0, 0};
    uint8_t user = 0;
};

bool IsVisibleLegacy(const LEGACY_HEADER& h, const LEGACY_READER& reader);

// Retractions met so far while a chain is read.
class LegacyRetractions {
public:
    void Add(const LEGACY_HEADER& h, int32_t first, int32_t last);
    // The record is hidden by an entry of the same owner user whose range
    // holds its number, the keys agreeing as the reader sees them.
    bool Hides(const LEGACY_HEADER& h, const LEGACY_READER& reader) const;
    // Same owner key and user, number in range (the trendline import's rule).
    bool HidesExact(const LEGACY_HEADER& h) const;
    bool Empty() const { return m_entries.empty(); }

private:
    struct Entry {
        uint8_t key[3];
        uint8_t user;
        int32_t first;
        int32_t last;
    };
    std::vector<Entry> m_entries;
};

// Reads the chain of file `number` starting at index offset `head`, newest
// first. For each record whose frame checks (trailer = L + B + 27, all inside
// the file), calls visit(header, file) with the file standing at the symbol
// list; visit returns false to stop. A failed seek or read, a bad frame or an
// index link that does not point backwards ends the chain. At most
// `maxEntries` entries are visited (0: no limit but the index size).
// Returns the number of records visited.
int ReadLegacyChain(const std::string& folder, int number, int32_t head, int maxEntries,
                    const std::function<bool(const LEGACY_HEADER&, pv::data::BinFile&)>& visit);

// Reads a retraction body (the file at the symbol list) into the table.
bool ReadRetractionRecord(LegacyRetractions* table, const LEGACY_HEADER& h, pv::data::BinFile& file);

// "DATAFILE.nnn" / "DBINDEX.nnn".
std::string LegacyDataName(int number);
std::string LegacyIndexName(int number);
