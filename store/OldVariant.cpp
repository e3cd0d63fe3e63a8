/*
 * Keeps a table of single values under three-letter codes, gathered from the records of kind 13.
 * Load walks the chains of a directory and ReadRecord adds the codes not yet in the table, so the
 * value read first wins. The getters and ScaleValues then work on the stored bytes through Find.
 * m_reader must be set before Load, as it decides which records count.
 */
#include "store/OldVariant.h"

#include <cstring>
#include <strings.h>

using pv::data::BinFile;

// A positive type is itself the byte length of a text; negative ones have fixed sizes. ReadRecord
// steps from value to value by these sizes, so a wrong one would shift everything after it.
int COldVariant::ValueSize(int type) {
    if (type > 0) return type;
    switch (type) {
    case -1: return 2;
    case -2:
    case -3: return 4;
    case -4: return 8;
    case -5: return 1;
    case -6: return 48;
    default: return 0;
    }
}

void COldVariant::Clear() {
    m_table.clear();
    m_name.clear();
}

void COldVariant::CopyFrom(const COldVariant& other) {
    if (this == &other) return;
    m_table = other.m_table;
    m_name = other.m_name;
    m_reader = other.m_reader;
}

// The pointer is into m_table, so Load, Clear or CopyFrom makes it invalid.
const OLD_VARIANT_ENTRY* COldVariant::Find(const char* code) const {
    if (!code) return nullptr;
    for (const OLD_VARIANT_ENTRY& e : m_table)
        if (strncasecmp(e.code, code, 3) == 0) return &e;
    return nullptr;
}

OLD_VARIANT_ENTRY* COldVariant::Find(const char* code) {
    return const_cast<OLD_VARIANT_ENTRY*>(static_cast<const COldVariant*>(this)->Find(code));
}

void COldVariant::ReadRecord(BinFile& f, const LEGACY_HEADER& h) {
    if (!f.Skip(h.listLength)) return;
    unsigned char head[10];
    if (h.bodyLength < 10 || !f.Read(head, sizeof head)) return;
    const int e = pv::data::GetU16(head + 8);
    if (e == 0) return;
    // Bytes left for values after the 10-byte head and 5 bytes per entry (3 code, 2 type). A body
    // of 40 with 2 entries leaves 20.
    int64_t room = static_cast<int64_t>(h.bodyLength) - 10 - 5LL * e;
    if (room < 0) return;
    std::vector<char> codes(static_cast<std::size_t>(3 * e));
    std::vector<unsigned char> types(static_cast<std::size_t>(2 * e));
    if (!f.Read(codes.data(), codes.size()) || !f.Read(types.data(), types.size())) return;
    for (int i = 0; i < e; ++i) {
        const int type = pv::data::GetI16(types.data() + 2 * i);
        // The size of an unknown type is not known, so the values after it cannot be located.
        // Entries already added stay.
        if (type < -6) break;
        if (type == 0) continue;
        const int size = ValueSize(type);
        if (size > room) break;
        room -= size;
        const char* code = codes.data() + 3 * i;
        // An earlier read already supplied this code. Its bytes must still be skipped so that the
        // next value is read from the right place.
        if (Find(std::string(code, 3).c_str())) {
            if (!f.Skip(size)) break;
            continue;
        }
        OLD_VARIANT_ENTRY entry;
        std::memcpy(entry.code, code, 3);
        entry.type = static_cast<int16_t>(type);
        // Texts get one extra zero byte, so they are terminated even when they fill their whole
        // width.
        entry.value.assign(static_cast<std::size_t>(size) + (type > 0 ? 1 : 0), 0);
        if (!f.Read(entry.value.data(), static_cast<std::size_t>(size))) break;
        m_table.push_back(std::move(entry));
    }
}

// A single pass: a retraction hides only records read after it. Unlike COldTArrays::Load, this
// keeps m_name.
int COldVariant::Load(const OLD_RECORD_ENTRY* directory, const char* folder) {
    std::vector<OLD_VARIANT_ENTRY> old;
    old.swap(m_table);
    if (!directory || !folder) {
        m_table.clear();
        return 0;
    }
    LegacyRetractions retractions;
    for (int e = 10; e >= 0; --e) {
        const int n = directory[e].fileNumber;
        if (n == 0 || n == 3 || n == 6 || n == 7) continue;
        ReadLegacyChain(folder, n, directory[e].indexOffset, 0, [&](const LEGACY_HEADER& h, BinFile& f) {
            if (h.kind == 1) ReadRetractionRecord(&retractions, h, f);
            else if (h.kind == 13 && IsVisibleLegacy(h, m_reader) && !retractions.Hides(h, m_reader))
                ReadRecord(f, h);
            return true;
        });
    }
    return m_table.empty() ? 0 : 1;
}

std::string COldVariant::GetText(const char* code) const {
    const OLD_VARIANT_ENTRY* e = Find(code);
    if (!e) return {};
    const char* p = reinterpret_cast<const char*>(e->value.data());
    return std::string(p, strnlen(p, e->value.size()));
}

// Takes the first four bytes as a little-endian integer and pads shorter values with zeros, so a
// one-byte 200 gives 200. A float comes back as its raw bits. `out` may be null to test for the
// code alone.
int COldVariant::GetValue(const char* code, int* out) const {
    const OLD_VARIANT_ENTRY* e = Find(code);
    if (!e) return 0;
    unsigned char word[4] = {0, 0, 0, 0};
    std::memcpy(word, e->value.data(), std::min<std::size_t>(4, e->value.size()));
    if (out) *out = pv::data::GetI32(word);
    return 1;
}

// NBD is multiplied and MRD divided: factor 2 turns 10 and 10 into 20 and 5. The stored bytes are
// changed, so repeated calls add up. A factor of 0 leaves MRD alone.
void COldVariant::ScaleValues(double factor) {
    if (OLD_VARIANT_ENTRY* e = Find("NBD"); e && e->value.size() >= 4)
        pv::data::PutF32(e->value.data(), static_cast<float>(pv::data::GetF32(e->value.data()) * factor));
    if (OLD_VARIANT_ENTRY* e = Find("MRD"); e && e->value.size() >= 4 && factor != 0)
        pv::data::PutF32(e->value.data(), static_cast<float>(pv::data::GetF32(e->value.data()) / factor));
}
