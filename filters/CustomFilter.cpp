/*
 * Holds the table of filter fields and converts a custom filter to and from its ".cfi" bytes. Each
 * save writes the items twice: as scaled bounds after the header and as plain values in a trailer.
 * Reading prefers the trailer and rebuilds the items from the bounds when there is none. LoadFile
 * and SaveFile wrap ReadBytes and WriteBytes with the file access and keep the path and the
 * modified flag in step with the outcome.
 */
#include "filters/CustomFilter.h"

#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "store/DataFile.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace customfilter {

namespace {

// The position in kFields is the field number that files store, so entries must not be reordered.
struct FIELD {
    const char* name;
    // Affects the bounds section only; items in memory and in the trailer hold plain values.
    bool millions;
    int column;
};

// Fields 0 to 81: name, stored in millions, report column.
constexpr std::array<FIELD, kFieldCount> kFields = {{
    {"EPS (4 Qtr)", false, 38},
    {"P/E (Trail.)", false, 39},
    {"Yield", false, 40},
    {"Market Cap", true, 41},
    {"Sales", true, 42},
    {"Sales/Share", false, 43},
    {"Cash/Share", false, 44},
    {"Annual Div", false, 45},
    {"Last Div", false, 46},
    {"Shares", true, 49},
    {"Debt/Equity", false, 52},
    {"Sales Growth (%)", false, 53},
    {"EPS Growth (%)", false, 54},
    {"Book Value/Share", false, 55},
    {"Price to Book", false, 56},
    {"Mkt Cap/Sales", false, 57},
    {"Return on Equity (%)", false, 58},
    {"Gross Profit Margin (%)", false, 59},
    {"Net Profit Margin (%)", false, 60},
    {"Oper Margin (%)", false, 61},
    {"Earnings Accel (%)", false, -1},
    {"Sales Accel (%)", false, -1},
    {"ROE Growth (%)", false, -1},
    {"Sales 1Y %Chg (1Y > 3Y > 5Y)", false, -1},
    {"EPS 2 Qtr Min Y to Y %Chng", false, -1},
    {"Sales 2 Qtr Min Y to Y %Chng", false, -1},
    {"EPS Last Qtr %Chng (-1Yr)", false, 62},
    {"EPS 4 Qtr %Chng (Prv 4 Qtr)", false, 63},
    {"Consensus EPS Surprise (%)", false, 64},
    {"Earnings Stability (R2)", false, 65},
    {"Short Interest", true, 66},
    {"Short Interest %Chng", false, 67},
    {"Short Interest Days", false, 68},
    {"Short Interest - % of Shrs", false, 69},
    {"Cur FY EPS", false, 70},
    {"Next FY EPS", false, 71},
    {"P/E (Cur FY)", false, 72},
    {"P/E (Next FY)", false, 73},
    {"Cur FY EPS %Chng", false, 74},
    {"Next FY EPS %Chng", false, 75},
    {"+1Q EPS %Chng (-1Yr)", false, 76},
    {"+2Q EPS %Chng (-1Yr)", false, 77},
    {"PEG Ratio (Cur FY)", false, 78},
    {"PEG Ratio (Next FY)", false, 79},
    {"RS Rank (%)", false, 80},
    {"Prev RS Rank (%)", false, 81},
    {"RS Rank Percentile Chg", false, 82},
    {"New +EPS Surp (#qtrs not+)", false, -1},
    {"New -EPS Surp (#qtrs not-)", false, -1},
    {"Div Growth (5 Yr)", false, 47},
    {"Avg Yield (5 Yr)", false, 48},
    {"+1 Qtr EPS", false, 88},
    {"+2 Qtr EPS", false, 89},
    {"LT Fut EPS Growth", false, 92},
    {"Avg Div Payout (5 Yr)", false, 93},
    {"Pct Shares Instit.", false, 94},
    {"Price to Cash Flow", false, 95},
    {"Cash Flow Per Share", false, 96},
    {"Return on Assets", false, 97},
    {"Ret on Inv Capital", false, 98},
    {"Current Ratio", false, 99},
    {"Sales %Chng (-1Yr)", false, 100},
    {"Avg P/E (5 Yr)", false, 101},
    {"Low P/E (5 Yr)", false, 102},
    {"High P/E (5 Yr)", false, 103},
    {"Pct Off 52 Wk High", false, 104},
    {"Income", true, 105},
    {"Beta", false, 107},
    {"Price to Sales", false, 108},
    {"-30 dy Cur FY EPS", false, 109},
    {"-30 dy Next FY EPS", false, 110},
    {"30 dy Cur EPS %Chg", false, 111},
    {"30 dy Next EPS %Chg", false, 112},
    {"Cur Cal Yr EPS", false, 113},
    {"Last 10% Retrace (#days)", false, -1},
    {"EPS (Last FY)", false, 118},
    {"Closing Price", false, 2},
    {"Average Volume", true, -1},
    {"1 Yr Price % Chg", false, 32},
    {"YTD Price % Chg", false, 31},
    {"PEG Ratio", false, 121},
    {"MA200 to Price % Chg", false, 18},
}};

// Guards each index into kFields, and ReadBytes uses it to drop items and bounds whose field
// number is outside the table.
bool Known(int field) { return field >= 0 && field < kFieldCount; }

} // namespace

