#pragma once
// Variant values of the legacy record store (record kind 13): single values
// of several types, named by three-letter codes; the newest record wins.
#include "store/LegacyStore.h"

#include <cstdint>
#include <string>
#include <vector>

struct OLD_VARIANT_ENTRY {
    char code[3] = {0, 0, 0};
    int16_t type = 0;                  // n > 0 text of n bytes; -1..-6 fixed sizes
    std::vector<unsigned char> value;  // a text has a terminating zero
};

class COldVariant {
public:
    void Clear();
    void CopyFrom(const COldVariant& other);
    int Load(const OLD_RECORD_ENTRY* directory, const char* folder);
    std::string GetText(const char* code) const;
    int GetValue(const char* code, int* out) const;
    void ScaleValues(double factor);
    int GetCount() const { return static_cast<int>(m_table.size()); }

    // Bytes of a value of `type` (0 for an unknown type).
    static int ValueSize(int type);

    std::string m_name;
    std::vector<OLD_VARIANT_ENTRY> m_table;
    LEGACY_READER m_reader;

private:
    const OLD_VARIANT_ENTRY* Find(const char* code) const;
    OLD_VARIANT_ENTRY* Find(const char* code);
    void ReadRecord(pv::data::BinFile& file, const LEGACY_HEADER& h);
};
