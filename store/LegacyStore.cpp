/*
 * Finds and decodes records of the numbered store files and decides which of them a reader may
 * see. ReadLegacyChain walks a chain backwards through the index, checks the frame of each record
 * and hands header and data file to a callback. Callbacks pass retraction records to
 * ReadRetractionRecord, which fills a LegacyRetractions table, and test other records with
 * IsVisibleLegacy and Hides. The table knows only what was added so far, so the order of reading
 * decides what it can hide.
 */
#include "store/LegacyStore.h"

#include <cstdio>
#include <cstring>

using pv::data::BinFile;
using pv::data::GetI16;
using pv::data::GetI32;

namespace {

bool KeyIsZero(const uint8_t* k) { return k[0] == 0 && k[1] == 0 && k[2] == 0; }
bool KeyEquals(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, 3) == 0; }

} // namespace

// The mask keeps the number in 0..4095, so a negative one cannot print as ten digits: 7 gives
// "DATAFILE.007", -1 gives "DATAFILE.4095".
std::string LegacyDataName(int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "DATAFILE.%03u", static_cast<unsigned>(number) & 0xFFFu);
    return buf;
}

std::string LegacyIndexName(int number) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "DBINDEX.%03u", static_cast<unsigned>(number) & 0xFFFu);
    return buf;
}

// Fields are picked out byte by byte because the stored layout is packed (an int32 starts at byte
// 14) and does not match the struct. The reserved bytes 18..21 are not kept, and WriteLegacyHeader
// writes them as zero.
void ParseLegacyHeader(const unsigned char* b, LEGACY_HEADER* h) {
    std::memcpy(h->ownerKey, b, 3);
    h->ownerUser = b[3];
    std::memcpy(h->shareKey, b + 4, 3);
    h->shareByte = b[7];
    h->recordNumber = GetI32(b + 8);
    h->kind = GetI16(b + 12);
    h->bodyLength = GetI32(b + 14);
    h->listLength = b[22];
}

void WriteLegacyHeader(const LEGACY_HEADER& h, unsigned char* b) {
    std::memset(b, 0, kLegacyHeader);
    std::memcpy(b, h.ownerKey, 3);
    b[3] = h.ownerUser;
    std::memcpy(b + 4, h.shareKey, 3);
    b[7] = h.shareByte;
    pv::data::PutI32(b + 8, h.recordNumber);
    pv::data::PutI16(b + 12, h.kind);
    pv::data::PutI32(b + 14, h.bodyLength);
    b[22] = h.listLength;
}

// With a zero share key the share byte is a plain yes or no; otherwise it names one user number.
// For reader user 5 and a record of user 2, share byte 1 shows the record under a zero share key
// but not under a set one, where it would have to be 5.
bool IsVisibleLegacy(const LEGACY_HEADER& h, const LEGACY_READER& r) {
    const bool own = KeyEquals(h.ownerKey, r.key) || KeyIsZero(h.ownerKey);
    const bool shareZero = KeyIsZero(h.shareKey);
    if (own) return shareZero ? (h.ownerUser == r.user || h.shareByte != 0) : (h.ownerUser == r.user || h.shareByte == r.user);
    return shareZero ? h.shareByte != 0 : h.shareByte == r.user;
}

void LegacyRetractions::Add(const LEGACY_HEADER& h, int32_t first, int32_t last) {
    Entry e{};
    std::memcpy(e.key, h.ownerKey, 3);
    e.user = h.ownerUser;
    e.first = first;
    e.last = last;
    m_entries.push_back(e);
}

// A zero key and the reader's own key count as the same local owner, so an entry stored with one
// hides records stored with the other. Foreign keys must match byte for byte. Both ends of the
// range are included.
bool LegacyRetractions::Hides(const LEGACY_HEADER& h, const LEGACY_READER& r) const {
    for (const Entry& e : m_entries) {
        if (e.user != h.ownerUser || h.recordNumber < e.first || h.recordNumber > e.last) continue;
        const bool entryLocal = KeyEquals(e.key, r.key) || KeyIsZero(e.key);
        const bool recordLocal = KeyEquals(h.ownerKey, r.key) || KeyIsZero(h.ownerKey);
        if (entryLocal ? recordLocal : KeyEquals(h.ownerKey, e.key)) return true;
    }
    return false;
}

bool LegacyRetractions::HidesExact(const LEGACY_HEADER& h) const {
    for (const Entry& e : m_entries)
        if (e.user == h.ownerUser && KeyEquals(e.key, h.ownerKey) && e.first <= h.recordNumber &&
            h.recordNumber <= e.last)
            return true;
    return false;
}

// The first eight body bytes are the first and last retracted record numbers; a longer body is
// accepted and its rest ignored. On false nothing was added.
bool ReadRetractionRecord(LegacyRetractions* table, const LEGACY_HEADER& h, BinFile& file) {
    unsigned char body[8];
    if (h.bodyLength < 8 || !file.Skip(h.listLength) || !file.Read(body, sizeof body)) return false;
    table->Add(h, GetI32(body), GetI32(body + 4));
    return true;
}

int ReadLegacyChain(const std::string& folder, int number, int32_t head, int maxEntries,
                    const std::function<bool(const LEGACY_HEADER&, BinFile&)>& visit) {
    BinFile index, data;
    if (!index.Open(pv::data::ResolvePath(folder, LegacyIndexName(number)), BinFile::kRead)) return 0;
    if (!data.Open(pv::data::ResolvePath(folder, LegacyDataName(number)), BinFile::kRead)) return 0;
    const int64_t dataSize = data.Size();
    // A chain cannot have more links than the index has entries, which bounds the walk.
    const int64_t limit = index.Size() / kLegacyIndexEntry;
    int visited = 0;
    int64_t steps = 0;
    int32_t c = head;
    while (c >= 0) {
        if (++steps > limit || (maxEntries > 0 && steps > maxEntries)) break;
        unsigned char entry[kLegacyIndexEntry];
        if (!index.Seek(c) || !index.Read(entry, sizeof entry)) break;
        const int32_t offset = GetI32(entry);
        const int32_t previous = GetI32(entry + 4);
        unsigned char headBytes[kLegacyHeader];
        if (!data.Seek(offset) || !data.Read(headBytes, sizeof headBytes)) break;
        LEGACY_HEADER h;
        ParseLegacyHeader(headBytes, &h);
        // The frame: body length sane, the trailer inside the file and equal
        // to the record's total length.
        if (h.bodyLength < 0) break;
        const int64_t inner = static_cast<int64_t>(h.listLength) + h.bodyLength;
        // Computed in 64 bits so that large lengths cannot wrap. With offset 100, L = 5 and B =
        // 40, inner is 45, the trailer stands at 168 and must hold 72.
        const int64_t trailerAt = static_cast<int64_t>(offset) + kLegacyHeader + inner;
        if (trailerAt + 4 > dataSize) break;
        unsigned char trailer[4];
        if (!data.Seek(trailerAt) || !data.Read(trailer, 4) || GetI32(trailer) != inner + kLegacyFrame) break;
        // Reading the trailer moved the file, so go back to the symbol list. The next round seeks
        // to absolute positions again, so the callback may leave the file anywhere.
        if (!data.Seek(static_cast<int64_t>(offset) + kLegacyHeader)) break;
        ++visited;
        if (!visit(h, data)) break;
        // Entries are only appended, so a chain runs towards the start.
        if (previous >= c) break;
        c = previous;
    }
    return visited;
}