const char* FieldName(int field) { return Known(field) ? kFields[static_cast<size_t>(field)].name : ""; }
bool StoredInMillions(int field) { return Known(field) && kFields[static_cast<size_t>(field)].millions; }
int ReportColumn(int field) { return Known(field) ? kFields[static_cast<size_t>(field)].column : -1; }

const std::vector<int>& FieldOrder() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. ReadBytes also uses this order for the items it rebuilds from bounds.
    static const std::vector<int> order = {76, 3,  0,  1,  14, 56, 4,  5,  6,  2,  7,  8,  9,  10, 11, 13,
                                           15, 16, 17, 18, 19, 66, 67, 68, 55, 57, 58, 59, 60, 61, 62, 63,
                                           64, 53, 12, 34, 35, 36, 37, 38, 39, 51, 52, 40, 41, 26, 27, 28,
                                           29, 69, 70, 71, 72, 73, 75, 47, 48, 20, 21, 23, 22, 30, 31, 32,
                                           33, 80, 42, 43, 49, 50, 54, 44, 45, 46, 77, 78, 79, 81, 65, 74};
    return order;
}

} // namespace customfilter

using namespace customfilter;
using pv::data::GetF32;
using pv::data::GetI16;
using pv::data::GetI32;

// Also run by the constructor, so the temporary filter in ReadBytes starts from these defaults.
void CCustomFilter::ResetContents() {
    m_items.clear();
    m_passAll = 1;
    m_title = "(untitled)";
    m_path.clear();
    m_modified = false;
}

// Gives -1 both for an index outside the list and for a field that has no report column.
int CCustomFilter::GetItemColumn(int index) const {
    const CUSTOM_FILTER_ITEM* item = GetItem(index);
    return item ? ReportColumn(item->field) : -1;
}

// Field 76 is "Closing Price" in kFields.
bool CCustomFilter::HasField76Item() const {
    return std::any_of(m_items.begin(), m_items.end(), [](const CUSTOM_FILTER_ITEM& i) { return i.field == 76; });
}

bool CCustomFilter::ReadBytes(std::string_view bytes) {
    // All fixed header reads below end at byte 90, so this one check covers them.
    if (bytes.size() < static_cast<size_t>(kHeaderSize)) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    // Everything is parsed into a separate filter and assigned at the end, so a failed read leaves
    // this one unchanged.
    CCustomFilter read;
    // The title ends at its first zero, within its field.
    const char* title = bytes.data();
    read.m_title.assign(title, strnlen(title, kMaxTitle));
    // The header stores the opposite sense, pass any, so 0 there means that all items must pass.
    read.m_passAll = GetI16(p + 82) == 0 ? 1 : 0;
    // The unsigned cast keeps counts from 32768 to 65535 from turning negative.
    const int bounds = static_cast<std::uint16_t>(GetI16(p + 84));
    const std::int64_t offset = GetI32(p + 86);
    if (offset < 0 || static_cast<std::uint64_t>(offset) > size) return false;
    // The trailer follows the last bound: offset 90 with 2 bounds puts it at 90 + 16 = 106. The
    // 64-bit sum can't wrap, so the comparisons with size hold for any stored offset.
    const std::uint64_t trailer = static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(kBoundSize) * bounds;
    if (trailer + 2 <= size) {
        const int version = GetI16(p + trailer);
        if (version >= 3001 && version <= 3099) {
            // When the version is present but the rest of the trailer is cut off, the filter comes
            // back with no items and the pass mode of the header.
            if (trailer + 6 <= size) {
                read.m_passAll = GetI16(p + trailer + 2) != 0 ? 1 : 0;
                const size_t count = static_cast<std::uint16_t>(GetI16(p + trailer + 4));
                // The count is bounded by what the file holds.
                const size_t fit = (size - static_cast<size_t>(trailer) - 6) / kItemSize;
                const unsigned char* at = p + trailer + 6;
                for (size_t i = 0; i < std::min(count, fit); ++i, at += kItemSize) {
                    // The two flags are reduced to 0 or 1, whatever nonzero number the file holds.
                    CUSTOM_FILTER_ITEM item{GetI32(at), GetI32(at + 4) != 0, GetI32(at + 8) != 0, GetF32(at + 12),
                                            GetF32(at + 16)};
                    if (Known(item.field)) read.m_items.push_back(item);
                }
            }
            // The assignment below replaces the path too, so the current one is carried over
            // first.
            read.m_path = m_path;
            *this = read;
            return true;
        }
    }
    // From the bounds: the first minimum and the first maximum of each field.
    std::array<CUSTOM_FILTER_ITEM, kFieldCount> byField{};
    // The offset was checked against size above, so this can't go below zero. A file cut short
    // yields the whole bounds it still holds.
    const size_t fit = (size - static_cast<size_t>(offset)) / kBoundSize;
    const unsigned char* at = p + offset;
    for (size_t i = 0; i < std::min(static_cast<size_t>(bounds), fit); ++i, at += kBoundSize) {
        // Bounds store the field number plus 1, so a stored 4 is field 3, "Market Cap".
        const int field = GetI16(at) - 1;
        const int kind = GetI16(at + 2);
        float value = GetF32(at + 4);
        if (kind < 0 || kind > 4 || !Known(field)) continue;
        // A stored 2.5 for "Market Cap" becomes 2,500,000 in the item.
        if (StoredInMillions(field)) value *= 1000000.0f;
        CUSTOM_FILTER_ITEM& item = byField[static_cast<size_t>(field)];
        item.field = field;
        // Kind 4 passes both tests and sets minimum and maximum to the same value. The has flags
        // make the first bound of each sort win over later ones.
        if ((kind == 0 || kind == 2 || kind == 4) && !item.hasMin) {
            item.hasMin = 1;
            item.minimum = value;
        }
        if ((kind == 1 || kind == 3 || kind == 4) && !item.hasMax) {
            item.hasMax = 1;
            item.maximum = value;
        }
    }
    // Emits one item per field in editor order, not file order. Only fields listed in FieldOrder
    // come back this way, which leaves out 24 and 25.
    for (int field : FieldOrder()) {
        const CUSTOM_FILTER_ITEM& item = byField[static_cast<size_t>(field)];
        if (item.hasMin || item.hasMax) read.m_items.push_back(item);
    }
    read.m_path = m_path;
    *this = read;
    return true;
}

