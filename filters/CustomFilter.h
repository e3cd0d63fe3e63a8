#pragma once
// A custom filter: minimum and/or maximum bounds on numbered fundamental and
// price fields (0 to 81), with a pass mode; the ".cfi" document.
//
// The ".cfi" file, little-endian: title (81 bytes, zero-ended, at most 80
// characters), a zero byte, the pass-any flag (16 bits), the bound count n
// (16 bits), the offset of the bounds (32 bits, 90), n bounds of 8 bytes
// (field + 1 and kind in 16 bits each, a 4-byte float; kind 2 minimum, 3
// maximum, read also 0 minimum, 1 maximum, 4 both; the fields stored in
// millions hold the value times 0.000001), then the trailer: version 3001,
// the pass-all flag, the item count m (16 bits each) and m items of 20 bytes
// (field, has minimum, has maximum as 32-bit ints, minimum, maximum as
// 4-byte floats, plain values). A file with a trailer (version 3001 to 3099)
// is read from it; one without is read from its bounds and comes back in the
// field order.
#include "platform/base/KestroDoc.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct CUSTOM_FILTER_ITEM {
    int field = 0;
    int hasMin = 0;
    int hasMax = 0;
    float minimum = 0;
    float maximum = 0;
};

namespace customfilter {

inline constexpr int kFieldCount = 82;
inline constexpr int kHeaderSize = 90;
inline constexpr int kBoundSize = 8;
inline constexpr int kItemSize = 20;
inline constexpr int kTitleField = 81;
inline constexpr int kMaxTitle = 80;
inline constexpr int kTrailerVersion = 3001;

// The field's name for display ("" outside 0..81).
const char* FieldName(int field);
// Whether the field's bounds are stored in millions.
bool StoredInMillions(int field);
// The report column that shows the field, -1 for none.
int ReportColumn(int field);
// The fixed order of the editor's fields (80 entries; 24 and 25 are not in it).
const std::vector<int>& FieldOrder();

} // namespace customfilter

class CCustomFilter : public CKestroDoc {
public:
    CCustomFilter() { ResetContents(); }

    bool LoadFile(const std::string& path) override;
    bool SaveFile(const std::string& path) override;
    void ResetContents() override;

    // Reads the bytes of a ".cfi" file into this filter; false (and the
    // filter unchanged) for a file shorter than its header or whose bounds
    // lie outside it.
    bool ReadBytes(std::string_view bytes);
    // The bytes of the file this filter saves.
    std::string WriteBytes() const;

    void RemoveAllItems() { m_items.clear(); }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    const CUSTOM_FILTER_ITEM* GetItem(int index) const {
        return index >= 0 && index < GetItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
    }
    int GetItemColumn(int index) const;
    bool HasField76Item() const;

    int m_passAll = 1;  // 1: every item must pass; 0: one suffices
    std::vector<CUSTOM_FILTER_ITEM> m_items;
};