std::string CCustomFilter::WriteBytes() const {
    std::string bounds;
    // Reverses the decoding in ReadBytes: the field number goes up by 1 and a value kept in
    // millions is scaled down, so 2,500,000 is written as 2.5.
    auto bound = [&bounds](int field, int kind, float value) {
        unsigned char b[kBoundSize];
        pv::data::PutI16(b, field + 1);
        pv::data::PutI16(b + 2, kind);
        pv::data::PutF32(b + 4, StoredInMillions(field) ? value * 0.000001f : value);
        bounds.append(reinterpret_cast<const char*>(b), kBoundSize);
    };
    // An item with both limits gives two bounds and one with neither gives none, so the bound
    // count can differ from the item count. The trailer still keeps the item without limits.
    for (const CUSTOM_FILTER_ITEM& i : m_items) {
        if (i.hasMin) bound(i.field, 2, i.minimum);
        if (i.hasMax) bound(i.field, 3, i.maximum);
    }
    std::string out(kHeaderSize, '\0');
    // The header starts zero-filled and at most 80 characters are copied, so byte 80 stays zero
    // and ends the title.
    std::memcpy(out.data(), m_title.data(), std::min<size_t>(m_title.size(), kMaxTitle));
    auto* h = reinterpret_cast<unsigned char*>(out.data());
    pv::data::PutI16(h + 82, m_passAll ? 0 : 1);
    pv::data::PutI16(h + 84, static_cast<int>(bounds.size() / kBoundSize));
    // The bounds start right after the header, and ReadBytes finds the trailer from this offset
    // and the bound count; both must match what is appended below.
    pv::data::PutI32(h + 86, kHeaderSize);
    out += bounds;
    unsigned char t[6];
    pv::data::PutI16(t, kTrailerVersion);
    pv::data::PutI16(t + 2, m_passAll);
    pv::data::PutI16(t + 4, static_cast<int>(m_items.size()));
    out.append(reinterpret_cast<const char*>(t), sizeof t);
    for (const CUSTOM_FILTER_ITEM& i : m_items) {
        unsigned char b[kItemSize];
        // This 20-byte layout must stay the same as the one ReadBytes decodes: field, two flags,
        // minimum, maximum.
        pv::data::PutI32(b, i.field);
        pv::data::PutI32(b + 4, i.hasMin);
        pv::data::PutI32(b + 8, i.hasMax);
        pv::data::PutF32(b + 12, i.minimum);
        pv::data::PutF32(b + 16, i.maximum);
        out.append(reinterpret_cast<const char*>(b), kItemSize);
    }
    return out;
}

bool CCustomFilter::LoadFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    std::string bytes;
    // A filter of 65,535 bounds and items is under 2 MB.
    if (!pv::ReadFileBounded(path, bytes, 4u << 20)) return false;
    const std::string old = m_path;
    // Set before parsing because ReadBytes carries m_path into the filter it assigns; the old path
    // returns if the bytes are refused.
    m_path = path;
    if (!ReadBytes(bytes)) {
        m_path = old;
        return false;
    }
    m_modified = false;
    return true;
}

bool CCustomFilter::SaveFile(const std::string& path) {
    // The path and the modified flag change only after the write succeeds, so a failed save leaves
    // the filter marked as it was.
    if (!pv::SaveFileAtomic(path, WriteBytes())) return false;
    m_path = path;
    m_modified = false;
    return true;
}
